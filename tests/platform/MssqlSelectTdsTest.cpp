// The direct back end's select against the TDS peer, compared with the reader the driver had
// before it read through ODBC itself: Qt's ODBC plug-in's query, value by value. That reader
// is kept here, as it was, to say what a caller saw.
#include "platform/MemDataSet.h"
#include "platform/MssqlDriver.h"
#include "tests/support/TdsPeer.h"
#include "tests/support/TestText.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <functional>

using platform::FieldType;
using platform::MemDataSet;
using platform::Value;

namespace {

// ---- The plug-in's query, as the driver read its selects before ----------------------------

enum OdbcType {
    // The ODBC codes for column types, which the plug-in hands on through QSqlField::typeID().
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

// Decides by the ODBC type code first. The switch on the Qt type at the end is reached only for
// codes the first one does not list.
FieldType referenceFieldType(const QSqlField &f)
{
    switch (f.typeID()) {
    case kWChar:
        return FieldType::WideString;
    case kWVarChar:
        // A negative length means the column states no limit, so nvarchar(max) becomes Memo while
        // nvarchar(20) stays WideString.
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
        // precision() holds the digits after the decimal point here and length() the digits in
        // all. Money comes as 19 and 4, smallmoney as 10 and 4, and both become Currency;
        // numeric(38,4) has the same scale but length 38, so it stays Bcd.
        return f.precision() == 4 && (f.length() == 19 || f.length() == 10) ? FieldType::Currency : FieldType::Bcd;
    case kTypeDate:
        return FieldType::Date;
    case kTypeTime:
    case kSsTime2:
        return FieldType::Time;
    case kDateTime:
        // This one code can stand for a plain date or for a date with a time, so the Qt type of
        // the field settles it.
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
        // A type known neither by its code nor by its Qt type is read as text.
        return FieldType::String;
    }
}

// Turns one column of the current row into a Value. Only the server's time type needs work, since
// it comes as raw bytes; the rest goes through Value::fromVariant.
Value referenceValue(const QSqlQuery &q, int column, int typeId)
{
    if (q.isNull(column))
        return Value::null();
    const QVariant v = q.value(column);
    // Fewer than six bytes cannot hold hour, minute and second, so such a value is passed on as
    // the bytes it is.
    if (typeId != kSsTime2 || v.typeId() != QMetaType::QByteArray || v.toByteArray().size() < 6)
        return Value::fromVariant(v);
    const QByteArray b = v.toByteArray();
    // Joins two bytes into a number, the low byte first. The casts to quint8 keep a byte above 127
    // from turning negative.
    const auto word = [&b](int at) { return int(quint8(b[at])) | (int(quint8(b[at + 1])) << 8); };
    // The fraction is a 32-bit count of nanoseconds at byte 8, after two bytes that are skipped.
    // For 08:00:01.250 it is 250000000, which divided by 1000000 gives 250 ms; finer digits are
    // cut off, not rounded. Without those bytes the time has whole seconds.
    const int ms = b.size() >= 12 ? int((quint32(word(8)) | (quint32(word(10)) << 16)) / 1000000) : 0;
    return Value(QTime(word(0), word(2), word(4), ms));
}

// Runs the batch, loads its first result that has columns and then steps through the rest. When it
// fails after reading rows, those rows stay in the set and the set is not opened; the test of
// failed selects relies on that.
bool referenceSelect(QSqlDatabase db, const QString &sql, MemDataSet *into, QString *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Asks for decimal numbers as 64-bit doubles instead of texts.
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    const auto failed = [&q, error] {
        *error = platform::MssqlDriver::normaliseError(q.lastError());
        return false;
    };
    if (!q.exec(sql))
        return failed();
    // A batch such as "update T_A set X=1; select * from T_ONE" begins with a row count, which has
    // no columns. Such results are passed over until one has columns or none is left.
    while (!q.isSelect()) {
        if (!q.nextResult())
            break;
    }
    const QSqlRecord rec = q.record();
    QList<platform::FieldDef> fields;
    QList<int> typeIds;
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField f = rec.field(i);
        // A missing or negative length is stored as size 0.
        fields.append(platform::FieldDef {f.name(), referenceFieldType(f), f.length() > 0 ? int(f.length()) : 0});
        typeIds.append(f.typeID());
    }
    into->setFields(fields);
    std::vector<Value> row(fields.size());
    // The isSelect() test matters for a batch without any row set: the loop is then skipped and
    // the result is an open set with no fields and no rows.
    while (q.isSelect() && q.next()) {
        for (int i = 0; i < int(fields.size()); ++i)
            row[i] = referenceValue(q, i, typeIds[i]);
        if (!into->appendLoaded(row)) {
            *error = into->errorString();
            return false;
        }
    }
    // next() returns false at the end of the rows and on an error alike; only lastError() tells
    // them apart.
    if (q.lastError().isValid())
        return failed();
    // An error in a later statement shows only when its result is reached. "select * from T_ONE;
    // exec PRO_SAVE '1'" fails here, with the row of T_ONE already loaded.
    while (q.nextResult()) { }
    if (q.lastError().isValid())
        return failed();
    into->open();
    return true;
}

// ---- The columns and rows the peer is given ------------------------------------------------

struct TypeCase
{
    // Goes to the peer as the column's declared type and, cut at its parenthesis, into the
    // column's name.
    const char *sqlType;
    // Describes the column to the peer and lets typeRows pick an empty value. The type the driver
    // reports is compared with the reference reader's, not with this one.
    FieldType type;
    std::function<Value(int row)> value; // the value of a row that has one
};

// Repeats the unit past the length and cuts off the excess: 8 letters for a length of 100 make
// 104, then 100. The length counts UTF-16 units, and the unit must not be empty, or the loop would
// not end.
QString repeated(const QString &unit, int length)
{
    QString text;
    text.reserve(length);
    while (text.size() < length)
        text += unit;
    text.truncate(length);
    return text;
}

// Makes bytes that look random but are the same for the same size and seed. A byte depends on its
// position plus the seed, so the next seed gives the same sequence moved by one, and rows with
// neighbouring seeds differ.
QByteArray patterned(int size, quint32 seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(((quint32(i) + seed) * 2654435761u) >> 24);
    return bytes;
}

// Every server type the program meets; each row's value differs from the next, so that a
// value taken from the wrong row of a block shows.
const std::vector<TypeCase> &everyType()
{
    // The list below is static and outlives this local, so the lambdas capture it by copy. The 120
    // ms are a whole number of datetime's steps of 1/300 second (36 of them), so that type can
    // hold the time exactly.
    const QDateTime stamp(QDate(2024, 2, 29), QTime(13, 45, 30, 120));
    static const std::vector<TypeCase> cases = {
        {"bit", FieldType::Boolean, [](int r) { return Value(r % 3 == 1); }},
        {"tinyint", FieldType::SmallInt, [](int r) { return Value(255 - r % 256); }},
        {"smallint", FieldType::SmallInt, [](int r) { return Value(r == 0 ? -32768 : r * 11 - 3000); }},
        {"int", FieldType::Integer, [](int r) { return Value(r == 0 ? -2147483647 : r * 7919); }},
        {"bigint", FieldType::LargeInt, [](int r) { return Value(qint64(9007199254740993) - r); }},
        {"decimal(12,2)", FieldType::Bcd,
            [](int r) { return Value(r == 0 ? QStringLiteral("-1234567890.25") : QStringLiteral("%1.05").arg(r)); }},
        {"numeric(38,4)", FieldType::Bcd, [](int r) { return Value(QStringLiteral("%1.5").arg(r * 1000003)); }},
        {"decimal(18,0)", FieldType::Bcd,
            [](int r) { return Value(QStringLiteral("%1").arg(123456789012345678 - r)); }},
        {"numeric(38,10)", FieldType::Bcd, [](int r) { return Value(QStringLiteral("-%1.0123456789").arg(r)); }},
        {"numeric(5,5)", FieldType::Bcd,
            [](int r) { return Value(QStringLiteral("0.%1").arg(r % 100000, 5, 10, QLatin1Char('0'))); }},
        {"money", FieldType::Currency,
            [](int r) {
                // Row 0 has a large negative amount; the other rows end in .0001, the smallest
                // step money has.
                return Value(r == 0 ? QStringLiteral("-922337203685.4775") : QStringLiteral("%1.0001").arg(r));
            }},
        {"smallmoney", FieldType::Currency, [](int r) { return Value(QStringLiteral("%1.3456").arg(r % 200000)); }},
        {"real", FieldType::Float, [](int r) { return Value(r * 0.5 + 0.25); }},
        {"float", FieldType::Float, [](int r) { return Value(r / 10.0 + 0.1); }},
        {"char(6)", FieldType::String, [](int r) { return Value(QString::number(r)); }},
        {"varchar(20)", FieldType::String, [](int r) { return Value(QStringLiteral("总店 %1").arg(r)); }},
        {"nchar(6)", FieldType::WideString, [](int r) { return Value(QStringLiteral("店%1").arg(r)); }},
        {"nvarchar(20)", FieldType::WideString, [](int r) { return Value(QStringLiteral("会员卡 %1").arg(r)); }},
        {"nvarchar(4000)", FieldType::WideString,
            [](int r) { return Value(repeated(QStringLiteral("长"), r % 4001)); }},
        {"text", FieldType::Memo, [](int r) { return Value(QStringLiteral("旧文本%1").arg(r)); }},
        {"ntext", FieldType::Memo, [](int r) { return Value(QStringLiteral("长文本%1").arg(r)); }},
        {"nvarchar(max)", FieldType::Memo, [](int r) { return Value(QStringLiteral("备注%1").arg(r)); }},
        {"varchar(max)", FieldType::Memo, [](int r) { return Value(QStringLiteral("说明%1").arg(r)); }},
        {"date", FieldType::Date, [](int r) { return Value(QDate(1999, 12, 31).addDays(r)); }},
        {"time(0)", FieldType::Time, [](int r) { return Value(QTime(23, 59, 58).addSecs(-r)); }},
        {"time(3)", FieldType::Time, [](int r) { return Value(QTime(8, 0, 1, 250).addMSecs(r * 7)); }},
        {"time(7)", FieldType::Time, [](int r) { return Value(QTime(12, 34, 56, 789).addSecs(r)); }},
        {"datetime", FieldType::DateTime, [stamp](int r) { return Value(stamp.addDays(r).addSecs(r)); }},
        {"datetime2(3)", FieldType::DateTime, [stamp](int r) { return Value(stamp.addMSecs(r * 1001)); }},
        {"datetime2(7)", FieldType::DateTime, [stamp](int r) { return Value(stamp.addDays(-r)); }},
        {"smalldatetime", FieldType::DateTime,
            [](int r) { return Value(QDateTime(QDate(2024, 1, 1), QTime(9, 0)).addSecs(r * 60)); }},
        {"uniqueidentifier", FieldType::Guid,
            [](int r) {
                // The row number fills the last group as twelve hexadecimal digits, so row 10 ends
                // in 00000000000a.
                return Value(QStringLiteral("{6F9619FF-8B86-D011-B42D-%1}").arg(r, 12, 16, QLatin1Char('0')));
            }},
        {"binary(4)", FieldType::Blob, [](int r) { return Value(patterned(1 + r % 4, quint32(r))); }},
        {"varbinary(16)", FieldType::Blob, [](int r) { return Value(patterned(r % 17, quint32(r))); }},
        {"varbinary(max)", FieldType::Blob, [](int r) { return Value(patterned(r % 300, quint32(r))); }},
        {"image", FieldType::Blob, [](int r) { return Value(patterned(4 + r % 9, quint32(r))); }},
    };
    return cases;
}

// Row 0 holds the first values, row 1 NULL in every column, row 2 zeros and empty texts,
// and the rows after them values of their own with a NULL here and there.
QList<QList<Value>> typeRows(int count)
{
    QList<QList<Value>> rows;
    for (int r = 0; r < count; ++r) {
        QList<Value> row;
        for (std::size_t c = 0; c < everyType().size(); ++c) {
            const TypeCase &t = everyType()[c];
            // From row 3 on the NULLs run diagonally, 13 columns apart: row 3 has them in columns
            // 10 and 23, row 4 in columns 9, 22 and 35. In row 2, columns that are neither text
            // nor Blob repeat their value of row 0, and a Guid does the same because an empty text
            // is no Guid.
            if (r == 1 || (r > 2 && (r + int(c)) % 13 == 0))
                row << Value::null();
            else if (r == 2)
                row << (platform::isTextType(t.type) && t.type != FieldType::Guid ? Value(QString())
                        : t.type == FieldType::Blob                               ? Value(QByteArray())
                                                                                  : t.value(0));
            else
                row << t.value(r);
        }
        rows << row;
    }
    return rows;
}

// Gives each test a TDS peer of its own and two ways to reach it: the driver under test and a
// plain QODBC connection for the reference reader. Both connect on first use, so a test that calls
// only driver() causes a single login.
class MssqlSelectTds : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so no test needs to ask for the driver
        // again.
        if (platform::MssqlDriver::findFreeTdsDriver().isEmpty())
            GTEST_SKIP() << "tdsodbc is not installed";
        QList<platform::FieldDef> fields;
        for (const TypeCase &t : everyType()) {
            // The index keeps the names apart where types share a base name: decimal(12,2) becomes
            // C5_decimal and decimal(18,0) becomes C7_decimal.
            fields.append(
                {QStringLiteral("C%1_%2").arg(fields.size()).arg(QString::fromLatin1(t.sqlType).section('(', 0, 0)),
                    t.type, 0});
            m_types << QString::fromLatin1(t.sqlType);
        }
        m_typeFields = fields;
    }

    void TearDown() override
    {
        // Qt keeps named connections for the whole process. One left behind would be found by the
        // next test and would still point at this test's peer. A test that did not call
        // reference() has none to remove.
        if (QSqlDatabase::contains(kReference)) {
            // The handle is a temporary that ends with this statement, as removeDatabase() expects
            // no QSqlDatabase for the name to be in use.
            QSqlDatabase::database(kReference, false).close();
            QSqlDatabase::removeDatabase(kReference);
        }
    }

    // Used for both connections, so that the two readers talk to the same peer with the same
    // settings. No Port is set: the peer's host name alone says where to connect.
    platform::ConnParams params() const
    {
        platform::ConnParams p;
        p.setValue(QStringLiteral("HostName"), peer.hostName());
        p.setValue(QStringLiteral("DataBase"), QStringLiteral("QZ_TESMAR"));
        p.setValue(QStringLiteral("User_Name"), QStringLiteral("sa"));
        p.setValue(QStringLiteral("Password"), QStringLiteral("pw"));
        p.setValue(QStringLiteral("LoginTimeout"), QStringLiteral("2"));
        return p;
    }

    // Opens the connection on the first call and returns the same driver afterwards. The fixture
    // keeps the connection in m_conn, so the caller must not delete the pointer.
    platform::SqlDriver *driver()
    {
        if (!m_conn) {
            m_conn = std::make_unique<platform::SqlConnection>();
            m_conn->setDriverName(QStringLiteral("MSSQL"));
            m_conn->params() = params();
            m_conn->setTag(1);
            QString error;
            // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns
            // nothing. The callers therefore check the pointer themselves.
            EXPECT_TRUE(m_conn->open(&error)) << s(error);
        }
        return m_conn->driver();
    }

    // A connection of the plug-in's own, for the reader of before.
    QSqlDatabase reference()
    {
        if (!QSqlDatabase::contains(kReference)) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), kReference);
            // The string comes from the driver's own connectionString(), so the two connections do
            // not differ in their ODBC settings there.
            db.setDatabaseName(
                platform::MssqlDriver::connectionString(params(), platform::MssqlDriver::findFreeTdsDriver()));
            db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=2"));
            EXPECT_TRUE(db.open()) << s(db.lastError().text());
        }
        // The false keeps this lookup from opening the connection again; a failed open has already
        // been reported above.
        return QSqlDatabase::database(kReference, false);
    }

    // Returns the rule so that a test can add to it, as the failing select does with error().
    SqlDouble::Rule &typeRule(const QString &sql, const QList<QList<Value>> &rows)
    {
        return peer.on(sql).rows(m_typeFields, rows).types(m_types);
    }

    static constexpr const char *kReference = "tesmar_reference_select";
    // Declared before m_conn and so destroyed after it: the connection can still close against a
    // living peer.
    TdsPeer peer;
    std::unique_ptr<platform::SqlConnection> m_conn;
    // Runs parallel to m_types: entry i of both describes column i of everyType().
    QList<platform::FieldDef> m_typeFields;
    QStringList m_types;
};

