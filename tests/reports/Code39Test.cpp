/*
 * Checks the bars TCode39 produces, first as element lists and patterns, then as drawn pixels, and
 * last against the zint program. Elements turns a text into alternating bars and spaces with
 * widths in units, adding a start and a stop character; DrawCode paints the same sequence. Each
 * character gives ten elements, nine from its pattern and one gap, and the counts and widths
 * expected below follow from that.
 */
#include "reports/Code39.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Adds up bars, spaces and gaps alike, so the result can be compared with SymbolWidth.
int totalWidth(const QList<Code39Element> &elements)
{
    int w = 0;
    for (const Code39Element &e : elements)
        w += e.width;
    return w;
}

TEST(Code39Test, ElementCountsAndWidths)
{
    struct Case
    {
        const char *why;
        QString code;
        int elements;
        int width;
    };
    // Three of a character's nine elements are wide, and the gap is wide as well, which gives the
    // 4 × 2 beside six narrow ones: 14 units. AB-12 becomes seven characters with start and stop,
    // so 70 elements and 98 units.
    const Case cases[] = {
        {"*A* is 30 elements of 3 × (6 × 1 + 4 × 2) units", QStringLiteral("A"), 30, 42},
        {"an empty code draws start and stop only", QString(), 20, 28},
        {"every character is 14 units with its gap", QStringLiteral("AB-12"), 70, 98},
    };
    const TCode39 code39;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        QList<Code39Element> elements;
        EXPECT_TRUE(code39.Elements(c.code, &elements));
        EXPECT_EQ(elements.size(), c.elements);
        EXPECT_EQ(totalWidth(elements), c.width);
        EXPECT_EQ(code39.SymbolWidth(c.code), c.width);
    }
}

TEST(Code39Test, PatternsOfTheStandard)
{
    // A pattern lists nine elements from left to right, starting with a bar, and 1 marks a wide
    // one. In 000110100 for 0 the wide ones are the fourth, fifth and seventh: a space and two
    // bars.
    const TCode39 code39;
    EXPECT_EQ(code39.pattern(u'0'), QStringLiteral("000110100"));
    EXPECT_EQ(code39.pattern(u'A'), QStringLiteral("100001001"));
    EXPECT_EQ(code39.pattern(u'-'), QStringLiteral("010000101"));
    EXPECT_EQ(code39.pattern(u'*'), QStringLiteral("010010100"));
    // Each pattern has exactly three wide elements, and there are 44 of them.
    const QString all = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*");
    for (const QChar c : all)
        EXPECT_EQ(code39.pattern(c).count(u'1'), 3) << QString(c).toStdString();
}

TEST(Code39Test, LowerCaseDrawsAsUpperCaseAndUnknownCharactersFail)
{
    const TCode39 code39;
    QList<Code39Element> lower, upper;
    ASSERT_TRUE(code39.Elements(QStringLiteral("abc-9"), &lower));
    ASSERT_TRUE(code39.Elements(QStringLiteral("ABC-9"), &upper));
    EXPECT_EQ(lower, upper);
    // The odd entry shows whether a failing call touches the list. A# fails only at its second
    // character, so a leftover start or A would change the size.
    QList<Code39Element> untouched {{true, 7}};
    EXPECT_FALSE(code39.Elements(QStringLiteral("A#"), &untouched));
    EXPECT_FALSE(code39.Elements(QStringLiteral("卡"), &untouched));
    EXPECT_EQ(untouched.size(), 1);
}

