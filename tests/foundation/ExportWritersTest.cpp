/*
 * Writes the same small tables in every grid format and reads the files back with independent
 * readers, mostly Python scripts run through the fixture's dump(). goodsGrid() supplies the shared
 * table, and cellTexts() flattens a JSON row to strings so that it can be compared with a texts()
 * list. Other tests cover what a small table cannot reach: row limits, long string tables, large
 * streams, stopped exports and failed writes. The last test writes a data set and a copy of its
 * values, and expects the same content from both. Each test works in a temporary folder of its
 * own.
 */
#include "foundation/CompoundFile.h"
#include "foundation/ExportWriters.h"
#include "platform/MemDataSet.h"
#include "platform/ZipReader.h"

#include "tests/support/PythonReader.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using platform::Value;

namespace {

// Each cell as a text: null as <null>, numbers shortest, booleans true/false.
QStringList cellTexts(const QJsonValue &row)
{
    // JSON keeps no difference between 12 and 12.0, so both come out as "12"; 15 digits are enough
    // to give 1234.5 back without rounding noise.
    QStringList out;
    for (const QJsonValue &v : row.toArray()) {
        if (v.isNull())
            out << QStringLiteral("<null>");
        else if (v.isBool())
            out << (v.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        else if (v.isDouble())
            out << QString::number(v.toDouble(), 'g', 15);
        else
            out << v.toString();
    }
    return out;
}

// Decodes the literals as UTF-8, so the Chinese expectations rely on the compiler storing narrow
// strings in that encoding.
QStringList texts(std::initializer_list<const char *> items)
{
    QStringList out;
    for (const char *s : items)
        out << QString::fromUtf8(s);
    return out;
}

// A grid of a group with two goods and a footer: Chinese text, a quoted and escaped
// name, a number format, dates, nulls, a check box, a picture and a hidden column.
ExportTable goodsGrid()
{
    ExportTable t;
    ExportColumn memo {QStringLiteral("备注"), QStringLiteral("MEMO")};
    memo.visible = false;
    // Values in addRow and addFooter are matched to these columns by position, and the hidden
    // column still takes its place: eight values a row, with the hidden one at index 6.
    t.setColumns({
        {QStringLiteral("名称"), QStringLiteral("NAME"), ExportKind::Text, QString(), 140},
        {QStringLiteral("数量"), QStringLiteral("QTY"), ExportKind::Integer},
        {QStringLiteral("金额"), QStringLiteral("AMOUNT"), ExportKind::Float, QStringLiteral("#,##0.00")},
        {QStringLiteral("日期"), QStringLiteral("BDATE"), ExportKind::Date},
        {QStringLiteral("时间"), QStringLiteral("STAMP"), ExportKind::DateTime, QStringLiteral("yyyy-mm-dd hh:nn")},
        {QStringLiteral("有效"), QStringLiteral("VALID"), ExportKind::Boolean},
        memo,
        {QStringLiteral("图片"), QStringLiteral("PIC"), ExportKind::Blob},
    });
    t.addGroup(0, QStringLiteral("分类 : 饮料"));
    t.addRow({Value(QStringLiteral("可口可乐")), Value(12), Value(1234.5), Value(QDate(2024, 1, 5)),
        Value(QDateTime(QDate(2024, 1, 5), QTime(13, 20))), Value(true), Value(QStringLiteral("隐藏")),
        Value(QByteArray("\x01\x02"))});
    t.addRow({Value(QStringLiteral("雪碧 \"特饮\" <&>")), Value::null(), Value(-0.5), Value::null(), Value::null(),
        Value(false), Value::null(), Value::null()});
    t.addFooter({Value(QStringLiteral("记录数：2")), Value(12), Value(1234.0), Value::null(), Value::null(),
        Value::null(), Value::null(), Value::null()});
    return t;
}

// A source of many empty rows, to reach the sheets' row limits without writing them.
class HugeSource : public ExportSource
{
public:
    explicit HugeSource(qint64 rows)
        : m_rows(rows)
    { }
    QList<ExportColumn> columns() const override { return {{QStringLiteral("A"), QStringLiteral("A")}}; }
    qint64 rowCount() const override { return m_rows; }
    // assign() replaces whatever the reused row held, so each row has exactly one null cell
    // however often the same ExportRow is passed in.
    void readRow(qint64, ExportRow &out) const override { out.values.assign(1, Value::null()); }

private:
    qint64 m_rows;
};

class ExportWritersTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // The file path reaches the script as sys.argv[1]. A failed run is reported with EXPECT
    // because gtest's ASSERT macros return without a value and cannot be used in a function that
    // returns one; the caller then goes on with an empty object.
    QJsonObject dump(const QString &script, const QString &file)
    {
        QString error;
        const QJsonDocument doc = RunPythonJson(script, {file}, &error);
        EXPECT_FALSE(doc.isNull()) << error.toStdString();
        return doc.object();
    }
    // A file that cannot be opened reads as empty, so comparing two results proves something only
    // once both writes are known to have succeeded.
    static QByteArray readAll(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // gtest builds a new fixture for each test, so the folder starts empty and is removed
    // afterwards. The tests that count files depend on that.
    QTemporaryDir m_dir;
};

// The captions of goodsGrid() without the hidden 备注: seven of its eight columns.
const QStringList kHeader = texts({"名称", "数量", "金额", "日期", "时间", "有效", "图片"});

} // namespace

TEST_F(ExportWritersTest, GridXlsxHoldsTypedCellsFormatsAndGroups)
{
    const QString file = path(QStringLiteral("goods.xlsx"));
    const ExportOutcome out = WriteGridXlsx(goodsGrid(), file);
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    const QJsonObject sheet = dump(XlsxDumpScript(), file)[QStringLiteral("sheets")].toArray()[0].toObject();
    const QJsonArray rows = sheet[QStringLiteral("rows")].toArray();
    // One caption row, one group row, two data rows and the footer.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(cellTexts(rows[0]), kHeader) << "the hidden column is left out";
    EXPECT_EQ(cellTexts(rows[1]).first(), QStringLiteral("分类 : 饮料"));
    // The cells keep their types: the amount is the number 1234.5 rather than the shown
    // "1,234.50", the date reads back as midnight, and the check box is a real boolean. The
    // picture is replaced by a placeholder text.
    EXPECT_EQ(cellTexts(rows[2]),
        texts({"可口可乐", "12", "1234.5", "2024-01-05T00:00:00", "2024-01-05T13:20:00", "true", "二进制数据"}));
    EXPECT_EQ(
        cellTexts(rows[3]), texts({"雪碧 \"特饮\" <&>", "<null>", "-0.5", "<null>", "<null>", "false", "<null>"}));
    EXPECT_EQ(cellTexts(rows[4]).mid(0, 3), texts({"记录数：2", "12", "1234"}));
    // Row 2 is the first data row, after captions and group. Columns 2 to 4 are amount, date and
    // time; the date has no format of its own and gets the default, and nn in the time format
    // turns into mm.
    const QStringList formats = cellTexts(sheet[QStringLiteral("formats")].toArray()[2]);
    EXPECT_EQ(formats.mid(2, 3), texts({"#,##0.00", "yyyy-mm-dd", "yyyy-mm-dd hh:mm"}));
    EXPECT_NEAR(sheet[QStringLiteral("widths")].toArray()[0].toDouble(), 20.0, 1.0) << "140 pixels";
}

TEST_F(ExportWritersTest, FormattedXlsxUsesSongTiBordersAndWidthsFromTheData)
{
    const QString file = path(QStringLiteral("formatted.xlsx"));
    ASSERT_TRUE(WriteFormattedXlsx(goodsGrid(), file).ok);
    const QJsonObject sheet = dump(XlsxDumpScript(), file)[QStringLiteral("sheets")].toArray()[0].toObject();
    const QJsonArray rows = sheet[QStringLiteral("rows")].toArray();
    ASSERT_EQ(rows.size(), 3) << "captions and the two data rows; no group or footer rows";
    EXPECT_EQ(cellTexts(rows[0]), kHeader);
    EXPECT_EQ(cellTexts(rows[1]).first(), QStringLiteral("可口可乐"));
    for (const QJsonValue &font : sheet[QStringLiteral("fonts")].toArray()[0].toArray())
        EXPECT_EQ(cellTexts(font), texts({"宋体", "9", "false"}));
    // Row 2 here is the second data row, which holds the nulls; all seven visible columns need a
    // border, including the cells with no value.
    EXPECT_EQ(cellTexts(sheet[QStringLiteral("borders")].toArray()[2]), QStringList(7, QStringLiteral("thin")))
        << "nulls keep their borders";
    const QJsonArray widths = sheet[QStringLiteral("widths")].toArray();
    // "雪碧 "特饮" <&>" is 15 cells wide (CJK counts two), "名称" only 4.
    EXPECT_NEAR(widths[0].toDouble(), 17.0, 1.0);
    // "数量" and its only number, "12", are short, so a column sized from its data must be narrower
    // than the name column.
    EXPECT_LT(widths[1].toDouble(), widths[0].toDouble());
}

TEST_F(ExportWritersTest, SheetsXlsxSplitsAtTheLimitWithTextColumnsAndBlobs)
{
    ExportTable t;
    ExportColumn hidden {QStringLiteral("备注"), QStringLiteral("MEMO")};
    hidden.visible = false;
    t.setColumns({{QStringLiteral("名称"), QStringLiteral("NAME")},
        {QStringLiteral("数量"), QStringLiteral("QTY"), ExportKind::Integer},
        {QStringLiteral("时间"), QStringLiteral("STAMP"), ExportKind::DateTime},
        {QStringLiteral("图片"), QStringLiteral("PIC"), ExportKind::Blob}, hidden});
    for (int i = 1; i <= 5; ++i) {
        t.addRow({Value(QStringLiteral("00%1").arg(i)), Value(i), Value(QDateTime(QDate(2024, 1, i), QTime(8, 0))),
            Value(QByteArray("x")), Value(QStringLiteral("备%1").arg(i))});
    }
    SheetExportOptions options;
    // A colon is not allowed in a worksheet name, so it is dropped, and each sheet gets a running
    // number: "销售明细1" to "销售明细3".
    options.sheetName = QStringLiteral("销售:明细");
    // The limit counts data rows, and each sheet repeats the header: five rows split into 2, 2 and
    // 1, which gives sheets of 3, 3 and 2 rows.
    options.maxRows = 2;
    // One flag for each column by position, the hidden one included, since this export writes
    // hidden columns too.
    options.textColumns = {true, false, true, false, true};
    QList<qint64> progress;
    options.progress = [&progress](qint64 done) {
        progress << done;
        return true;
    };
    const QString file = path(QStringLiteral("sheets.xlsx"));
    ASSERT_TRUE(WriteSheetsXlsx(t, file, options).ok);
    // The count runs on over the sheet breaks and does not start again at 1.
    EXPECT_EQ(progress, (QList<qint64> {1, 2, 3, 4, 5}));

    const QJsonArray sheets = dump(XlsxDumpScript(), file)[QStringLiteral("sheets")].toArray();
    ASSERT_EQ(sheets.size(), 3);
    const int expectedRows[] = {3, 3, 2};
    for (int s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        const QJsonObject sheet = sheets[s].toObject();
        EXPECT_EQ(sheet[QStringLiteral("name")].toString(), QStringLiteral("销售明细%1").arg(s + 1));
        const QJsonArray rows = sheet[QStringLiteral("rows")].toArray();
        EXPECT_EQ(rows.size(), expectedRows[s]);
        EXPECT_EQ(cellTexts(rows[0]), texts({"名称", "数量", "时间", "图片", "备注"})) << "hidden columns too";
        EXPECT_EQ(cellTexts(sheet[QStringLiteral("fonts")].toArray()[0].toArray()[0])[2], QStringLiteral("true"));
    }
    const QJsonObject third = sheets[2].toObject();
    // The third sheet holds only row 5. Its time column is flagged as text, so the cell is the
    // string "2024-01-05 08:00:00" and not a date serial; the quantity is not flagged and stays a
    // number.
    EXPECT_EQ(cellTexts(third[QStringLiteral("rows")].toArray()[1]),
        texts({"005", "5", "2024-01-05 08:00:00", "二进制数据", "备5"}))
        << "texts stay texts: 005 keeps its zeros";
    // "@" is the spreadsheet's text format. Without it on the flagged columns, editing a cell such
    // as 005 could turn it into a number.
    EXPECT_EQ(cellTexts(third[QStringLiteral("formats")].toArray()[1]).mid(0, 3), texts({"@", "General", "@"}));
}

TEST_F(ExportWritersTest, SheetsXlsxOfNoRowsHoldsTheHeaderAndAStopWritesNothing)
{
    ExportTable empty;
    empty.setColumns({{QStringLiteral("名称"), QStringLiteral("NAME")}});
    SheetExportOptions options;
    options.sheetName = QStringLiteral("表");
    const QString file = path(QStringLiteral("empty.xlsx"));
    ASSERT_TRUE(WriteSheetsXlsx(empty, file, options).ok);
    const QJsonArray sheets = dump(XlsxDumpScript(), file)[QStringLiteral("sheets")].toArray();
    // Splitting by rows must still give one sheet when there are none, and that sheet holds the
    // caption row alone.
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0].toObject()[QStringLiteral("rows")].toArray().size(), 1);

    const QString kept = path(QStringLiteral("kept.xlsx"));
    {
        // The inner scope closes the file, so "old" is on disk before the export is pointed at the
        // same path.
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // Returns false as soon as the count reaches 2, which stops the export partway through, after
    // the first row has been accepted.
    options.progress = [](qint64 done) { return done < 2; };
    const ExportOutcome out = WriteSheetsXlsx(goodsGrid(), kept, options);
    EXPECT_FALSE(out.ok);
    // A stop counts as not ok, and this flag is what tells it apart from a failure.
    EXPECT_TRUE(out.stopped);
    EXPECT_EQ(readAll(kept), QByteArray("old")) << "a stopped export leaves the old file";
    // The two files are empty.xlsx and kept.xlsx. Hidden entries are listed as well, so a leftover
    // temporary file with a dotted name would be counted.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "and no temporary file";
}