// The fields and every value, NULL and type of two sets, the first difference named.
void expectSameSet(const MemDataSet &got, const MemDataSet &want)
{
    // Stops here on a mismatch, since the loops below index both sets by the same column and row
    // numbers.
    ASSERT_EQ(got.fieldCount(), want.fieldCount());
    for (int c = 0; c < got.fieldCount(); ++c) {
        SCOPED_TRACE(s(want.fields()[c].name));
        EXPECT_EQ(got.fields()[c].name, want.fields()[c].name);
        EXPECT_EQ(s(platform::fieldTypeName(got.fields()[c].type)), s(platform::fieldTypeName(want.fields()[c].type)));
        EXPECT_EQ(got.fields()[c].size, want.fields()[c].size);
    }
    ASSERT_EQ(got.recordCount(), want.recordCount());
    EXPECT_EQ(got.isActive(), want.isActive());
    // A fault in one type could differ in hundreds of rows, so all differences are counted but
    // only the first five are printed.
    int differences = 0;
    for (int r = 0; r < want.recordCount(); ++r) {
        for (int c = 0; c < want.fieldCount(); ++c) {
            const Value a = got.store().get(r, c);
            const Value b = want.store().get(r, c);
            // The kind has to match too, so a value that compares equal but is held as another
            // kind still counts as a difference.
            if (a == b && a.kind() == b.kind())
                continue;
            if (++differences <= 5)
                ADD_FAILURE() << "row " << r << ", " << s(want.fields()[c].name) << ": " << s(a.toString().left(80))
                              << " (kind " << int(a.kind()) << ") where it was " << s(b.toString().left(80))
                              << " (kind " << int(b.kind()) << ")";
        }
    }
    EXPECT_EQ(differences, 0);
}

} // namespace

