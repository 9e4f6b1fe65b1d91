#include "platform/MssqlDriver.h"

#include "platform/MemDataSet.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>

namespace platform {

namespace {

// ODBC SQL type codes (sql.h / sqlext.h) that decide a column's field type.
enum OdbcType {
    kChar = 1,
    kNumeric = 2,
    kDecimal = 3,
    kInteger = 4,
    kSmallInt = 5,
    kFloat = 6,
    kReal = 7,
    kDouble = 8,
    kDateTime = 9,
    kVarChar = 12,
    kTypeDate = 91,
    kTypeTime = 92,
    kTypeTimestamp = 93,
    kLongVarChar = -1,
    kBinary = -2,
    kVarBinary = -3,
    kLongVarBinary = -4,
    kBigInt = -5,
    kTinyInt = -6,
    kBit = -7,
    kWChar = -8,
    kWVarChar = -9,
    kWLongVarChar = -10,
    kGuid = -11,
    kSsTime2 = -154,
};

FieldType fieldTypeOf(const QSqlField &f)
{
    switch (f.typeID()) {
    case kWChar:
        return FieldType::WideString;
    // nvarchar(max) and varchar(max) come without a length: they are memos.
    case kWVarChar:
        return f.length() < 0 ? FieldType::Memo : FieldType::WideString;
    case kVarChar:
        return f.length() < 0 ? FieldType::Memo : FieldType::String;
    case kLongVarChar:
    case kWLongVarChar:
        return FieldType::Memo;
    case kBinary:
    case kVarBinary:
    case kLongVarBinary:
        return FieldType::Blob;
    case kBigInt:
        return FieldType::LargeInt;
    case kInteger:
        return FieldType::Integer;
    case kSmallInt:
    case kTinyInt:
        return FieldType::SmallInt;
    case kBit:
        return FieldType::Boolean;
    case kFloat:
    case kReal:
    case kDouble:
        return FieldType::Float;
    case kNumeric:
    case kDecimal:
        // money and smallmoney arrive as decimal(19,4) and decimal(10,4).
        return f.precision() == 4 && (f.length() == 19 || f.length() == 10) ? FieldType::Currency : FieldType::Bcd;
    case kTypeDate:
        return FieldType::Date;
    case kTypeTime:
    case kSsTime2:
        return FieldType::Time;
    case kDateTime: // also the code FreeTDS gives a date column
        return f.metaType().id() == QMetaType::QDate ? FieldType::Date : FieldType::DateTime;
    case kTypeTimestamp:
        return FieldType::DateTime;
    case kGuid:
        return FieldType::Guid;
    default:
        break;
    }
    switch (f.metaType().id()) {
    case QMetaType::QByteArray:
        return FieldType::Blob;
    case QMetaType::LongLong:
        return FieldType::LargeInt;
    case QMetaType::Int:
        return FieldType::Integer;
    case QMetaType::Double:
        return FieldType::Float;
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    default:
        return FieldType::String;
    }
}

// A column value; a time(n) column arrives as the driver's binary time structure (hour, minute,
// second as 16-bit numbers, then the fraction in nanoseconds when the driver passes it on).
Value valueOf(const QSqlQuery &q, int column, int typeId)
{
    if (q.isNull(column))
        return Value::null();
    const QVariant v = q.value(column);
    if (typeId != kSsTime2 || v.typeId() != QMetaType::QByteArray || v.toByteArray().size() < 6)
        return Value::fromVariant(v); // what does not fit its field fails the select
    const QByteArray b = v.toByteArray();
    const auto word = [&b](int at) { return int(quint8(b[at])) | (int(quint8(b[at + 1])) << 8); };
    const int ms = b.size() >= 12 ? int((quint32(word(8)) | (quint32(word(10)) << 16)) / 1000000) : 0;
    return Value(QTime(word(0), word(2), word(4), ms));
}

// The results after the one read: a procedure may fail after earlier statements of the batch
// succeeded, and its error arrives only with a later result.
bool drainResults(QSqlQuery &q)
{
    while (q.nextResult()) { }
    return !q.lastError().isValid();
}

QString braced(const QString &value)
{
    return QLatin1Char('{') + value + QLatin1Char('}');
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// The login wait the parameters ask for, 15 s when they name none.
int loginTimeoutOf(const ConnParams &params)
{
    bool ok = false;
    const int seconds = params.value(QStringLiteral("LoginTimeout")).toInt(&ok);
    return ok && seconds > 0 ? seconds : 15;
}

} // namespace

MssqlDriver::MssqlDriver()
{
    static std::atomic<int> counter {0};
    m_name = QStringLiteral("tesmar_mssql_%1").arg(++counter);
}

MssqlDriver::~MssqlDriver()
{
    close();
}

QString MssqlDriver::findFreeTdsDriver()
{
    for (const char *path :
        {"/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so", "/usr/lib/aarch64-linux-gnu/odbc/libtdsodbc.so",
            "/usr/lib/odbc/libtdsodbc.so", "/usr/local/lib/libtdsodbc.so"}) {
        if (QFileInfo::exists(QString::fromLatin1(path)))
            return QString::fromLatin1(path);
    }
    return QString();
}

QString MssqlDriver::connectionString(const ConnParams &params, const QString &driverPath, QString *error)
{
    QString host = params.value(QStringLiteral("HostName")).trimmed();
    QString port = params.value(QStringLiteral("Port")).trimmed();
    QString instance;
    const int comma = host.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        port = host.mid(comma + 1).trimmed();
        host = host.left(comma).trimmed();
    }
    const int slash = host.indexOf(QLatin1Char('\\'));
    if (slash >= 0) {
        instance = host.mid(slash + 1);
        host = host.left(slash);
    }
    if (host.isEmpty() || host == QLatin1String(".")
        || host.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
        host = QStringLiteral("127.0.0.1");
    QString user = params.value(QStringLiteral("User_Name"));
    if (user.isEmpty())
        user = params.value(QStringLiteral("UserName"));
    QStringList parts;
    parts << QStringLiteral("DRIVER=") + braced(driverPath) << QStringLiteral("SERVER=") + braced(host);
    if (!instance.isEmpty() && port.isEmpty())
        parts << QStringLiteral("INSTANCE=") + braced(instance);
    else
        parts << QStringLiteral("PORT=") + braced(port.isEmpty() ? QStringLiteral("1433") : port);
    const QString database = params.value(QStringLiteral("DataBase"));
    if (!database.isEmpty())
        parts << QStringLiteral("DATABASE=") + braced(database);
    parts << QStringLiteral("UID=") + braced(user)
          << QStringLiteral("PWD=") + braced(params.value(QStringLiteral("Password")))
          << QStringLiteral("TDS_Version=") + braced(params.value(QStringLiteral("TDSVersion"), QStringLiteral("7.4")))
          << QStringLiteral("ClientCharset=UTF-8");
    // Any "};" inside a braced value would end it there and let the rest add attributes.
    for (const QString &part : parts) {
        const qsizetype open = part.indexOf(QLatin1Char('{'));
        if (open >= 0 && part.mid(open + 1).chopped(1).contains(QLatin1String("};"))) {
            fail(error, QStringLiteral("连接参数中不能含有“};”！"));
            return QString();
        }
    }
    return parts.join(QLatin1Char(';'));
}

QString MssqlDriver::normaliseError(const QSqlError &error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    // One diagnostic record per "[FreeTDS]..." run; each loses its bracketed source tags.
    static const QRegularExpression recordStart(QStringLiteral("(?=\\[FreeTDS\\])"));
    static const QRegularExpression tags(QStringLiteral("^(\\s*\\[[^\\]]*\\])+\\s*"));
    QStringList records;
    for (QString r : text.split(recordStart, Qt::SkipEmptyParts)) {
        r.remove(tags);
        r = r.trimmed();
        if (!r.isEmpty() && !records.contains(r))
            records << r;
    }
    if (records.isEmpty())
        return error.text().trimmed().isEmpty() ? QStringLiteral("Unknown database error") : error.text().trimmed();
    if (error.nativeErrorCode().split(QLatin1Char(';')).contains(QLatin1String("50000")))
        return records.first();
    return records.join(QLatin1Char(' '));
}

bool MssqlDriver::open(const ConnParams &params, QString *error)
{
    return openWithin(params, loginTimeoutOf(params), error);
}

bool MssqlDriver::reopen(const ConnParams &params, QString *error)
{
    return openWithin(params, qMin(loginTimeoutOf(params), ReconnectLoginSeconds), error);
}

bool MssqlDriver::openWithin(const ConnParams &params, int loginSeconds, QString *error)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
        return fail(error, QStringLiteral("The Qt ODBC driver (QODBC) is not installed"));
    QString driverPath = params.value(QStringLiteral("ODBCDriver"));
    if (driverPath.isEmpty())
        driverPath = findFreeTdsDriver();
    if (driverPath.isEmpty())
        return fail(error, QStringLiteral("The FreeTDS ODBC driver (libtdsodbc.so) is not installed"));
    close();
    const QString text = connectionString(params, driverPath, error);
    if (text.isEmpty())
        return false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
        db.setDatabaseName(text);
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(loginSeconds));
        if (db.open())
            return true;
        if (error)
            *error = normaliseError(db.lastError());
    }
    QSqlDatabase::removeDatabase(m_name);
    return false;
}

