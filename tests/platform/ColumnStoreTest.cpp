#include "platform/ColumnStore.h"

#include <gtest/gtest.h>

using platform::ColumnStore;
using platform::FieldType;
using platform::Value;

// A text appended from its UTF-16 units (a driver's bound buffer) is stored byte for byte as
// the same text appended as a value, and reads back as that value; a leading U+FEFF stays a
// character of the text.
TEST(ColumnStore, TextsFromUtf16UnitsAreStoredAsTextValuesAre)
{
    struct Case
    {
        const char *why;
        std::u16string units;
        QByteArray bom = {}; // a leading U+FEFF, kept whether or not a text value keeps it
    };
    const Case cases[] = {
        {"empty", u""},
        {"ASCII", u"abc ' x"},
        {"two-byte letters", u"Größe ½"},
        {"Chinese", u"会员卡 总店-12"},
        {"a pair for a letter outside the basic plane", u"甲\U0001F600乙"},
        {"a leading byte-order mark is a character of the text", u"\uFEFF会员", "\xEF\xBB\xBF"},
        {"a leading byte-order mark before a lone surrogate", std::u16string(u"\uFEFF") + char16_t(0xD83D),
            "\xEF\xBB\xBF"},
        {"a lone high surrogate at the end", std::u16string(u"ab") + char16_t(0xD83D)},
        {"a lone low surrogate inside", std::u16string(u"a") + char16_t(0xDE00) + u"b"},
        {"two high surrogates", std::u16string(1, char16_t(0xD83D)) + char16_t(0xD83D) + char16_t(0xDE00)},
        {"the last units of each length", u"\u007F\u0080\u07FF\u0800\uD7FF\uE000\uFFFF"},
    };
    ColumnStore fromUnits;
    ColumnStore fromValues;
    fromUnits.reset({{"T", FieldType::WideString}});
    fromValues.reset({{"T", FieldType::WideString}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        ColumnStore::appendUtf16(fromUnits.column(0), c.units.data(), c.units.size());
        fromUnits.setRecordCount(fromUnits.recordCount() + 1);
        const QString text = QString::fromStdU16String(c.units);
        const Value value(text);
        int failed = -1;
        ASSERT_TRUE(fromValues.appendValues(&value, 1, &failed, nullptr));
        const int rec = fromValues.recordCount() - 1;
        const ColumnStore::Column &a = fromUnits.column(0);
        const ColumnStore::Column &b = fromValues.column(0);
        ASSERT_EQ(fromUnits.recordCount(), fromValues.recordCount());
        EXPECT_EQ(a.state[rec], b.state[rec]);
        const QByteArray got(a.heap.data() + a.start[rec], a.length[rec]);
        const QByteArray asValue(b.heap.data() + b.start[rec], b.length[rec]);
        EXPECT_EQ(got, c.bom + (asValue.startsWith(c.bom) ? asValue.mid(c.bom.size()) : asValue));
    }
    EXPECT_EQ(fromUnits.get(3, 0).toString(), QStringLiteral("会员卡 总店-12"));
    EXPECT_EQ(fromUnits.get(4, 0).toString(), QString::fromStdU16String(cases[4].units));
}