// Selects of every type, across several blocks of rows, with NULLs, zeros and empty texts,
// none or one row, long columns between short ones, row counts and empty results before the
// rows and a second result set after them: the driver gives what the plug-in's query gave.
TEST_F(MssqlSelectTds, EveryTypeAndShapeReadsAsThePluginsQueryReadIt)
{
    typeRule(QStringLiteral("select * from T_TYPES"), typeRows(700));
    typeRule(QStringLiteral("select * from T_NONE"), {});
    // A single row is row 0 alone, with a value in every column and no NULL.
    typeRule(QStringLiteral("select * from T_ONE"), typeRows(1));
    // Short columns stand before, between and after the two long ones, so the driver has to go on
    // to NAME, AMOUNT and DAY after reading a long value.
    const QList<platform::FieldDef> longFields
        = {{"ID", FieldType::Integer}, {"NOTE", FieldType::Memo}, {"NAME", FieldType::WideString},
            {"PIC", FieldType::Blob}, {"AMOUNT", FieldType::Currency}, {"DAY", FieldType::DateTime}};
    const QStringList longTypes = {"int", "nvarchar(max)", "nvarchar(10)", "varbinary(max)", "money", "datetime"};
    // One row with all values, one with NULL in all columns but ID, and one with empty texts and
    // bytes, so that empty and NULL are told apart in long columns too.
    peer.on(QStringLiteral("select * from T_LONG"))
        .rows(longFields,
            {{1, repeated(QStringLiteral("会员备注ABC，"), 100), "总店", patterned(100000, 3), "12.5",
                 QDateTime(QDate(2024, 5, 1), QTime(8, 30))},
                {2, Value::null(), Value::null(), Value::null(), Value::null(), Value::null()},
                {3, "", "", QByteArray(), "0", QDateTime(QDate(1900, 1, 1), QTime(0, 0))}})
        .types(longTypes);
    // The plug-in's query read some memos as NULL (one of 128 letters, one of 200 characters, this
    // one): these values are checked against what the peer sent.
    const QString note = repeated(QStringLiteral("会员备注ABC，"), 300000);
    // One megabyte of bytes, beside a note of 300000 UTF-16 units, which takes 600000 bytes.
    const QByteArray picture = patterned(1 << 20, 7);
    peer.on(QStringLiteral("select * from T_HUGE"))
        .rows(longFields, {{1, note, "总店", picture, "12.5", QDateTime(QDate(2024, 5, 1), QTime(8, 30))}})
        .types(longTypes);
    // Where a batch has two selects, both readers must keep the rows of the first. The last entry
    // has no row set at all and must still succeed, with a set equal to the reference's.
    const char *selects[] = {
        "select * from T_TYPES",
        "set nocount on select * from T_TYPES",
        "select * from T_NONE",
        "select * from T_ONE",
        "select * from T_LONG",
        "update T_A set X=1; select * from T_ONE",
        "exec PRO_NOTHING; update T_B set Y=2; select * from T_LONG; select * from T_TYPES",
        "select * from T_ONE; select * from T_LONG",
        "update T_A set X=1",
    };
    platform::SqlDriver *direct = driver();
    ASSERT_TRUE(direct);
    for (const char *sql : selects) {
        SCOPED_TRACE(sql);
        MemDataSet got;
        MemDataSet want;
        QString error;
        // The reference reads first and both sets are new in each round, so nothing carries over
        // from one statement to the next.
        ASSERT_TRUE(referenceSelect(reference(), QString::fromLatin1(sql), &want, &error)) << s(error);
        ASSERT_TRUE(direct->select(QString::fromLatin1(sql), &got, &error))
            << s(error) << " " << s(peer.protocolErrors().join(' '));
        expectSameSet(got, want);
    }
    // The long values arrive whole, as the peer was given them.
    MemDataSet got;
    QString error;
    ASSERT_TRUE(direct->select(QStringLiteral("select * from T_HUGE"), &got, &error)) << s(error);
    ASSERT_EQ(got.recordCount(), 1);
    // value() by name reads the current record, so the set is moved to its only row first.
    got.first();
    EXPECT_EQ(got.value(QStringLiteral("NOTE")).toString().size(), 300000);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both long values on a failure. The
    // size is checked separately above and gives a short message.
    EXPECT_TRUE(got.value(QStringLiteral("NOTE")).toString() == note);
    EXPECT_TRUE(got.value(QStringLiteral("PIC")).toBytes() == picture);
    EXPECT_EQ(got.value(QStringLiteral("NAME")).toString(), QStringLiteral("总店"));
    EXPECT_DOUBLE_EQ(got.value(QStringLiteral("AMOUNT")).toDouble(), 12.5);
    EXPECT_EQ(got.value(QStringLiteral("DAY")).toDateTime(), QDateTime(QDate(2024, 5, 1), QTime(8, 30)));
}

