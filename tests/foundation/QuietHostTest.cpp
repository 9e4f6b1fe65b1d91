// A host that goes quiet without closing the connection (its cable pulled, a NAT that forgot
// the mapping), on both routes through the fault relay: the real FreeTDS driver against the
// TDS peer and the application-server client against its peer. The command time-out is the
// one Config.ini gives the program (two seconds here); the connection is never opened again
// by hand.
#include "foundation/AppVar.h"
#include "foundation/ClientGetServerMethord.h"
#include "foundation/DBPackage.h"
#include "platform/GbkCodec.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/RelayedConnection.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"

#include <QElapsedTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using platform::FieldType;
using platform::Value;

namespace {

constexpr int TimeoutSeconds = 2;

class QuietHost : public ::testing::TestWithParam<Route>
{
protected:
    void SetUp() override
    {
        if (RelayedConnection::unavailable(GetParam()))
            GTEST_SKIP() << "tdsodbc is not installed";
        InitGlobalObjects();
        ASSERT_TRUE(dir.writeFile(QStringLiteral("Config.ini"),
            QByteArray("[DBLogin]\r\nCommandTimeout=") + QByteArray::number(TimeoutSeconds)));
        QList<QList<Value>> rows;
        for (int i = 0; i < 3000; ++i)
            rows.append({QStringLiteral("G%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("商品名称%1").arg(i)});
        sql.on(QStringLiteral("select ID, NAME from T_GOODS"))
            .rows({{"ID", FieldType::String}, {"NAME", FieldType::WideString}}, rows)
            .types({"varchar(10)", "nvarchar(40)"});
        sql.on(QStringLiteral("select ID, NAME from T_A"))
            .rows({{"ID", FieldType::String}, {"NAME", FieldType::WideString}}, {{"1", "甲"}})
            .types({"varchar(10)", "nvarchar(20)"});
        sql.on(QStringLiteral("select * from T_A where 1=2"))
            .rows({{"ID", FieldType::String}, {"NAME", FieldType::WideString}})
            .types({"varchar(10)", "nvarchar(20)"});
        sql.columns(QStringLiteral("T_A"), {QStringLiteral("ID"), QStringLiteral("NAME")});
        QString error;
        ASSERT_TRUE(link.open(GetParam(), sql, &error)) << error.toStdString();
        SQLConn->setMsClock([this] { return nowMs; });
        pkg.SetConn(SQLConn);
    }
    void TearDown() override
    {
        if (!SQLConn)
            return;
        SQLConn->setMsClock({});
        SQLConn->close();
        delete ServerProxy;
        ServerProxy = nullptr;
    }

    static qint64 timed(const std::function<void()> &call)
    {
        QElapsedTimer t;
        t.start();
        call();
        return t.elapsed();
    }
    bool select(const char *text = "select ID, NAME from T_A") { return pkg.DBSQL(QString::fromUtf8(text), err); }
    bool saveRow()
    {
        if (!pkg.DBSQL(QStringLiteral("select * from T_A where 1=2"), err))
            return false;
        pkg.qry->append();
        pkg.qry->setValue(QStringLiteral("ID"), QStringLiteral("2"));
        pkg.qry->setValue(QStringLiteral("NAME"), QStringLiteral("乙"));
        return pkg.SaveData(QStringLiteral("T_A"), QStringLiteral("ID"), err);
    }
    QString lossText() const
    {
        return GetParam() == Route::Tds ? QStringLiteral("与数据库的连接已断开，请检查网络后重试！")
                                        : QStringLiteral("与服务器连接失败，请检查网络！");
    }

    TempProgramDir dir;
    SqlDouble sql;
    RelayedConnection link;
    DBPkg pkg;
    QString err;
    qint64 nowMs = 1000000;
};

} // namespace

// A select and a save each meet a host that goes quiet once the call reached it: the call fails
// within twice the time-out (the direct driver waits as long again for its cancel; the server
// route's reconnect waits briefly for the probe), the loss is told once, the calls of the next
// ten seconds fail at once and send nothing, and the first due call after the host answers again
// works.
TEST_P(QuietHost, EachCallFailsWithinTwiceTheTimeOutAndTheNextTenSecondsFailAtOnce)
{
    MessageRecorder boxes;
    QWidget window;
    window.show();
    const struct
    {
        const char *name;
        const char *marker;
        std::function<bool()> call;
    } calls[] = {
        {"select", "from T_A", [this] { return select(); }},
        // The server route sends the change log packed: its method's name marks the call.
        {"save", GetParam() == Route::Tds ? "Insert into T_A" : "SaveData_D", [this] { return saveRow(); }},
    };
    for (const auto &c : calls) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        link.relay().holdAnswersAfter(QByteArray(c.marker));
        bool ok = true;
        const qint64 held = timed([&] { ok = c.call(); });
        EXPECT_FALSE(ok);
        EXPECT_TRUE(link.relay().holding()) << "the call reached the host";
        EXPECT_GE(held, TimeoutSeconds * 1000 - 300);
        EXPECT_LE(held, 2 * TimeoutSeconds * 1000 + 1500);
        std::cout << "[ measured ] " << (GetParam() == Route::Tds ? "direct " : "server ") << c.name
                  << " held by a quiet host: " << held << " ms" << std::endl;
        EXPECT_FALSE(err.isEmpty());
        // A server save is not reconnected for: the next call's reconnect meets the quiet host
        // and waits briefly; every other call has started the ten seconds already.
        const qint64 next = timed([&] { ok = select(); });
        EXPECT_FALSE(ok);
        EXPECT_LE(next, TimeoutSeconds * 1000 + 500);
        ASSERT_EQ(boxes.count(), 1) << "the loss is told once";
        EXPECT_EQ(boxes.last().text, lossText());

        link.relay().answerAgain();
        const int sent = sql.texts().size();
        for (int call = 0; call < 3; ++call) {
            nowMs += 3000;
            err.clear();
            EXPECT_LT(timed([&] { ok = select(); }), 300) << "call " << call << " in the next ten seconds";
            EXPECT_FALSE(ok);
            EXPECT_FALSE(err.isEmpty());
        }
        EXPECT_EQ(sql.texts().size(), sent) << "nothing is sent while the next attempt is not due";
        EXPECT_EQ(boxes.count(), 1);

        nowMs += 1000;
        ASSERT_TRUE(select()) << "the first due call: " << err.toStdString();
        EXPECT_EQ(pkg.qry->recordCount(), 1);
        EXPECT_EQ(boxes.count(), 1);
    }
}

// An answer that the host sends slowly for longer than the time-out, never stopping for long,
// arrives whole: the time-out counts from the last byte received.
TEST_P(QuietHost, ASlowAnswerLongerThanTheTimeOutArrivesWhole)
{
    link.relay().passSlowlyAfter(QByteArray("from T_GOODS"), 1400, 80);
    bool ok = false;
    const qint64 took = timed([&] { ok = select("select ID, NAME from T_GOODS"); });
    ASSERT_TRUE(ok) << err.toStdString();
    EXPECT_EQ(pkg.qry->recordCount(), 3000);
    pkg.qry->last();
    EXPECT_EQ(pkg.GetStr(QStringLiteral("NAME")), QStringLiteral("商品名称2999"));
    EXPECT_GT(took, TimeoutSeconds * 1000) << "the answer took longer than the time-out";
    std::cout << "[ measured ] slow answer passed in " << took << " ms" << std::endl;
}

// A statement run untimed (a restore, a backup) waits for an answer held past the time-out.
TEST_P(QuietHost, AnUntimedStatementWaitsPastTheTimeOut)
{
    sql.onPattern(QStringLiteral("^RESTORE DATABASE")).ok();
    link.relay().holdAnswersAfter(QByteArray("RESTORE DATABASE"));
    std::thread host([this] {
        while (!link.relay().holding())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(TimeoutSeconds * 1000 + 1500));
        link.relay().answerAgain();
    });
    bool ok = false;
    const qint64 took = timed([&] {
        const platform::UntimedCalls untimed(SQLConn);
        ok = pkg.doSQL(QStringLiteral("RESTORE DATABASE [QZ_TESMAR] FROM DISK = '/tmp/a.bak'"), err);
    });
    host.join();
    EXPECT_TRUE(ok) << err.toStdString();
    EXPECT_GT(took, TimeoutSeconds * 1000 + 1000);
    EXPECT_TRUE(select()) << "the link stays sound: " << err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Routes, QuietHost, ::testing::Values(Route::Tds, Route::AppServer),
    [](const ::testing::TestParamInfo<Route> &info) { return info.param == Route::Tds ? "Tds" : "AppServer"; });
