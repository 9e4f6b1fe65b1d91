#pragma once

#include "platform/ColumnStore.h"
#include "platform/FieldValue.h"

#include <QByteArray>
#include <QList>
#include <QString>

// What the TDS test peer writes: the tokens of a reply (column descriptions, rows, errors,
// environment changes, done) and the packets that carry them.
namespace tds {

// A column's server type, as the reply describes it.
struct ColumnType
{
    enum Kind {
        Int,
        Bit,
        Decimal,
        Money,
        Float,
        DateTime,
        Date,
        Time,
        DateTime2,
        Guid,
        Chars,
        LongChars,
        Binary,
        Image
    };
    Kind kind = Int;
    quint8 type = 0; // the TDS type code
    int size = 0; // value size of fixed types; declared length in bytes of chars and binary (0xFFFF: max)
    quint8 precision = 0;
    quint8 scale = 0;
    bool wide = false; // UTF-16 characters rather than GBK bytes
    bool padded = false; // char, nchar, binary: values fill the declared length
};

struct Column
{
    QString name;
    ColumnType type;
};

// "int", "decimal(12,2)", "nvarchar(max)", "char(4)", "datetime2(3)", ... (letter case ignored).
bool columnType(const QString &sqlName, ColumnType *out, QString *error);
// The type a field of the SQL double stands for when its rule names none.
ColumnType columnTypeOf(const platform::FieldDef &field);

class TokenWriter
{
public:
    enum DoneToken : quint8 { Done = 0xFD, DoneProc = 0xFE, DoneInProc = 0xFF };
    enum DoneStatus : quint16 { Final = 0x00, More = 0x01, Error = 0x02, Count = 0x10, Attn = 0x20 };

    void message(bool isError, qint32 number, quint8 severity, const QString &text, const QString &proc = {});
    void done(DoneToken token, quint16 status, quint64 rows = 0);
    void envChange(quint8 type, const QString &newValue, const QString &oldValue);
    void envChangeBytes(quint8 type, const QByteArray &newValue, const QByteArray &oldValue);
    void loginAck(quint32 tdsVersion);
    void columns(const QList<Column> &columns);
    // False (nothing written) when a value does not fit its column.
    bool row(const QList<Column> &columns, const QList<platform::Value> &values, QString *error);
    void returnStatus(qint32 status);
    void returnInt(quint16 ordinal, const QString &name, qint32 value);

    void append(const TokenWriter &other) { m_out.append(other.m_out); }
    const QByteArray &payload() const { return m_out; }
    void clear() { m_out.clear(); }

private:
    void u8(quint8 v) { m_out.append(char(v)); }
    void u16(quint16 v);
    void u32(quint32 v);
    void u64(quint64 v);
    void bVarchar(const QString &text);
    void usVarchar(const QString &text);

    QByteArray m_out;
};

// The server's pre-login answer: its version, no encryption, no MARS.
QByteArray preLoginReply();
// The payload split into reply packets of at most packetSize bytes.
QByteArray replyPackets(const QByteArray &payload, int packetSize);
// The collation of every character column and of the server (Chinese_PRC_CI_AS: code page 936).
QByteArray collation();

} // namespace tds
