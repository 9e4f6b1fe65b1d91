/*
 * Calls the application server's methods through prepared commands, guided by a table that lists
 * the kinds of values each method answers. A public wrapper packs its inputs in ordinal order and
 * passes them, directly or through statement, to invoke, which finds the table row, gets the
 * method's command, runs it and converts the reply. The wrapper then picks its outputs from the
 * converted list by index, so the table row, the input order and the indexes must change together.
 * The commands are kept per method name and reused, so invoke sets their state again on each call.
 */
#include "foundation/ClientGetServerMethord.h"

namespace {

// Selects the conversion in coerce, both for a value that arrived and for the default used when a
// call fails.
enum class ServerValueKind { Text, Int, Bool, Packet };

// The server methods: the kinds of their output parameters followed by their result, and whether a call changes
// data (sent so that a connection lost before the server took it is known not to have run it).
struct MethodDef
{
    // Compared exactly, case included, with the name a wrapper passes.
    const char *name;
    // The last entry is the result, and the number of entries is the fewest values a reply may
    // have. The list does not own its elements: they live as long as this static table, but a
    // MethodDef built as a local and returned would be left with a dangling list.
    std::initializer_list<ServerValueKind> outputs;
    bool changesData;
};

// A wrapper needs a row here, because invoke refuses a name it cannot find without sending
// anything. The order of kinds is the order of the wrapper's indexes: GetMAXid with Int, Text,
// Text gives outmaxvalue at 0, Rcmdstr at 1 and Result at 2.
const MethodDef Methods[] = {
    {"KeepConnected", {ServerValueKind::Bool}, false},
    {"ReverseString", {ServerValueKind::Text}, false},
    {"GetData", {ServerValueKind::Packet, ServerValueKind::Text, ServerValueKind::Text}, false},
    {"GetData_D", {ServerValueKind::Packet, ServerValueKind::Text, ServerValueKind::Text}, false},
    {"DBSQL", {ServerValueKind::Packet, ServerValueKind::Text}, false},
    {"GetOleData", {ServerValueKind::Packet}, false},
    {"GetOleData_D", {ServerValueKind::Packet}, false},
    {"Execsql", {ServerValueKind::Text, ServerValueKind::Text}, true},
    {"Execsql_D", {ServerValueKind::Text, ServerValueKind::Text}, true},
    {"Execsql_D1", {ServerValueKind::Text, ServerValueKind::Text}, true},
    {"ExecTransql", {ServerValueKind::Text, ServerValueKind::Text}, true},
    {"ExecTransql_D", {ServerValueKind::Text, ServerValueKind::Text}, true},
    {"SaveData", {ServerValueKind::Text, ServerValueKind::Text}, true},
    {"SaveDataTest", {ServerValueKind::Text, ServerValueKind::Text}, true},
    {"SaveData_D", {ServerValueKind::Text, ServerValueKind::Text}, true},
    {"SaveMDData", {ServerValueKind::Text, ServerValueKind::Text}, true},
    {"SaveMDData_D", {ServerValueKind::Text, ServerValueKind::Text}, true},
    {"Getbolbdata", {ServerValueKind::Packet, ServerValueKind::Text, ServerValueKind::Text}, false},
    {"Getbolbdata_D", {ServerValueKind::Packet, ServerValueKind::Text, ServerValueKind::Text}, false},
    {"Setbolbdata", {ServerValueKind::Text, ServerValueKind::Text}, true},
    {"Setbolbdata_D", {ServerValueKind::Text, ServerValueKind::Text}, true},
    {"GetMAXid", {ServerValueKind::Int, ServerValueKind::Text, ServerValueKind::Text}, false},
    {"GetStrValueBySql", {ServerValueKind::Text, ServerValueKind::Text, ServerValueKind::Text}, false},
    {"GetIntValueBySql", {ServerValueKind::Int, ServerValueKind::Text, ServerValueKind::Text}, false},
    {"BackclientIP", {ServerValueKind::Text, ServerValueKind::Text, ServerValueKind::Bool}, false},
    {"GetFieldNameList", {ServerValueKind::Text, ServerValueKind::Text, ServerValueKind::Text}, false},
    {"SaveLog", {ServerValueKind::Text, ServerValueKind::Text}, true},
    {"StopQuery", {}, false},
};

// Returns a pointer into the static table, so it stays valid and must not be freed; null means the
// name has no row.
const MethodDef *findMethod(const QString &name)
{
    for (const MethodDef &m : Methods) {
        if (name == QLatin1String(m.name))
            return &m;
    }
    return nullptr;
}

// Gives each value the type its kind promises, so the wrappers can read it without checks. A null
// becomes an empty text, 0 or false, and text that is not a number becomes 0 for Int.
QVariant coerce(const QVariant &value, ServerValueKind kind)
{
    switch (kind) {
    case ServerValueKind::Text:
        return value.isNull() ? QString() : value.toString();
    case ServerValueKind::Int:
        return value.toInt();
    case ServerValueKind::Bool:
        return value.toBool();
    case ServerValueKind::Packet:
        // A packet output is either a byte array or an invalid QVariant; a text or number sent in
        // its place is dropped rather than handed on as data.
        return value.metaType().id() == QMetaType::QByteArray ? value : QVariant();
    }
    return value;
}

// Writes all four fields, so nothing from an earlier call stays in a reused error, and always
// answers false so that invoke can return it directly. The defaults suit failures that happen
// before the command runs, when no time-out can have ended it.
bool failServerCall(ServerCallError *error, const QString &message, platform::DataSnapFailure failure,
    bool timedOut = false, int timeoutMs = 0)
{
    if (error) {
        error->message = message;
        error->failure = failure;
        error->timedOut = timedOut;
        error->timeoutMs = timeoutMs;
    }
    return false;
}

// Output helpers of the wrappers: values holds the outputs, then the result.
QString text(const QVariantList &values, int i)
{
    // An index past the end yields an invalid QVariant and thus an empty string, so no range check
    // is needed.
    return values.value(i).toString();
}

} // namespace