TEST_F(ExportWritersTest, GridXlsReadsBackWithXlrd)
{
    const QString file = path(QStringLiteral("goods.xls"));
    const ExportOutcome out = WriteGridXls(goodsGrid(), file);
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    const QJsonArray rows = dump(XlsDumpScript(), file)[QStringLiteral("sheets")]
                                .toArray()[0]
                                .toObject()[QStringLiteral("rows")]
                                .toArray();
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(cellTexts(rows[0]), kHeader);
    EXPECT_EQ(cellTexts(rows[1]).first(), QStringLiteral("分类 : 饮料"));
    // The same texts as in the xlsx test: both workbook formats have to carry the same types and
    // values for one grid.
    EXPECT_EQ(cellTexts(rows[2]),
        texts({"可口可乐", "12", "1234.5", "2024-01-05T00:00:00", "2024-01-05T13:20:00", "true", "二进制数据"}));
    EXPECT_EQ(
        cellTexts(rows[3]), texts({"雪碧 \"特饮\" <&>", "<null>", "-0.5", "<null>", "<null>", "false", "<null>"}));
    EXPECT_EQ(cellTexts(rows[4]).mid(0, 3), texts({"记录数：2", "12", "1234"}));
}

TEST_F(ExportWritersTest, XlsSharedStringsGoOnInContinueRecords)
{
    // 3000 different 30-character texts: the string table spans a dozen records and
    // some texts are split between two of them.
    ExportTable t;
    t.setColumns({{QStringLiteral("文本"), QStringLiteral("T")}});
    for (int i = 0; i < 3000; ++i)
        t.addRow({Value(QStringLiteral("商品名称%1").arg(i, 26, 10, QLatin1Char('0')))});
    const QString file = path(QStringLiteral("many.xls"));
    ASSERT_TRUE(WriteGridXls(t, file).ok);
    const QJsonArray rows = dump(XlsDumpScript(), file)[QStringLiteral("sheets")]
                                .toArray()[0]
                                .toObject()[QStringLiteral("rows")]
                                .toArray();
    ASSERT_EQ(rows.size(), 3001);
    // Samples the first and last texts and some in between; i + 1 skips the caption row. An error
    // in carrying a text over a record break would also shift the texts after it.
    for (int i : {0, 272, 273, 1500, 2999})
        EXPECT_EQ(cellTexts(rows[i + 1]).first(), QStringLiteral("商品名称%1").arg(i, 26, 10, QLatin1Char('0')));
}

