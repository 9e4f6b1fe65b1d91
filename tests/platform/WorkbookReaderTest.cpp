/*
 * Tests that read workbooks through platform::ReadWorkbook and platform::XlsxReader and compare
 * cell kinds, texts and error messages with expected ones. Input comes from hand-written XML
 * parts, from two Python writers, from WriteXlsx and from .xls fixtures. Fixture tests write a
 * file into a temporary folder, then read it into a shared sheet and error string. ReadBothWays
 * instead takes a set of parts, reads it once as it stands and once with a document type put in,
 * and keeps both results so that the quick and the general XML route can be held against each
 * other.
 */
#include "platform/Workbook.h"
#include "platform/XlsxReader.h"
#include "platform/ZipReader.h"
#include "tests/support/PythonReader.h"
#include "tests/support/TestText.h"
#include "tests/support/WorkbookFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <bit>

using platform::WorkbookCell;
using platform::WorkbookSheet;
using Kind = WorkbookCell::Kind;

namespace {

// The fixture workbooks: the build links the data folder beside the test program.
QString dataFile(const QString &name)
{
    // The path is built from the program's own folder, so the tests find their data whatever the
    // current directory is.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data/") + name;
}

// Three items, so the valid indexes are 0 to 2; the damaged-workbook test relies on 3 being out of
// range. The _x000D_ in the last item is the format's escape for a carriage return and has to come
// out as \r.
const QByteArray kStrings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst "
                            "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"3\" "
                            "uniqueCount=\"3\"><si><t>姓名</t></si>"
                            // rich text runs join; the phonetic reading above the text is left out
                            "<si><r><t>王</t></r><r><t>小明</t></r><rPh sb=\"0\" eb=\"1\"><t>おう</t></rPh></si>"
                            "<si><t>第一行_x000D_第二行</t></si></sst>";

// xf 0 general, 1 built-in date (14), 2 custom date, 3 custom time, 4 custom date-time,
// 5 a number format with a quoted "d" and a colour, 6 the Chinese date format 31.
const QByteArray kStyles = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet "
                           "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><numFmts>"
                           "<numFmt numFmtId=\"164\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/>"
                           "<numFmt numFmtId=\"165\" formatCode=\"[h]:mm\"/>"
                           "<numFmt numFmtId=\"166\" formatCode=\"yyyy/m/d h:mm\"/>"
                           "<numFmt numFmtId=\"167\" formatCode=\"[Red]0.00&quot;d&quot;\"/>"
                           "</numFmts><cellXfs count=\"7\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/>"
                           "<xf numFmtId=\"164\"/><xf numFmtId=\"165\"/><xf numFmtId=\"166\"/>"
                           "<xf numFmtId=\"167\"/><xf numFmtId=\"31\"/></cellXfs></styleSheet>";

// GoogleTest builds a new fixture object for each test, so the folder, sheet and error are not
// shared between tests. Within one test they are reused by successive reads.
class WorkbookReaderTest : public ::testing::Test
{
protected:
    // EXPECT is used because ASSERT returns without a value and can't stand in a function that
    // returns one. The QFile is closed as it goes out of scope, so the bytes are on disk before
    // the caller opens the path. An existing file of the same name is replaced.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // The file name is fixed, so a second call within one test overwrites the first workbook.
    QString writeParts(const QList<QPair<QString, QByteArray>> &parts)
    {
        return write(QStringLiteral("parts.xlsx"), WorkbookFiles::ZipArchive(parts));
    }
    // Clears the old message so that one from an earlier read can't satisfy a later check. The
    // sheet is deliberately left as it was: the tests for refused files check that ReadWorkbook
    // itself empties it.
    bool read(const QString &path)
    {
        error.clear();
        return platform::ReadWorkbook(path, &sheet, &error);
    }

    // Removed with its contents when the fixture is destroyed, so paths inside it are good only
    // for the running test.
    QTemporaryDir dir;
    WorkbookSheet sheet;
    QString error;
};

} // namespace

