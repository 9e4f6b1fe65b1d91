#include "platform/DataPacket.h"
#include "platform/MemDataSet.h"

#include <gtest/gtest.h>
#include <zlib.h>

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