// Only stores the pointer; commands are made on demand. The connection is not owned here and must
// outlive the calls made through this object.
TDsSerModuleClient::TDsSerModuleClient(platform::SqlConnection *ADBXConnection)
    : m_connection(ADBXConnection)
{ }

TDsSerModuleClient::~TDsSerModuleClient() = default;

// Finds or makes the command for one method; "GetData" becomes the command text
// "TDsSerModule.GetData". The returned pointer belongs to m_commands, so the caller must not
// delete it or use it after this object is gone.
platform::ServerMethodCommand *TDsSerModuleClient::command(const QString &method, QString *error)
{
    if (const auto found = m_commands.constFind(method); found != m_commands.constEnd())
        return found->get();
    auto made = std::make_shared<platform::ServerMethodCommand>(m_connection);
    made->setCommandType(platform::ServerMethodCommandType);
    made->setText(QStringLiteral("TDsSerModule.") + method);
    // The command is stored only after it has been prepared. A failed one is released here, so the
    // next call of the method tries again with a new command.
    if (!made->prepare(error))
        return nullptr;
    m_commands.insert(method, made);
    return made.get();
}

// The single path of every server call. It fills *values with typed defaults first and replaces
// them only after a complete reply, so on failure the wrappers still read well-defined outputs.
// values must not be null; error may be.
bool TDsSerModuleClient::invoke(
    const QString &method, const QVariantList &in, QVariantList *values, ServerCallError *error, bool atMostOnce)
{
    const MethodDef *def = findMethod(method);
    const qsizetype expected = def ? qsizetype(def->outputs.size()) : 0;
    values->clear();
    // For GetMAXid this gives 0 and two empty texts, and those are what its outputs hold if any
    // step below fails.
    for (qsizetype i = 0; i < expected; ++i)
        values->append(coerce(QVariant(), def->outputs.begin()[i]));
    if (!def)
        return failServerCall(
            error, QStringLiteral("Unknown server method %1").arg(method), platform::DataSnapFailure::NotSent);
    QString prepareError;
    platform::ServerMethodCommand *cmd = command(method, &prepareError);
    // The method itself has not been executed yet, so a failed prepare is reported as NotSent.
    if (!cmd)
        return failServerCall(error, prepareError, platform::DataSnapFailure::NotSent);
    // Set on every call because the command is reused: otherwise a GetData_D call made with
    // AtMostOnce would pass its setting on to the next one. The table can only add the
    // restriction, so a caller cannot lift it for a method that changes data.
    cmd->setAtMostOnce(atMostOnce || def->changesData);
    // Replaces the whole input list of the previous call on this command.
    cmd->parameters() = in;
    const platform::DataSnapReply reply = cmd->execute();
    if (!reply.ok)
        return failServerCall(error, reply.error, reply.failure, reply.timedOut, reply.timeoutMs);
    // A short reply fails as a whole and none of its values are taken over: GetData needs 3, so an
    // answer of 2 leaves all outputs at their defaults. The failure is AfterSent because the
    // server has answered and may have done the work. Surplus values are ignored.
    if (reply.values.size() < expected)
        return failServerCall(error,
            QStringLiteral("Communication error: TDsSerModule.%1 answered %2 values instead of %3.")
                .arg(method)
                .arg(reply.values.size())
                .arg(expected),
            platform::DataSnapFailure::AfterSent);
    for (qsizetype i = 0; i < expected; ++i)
        (*values)[i] = coerce(reply.values.at(i), def->outputs.begin()[i]);
    // Clears what an earlier failed call left in the caller's struct.
    if (error)
        *error = ServerCallError();
    return true;
}