// Needs no workbook: cells are built by hand, which keeps a fault in toText() apart from one in
// the readers.
TEST(WorkbookCellText, NumbersDatesAndOthersInSqlForms)
{
    struct Case
    {
        const char *why;
        WorkbookCell cell;
        const char *text;
    };
    // Date serials count days and the fraction is the part of a day: 45293 is 2024-01-02 and .75
    // of 24 hours is 18:00:00. The sum 0.1 + 0.2 is held as 0.30000000000000004, which 15
    // significant digits round to 0.3. The phone number has 11 digits, so it must not slip into
    // exponent form as 1e20 does.
    const Case cases[] = {
        {"empty cell", {}, ""},
        {"whole number without a point", {Kind::Number, 5, {}}, "5"},
        {"decimal with a point", {Kind::Number, 12.5, {}}, "12.5"},
        {"binary noise hidden at 15 digits", {Kind::Number, 0.1 + 0.2, {}}, "0.3"},
        {"phone number stays whole", {Kind::Number, 13800138000.0, {}}, "13800138000"},
        {"negative", {Kind::Number, -3.25, {}}, "-3.25"},
        {"very large in exponent form", {Kind::Number, 1e20, {}}, "1e+20"},
        {"date", {Kind::Date, 45293, {}}, "2024-01-02"},
        {"date-time", {Kind::DateTime, 45293.75, {}}, "2024-01-02 18:00:00"},
        {"time", {Kind::Time, 0.5, {}}, "12:00:00"},
        {"Boolean", {Kind::Boolean, 1, {}}, "TRUE"},
        {"text as it stands", {Kind::Text, 0, QStringLiteral(" O'Brien ")}, " O'Brien "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.cell.toText(), QString::fromUtf8(c.text)) << c.why;
}

// A round trip through the test writer: C++ values go in as QVariants and must come back with the
// matching kind, not just the matching text.
TEST_F(WorkbookReaderTest, ReadsTextsNumbersDatesAndBooleansOfAWrittenWorkbook)
{
    const QString path = dir.filePath(QStringLiteral("members.xlsx"));
    // The third row starts with two null variants, so its first cells must read as empty while the
    // later ones keep their columns. The phone number is passed as a double, the way a spreadsheet
    // stores it.
    ASSERT_TRUE(WorkbookFiles::WriteXlsx(path,
        {{"姓名", "手机", "余额", "生日", "会员"}, {"张三", 13800138000.0, 12.5, QDate(1990, 5, 17), true},
            {QVariant(), QVariant(), 0, QDateTime(QDate(2024, 1, 2), QTime(9, 30)), false}},
        QStringLiteral("会员")));
    ASSERT_TRUE(read(path)) << error.toStdString();
    EXPECT_EQ(sheet.name, "会员");
    EXPECT_EQ(sheet.rowCount(), 3);
    EXPECT_EQ(sheet.columnCount(), 5);
    EXPECT_EQ(sheet.text(1, 1), "姓名");
    EXPECT_EQ(sheet.text(2, 2), "13800138000");
    EXPECT_EQ(sheet.cell(2, 3).kind, Kind::Number);
    EXPECT_EQ(sheet.cell(2, 4).kind, Kind::Date);
    EXPECT_EQ(sheet.text(2, 4), "1990-05-17");
    EXPECT_EQ(sheet.text(3, 4), "2024-01-02 09:30:00");
    EXPECT_EQ(sheet.cell(2, 5).kind, Kind::Boolean);
    EXPECT_TRUE(sheet.cell(3, 1).isEmpty());
    // The filled range is 3 rows by 5 columns; asking beyond it has to give an empty cell, so
    // callers need no range check of their own.
    EXPECT_TRUE(sheet.cell(9, 9).isEmpty()) << "outside the filled range";
}

// Covers in one sheet how the cell's type attribute, its style index and the shared list together
// decide kind and text.
TEST_F(WorkbookReaderTest, ActiveTabSharedStringsInlineStringsAndStylesDecideTheCells)
{
    // The sheet that must not be chosen. It has a number in A1, so picking the wrong tab shows up
    // at once in the name and in the first text.
    const QByteArray first = WorkbookFiles::SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
    // Row 1 has one cell for each text source and an error. Row 2 is absent, and row 3 runs
    // through the styles of kStyles by index. The cells of row 4 have no address, so their columns
    // come from their position.
    const QByteArray second = WorkbookFiles::SheetXml(
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
        "<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"inlineStr\"><is><t>内联</t></is></c>"
        "<c r=\"E1\" t=\"str\"><f>A1</f><v>公式</v></c><c r=\"F1\" t=\"e\"><v>#N/A</v></c></row>"
        "<row r=\"3\"><c r=\"A3\" s=\"1\"><v>45293</v></c><c r=\"B3\" s=\"2\"><v>45293</v></c>"
        "<c r=\"C3\" s=\"3\"><v>1.5</v></c><c r=\"D3\" s=\"4\"><v>45293.5</v></c><c r=\"E3\" s=\"5\"><v>3</v></c>"
        "<c r=\"F3\" s=\"6\"><v>45293</v></c><c r=\"G3\" s=\"1\"/><c r=\"H3\" t=\"d\"><v>2024-01-02T08:00:00</v></c>"
        "</row><row r=\"4\"><c s=\"1\"><v>59</v></c><c s=\"1\"><v>61</v></c></row>");
    // The active tab counts from zero: 1 means the second sheet.
    ASSERT_TRUE(read(writeParts(WorkbookFiles::XlsxParts(
        {{QStringLiteral("一"), first}, {QStringLiteral("二"), second}}, kStrings, kStyles, 1))))
        << error.toStdString();
    EXPECT_EQ(sheet.name, "二");
    EXPECT_EQ(sheet.text(1, 1), "姓名");
    EXPECT_EQ(sheet.text(1, 2), "王小明");
    EXPECT_EQ(sheet.text(1, 3), "第一行\r第二行");
    EXPECT_EQ(sheet.text(1, 4), "内联");
    EXPECT_EQ(sheet.text(1, 5), "公式");
    EXPECT_EQ(sheet.cell(1, 6).kind, Kind::Error);
    EXPECT_TRUE(sheet.cell(2, 1).isEmpty());

    struct Case
    {
        int column;
        Kind kind;
        const char *text;
    };
    // Column 7 is left out because it has a style but no value, and is checked on its own below.
    // In column 3 the serial 1.5 under [h]:mm gives 12:00:00: the whole day is dropped and half a
    // day stays. Column 5 must remain a number, since the d in its format is quoted text and not a
    // day code.
    const Case styled[] = {
        {1, Kind::Date, "2024-01-02"},
        {2, Kind::Date, "2024-01-02"},
        {3, Kind::Time, "12:00:00"},
        {4, Kind::DateTime, "2024-01-02 12:00:00"},
        {5, Kind::Number, "3"},
        {6, Kind::Date, "2024-01-02"},
        {8, Kind::DateTime, "2024-01-02 08:00:00"},
    };
    for (const Case &c : styled) {
        EXPECT_EQ(sheet.cell(3, c.column).kind, c.kind) << "column " << c.column;
        EXPECT_EQ(sheet.text(3, c.column), QString::fromUtf8(c.text)) << "column " << c.column;
    }
    EXPECT_TRUE(sheet.cell(3, 7).isEmpty()) << "a styled cell without a value";
    // Serial 59 is 1900-02-28 and 61 is 1900-03-01: the 29th that never was lies between.
    EXPECT_EQ(sheet.text(4, 1), "1900-02-28");
    EXPECT_EQ(sheet.text(4, 2), "1900-03-01");
    // The count is the last row's number, not how many rows the XML has: rows 1, 3 and 4 are given
    // and the gap at 2 is counted.
    EXPECT_EQ(sheet.rowCount(), 4);
}

// A document type declaration is outside the plain XML the reader scans quickly, so the same
// parts with one are read the general way: both must give the same sheet, cell for cell.
QByteArray withDocumentType(const QByteArray &xml)
{
    // An XML declaration may stand only at the very start, so the document type goes right after
    // its closing ?>, or at position 0 when there is no declaration. Putting it in front would
    // make the part malformed and the comparison worthless.
    const qsizetype declaration = xml.startsWith("<?xml") ? xml.indexOf("?>") + 2 : 0;
    return xml.left(declaration) + "<!DOCTYPE any>" + xml.mid(declaration);
}

// Construction does both reads; the results then stay as public members for the test to look into.
// Call expectSame() to compare them, since the constructors do not compare anything.
struct ReadBothWays
{
    bool quickOk = false, generalOk = false;
    QString quickError, generalError;
    WorkbookSheet quick, general;

    // Packs one sheet named S with the given strings and styles. The parts go straight to
    // XlsxReader, so no archive is written or unpacked here.
    ReadBothWays(const QByteArray &sheetXml, const QByteArray &strings, const QByteArray &styles)
    {
        QHash<QString, QByteArray> parts;
        for (const auto &[name, bytes] : WorkbookFiles::XlsxParts({{QStringLiteral("S"), sheetXml}}, strings, styles))
            parts.insert(name, bytes);
        read(parts);
    }
    // The parts of a workbook file, as a writer made them.
    explicit ReadBothWays(const QString &path)
    {
        // The file is unpacked into memory during construction, so it may be overwritten
        // afterwards. ASSERT can't be used in a constructor, hence EXPECT: after a failed open or
        // unpack the reads still run, on whatever parts there are.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        platform::ZipReader zip(file.readAll());
        QHash<QString, QByteArray> parts;
        for (const QString &name : zip.names())
            EXPECT_TRUE(zip.read(name, &parts[name])) << name.toStdString();
        read(parts);
    }

    // One reader serves both reads, so the first error string is copied before the second call can
    // replace it. The second read therefore also shows whether anything left over from the first
    // changes the result.
    void read(const QHash<QString, QByteArray> &parts)
    {
        platform::XlsxReader reader;
        quickOk = reader.readParts(parts, &quick);
        quickError = reader.errorString();
        QHash<QString, QByteArray> generalParts = parts;
        // Works on a copy, as the first read's parts are const. Only the worksheets and the shared
        // strings get the declaration; workbook and styles parts are the same for both reads, so a
        // difference must come from how the changed parts are scanned.
        for (auto it = generalParts.begin(); it != generalParts.end(); ++it) {
            if (it.key().startsWith(QLatin1String("xl/worksheets/"))
                || it.key() == QLatin1String("xl/sharedStrings.xml"))
                it.value() = withDocumentType(it.value());
        }
        generalOk = reader.readParts(generalParts, &general);
        generalError = reader.errorString();
    }

    void expectSame(const std::string &why) const
    {
        // A failing ASSERT leaves only this function, not the calling test. Tests that go on to
        // look at the quick sheet check quickOk themselves. Two refusals count as agreement, and
        // then the messages and what is left in the sheets are compared as well.
        ASSERT_EQ(quickOk, generalOk) << why << ": " << quickError.toStdString() << generalError.toStdString();
        // The place of an XML error moves with the declaration put in.
        static const QRegularExpression place(QStringLiteral("第\\d+行第\\d+列"));
        // remove() changes the string it is called on, so it works on copies and the members keep
        // their full messages.
        EXPECT_EQ(QString(quickError).remove(place), QString(generalError).remove(place)) << why;
        // Sizes come first: once they match, walking the quick sheet's range covers the general
        // one too, and no extra row or column goes unseen.
        ASSERT_EQ(quick.rowCount(), general.rowCount()) << why;
        ASSERT_EQ(quick.columnCount(), general.columnCount()) << why;
        for (int r = 1; r <= quick.rowCount(); ++r) {
            for (int c = 1; c <= quick.columnCount(); ++c) {
                const WorkbookCell &a = quick.cell(r, c), &b = general.cell(r, c);
                EXPECT_EQ(a.kind, b.kind) << why << " at " << r << "," << c;
                // Compares the bits, not the values. With == a -0 would pass for 0, and equal NaNs
                // would fail; here the two number parsers have to agree to the last bit.
                EXPECT_EQ(std::bit_cast<quint64>(a.number), std::bit_cast<quint64>(b.number))
                    << why << " at " << r << "," << c << ": " << a.number << " " << b.number;
                EXPECT_EQ(a.text, b.text) << why << " at " << r << "," << c;
            }
        }
    }
};

// First one large sheet with known results, then many small ones where only agreement between the
// routes is asked for.
TEST_F(WorkbookReaderTest, PlainPartsReadAsTheGeneralReaderReadsThem)
{
    // Six items, indexes 0 to 5. The comment and the empty item at index 4 must not shift the
    // count: the last item is still found at 5, which cell A6 uses. The fourth item mixes a named,
    // a decimal and a hexadecimal reference with a Windows line end.
    const QByteArray strings
        = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst "
          "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"6\" uniqueCount=\"6\">"
          "<si><t>姓名</t></si><si><r><rPr><b/></rPr><t>王</t></r><r><t>小明</t></r><rPh sb=\"0\" eb=\"1\"><t>おう</t>"
          "</rPh></si><si><t>第一行_x000D_第二行</t></si><si><t xml:space=\"preserve\"> A&amp;B "
          "&#20013;&#x4E2D;\r\nC</t>"
          "</si><!-- an empty item next --><si><t/></si><si><t>末</t></si></sst>";
    // Row 3 has neither row number nor cell addresses, so both are counted on from what came
    // before. Row 4 is missing, row 5 uses a namespace prefix, and row 6 has line breaks and
    // spaces between its elements that must not become text. The numbers in row 3 reach near both
    // ends of the double range and include one that needs 17 digits.
    const QByteArray rows
        = "<row r=\"1\" spans=\"1:8\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
          "<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"s\"><v>3</v></c><c r=\"E1\" t=\"s\"><v>4</v></c>"
          "<c r=\"F1\" t=\"inlineStr\"><is><r><t>内</t></r><r><t>联&lt;</t></r></is></c>"
          "<c r=\"G1\" t=\"inlineStr\"><is><t>&#20250;&#21592;</t></is></c><c r=\"H1\" t=\"inlineStr\"/></row>"
          "<!-- between rows --><?note x?>"
          "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>45293</v></c><c r=\"B2\" s=\"4\"><v>45293.5</v></c>"
          "<c r=\"C2\" s=\"3\" t=\"n\"><v>1.5</v></c><c r=\"D2\" t=\"b\"><v>1</v></c><c r=\"E2\" t=\"b\"><v>0</v></c>"
          "<c r=\"F2\" t=\"e\"><v>#DIV/0!</v></c><c r=\"G2\" t=\"str\"><f>A1&amp;\"x\"</f><v>x_x000D_y</v></c>"
          "<c r=\"H2\" t=\"d\"><v>2024-01-02T08:00:00</v></c><c r=\"I2\" s=\"1\"/><c r=\"J2\" s=\"6\"><v>45293</v></c>"
          "</row><row><c><v>-12.5</v></c><c><v>1.0000000000000001E-3</v></c><c><v>007</v></c>"
          "<c><v>13800138000</v></c><c s=\"1\"><v>59</v></c><c s=\"1\"><v>61</v></c><c><v>1E+308</v></c>"
          "<c><v>2.2250738585072014E-308</v></c><c><v>0.30000000000000004</v></c></row>"
          "<x:row r=\"5\" xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:c r=\"B5\">"
          "<x:v>4</x:v></x:c></x:row><row r=\"6\">\r\n  <c r=\"A6\" t=\"s\">\r\n    <v>5</v>\r\n  </c>\r\n</row>";
    const ReadBothWays read(WorkbookFiles::SheetXml(rows), strings, kStyles);
    ASSERT_TRUE(read.quickOk) << read.quickError.toStdString();
    read.expectSame("every kind of cell");
    const WorkbookSheet &quick = read.quick;
    EXPECT_EQ(quick.text(1, 2), "王小明") << "runs joined, the reading left out";
    EXPECT_EQ(quick.text(1, 3), "第一行\r第二行");
    // 20013 and hexadecimal 4E2D are the same character, so it appears twice. XML turns \r\n into
    // a single \n, unlike the _x000D_ escape, which keeps its \r.
    EXPECT_EQ(quick.text(1, 4), " A&B 中中\nC") << "references resolved, the line end read as one";
    EXPECT_EQ(quick.cell(1, 5).kind, Kind::Text) << "an empty shared string is a text";
    EXPECT_EQ(quick.text(1, 6), "内联<");
    EXPECT_EQ(quick.text(1, 7), "会员");
    EXPECT_TRUE(quick.cell(1, 8).isEmpty()) << "an inline string cell without its string";
    EXPECT_EQ(quick.text(2, 2), "2024-01-02 12:00:00");
    EXPECT_EQ(quick.text(2, 4), "TRUE");
    EXPECT_EQ(quick.cell(2, 6).kind, Kind::Error);
    EXPECT_EQ(quick.text(2, 7), "x\ry");
    EXPECT_EQ(quick.text(2, 8), "2024-01-02 08:00:00");
    EXPECT_TRUE(quick.cell(2, 9).isEmpty());
    EXPECT_EQ(quick.text(3, 1), "-12.5") << "cells without an address follow the one before";
    // Leading zeros are lost because the cell is a number: 007 is 7.
    EXPECT_EQ(quick.text(3, 3), "7");
    EXPECT_EQ(quick.text(3, 6), "1900-03-01");
    EXPECT_EQ(quick.text(5, 2), "4") << "prefixed elements";
    EXPECT_EQ(quick.text(6, 1), "末");
    EXPECT_EQ(quick.rowCount(), 6);
    // Row 2 reaches furthest, to J2, the tenth column.
    EXPECT_EQ(quick.columnCount(), 10);

    // Forms the quick scan leaves to the general way, alone in a sheet each, and values
    // it refuses: the same sheet or the same message either way.
    const char *const values[] = {" 5 ", "+1", ".5", "1.", "-0", "1e400", "4.9E-324", "1e-400", "0x10", "abc", "1,5",
        "\xEF\xBB\xBF"
        "1"};
    // No result is written down for these values; some are read and some refused, and only a
    // difference between the routes fails. Among them are 1e400, too large for a double, and
    // 1e-400, too small. The last literal is split before its 1, since a hexadecimal escape would
    // otherwise take that digit in as well.
    for (const char *value : values) {
        const QByteArray cell = QByteArray("<row r=\"1\"><c r=\"A1\"><v>") + value + "</v></c></row>";
        ReadBothWays(WorkbookFiles::SheetXml(cell), strings, kStyles).expectSame(value);
    }
    // Each shape bends one rule: index 6 is one past the six strings, a cell names another row,
    // cells run backwards, a prefix is undeclared, an attribute or a row appears twice. &#115; is
    // the letter s written as a reference, and the CDATA text <v> must not be taken for an
    // element.
    const char *const shapes[] = {
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v> 1</v></c></row>",
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>6</v></c></row>",
        "<row r=\"01\"><c r=\"A1\" s=\" 1\"><v>1</v></c></row>",
        "<row r=\"2\"><c r=\"A1\"><v>1</v></c></row>",
        "<row r=\"1\"><c r=\"B1\"><v>1</v></c><c r=\"A1\"><v>2</v></c></row>",
        "<row r=\"1\"><c r=\"A1\" t=\"&#115;\"><v>1</v></c></row>",
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a<b/></t></is></c></row>",
        "<row r=\"1\"><c r=\"A1\" t=\"d\"><v>yesterday</v></c></row>",
        "<row r=\"1\"><y:c r=\"A1\"><v>1</v></y:c></row>",
        "<row r=\"1\"><c r=\"A1\" r=\"B1\"><v>1</v></c></row>",
        "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"1\"/>",
        "<row r=\"1\"><c r=\"A1\"><![CDATA[<v>]]></c></row>",
    };
    for (const char *shape : shapes)
        ReadBothWays(WorkbookFiles::SheetXml(shape), strings, kStyles).expectSame(shape);
}

// Writes a one-sheet workbook with openpyxl or python3-xlsxwriter, each as it writes by
// default (openpyxl: inline strings, formulas with an empty result; xlsxwriter: shared
// strings). cells: [reference, value, number format (a code, a built-in id or null)]; a
// text starting "=" is a formula, which xlsxwriter too is told to save without a result.
const char *const kWriteWithPython = R"(
import json, sys
writer, path, spec = sys.argv[1], sys.argv[2], json.loads(sys.argv[3])
if writer == "openpyxl":
    import openpyxl
    from openpyxl.styles.numbers import BUILTIN_FORMATS
    from openpyxl.utils.datetime import CALENDAR_MAC_1904
    wb = openpyxl.Workbook()
    ws = wb.active
    if spec["date1904"]:
        wb.epoch = CALENDAR_MAC_1904
    for ref, value, fmt in spec["cells"]:
        cell = ws[ref]
        cell.value = value
        if isinstance(fmt, int) and fmt not in BUILTIN_FORMATS:
            # A built-in id openpyxl knows no code for (the CJK ones): its style, then the id.
            cell.number_format = "0.00"
            cell._style.numFmtId = fmt
        elif isinstance(fmt, int):
            cell.number_format = BUILTIN_FORMATS[fmt]
        elif fmt is not None:
            cell.number_format = fmt
    wb.save(path)
else:
    import xlsxwriter
    wb = xlsxwriter.Workbook(path, {"date_1904": spec["date1904"]})
    ws = wb.add_worksheet()
    for ref, value, fmt in spec["cells"]:
        style = wb.add_format({"num_format": fmt}) if fmt is not None else None
        if isinstance(value, str) and value.startswith("="):
            ws.write_formula(ref, value, style, "")
        elif isinstance(value, str):
            ws.write_string(ref, value, style)
        else:
            ws.write_number(ref, value, style)
    wb.close()
print("{}")
)";

