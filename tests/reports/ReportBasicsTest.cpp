/*
 * Checks the parts that report layout rests on: the binary font record, the choice of installed
 * fonts, line breaking, paper sizes and the money grid. The text tests use the real measurer and
 * therefore need the report fonts installed, while the grid test swaps in a fake one with fixed
 * character boxes. Breaks computed by the real measurer are kept between calls and shared by the
 * whole process, so the test on asking order clears them at chosen points. Expected values are
 * mostly derived from measured widths, not written as pixel constants.
 */
#include "reports/LogFont.h"
#include "reports/ReportCell.h"
#include "reports/ReportLine.h"
#include "reports/ReportPaperSize.h"
#include "reports/TextMeasurer.h"
#include "tests/support/FakeTextMeasurer.h"

#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// The record is the Windows LOGFONTW: five 32-bit integers (20 bytes), eight single bytes, then 32
// UTF-16 units for the face name, so 20 + 8 + 64 = 92 bytes. That puts the weight at offset 16,
// the italic flag at 20 and the name at 28.
TEST(LogFontTest, BytesFollowTheWindowsLayout)
{
    LogFontW font = DefaultCellFont();
    font.lfWeight = 700;
    font.lfItalic = 1;
    const QByteArray bytes = font.toBytes();
    ASSERT_EQ(bytes.size(), 92);
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    EXPECT_EQ(qFromLittleEndian<qint32>(p), -13);
    EXPECT_EQ(qFromLittleEndian<qint32>(p + 16), 700);
    EXPECT_EQ(p[20], 1) << "lfItalic";
    EXPECT_EQ(p[23], 1) << "lfCharSet DEFAULT_CHARSET";
    EXPECT_EQ(qFromLittleEndian<quint16>(p + 28), u'宋');
    EXPECT_EQ(qFromLittleEndian<quint16>(p + 30), u'体');
    // The two characters of the name end at offset 32, where the terminating zero must follow.
    EXPECT_EQ(qFromLittleEndian<quint16>(p + 32), 0);

    LogFontW back;
    ASSERT_TRUE(LogFontW::fromBytes(bytes, &back));
    EXPECT_EQ(back, font);
    // 91 bytes is one less than the full record, the closest length that has to fail.
    EXPECT_FALSE(LogFontW::fromBytes(bytes.left(91), &back)) << "a short record is refused";

    // The name field has 32 units and one is reserved for the terminator, so 40 characters are cut
    // to 31.
    back.setFaceName(QString(40, u'x'));
    EXPECT_EQ(back.faceName().size(), 31) << "the face name keeps its terminator";
}

// The two Chinese design faces are replaced by installed families, while DejaVu Sans comes back
// unchanged.
TEST(LogFontTest, DesignFacesMapToInstalledCjkFaces)
{
    EXPECT_EQ(ReportFontFamily(QStringLiteral("宋体")), QStringLiteral("AR PL UMing CN"));
    EXPECT_EQ(ReportFontFamily(QStringLiteral("微软雅黑")), QStringLiteral("WenQuanYi Micro Hei"));
    EXPECT_EQ(ReportFontFamily(QStringLiteral("DejaVu Sans")), QStringLiteral("DejaVu Sans"));
    LogFontW font = DefaultCellFont();
    font.lfWeight = 700;
    // The stored height of -13 becomes a pixel size of 13: a negative LOGFONT height gives the
    // character height, and only its magnitude reaches QFont.
    const QFont q = FontFromLogFont(font);
    EXPECT_EQ(q.family(), QStringLiteral("AR PL UMing CN"));
    EXPECT_EQ(q.pixelSize(), 13) << "page pixels, so the font scales with the page";
    EXPECT_EQ(q.weight(), QFont::Bold);
}

