/*
 * Checks how binary report templates are read and written, first as plain data through
 * ReadReportTemplate and WriteReportTemplate, then through a TParvelReport surface that loads and
 * saves them. Templates are built by hand with Bytes, whose named marks give the damage cases the
 * offset of the field to spoil. The surface cases also depend on the fake printer: loading sets
 * its paper and saving reads that paper back, so the printer behind a surface decides 16 bytes of
 * its output. Refusals are judged by the error, the recorded boxes and the unchanged content.
 */
#include "reports/ParvelReport.h"
#include "reports/ReportCell.h"
#include "reports/ReportLine.h"
#include "reports/ReportTemplateFile.h"
#include "tests/support/FakeReportPrinter.h"
#include "tests/support/FakeTextMeasurer.h"
#include "tests/support/MessageRecorder.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// GBK bytes of the Chinese texts the fixtures carry, written out so that the fixtures do not
// depend on the codec they test.
const QByteArray GbkBiaoShou("\xB1\xED\xCA\xD7"); // 表首
const QByteArray GbkNeiRong("\xC4\xDA\xC8\xDD"); // 内容
const QByteArray GbkDanJia("\xB5\xA5\xBC\xDB"); // 单价
// Six bytes: two ASCII brackets around two characters of two bytes each. A hex escape in C++ runs
// on while hex digits follow; a bracket is not one, so the last escape ends before it.
const QByteArray GbkDanJiaBracket("[\xB5\xA5\xBC\xDB]"); // [单价]
const QByteArray GbkHeJi("\xBA\xCF\xBC\xC6"); // 合计
const QByteArray GbkYeMa("\xD2\xB3\xC2\xEB"); // 页码

// Little-endian bytes as the template files hold them, with named marks at chosen places.
class Bytes
{
public:
    // Each setter appends at the end and returns the object, so a chain of calls spells out the
    // file layout in order. Leaving out or swapping one call shifts everything that follows it.
    Bytes &u8(int v)
    {
        data.append(char(v));
        return *this;
    }
    Bytes &u16(quint16 v) { return fixed(v); }
    Bytes &i32(qint32 v) { return fixed(v); }
    Bytes &u32(quint32 v) { return fixed(v); }
    Bytes &rect(int l, int t, int r, int b) { return i32(l).i32(t).i32(r).i32(b); }
    // The length prefix counts bytes, not characters: 单价 gives a 4 and then four bytes. An empty
    // text is just a zero length with nothing after it.
    Bytes &str(const QByteArray &gbk)
    {
        i32(qint32(gbk.size()));
        data.append(gbk);
        return *this;
    }
    Bytes &raw(const QByteArray &bytes)
    {
        data.append(bytes);
        return *this;
    }
    // Remembers the offset of the next byte to be appended, so a mark goes before the field it
    // names. Using a name twice keeps the later offset.
    Bytes &mark(const std::string &name)
    {
        marks[name] = data.size();
        return *this;
    }

    QByteArray data;
    std::map<std::string, qsizetype> marks;

private:
    // The argument type sets the width, so the callers above pin it: 0xAA5D through u16 becomes
    // the two bytes 5D AA. Converting explicitly keeps the fixtures the same on a big-endian host.
    template <typename T> Bytes &fixed(T v)
    {
        char b[sizeof(T)];
        qToLittleEndian<T>(v, b);
        data.append(b, sizeof(T));
        return *this;
    }
};

QByteArray fontBytes(const QString &face, int height, int weight)
{
    // Starting from the default cell font leaves valid values in the members that the fixtures do
    // not set. The three that are set differ between cells, so a font read into the wrong cell
    // shows up.
    LogFontW f = DefaultCellFont();
    f.setFaceName(face);
    f.lfHeight = height;
    f.lfWeight = weight;
    return f.toBytes();
}

QImage testPicture()
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(qRgb(10, 120, 240));
    // One odd pixel away from the centre reveals a mirrored picture. In this 8 by 6 image a
    // vertical flip would move it from (2, 3) to (2, 2), which matters because BMP rows are
    // commonly stored bottom first.
    image.setPixel(2, 3, qRgb(255, 255, 0));
    return image;
}