// Passed to the script as its first argument. The script tests only for openpyxl and takes its
// other branch for any other name, so a new writer here needs a branch there too.
const char *const kWriters[] = {"openpyxl", "xlsxwriter"};

// The JSON values keep their type on the way to Python: a text, a number, or null for no format. A
// format given as a number is a built-in id, one given as a text is a format code.
struct PythonCell
{
    QString ref;
    QJsonValue value, format;
};

// The file name is made of the writer and the date system, such as openpyxl-1904.xlsx, so a later
// call in the same test with the same two replaces the file.
QString writeWithPython(
    const QTemporaryDir &dir, const char *writer, const QList<PythonCell> &cells, bool date1904 = false)
{
    // Each cell becomes an array of three in the order in which the script unpacks it: reference,
    // value, format.
    QJsonArray list;
    for (const PythonCell &c : cells)
        list.append(QJsonArray {c.ref, c.value, c.format});
    const QString path = dir.filePath(QString::fromLatin1(writer) + (date1904 ? "-1904.xlsx" : ".xlsx"));
    QString error;
    const QJsonDocument out = RunPythonJson(QString::fromUtf8(kWriteWithPython),
        {QString::fromLatin1(writer), path,
            QString::fromUtf8(QJsonDocument(QJsonObject {{"date1904", date1904}, {"cells", list}}).toJson())},
        &error);
    // The script prints {} as its last step, so a null document means it did not get through to
    // the end; the message then holds what RunPythonJson reported.
    EXPECT_FALSE(out.isNull()) << writer << ": " << error.toStdString();
    return path;
}