// Result is the server's answer and the return value tells whether the call succeeded; a failed
// call also leaves Result false, so test the return value to tell the two apart.
bool TDsSerModuleClient::KeepConnected(bool &Result, ServerCallError *error)
{
    QVariantList v;
    const bool ok = invoke(QStringLiteral("KeepConnected"), {}, &v, error, false);
    Result = v.value(0).toBool();
    return ok;
}

bool TDsSerModuleClient::ReverseString(const QString &Value, QString &Result, ServerCallError *error)
{
    QVariantList v;
    const bool ok = invoke(QStringLiteral("ReverseString"), {Value}, &v, error, false);
    Result = text(v, 0);
    return ok;
}

// The outputs are assigned on failure too, so the caller's old values are not kept: the packet
// becomes invalid and both texts empty.
bool TDsSerModuleClient::GetData(
    const QString &Cmdstr, QVariant &OutDelta, QString &Rcmdstr, QString &Result, ServerCallError *error)
{
    QVariantList v;
    const bool ok = invoke(QStringLiteral("GetData"), {Cmdstr}, &v, error, false);
    OutDelta = v.value(0);
    Rcmdstr = text(v, 1);
    Result = text(v, 2);
    return ok;
}

// The one wrapper that lets its caller choose at-most-once sending. Its table row is not marked as
// changing data, so AtMostOnce alone decides, for instance when Cmdstr does more than read.
bool TDsSerModuleClient::GetData_D(const QString &DBName, const QString &Cmdstr, QVariant &OutDelta, QString &Rcmdstr,
    QString &Result, ServerCallError *error, bool AtMostOnce)
{
    QVariantList v;
    const bool ok = invoke(QStringLiteral("GetData_D"), {DBName, Cmdstr}, &v, error, AtMostOnce);
    OutDelta = v.value(0);
    Rcmdstr = text(v, 1);
    Result = text(v, 2);
    return ok;
}

// There is no Rcmdstr here, so the result text is at index 1, not 2 as in GetData.
bool TDsSerModuleClient::DBSQL(const QString &Cmdstr, QVariant &OutDelta, QString &Result, ServerCallError *error)
{
    QVariantList v;
    const bool ok = invoke(QStringLiteral("DBSQL"), {Cmdstr}, &v, error, false);
    OutDelta = v.value(0);
    Result = text(v, 1);
    return ok;
}

// The packet is the result itself and no text comes with it. A true return with an invalid Result
// means the server answered with something other than a byte array.
bool TDsSerModuleClient::GetOleData(const QString &Cmdstr, QVariant &Result, ServerCallError *error)
{
    QVariantList v;
    const bool ok = invoke(QStringLiteral("GetOleData"), {Cmdstr}, &v, error, false);
    Result = v.value(0);
    return ok;
}

bool TDsSerModuleClient::GetOleData_D(
    const QString &DBName, const QString &Cmdstr, QVariant &Result, ServerCallError *error)
{
    QVariantList v;
    const bool ok = invoke(QStringLiteral("GetOleData_D"), {DBName, Cmdstr}, &v, error, false);
    Result = v.value(0);
    return ok;
}

// The statement methods share one shape: inputs, then out Rcmdstr and the result text.
bool TDsSerModuleClient::statement(
    const QString &method, const QVariantList &in, QString &Rcmdstr, QString &Result, ServerCallError *error)
{
    QVariantList v;
    // Passes true for at-most-once, in agreement with the table, where every method sent through
    // here is marked as changing data.
    const bool ok = invoke(method, in, &v, error, true);
    // These indexes fit rows of exactly two texts. A method with another output in front needs its
    // own wrapper, or that value would land in Rcmdstr.
    Rcmdstr = text(v, 0);
    Result = text(v, 1);
    return ok;
}

bool TDsSerModuleClient::Execsql(const QString &Cmdstr, QString &Rcmdstr, QString &Result, ServerCallError *error)
{
    return statement(QStringLiteral("Execsql"), {Cmdstr}, Rcmdstr, Result, error);
}