// A select that fails, before its rows, after its first block of rows or in a later result,
// fails with the text the plug-in's query gave, and leaves no row in the set; the connection
// then serves the next select.
TEST_F(MssqlSelectTds, FailedSelectsGiveTheSameTextAndLeaveNoRows)
{
    // The rule has rows and an error, so the failure comes after rows have already been sent.
    typeRule(QStringLiteral("select * from T_BROKEN"), typeRows(700))
        .error(QStringLiteral("将 varchar 值转换为 int 时失败。"));
    typeRule(QStringLiteral("select * from T_ONE"), typeRows(1));
    // A pattern matches by the start of the statement, which lets the PRO_SAVE rule serve a call
    // with any argument. The star is escaped because it would otherwise be a regex operator.
    peer.onPattern(QStringLiteral("^select \\* from T_MISSING")).error(QStringLiteral("对象名 'T_MISSING' 无效。"));
    peer.onPattern(QStringLiteral("^exec PRO_SAVE")).error(QStringLiteral("余额不足！"));
    struct Case
    {
        const char *sql;
        const char *error;
        bool rowsBefore; // the reader of before left the rows it had read
    };
    // The same two failures appear alone and after an update, whose row count must not hide the
    // error. In the last case the error belongs to a statement after the complete row set.
    const Case cases[] = {
        {"select * from T_BROKEN", "将 varchar 值转换为 int 时失败。", true},
        {"update T_A set X=1; select * from T_BROKEN", "将 varchar 值转换为 int 时失败。", true},
        {"select * from T_MISSING", "对象名 'T_MISSING' 无效。", false},
        {"update T_A set X=1; select * from T_MISSING", "对象名 'T_MISSING' 无效。", false},
        {"select * from T_ONE; exec PRO_SAVE '1'", "余额不足！", true},
    };
    platform::SqlDriver *direct = driver();
    ASSERT_TRUE(direct);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        MemDataSet want;
        QString referenceError;
        // The reference is checked against the table first, both its text and whether it kept
        // rows, so the driver is not compared with a reader that failed for another reason.
        EXPECT_FALSE(referenceSelect(reference(), QString::fromUtf8(c.sql), &want, &referenceError));
        EXPECT_EQ(referenceError, QString::fromUtf8(c.error));
        EXPECT_EQ(want.recordCount() > 0, c.rowsBefore);
        MemDataSet got;
        QString error;
        EXPECT_FALSE(direct->select(QString::fromUtf8(c.sql), &got, &error));
        EXPECT_EQ(error, referenceError);
        // Here the driver must differ from the reference: it leaves no rows even where rowsBefore
        // is true.
        EXPECT_EQ(got.recordCount(), 0);
        EXPECT_FALSE(got.isActive());
    }
    // After five failures in a row the same connection must still read a row, so no unread result
    // may be left on it.
    MemDataSet got;
    QString error;
    EXPECT_TRUE(direct->select(QStringLiteral("select * from T_ONE"), &got, &error)) << s(error);
    EXPECT_EQ(got.recordCount(), 1);
}

