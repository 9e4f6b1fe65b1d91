// The fault relay the kept-bill tests lose answers with, on the real "MSSQL" driver against
// the TDS peer and on a plain socket: it drops the answer of the call it was armed for, and
// only that one, and the data layer's own reconnect carries on after it.
#include "foundation/DBPackage.h"
#include "platform/MssqlDriver.h"
#include "tests/support/FaultRelay.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TdsPeer.h"
#include "tests/support/TempProgramDir.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

using platform::FieldType;

namespace {

// A statement that carried the marker was answered before the marker was armed: the next
// call (the link check, another select) goes through, the next call that carries it loses
// its answer, and the call after that reconnects without help.
TEST(FaultRelayTds, AMarkerArmedAfterTheStatementThatCarriedItDropsOnlyTheNextCallThatCarriesIt)
{
    if (platform::MssqlDriver::findFreeTdsDriver().isEmpty())
        GTEST_SKIP() << "tdsodbc is not installed";
    TempProgramDir home;
    MessageRecorder boxes;
    TdsPeer peer;
    peer.on(QStringLiteral("select ID from T_A")).rows({{"ID", FieldType::String}}, {{"1"}});
    FaultRelay relay(peer.port());
    platform::SqlConnection conn;
    conn.setDriverName(QStringLiteral("MSSQL"));
    conn.params().setValue(QStringLiteral("HostName"), QStringLiteral("127.0.0.1,%1").arg(relay.port()));
    conn.params().setValue(QStringLiteral("DataBase"), QStringLiteral("QZ_TESMAR"));
    conn.params().setValue(QStringLiteral("User_Name"), QStringLiteral("sa"));
    conn.params().setValue(QStringLiteral("LoginTimeout"), QStringLiteral("3"));
    conn.setTag(1);
    QString err;
    ASSERT_TRUE(conn.open(&err)) << qPrintable(err);
    DBPkg pkg;
    pkg.SetConn(&conn);

    const QByteArray marker("exec PRO_SAVE ");
    ASSERT_TRUE(pkg.doSQL(QStringLiteral("exec PRO_SAVE '1'"), err)) << qPrintable(err);
    relay.resetAfter(marker);
    ASSERT_TRUE(pkg.DBSQL(QStringLiteral("select ID from T_A"), err)) << qPrintable(err);
    EXPECT_EQ(relay.resets(), 0) << "the select's answer came through";
    EXPECT_EQ(relay.armed(), 1);

    EXPECT_FALSE(pkg.doSQL(QStringLiteral("exec PRO_SAVE '2'"), err));
    EXPECT_EQ(relay.dropped(marker), 1);
    EXPECT_EQ(relay.armed(), 0);
    EXPECT_TRUE(peer.plainTexts().contains(QStringLiteral("exec PRO_SAVE '2'"))) << "the server ran it";

    // No reopen by hand: the data layer's next call opens the link again.
    ASSERT_TRUE(pkg.DBSQL(QStringLiteral("select ID from T_A"), err)) << qPrintable(err);
    EXPECT_EQ(pkg.qry->recordCount(), 1);
    EXPECT_EQ(relay.resets(), 1);
    EXPECT_EQ(peer.plainTexts().count(QStringLiteral("exec PRO_SAVE '2'")), 1) << "the lost call is not repeated";
}

int listenOnLoopback(int *port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), size) != 0 || ::listen(fd, 4) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) != 0) {
        ::close(fd);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

int connectToPort(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(quint16(port));
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// What the relay hands back for these bytes, written in one go: the echo server's answer,
// or "" when the relay dropped it.
QByteArray roundTrip(int fd, const QByteArray &bytes)
{
    if (::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) != bytes.size())
        return {};
    pollfd p {fd, POLLIN, 0};
    if (::poll(&p, 1, 3000) <= 0)
        return {};
    char buffer[512];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    return n > 0 ? QByteArray(buffer, qsizetype(n)) : QByteArray();
}

// A server on loopback that sends back whatever its one connection sends it, until it closes.
class EchoServer
{
public:
    EchoServer()
        : m_listener(listenOnLoopback(&m_port))
    {
        if (m_listener >= 0)
            m_thread = std::thread([this] {
                const int fd = ::accept(m_listener, nullptr, nullptr);
                char buffer[512];
                ssize_t n = 0;
                while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
                    ::send(fd, buffer, size_t(n), MSG_NOSIGNAL);
                ::close(fd);
            });
    }
    // Call once the relay in front of it is gone: its connection has closed.
    ~EchoServer()
    {
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener >= 0)
            ::close(m_listener);
    }
    EchoServer(const EchoServer &) = delete;
    EchoServer &operator=(const EchoServer &) = delete;
    bool listening() const { return m_listener >= 0; }
    int port() const { return m_port; }

private:
    int m_port = 0;
    int m_listener;
    std::thread m_thread;
};

// A marker the program sends in two writes, both after it was armed, is still found.
TEST(FaultRelayTds, AMarkerSplitOverTwoReadsIsFound)
{
    EchoServer echo;
    ASSERT_TRUE(echo.listening());
    {
        FaultRelay relay(echo.port());
        const int fd = connectToPort(relay.port());
        ASSERT_GE(fd, 0);
        EXPECT_EQ(roundTrip(fd, "exec PRO_SAVE '1'"), QByteArray("exec PRO_SAVE '1'"));
        relay.resetAfter("exec PRO_SAVE ");
        EXPECT_EQ(roundTrip(fd, "select 1"), QByteArray("select 1")) << "sent before it was armed: no drop";
        EXPECT_EQ(roundTrip(fd, "exec PRO_"), QByteArray("exec PRO_"));
        EXPECT_EQ(roundTrip(fd, "SAVE '2'"), QByteArray()) << "the second half completes the marker";
        EXPECT_EQ(relay.dropped("exec PRO_SAVE "), 1);
        ::close(fd);
    }
}

// The hold and the slow line, armed after a statement that carried their marker was answered,
// leave the next call alone and set off on the next one that carries the marker.
TEST(FaultRelayTds, HoldAndSlowMarkersMatchOnlyBytesSentAfterTheyWereArmed)
{
    enum class Fault { Hold, Slow };
    for (const Fault fault : {Fault::Hold, Fault::Slow}) {
        SCOPED_TRACE(fault == Fault::Hold ? "hold" : "slow");
        EchoServer echo;
        ASSERT_TRUE(echo.listening());
        {
            FaultRelay relay(echo.port());
            const int fd = connectToPort(relay.port());
            ASSERT_GE(fd, 0);
            EXPECT_EQ(roundTrip(fd, "exec PRO_SAVE '1'"), QByteArray("exec PRO_SAVE '1'"));
            if (fault == Fault::Hold)
                relay.holdAnswersAfter("exec PRO_SAVE ");
            else
                relay.passSlowlyAfter("exec PRO_SAVE ", 1, 100);
            EXPECT_EQ(roundTrip(fd, "select 1"), QByteArray("select 1")) << "sent before it was armed: whole, at once";
            EXPECT_FALSE(relay.holding());
            if (fault == Fault::Hold) {
                EXPECT_EQ(roundTrip(fd, "exec PRO_SAVE '2'"), QByteArray()) << "held";
                EXPECT_TRUE(relay.holding());
                relay.answerAgain();
            } else {
                EXPECT_EQ(roundTrip(fd, "exec PRO_SAVE '2'"), QByteArray("e")) << "the answer comes in pieces";
            }
            ::close(fd);
        }
    }
}

} // namespace