QByteArray bmpBytes(const QImage &image)
{
    QByteArray bytes;
    // The buffer writes straight into the array, and it must be open for writing before the image
    // is saved to it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// The geometry and borders every fixture cell shares, up to the print format.
void cellGeometry(Bytes &b, int index, int left, int width)
{
    // The tests reach into this block by distance from its start: the width is at +12, the cell
    // rectangle at +16 and the text box at +32. Adding or moving a value here shifts the offsets
    // that the damage cases patch.
    b.i32(1).i32(index).i32(left).i32(width);
    // The text box lies 2 inside the cell on each side. For left 76 and width 100 the cell is (76,
    // 76, 176, 100) and the text box (78, 78, 174, 98).
    b.rect(left, 76, left + width, 100).rect(left + 2, 78, left + width - 2, 98);
    b.i32(0).i32(24).i32(0); // dragged, minimum, required height
    b.u8(1).i32(1).u8(1).i32(2).u8(0).i32(1).u8(1).i32(1); // left, top (2 wide), right off, bottom
    b.u32(0x101).u32(0x0000FF).u32(0xFFFFFF).i32(1).i32(2); // diagonals, text colour, fill, aligns
}

// Oldest layout: no orientation, no row BandPrintProPerty or FixRowHeight, no cell ValueOrText,
// Capitalization or CellType, no field ValueOrText, no colours. Cell (0,0) owns cell (1,0) of the
// row below: a merge whose reference reaches forward.
QByteArray oldestFixture()
{
    Bytes b;
    // The scale is 150 here on purpose: the surface must end at 100 whatever the file says. The
    // paper has three values in this layout, where the newest has a fourth for the orientation.
    b.u16(0xAA55).i32(150).i32(9).i32(2100).i32(2970);
    b.i32(794).i32(1123).rect(76, 75, 77, 78).rect(20, 21, 22, 23);
    b.u8(0).i32(30).i32(2);
    // Two rows, then the cell count of each row, 2 and 1. The counts stand together ahead of the
    // first row, so the reader knows the whole grid before it meets a reference to a later row.
    b.i32(2).i32(2).i32(1);
    b.str(GbkBiaoShou).i32(0).i32(24).i32(0).i32(76).rect(76, 76, 276, 100);
    cellGeometry(b, 0, 76, 100);
    b.str("0.00").u16(u'D').str("PRICE").str(GbkDanJiaBracket).raw(fontBytes("宋体", -13, 400));
    // Owner row and cell come first, with -1, -1 meaning no owner. Then follow the number of owned
    // cells and one row and cell pair for each, here (1, 0). The owned cell names (0, 0) as its
    // owner, so the link is stored at both ends.
    b.i32(-1).i32(-1).i32(1).i32(1).i32(0);
    cellGeometry(b, 1, 176, 100);
    b.str({}).u16(0).str({}).str(GbkHeJi).raw(fontBytes("黑体", -16, 700));
    b.i32(-1).i32(-1).i32(0);
    b.str(GbkNeiRong).i32(1).i32(24).i32(0).i32(100).rect(76, 100, 176, 124);
    cellGeometry(b, 0, 76, 100);
    b.str({}).u16(0).str({}).str({}).raw(fontBytes("宋体", -13, 400));
    b.i32(0).i32(0).i32(0);
    b.i32(1).str(GbkDanJia).str("D.PRICE");
    b.i32(1).str(GbkYeMa).str("PAGENUM");
    return b.data;
}

// Newest layout: a text cell with every flag, a picture cell, a bar-code cell; the text cell
// owns the one cell of the second row.
Bytes newestFixture()
{
    Bytes b;
    // The values up to the page mark take 22 bytes: 2 for the version, 4 for the scale and 16 for
    // the paper. The round-trip test below compares the ranges 0-5, 6-21 and 22 onwards on that
    // basis.
    b.u16(0xAA5D).i32(100).i32(9).i32(2100).i32(2970).i32(2);
    b.mark("page").i32(1123).i32(794).rect(76, 76, 76, 76).rect(20, 20, 20, 20);
    b.u8(1).i32(57).u32(0x00FF00).u32(0x0000FF).i32(1);
    b.mark("rows").i32(2).mark("counts").i32(3).i32(1);
    b.mark("band").str(GbkNeiRong).str("Band").i32(0).u8(1).i32(24).i32(30).i32(76).rect(76, 76, 376, 106);
    b.mark("frame");
    cellGeometry(b, 0, 76, 100);
    b.str("##0.00").u16(u'&').u8(1).u8(1).str("D.QTY*D.PRICE").mark("text").str(GbkDanJiaBracket);
    // The type byte decides what comes next. A text cell goes straight to its owner, a picture
    // cell has a whole BMP in between, and a bar-code cell has a 4-byte step.
    b.raw(fontBytes("宋体", -13, 400)).mark("type").u8(IsText);
    b.mark("owner").i32(-1).i32(-1).mark("owned").i32(1).mark("ownedRef").i32(1).i32(0);
    cellGeometry(b, 1, 176, 100);
    b.str({}).u16(0).u8(0).u8(0).str({}).str({}).raw(fontBytes("宋体", -13, 400)).u8(IsBmp);
    b.mark("bmp").raw(bmpBytes(testPicture())).i32(-1).i32(-1).i32(0);
    cellGeometry(b, 2, 276, 100);
    b.str({}).u16(0).u8(0).u8(0).str({}).str("AB-12").raw(fontBytes("宋体", -13, 400)).u8(IsBarCode).i32(3);
    b.i32(-1).i32(-1).i32(0);
    b.str(GbkNeiRong).str("Var").i32(1).u8(0).i32(24).i32(0).i32(106).rect(76, 106, 176, 130);
    cellGeometry(b, 0, 76, 100);
    b.str({}).u16(0).u8(0).u8(0).str({}).str({}).raw(fontBytes("宋体", -13, 400)).u8(IsText);
    b.i32(0).i32(0).i32(0);
    // A field ends with a flag byte and a variable does not, so the two lists cannot be read with
    // the same item layout. The mark also shows where a file holding just the rows would end.
    b.mark("fields").i32(1).str(GbkDanJia).str("D.PRICE").u8(1);
    b.i32(1).str(GbkYeMa).str("PAGENUM");
    return b;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives the same empty array as an empty file, so callers compare
    // the result with bytes known not to be empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ReportTemplateFileTest : public ::testing::Test
{
protected:
    // The texts of the boxes shown so far.
    QStringList shownWarnings() const
    {
        QStringList texts;
        for (const platform::MessageRequest &m : m_boxes.messages())
            texts << m.text;
        return texts;
    }

    static QByteArray saved(TParvelReport &report)
    {
        // Saving is not a plain read of the surface: it clears the editing mark, sets the scale to
        // 100 and takes the paper from the printer. Two calls agree only while the content and
        // that paper stay the same.
        std::unique_ptr<QBuffer> stream = report.SaveToStream();
        EXPECT_TRUE(stream);
        if (!stream)
            return {};
        // The stream comes back positioned at its end, so code that wants to read from it must
        // seek to the start first. data() does not depend on the position.
        EXPECT_EQ(stream->pos(), stream->size());
        return stream->data();
    }

    static bool loadBytes(TParvelReport &report, const QByteArray &bytes, QString *error = nullptr)
    {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        return report.LoadFromStream(buffer, error);
    }

    static TReportCell *cellAt(TParvelReport &report, int line, int cell)
    {
        return report.LineList().at(line)->Cells().at(cell);
    }

    // Members are built before the test body runs and destroyed after it, so the measurer, printer
    // and recorder outlive the surfaces that the tests create as locals.
    FakeMeasurerScope m_measurer {10, 20};
    FakeReportPrinter m_printer;
    MessageRecorder m_boxes;
};

TEST_F(ReportTemplateFileTest, OldestVersionReadsWithTheDefaults)
{
    ReportTemplate t;
    TemplateReadError error;
    ASSERT_TRUE(ReadReportTemplate(oldestFixture(), &t, &error)) << error.detail.toStdString();
    EXPECT_EQ(t.Version, 0xAA55);
    EXPECT_FALSE(t.HasOrientation);
    // The missing orientation reads as 0, which means not given. That is why the printer's paper
    // further down has 1 instead: the surface fills in its own.
    EXPECT_EQ(t.Paper, (ReportPaper {9, 2100, 2970, 0}));
    EXPECT_EQ(t.PageWidth, 794);
    EXPECT_EQ(t.MarginPixels, (ReportRect {76, 75, 77, 78}));
    EXPECT_EQ(t.MarginMillimetres, (ReportRect {20, 21, 22, 23}));
    EXPECT_FALSE(t.IsNewTable);
    EXPECT_EQ(t.DataLine, 30);
    EXPECT_EQ(t.TablePerPage, 2);
    EXPECT_EQ(t.SingleColor, NoFillColor);
    EXPECT_EQ(t.DoubleColor, NoFillColor);
    ASSERT_EQ(t.Lines.size(), 2);
    EXPECT_EQ(t.Lines[0].Fields.BandProPerty, QStringLiteral("表首"));
    EXPECT_EQ(t.Lines[0].Fields.BandPrintProPerty, QString());
    EXPECT_FALSE(t.Lines[0].Fields.FixRowHeight);
    const TemplateCell &c = t.Lines[0].Cells[0];
    EXPECT_EQ(c.Fields.CellPrintProperty, u'D');
    EXPECT_EQ(c.Fields.CellPrintContain, QStringLiteral("PRICE"));
    EXPECT_EQ(c.Fields.CellText, QStringLiteral("[单价]"));
    EXPECT_EQ(c.Fields.PrintFormat, QStringLiteral("0.00"));
    EXPECT_FALSE(c.Fields.ValueOrText);
    EXPECT_FALSE(c.Fields.Capitalization);
    EXPECT_EQ(c.Fields.CellType, IsText);
    EXPECT_EQ(c.Fields.TopLineWidth, 2);
    EXPECT_FALSE(c.Fields.RightLine);
    EXPECT_EQ(c.Fields.Diagonal, 0x101u);
    // The owned cell is in a row not yet read when the reference is met, so the plain data keeps
    // row and cell numbers. The surface turns them into pointers, which is checked below.
    EXPECT_EQ(c.Owned, (QList<TemplateCellRef> {{1, 0}}));
    EXPECT_EQ(t.Lines[0].Cells[1].Fields.LogFont.faceName(), QStringLiteral("黑体"));
    EXPECT_EQ(t.Lines[1].Cells[0].Owner, (TemplateCellRef {0, 0}));
    ASSERT_EQ(t.FieldList.size(), 1);
    EXPECT_EQ(t.FieldList[0].Display, QStringLiteral("单价"));
    EXPECT_FALSE(t.FieldList[0].ValueOrText);
    ASSERT_EQ(t.VarList.size(), 1);
    EXPECT_EQ(t.VarList[0].Name, QStringLiteral("PAGENUM"));

    // On the surface the orientation stays the surface's own, the scale becomes 100 and the
    // forward merge is whole.
    TParvelReport report(nullptr, &m_printer);
    // 50 differs both from the 150 in the file and from the expected 100, so neither a kept nor a
    // copied scale could pass.
    report.SetScale(50);
    ASSERT_TRUE(loadBytes(report, oldestFixture()));
    EXPECT_EQ(report.dmOrientation(), 1);
    EXPECT_EQ(report.ReportScale(), 100);
    ReportPaper printerPaper;
    ASSERT_TRUE(m_printer.paper(&printerPaper));
    EXPECT_EQ(printerPaper, (ReportPaper {9, 2100, 2970, 1})) << "loading sets up the printer's paper";
    EXPECT_EQ(cellAt(report, 1, 0)->OwnerCell(), cellAt(report, 0, 0));
    EXPECT_EQ(cellAt(report, 0, 0)->CellsList(), (QList<TReportCell *> {cellAt(report, 1, 0)}));
    EXPECT_EQ(report.FieldList.size(), 1);
    EXPECT_TRUE(shownWarnings().isEmpty());
}

TEST_F(ReportTemplateFileTest, NewestVersionReadsAndIsWrittenBackByteForByte)
{
    const QByteArray fixture = newestFixture().data;
    ReportTemplate t;
    TemplateReadError error;
    ASSERT_TRUE(ReadReportTemplate(fixture, &t, &error)) << error.detail.toStdString();
    EXPECT_EQ(t.Paper.Orientation, 2);
    EXPECT_EQ(t.SingleColor, 0x00FF00u);
    EXPECT_EQ(t.DoubleColor, 0x0000FFu);
    EXPECT_EQ(t.Lines[0].Fields.BandPrintProPerty, QStringLiteral("Band"));
    EXPECT_TRUE(t.Lines[0].Fields.FixRowHeight);
    const TemplateCell &text = t.Lines[0].Cells[0];
    EXPECT_TRUE(text.Fields.ValueOrText);
    EXPECT_TRUE(text.Fields.Capitalization);
    EXPECT_EQ(text.Fields.CellPrintContain, QStringLiteral("D.QTY*D.PRICE"));
    EXPECT_EQ(t.Lines[0].Cells[1].Fields.CellType, IsBmp);
    // QImage comparison also looks at the pixel format, and decoding may pick another one, so the
    // picture is converted before it is compared.
    EXPECT_EQ(t.Lines[0].Cells[1].Picture.convertToFormat(QImage::Format_RGB32), testPicture());
    EXPECT_EQ(t.Lines[0].Cells[2].Fields.CellType, IsBarCode);
    EXPECT_EQ(t.Lines[0].Cells[2].Fields.BarCodeStep, 3);
    EXPECT_TRUE(t.FieldList[0].ValueOrText);

    QByteArray written;
    ASSERT_TRUE(WriteReportTemplate(t, &written));
    // This goes through the plain data with no surface involved, so no printer can replace the
    // paper and the whole file must match.
    EXPECT_EQ(written, fixture);
}

TEST_F(ReportTemplateFileTest, SurfaceRoundTripIsByteIdenticalApartFromThePaper)
{
    // This paper differs from the page of the surface and from the A4 portrait set later, so a
    // value that was not carried over is noticed.
    const ReportPaper a3Landscape {8, 2970, 4200, 2};
    m_printer.setPaper(a3Landscape);
    TParvelReport report(nullptr, &m_printer);
    for (int i = 0; i < 3; ++i) {
        auto *line = new TReportLine;
        // The line is told its surface before its cells are created, and joins the line list once
        // it has them. The list holds the bare pointer, so the line must be on the heap.
        line->setParvelReport(&report);
        line->CreateLine(report.LeftMargin(), 3, 600);
        report.LineList().append(line);
    }
    report.LineList()[0]->setBandProPerty(QStringLiteral("表首"));
    report.LineList()[0]->setBandPrintProPerty(QStringLiteral("Band"));
    report.LineList()[1]->setBandProPerty(QStringLiteral("内容"));
    report.LineList()[1]->setFixRowHeight(true);
    report.LineList()[2]->setBandProPerty(QStringLiteral("表尾"));
    // A merge reaching forward over the two rows below.
    cellAt(report, 0, 1)->setCellText(QStringLiteral("合并"));
    cellAt(report, 0, 1)->AddOwnedCell(cellAt(report, 1, 1));
    cellAt(report, 0, 1)->AddOwnedCell(cellAt(report, 2, 1));
    TReportCell *bound = cellAt(report, 0, 0);
    bound->SetCellContain(u'D', QStringLiteral("PRICE"), QStringLiteral("[单价]"), QStringLiteral("0.00"), &report);
    bound->setValueOrText(true);
    bound->setCapitalization(true);
    bound->setLeftLine(false);
    bound->setBottomLineWidth(3);
    bound->setDiagonal(0x401);
    bound->setBkColor(0xC0FFC0);
    bound->setHorzAlign(2);
    cellAt(report, 0, 2)->setCellType(IsBmp);
    cellAt(report, 0, 2)->setCellBmp(testPicture());
    cellAt(report, 1, 0)->setCellType(IsBarCode);
    cellAt(report, 1, 0)->setBarCodeStep(2);
    cellAt(report, 1, 0)->setCellText(QStringLiteral("AB-12"));
    // Exactly at the limit, which must still be accepted. TextBeyond5000BytesIsNotWritten adds one
    // more byte and expects a refusal.
    const QString longText(2500, u'汉'); // 5000 bytes in GBK
    cellAt(report, 2, 0)->setCellText(longText);
    LogFontW font = DefaultCellFont();
    font.setFaceName(QStringLiteral("微软雅黑"));
    font.lfHeight = -20;
    font.lfWeight = 700;
    cellAt(report, 2, 2)->setLogFont(font);
    report.FieldList.append(new TFieldVarItem {QStringLiteral("单价"), QStringLiteral("D.PRICE"), true});
    report.VarList.append(new TFieldVarItem {QStringLiteral("页码"), QStringLiteral("PAGENUM"), false});
    report.SetIsNewTable(false);
    report.SetDataLine(20);
    report.SetTablePerPage(2);
    report.setSingleColor(0xEEEEEE);
    // The setters above work on lines and cells directly, so the layout is brought up to date once
    // before the first save.
    report.UpdateLines(true);

    const QByteArray first = saved(report);
    EXPECT_FALSE(report.Editing());
    EXPECT_EQ(qFromLittleEndian<quint16>(first.constData()), TemplateVersion);

    // A second printer proves that the paper travels in the bytes. Had both surfaces shared one,
    // the right paper would be there even if loading ignored it.
    FakeReportPrinter otherPrinter;
    TParvelReport copy(nullptr, &otherPrinter);
    ASSERT_TRUE(loadBytes(copy, first));
    ASSERT_EQ(copy.LineList().size(), 3);
    EXPECT_EQ(cellAt(copy, 0, 1)->CellsList(), (QList<TReportCell *> {cellAt(copy, 1, 1), cellAt(copy, 2, 1)}));
    EXPECT_EQ(cellAt(copy, 2, 1)->OwnerCell(), cellAt(copy, 0, 1));
    EXPECT_EQ(cellAt(copy, 0, 1)->CellText(), QStringLiteral("合并"));
    EXPECT_EQ(cellAt(copy, 0, 0)->CellPrintProperty(), u'D');
    EXPECT_TRUE(cellAt(copy, 0, 0)->Capitalization());
    EXPECT_EQ(cellAt(copy, 0, 0)->Diagonal(), 0x401u);
    EXPECT_EQ(cellAt(copy, 0, 2)->CellBmp().convertToFormat(QImage::Format_RGB32), testPicture());
    EXPECT_EQ(cellAt(copy, 1, 0)->BarCodeStep(), 2);
    EXPECT_EQ(cellAt(copy, 2, 0)->CellText(), longText);
    EXPECT_EQ(cellAt(copy, 2, 2)->LogFont(), font);
    EXPECT_TRUE(copy.LineList()[1]->FixRowHeight());
    EXPECT_EQ(copy.LineList()[0]->BandPrintProPerty(), QStringLiteral("Band"));
    ASSERT_EQ(copy.FieldList.size(), 1);
    EXPECT_TRUE(copy.FieldList[0]->ValueOrText);
    EXPECT_EQ(copy.VarList[0]->Display, QStringLiteral("页码"));
    EXPECT_EQ(copy.SingleColor(), 0xEEEEEEu);
    ReportPaper loadedPaper;
    ASSERT_TRUE(otherPrinter.paper(&loadedPaper));
    EXPECT_EQ(loadedPaper, a3Landscape) << "loading sets up the printer's paper";

    // This holds because the load gave the second printer the same A3 paper, which the save then
    // read back. Otherwise bytes 6 to 21 would differ.
    EXPECT_EQ(saved(copy), first);

    // The paper is refreshed from the printer on every save: only those 16 bytes change.
    otherPrinter.setPaper(ReportPaper {9, 2100, 2970, 1});
    const QByteArray refreshed = saved(copy);
    ASSERT_EQ(refreshed.size(), first.size());
    EXPECT_EQ(refreshed.left(6), first.left(6));
    EXPECT_NE(refreshed.mid(6, 16), first.mid(6, 16));
    EXPECT_EQ(refreshed.mid(22), first.mid(22));

    // Files and database blobs carry the same bytes.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("printtmpfile.rpt"));
    ASSERT_TRUE(report.SaveToFile(path));
    EXPECT_EQ(readFile(path), first);
    TParvelReport fromFile(nullptr, &m_printer);
    ASSERT_TRUE(fromFile.LoadFromFile(path));
    EXPECT_EQ(saved(fromFile), first);
    EXPECT_TRUE(shownWarnings().isEmpty());
}

// Saving at a zoom writes the scale 100 and leaves the control as large as it is shown.
TEST_F(ReportTemplateFileTest, SavingAtAZoomWritesScale100AndKeepsTheControlSize)
{
    TParvelReport report(nullptr, &m_printer);
    report.SetScale(150);
    const QSize zoomed = report.size();
    const QByteArray bytes = saved(report);
    // The scale is the 4-byte value right after the 2-byte version, hence offset 2.
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 2), 100);
    EXPECT_EQ(report.ReportScale(), 100);
    EXPECT_EQ(report.size(), zoomed);
}