// Gives failure messages a word in place of a bare enum value. Empty, text, Boolean and error
// cells all become "other", so this comparison can't tell those apart.
QString kindText(Kind kind)
{
    switch (kind) {
    case Kind::Number:
        return QStringLiteral("number");
    case Kind::Date:
        return QStringLiteral("date");
    case Kind::DateTime:
        return QStringLiteral("date-time");
    case Kind::Time:
        return QStringLiteral("time");
    default:
        return QStringLiteral("other");
    }
}

// The same cells are written by both libraries and read on both routes, so a format is checked in
// each way that a writer may store it.
TEST_F(WorkbookReaderTest, NumberFormatsOfBothWritersDecideNumbersAndDatesAlikeOnBothRoutes)
{
    struct Case
    {
        const char *why;
        double value;
        QJsonValue format;
        Kind kind;
        const char *text;
    };
    // For the time formats the whole days are dropped: 1.25 under [h]:mm is 06:00:00, not 30
    // hours. Serial 2958465 is 9999-12-31; from 2958466 on there is no date to show, so the cell
    // falls back to a plain number in spite of its format.
    QList<Case> cases = {
        // openpyxl writes these two as the built-in formats 11 and 48, xlsxwriter as custom ones.
        {"scientific", 0.1, "0.00E+00", Kind::Number, "0.1"},
        {"engineering", 1.5, "##0.0E+0", Kind::Number, "1.5"},
        {"scientific without decimals", 12345, "0E+0", Kind::Number, "12345"},
        {"scientific with thousands", 1234.5, "#,##0.00E+00", Kind::Number, "1234.5"},
        {"scientific in small letters", 0.002, "0.00e-00", Kind::Number, "0.002"},
        {"General with a unit", 3, "General\"件\"", Kind::Number, "3"},
        {"General in capitals behind a colour", 2.5, "[Blue]GENERAL", Kind::Number, "2.5"},
        {"a colour is no elapsed time", 2.5, "[Magenta]0.00", Kind::Number, "2.5"},
        {"the era year of a Taiwanese date", 45000, "[$-404]e\"年\"", Kind::Date, "2023-03-15"},
        {"an era and its year", 45000, "[$-411]ge.m.d", Kind::Date, "2023-03-15"},
        {"elapsed minutes", 0.5, "[mm]:ss", Kind::Time, "12:00:00"},
        {"elapsed hours", 1.25, "[h]:mm", Kind::Time, "06:00:00"},
        {"noon of the last day a date can have", 2958465.5, "yyyy-mm-dd hh:mm:ss", Kind::DateTime,
            "9999-12-31 12:00:00"},
        {"the day after it is a number", 2958466, "yyyy-mm-dd", Kind::Number, "2958466"},
        {"and so is a later moment", 2958466.25, "yyyy-mm-dd hh:mm", Kind::Number, "2958466.25"},
    };
    // The built-in formats keep their kinds: 14-17 dates, 18-21 times, 22 a date-time, the
    // CJK ones 27-31 and 34-36 dates, 32-33 times, 45-47 times, 50-58 dates.
    const struct
    {
        int first, last;
        Kind kind;
        const char *text;
    } builtIns[] = {{14, 17, Kind::Date, "2023-03-15"}, {18, 21, Kind::Time, "06:00:00"},
        {22, 22, Kind::DateTime, "2023-03-15 06:00:00"}, {27, 31, Kind::Date, "2023-03-15"},
        {32, 33, Kind::Time, "06:00:00"}, {34, 36, Kind::Date, "2023-03-15"}, {45, 47, Kind::Time, "06:00:00"},
        {50, 58, Kind::Date, "2023-03-15"}};
    // One serial serves each range: 45000 is 2023-03-15 and .25 of a day is 06:00:00. Date formats
    // show only the first part, time formats only the second, and format 22 both.
    for (const auto &range : builtIns) {
        for (int id = range.first; id <= range.last; ++id)
            cases.append({"built-in format", 45000.25, id, range.kind, range.text});
    }

    QList<PythonCell> cells;
    // Case i goes into row i + 1 of column A, and the checks below read it back by the same rule.
    // The first built-in case, at index 15, is thus cell A16.
    for (int i = 0; i < cases.size(); ++i)
        cells.append({QStringLiteral("A%1").arg(i + 1), cases[i].value, cases[i].format});
    for (const char *writer : kWriters) {
        const ReadBothWays read(writeWithPython(dir, writer, cells));
        ASSERT_TRUE(read.quickOk) << writer << ": " << read.quickError.toStdString();
        read.expectSame(writer);
        for (int i = 0; i < cases.size(); ++i) {
            const Case &c = cases[i];
            const std::string why = std::string(writer) + ", " + c.why + " "
                + (c.format.isString() ? c.format.toString().toStdString() : std::to_string(c.format.toInt()));
            EXPECT_EQ(kindText(read.quick.cell(i + 1, 1).kind), kindText(c.kind)) << why;
            EXPECT_EQ(read.quick.text(i + 1, 1), QString::fromUtf8(c.text)) << why;
        }
    }
}