TEST_F(ExportWritersTest, CompoundFileCarriesALargeStreamThroughTheExtraAllocationSectors)
{
    // 8 MiB needs 129 allocation sectors: more than the header lists.
    QByteArray stream(8 << 20, '\0');
    for (int i = 0; i < stream.size(); ++i)
        stream[i] = char((i * 7) % 251);
    const QString file = path(QStringLiteral("big.cfb"));
    {
        // The scope closes the file and flushes it before the script opens it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(WriteCompoundFile(f, QStringLiteral("Workbook"), stream));
    }
    const QString script = QStringLiteral(R"(
import sys, json, hashlib, xlrd.compdoc as cd
doc = cd.CompDoc(open(sys.argv[1], 'rb').read(), logfile=open('/dev/null', 'w'))
s = doc.get_named_stream('Workbook')
print(json.dumps({"size": len(s), "md5": hashlib.md5(s).hexdigest()}))
)");
    const QJsonObject got = dump(script, file);
    // Length and hash are compared instead of the content, which keeps 8 MiB of data out of the
    // JSON.
    EXPECT_EQ(got[QStringLiteral("size")].toInt(), stream.size());
    EXPECT_EQ(got[QStringLiteral("md5")].toString(),
        QString::fromLatin1(QCryptographicHash::hash(stream, QCryptographicHash::Md5).toHex()));
}