// In the _D methods the database name is the first input and moves the others one place on.
bool TDsSerModuleClient::Execsql_D(
    const QString &DBName, const QString &Cmdstr, QString &Rcmdstr, QString &Result, ServerCallError *error)
{
    return statement(QStringLiteral("Execsql_D"), {DBName, Cmdstr}, Rcmdstr, Result, error);
}

// Takes the same inputs as Execsql_D and differs only in the server method called.
bool TDsSerModuleClient::Execsql_D1(
    const QString &DBName, const QString &Cmdstr, QString &Rcmdstr, QString &Result, ServerCallError *error)
{
    return statement(QStringLiteral("Execsql_D1"), {DBName, Cmdstr}, Rcmdstr, Result, error);
}

bool TDsSerModuleClient::ExecTransql(const QString &Cmdstr, QString &Rcmdstr, QString &Result, ServerCallError *error)
{
    return statement(QStringLiteral("ExecTransql"), {Cmdstr}, Rcmdstr, Result, error);
}

bool TDsSerModuleClient::ExecTransql_D(
    const QString &DBName, const QString &Cmdstr, QString &Rcmdstr, QString &Result, ServerCallError *error)
{
    return statement(QStringLiteral("ExecTransql_D"), {DBName, Cmdstr}, Rcmdstr, Result, error);
}

// InDelta travels as the QVariant it is given; only outputs go through coerce, so its type is not
// checked here.
bool TDsSerModuleClient::SaveData(const QVariant &InDelta, const QString &Tablename, const QString &KeyField,
    QString &Rcmdstr, QString &Result, ServerCallError *error)
{
    return statement(QStringLiteral("SaveData"), {InDelta, Tablename, KeyField}, Rcmdstr, Result, error);
}

// Sends no key field, unlike SaveData.
bool TDsSerModuleClient::SaveDataTest(
    const QVariant &InDelta, const QString &TableName, QString &Rcmdstr, QString &Result, ServerCallError *error)
{
    return statement(QStringLiteral("SaveDataTest"), {InDelta, TableName}, Rcmdstr, Result, error);
}

bool TDsSerModuleClient::SaveData_D(const QString &DBName, const QVariant &InDelta, const QString &Tablename,
    const QString &KeyField, QString &Rcmdstr, QString &Result, ServerCallError *error)
{
    return statement(QStringLiteral("SaveData_D"), {DBName, InDelta, Tablename, KeyField}, Rcmdstr, Result, error);
}

// Two sets of delta, table and key field go in one call, so there is a single outcome for both.
// Most of these inputs are strings, so a swapped pair would compile unnoticed.
bool TDsSerModuleClient::SaveMDData(const QVariant &InDelta, const QString &Tablename, const QString &KeyField,
    const QVariant &DInDelta, const QString &DTablename, const QString &DKeyField, QString &Rcmdstr, QString &Result,
    ServerCallError *error)
{
    return statement(QStringLiteral("SaveMDData"), {InDelta, Tablename, KeyField, DInDelta, DTablename, DKeyField},
        Rcmdstr, Result, error);
}

bool TDsSerModuleClient::SaveMDData_D(const QString &DBName, const QVariant &InDelta, const QString &Tablename,
    const QString &KeyField, const QVariant &DInDelta, const QString &DTablename, const QString &DKeyField,
    QString &Rcmdstr, QString &Result, ServerCallError *error)
{
    return statement(QStringLiteral("SaveMDData_D"),
        {DBName, InDelta, Tablename, KeyField, DInDelta, DTablename, DKeyField}, Rcmdstr, Result, error);
}

// The delta is the last input here, whereas SaveData sends it first.
bool TDsSerModuleClient::Setbolbdata(const QString &Tablename, const QString &BolbField, const QString &KeyField,
    const QString &Keyvalue, const QVariant &InDelta, QString &Rcmdstr, QString &Result, ServerCallError *error)
{
    return statement(
        QStringLiteral("Setbolbdata"), {Tablename, BolbField, KeyField, Keyvalue, InDelta}, Rcmdstr, Result, error);
}

bool TDsSerModuleClient::Setbolbdata_D(const QString &DBName, const QString &Tablename, const QString &BolbField,
    const QString &KeyField, const QString &Keyvalue, const QVariant &InDelta, QString &Rcmdstr, QString &Result,
    ServerCallError *error)
{
    return statement(QStringLiteral("Setbolbdata_D"), {DBName, Tablename, BolbField, KeyField, Keyvalue, InDelta},
        Rcmdstr, Result, error);
}