// The 1904 system starts 1462 days later, so its last day is 2958465 - 1462 = 2957003. A limit
// checked on the raw serial, without that shift, would take 2957004 for a date.
TEST_F(WorkbookReaderTest, TheLastDayOfThe1904SystemIsADateAndTheNextANumber)
{
    const QList<PythonCell> cells
        = {{"A1", 2957003.5, "yyyy-mm-dd hh:mm:ss"}, {"A2", 2957004, "yyyy-mm-dd"}, {"A3", 0, "yyyy-mm-dd"}};
    for (const char *writer : kWriters) {
        const ReadBothWays read(writeWithPython(dir, writer, cells, true));
        ASSERT_TRUE(read.quickOk) << writer << ": " << read.quickError.toStdString();
        read.expectSame(writer);
        EXPECT_EQ(read.quick.text(1, 1), "9999-12-31 12:00:00") << writer;
        EXPECT_EQ(read.quick.cell(2, 1).kind, Kind::Number) << writer;
        EXPECT_EQ(read.quick.text(2, 1), "2957004") << writer << ": the number as it stands";
        EXPECT_EQ(read.quick.text(3, 1), "1904-01-01") << writer;
    }
}

// Reading such a cell as empty would silently import wrong data, so one formula without a result
// refuses the whole workbook and the message names its cell.
TEST_F(WorkbookReaderTest, FormulasWithoutASavedResultRefuseTheWorkbook)
{
    const QString refusal
        = QStringLiteral("EXCEL文件中单元格 B3 的公式没有保存计算结果，请用Excel打开并保存后再导入！");
    const QList<PythonCell> cells = {{"A1", "单价", QJsonValue()}, {"A2", 12.5, QJsonValue()}, {"B2", 3, QJsonValue()},
        {"B3", "=A2*B2", QJsonValue()}};
    for (const char *writer : kWriters) {
        const ReadBothWays read(writeWithPython(dir, writer, cells));
        read.expectSame(writer);
        EXPECT_FALSE(read.quickOk) << writer;
        EXPECT_EQ(read.quickError, refusal) << writer;
        // A1, A2 and B2 come before the formula and are valid, yet they must not stay in the
        // sheet.
        EXPECT_EQ(read.quick.rowCount(), 0) << writer << ": nothing is read";
    }

    // Hand-written cells around it: a formula with no <v> at all is refused as well; a saved
    // result is read, an empty text among them.
    const QString damaged = QStringLiteral("EXCEL文件已损坏：单元格 B3 的数值  无效");
    // kind and text are compared only where error is empty; in the refused rows they just fill the
    // fields. In the damaged message the two spaces in a row are where the cell's value would
    // stand, here an empty one.
    const struct
    {
        const char *cell;
        QString error; // empty: read
        Kind kind;
        QString text;
    } shapes[] = {
        {"<c r=\"B3\"><f>A2*B2</f></c>", refusal, Kind::Empty, {}},
        {"<c r=\"B3\" t=\"str\"><f>A2&amp;B2</f></c>", refusal, Kind::Empty, {}},
        {"<c r=\"B3\" t=\"b\"><f>A2&gt;B2</f><v></v></c>", refusal, Kind::Empty, {}},
        {"<c r=\"B3\"><f>A2*B2</f><v>37.5</v></c>", {}, Kind::Number, QStringLiteral("37.5")},
        {"<c r=\"B3\" t=\"str\"><f>\"\"</f><v></v></c>", {}, Kind::Text, {}},
        {"<c r=\"B3\" t=\"str\"><f>A1</f><v>&#65279;单价</v></c>", {}, Kind::Text,
            QString(QChar(0xFEFF)) + QStringLiteral("单价")},
        // Without a formula an empty number is what it always was: a damaged cell.
        {"<c r=\"B3\"><v></v></c>", damaged, Kind::Empty, {}},
    };
    for (const auto &shape : shapes) {
        // The cell is put into row 3 to match its address B3, so the cell checked below is row 3,
        // column 2.
        const ReadBothWays read(
            WorkbookFiles::SheetXml(QByteArray("<row r=\"3\">") + shape.cell + "</row>"), kStrings, kStyles);
        read.expectSame(shape.cell);
        EXPECT_EQ(read.quickError, shape.error) << shape.cell;
        if (shape.error.isEmpty()) {
            EXPECT_EQ(read.quick.cell(3, 2).kind, shape.kind) << shape.cell;
            EXPECT_EQ(read.quick.text(3, 2), shape.text) << shape.cell;
        }
    }
}

