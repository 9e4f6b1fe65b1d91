#pragma once

#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

class SqlDouble;

// An application server on 127.0.0.1 (a free port) speaking the REST messaging protocol of
// docs/datasnap-protocol.md, for the tests of the server back end. Each method answers from a
// handler the test sets (or from the scripted SQL double, see SqlDoubleMethods); faults are
// queued one per coming method call and injected in order:
//
//     AppServerPeer peer;
//     peer.setMethod("GetData_D", [](const AppServerCall &call) { return AppServerAnswer::values({...}); });
//     peer.dropNext(AppServerDrop::AfterReading);   // the next call runs, then the connection dies
//     peer.refuseAfterNextFault();                   // ... and the server stops listening
//
// Probes of the administrative class (the check made when a connection opens) are answered but take
// no fault and are counted apart. Requests are served on the peer's own threads; the accessors copy
// under a lock, so a test reads them once its blocking call has returned.

struct AppServerCall
{
    QString className; // "TDsSerModule"
    QString method; // "GetData_D"
    QVariantList in; // the input parameters by ordinal
    bool ran = false; // the handler ran (false when the connection was dropped before reading it)
    bool sentExpectContinue = false; // the client waited for the go-ahead before sending the body
};

struct AppServerAnswer
{
    QVariantList values; // the output parameters, then the result
    QString raise; // when not empty the method raises this text ({"error": ...})

    static AppServerAnswer result(const QVariantList &values);
    static AppServerAnswer error(const QString &text);
};

enum class AppServerDrop {
    BeforeReading, // reset the connection before the body is read: the method does not run
    AfterReading, // run the method, then reset the connection instead of answering
};

class AppServerPeer
{
public:
    using Method = std::function<AppServerAnswer(const AppServerCall &)>;

    AppServerPeer();
    ~AppServerPeer();
    AppServerPeer(const AppServerPeer &) = delete;
    AppServerPeer &operator=(const AppServerPeer &) = delete;

    QString host() const { return QStringLiteral("127.0.0.1"); }
    int port() const;

    // The handler of one method of TDsSerModule; a method without one raises "unknown method".
    void setMethod(const QString &method, Method handler);
    // Answers the used methods from the scripted SQL double, which then records what the server ran:
    // GetData_D selects (the rows come back as a packed data packet), Execsql_D, Execsql_D1 and
    // ExecTransql_D execute, SaveData_D applies the packed change log as statements. The double must
    // outlive the peer. A failing statement answers its text as the method's result.
    void answerFrom(SqlDouble &sql);

    // Faults for the coming method calls, one per call, in the order queued.
    void dropNext(AppServerDrop when);
    // The next call's result (its last value) is this error text instead of the handler's.
    void answerNextWithErrorText(const QString &text);
    // The next call raises this text on the server ({"error": ...}).
    void raiseNext(const QString &text);
    // The next call runs, then its answer waits this long.
    void answerNextSlowly(int delayMs);
    // The next call whose text parameters carry marker (a statement's words) runs, then its answer
    // waits this long: a server that is alive but slow on that one statement. One shot each, taken
    // apart from the queue of faults above.
    void answerSlowlyAfter(const QString &marker, int delayMs);
    // After the next fault has been injected the server stops listening (connections are refused).
    void refuseAfterNextFault();

    // Refuse connections from now on (the listener closes) or listen again on the same port.
    void setRefusing(bool refusing);

    QList<AppServerCall> calls() const;
    int callCount(const QString &method = QString()) const;
    int probeCount() const;
    void clearCalls();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
