/*
 * Runs an HTTP server on a local port for tests and answers DataSnap REST calls from handlers held
 * by method name. A request passes the Expect hook, then serve, which decodes the parameters,
 * takes at most one queued fault, runs the handler, records the call and encodes the answer. Tests
 * fill the handlers, faults and slow markers and read the calls back from their own thread, so one
 * mutex guards that shared state. The handlers installed by answerFrom run the client's SQL on a
 * connection to the SQL double.
 */
#include "tests/support/AppServerPeer.h"

#include "foundation/DBPackage.h"
#include "foundation/PayloadPack.h"
#include "platform/DataSnapClient.h"
#include "platform/MemDataSet.h"
#include "tests/support/PeerSocket.h"
#include "tests/support/SqlDouble.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <thread>

namespace {

enum class FaultKind { DropBeforeReading, DropAfterReading, ErrorText, Raise, Slow };

// The text is used by ErrorText and Raise and the delay by Slow; the drops need neither.
struct Fault
{
    FaultKind kind;
    QString text;
    int delayMs = 0;
};

// The two captures become matches[1], the class, and matches[2], the method, in serve.
const char *const MethodRoute = R"(/datasnap/rest/(\w+)/(\w+))";

std::string appServerStdString(const QByteArray &data)
{
    // The size is passed explicitly, so a zero byte in the data does not cut it short.
    return std::string(data.constData(), size_t(data.size()));
}

QByteArray appServerBytes(const std::string &text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

bool isProbe(const QString &className)
{
    return className == QLatin1String("DSAdmin");
}

// What the server's methods do, on a connection to the SQL double.
struct DoubleMethods
{
    std::shared_ptr<platform::SqlConnection> conn;

    // Reads the SQL from parameter 1. The answer has three values, the packed rows first and the
    // error text last, so a failed select fills the last one and leaves the first null.
    AppServerAnswer select(const AppServerCall &call) const
    {
        platform::MemDataSet rows;
        QString error;
        const QString sql = call.in.value(1).toString();
        if (!conn->driver()->select(sql, &rows, &error))
            return AppServerAnswer::result({QVariant(), QString(), error});
        // An empty select of a table answers its columns, as the database does: the client
        // learns a table's columns so, having no catalogue call on this route.
        static const QRegularExpression empty(
            QStringLiteral("^select \\* from (\\w+) where 1=2$"), QRegularExpression::CaseInsensitiveOption);
        // Simplifying first lets line breaks and repeated blanks match too: "select * from
        // T_L_COSTD  where 1=2" captures T_L_COSTD.
        const QRegularExpressionMatch m = empty.match(sql.simplified());
        QStringList columns;
        if (rows.fields().isEmpty() && m.hasMatch() && conn->driver()->tableColumns(m.captured(1), &columns, &error)
            && !columns.isEmpty()) {
            // Only names come from the driver, so each column is declared WideString whatever its
            // type in the table.
            QList<platform::FieldDef> fields;
            for (const QString &c : columns)
                fields.append({c, platform::FieldType::WideString});
            rows.setFields(fields);
            rows.open();
        }
        return AppServerAnswer::result({ZipVariant(QVariant(rows.dataPacket())), QString(), QString()});
    }

    // The driver's return value is not needed: the error text starts empty and goes out as the
    // last value.
    AppServerAnswer execute(const AppServerCall &call) const
    {
        QString error;
        conn->driver()->execute(call.in.value(1).toString(), {}, &error);
        return AppServerAnswer::result({QString(), error});
    }

    // Parameter 1 is the packed delta and parameter 2 the table. The delta is turned into
    // statements against the table's columns before the first one runs, so a delta that cannot be
    // translated executes nothing.
    AppServerAnswer save(const AppServerCall &call) const
    {
        const QString table = call.in.value(2).toString();
        platform::MemDataSet delta;
        if (!delta.loadPacket(UnZipVariant(call.in.value(1)).toByteArray()))
            return AppServerAnswer::result({QString(), QStringLiteral("bad delta: ") + delta.errorString()});
        QStringList columns;
        QString error;
        QList<SaveStatement> statements;
        if (!conn->driver()->tableColumns(table, &columns, &error)
            || !BuildSaveStatements(delta, columns, table, call.in.value(3).toString(), &statements, error))
            return AppServerAnswer::result({QString(), error});
        // Statements run in the order built, and the first failure ends the loop with its text as
        // the result, so the later ones are not run.
        for (const SaveStatement &statement : statements) {
            if (!conn->driver()->execute(statement.sql, statement.blobs, &error))
                return AppServerAnswer::result({QString(), error});
        }
        return AppServerAnswer::result({QString(), QString()});
    }
};

} // namespace

AppServerAnswer AppServerAnswer::result(const QVariantList &values)
{
    AppServerAnswer answer;
    answer.values = values;
    return answer;
}

AppServerAnswer AppServerAnswer::error(const QString &text)
{
    AppServerAnswer answer;
    answer.raise = text;
    return answer;
}

// The mutex guards the handlers, faults, slow markers, refuse flag, calls and probe count. The
// server, thread and port are managed by start and stop without it.
struct AppServerPeer::Private
{
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    std::atomic<bool> listening {false};
    int port = 0;