TEST_F(WorkbookReaderTest, AByteOrderMarkAtTheStartOfATextIsPartOfIt)
{
    // U+FEFF as a character. At the start of a file it would mark the encoding and be dropped, but
    // inside a text it is data and has to survive.
    const QString mark = QString(QChar(0xFEFF));
    // openpyxl writes it as the reference &#65279; in an inline string, xlsxwriter as the
    // character in a shared string.
    const QList<PythonCell> cells
        = {{"A1", mark + "8001", QJsonValue()}, {"A2", "a" + mark, QJsonValue()}, {"A3", mark, QJsonValue()}};
    for (const char *writer : kWriters) {
        const ReadBothWays read(writeWithPython(dir, writer, cells));
        ASSERT_TRUE(read.quickOk) << writer << ": " << read.quickError.toStdString();
        read.expectSame(writer);
        EXPECT_EQ(read.quick.text(1, 1), mark + "8001") << writer;
        EXPECT_EQ(read.quick.text(2, 1), "a" + mark) << writer;
        EXPECT_EQ(read.quick.text(3, 1), mark) << writer;
    }
    // The first item has the mark as a reference, the second as its three UTF-8 bytes within a
    // run. The literal is split before the digits, which the escape \xBF would otherwise swallow.
    // There is no XML declaration, so the document type goes in at the very start.
    const QByteArray strings = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                               "<si><t>&#65279;8001</t></si><si><r><t>\xEF\xBB\xBF"
                               "8002</t></r></si></sst>";
    const ReadBothWays read(WorkbookFiles::SheetXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                                                    "<c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"inlineStr\">"
                                                    "<is><t>\xEF\xBB\xBF"
                                                    "8003</t></is></c></row>"),
        strings, kStyles);
    ASSERT_TRUE(read.quickOk) << read.quickError.toStdString();
    read.expectSame("marks in shared and inline strings");
    EXPECT_EQ(read.quick.text(1, 1), mark + "8001");
    EXPECT_EQ(read.quick.text(1, 2), mark + "8002");
    EXPECT_EQ(read.quick.text(1, 3), mark + "8003");
}