TEST(TextMeasurerTest, LineBreaks)
{
    struct Case
    {
        QString text;
        QStringList lines;
    };
    // CR LF, a lone LF and a lone CR each end one line, and CR LF counts once. A closing break
    // opens no further line, but two breaks in a row keep the empty line between them. An empty
    // text is still one empty line, so callers get at least one entry in these cases.
    const Case cases[] = {
        {QString(), {QString()}},
        {QStringLiteral("ab"), {QStringLiteral("ab")}},
        {QStringLiteral("ab\r\n"), {QStringLiteral("ab")}},
        {QStringLiteral("a\r\nb\nc\rd"),
            {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}},
        {QStringLiteral("a\r\n\r\nb"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplitReportLines(c.text), c.lines) << c.text.toStdString();
}

TEST(TextMeasurerTest, RealMetricsWrapChineseAndWords)
{
    const TextMeasurer &real = ReportMeasurer();
    const LogFontW font = DefaultCellFont();
    const int line = real.lineHeight(font);
    EXPECT_GE(line, 13);
    const QString chinese = QStringLiteral("会员卡号会员卡号会员卡号");
    const int oneLine = real.textWidth(font, chinese);
    // The text has 12 characters, so this asks for more than 8 pixels each on average.
    EXPECT_GT(oneLine, 12 * 8) << "Chinese has real glyph widths, not boxes of nothing";
    EXPECT_EQ(real.wrapLines(font, chinese, oneLine + 5).size(), 1);
    // Half the width plus 2 pixels of slack holds six of the twelve characters, which gives
    // exactly two lines; joining them shows that no character is lost or doubled.
    const QStringList halves = real.wrapLines(font, chinese, oneLine / 2 + 2);
    EXPECT_EQ(halves.size(), 2);
    EXPECT_EQ(halves.join(QString()), chinese);
    // The width has room for "alpha b", so breaking by characters alone would split the second
    // word. The whole of "beta" must move down instead.
    const QStringList words
        = real.wrapLines(font, QStringLiteral("alpha beta"), real.textWidth(font, QStringLiteral("alpha b")));
    EXPECT_EQ(words.size(), 2);
    // Only the start is compared, which leaves open whether the blank stays at the end of the
    // first line.
    EXPECT_TRUE(words.first().startsWith(QStringLiteral("alpha"))) << "breaks at the blank";
    EXPECT_EQ(words.last(), QStringLiteral("beta"));
    EXPECT_EQ(real.textHeight(font, QStringLiteral("a\r\nb"), 200), 2 * line);
}

// Measuring asks first for the narrower text box the cell paints in: the count must be what
// the breaks at the full width give, also when the text fits the width but not the box.
TEST(TextMeasurerTest, LineCountAgreesWithTheBreaksForANarrowerBox)
{
    const TextMeasurer &real = ReportMeasurer();
    const LogFontW font = DefaultCellFont();
    const QString chinese = QStringLiteral("会员卡号会员卡号");
    const int oneLine = real.textWidth(font, chinese);
    const QString texts[] = {
        chinese, QStringLiteral("alpha beta gamma"), QStringLiteral("a\r\nb"), QString(), QStringLiteral("12345.67")};
    // The widths run from a fit with room to spare, through an exact fit and about half, down to 8
    // pixels, less than the 13-pixel font size.
    const int widths[] = {oneLine + 2, oneLine, oneLine / 2 + 2, 30, 8};
    for (const QString &text : texts) {
        for (const int width : widths) {
            const int expected = int(real.wrapLines(font, text, width).size());
            // For a width of 30 the narrower boxes are 0, 26, 15 and 29. The count must not depend
            // on them, so a text that fits 30 but not 26 is still one line.
            for (const int narrower : {0, width - 4, width / 2, width - 1}) {
                EXPECT_EQ(real.lineCount(font, text, width, narrower), expected)
                    << text.toStdString() << " width " << width << " narrower " << narrower;
            }
        }
    }
}

// Each layout asks for its texts in the order the last one did, and the breaks are kept in
// that order: asked in another order, with one left out or one more, or as a copy of the same
// characters, every text still gets the breaks of its own width.
TEST(TextMeasurerTest, BreaksAskedInAnyOrderAreThoseOfAFreshLayout)
{
    const TextMeasurer &real = ReportMeasurer();
    const LogFontW font = DefaultCellFont();
    const QString chinese = QStringLiteral("会员卡号会员卡号会员卡号");
    const int oneLine = real.textWidth(font, chinese);
    struct Ask
    {
        QString text;
        int width;
    };
    // The same Chinese text appears at three widths, so breaks looked up by the text alone would
    // be wrong for two of them.
    const QList<Ask> asks = {{chinese, oneLine + 5}, {chinese, oneLine / 2 + 2}, {QStringLiteral("alpha beta"), 40},
        {QStringLiteral("12345.67"), 200}, {QStringLiteral("a\r\nb"), 200}, {chinese, oneLine / 3 + 2}};
    // The reference breaks are made with nothing kept: everything is forgotten before each single
    // request.
    QList<QStringList> fresh;
    for (const Ask &a : asks) {
        ForgetReportTextBreaks();
        fresh << real.wrapLines(font, a.text, a.width);
    }
    ForgetReportTextBreaks();
    // The first order is given twice to repeat a layout exactly. The others reverse it, leave out
    // request 2, ask for 0 and 2 a second time, and stop after two requests.
    const QList<QList<int>> orders = {
        {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}, {0, 1, 3, 4, 5}, {0, 1, 2, 0, 2, 3, 4, 5}, {1, 0}};
    // Nothing is forgotten between the orders, so each one runs against what the earlier ones left
    // behind.
    for (const QList<int> &order : orders) {
        for (const int i : order) {
            // A copy: the same characters at another address, as the next layout's cell holds them.
            const QString copy(asks[i].text.constData(), asks[i].text.size());
            EXPECT_EQ(real.wrapLines(font, copy, asks[i].width), fresh[i]) << i;
        }
    }
    // Later tests in the same process should not start with the breaks kept here.
    ForgetReportTextBreaks();
}

TEST(ReportPaperSizeTest, DeviceModePapersMapToPageSizes)
{
    struct Case
    {
        const char *why;
        ReportPaper paper;
        QPageSize::PageSizeId id;
        ReportPaper back;
    };
    // Sizes are in tenths of a millimetre: 2100 x 2970 is A4 and 800 x 2000 is a roll of 80 x 200
    // mm. Landscape is carried by the orientation 2 alone; width and length are not swapped on the
    // way there or back.
    const Case cases[] = {
        {"A4 portrait", {9, 2100, 2970, 1}, QPageSize::A4, {9, 2100, 2970, 1}},
        {"A4 landscape keeps the portrait sheet", {9, 2100, 2970, 2}, QPageSize::A4, {9, 2100, 2970, 2}},
        {"A5", {11, 1480, 2100, 1}, QPageSize::A5, {11, 1480, 2100, 1}},
        {"a custom receipt roll", {256, 800, 2000, 1}, QPageSize::Custom, {256, 800, 2000, 1}},
    };
    for (const Case &c : cases) {
        const QPageLayout layout = PageLayoutFromPaper(c.paper);
        EXPECT_EQ(layout.pageSize().id(), c.id) << c.why;
        EXPECT_EQ(PaperFromPageLayout(layout), c.back) << c.why;
    }
}

TEST(MoneyGridTest, ColumnsCountFromTheRightInWidthsOfAFive)
{
    // Every character box is 10 pixels wide, which makes each grid column 10 pixels wide too.
    FakeMeasurerScope measurer(10, 20);
    TReportLine line;
    line.CreateLine(0, 1, 150);
    // The row covers y = 5 to 35 once its height is set to 30, so the probes at y = 20 hit the
    // middle of the cell, away from its borders.
    line.setLineTop(5);
    TReportCell *cell = line.Cells().first();
    cell->setCellType(IsMoney);
    cell->setCellText(QStringLiteral("4567.8"));
    cell->setBottomLine(false);
    line.CalcLineHeight();
    line.setLineHeight(30);
    line.LineRect();
    QImage image(160, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the image before pixels
        // are read.
        QPainter painter(&image);
        cell->PaintCell(painter, true);
    }
    // Column i has its left edge at 150 - 10 i: red for 2, green for 5, 8 and 10.
    const int y = 20;
    // x = 130 is 150 - 10 * 2, the edge of column 2; 100 and 50 are columns 5 and 10. Columns 1 (x
    // = 140) and 11 (x = 40) have the ordinary grid colour, and x = 30 would be column 12, where
    // the cell stays white.
    EXPECT_EQ(image.pixelColor(130, y), QColor(0xFF, 0, 0));
    EXPECT_EQ(image.pixelColor(100, y), QColor(0, 0x80, 0));
    EXPECT_EQ(image.pixelColor(50, y), QColor(0, 0x80, 0));
    EXPECT_EQ(image.pixelColor(140, y), QColor(0xAB, 0xAB, 0x56));
    EXPECT_EQ(image.pixelColor(40, y), QColor(0xAB, 0xAB, 0x56)) << "the 11th column";
    EXPECT_EQ(image.pixelColor(30, y), QColor(Qt::white)) << "no 12th column";
}

} // namespace
