#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

// What the TDS test peer reads from a client: packets joined into messages, and the
// requests a SQL Server client sends with encryption off (pre-login, login, SQL batch,
// remote procedure call, transaction request). Every reader checks each length against
// the bytes it has and answers false with a reason instead of reading past them.
namespace tds {

enum MessageType : quint8 {
    SqlBatch = 0x01,
    Rpc = 0x03,
    Reply = 0x04,
    Attention = 0x06,
    TransactionManager = 0x0E,
    Login7 = 0x10,
    PreLogin = 0x12,
};

constexpr int kHeaderSize = 8;
constexpr int kMaxPacketSize = 32767;
// A request larger than this is refused rather than buffered (the tests send at most a
// few MB of blob).
constexpr int kMaxMessageSize = 64 * 1024 * 1024;

struct Message
{
    quint8 type = 0;
    QByteArray payload; // the packets' data joined, headers removed
};

// Joins the packets of a connection into messages.
class MessageReader
{
public:
    enum Result { NeedMore, Ready, Malformed };

    void feed(const QByteArray &bytes) { m_buffer.append(bytes); }
    // Ready fills *out with the next whole message; Malformed stays Malformed.
    Result next(Message *out);
    QString errorString() const { return m_error; }

private:
    Result fail(const QString &why);

    QByteArray m_buffer;
    Message m_pending;
    bool m_inMessage = false;
    bool m_broken = false;
    QString m_error;
};

struct PreLoginOption
{
    quint8 token = 0;
    QByteArray data;
};

struct LoginRequest
{
    quint32 tdsVersion = 0;
    quint32 packetSize = 0;
    QString hostName;
    QString userName;
    QString password;
    QString appName;
    QString serverName;
    QString library;
    QString language;
    QString database;
};

// One parameter of a remote procedure call, its value decoded: integers as qint64,
// floating point as double, decimal and money as their decimal text, character data
// as QString (single-byte data as its Latin-1 reading), binary data as QByteArray,
// dates and times as QDate / QTime / QDateTime; a null value is an invalid QVariant.
struct RpcParam
{
    QString name;
    quint8 status = 0; // 0x01: an output parameter
    quint8 type = 0; // the TDS type code
    QVariant value;
};

struct RpcRequest
{
    QString procName; // empty when called by number
    quint16 procId = 0; // 10 sp_executesql, 11 sp_prepare, 12 sp_execute, 13 sp_prepexec, 15 sp_unprepare
    QList<RpcParam> params;
};

struct TransactionRequest
{
    quint16 kind = 0; // 5 begin, 7 commit, 8 rollback, 6 promote, ...
    bool beginNext = false; // a commit or rollback that starts the next transaction at once
};

bool readPreLogin(const QByteArray &payload, QList<PreLoginOption> *options, QString *error);
bool readLogin(const QByteArray &payload, LoginRequest *login, QString *error);
bool readSqlBatch(const QByteArray &payload, QString *sql, QString *error);
// One message may carry several calls.
bool readRpc(const QByteArray &payload, QList<RpcRequest> *calls, QString *error);
bool readTransactionRequest(const QByteArray &payload, TransactionRequest *request, QString *error);

// Little-endian UTF-16 as TDS sends text.
QString fromUcs2(const QByteArray &bytes);
QByteArray toUcs2(const QString &text);

} // namespace tds