TEST_F(WorkbookReaderTest, DatesOfThe1904SystemAndAnActiveTabOutOfRange)
{
    // Style 1 is a date format, and serial 0 is the first day of the 1904 system. The active tab
    // is given as 7 though there is only one sheet; the reader must fall back to that sheet and
    // not fail.
    const QByteArray rows = "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>0</v></c></row>";
    ASSERT_TRUE(read(writeParts(WorkbookFiles::XlsxParts(
        {{QStringLiteral("S"), WorkbookFiles::SheetXml(rows)}}, {}, kStyles, 7, "<workbookPr date1904=\"1\"/>"))))
        << error.toStdString();
    EXPECT_EQ(sheet.text(1, 1), "1904-01-01");
}

TEST_F(WorkbookReaderTest, DamagedWorkbooksAreRefusedWithAMessage)
{
    const QString good = dir.filePath(QStringLiteral("good.xlsx"));
    ASSERT_TRUE(WorkbookFiles::WriteXlsx(good, {{"姓名", "手机"}, {"张三", 1}}));
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A copy, so that the whole archive stays available for the truncated case.
    QByteArray flipped = bytes;
    // A byte in the middle of the archive: inside some member's deflated data.
    flipped[flipped.size() / 3] = char(flipped[flipped.size() / 3] ^ 0x55);

    // Used twice: index 3 is just past the three items of kStrings, and it is also missing when
    // there is no list at all. Both must give the same message.
    const QByteArray oneRow = WorkbookFiles::SheetXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>3</v></c></row>");
    struct Case
    {
        const char *why;
        QByteArray bytes;
        const char *expected;
    };
    // expected is only a part of the message, enough to show that the right check refused the
    // file. In the malformed sheet the row closes while its cell is still open; in the address
    // case A2 stands inside row 1.
    const Case cases[] = {
        {"truncated archive", bytes.left(bytes.size() / 2), "压缩包"},
        {"damaged member data", flipped, "EXCEL文件已损坏"},
        {"sheet part missing",
            WorkbookFiles::ZipArchive(WorkbookFiles::XlsxParts({{QStringLiteral("会员"), QByteArray()}})),
            "缺少工作表 会员"},
        {"shared-string index beyond the list",
            WorkbookFiles::ZipArchive(WorkbookFiles::XlsxParts({{QStringLiteral("S"), oneRow}}, kStrings)),
            "共享字符串序号 3 不存在"},
        {"shared string without any list",
            WorkbookFiles::ZipArchive(WorkbookFiles::XlsxParts({{QStringLiteral("S"), oneRow}})),
            "共享字符串序号 3 不存在"},
        {"malformed sheet XML",
            WorkbookFiles::ZipArchive(WorkbookFiles::XlsxParts(
                {{QStringLiteral("S"), WorkbookFiles::SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></row>")}})),
            "sheet1.xml"},
        {"cell address outside its row",
            WorkbookFiles::ZipArchive(WorkbookFiles::XlsxParts(
                {{QStringLiteral("S"), WorkbookFiles::SheetXml("<row r=\"1\"><c r=\"A2\"><v>1</v></c></row>")}})),
            "A2"},
        {"no workbook part", WorkbookFiles::ZipArchive({{QStringLiteral("a.txt"), "x"}}), "workbook.xml"},
        {"not a workbook at all", "姓名,手机\n", "不是EXCEL文件"},
        {"empty file", "", "不是EXCEL文件"},
    };
    for (const Case &c : cases) {
        // Puts something into the sheet before each read. Without it, a row count of 0 would prove
        // nothing about whether a failed read clears old content.
        sheet.setCell(1, 1, {Kind::Text, 0, QStringLiteral("old")});
        EXPECT_FALSE(read(write(QStringLiteral("bad.xlsx"), c.bytes))) << c.why;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.expected))) << c.why << ": " << error.toStdString();
        EXPECT_EQ(sheet.rowCount(), 0) << c.why << ": nothing half read";
    }
    EXPECT_FALSE(read(dir.filePath(QStringLiteral("absent.xlsx"))));
    EXPECT_TRUE(error.contains(QStringLiteral("无法打开")));
}

// The binary format goes through the same read() call as the .xlsx files, and must give the same
// kinds and texts.
TEST_F(WorkbookReaderTest, ReadsTheActiveSheetOfAnXlsWorkbook)
{
    ASSERT_TRUE(read(dataFile(QStringLiteral("workbook.xls")))) << error.toStdString();
    EXPECT_EQ(sheet.name, "会员");
    EXPECT_EQ(sheet.rowCount(), 4);
    EXPECT_EQ(sheet.columnCount(), 4);
    const QStringList header = {sheet.text(1, 1), sheet.text(1, 2), sheet.text(1, 3), sheet.text(1, 4)};
    EXPECT_EQ(header, QStringList({"姓名", "手机", "余额", "生日"}));
    EXPECT_EQ(sheet.text(2, 1), "张三");
    EXPECT_EQ(sheet.text(2, 2), "13800138000");
    EXPECT_EQ(sheet.text(2, 3), "12.5");
    EXPECT_EQ(sheet.cell(2, 4).kind, Kind::Date);
    EXPECT_EQ(sheet.text(2, 4), "1990-05-17");
    EXPECT_EQ(sheet.text(3, 1), "O'Brien");
    EXPECT_TRUE(sheet.cell(3, 4).isEmpty());
    EXPECT_EQ(sheet.text(4, 4), "2000-02-29");

    // Read into the same sheet object, which still has four rows; a count of 1 shows that the
    // second workbook replaces the first and is not laid over it.
    ASSERT_TRUE(read(dataFile(QStringLiteral("workbook-second-active.xls")))) << error.toStdString();
    EXPECT_EQ(sheet.name, "其他");
    EXPECT_EQ(sheet.text(1, 1), "别的表");
    EXPECT_EQ(sheet.rowCount(), 1);

    QByteArray cut;
    QFile xls(dataFile(QStringLiteral("workbook.xls")));
    ASSERT_TRUE(xls.open(QIODevice::ReadOnly));
    // Keeps at most the first 1024 bytes, so the file still begins like the real one but lacks
    // what follows. The wording of the message is left open; it only has to be there, and the row
    // from the read before must be gone.
    cut = xls.read(1024);
    EXPECT_FALSE(read(write(QStringLiteral("cut.xls"), cut)));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(sheet.rowCount(), 0);
}