TEST_F(ReportTemplateFileTest, DamagedTemplatesAreRefusedAndTheSurfaceKeepsItsContent)
{
    const Bytes good = newestFixture();
    const auto at = [&](const char *name) { return good.marks.at(name); };
    // The array is taken by value and detaches on the write, so the good fixture stays as it was
    // and calls can be nested to change two fields in one copy.
    const auto patch = [](QByteArray b, qsizetype offset, qint32 v) {
        qToLittleEndian<qint32>(v, b.data() + offset);
        return b;
    };
    const auto withI32 = [&](qsizetype offset, qint32 v) { return patch(good.data, offset, v); };
    const auto withVersion = [&](quint16 v) {
        QByteArray b = good.data;
        qToLittleEndian<quint16>(v, b.data());
        return b;
    };
    const auto withByte = [&](qsizetype offset, char v) {
        QByteArray b = good.data;
        b[offset] = v;
        return b;
    };
    // Each row spoils the good template in one place, so the refusal can be traced to that field.
    // The versions sit just outside the accepted 0xAA55 to 0xAA5D. The 4000 for a band text is
    // under the 5000 limit, so it is the end of the file that refuses it. An owned count of
    // 0x10000000, at 8 bytes a pair, makes 2147483648, one more than a signed 32-bit size can
    // hold. The picture size goes to +18 and +22, where a BMP keeps its width and height.
    struct Row
    {
        const char *why;
        QByteArray bytes;
        TemplateReadError::Kind kind;
    } rows[] = {
        {"empty stream: refused without a word", QByteArray(), TemplateReadError::NoVersion},
        {"half a version word", QByteArray("\x5D"), TemplateReadError::NoVersion},
        {"version below the first", withVersion(0xAA54), TemplateReadError::BadVersion},
        {"version above the newest", withVersion(0xAA5E), TemplateReadError::BadVersion},
        {"cut after the header", good.data.left(at("rows") + 4), TemplateReadError::Damaged},
        {"row count beyond the file", withI32(at("rows"), 0x7FFFFFFF), TemplateReadError::Damaged},
        {"negative row count", withI32(at("rows"), -1), TemplateReadError::Damaged},
        {"negative cell count", withI32(at("counts"), -3), TemplateReadError::Damaged},
        {"cell count beyond the file", withI32(at("counts"), 100000), TemplateReadError::Damaged},
        {"text longer than 5000 bytes", withI32(at("text"), 5001), TemplateReadError::Damaged},
        {"negative text length", withI32(at("text"), -1), TemplateReadError::Damaged},
        {"text running past the end", withI32(at("band"), 4000), TemplateReadError::Damaged},
        {"page width out of any range", withI32(at("page"), 2000000000), TemplateReadError::Damaged},
        {"cell width out of any range", withI32(at("frame") + 12, -2000000000), TemplateReadError::Damaged},
        {"cell text box out of any range", withI32(at("frame") + 44, 2000000000), TemplateReadError::Damaged},
        {"unknown cell type", withByte(at("type"), 9), TemplateReadError::Damaged},
        {"owner row that does not exist", patch(withI32(at("owner"), 5), at("owner") + 4, 0),
            TemplateReadError::Damaged},
        {"owned count beyond the file", withI32(at("owned"), 0x10000000), TemplateReadError::Damaged},
        {"owned cell that does not exist", withI32(at("ownedRef") + 4, 3), TemplateReadError::Damaged},
        {"owned reference with a negative row", withI32(at("ownedRef"), -1), TemplateReadError::Damaged},
        {"cell owning itself", withI32(at("ownedRef"), 0), TemplateReadError::Damaged},
        {"picture without the BMP signature", withByte(at("bmp"), 'X'), TemplateReadError::Damaged},
        {"picture length beyond the file", withI32(at("bmp") + 2, 0x7FFFFFFF), TemplateReadError::Damaged},
        {"picture length below a header", withI32(at("bmp") + 2, 20), TemplateReadError::Damaged},
        {"picture claiming more pixels than it holds", patch(withI32(at("bmp") + 18, 60000), at("bmp") + 22, 60000),
            TemplateReadError::Damaged},
        {"field count beyond the file", withI32(at("fields"), 1000000), TemplateReadError::Damaged},
    };

    TParvelReport report(nullptr, &m_printer);
    ASSERT_TRUE(loadBytes(report, good.data));
    // Taken after a load and a save, when scale and paper are already settled, so a later
    // difference can only come from a refused load.
    const QByteArray before = saved(report);
    for (const Row &r : rows) {
        SCOPED_TRACE(r.why);
        TemplateReadError error;
        ReportTemplate t;
        EXPECT_FALSE(ReadReportTemplate(r.bytes, &t, &error));
        EXPECT_EQ(error.kind, r.kind) << error.detail.toStdString();

        m_boxes.clear();
        QString errorText;
        EXPECT_FALSE(loadBytes(report, r.bytes, &errorText));
        // A stream without a version word is refused silently, while the other kinds show one box.
        // value(0) gives an empty string for an empty list, so the error text is checked by the
        // same rule.
        const QStringList expected = r.kind == TemplateReadError::NoVersion
            ? QStringList()
            : QStringList {QStringLiteral("打开文件错误,此文件不是Oskel报表文件")};
        EXPECT_EQ(shownWarnings(), expected);
        EXPECT_EQ(errorText, expected.value(0));
        EXPECT_EQ(saved(report), before) << "the surface keeps its content";
    }

    // A value out of range inside a cell's frame is refused at its own field, by name.
    TemplateReadError error;
    ReportTemplate t;
    EXPECT_FALSE(ReadReportTemplate(withI32(at("frame") + 12, -2000000000), &t, &error));
    // The frame starts at byte 140, so the error must point at byte 152. Reading on and failing at
    // a later field would give another offset.
    EXPECT_EQ(error.offset, at("frame") + 12);
    EXPECT_EQ(error.detail, QStringLiteral("CellWidth: -2000000000 is out of range"));
}

