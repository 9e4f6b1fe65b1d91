// Sorting, Locate and the filter compare a text field's stored UTF-8; every answer must be
// the one the decoded texts give, compared as QStrings the way the data set always did.
#include "platform/MemDataSet.h"
#include "platform/Utf8Order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using platform::FieldType;
using platform::MemDataSet;
using platform::Value;

namespace {

// The QString way, as the data set compared before it read stored bytes.
int oracleCompare(const Value &a, const Value &b)
{
    // Without a value on one side the flags decide: if only b has a value this is 0 - 1 = -1, so
    // rows without one sort first, and two of them are equal (0 - 0).
    if (!a.hasValue() || !b.hasValue())
        return int(a.hasValue()) - int(b.hasValue());
    // Only a's kind is asked, so both values must come from the same column. The numbers are
    // compared rather than subtracted, because a qint64 difference can overflow and does not fit
    // the int result.
    if (a.kind() == Value::Kind::Int) {
        const qint64 x = a.toInt(), y = b.toInt();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // QString compares UTF-16 units. U+10000 is stored there as D800 DC00 and so comes before
    // U+E000, while in UTF-8 its first byte F0 comes after EE.
    return a.toString().compare(b.toString());
}

bool oracleSameKey(const Value &field, const Value &wanted, int options)
{
    // A wanted null finds exactly the fields without a value; a wanted text never finds one of
    // those.
    if (!wanted.hasValue())
        return !field.hasValue();
    if (!field.hasValue())
        return false;
    // The options are bits, so ignoring case applies to a prefix search and to a whole match
    // alike.
    const Qt::CaseSensitivity cs = (options & MemDataSet::CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const QString f = field.toString();
    const QString w = wanted.toString();
    if (options & MemDataSet::PartialKey)
        return f.startsWith(w, cs);
    return f.compare(w, cs) == 0;
}

int sign(int c)
{
    // Comparison functions promise only the sign of their result, so two of them can be checked
    // for equality only after this reduction.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

QByteArray utf8(const char *bytes)
{
    // This constructor stops at the first zero byte, so the sequences passed in must not contain
    // one.
    return QByteArray(bytes);
}

// Texts that sit at the edges: where UTF-8 and UTF-16 order part, texts that are not UTF-8,
// a byte-order mark, letters whose case folds across ASCII.
std::vector<Value> edgeTexts()
{
    // The broken sequences go in as QByteArray because a QString cannot carry them: decoding would
    // already have put U+FFFD in their place. One literal is split before "abc" because a, b and c
    // are hex digits and would run on into the \xBF escape.
    return {
        Value(QString()),
        Value::null(),
        Value(QStringLiteral("abc")),
        Value(QStringLiteral("ABC")),
        Value(QStringLiteral("ab")),
        Value(QStringLiteral("会员")),
        Value(QStringLiteral("会员1")),
        Value(QStringLiteral("\uE000")),
        Value(QStringLiteral("\uFFFD")),
        Value(QStringLiteral("\uFFFF")),
        Value(QStringLiteral("\uFFFE")),
        Value(QString::fromUcs4(U"\U00010000")),
        Value(QString::fromUcs4(U"\U0010FFFF")),
        Value(QString::fromUcs4(U"x\U0001F600")),
        Value(QStringLiteral("x\uFF21")),
        Value(QStringLiteral("\uFEFFabc")),
        Value(QStringLiteral("k")),
        Value(QStringLiteral("\u212A")), // KELVIN SIGN, folds to k
        Value(QStringLiteral("\u017F")), // LONG S, folds to s
        Value(QStringLiteral("S")),
        Value(QString(QChar(0xD800))), // a lone surrogate
        Value(utf8("\xEF\xBB\xBF")), // a byte-order mark alone
        Value(utf8("\xEF\xBB\xBF\xEF\xBB\xBF"
                   "abc")),
        Value(utf8("\xFF")),
        Value(utf8("ab\xFF")),
        Value(utf8("\xC0\x80")), // overlong
        Value(utf8("\xED\xA0\x80")), // an encoded surrogate
        Value(utf8("\xF4\x90\x80\x80")), // past U+10FFFF
        Value(utf8("\xE4\xBC")), // cut short
        Value(utf8("\x80x")),
        Value(utf8("\xEE\x80")),
        Value(utf8("\xF0\x90\x80")),
    };
}

// Characters from small sets, so that random texts share prefixes and meet at every pair of kinds.
QString randomText(std::mt19937 &random)
{
    // A row has exactly six places. The Chinese one repeats two characters to fill them, as a
    // shorter row would be padded with U+0000.
    static const char32_t pools[][6] = {
        {U'a', U'A', U'b', U'k', U'K', U's'},
        {U'会', U'员', U'上', U'海', U'会', U'员'},
        {0xE000, 0xFFFD, 0xFF21, 0xFFFF, 0xFFFE, 0xFB01},
        {0x10000, 0x1F600, 0x10FFFF, 0x20000, 0x1D400, 0x10400}, // U+10400 has a lower-case pair
        {0x212A, 0x017F, 0x00DF, 0x00C5, 0x0130, 0x03A3},
    };
    std::u32string out;
    // Lengths run from 0 to 5, so empty texts occur and short ones often repeat or begin alike.
    const int length = int(random() % 6);
    for (int i = 0; i < length; ++i) {
        // The pool is drawn anew for each character, so a single text can mix ASCII, Chinese and
        // surrogate pairs.
        const auto &pool = pools[random() % std::size(pools)];
        out += pool[random() % std::size(pool)];
    }
    QString text = QString::fromStdU32String(out);
    if (random() % 10 == 0)
        text.prepend(QChar(0xFEFF));
    return text;
}

Value randomValue(std::mt19937 &random)
{
    // All of these are invalid UTF-8 except the byte-order mark, which is valid but is expected to
    // be refused for byte comparison at the start of a text.
    static const char *const broken[]
        = {"\xFF", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE4\xBC", "\x80", "\xEF\xBB\xBF", "\xF0\x9F\x98"};
    // Of twelve draws one is null and one has a sequence inserted; the other ten are plain texts.
    switch (random() % 12) {
    case 0:
        return Value::null();
    case 1: {
        // Not UTF-8: a broken sequence somewhere in a text's bytes.
        QByteArray bytes = randomText(random).toUtf8();
        // The + 1 allows the position after the last byte and keeps the divisor above zero for an
        // empty text. The position may also fall inside a character and break that one too.
        bytes.insert(qsizetype(random() % (bytes.size() + 1)), broken[random() % std::size(broken)]);
        return Value(bytes);
    }
    default:
        return Value(randomText(random));
    }
}

// The edge texts, then seeded random ones, in a text field NAME beside a text field TAG of
// a few values (for sorting by two keys) and the record's number in ID.
void fillTexts(MemDataSet &ds, int randomRows)
{
    // The helpers and tests read these fields by number: ID is 0, TAG is 1 and NAME is 2.
    ds.setFields({{"ID", FieldType::Integer}, {"TAG", FieldType::String, 10}, {"NAME", FieldType::WideString, 50}});
    // The seed is fixed so that a failing row turns up again on the next run.
    std::mt19937 random(93);
    std::vector<Value> names = edgeTexts();
    for (int i = 0; i < randomRows; ++i)
        names.push_back(randomValue(random));
    for (int i = 0; i < int(names.size()); ++i) {
        // With four tags for thousands of rows, many rows tie on TAG and leave the order to NAME.
        // U+FFFD and U+10000 are among them because UTF-8 and UTF-16 order those two differently.
        static const Value tags[] = {Value(QStringLiteral("a")), Value(QStringLiteral("\uFFFD")), Value::null(),
            Value(QString::fromUcs4(U"\U00010000"))};
        // The ID is the loading position, so ascending IDs mean the loaded order. A failed ASSERT
        // returns from this helper only, which has to be void for that.
        ASSERT_TRUE(ds.appendLoaded({i, tags[random() % std::size(tags)], names[i]})) << ds.errorString().toStdString();
    }
    ds.open();
}

std::vector<int> ids(const MemDataSet &ds)
{
    // Rows are read as the data set presents them at the moment, so the list shows the effect of
    // the current index and filter.
    std::vector<int> out;
    for (int row = 0; row < ds.recordCount(); ++row)
        out.push_back(int(ds.valueAt(row, 0).toInt()));
    return out;
}

// The rows the QString way finds for a wanted text, in order.
std::vector<int> oracleMatches(const MemDataSet &ds, const Value &wanted, int options)
{
    std::vector<int> out;
    for (int row = 0; row < ds.recordCount(); ++row) {
        if (oracleSameKey(ds.valueAt(row, 2), wanted, options))
            out.push_back(int(ds.valueAt(row, 0).toInt()));
    }
    return out;
}

// Every stored text as read, its first characters, and the same in the other case.
std::vector<Value> wantedTexts(const MemDataSet &ds)
{
    std::vector<Value> out = {Value(QString()), Value(QStringLiteral("K")), Value(QStringLiteral("s")),
        Value(QStringLiteral("\uFFFD")), Value(QString(QChar(0xDBFF))), Value(QStringLiteral("a\uFEFF"))};
    for (int row = 0; row < ds.recordCount(); ++row) {
        const QString text = ds.valueAt(row, 2).toString();
        // left(1) may cut a surrogate pair: for U+1F600 it gives the lone D83D, which is wanted as
        // a search text too.
        for (const QString &t : {text, text.left(1), text.left(2), text.toUpper(), text.toLower()}) {
            // Repeated texts are left out, since every wanted text costs the Locate test four
            // copies and searches of the whole data set.
            if (std::none_of(out.begin(), out.end(), [&](const Value &v) { return v.toString() == t; }))
                out.push_back(Value(t));
        }
    }
    return out;
}

} // namespace

TEST(TextOrder, StoredBytesCompareAsTheirDecodedTexts)
{
    struct Case
    {
        const char *why;
        QString a;
        QString b;
    } cases[] = {
        {"a prefix comes first", "ab", "abc"},
        {"ASCII by code", "ABC", "abc"},
        {"U+E000 after a surrogate pair in UTF-16", QStringLiteral("\uE000"), QString::fromUcs4(U"\U00010000")},
        {"U+FFFF after U+10FFFF", QStringLiteral("x\uFFFF"), QString::fromUcs4(U"x\U0010FFFF")},
        {"below U+E000 before a pair", QStringLiteral("\uD7FF"), QString::fromUcs4(U"\U00010000")},
        {"Chinese before U+E000", QStringLiteral("会"), QStringLiteral("\uE000")},
        {"two pairs by their code points", QString::fromUcs4(U"\U0001F600"), QString::fromUcs4(U"\U00020000")},
        {"the differing byte after eight equal ones", QStringLiteral("12345678\uFF21"),
            QString::fromUcs4(U"12345678\U00010000")},
        {"equal", QStringLiteral("会员"), QStringLiteral("会员")},
        {"empty", QString(), QStringLiteral("a")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const QByteArray a = c.a.toUtf8(), b = c.b.toUtf8();
        // compareUtf8AsUtf16 is tried only on texts that comparesAsBytes accepts.
        ASSERT_TRUE(platform::comparesAsBytes(a) && platform::comparesAsBytes(b));
        // U+E000 against U+10000 must give 1 although the bytes EE 80 80 are less than F0 90 80
        // 80, since the unit E000 is greater than D800.
        EXPECT_EQ(sign(platform::compareUtf8AsUtf16(a, b)), sign(c.a.compare(c.b)));
        // Swapping the texts must turn the sign round, and equal texts must give 0 both ways.
        EXPECT_EQ(sign(platform::compareUtf8AsUtf16(b, a)), sign(c.b.compare(c.a)));
    }
    // Decoding does not keep these bytes as they are: a leading byte-order mark is dropped and
    // invalid sequences become U+FFFD, so the order of the bytes is not that of the texts.
    for (const char *bytes : {"\xEF\xBB\xBF"
                              "a",
             "\xFF", "a\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE4\xBC", "\x80", "\xF0\x9F\x98"})
        EXPECT_FALSE(platform::comparesAsBytes(bytes)) << QByteArray(bytes).toHex().toStdString();
}

TEST(TextOrder, SortGivesTheOrderOfTheDecodedTexts)
{
    MemDataSet ds;
    fillTexts(ds, 3000);
    struct Case
    {
        const char *keys;
        std::vector<int> cols;
    } cases[] = {{"NAME", {2}}, {"TAG;NAME", {1, 2}}, {"NAME;ID", {2, 0}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        std::vector<int> rows(ds.recordCount());
        for (int row = 0; row < int(rows.size()); ++row)
            rows[row] = row;
        // The key values are read once, as values[key][row], so that the sort below need not fetch
        // them at each comparison.
        std::vector<std::vector<Value>> values(c.cols.size());
        for (size_t k = 0; k < c.cols.size(); ++k) {
            for (int row : rows)
                values[k].push_back(ds.valueAt(row, c.cols[k]));
        }
        // Rows equal in all keys keep their loaded order, and the index is held to the same: equal
        // names with IDs 5 and 9 must come out as 5, 9.
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            for (const auto &key : values) {
                const int o = oracleCompare(key[a], key[b]);
                if (o != 0)
                    return o < 0;
            }
            return false;
        });
        // The row numbers refer to the loaded order, so they have to be turned into IDs before the
        // index is set.
        std::vector<int> expected;
        for (int row : rows)
            expected.push_back(int(ds.valueAt(row, 0).toInt()));
        ASSERT_TRUE(ds.setIndexFieldNames(c.keys));
        EXPECT_EQ(ids(ds), expected);
        // The next case starts from the loaded order again.
        ASSERT_TRUE(ds.setIndexFieldNames("ID"));
    }
}

TEST(TextOrder, LocateFindsTheRowsOfTheDecodedTexts)
{
    MemDataSet loaded;
    fillTexts(loaded, 400);
    const std::vector<Value> wanted = wantedTexts(loaded);
    for (int options : {0, int(MemDataSet::CaseInsensitive), int(MemDataSet::PartialKey),
             MemDataSet::CaseInsensitive | MemDataSet::PartialKey}) {
        for (const Value &w : wanted) {
            SCOPED_TRACE(testing::Message() << "options " << options << ", wanted " << w.toString().toStdString()
                                            << " (" << w.toString().toUtf8().toHex().toStdString() << ")");
            // Each row found is taken out, so every matching row is found in turn.
            MemDataSet ds;
            // The search below removes rows, so each wanted text and option starts from a full
            // copy.
            ds.copyFrom(loaded);
            ds.open();
            // This has to be worked out before the loop takes the matching rows away.
            const std::vector<int> expected = oracleMatches(ds, w, options);
            std::vector<int> found;
            while (ds.locate("NAME", w, options)) {
                // A successful locate makes the row found the current one, so its ID is read
                // before remove drops it.
                found.push_back(int(ds.value(0).toInt()));
                ASSERT_TRUE(ds.remove());
                // One row too many already fails the comparison, so the loop ends there: with 3
                // expected it stops after the 4th.
                if (found.size() > expected.size())
                    break;
            }
            EXPECT_EQ(found, expected);
        }
    }
}

TEST(TextOrder, FilterKeepsTheRowsOfTheDecodedTexts)
{
    MemDataSet ds;
    fillTexts(ds, 400);
    const std::vector<Value> wanted = wantedTexts(ds);
    // A quote inside a text is doubled, as the filter's literals need: it's becomes 'it''s'.
    const auto quoted = [](const Value &v) { return "'" + v.toString().replace("'", "''") + "'"; };
    // The texts are taken in pairs for the in(...) list; one left over at the end has no partner
    // and is not tried.
    for (size_t i = 0; i + 1 < wanted.size(); i += 2) {
        const Value &a = wanted[i], &b = wanted[i + 1];
        for (bool negate : {false, true}) {
            const QString filter = negate ? "NAME <> " + quoted(a) : "NAME in(" + quoted(a) + "," + quoted(b) + ")";
            SCOPED_TRACE(filter.toStdString());
            std::vector<int> expected;
            for (int row = 0; row < ds.recordCount(); ++row) {
                const Value v = ds.valueAt(row, 2);
                const bool hit = oracleSameKey(v, a, 0) || (!negate && oracleSameKey(v, b, 0));
                // in(...) keeps the hits and <> keeps the others, but a row without a value is
                // dropped by both.
                if (v.hasValue() && hit != negate)
                    expected.push_back(int(ds.valueAt(row, 0).toInt()));
            }
            ASSERT_TRUE(ds.setFilter(filter)) << ds.errorString().toStdString();
            ASSERT_TRUE(ds.setFiltered(true));
            EXPECT_EQ(ids(ds), expected);
            // The filter goes off again so that the next round counts its expected rows over all
            // records.
            ASSERT_TRUE(ds.setFiltered(false));
        }
    }
}