bool TDsSerModuleClient::SaveLog(const QString &CodeLog, const QString &FromModule, const QString &IdUser,
    const QVariant &Loglist, QString &Rcmdstr, QString &Result, ServerCallError *error)
{
    return statement(QStringLiteral("SaveLog"), {CodeLog, FromModule, IdUser, Loglist}, Rcmdstr, Result, error);
}

// Takes the same four leading inputs as Setbolbdata, but answers a packet in front of the two
// texts, so it cannot use statement.
bool TDsSerModuleClient::Getbolbdata(const QString &Tablename, const QString &BolbField, const QString &KeyField,
    const QString &Keyvalue, QVariant &OutDelta, QString &Rcmdstr, QString &Result, ServerCallError *error)
{
    QVariantList v;
    const bool ok = invoke(QStringLiteral("Getbolbdata"), {Tablename, BolbField, KeyField, Keyvalue}, &v, error, false);
    OutDelta = v.value(0);
    Rcmdstr = text(v, 1);
    Result = text(v, 2);
    return ok;
}

bool TDsSerModuleClient::Getbolbdata_D(const QString &DBName, const QString &Tablename, const QString &BolbField,
    const QString &KeyField, const QString &Keyvalue, QVariant &OutDelta, QString &Rcmdstr, QString &Result,
    ServerCallError *error)
{
    QVariantList v;
    const bool ok
        = invoke(QStringLiteral("Getbolbdata_D"), {DBName, Tablename, BolbField, KeyField, Keyvalue}, &v, error, false);
    OutDelta = v.value(0);
    Rcmdstr = text(v, 1);
    Result = text(v, 2);
    return ok;
}

// outmaxvalue is 0 after a failed call and also when the server's value is null or not a number,
// so 0 alone does not prove that the table is empty.
bool TDsSerModuleClient::GetMAXid(const QString &Tablename, const QString &KeyField, int &outmaxvalue, QString &Rcmdstr,
    QString &Result, ServerCallError *error)
{
    QVariantList v;
    const bool ok = invoke(QStringLiteral("GetMAXid"), {Tablename, KeyField}, &v, error, false);
    outmaxvalue = v.value(0).toInt();
    Rcmdstr = text(v, 1);
    Result = text(v, 2);
    return ok;
}

bool TDsSerModuleClient::GetStrValueBySql(
    const QString &Cmdstr, QString &OutValue, QString &Rcmdstr, QString &Result, ServerCallError *error)
{
    QVariantList v;
    const bool ok = invoke(QStringLiteral("GetStrValueBySql"), {Cmdstr}, &v, error, false);
    OutValue = text(v, 0);
    Rcmdstr = text(v, 1);
    Result = text(v, 2);
    return ok;
}

// As in GetMAXid, OutValue 0 can be a real value or a default; the return value and Result tell
// more.
bool TDsSerModuleClient::GetIntValueBySql(
    const QString &Cmdstr, int &OutValue, QString &Rcmdstr, QString &Result, ServerCallError *error)
{
    QVariantList v;
    const bool ok = invoke(QStringLiteral("GetIntValueBySql"), {Cmdstr}, &v, error, false);
    OutValue = v.value(0).toInt();
    Rcmdstr = text(v, 1);
    Result = text(v, 2);
    return ok;
}

// The result is a Bool behind two text outputs, so it is read at index 2 and not as text.
bool TDsSerModuleClient::BackclientIP(QString &lclientIp, QString &lClientPort, bool &Result, ServerCallError *error)
{
    QVariantList v;
    const bool ok = invoke(QStringLiteral("BackclientIP"), {}, &v, error, false);
    lclientIp = text(v, 0);
    lClientPort = text(v, 1);
    Result = v.value(2).toBool();
    return ok;
}

bool TDsSerModuleClient::GetFieldNameList(
    const QString &Tablename, QString &FieldnameList, QString &Rcmdstr, QString &Result, ServerCallError *error)
{
    QVariantList v;
    const bool ok = invoke(QStringLiteral("GetFieldNameList"), {Tablename}, &v, error, false);
    FieldnameList = text(v, 0);
    Rcmdstr = text(v, 1);
    Result = text(v, 2);
    return ok;
}

// The table lists no values for this method, so v stays empty and any successful reply counts as
// success, whatever it carries.
bool TDsSerModuleClient::StopQuery(ServerCallError *error)
{
    QVariantList v;
    return invoke(QStringLiteral("StopQuery"), {}, &v, error, false);
}