    mutable QMutex mutex;
    QMap<QString, Method> methods;
    std::deque<Fault> faults;
    QList<QPair<QString, int>> slowMarkers; // answerSlowlyAfter's marker and delay
    bool refuseAfterFault = false;
    QList<AppServerCall> calls;
    int probes = 0;

    // Takes the next fault when it is of the wanted kind (drops before reading are taken before the body).
    bool takeFault(Fault *fault, bool beforeReadingOnly)
    {
        // Only the front of the queue is considered, which keeps the order. With ErrorText queued
        // before DropBeforeReading, the Expect hook leaves the first call alone, serve takes
        // ErrorText, and the second call is the one dropped.
        QMutexLocker locker(&mutex);
        if (faults.empty())
            return false;
        if (beforeReadingOnly && faults.front().kind != FaultKind::DropBeforeReading)
            return false;
        *fault = faults.front();
        faults.pop_front();
        return true;
    }

    // The delay of the first slow marker the call's text parameters carry (taken), else 0.
    int takeSlowMarker(const AppServerCall &call)
    {
        // Markers are tried in the order added and one at most is taken per call. With A at 100 ms
        // and B at 200 ms, a call carrying only B waits 200 and leaves A for later. Only
        // parameters that are strings are searched.
        QMutexLocker locker(&mutex);
        for (qsizetype i = 0; i < slowMarkers.size(); ++i) {
            const QString &marker = slowMarkers.at(i).first;
            const bool carried = std::any_of(call.in.cbegin(), call.in.cend(), [&marker](const QVariant &v) {
                return v.metaType().id() == QMetaType::QString && v.toString().contains(marker);
            });
            if (carried)
                return slowMarkers.takeAt(i).second;
        }
        return 0;
    }

    // The listener closes before the fault reaches the client, so its reconnect is refused.
    void refuseIfAsked()
    {
        // The flag is read and cleared in one locked step, so it works once, and the server is
        // stopped after the lock is released.
        bool refuse = false;
        {
            QMutexLocker locker(&mutex);
            refuse = refuseAfterFault;
            refuseAfterFault = false;
        }
        if (refuse)
            server->stop();
    }

    void record(const AppServerCall &call)
    {
        QMutexLocker locker(&mutex);
        calls.append(call);
    }

    // Runs when a client sends Expect: 100-continue, before its body is read. Returning 100 lets
    // the request go on to serve.
    int expectContinue(const httplib::Request &request, httplib::Response &)
    {
        if (request.path.rfind("/datasnap/rest/TDsSerModule/", 0) != 0)
            return 100;
        Fault fault;
        if (!takeFault(&fault, true))
            return 100;
        // The body has not arrived, so the call is recorded with no parameters and ran left false;
        // the method name is the text after the path's last slash.
        AppServerCall call;
        call.className = QStringLiteral("TDsSerModule");
        call.method = QString::fromStdString(request.path.substr(request.path.rfind('/') + 1));
        call.sentExpectContinue = true;
        record(call);
        refuseIfAsked();
        ResetPeerConnection(request.local_port, request.remote_port);
        return 100;
    }