TEST_F(ReportTemplateFileTest, EveryTruncationIsRefused)
{
    const QByteArray good = newestFixture().data;
    for (qsizetype n = 0; n < good.size(); ++n) {
        TemplateReadError error;
        ReportTemplate t;
        ASSERT_FALSE(ReadReportTemplate(good.left(n), &t, &error)) << n;
        // Two bytes complete the version word, so lengths 0 and 1 count as no version and each
        // longer cut as damage. The loop stops one byte short of the full file, which is valid.
        ASSERT_EQ(error.kind, n < 2 ? TemplateReadError::NoVersion : TemplateReadError::Damaged) << n;
    }
    // The run-time report stops after the last row: the lists may be missing for it.
    ReportTemplate rowsOnly;
    // Cut where the field list would begin, the same bytes fail in the default scope but pass when
    // just the rows are asked for.
    EXPECT_TRUE(
        ReadReportTemplate(good.left(newestFixture().marks.at("fields")), &rowsOnly, nullptr, TemplateReadScope::Rows));
    EXPECT_EQ(rowsOnly.Lines.size(), 2);
}

TEST_F(ReportTemplateFileTest, FileLoadNamesTheFileWhenRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("坏.rpt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 300 bytes end inside the first cell, whose frame starts at byte 140. The version is valid,
    // so this is damage and not a missing version.
    file.write(newestFixture().data.left(300));
    file.close();

    TParvelReport report(nullptr, &m_printer);
    QString error;
    EXPECT_FALSE(report.LoadFromFile(path, &error));
    // A load from a file words its message differently from a load from a stream and appends the
    // path.
    EXPECT_EQ(shownWarnings(), QStringList {QStringLiteral("打开文件错误,此文件不是报表文件 --") + path});

    m_boxes.clear();
    EXPECT_FALSE(report.LoadFromFile(dir.filePath(QStringLiteral("missing.rpt")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(shownWarnings().isEmpty()) << "a file that cannot be opened is the caller's error";
}

TEST_F(ReportTemplateFileTest, TextBeyond5000BytesIsNotWritten)
{
    TParvelReport report(nullptr, &m_printer);
    auto *line = new TReportLine;
    line->setParvelReport(&report);
    line->CreateLine(report.LeftMargin(), 2, 400);
    report.LineList().append(line);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.rpt"));
    ASSERT_TRUE(report.SaveToFile(path));
    const QByteArray good = readFile(path);

    // 2500 characters of two bytes and one of a single byte make 5001, one over the limit.
    line->Cells()[1]->setCellText(QString(2500, u'汉') + u'x');
    // The mark is set by hand so that the check below can tell a failed save, which leaves it,
    // from a successful one, which clears it.
    report.setEditing(true);
    QString error;
    EXPECT_EQ(report.SaveToStream(&error), nullptr);
    // The message counts from one: Cells()[1] of the first line is row 1, cell 2.
    EXPECT_TRUE(error.contains(QStringLiteral("第1行第2格"))) << error.toStdString();
    EXPECT_FALSE(report.SaveToFile(path, &error));
    EXPECT_TRUE(report.Editing()) << "a template that was not saved is still being edited";
    // The target must not be emptied or half written before the text is found to be too long.
    EXPECT_EQ(readFile(path), good) << "the last good file stays";
}

} // namespace
