#include "platform/DataPacket.h"
#include "platform/MemDataSet.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>

#include <sys/resource.h>

using platform::FieldType;
using platform::MemDataSet;
using platform::RowStatus;
using platform::Value;

namespace {

struct TypeCase
{
    FieldType type;
    Value value;
};

const TypeCase kTypes[] = {
    {FieldType::String, QStringLiteral("abc ' x")},
    {FieldType::WideString, QStringLiteral("会员卡")},
    {FieldType::SmallInt, -32768},
    {FieldType::Integer, 2147483647},
    {FieldType::LargeInt, qint64(-9000000000000000000LL)},
    {FieldType::Word, 65535},
    {FieldType::Float, 12.5},
    {FieldType::Currency, 1234.56},
    {FieldType::Bcd, 0.1},
    {FieldType::Boolean, true},
    {FieldType::Date, QDate(2024, 2, 29)},
    {FieldType::Time, QTime(23, 59, 58)},
    {FieldType::DateTime, QDateTime(QDate(1999, 12, 31), QTime(8, 0, 1, 250))},
    {FieldType::TimeStamp, QDateTime(QDate(2030, 1, 1), QTime(0, 0))},
    {FieldType::Memo, QStringLiteral("line 1\r\nline 2")},
    {FieldType::Blob, QByteArray("\x00\x01\xff", 3)},
    {FieldType::Guid, QStringLiteral("{0F3E2A5B-1C2D-4E5F-8A9B-0C1D2E3F4A5B}")},
};

} // namespace

TEST(DataPacket, EveryTypeRoundTripsWithNullAndUnassigned)
{
    MemDataSet ds;
    QList<platform::FieldDef> fields;
    for (const TypeCase &c : kTypes)
        fields.append({QStringLiteral("F_") + platform::fieldTypeName(c.type), c.type, 40});
    ds.setFields(fields);
    std::vector<Value> values, nulls(std::size(kTypes), Value::null()), unassigned(std::size(kTypes));
    for (const TypeCase &c : kTypes)
        values.push_back(c.value);
    ASSERT_TRUE(ds.appendLoaded(values, RowStatus::Inserted));
    ASSERT_TRUE(ds.appendLoaded(nulls, RowStatus::Unmodified));
    ASSERT_TRUE(ds.appendLoaded(unassigned, RowStatus::Modified));
    ds.open();

    MemDataSet back;
    ASSERT_TRUE(back.loadPacket(ds.dataPacket())) << back.errorString().toStdString();
    ASSERT_EQ(back.fields().size(), fields.size());
    ASSERT_EQ(back.recordCount(), 3);
    for (int col = 0; col < int(std::size(kTypes)); ++col) {
        SCOPED_TRACE(fields[col].name.toStdString());
        EXPECT_EQ(back.fields()[col].type, kTypes[col].type);
        EXPECT_EQ(back.fields()[col].name, fields[col].name);
        EXPECT_EQ(back.fields()[col].size, 40);
        EXPECT_EQ(back.valueAt(0, col), kTypes[col].value) << back.valueAt(0, col).toString().toStdString();
        EXPECT_TRUE(back.valueAt(1, col).isNull());
        EXPECT_TRUE(back.valueAt(2, col).isUnassigned());
    }
    EXPECT_EQ(back.rowStatus(0), RowStatus::Inserted);
    EXPECT_EQ(back.rowStatus(1), RowStatus::Unmodified);
    EXPECT_EQ(back.rowStatus(2), RowStatus::Modified);
    // A blob stays bytes, a memo stays text.
    EXPECT_EQ(back.valueAt(0, back.findField("F_Blob")).kind(), Value::Kind::Bytes);
    EXPECT_EQ(back.valueAt(0, back.findField("F_Memo")).kind(), Value::Kind::Text);
}