TEST_F(ExportWritersTest, TextFileIsTabSeparatedUtf8WithShownTexts)
{
    const QString file = path(QStringLiteral("goods.txt"));
    ASSERT_TRUE(WriteGridText(goodsGrid(), file).ok);
    // The file starts with a byte order mark and ends its lines with CR LF. Unlike the workbooks
    // it holds the shown texts: "1,234.50", "是", and an empty field for a null. The group line is
    // one text without padding tabs, while data and footer lines keep their trailing empty fields.
    // Quotes in a name are written as they are.
    const QByteArray expected
        = QStringLiteral("\uFEFF名称\t数量\t金额\t日期\t时间\t有效\t图片\r\n"
                         "分类 : 饮料\r\n"
                         "可口可乐\t12\t1,234.50\t2024-01-05\t2024-01-05 13:20\t是\t二进制数据\r\n"
                         "雪碧 \"特饮\" <&>\t\t-0.50\t\t\t否\t\r\n"
                         "记录数：2\t12\t1,234.00\t\t\t\t\r\n")
              .toUtf8();
    EXPECT_EQ(readAll(file), expected);
}

TEST_F(ExportWritersTest, XmlAndHtmlParseBackWithTheirValues)
{
    const QString xmlFile = path(QStringLiteral("goods.xml"));
    ASSERT_TRUE(WriteGridXml(goodsGrid(), xmlFile).ok);
    // ElementTree gives None for an element with no text, the same as a null would look in the
    // JSON. The script therefore turns it into '' and returns None only for cells marked null="1",
    // which keeps empty and null apart.
    const QString xmlScript = QStringLiteral(R"(
import sys, json, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
cols = [[c.get('field'), c.get('kind'), c.text] for c in root.find('columns')]
rows = []
for r in root.find('rows'):
    if r.tag == 'group':
        rows.append(['group', r.get('level'), r.text])
    else:
        rows.append([r.tag] + [None if c.get('null') == '1' else (c.text or '') for c in r])
print(json.dumps({"columns": cols, "rows": rows}))
)");
    const QJsonObject xml = dump(xmlScript, xmlFile);
    const QJsonArray columns = xml[QStringLiteral("columns")].toArray();
    ASSERT_EQ(columns.size(), 7);
    EXPECT_EQ(cellTexts(columns[4]), texts({"STAMP", "datetime", "时间"}));
    const QJsonArray xmlRows = xml[QStringLiteral("rows")].toArray();
    // The captions are in their own columns element, so the rows are the group, two data rows and
    // the footer.
    ASSERT_EQ(xmlRows.size(), 4);
    EXPECT_EQ(cellTexts(xmlRows[0]), texts({"group", "0", "分类 : 饮料"}));
    // XML carries plain values rather than the column's display format: 1234.5 without grouping,
    // the time with its seconds, and 1 or 0 for the check box.
    EXPECT_EQ(cellTexts(xmlRows[1]),
        texts({"row", "可口可乐", "12", "1234.5", "2024-01-05", "2024-01-05 13:20:00", "1", "二进制数据"}));
    EXPECT_EQ(cellTexts(xmlRows[2]),
        texts({"row", "雪碧 \"特饮\" <&>", "<null>", "-0.5", "<null>", "<null>", "0", "<null>"}));
    EXPECT_EQ(cellTexts(xmlRows[3])[0], QStringLiteral("footer"));

    const QString htmlFile = path(QStringLiteral("goods.html"));
    // The ampersand in the title has to be escaped in the file; the parser turns it back, so the
    // title must read the same as it went in.
    ASSERT_TRUE(WriteGridHtml(goodsGrid(), htmlFile, QStringLiteral("商品 & 库存")).ok);
    // The parser may deliver one text in several pieces, so the script appends to the current
    // cell. It collects th and td alike, which makes the captions row 0.
    const QString htmlScript = QStringLiteral(R"(
import sys, json
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(self):
        super().__init__(); self.rows = []; self.cell = None; self.title = ''; self.in_title = False
    def handle_starttag(self, tag, attrs):
        if tag == 'tr': self.rows.append([])
        if tag in ('td', 'th'): self.cell = ''
        if tag == 'title': self.in_title = True
    def handle_endtag(self, tag):
        if tag in ('td', 'th'): self.rows[-1].append(self.cell); self.cell = None
        if tag == 'title': self.in_title = False
    def handle_data(self, data):
        if self.cell is not None: self.cell += data
        if self.in_title: self.title += data
p = P(); p.feed(open(sys.argv[1], encoding='utf-8').read())
print(json.dumps({"title": p.title, "rows": p.rows}))
)");
    const QJsonObject html = dump(htmlScript, htmlFile);
    EXPECT_EQ(html[QStringLiteral("title")].toString(), QStringLiteral("商品 & 库存"));
    const QJsonArray htmlRows = html[QStringLiteral("rows")].toArray();
    ASSERT_EQ(htmlRows.size(), 5);
    EXPECT_EQ(cellTexts(htmlRows[0]), kHeader);
    // The group is a single cell in its row, not one cell with empty ones after it.
    EXPECT_EQ(cellTexts(htmlRows[1]), texts({"分类 : 饮料"}));
    EXPECT_EQ(cellTexts(htmlRows[2]),
        texts({"可口可乐", "12", "1,234.50", "2024-01-05", "2024-01-05 13:20", "是", "二进制数据"}));
    // The escaped name comes back whole, and nulls are empty cells, so in HTML a null and an empty
    // text look alike.
    EXPECT_EQ(cellTexts(htmlRows[3]), texts({"雪碧 \"特饮\" <&>", "", "-0.50", "", "", "否", ""}));
}