    AppServerAnswer runMethod(const AppServerCall &call)
    {
        // The handler is copied under the lock and called outside it. The mutex is not recursive,
        // so a handler that used the peer's accessors while it was held would deadlock.
        Method handler;
        {
            QMutexLocker locker(&mutex);
            handler = methods.value(call.method);
        }
        return handler ? handler(call) : AppServerAnswer::error(QStringLiteral("unknown method %1").arg(call.method));
    }

    // Applies a fault to the method's answer; false when the connection was dropped instead.
    bool applyFault(const Fault &fault, AppServerAnswer &answer, const httplib::Request &request)
    {
        switch (fault.kind) {
        case FaultKind::DropBeforeReading:
        case FaultKind::DropAfterReading:
            refuseIfAsked();
            ResetPeerConnection(request.local_port, request.remote_port);
            return false;
        case FaultKind::ErrorText:
            // The text replaces the last value only: {packet, "", ""} with "boom" becomes {packet,
            // "", "boom"}. An empty answer first gets a value to replace, and raise is cleared so
            // that the text goes out as an ordinary result.
            if (answer.values.isEmpty())
                answer.values.append(QVariant());
            answer.values.last() = fault.text;
            answer.raise.clear();
            break;
        case FaultKind::Raise:
            answer = AppServerAnswer::error(fault.text);
            break;
        case FaultKind::Slow:
            std::this_thread::sleep_for(std::chrono::milliseconds(fault.delayMs));
            break;
        }
        refuseIfAsked();
        return true;
    }

    void serve(const httplib::Request &request, httplib::Response &response)
    {
        AppServerCall call;
        call.className = QString::fromStdString(request.matches[1]);
        call.method = QString::fromStdString(request.matches[2]);
        call.sentExpectContinue = request.get_header_value("Expect") == "100-continue";
        // Probes return here, before the fault queue is touched and without being recorded as
        // calls.
        if (isProbe(call.className)) {
            QMutexLocker locker(&mutex);
            ++probes;
            response.set_content(
                appServerStdString(platform::EncodeDataSnapResult({QStringLiteral("Linux")})), "application/json");
            return;
        }
        QString error;
        // A body that cannot be decoded gets status 400; it uses up no fault and is not recorded.
        if (!platform::DecodeDataSnapParameters(appServerBytes(request.body), &call.in, &error)) {
            response.status = 400;
            response.set_content(appServerStdString(error.toUtf8()), "text/plain");
            return;
        }
        Fault fault {FaultKind::Slow, {}, 0};
        // Any kind can be taken here, including DropBeforeReading when the client sent no Expect
        // header. The handler is then skipped, as if the body had not been read.
        const bool faulty = takeFault(&fault, false);
        AppServerAnswer answer;
        if (!faulty || fault.kind != FaultKind::DropBeforeReading) {
            answer = runMethod(call);
            call.ran = true;
        }
        // Recorded before the fault or any delay, so a client that sees its connection reset can
        // already find the call in the list.
        record(call);
        if (faulty && !applyFault(fault, answer, request))
            return;
        // Comes after the fault, so a dropped call leaves its marker in place, and a Slow fault of
        // 200 ms with a marker of 300 ms makes the answer wait 500 ms.
        if (const int delayMs = takeSlowMarker(call))
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        // An empty raise means a normal answer, so an error needs a text to be sent as one.
        if (!answer.raise.isEmpty()) {
            response.status = 500;
            response.set_content(appServerStdString(platform::EncodeDataSnapError(answer.raise)), "application/json");
        } else {
            response.set_content(appServerStdString(platform::EncodeDataSnapResult(answer.values)), "application/json");
        }
    }