namespace {

// The value of a row and field: every type, nulls scattered over the rows, a long text
// now and then, so that columns and text heaps of a large set outgrow their first blocks.
Value loadedValue(int row, int col)
{
    if ((row * 7 + col) % 11 == 0)
        return Value::null();
    const QString n = QString::number(row);
    switch (kTypes[col].type) {
    case FieldType::String:
        return QStringLiteral("code ") + n;
    case FieldType::WideString:
        return QStringLiteral("会员") + n;
    case FieldType::SmallInt:
        return (row % 65536) - 32768;
    case FieldType::Integer:
        return row * 13 - 100000;
    case FieldType::LargeInt:
        return qint64(row) * 1000000007LL - 9000000000000000000LL;
    case FieldType::Word:
        return row % 65536;
    case FieldType::Float:
        return row / 8.0;
    case FieldType::Currency:
        return row * 0.01;
    case FieldType::Bcd:
        return -row / 3.0;
    case FieldType::Boolean:
        return row % 2 == 0;
    case FieldType::Date:
        return QDate(2000, 1, 1).addDays(row % 20000);
    case FieldType::Time:
        return QTime::fromMSecsSinceStartOfDay(int(qint64(row) * 997 % 86400000));
    case FieldType::DateTime:
    case FieldType::TimeStamp:
        return QDateTime(QDate(1999, 12, 31), QTime(8, 0)).addMSecs(qint64(row) * 1001);
    case FieldType::Memo:
        return row % 10000 == 1 ? QString(300000, QChar(0x4F1A)) + n : QStringLiteral("line\r\n") + n;
    case FieldType::Blob:
        return QByteArray("\x00\xff", 2) + n.toLatin1();
    default:
        return QStringLiteral("{0F3E2A5B-1C2D-4E5F-8A9B-%1}").arg(row, 12, 10, QLatin1Char('0'));
    }
}

void expectLoadedRows(const MemDataSet &ds, int rows)
{
    ASSERT_EQ(ds.fieldCount(), int(std::size(kTypes)));
    ASSERT_EQ(ds.recordCount(), rows);
    for (int col = 0; col < ds.fieldCount(); ++col)
        ASSERT_EQ(ds.fields()[col].type, kTypes[col].type) << col;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < ds.fieldCount(); ++col) {
            const Value want = loadedValue(row, col);
            const Value got = ds.valueAt(row, col);
            // Equal values of one kind: a null stays null, a blob stays bytes, a text stays text.
            if (got != want || got.kind() != want.kind()) {
                ADD_FAILURE() << "row " << row << ", field " << ds.fields()[col].name.toStdString() << ": "
                              << got.toString().left(40).toStdString() << " instead of "
                              << want.toString().left(40).toStdString();
                return;
            }
        }
    }
}

} // namespace

// The rows a driver fills in, and the same rows through a data packet and its compressed
// stream, read back value for value, whatever the size: none, one, a few, and enough that the
// text heaps grow from a heap block into pages of their own and on by remapping them.
TEST(DataPacket, LoadedRowsReadBackValueForValueAtEverySize)
{
    QList<platform::FieldDef> fields;
    for (const TypeCase &c : kTypes)
        fields.append({QStringLiteral("F_") + platform::fieldTypeName(c.type), c.type, 40});
    for (const int rows : {0, 1, 5, 30000}) {
        SCOPED_TRACE(rows);
        MemDataSet filled;
        filled.setFields(fields);
        std::vector<Value> row(fields.size());
        for (int r = 0; r < rows; ++r) {
            for (int col = 0; col < int(fields.size()); ++col)
                row[col] = loadedValue(r, col);
            ASSERT_TRUE(filled.appendLoaded(row)) << filled.errorString().toStdString();
        }
        filled.open();
        expectLoadedRows(filled, rows);

        const QByteArray packet = filled.dataPacket();
        MemDataSet fromPacket;
        ASSERT_TRUE(fromPacket.loadPacket(packet)) << fromPacket.errorString().toStdString();
        expectLoadedRows(fromPacket, rows);

        uLongf size = compressBound(uLong(packet.size()));
        QByteArray packed(qsizetype(size), Qt::Uninitialized);
        ASSERT_EQ(compress2(reinterpret_cast<Bytef *>(packed.data()), &size,
                      reinterpret_cast<const Bytef *>(packet.constData()), uLong(packet.size()), 6),
            Z_OK);
        packed.resize(qsizetype(size));
        MemDataSet fromStream;
        ASSERT_TRUE(fromStream.loadCompressedPacket(packed)) << fromStream.errorString().toStdString();
        expectLoadedRows(fromStream, rows);
        // The packet of a loaded set is the packet it was loaded from, byte for byte.
        EXPECT_EQ(fromPacket.dataPacket(), packet);
    }
}