// The select runs on the driver's one connection: inside the driver's transaction, with no
// second login.
TEST_F(MssqlSelectTds, SelectsRunOnTheDriversOwnConnection)
{
    typeRule(QStringLiteral("select * from T_ONE"), typeRows(1));
    platform::SqlDriver *direct = driver();
    ASSERT_TRUE(direct);
    QString error;
    // The transaction is begun before the selects. If they ran on another connection, they would
    // need a login of their own, which the count below would show.
    ASSERT_TRUE(direct->beginTransaction(&error)) << s(error);
    for (int i = 0; i < 3; ++i) {
        MemDataSet got;
        ASSERT_TRUE(direct->select(QStringLiteral("select * from T_ONE"), &got, &error)) << s(error);
        EXPECT_EQ(got.recordCount(), 1);
    }
    ASSERT_TRUE(direct->rollback(&error)) << s(error);
    // Holds only because this test does not call reference(), which would log in as well.
    EXPECT_EQ(peer.logins().size(), 1);
    // Only the first two entries are compared, so entries after the rollback do not matter.
    EXPECT_EQ(peer.transactions().mid(0, 2), QStringList({"begin", "rollback"}));
}

// Money arrives as the nearest double of the amount the server holds, in a bound block and
// in a row read with a long column: the server's own text converted once. Amounts above 2^53
// ten-thousandths used to come one double step off.
TEST_F(MssqlSelectTds, MoneyArrivesAsTheNearestDoubleOfTheServersAmount)
{
    struct Case
    {
        const char *money;
        const char *smallmoney;
    };
    // The server counts money in ten-thousandths. 900719925474.0993 is 9007199254740993 of them,
    // that is 2^53 + 1, the first whole number a double cannot hold: going through that count
    // would round once there and again in the division. The second and third rows hold the ends of
    // money's range, and the first two those of smallmoney's.
    const Case cases[] = {
        {"873997263006411.6970", "214748.3647"},
        {"922337203685477.5807", "-214748.3648"},
        {"-922337203685477.5808", "0.0001"},
        {"900719925474.0993", "-0.0001"},
        {"0.0001", "12.5"},
        {"-873997263006411.6970", "0"},
        {"12345.6789", "-99999.9999"},
    };
    const QList<platform::FieldDef> fields = {{"ID", FieldType::Integer}, {"AMT", FieldType::Currency},
        {"SMALL", FieldType::Currency}, {"NOTE", FieldType::Memo}};
    QList<QList<Value>> rows;
    for (const Case &c : cases)
        rows.append({int(rows.size()), QString::fromLatin1(c.money), QString::fromLatin1(c.smallmoney), "备注"});
    // One more row after the cases, with NULL for both amounts and the note.
    rows.append({int(rows.size()), Value::null(), Value::null(), Value::null()});
    peer.on(QStringLiteral("select * from T_BLOCK"))
        .rows(fields, rows)
        .types({"int", "money", "smallmoney", "nvarchar(10)"});
    // Same fields and rows as T_BLOCK. Only the declared type of NOTE differs, and nvarchar(max)
    // makes it the long column that moves the select from the bound block to reading row by row.
    peer.on(QStringLiteral("select * from T_LONG"))
        .rows(fields, rows)
        .types({"int", "money", "smallmoney", "nvarchar(max)"});
    platform::SqlDriver *direct = driver();
    ASSERT_TRUE(direct);
    for (const char *sql : {"select * from T_BLOCK", "select * from T_LONG"}) {
        SCOPED_TRACE(sql);
        MemDataSet got;
        QString error;
        ASSERT_TRUE(direct->select(QString::fromLatin1(sql), &got, &error)) << s(error);
        // Seven cases and the row of NULLs make eight.
        ASSERT_EQ(got.recordCount(), int(std::size(cases)) + 1);
        EXPECT_EQ(got.fields()[1].type, FieldType::Currency);
        EXPECT_EQ(got.fields()[2].type, FieldType::Currency);
        for (int r = 0; r < int(std::size(cases)); ++r) {
            SCOPED_TRACE(cases[r].money);
            const double money = got.store().get(r, 1).toDouble();
            const double small = got.store().get(r, 2).toDouble();
            // Exact equality is meant here: EXPECT_DOUBLE_EQ allows a few steps of difference and
            // would let an amount one step off pass.
            EXPECT_EQ(money, QString::fromLatin1(cases[r].money).toDouble())
                << QString::number(money, 'f', 4).toStdString();
            EXPECT_EQ(small, QString::fromLatin1(cases[r].smallmoney).toDouble());
        }
        // The row after the last case is the one with NULLs; they must not arrive as an amount of
        // 0.
        EXPECT_TRUE(got.store().get(int(std::size(cases)), 1).isNull());
        EXPECT_TRUE(got.store().get(int(std::size(cases)), 2).isNull());
    }
}