void MssqlDriver::close()
{
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

bool MssqlDriver::select(const QString &sql, MemDataSet *into, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!q.exec(sql))
        return fail(error, normaliseError(q.lastError()));
    // A batch may answer row counts or empty results before the rows.
    while (!q.isSelect()) {
        if (!q.nextResult())
            break;
    }
    const QSqlRecord rec = q.record();
    QList<FieldDef> fields;
    QList<int> typeIds;
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField f = rec.field(i);
        fields.append(FieldDef {f.name(), fieldTypeOf(f), f.length() > 0 ? int(f.length()) : 0});
        typeIds.append(f.typeID());
    }
    into->setFields(fields);
    // A forward-only ODBC result rarely knows its size; when it does, the columns take it at
    // once. Otherwise they grow by remapping their pages, which moves no value.
    if (q.size() > 0)
        into->reserve(q.size());
    std::vector<Value> row(fields.size());
    while (q.isSelect() && q.next()) {
        for (int i = 0; i < int(fields.size()); ++i)
            row[i] = valueOf(q, i, typeIds[i]);
        // A value the field cannot hold would lose the rest of the row: the select fails instead.
        if (!into->appendLoaded(row))
            return fail(error, into->errorString());
    }
    if (q.lastError().isValid() || !drainResults(q))
        return fail(error, normaliseError(q.lastError()));
    into->open();
    return true;
}

