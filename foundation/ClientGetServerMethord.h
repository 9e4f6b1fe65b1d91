#pragma once

#include "platform/DataSnapDriver.h"
#include "platform/SQLConn.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>

// How a failed server call ended: the message (a remote error's text or the transport's) and whether the
// server can have run the call.
struct ServerCallError
{
    QString message;
    platform::DataSnapFailure failure = platform::DataSnapFailure::None;
    bool timedOut = false; // the program's own time-out ended the call after it was sent
    int timeoutMs = 0; // when timedOut: the time-out (CommandTimeout or CommunicationTimeout) that ended it
    platform::CallFailure kind() const { return platform::CallFailureOf(failure, timedOut); }
};

// The client of the application server's methods of class TDsSerModule. Each wrapper clears its output
// parameters, makes and prepares the method's command on the first call (kept for the next calls), sets the
// inputs by ordinal, runs the command and reads the outputs and then the result by ordinal. A failed call
// (remote error, lost connection) answers false with *error filled; interpreting a result text is the caller's
// business. The commands belong to the connection's current opening: after a reconnect make a new proxy.
class TDsSerModuleClient
{
public:
    explicit TDsSerModuleClient(platform::SqlConnection *ADBXConnection);
    ~TDsSerModuleClient();
    TDsSerModuleClient(const TDsSerModuleClient &) = delete;
    TDsSerModuleClient &operator=(const TDsSerModuleClient &) = delete;

    bool KeepConnected(bool &Result, ServerCallError *error = nullptr);
    bool ReverseString(const QString &Value, QString &Result, ServerCallError *error = nullptr);
    bool GetData(
        const QString &Cmdstr, QVariant &OutDelta, QString &Rcmdstr, QString &Result, ServerCallError *error = nullptr);
    bool GetData_D(const QString &DBName, const QString &Cmdstr, QVariant &OutDelta, QString &Rcmdstr, QString &Result,
        ServerCallError *error = nullptr, bool AtMostOnce = false);
    bool DBSQL(const QString &Cmdstr, QVariant &OutDelta, QString &Result, ServerCallError *error = nullptr);
    bool GetOleData(const QString &Cmdstr, QVariant &Result, ServerCallError *error = nullptr);
    bool GetOleData_D(const QString &DBName, const QString &Cmdstr, QVariant &Result, ServerCallError *error = nullptr);
    bool Execsql(const QString &Cmdstr, QString &Rcmdstr, QString &Result, ServerCallError *error = nullptr);
    bool Execsql_D(const QString &DBName, const QString &Cmdstr, QString &Rcmdstr, QString &Result,
        ServerCallError *error = nullptr);
    bool Execsql_D1(const QString &DBName, const QString &Cmdstr, QString &Rcmdstr, QString &Result,
        ServerCallError *error = nullptr);
    bool ExecTransql(const QString &Cmdstr, QString &Rcmdstr, QString &Result, ServerCallError *error = nullptr);
    bool ExecTransql_D(const QString &DBName, const QString &Cmdstr, QString &Rcmdstr, QString &Result,
        ServerCallError *error = nullptr);
    bool SaveData(const QVariant &InDelta, const QString &Tablename, const QString &KeyField, QString &Rcmdstr,
        QString &Result, ServerCallError *error = nullptr);
    bool SaveDataTest(const QVariant &InDelta, const QString &TableName, QString &Rcmdstr, QString &Result,
        ServerCallError *error = nullptr);
    bool SaveData_D(const QString &DBName, const QVariant &InDelta, const QString &Tablename, const QString &KeyField,
        QString &Rcmdstr, QString &Result, ServerCallError *error = nullptr);
    bool SaveMDData(const QVariant &InDelta, const QString &Tablename, const QString &KeyField,
        const QVariant &DInDelta, const QString &DTablename, const QString &DKeyField, QString &Rcmdstr,
        QString &Result, ServerCallError *error = nullptr);
    bool SaveMDData_D(const QString &DBName, const QVariant &InDelta, const QString &Tablename, const QString &KeyField,
        const QVariant &DInDelta, const QString &DTablename, const QString &DKeyField, QString &Rcmdstr,
        QString &Result, ServerCallError *error = nullptr);
    bool Getbolbdata(const QString &Tablename, const QString &BolbField, const QString &KeyField,
        const QString &Keyvalue, QVariant &OutDelta, QString &Rcmdstr, QString &Result,
        ServerCallError *error = nullptr);
    bool Getbolbdata_D(const QString &DBName, const QString &Tablename, const QString &BolbField,
        const QString &KeyField, const QString &Keyvalue, QVariant &OutDelta, QString &Rcmdstr, QString &Result,
        ServerCallError *error = nullptr);
    bool Setbolbdata(const QString &Tablename, const QString &BolbField, const QString &KeyField,
        const QString &Keyvalue, const QVariant &InDelta, QString &Rcmdstr, QString &Result,
        ServerCallError *error = nullptr);
    bool Setbolbdata_D(const QString &DBName, const QString &Tablename, const QString &BolbField,
        const QString &KeyField, const QString &Keyvalue, const QVariant &InDelta, QString &Rcmdstr, QString &Result,
        ServerCallError *error = nullptr);
    bool GetMAXid(const QString &Tablename, const QString &KeyField, int &outmaxvalue, QString &Rcmdstr,
        QString &Result, ServerCallError *error = nullptr);
    bool GetStrValueBySql(
        const QString &Cmdstr, QString &OutValue, QString &Rcmdstr, QString &Result, ServerCallError *error = nullptr);
    bool GetIntValueBySql(
        const QString &Cmdstr, int &OutValue, QString &Rcmdstr, QString &Result, ServerCallError *error = nullptr);
    bool BackclientIP(QString &lclientIp, QString &lClientPort, bool &Result, ServerCallError *error = nullptr);
    bool GetFieldNameList(const QString &Tablename, QString &FieldnameList, QString &Rcmdstr, QString &Result,
        ServerCallError *error = nullptr);
    bool SaveLog(const QString &CodeLog, const QString &FromModule, const QString &IdUser, const QVariant &Loglist,
        QString &Rcmdstr, QString &Result, ServerCallError *error = nullptr);
    bool StopQuery(ServerCallError *error = nullptr);

    platform::SqlConnection *connection() const { return m_connection; }

    // How many commands this proxy has made and prepared so far (one per method called).
    int preparedCommandCount() const { return int(m_commands.size()); }

private:
    // Runs a method of the table: inputs by ordinal; *values gets the outputs and then the result, as many as the
    // method declares (missing ones null).
    bool invoke(
        const QString &method, const QVariantList &in, QVariantList *values, ServerCallError *error, bool atMostOnce);
    bool statement(
        const QString &method, const QVariantList &in, QString &Rcmdstr, QString &Result, ServerCallError *error);
    platform::ServerMethodCommand *command(const QString &method, QString *error);

    platform::SqlConnection *m_connection;
    QHash<QString, std::shared_ptr<platform::ServerMethodCommand>> m_commands;
};
