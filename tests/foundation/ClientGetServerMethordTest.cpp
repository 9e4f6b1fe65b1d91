/*
 * Runs the application-server client over an opened connection to a scripted peer, to pin down how
 * the wrappers pass inputs, unpack outputs and report failures. The peer answers by method name
 * and records its calls, so a handler can build its reply from the inputs and the test can compare
 * the order of methods afterwards. A separate test turns named connection parameters into settings
 * without opening a connection.
 */
#include "foundation/ClientGetServerMethord.h"
#include "tests/support/AppServerPeer.h"

#include <gtest/gtest.h>

namespace {

class ServerClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        conn.setDriverName(QStringLiteral("DataSnap"));
        conn.params().setValue(QStringLiteral("HostName"), peer.host());
        conn.params().setValue(QStringLiteral("Port"), QString::number(peer.port()));
        QString error;
        // A fatal failure in SetUp keeps the test body from running on a closed connection.
        ASSERT_TRUE(conn.open(&error)) << error.toStdString();
    }

    // Declared before conn so that it is destroyed after it: the connection goes away while its
    // peer still exists.
    AppServerPeer peer;
    platform::SqlConnection conn;
};

} // namespace

TEST_F(ServerClientTest, WrappersSendInputsByOrdinalAndReadTypedOutputsThenTheResult)
{
    peer.setMethod(QStringLiteral("GetMAXid"), [](const AppServerCall &call) {
        // The reply is made from the inputs, so a wrong ordinal shows in the outputs. T_L_CLIENT
        // has 10 characters, which must arrive as maxValue; input 1, ID, comes back as rcmdstr,
        // and the last value is the result.
        return AppServerAnswer::result({call.in.value(0).toString().size(), call.in.value(1), QStringLiteral("r")});
    });
    peer.setMethod(QStringLiteral("BackclientIP"), [](const AppServerCall &) {
        return AppServerAnswer::result({QStringLiteral("10.0.0.8"), QStringLiteral("50211"), true});
    });
    peer.setMethod(QStringLiteral("Getbolbdata_D"), [](const AppServerCall &call) {
        // Input 4 is the last of the five arguments, 模板, returned as UTF-8 bytes to check that the
        // blob output arrives as binary data.
        return AppServerAnswer::result({call.in.value(4).toString().toUtf8(), QString(), QString()});
    });
    peer.setMethod(QStringLiteral("StopQuery"), [](const AppServerCall &) { return AppServerAnswer::result({}); });

    TDsSerModuleClient client(&conn);
    int maxValue = -1;
    QString rcmdstr, result;
    ServerCallError error;
    ASSERT_TRUE(client.GetMAXid(QStringLiteral("T_L_CLIENT"), QStringLiteral("ID"), maxValue, rcmdstr, result, &error))
        << error.message.toStdString();
    EXPECT_EQ(maxValue, 10);
    EXPECT_EQ(rcmdstr, QStringLiteral("ID"));
    EXPECT_EQ(result, QStringLiteral("r"));

    QString ip, port;
    bool answered = false;
    ASSERT_TRUE(client.BackclientIP(ip, port, answered, &error));
    EXPECT_EQ(ip, QStringLiteral("10.0.0.8"));
    EXPECT_EQ(port, QStringLiteral("50211"));
    EXPECT_TRUE(answered);

    QVariant blob;
    ASSERT_TRUE(client.Getbolbdata_D(QStringLiteral("ACC01"), QStringLiteral("T_F_PRINT"), QStringLiteral("DATA"),
        QStringLiteral("ID"), QStringLiteral("模板"), blob, rcmdstr, result, &error));
    EXPECT_EQ(blob.toByteArray(), QStringLiteral("模板").toUtf8());
    EXPECT_TRUE(client.StopQuery(&error));

    QStringList methods;
    for (const AppServerCall &call : peer.calls())
        methods << call.method;
    EXPECT_EQ(methods, QStringList({"GetMAXid", "BackclientIP", "Getbolbdata_D", "StopQuery"}));
    // Four different methods were called, which leaves one prepared command for each.
    EXPECT_EQ(client.preparedCommandCount(), 4);
}

TEST_F(ServerClientTest, FailuresClearTheOutputsAndSayWhy)
{
    // One value where the wrapper reads three outputs. Such a short answer is a communication
    // error, not a partial success, so even the value that did arrive is cleared along with the
    // old texts.
    peer.setMethod(QStringLiteral("GetStrValueBySql"),
        [](const AppServerCall &) { return AppServerAnswer::result({QStringLiteral("only one")}); });
    TDsSerModuleClient client(&conn);
    QString value = QStringLiteral("old"), rcmdstr = QStringLiteral("old"), result = QStringLiteral("old");
    ServerCallError error;
    EXPECT_FALSE(client.GetStrValueBySql(QStringLiteral("select 1"), value, rcmdstr, result, &error));
    EXPECT_TRUE(error.message.startsWith(QLatin1String("Communication error"))) << error.message.toStdString();
    EXPECT_TRUE(value.isEmpty() && rcmdstr.isEmpty() && result.isEmpty());

    // No handler is set for this method, so the peer refuses it by name. The failure is Remote
    // because the server did answer.
    EXPECT_FALSE(client.ReverseString(QStringLiteral("abc"), result, &error));
    EXPECT_EQ(error.message, QStringLiteral("unknown method ReverseString"));
    EXPECT_EQ(error.failure, platform::DataSnapFailure::Remote);

    // The client outlives the opening it was used with. Its next call fails before anything goes
    // out, and NotSent lets a caller tell that from a refusal by the server.
    conn.close();
    EXPECT_FALSE(client.ReverseString(QStringLiteral("abc"), result, &error));
    EXPECT_EQ(error.message, QStringLiteral("Connection Closed")) << "commands belong to the closed opening";
    EXPECT_EQ(error.failure, platform::DataSnapFailure::NotSent);
}

TEST(DataSnapSettings, ReadFromTheConnectionParameters)
{
    platform::ConnParams params;
    // The lower-case key and the padded value show that names are matched ignoring case and that
    // the host is trimmed.
    params.setValue(QStringLiteral("hostname"), QStringLiteral(" app.example "));
    params.setValue(QStringLiteral("Port"), QStringLiteral("8080"));
    params.setValue(QStringLiteral("CommunicationProtocol"), QStringLiteral("HTTPS"));
    params.setValue(QStringLiteral("CommunicationTimeout"), QStringLiteral("oops"));
    const platform::DataSnapSettings s = platform::DataSnapSettingsFromParams(params);
    EXPECT_EQ(s.host, QStringLiteral("app.example"));
    EXPECT_EQ(s.port, 8080);
    EXPECT_TRUE(s.https);
    EXPECT_EQ(s.communicationTimeoutMs, 0) << "a bad number keeps the default";
    // The scheme follows the https flag, and the class and method names close the path.
    EXPECT_EQ(platform::DataSnapClient(s).methodUrl(QStringLiteral("TDsSerModule"), QStringLiteral("GetData_D")),
        QByteArray("https://app.example:8080/datasnap/rest/TDsSerModule/GetData_D"));
}