TEST(Code39Test, DrawsBarsBlackOnWhiteFromTheLeftEdge)
{
    const TCode39 code39;
    QImage image(60, 10, QImage::Format_RGB32);
    // Red is neither bar nor space, so a pixel that was not painted can be told from a white one.
    image.fill(Qt::red);
    {
        // The painter has to end before the image is read, hence the block.
        QPainter painter(&image);
        ASSERT_TRUE(code39.DrawCode(painter, QRect(5, 2, 50, 6), QStringLiteral("A")));
    }
    QList<Code39Element> elements;
    code39.Elements(QStringLiteral("A"), &elements);
    // One unit is one pixel here: 42 units from x = 5 end at x = 47, still inside the rectangle,
    // and that pixel must be red.
    int x = 5;
    for (const Code39Element &e : elements) {
        for (int i = 0; i < e.width; ++i, ++x)
            EXPECT_EQ(image.pixelColor(x, 4), e.bar ? QColor(Qt::black) : QColor(Qt::white)) << "x " << x;
    }
    EXPECT_EQ(image.pixelColor(4, 4), QColor(Qt::red)) << "no quiet zone";
    EXPECT_EQ(image.pixelColor(x, 4), QColor(Qt::red)) << "nothing after the last gap";
    EXPECT_EQ(image.pixelColor(6, 1), QColor(Qt::red)) << "the bars keep to the rectangle's height";
}

// zint --dump writes the modules of a symbol as hexadecimal bytes, one bit a
// module, with narrow 1 and wide 2 modules and a one-module gap between
// characters. Its bars and spaces must match ours character for character.
QList<int> zintRuns(const QString &text, QString *error)
{
    QProcess zint;
    zint.start(QStringLiteral("zint"),
        {QStringLiteral("-b"), QStringLiteral("8"), QStringLiteral("--dump"), QStringLiteral("-d"), text});
    if (!zint.waitForFinished(10000) || zint.exitCode() != 0) {
        *error = QString::fromUtf8(zint.readAllStandardError());
        return {};
    }
    QString bits;
    for (const QString &byte : QString::fromLatin1(zint.readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts)) {
        const QString b = byte.trimmed();
        // Padding to four bits per digit keeps leading zeros: 05 becomes 00000101, not 101.
        bits += QStringLiteral("%1").arg(b.toInt(nullptr, 16), b.size() * 4, 2, QLatin1Char('0'));
    }
    // A symbol ends with a bar, so zeros at the end are only filling of the last byte.
    while (bits.endsWith(u'0'))
        bits.chop(1);
    QList<int> runs;
    // Collects the lengths of equal bits: 1101 gives 2, 1, 1.
    for (int i = 0; i < bits.size();) {
        int j = i;
        while (j < bits.size() && bits.at(j) == bits.at(i))
            ++j;
        runs << j - i;
        i = j;
    }
    return runs;
}

TEST(Code39Test, BarsMatchZint)
{
    if (QStandardPaths::findExecutable(QStringLiteral("zint")).isEmpty())
        GTEST_SKIP() << "zint is not installed";
    const QString texts[] = {QStringLiteral("A"), QStringLiteral("TESMAR-2026"), QStringLiteral("0123456789"),
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), QStringLiteral("-. $/+%")};
    const TCode39 code39;
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        QString error;
        const QList<int> runs = zintRuns(text, &error);
        EXPECT_FALSE(runs.isEmpty()) << error.toStdString();
        QList<Code39Element> ours;
        EXPECT_TRUE(code39.Elements(text, &ours));
        const int characters = int(text.size()) + 2;
        // zint: 9 runs per character plus a gap run between characters; ours ends with a gap too.
        EXPECT_EQ(runs.size(), characters * 10 - 1);
        EXPECT_EQ(ours.size(), characters * 10);
        // The expectations above do not stop the test, and at() must not be called with an index
        // past the end.
        if (runs.size() != characters * 10 - 1 || ours.size() != characters * 10)
            continue;
        for (int c = 0; c < characters; ++c) {
            for (int e = 0; e < 9; ++e)
                EXPECT_EQ(ours.at(c * 10 + e).width, runs.at(c * 10 + e))
                    << text.toStdString() << " character " << c << " element " << e;
            EXPECT_EQ(ours.at(c * 10 + 9).width, 2) << "our gap after every character is wide";
        }
    }
}

} // namespace