bool MssqlDriver::execute(const QString &sql, const QList<BlobParam> &blobs, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    QSqlQuery q(db);
    // A scrollable query would make FreeTDS open a server cursor for a statement that returns no rows.
    q.setForwardOnly(true);
    bool ok = false;
    if (blobs.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        for (const BlobParam &b : blobs)
            q.bindValue(QLatin1Char(':') + b.name, b.bytes, QSql::ParamType(QSql::In | QSql::Binary));
        ok = ok && q.exec();
    }
    return (ok && drainResults(q)) || fail(error, normaliseError(q.lastError()));
}

bool MssqlDriver::tableColumns(const QString &table, QStringList *columns, QString *)
{
    const QSqlRecord rec = QSqlDatabase::database(m_name, false).record(table);
    columns->clear();
    for (int i = 0; i < rec.count(); ++i)
        columns->append(rec.fieldName(i));
    return true;
}

bool MssqlDriver::beginTransaction(QString *error)
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    return db.transaction() || fail(error, normaliseError(db.lastError()));
}

bool MssqlDriver::commit(QString *error)
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    return db.commit() || fail(error, normaliseError(db.lastError()));
}

bool MssqlDriver::rollback(QString *error)
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    return db.rollback() || fail(error, normaliseError(db.lastError()));
}

} // namespace platform
