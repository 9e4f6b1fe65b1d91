/*
 * Holds the .xlsx reader's in-place matching of common cell forms against its full token scan.
 * Workbooks built from row literals, taken from a seeds folder or written by three writers are
 * read twice by one reader, first with matching left as constructed, then with it off, and the two
 * results compared. That comparison would also pass if no cell were ever matched, so a separate
 * helper scans the sheet XML and counts the matches. The count is checked for two of the literals
 * and for the three written workbooks, not for the seeds. One test stands apart and checks how a t
 * attribute maps to a value type.
 */
#include "platform/Workbook.h"
#include "platform/XlsxReader.h"
#include "platform/XlsxValues.h"
#include "platform/XmlScanner.h"
#include "platform/ZipReader.h"
#include "tests/support/PythonReader.h"
#include "tests/support/WorkbookFiles.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <bit>

using platform::WorkbookCell;
using platform::WorkbookSheet;
using platform::XmlScanner;

namespace {

// A workbook read with the plain shapes matched in place and with every token scanned:
// the same verdict, the same message and the same cells, bit for bit.
void expectSameWithShapesOnAndOff(const QByteArray &file, const std::string &why)
{
    WorkbookSheet on, off;
    platform::XlsxReader reader;
    const bool onOk = reader.readBytes(file, &on);
    // Copied before the second read, because the same reader is used again and its message is then
    // that of the later read.
    const QString onError = reader.errorString();
    reader.setMatchShapes(false);
    const bool offOk = reader.readBytes(file, &off);
    // A failed ASSERT leaves only this helper, not the test that called it, so a caller's loop
    // goes on to its next workbook. The why text is what tells the workbooks apart in the output.
    ASSERT_EQ(onOk, offOk) << why << ": " << onError.toStdString() << " / " << reader.errorString().toStdString();
    EXPECT_EQ(onError, reader.errorString()) << why;
    EXPECT_EQ(on.name, off.name) << why;
    // Both counts must agree before the loop below, which takes its bounds from one sheet and
    // indexes the other with them.
    ASSERT_EQ(on.rowCount(), off.rowCount()) << why;
    ASSERT_EQ(on.columnCount(), off.columnCount()) << why;
    // Rows and columns count from 1 here, so the last index is the count itself.
    for (int r = 1; r <= on.rowCount(); ++r) {
        for (int c = 1; c <= on.columnCount(); ++c) {
            const WorkbookCell &a = on.cell(r, c), &b = off.cell(r, c);
            ASSERT_EQ(a.kind, b.kind) << why << " at " << r << "," << c;
            // Comparing bits tells 0.0 from -0.0 and lets a NaN equal the same NaN; == on the
            // numbers would do neither.
            ASSERT_EQ(std::bit_cast<quint64>(a.number), std::bit_cast<quint64>(b.number))
                << why << " at " << r << "," << c;
            ASSERT_EQ(a.text, b.text) << why << " at " << r << "," << c;
        }
    }
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // EXPECT rather than ASSERT, since a function that returns a value cannot use ASSERT. A file
    // that does not open is recorded as a failure and the caller gets an empty array.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// The cells of a sheet part the scanner matches in place, asked for wherever the reader asks.
int matchedCells(const QByteArray &sheetXml)
{
    XmlScanner xml(sheetXml);
    int matched = 0;
    for (;;) {
        XmlScanner::Cell cell;
        // Takes a run of neighbouring cells until one is refused. The token read after that moves
        // past whatever stopped the run, be it a row tag, white space or a cell of another form,
        // and matching is then tried again.
        while (xml.matchCell(&cell))
            ++matched;
        const XmlScanner::Token token = xml.next();
        // Unsure ends the count as the end of the document does, so for XML the scanner gives up
        // on, the result is the number of cells matched up to that point.
        if (token == XmlScanner::Token::EndDocument || token == XmlScanner::Token::Unsure)
            return matched;
    }
}

// Five shared strings, indexed from 0: plain text, text with kept outer spaces, text split over
// two runs, an entity, and an _x000D_ escape. The rows below use indexes 0 to 4 as valid and 5 as
// the first one past the end, so adding a string here would change what that last row tests.
const QByteArray kStrings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst "
                            "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"5\" "
                            "uniqueCount=\"5\"><si><t>姓名</t></si><si><t xml:space=\"preserve\"> 会员 </t></si>"
                            "<si><r><t>王</t></r><r><t>小明</t></r></si><si><t>A&amp;B</t></si>"
                            "<si><t>第一行_x000D_第二行</t></si></sst>";

// Two cell formats, indexed from 0, so s="1" in the rows below picks the one with numFmtId 14.
const QByteArray kStyles = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet "
                           "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                           "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>";

} // namespace

// A cell's t attribute, read from the bytes in place and from the general reader's text.
TEST(WorkbookShapes, TypeAttributesNameTheirTypesAndAnyOtherIsANumber)
{
    using platform::xlsx::ValueType;
    // The later entries are near misses that must fall back to Number: another letter case (S,
    // inlinestr), a known name with more after it (ss, strx), and names of the right length with
    // only the last letter wrong (sts against str, inlineSts against inlineStr). A lookup that
    // checked just the length or the first letters would fail on them.
    const std::pair<const char *, ValueType> cases[]
        = {{"s", ValueType::Shared}, {"inlineStr", ValueType::InlineString}, {"str", ValueType::Formula},
            {"b", ValueType::Boolean}, {"e", ValueType::Error}, {"d", ValueType::Date}, {"n", ValueType::Number},
            {"", ValueType::Number}, {"S", ValueType::Number}, {"ss", ValueType::Number}, {"sts", ValueType::Number},
            {"strx", ValueType::Number}, {"inlinestr", ValueType::Number}, {"inlineSts", ValueType::Number}};
    for (const auto &[name, type] : cases) {
        EXPECT_EQ(platform::xlsx::valueTypeOf(QByteArrayView(name)), type) << name;
        // The temporary QString lives until the whole expression is done, so the view into it is
        // still valid during the call.
        EXPECT_EQ(platform::xlsx::valueTypeOf(QStringView(QString::fromLatin1(name))), type) << name;
    }
}

// Only agreement between the two reads is asked for, not whether a row is accepted. The list
// therefore can hold broken input beside good: a shared index out of range, cells out of order, a
// repeated attribute, a missing end tag, and bytes that are not UTF-8, such as E4 BC, a three-byte
// character cut after two.
TEST(WorkbookShapes, EveryShapeReadsTheSameWithTheLoopOnAndOff)
{
    // Shapes the loop takes and shapes it leaves to the scanner, the refused ones too.
    const char *const rows[] = {
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" s=\"1\" t=\"n\"><v>45293</v></c>"
        "<c r=\"C1\" t=\"n\" s=\"1\"><v>45293.5</v></c><c s=\"1\" r=\"D1\"><v>1</v></c>"
        "<c r='E1' t='s'><v>1</v></c><c r=\"F1\" t=\"s\"><v>2</v></c><c r=\"G1\" t=\"s\"><v>3</v></c>"
        "<c r=\"H1\" t=\"s\"><v>4</v></c><c r=\"I1\" s=\"1\"/><c r=\"J1\"></c><c><v>7</v></c></row>",
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>会员</t></is></c>"
        "<c r=\"B1\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> x </t></is></c>"
        "<c r=\"C1\" t=\"inlineStr\"><is><t></t></is></c><c r=\"D1\" t=\"inlineStr\"/>"
        "<c r=\"E1\" t=\"inlineStr\"><is><t>a_x000D_b</t></is></c><c r=\"F1\" t=\"inlineStr\"><is><t>&lt;</t></is></c>"
        "<c r=\"G1\" t=\"inlineStr\"><is><r><t>a</t></r><r><t>b</t></r></is></c>"
        "<c r=\"H1\" t=\"inlineStr\"><is><t>&#20250;&#x5458;3&amp;</t></is></c></row>",
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a&nbsp;b</t></is></c></row>",
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&#0;</t></is></c></row>",
        "<row r=\"1\">\n  <c r=\"A1\" t=\"b\"><v>1</v></c>\r\n  <c r=\"B1\" t=\"e\"><v>#N/A</v></c>\t"
        "<c r=\"C1\" t=\"str\"><f>A1</f><v>x</v></c><c r=\"D1\" t=\"d\"><v>2024-01-02T08:00:00</v></c>"
        "<c r=\"E1\" t=\"str\"><v>a]b</v></c><c r=\"F1\" t=\"str\"><v>a\rb</v></c>"
        "<c r=\"G1\" cm=\"1\"><v>1</v></c><c  r=\"H1\"><v>1</v></c><c r=\"I1\" ><v>1</v></c>"
        "<c r=\"J1\"><v>1</v ></c></row>",
        "<row r=\"1\"><c r=\"A1\"><v>-12.5</v></c><c r=\"B1\"><v>1E+308</v></c><c r=\"C1\"><v> 5 </v></c>"
        "<c r=\"D1\"><v>0x10</v></c></row>",
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>5</v></c></row>",
        "<row r=\"1\"><c r=\"B1\"><v>1</v></c><c r=\"A1\"><v>2</v></c></row>",
        "<row r=\"1\"><c r=\"A1\" r=\"B1\"><v>1</v></c></row>",
        "<row r=\"1\"><c r=\"A1\" s=\"x\"><v>1</v></c></row>",
        "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>\xC3\x28</v></c></row>",
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>\xE4\xBC</t></is></c></row>",
        "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></row>",
        "<row r=\"1\"><c r=\"A1\" t=\"&#115;\"><v>1</v></c></row>",
        "<row r=\"1\"><x:c r=\"A1\" xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<x:v>4</x:v></x:c></row>",
        "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"1\"/>",
        // Inline texts met again, one byte apart, with escapes, and longer than those shared.
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>男</t></is></c>"
        "<c r=\"B1\" t=\"inlineStr\"><is><t>女</t></is></c><c r=\"C1\" t=\"inlineStr\"><is><t>男</t></is></c>"
        "<c r=\"D1\" t=\"inlineStr\"><is><t>男女</t></is></c><c r=\"E1\" t=\"inlineStr\"><is><t>a_x000D_b</t></is></c>"
        "<c r=\"F1\" t=\"inlineStr\"><is><t>a_x000D_b</t></is></c><c r=\"G1\" "
        "t=\"inlineStr\"><is><t>a_x000D_c</t></is></c>"
        "<c r=\"H1\" "
        "t=\"inlineStr\"><is><t>"
        "会员会员会员会员会员会员会员会员会员会员会员会员会员会员会员会员会员会员会员会员会员会员会员会员会员会员会员会"
        "员会员会员</t></is></c><c r=\"I1\" "
        "t=\"inlineStr\"><is><t>"
        "会员会员会员会员会员会员会员会员会员会员会员会员会员会员会员会员会员会员会员会员会员会员会员会员会员会员会员会"
        "员会员会员</t></is></c>"
        "<c r=\"J1\" "
        "t=\"inlineStr\"><is><t>"
        "会员会员会员会员会员会员会员会员会员会员会员会员会员会员会员会员会员会员会员会员会员会员会员会员会员会员会员会"
        "员会员会员x</t></is></c></row>",
    };
    for (const char *row : rows) {
        // Each row gets an archive of its own, because the verdict is for the whole file: in a
        // shared one, the first refused row would keep the others from being compared.
        const QByteArray file = WorkbookFiles::ZipArchive(
            WorkbookFiles::XlsxParts({{QStringLiteral("S"), WorkbookFiles::SheetXml(row)}}, kStrings, kStyles));
        expectSameWithShapesOnAndOff(file, row);
    }
    // The first sheet's plain cells are all matched in place; the prefixed one is not.
    EXPECT_EQ(matchedCells(WorkbookFiles::SheetXml(rows[0])), 11);
    // Index 14, counted from 0, is the row with the x: prefix. A row inserted before it shifts the
    // index, and this check would then look at another row.
    EXPECT_EQ(matchedCells(WorkbookFiles::SheetXml(rows[14])), 0);
}

TEST(WorkbookShapes, TheFixtureWorkbooksReadTheSameWithTheLoopOnAndOff)
{
    // The seeds are looked for beside the test program, not in the working directory.
    const QDir seeds(QCoreApplication::applicationDirPath() + QStringLiteral("/xlsx-seeds"));
    const QStringList files = seeds.entryList({QStringLiteral("*.xlsx")}, QDir::Files);
    // Without this check a missing or empty folder would give a loop of no passes and a test that
    // succeeds without reading anything.
    ASSERT_FALSE(files.isEmpty()) << seeds.path().toStdString();
    for (const QString &name : files)
        expectSameWithShapesOnAndOff(fileBytes(seeds.filePath(name)), name.toStdString());
}

// The benchmark's workbook, its rows written by each of its three writers (fewer of them).
TEST(WorkbookShapes, TheBenchmarkWorkbooksReadTheSameWithTheLoopOnAndOff)
{
    constexpr int kRows = 3000;
    QTemporaryDir dir;
    QList<QList<QVariant>> rows {{"编号", "姓名", "手机", "性别", "余额", "积分", "级别", "生日", "建档日期", "备注"}};
    // Values follow from the row number, so every run writes the same data. Row 30, for example,
    // has 37.5 in the fifth column, 金卡会员 because 30 divides by 3, the dates 2000-07-03 and
    // 2020-07-03, and 老会员 because it divides by 10. Days stay within 1 to 28 and so exist in every
    // month.
    for (int r = 1; r <= kRows; ++r) {
        rows.append({QString::number(100000 + r), QStringLiteral("会员%1").arg(r % 5000), 13800000000.0 + r,
            r % 2 ? "男" : "女", (r % 1000) * 1.25, r % 300, r % 3 ? "普通会员" : "金卡会员",
            QDate(1970 + r % 40, 1 + r % 12, 1 + r % 28), QDate(2020 + r % 5, 1 + r % 12, 1 + r % 28),
            r % 10 ? "" : "老会员"});
    }
    const QString own = dir.filePath(QStringLiteral("libxlsxwriter.xlsx"));
    ASSERT_TRUE(WorkbookFiles::WriteXlsx(own, rows, QStringLiteral("会员")));
    QStringList paths {own};
    // Repeats the formulas of the loop above for the two Python writers. The files are never
    // compared with each other, so a difference between the copies would go unnoticed. The closing
    // print gives the caller its JSON, and a failed import or save ends the script before it.
    const char *const script = R"(
import sys, datetime
kind, path, rows = sys.argv[1], sys.argv[2], int(sys.argv[3])
headers = ["编号", "姓名", "手机", "性别", "余额", "积分", "级别", "生日", "建档日期", "备注"]
def row(r):
    return [str(100000 + r), "会员%d" % (r % 5000), 13800000000.0 + r, "男" if r % 2 else "女",
            (r % 1000) * 1.25, r % 300, "普通会员" if r % 3 else "金卡会员",
            datetime.date(1970 + r % 40, 1 + r % 12, 1 + r % 28),
            datetime.date(2020 + r % 5, 1 + r % 12, 1 + r % 28), "" if r % 10 else "老会员"]
if kind == "xlsxwriter":
    import xlsxwriter
    wb = xlsxwriter.Workbook(path)
    ws = wb.add_worksheet("会员")
    date = wb.add_format({"num_format": "yyyy-mm-dd"})
    for c, h in enumerate(headers):
        ws.write_string(0, c, h)
    for r in range(1, rows + 1):
        for c, v in enumerate(row(r)):
            if isinstance(v, str):
                ws.write_string(r, c, v)
            elif isinstance(v, datetime.date):
                ws.write_datetime(r, c, v, date)
            else:
                ws.write_number(r, c, v)
    wb.close()
else:
    import openpyxl
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "会员"
    ws.append(headers)
    for r in range(1, rows + 1):
        ws.append(row(r))
    wb.save(path)
print("{}")
)";
    for (const char *module : {"xlsxwriter", "openpyxl"}) {
        const QString path = dir.filePath(QString::fromLatin1(module) + QStringLiteral(".xlsx"));
        QString error;
        const QJsonDocument out = RunPythonJson(
            QString::fromUtf8(script), {QString::fromLatin1(module), path, QString::number(kRows)}, &error);
        // A null document fails the test instead of skipping the writer, so the Python used must
        // have both modules.
        ASSERT_FALSE(out.isNull()) << module << ": " << error.toStdString();
        paths.append(path);
    }
    for (const QString &path : paths) {
        const QByteArray file = fileBytes(path);
        expectSameWithShapesOnAndOff(file, path.toStdString());
        // Every cell of these writers is of a plain shape (openpyxl's Chinese texts are
        // character references).
        platform::ZipReader zip(file);
        QByteArray sheetXml;
        ASSERT_TRUE(zip.read(QStringLiteral("xl/worksheets/sheet1.xml"), &sheetXml)) << path.toStdString();
        // Nine of the ten columns are filled in every row, which gives at least 27000 cells for
        // 3000 rows. The last column is an empty string in nine rows of ten, and the lower bound
        // leaves open whether a writer puts out a cell for it.
        EXPECT_GE(matchedCells(sheetXml), kRows * 9) << path.toStdString();
    }
}