    void start()
    {
        server = std::make_unique<httplib::Server>();
        server->Post(MethodRoute,
            [this](const httplib::Request &request, httplib::Response &response) { serve(request, response); });
        server->set_expect_100_continue_handler([this](const httplib::Request &request, httplib::Response &response) {
            return expectContinue(request, response);
        });
        // One request per connection: the client must connect again for each call, so a closed
        // listener is noticed at the next one.
        server->set_keep_alive_max_count(1);
        // The first start picks a free port and keeps it; later starts bind the same number, so a
        // client's address stays valid.
        if (port == 0)
            port = server->bind_to_any_port("127.0.0.1");
        else
            server->bind_to_port("127.0.0.1", port);
        listening = false;
        thread = std::thread([this] {
            listening = true;
            server->listen_after_bind();
        });
        // Until the accept loop runs a connection would only wait in the backlog, which is harmless;
        // wait a moment anyway so that a test's first call is not raced against the thread start.
        for (int i = 0; i < 5000 && !server->is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // Can be called repeatedly. The thread is joined before the server is destroyed, because the
    // listening loop runs inside that object.
    void stop()
    {
        if (server)
            server->stop();
        if (thread.joinable())
            thread.join();
        server.reset();
    }
};

AppServerPeer::AppServerPeer()
    : d(std::make_unique<Private>())
{
    d->start();
}

AppServerPeer::~AppServerPeer()
{
    // The thread must be joined before Private goes, since destroying a joinable std::thread ends
    // the program.
    d->stop();
}

int AppServerPeer::port() const
{
    return d->port;
}

void AppServerPeer::setMethod(const QString &method, Method handler)
{
    QMutexLocker locker(&d->mutex);
    // Replaces an earlier handler of the same name; a call already running keeps its own copy.
    d->methods.insert(method, std::move(handler));
}

void AppServerPeer::answerFrom(SqlDouble &sql)
{
    // The handlers copy this object and so share one connection, which lives until the last of
    // them is replaced or destroyed.
    const DoubleMethods methods {std::shared_ptr<platform::SqlConnection>(sql.connect())};
    setMethod(QStringLiteral("GetData_D"), [methods](const AppServerCall &call) { return methods.select(call); });
    for (const char *name : {"Execsql_D", "Execsql_D1", "ExecTransql_D"})
        setMethod(QLatin1String(name), [methods](const AppServerCall &call) { return methods.execute(call); });
    setMethod(QStringLiteral("SaveData_D"), [methods](const AppServerCall &call) { return methods.save(call); });
}

void AppServerPeer::dropNext(AppServerDrop when)
{
    QMutexLocker locker(&d->mutex);
    d->faults.push_back(
        {when == AppServerDrop::BeforeReading ? FaultKind::DropBeforeReading : FaultKind::DropAfterReading, {}, 0});
}

void AppServerPeer::answerNextWithErrorText(const QString &text)
{
    QMutexLocker locker(&d->mutex);
    d->faults.push_back({FaultKind::ErrorText, text, 0});
}

void AppServerPeer::raiseNext(const QString &text)
{
    QMutexLocker locker(&d->mutex);
    d->faults.push_back({FaultKind::Raise, text, 0});
}

void AppServerPeer::answerNextSlowly(int delayMs)
{
    QMutexLocker locker(&d->mutex);
    d->faults.push_back({FaultKind::Slow, {}, delayMs});
}

void AppServerPeer::answerSlowlyAfter(const QString &marker, int delayMs)
{
    QMutexLocker locker(&d->mutex);
    d->slowMarkers.append({marker, delayMs});
}

void AppServerPeer::refuseAfterNextFault()
{
    QMutexLocker locker(&d->mutex);
    // Not tied to a place in the queue: it goes with whichever fault is injected next. Calls
    // without a fault, and slow markers, leave it set.
    d->refuseAfterFault = true;
}

void AppServerPeer::setRefusing(bool refusing)
{
    // Stops first in both cases, which also joins the thread left behind when a fault closed the
    // listener. Passing false to a listening peer therefore restarts it.
    d->stop();
    if (!refusing)
        d->start();
}

QList<AppServerCall> AppServerPeer::calls() const
{
    QMutexLocker locker(&d->mutex);
    return d->calls;
}

int AppServerPeer::callCount(const QString &method) const
{
    QMutexLocker locker(&d->mutex);
    // An empty name counts the calls of every method, dropped ones included.
    if (method.isEmpty())
        return int(d->calls.size());
    return int(std::count_if(
        d->calls.cbegin(), d->calls.cend(), [&](const AppServerCall &call) { return call.method == method; }));
}

int AppServerPeer::probeCount() const
{
    QMutexLocker locker(&d->mutex);
    return d->probes;
}

void AppServerPeer::clearCalls()
{
    // Handlers, queued faults and slow markers stay as they are.
    QMutexLocker locker(&d->mutex);
    d->calls.clear();
    d->probes = 0;
}