// Columns take pages other sets let go, with whatever those held: a set's packet is the
// same byte for byte whether it was filled over fresh pages or over reused ones, null
// values included, and a packet loaded over reused pages writes itself back unchanged.
TEST(DataPacket, PacketsDoNotDependOnTheMemoryTheColumnsReuse)
{
    const QList<platform::FieldDef> fields
        = {{"AT", FieldType::DateTime}, {"QTY", FieldType::Integer}, {"NAME", FieldType::WideString, 40}};
    constexpr int kRows = 140000; // every column but the marks past its heap block
    auto filled = [&](bool junk) {
        auto ds = std::make_unique<MemDataSet>();
        ds->setFields(fields);
        const qint64 base = Value(QDateTime(QDate(2021, 3, 1), QTime(9, 0))).toDateTimeMs();
        for (int r = 0; r < kRows; ++r) {
            if (junk)
                ds->appendLoaded({Value::fromDateTimeMs(base - r * 1000), -r - 1, QStringLiteral("旧%1").arg(r)});
            else if (r % 3 == 0)
                ds->appendLoaded({Value::null(), Value::null(), Value::null()});
            else
                ds->appendLoaded({Value::fromDateTimeMs(base + r * 1000), r, QStringLiteral("会员%1").arg(r)});
        }
        ds->open();
        return ds;
    };
    platform::mappings::trim();
    const QByteArray fresh = filled(false)->dataPacket();
    filled(true).reset(); // its pages are kept, full of other values
    EXPECT_EQ(filled(false)->dataPacket(), fresh);
    filled(true).reset();
    MemDataSet loaded;
    ASSERT_TRUE(loaded.loadPacket(fresh));
    EXPECT_EQ(loaded.dataPacket(), fresh);
}

TEST(DataPacket, DeltaPacketCarriesTheChangeLog)
{
    MemDataSet ds;
    ds.setFields({{"ID", FieldType::Integer}, {"NAME", FieldType::String}});
    ds.appendLoaded({1, "a"});
    ds.appendLoaded({2, "b"});
    ds.open();
    ds.edit();
    ds.setValue("NAME", "a2");
    ds.post();
    ds.last();
    ds.remove();

    MemDataSet delta;
    ASSERT_TRUE(delta.loadPacket(ds.deltaPacket()));
    ASSERT_EQ(delta.recordCount(), 3);
    EXPECT_EQ(delta.rowStatus(0), RowStatus::Unmodified);
    EXPECT_EQ(delta.rowStatus(1), RowStatus::Modified);
    EXPECT_TRUE(delta.valueAt(1, 0).isUnassigned());
    EXPECT_EQ(delta.valueAt(1, 1).toString(), "a2");
    EXPECT_EQ(delta.rowStatus(2), RowStatus::Deleted);
    EXPECT_EQ(delta.valueAt(2, 0).toInt(), 2);
    EXPECT_EQ(delta.changeCount(), 0);
}

TEST(DataPacket, BadPacketsAreRefusedWithAText)
{
    MemDataSet ds;
    ds.setFields({{"ID", FieldType::Integer}, {"NAME", FieldType::String}});
    ds.appendLoaded({1, "a"});
    ds.open();
    const QByteArray good = ds.dataPacket();
    struct Case
    {
        const char *why;
        QByteArray packet;
        const char *text;
    } cases[] = {
        {"empty", QByteArray(), "Invalid data packet: not a data packet"},
        {"xml", QByteArray("<?xml version"), "Invalid data packet: not a data packet"},
        {"truncated", good.left(good.size() - 1), "Invalid data packet: truncated"},
        {"trailing", good + "x", "Invalid data packet: trailing bytes"},
        {"version", QByteArray(good).replace(4, 1, "\x09"), "Invalid data packet: version 9 is not supported"},
        {"type", QByteArray(good).replace(12, 1, "\x63"), "Invalid data packet: unknown field type 99"},
    };
    for (const Case &c : cases) {
        MemDataSet back;
        back.setFields({{"KEEP", FieldType::String}});
        EXPECT_FALSE(back.loadPacket(c.packet)) << c.why;
        EXPECT_EQ(back.errorString(), c.text) << c.why;
        EXPECT_EQ(back.fieldCount(), 1) << c.why; // nothing replaced
    }
}

