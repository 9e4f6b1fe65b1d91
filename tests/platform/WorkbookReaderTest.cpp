#include "platform/Workbook.h"
#include "platform/XlsxReader.h"
#include "tests/support/WorkbookFiles.h"

#include <QCoreApplication>
#include <QFile>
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
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data/") + name;
}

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

class WorkbookReaderTest : public ::testing::Test
{
protected:
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QString writeParts(const QList<QPair<QString, QByteArray>> &parts)
    {
        return write(QStringLiteral("parts.xlsx"), WorkbookFiles::ZipArchive(parts));
    }
    bool read(const QString &path)
    {
        error.clear();
        return platform::ReadWorkbook(path, &sheet, &error);
    }

    QTemporaryDir dir;
    WorkbookSheet sheet;
    QString error;
};

} // namespace

TEST(WorkbookCellText, NumbersDatesAndOthersInSqlForms)
{
    struct Case
    {
        const char *why;
        WorkbookCell cell;
        const char *text;
    };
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

TEST_F(WorkbookReaderTest, ReadsTextsNumbersDatesAndBooleansOfAWrittenWorkbook)
{
    const QString path = dir.filePath(QStringLiteral("members.xlsx"));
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
    EXPECT_TRUE(sheet.cell(9, 9).isEmpty()) << "outside the filled range";
}

TEST_F(WorkbookReaderTest, ActiveTabSharedStringsInlineStringsAndStylesDecideTheCells)
{
    const QByteArray first = WorkbookFiles::SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
    const QByteArray second = WorkbookFiles::SheetXml(
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
        "<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"inlineStr\"><is><t>内联</t></is></c>"
        "<c r=\"E1\" t=\"str\"><f>A1</f><v>公式</v></c><c r=\"F1\" t=\"e\"><v>#N/A</v></c></row>"
        "<row r=\"3\"><c r=\"A3\" s=\"1\"><v>45293</v></c><c r=\"B3\" s=\"2\"><v>45293</v></c>"
        "<c r=\"C3\" s=\"3\"><v>1.5</v></c><c r=\"D3\" s=\"4\"><v>45293.5</v></c><c r=\"E3\" s=\"5\"><v>3</v></c>"
        "<c r=\"F3\" s=\"6\"><v>45293</v></c><c r=\"G3\" s=\"1\"/><c r=\"H3\" t=\"d\"><v>2024-01-02T08:00:00</v></c>"
        "</row><row r=\"4\"><c s=\"1\"><v>59</v></c><c s=\"1\"><v>61</v></c></row>");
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
    EXPECT_EQ(sheet.rowCount(), 4);
}

// A document type declaration is outside the plain XML the reader scans quickly, so the same
// parts with one are read the general way: both must give the same sheet, cell for cell.
QByteArray withDocumentType(const QByteArray &xml)
{
    const qsizetype declaration = xml.startsWith("<?xml") ? xml.indexOf("?>") + 2 : 0;
    return xml.left(declaration) + "<!DOCTYPE any>" + xml.mid(declaration);
}

struct ReadBothWays
{
    bool quickOk = false, generalOk = false;
    QString quickError, generalError;
    WorkbookSheet quick, general;

    ReadBothWays(const QByteArray &sheetXml, const QByteArray &strings, const QByteArray &styles)
    {
        const auto parts = [&](const QByteArray &sheet, const QByteArray &sst) {
            QHash<QString, QByteArray> map;
            for (const auto &[name, bytes] : WorkbookFiles::XlsxParts({{QStringLiteral("S"), sheet}}, sst, styles))
                map.insert(name, bytes);
            return map;
        };
        platform::XlsxReader reader;
        quickOk = reader.readParts(parts(sheetXml, strings), &quick);
        quickError = reader.errorString();
        generalOk = reader.readParts(parts(withDocumentType(sheetXml), withDocumentType(strings)), &general);
        generalError = reader.errorString();
    }

    void expectSame(const std::string &why) const
    {
        ASSERT_EQ(quickOk, generalOk) << why << ": " << quickError.toStdString() << generalError.toStdString();
        // The place of an XML error moves with the declaration put in.
        static const QRegularExpression place(QStringLiteral("第\\d+行第\\d+列"));
        EXPECT_EQ(QString(quickError).remove(place), QString(generalError).remove(place)) << why;
        ASSERT_EQ(quick.rowCount(), general.rowCount()) << why;
        ASSERT_EQ(quick.columnCount(), general.columnCount()) << why;
        for (int r = 1; r <= quick.rowCount(); ++r) {
            for (int c = 1; c <= quick.columnCount(); ++c) {
                const WorkbookCell &a = quick.cell(r, c), &b = general.cell(r, c);
                EXPECT_EQ(a.kind, b.kind) << why << " at " << r << "," << c;
                EXPECT_EQ(std::bit_cast<quint64>(a.number), std::bit_cast<quint64>(b.number))
                    << why << " at " << r << "," << c << ": " << a.number << " " << b.number;
                EXPECT_EQ(a.text, b.text) << why << " at " << r << "," << c;
            }
        }
    }
};

TEST_F(WorkbookReaderTest, PlainPartsReadAsTheGeneralReaderReadsThem)
{
    const QByteArray strings
        = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst "
          "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"6\" uniqueCount=\"6\">"
          "<si><t>姓名</t></si><si><r><rPr><b/></rPr><t>王</t></r><r><t>小明</t></r><rPh sb=\"0\" eb=\"1\"><t>おう</t>"
          "</rPh></si><si><t>第一行_x000D_第二行</t></si><si><t xml:space=\"preserve\"> A&amp;B "
          "&#20013;&#x4E2D;\r\nC</t>"
          "</si><!-- an empty item next --><si><t/></si><si><t>末</t></si></sst>";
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
    EXPECT_EQ(quick.text(3, 3), "7");
    EXPECT_EQ(quick.text(3, 6), "1900-03-01");
    EXPECT_EQ(quick.text(5, 2), "4") << "prefixed elements";
    EXPECT_EQ(quick.text(6, 1), "末");
    EXPECT_EQ(quick.rowCount(), 6);
    EXPECT_EQ(quick.columnCount(), 10);

    // Forms the quick scan leaves to the general way, alone in a sheet each, and values
    // it refuses: the same sheet or the same message either way.
    const char *const values[] = {" 5 ", "+1", ".5", "1.", "-0", "1e400", "4.9E-324", "1e-400", "0x10", "abc", "1,5",
        "\xEF\xBB\xBF"
        "1"};
    for (const char *value : values) {
        const QByteArray cell = QByteArray("<row r=\"1\"><c r=\"A1\"><v>") + value + "</v></c></row>";
        ReadBothWays(WorkbookFiles::SheetXml(cell), strings, kStyles).expectSame(value);
    }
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

TEST_F(WorkbookReaderTest, DatesOfThe1904SystemAndAnActiveTabOutOfRange)
{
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
    QByteArray flipped = bytes;
    // A byte in the middle of the archive: inside some member's deflated data.
    flipped[flipped.size() / 3] = char(flipped[flipped.size() / 3] ^ 0x55);

    const QByteArray oneRow = WorkbookFiles::SheetXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>3</v></c></row>");
    struct Case
    {
        const char *why;
        QByteArray bytes;
        const char *expected;
    };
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
        sheet.setCell(1, 1, {Kind::Text, 0, QStringLiteral("old")});
        EXPECT_FALSE(read(write(QStringLiteral("bad.xlsx"), c.bytes))) << c.why;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.expected))) << c.why << ": " << error.toStdString();
        EXPECT_EQ(sheet.rowCount(), 0) << c.why << ": nothing half read";
    }
    EXPECT_FALSE(read(dir.filePath(QStringLiteral("absent.xlsx"))));
    EXPECT_TRUE(error.contains(QStringLiteral("无法打开")));
}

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

    ASSERT_TRUE(read(dataFile(QStringLiteral("workbook-second-active.xls")))) << error.toStdString();
    EXPECT_EQ(sheet.name, "其他");
    EXPECT_EQ(sheet.text(1, 1), "别的表");
    EXPECT_EQ(sheet.rowCount(), 1);

    QByteArray cut;
    QFile xls(dataFile(QStringLiteral("workbook.xls")));
    ASSERT_TRUE(xls.open(QIODevice::ReadOnly));
    cut = xls.read(1024);
    EXPECT_FALSE(read(write(QStringLiteral("cut.xls"), cut)));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(sheet.rowCount(), 0);
}