// A text that begins with U+FEFF keeps it, one that begins with U+FFFE is not byte-swapped, and
// a lone surrogate reads as U+FFFD, on every path of a select: the bound block, the short
// columns of a row read one at a time (the result has a long column) and the long value
// itself. The row-by-row path used to take both marks for byte-order marks.
TEST_F(MssqlSelectTds, TextsReadAlikeOnTheBlockTheRowAndTheLongValue)
{
    struct Case
    {
        const char *why;
        QString sent;
        // Differs from sent only for the lone surrogate; the other texts must come back unchanged.
        QString read;
    };
    // U+D83D is the first half of a surrogate pair, and the letter b follows where the second half
    // should be.
    const QString lone = QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b");
    const Case cases[] = {
        {"a leading U+FEFF", QStringLiteral("\uFEFF会员"), QStringLiteral("\uFEFF会员")},
        {"a leading U+FFFE", QStringLiteral("\uFFFEab"), QStringLiteral("\uFFFEab")},
        {"only U+FEFF", QStringLiteral("\uFEFF"), QStringLiteral("\uFEFF")},
        {"two marks", QStringLiteral("\uFEFF\uFEFFx"), QStringLiteral("\uFEFF\uFEFFx")},
        {"a lone surrogate", lone, QStringLiteral("a\uFFFDb")},
        {"no mark", QStringLiteral("会员卡"), QStringLiteral("会员卡")},
    };
    const QList<platform::FieldDef> fields
        = {{"ID", FieldType::Integer}, {"TXT", FieldType::WideString}, {"NOTE", FieldType::Memo}};
    QList<QList<Value>> rows;
    // The same text goes into TXT and NOTE, so one row tests a short column and a long one.
    for (const Case &c : cases)
        rows.append({int(rows.size()), c.sent, c.sent});
    // With both texts declared nvarchar(20) no column is long and the rows come in a bound block.
    // The rule after it declares NOTE as nvarchar(max), so TXT is then read row by row and NOTE as
    // a long value.
    peer.on(QStringLiteral("select * from T_BLOCK")).rows(fields, rows).types({"int", "nvarchar(20)", "nvarchar(20)"});
    peer.on(QStringLiteral("select * from T_LONG")).rows(fields, rows).types({"int", "nvarchar(20)", "nvarchar(max)"});
    platform::SqlDriver *direct = driver();
    ASSERT_TRUE(direct);
    MemDataSet block, byRow;
    QString error;
    ASSERT_TRUE(direct->select(QStringLiteral("select * from T_BLOCK"), &block, &error)) << s(error);
    ASSERT_TRUE(direct->select(QStringLiteral("select * from T_LONG"), &byRow, &error)) << s(error);
    ASSERT_EQ(block.recordCount(), int(std::size(cases)));
    ASSERT_EQ(byRow.recordCount(), int(std::size(cases)));
    for (int r = 0; r < int(std::size(cases)); ++r) {
        SCOPED_TRACE(cases[r].why);
        // Compared as UTF-16 units, so that a dropped mark or a swapped byte order shows as a
        // different unit.
        const std::u16string want = cases[r].read.toStdU16String();
        EXPECT_EQ(block.valueAt(r, 1).toString().toStdU16String(), want) << "block";
        EXPECT_EQ(byRow.valueAt(r, 1).toString().toStdU16String(), want) << "row by row";
        EXPECT_EQ(byRow.valueAt(r, 2).toString().toStdU16String(), want) << "long value";
    }
}