namespace {

// A packet header of its own: the fields (type and name) and the row count it claims.
QByteArray packetHeader(std::uint8_t kind, const QList<std::pair<FieldType, QByteArray>> &fields, quint32 rows)
{
    QByteArray out("TMDP");
    const auto put = [&out](auto v) { out.append(reinterpret_cast<const char *>(&v), sizeof v); };
    put(quint16(platform::kDataPacketVersion));
    put(kind);
    put(std::uint8_t(0));
    put(quint32(fields.size()));
    for (const auto &[type, name] : fields) {
        put(std::uint8_t(type));
        put(quint32(0));
        put(quint16(name.size()));
        out += name;
    }
    put(rows);
    return out;
}

QByteArray zlibOf(const QByteArray &plain)
{
    QByteArray packed(qsizetype(compressBound(uLong(plain.size()))), '\0');
    uLongf size = uLongf(packed.size());
    compress2(reinterpret_cast<Bytef *>(packed.data()), &size, reinterpret_cast<const Bytef *>(plain.constData()),
        uLong(plain.size()), Z_DEFAULT_COMPRESSION);
    packed.resize(qsizetype(size));
    return packed;
}

long peakRssKb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

// A header that claims rows its bytes cannot hold, or rows of no field at all, is a damaged
// packet: it is refused before room for those rows is taken, plain or compressed, and the set
// keeps what it held. Rows of no field once loaded as a billion empty records.
TEST(DataPacket, ClaimedRowsThePacketCannotHoldAreRefusedBeforeAnyRoom)
{
    const QList<std::pair<FieldType, QByteArray>> none;
    const QList<std::pair<FieldType, QByteArray>> idName = {{FieldType::Integer, "ID"}, {FieldType::String, "NAME"}};
    // One row of ID and NAME: its marks, the ID, NAME's length and total, and its byte.
    const QByteArray oneRow = QByteArray("\0", 1) + QByteArray("\x07\0\0\0", 4) + QByteArray("\0", 1)
        + QByteArray("\x01\0\0\0", 4) + QByteArray("\x01\0\0\0\0\0\0\0", 8) + "a";
    struct Case
    {
        const char *why;
        QByteArray packet;
        const char *text;
    } cases[] = {
        {"no fields, the most rows", packetHeader(0, none, 0x7FFFFFFF),
            "Invalid data packet: 2147483647 rows without fields"},
        {"no fields, one row", packetHeader(0, none, 1), "Invalid data packet: 1 rows without fields"},
        {"no fields, a delta", packetHeader(1, none, 3) + "\0\0\0", "Invalid data packet: 3 rows without fields"},
        {"two fields, the most rows", packetHeader(0, idName, 0x7FFFFFFF) + oneRow,
            "Invalid data packet: 2147483647 rows claimed, more than the packet holds"},
        {"two fields, two rows in the bytes of one", packetHeader(0, idName, 2) + oneRow,
            "Invalid data packet: 2 rows claimed, more than the packet holds"},
        {"a delta's statuses count too", packetHeader(1, idName, 1) + oneRow.left(oneRow.size() - 1),
            "Invalid data packet: 1 rows claimed, more than the packet holds"},
    };
    const long before = peakRssKb();
    for (const Case &c : cases) {
        for (const bool compressed : {false, true}) {
            SCOPED_TRACE(std::string(c.why) + (compressed ? ", compressed" : ""));
            MemDataSet back;
            back.setFields({{"KEEP", FieldType::String}});
            if (compressed) {
                // Inflated bytes may be up to a thousand times the stream's: only the no-field claim
                // and the most rows are beyond what any stream of this size can hold.
                EXPECT_FALSE(back.loadCompressedPacket(zlibOf(c.packet)));
                if (QByteArray(c.text).contains("without") || QByteArray(c.why).contains("most")) {
                    EXPECT_EQ(back.errorString().toStdString(), c.text);
                }
            } else {
                EXPECT_FALSE(back.loadPacket(c.packet));
                EXPECT_EQ(back.errorString().toStdString(), c.text);
            }
            EXPECT_EQ(back.fieldCount(), 1); // nothing replaced
        }
    }
    EXPECT_LT(peakRssKb() - before, 64 * 1024) << "kB more at the peak";

    // The same header with as many rows as its bytes hold loads.
    MemDataSet back;
    ASSERT_TRUE(back.loadPacket(packetHeader(0, idName, 1) + oneRow)) << back.errorString().toStdString();
    EXPECT_EQ(back.recordCount(), 1);
    EXPECT_EQ(back.valueAt(0, 0).toInt(), 7);
    EXPECT_EQ(back.valueAt(0, 1).toString(), "a");
    ASSERT_TRUE(back.loadPacket(packetHeader(0, none, 0)));
    EXPECT_EQ(back.recordCount(), 0);
}

TEST(DataPacket, CompressedPacketsLoadStraightFromTheStream)
{
    MemDataSet ds;
    ds.setFields({{"ID", FieldType::Integer}, {"NAME", FieldType::WideString}, {"PIC", FieldType::Blob}});
    for (int i = 0; i < 3000; ++i)
        ds.appendLoaded({i, QStringLiteral("名称%1").arg(i), i % 2 ? Value(QByteArray(i % 50, 'x')) : Value::null()});
    ds.open();
    const QByteArray plain = ds.dataPacket();
    QByteArray packed(qsizetype(compressBound(plain.size())), '\0');
    uLongf size = packed.size();
    ASSERT_EQ(compress2(reinterpret_cast<Bytef *>(packed.data()), &size,
                  reinterpret_cast<const Bytef *>(plain.constData()), plain.size(), Z_DEFAULT_COMPRESSION),
        Z_OK);
    packed.resize(qsizetype(size));

    MemDataSet back;
    ASSERT_TRUE(back.loadCompressedPacket(packed)) << back.errorString().toStdString();
    EXPECT_EQ(back.dataPacket(), plain);
    struct Case
    {
        const char *why;
        QByteArray stream;
    } cases[] = {
        {"cut short", packed.left(packed.size() / 2)},
        {"not zlib", plain},
        {"bytes after the stream", packed + "x"},
    };
    for (const Case &c : cases) {
        MemDataSet bad;
        EXPECT_FALSE(bad.loadCompressedPacket(c.stream)) << c.why;
        EXPECT_TRUE(bad.errorString().startsWith("Invalid data packet: ")) << c.why;
    }
}

// A text that begins with U+FEFF (or two of them) keeps it: it is the text's own first
// character, not a byte-order mark, in the set and through a packet alike.
TEST(DataPacket, TextsBeginningWithAByteOrderMarkKeepIt)
{
    const QString texts[] = {QStringLiteral("\uFEFF会员"), QStringLiteral("\uFEFF\uFEFFx"), QStringLiteral("\uFEFF")};
    MemDataSet ds;
    ds.setFields({{QStringLiteral("NAME"), FieldType::WideString, 20}, {QStringLiteral("MEMO"), FieldType::Memo, 0}});
    for (const QString &t : texts)
        ASSERT_TRUE(ds.appendLoaded({Value(t), Value(t)}));
    ds.open();
    MemDataSet back;
    ASSERT_TRUE(back.loadPacket(ds.dataPacket())) << back.errorString().toStdString();
    for (int r = 0; r < int(std::size(texts)); ++r) {
        for (const MemDataSet *set : {&ds, &back}) {
            EXPECT_EQ(set->valueAt(r, 0).toString(), texts[r]) << r;
            EXPECT_EQ(set->valueAt(r, 1).toString(), texts[r]) << r;
        }
    }
}