// The XML goes to the file a mebibyte at a time: every piece carries on where the last ended.
TEST_F(ExportWritersTest, XmlPastAMebibyteParsesBackWhole)
{
    ExportTable t;
    t.setColumns({{QStringLiteral("备注"), QStringLiteral("MEMO")}});
    // Each text holds 200 characters of three UTF-8 bytes, so 4000 rows come to over 2.4 million
    // bytes. That is past the two mebibytes checked below, and the output has to cross at least
    // two piece boundaries.
    const int rows = 4000;
    for (int i = 0; i < rows; ++i)
        t.addRow({Value(QStringLiteral("%1 ").arg(i) + QString(200, QChar(0x6C49)))});
    const QString file = path(QStringLiteral("big.xml"));
    ASSERT_TRUE(WriteGridXml(t, file).ok);
    const QByteArray bytes = readAll(file);
    ASSERT_GT(bytes.size(), 2 << 20);
    QXmlStreamReader xml(bytes);
    int read = 0;
    QString last;
    while (!xml.atEnd()) {
        // Each cell is a c element and there is one column, so the cells read must equal the rows
        // written; a lost or doubled piece would break the count or the parse.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("c")) {
            last = xml.readElementText();
            ++read;
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " at " << xml.characterOffset();
    EXPECT_EQ(read, rows);
    EXPECT_EQ(last, QStringLiteral("%1 ").arg(rows - 1) + QString(200, QChar(0x6C49)));
}

TEST_F(ExportWritersTest, SheetLimitsAndUnwritableFoldersFailWithoutAFile)
{
    struct Case
    {
        const char *why;
        std::function<ExportOutcome(const QString &)> write;
    };
    // One row more than fits: an xls sheet has 65536 rows and the header takes one, and the xlsx
    // sheet of 1048576 rows is overfilled in the same way.
    const HugeSource xlsTooLong(65536);
    const HugeSource xlsxTooLong(1048576);
    const ExportTable goods = goodsGrid();
    const Case cases[] = {
        {"xls holds 65,535 rows under its header", [&](const QString &p) { return WriteGridXls(xlsTooLong, p); }},
        {"xlsx holds 1,048,575 rows under its header", [&](const QString &p) { return WriteGridXlsx(xlsxTooLong, p); }},
        {"a missing folder",
            [&](const QString &p) { return WriteGridText(goods, p + QStringLiteral("/no/such.txt")); }},
        {"a missing folder",
            [&](const QString &p) { return WriteGridXlsx(goods, p + QStringLiteral("/no/such.xlsx")); }},
    };
    for (const Case &c : cases) {
        const QString file = path(QStringLiteral("limit"));
        const ExportOutcome out = c.write(file);
        EXPECT_FALSE(out.ok) << c.why;
        EXPECT_FALSE(out.error.isEmpty()) << c.why;
        // Nothing may be left behind, neither a partial nor a hidden temporary file. The folder is
        // shared by all cases, so a leftover from one case would fail the later ones too.
        EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << c.why;
    }
}

// The exports of a data set write its texts as the UTF-8 the set holds; the files are the
// bytes the same rows write when every cell is read as its value: plain, Chinese and
// supplementary texts, a leading U+FEFF, bytes that are not UTF-8 (read as valueAt reads
// them), empty and null texts, the characters each format escapes, texts at and past a
// worksheet cell's length, numbers and dates, and a row being edited.
TEST_F(ExportWritersTest, DataSetTextsWriteTheBytesTheirValuesWrite)
{
    using platform::FieldType;
    const QString han(QStringLiteral("汉"));
    // The order matters, as the checks below pick rows by index: 0 is plain, 4 is not UTF-8, 6 is
    // empty and 7 is null. The last two texts put the cell limit of 32767 UTF-16 units next to a
    // surrogate pair: 16384 pairs are 32768 units, so the limit falls inside the last pair, and in
    // the repeated "x𠀀" it falls between the x and its pair. One literal is split so that its c is
    // not taken as part of the hex escape.
    const std::vector<Value> texts {"ABC-001", QStringLiteral("可口可乐 雪碧"), QStringLiteral("𠀀𝄞x"),
        QStringLiteral("\uFEFF前导"), QByteArray("a\xC3(b\xFF"),
        QByteArray("\xEF\xBB\xBF"
                   "c\xFF"),
        "", Value::null(), "tab\there\r\nline\rcr", "<b>&\"q\"</b> 'x'", "_x0041_ and _x12_ _x00e9_ _",
        QString::fromUtf8("a\0b", 3), QStringLiteral("\uFFFE\uFFFF\u0001ctl"), "12.5", han.repeated(20000),
        han.repeated(33000), QString(32767, QLatin1Char('b')), QString(40000, QLatin1Char('a')),
        QStringLiteral("𠀀").repeated(16384), QStringLiteral("x𠀀").repeated(10923)};
    const int n = int(texts.size());
    platform::MemDataSet ds;
    ds.setFields({{"CODE", FieldType::String, 100000}, {"NAME", FieldType::WideString, 100000},
        {"NOTE", FieldType::Memo}, {"QTY", FieldType::Integer}, {"AMOUNT", FieldType::Currency},
        {"AT", FieldType::DateTime}, {"DAY", FieldType::Date}, {"PIC", FieldType::Blob}});
    // The list is rotated by one for each text field, so every text passes through CODE, NAME and
    // NOTE, which have different field types. Row 6, for example, gets the empty text, the null
    // and the text with tabs and line breaks.
    for (int i = 0; i < n; ++i) {
        ds.appendLoaded({texts[size_t(i)], texts[size_t((i + 1) % n)], texts[size_t((i + 2) % n)],
            i % 5 == 4 ? Value::null() : Value(i * 7 - 3), Value(i * 1.25 - 3),
            Value(QDateTime(QDate(2024, 1, 1 + i), QTime(i % 24, 30))),
            i % 3 ? Value(QDate(2023, 12, 1 + i)) : Value::null(),
            i % 4 ? Value::null() : Value(QByteArray("\x01\x02"))});
    }
    ds.open();
    // Row 3 stays in edit mode, with no post, while all files are written, so both sources have to
    // show the unsaved name and not the stored one.
    ds.setRecNo(3);
    ASSERT_TRUE(ds.edit());
    ASSERT_TRUE(ds.setValue("NAME", QStringLiteral("编辑中 <未存>")));

    ExportColumn hidden {QStringLiteral("隐藏"), QStringLiteral("NOTE")};
    hidden.visible = false;
    ExportColumn looked {QStringLiteral("查找"), QStringLiteral("CODE")};
    looked.lookup = [](const Value &key) { return Value(QStringLiteral("名:") + key.toString().left(8)); };
    // CODE appears again as a number column and NAME as a picture column, so texts are also
    // written through kinds that do not match them. The hidden column is index 10 and the lookup
    // index 11.
    const QList<ExportColumn> columns {{QStringLiteral("编码"), QStringLiteral("CODE")},
        {QStringLiteral("名称"), QStringLiteral("NAME"), ExportKind::Text, QString(), 120},
        {QStringLiteral("备注"), QStringLiteral("NOTE")},
        {QStringLiteral("数量"), QStringLiteral("QTY"), ExportKind::Integer, QStringLiteral("#,##0")},
        {QStringLiteral("金额"), QStringLiteral("AMOUNT"), ExportKind::Float, QStringLiteral("#,##0.00")},
        {QStringLiteral("时间"), QStringLiteral("AT"), ExportKind::DateTime, QStringLiteral("yyyy-mm-dd hh:nn")},
        {QStringLiteral("日期"), QStringLiteral("DAY"), ExportKind::Date},
        {QStringLiteral("图片"), QStringLiteral("PIC"), ExportKind::Blob},
        {QStringLiteral("编码数"), QStringLiteral("CODE"), ExportKind::Float, QStringLiteral("0.00")},
        {QStringLiteral("名称图"), QStringLiteral("NAME"), ExportKind::Blob}, hidden, looked};
    const DataSetExportSource stored(&ds, columns);
    // The same rows with every cell read as its value.
    ExportTable read;
    read.setColumns(columns);
    ExportRow row;
    // Without utf8Texts set, the source fills only the values and leaves texts empty, so this copy
    // can have no stored bytes to fall back on.
    for (qint64 i = 0; i < stored.rowCount(); ++i) {
        stored.readRow(i, row);
        ASSERT_TRUE(row.texts.empty());
        read.addRow(row.values);
    }

    // The texts go as they are stored; the ones that are not UTF-8 as valueAt reads them.
    row.utf8Texts = true;
    stored.readRow(0, row);
    // A null pointer means that the cell has to be taken from row.values instead. That holds for
    // lookups, numbers, nulls and bytes that are not valid UTF-8.
    ASSERT_NE(ExportUtf8Text(row, 0), nullptr);
    EXPECT_EQ(*ExportUtf8Text(row, 0), "ABC-001");
    EXPECT_EQ(ExportUtf8Text(row, 11), nullptr) << "a lookup column";
    EXPECT_EQ(ExportUtf8Text(row, 3), nullptr) << "a number";
    stored.readRow(4, row);
    EXPECT_EQ(ExportUtf8Text(row, 0), nullptr) << "not UTF-8";
    EXPECT_EQ(row.values[0].toString(), ds.valueAt(4, 0).toString());
    stored.readRow(6, row);
    // Row 6 holds the empty text in CODE and the null in NAME. An empty text gives a pointer to an
    // empty array, a null gives no pointer, and a writer that mixed them up would lose the
    // difference XML keeps.
    ASSERT_NE(ExportUtf8Text(row, 0), nullptr) << "an empty text";
    EXPECT_TRUE(ExportUtf8Text(row, 0)->isEmpty());
    EXPECT_EQ(ExportUtf8Text(row, 1), nullptr) << "a null";
    EXPECT_TRUE(row.values[1].isNull());

    SheetExportOptions sheets;
    sheets.sheetName = QStringLiteral("明细");
    // Twenty rows at seven a sheet make sheets of 7, 7 and 6 rows, so the comparison also crosses
    // sheet breaks.
    sheets.maxRows = 7;
    // Six flags for twelve columns: the columns from index 6 on have no entry of their own.
    sheets.textColumns = {false, true, false, true, false, true};
    struct Format
    {
        const char *name;
        std::function<ExportOutcome(const ExportSource &, const QString &)> write;
        bool zip;
    };
    const Format formats[] = {
        {"grid.txt", WriteGridText, false},
        {"grid.html", [](const ExportSource &s, const QString &p) { return WriteGridHtml(s, p, "明细 <1>"); }, false},
        {"grid.xml", WriteGridXml, false},
        {"grid.xls", WriteGridXls, false},
        {"grid.xlsx", WriteGridXlsx, true},
        {"formatted.xlsx", WriteFormattedXlsx, true},
        {"sheets.xlsx", [&](const ExportSource &s, const QString &p) { return WriteSheetsXlsx(s, p, sheets); }, true},
    };
    for (const Format &f : formats) {
        const QString fromStored = path(QStringLiteral("stored-") + f.name);
        const QString fromRead = path(QStringLiteral("read-") + f.name);
        ASSERT_TRUE(f.write(stored, fromStored).ok) << f.name;
        ASSERT_TRUE(f.write(read, fromRead).ok) << f.name;
        if (!f.zip) {
            // Comparing inside EXPECT_TRUE means a mismatch prints only the format's name and not
            // the contents of both files.
            EXPECT_TRUE(readAll(fromStored) == readAll(fromRead)) << f.name;
            continue;
        }
        // A workbook's parts compared one by one: the archive itself and the workbook's
        // properties carry the time it was written.
        platform::ZipReader a(readAll(fromStored));
        platform::ZipReader b(readAll(fromRead));
        ASSERT_TRUE(a.isOpen() && b.isOpen()) << f.name;
        // Both archives must have the same parts in the same order before the loop can look up
        // each name in both.
        ASSERT_EQ(a.names(), b.names()) << f.name;
        for (const QString &part : a.names()) {
            QByteArray x;
            QByteArray y;
            ASSERT_TRUE(a.read(part, &x) && b.read(part, &y)) << f.name << " " << part.toStdString();
            if (part == QLatin1String("docProps/core.xml")) {
                // Removes the opening tag and the time up to the next "<" for both stamps, leaving
                // the closing tag's remainder. The rest of the properties is still compared, and
                // no other part is altered.
                static const QRegularExpression stamp(QStringLiteral("<dcterms:(created|modified)[^<]*<"));
                x = QString::fromUtf8(x).remove(stamp).toUtf8();
                y = QString::fromUtf8(y).remove(stamp).toUtf8();
            }
            EXPECT_TRUE(x == y) << f.name << " " << part.toStdString();
        }
    }
}
