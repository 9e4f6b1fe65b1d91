/*
 * Exercises the workbook import from header matching to the statements sent, with a SQL double
 * answering in place of a database. A test builds a sheet in memory or reads one back from an xlsx
 * file, pairs dictionary columns with sheet headers as "column<==>header" entries and gives both
 * to the fixture's import helper. That helper runs an ExcelImporter, copies its outcome into the
 * fixture's fields and returns the recorded statements with generated IDs masked. Answers for the
 * double therefore have to be registered before the helper runs, and the outcome fields read after
 * it.
 */
#include "dictionary/ExcelImport.h"

#include "tests/dictionary/ImportTestBase.h"

#include "dictionary/DDPackage.h"
#include "foundation/AppVar.h"
#include "platform/GbkCodec.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"
#include "tests/support/WorkbookFiles.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::FieldType;
using platform::WorkbookCell;
using platform::WorkbookSheet;
using Kind = WorkbookCell::Kind;

namespace {

using ImportTest::Client;
using ImportTest::Goods;

// Sheet positions count from 1 and the lists from 0, so rows[0][0] lands in row 1, column 1, and
// the first data row is row 2. An empty {} entry still takes up its column.
WorkbookSheet sheetOf(const QList<QList<WorkbookCell>> &rows)
{
    WorkbookSheet sheet;
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c)
            sheet.setCell(r + 1, c + 1, rows[r][c]);
    }
    return sheet;
}

WorkbookCell text(const char *t)
{
    return {Kind::Text, 0, QString::fromUtf8(t)};
}

WorkbookCell number(double n)
{
    return {Kind::Number, n, {}};
}

class ExcelImportTest : public ImportTestBase
{
protected:
    void SetUp() override
    {
        ImportTestBase::SetUp();
        exec.SetConn(SQLConn);
        keys.SetConn(SQLConn);
    }

    // Runs an import of the sheet with the given entries; the statements it sent, IDs as <ID>.
    QStringList import(const QString &module, const WorkbookSheet &sheet, const QStringList &matches)
    {
        sql.clearTexts();
        ExcelImporter importer(module, GetDDColPkg(module), &exec, &keys);
        importer.onProgress = [this](int row, int percent) { progress.append({row, percent}); };
        ok = importer.run(sheet, matches);
        count = importer.importCount();
        error = importer.error();
        logPath = importer.logPath();
        // Matches a quoted GUID in upper-case hex digits. The quotes belong to the match, so an ID
        // literal becomes a bare <ID>, while values such as 'A01' stay as sent.
        static const QRegularExpression id(
            QStringLiteral("'[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}'"));
        QStringList sent;
        // Takes the text by value because replace changes it in place. Statements with other
        // beginnings are dropped, so a test that must prove nothing was sent has to read
        // sql.plainTexts() itself.
        for (QString t : sql.plainTexts()) {
            if (t.startsWith(QLatin1String("insert")) || t.startsWith(QLatin1String("update"))
                || t.startsWith(QStringLiteral("select CODE from ")))
                sent.append(t.replace(id, QStringLiteral("<ID>")));
        }
        return sent;
    }
    static std::string lines(const QStringList &texts) { return texts.join(QLatin1Char('\n')).toStdString(); }
    // Decodes the log as GBK, splits it at CRLF and cuts what stands before the first "] " of a
    // line; a later "] " inside the message is kept.
    QStringList logLines() const
    {
        QStringList lines;
        for (const QString &line : platform::FromGbk(home.readFile(QStringLiteral("导入失败行.txt")))
                                       .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            lines.append(line.section(QStringLiteral("] "), 1));
        return lines;
    }

    DBPkg exec, keys;
    // Grows with every import in a test, since the helper does not clear it.
    QList<QPair<int, int>> progress;
    bool ok = false;
    int count = 0;
    QString error, logPath;
};

} // namespace

TEST_F(ExcelImportTest, ColumnListMarksRequiredColumnsAndKeepsTheMembersBalances)
{
    QString must;
    EXPECT_EQ(ImportColumnItems(GetDDColPkg(Goods), Goods, &must),
        QStringList({"商品编码*", "商品名称*", "类别", "售价", "库存", "停用", "网址"}))
        << "ID is a system column, CREATEDATE read-only";
    // Field names of the required columns, each followed by a comma. The second call leaves
    // "NAME," alone, so the string is filled afresh and one variable can serve several modules.
    EXPECT_EQ(must, "CODE,NAME,");
    EXPECT_EQ(ImportColumnItems(GetDDColPkg(Client), Client, &must),
        QStringList({"姓名*", "手机", "QQ", "余额", "积分", "生日"}));
    EXPECT_EQ(must, "NAME,");
}

TEST_F(ExcelImportTest, AutomaticMatchingAndTheChecksBeforeAnImport)
{
    const QStringList columns = {"姓名*", "手机", "QQ", "余额"};
    // The fourth header is blank, so reading stops there and 余额 in column 5 is not offered.
    // AutoMatch thus yields three entries for four columns, in dictionary order, without the star
    // and regardless of letter case.
    const WorkbookSheet sheet = sheetOf({{text("姓名"), text("qq"), text("手机"), {}, text("余额")}});
    const QStringList headers = WorkbookHeaders(sheet);
    EXPECT_EQ(headers, QStringList({"姓名", "qq", "手机"})) << "up to the first blank header";
    EXPECT_EQ(AutoMatch(columns, headers), QStringList({"姓名<==>姓名", "手机<==>手机", "QQ<==>qq"}));
    // The lookup trims blanks, ignores letter case and counts from 1, so " QQ " finds qq in column
    // 2; an absent header gives -1.
    EXPECT_EQ(ExcelColumnIndex(sheet, QStringLiteral(" QQ ")), 2);
    EXPECT_EQ(ExcelColumnIndex(sheet, QStringLiteral("生日")), -1);
    EXPECT_EQ(MatchEntry(QStringLiteral("姓名*"), QStringLiteral("会员姓名")), "姓名<==>会员姓名");

    struct Case
    {
        const char *why;
        QStringList matches;
        bool ok;
        const char *message;
        int column;
    };
    // The last field is the 0-based place in columns of the required column without an entry, or
    // -1 when there is none to point at. An empty list gets the general message, although 姓名* is
    // unmatched there too.
    const Case cases[] = {
        {"nothing matched", {}, false, "没有任何导入条件，请选择！", -1},
        {"required column unmatched", {"手机<==>手机"}, false, "必填项【姓名*】没有内容匹配", 0},
        {"required column matched", {"手机<==>手机", "姓名<==>会员姓名"}, true, "", -1},
    };
    for (const Case &c : cases) {
        const MatchCheck check = CheckMatches(columns, c.matches);
        EXPECT_EQ(check.ok, c.ok) << c.why;
        EXPECT_EQ(check.message, QString::fromUtf8(c.message)) << c.why;
        EXPECT_EQ(check.columnIndex, c.column) << c.why;
    }
}

TEST(ExcelImportValues, CellsBecomeSqlLiteralsByColumnType)
{
    struct Case
    {
        const char *why;
        QString (*convert)(const WorkbookCell &);
        WorkbookCell cell;
        const char *sql;
    };
    // ImportIntValue takes text, not a cell. The lambda captures nothing, so it converts to the
    // table's function pointer type.
    const auto asInt = [](const WorkbookCell &c) { return ImportIntValue(c.toText()); };
    // Empty input gives null for INT, 0 for FLOAT and NULL for a date; unreadable input gives 0
    // for numbers and NULL for dates. Date serials count days from 1899-12-30, so 45293 is
    // 2024-01-02, and the .75 of 45293.75 is 18:00 and is dropped.
    const Case cases[] = {
        {"INT costing method 1", asInt, text("移动加权平均法"), "1"},
        {"INT costing method 2", asInt, text("全月一次加权平均法"), "2"},
        {"INT empty", asInt, {}, "null"},
        {"INT blanks only", asInt, text("  "), "null"},
        {"INT number cell", asInt, number(12), "12"},
        {"INT not a whole number", asInt, text("abc"), "0"},
        {"FLOAT empty", ImportFloatValue, {}, "0"},
        {"FLOAT number keeps its point", ImportFloatValue, number(8.5), "8.5"},
        {"FLOAT text with a point", ImportFloatValue, text(" 3.25 "), "3.25"},
        {"FLOAT decimal comma is no number", ImportFloatValue, text("3,5"), "0"},
        {"FLOAT unreadable", ImportFloatValue, text("贵"), "0"},
        {"FLOAT Boolean cell TRUE is no number", ImportFloatValue, {Kind::Boolean, 1, {}}, "0"},
        {"FLOAT Boolean cell FALSE", ImportFloatValue, {Kind::Boolean, 0, {}}, "0"},
        {"DT empty", ImportDateValue, {}, "NULL"},
        {"DT date cell", ImportDateValue, {Kind::Date, 45293, {}}, "'2024-01-02'"},
        {"DT date-time cell keeps the day", ImportDateValue, {Kind::DateTime, 45293.75, {}}, "'2024-01-02'"},
        {"DT ISO text", ImportDateValue, text("2024-1-2"), "'2024-01-02'"},
        {"DT slashes, year first", ImportDateValue, text("2024/01/02"), "'2024-01-02'"},
        {"DT Chinese text", ImportDateValue, text("2024年1月2日"), "'2024-01-02'"},
        {"DT unreadable", ImportDateValue, text("明天"), "NULL"},
        {"DT serial without a date format", ImportDateValue, number(45293), "NULL"},
        {"BOOL yes", ImportBoolValue, text("是"), "1"},
        {"BOOL no", ImportBoolValue, text("否"), "0"},
        {"BOOL Boolean cell", ImportBoolValue, {Kind::Boolean, 1, {}}, "1"},
        {"BOOL number", ImportBoolValue, number(0), "0"},
        {"BOOL other text", ImportBoolValue, text("停"), "0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.convert(c.cell), QString::fromUtf8(c.sql)) << c.why;
}

TEST_F(ExcelImportTest, RowsAreInsertedWithTheirCreatorAndSkippedRowsLogged)
{
    sql.on(QStringLiteral("select CODE from T_L_GOODS")).rows({{"CODE", FieldType::String}}, {{"1001"}});
    sql.onPattern(QStringLiteral("^insert into T_L_GOODS .*'A04'")).error(QStringLiteral("违反了 PRIMARY KEY 约束"));
    const QString path = home.filePath(QStringLiteral("goods.xlsx"));
    ASSERT_TRUE(WorkbookFiles::WriteXlsx(path,
        {{"商品编码", "商品名称", "类别", "售价", "库存", "停用"},
            {1001, "已有商品", "饮料", 5, 1, "否"}, // key already in the table
            {"A01", "O'Brien 橙汁", "饮料", 8.5, "全月一次加权平均法", "是"},
            {"a01", "重复", "饮料", 1, 1, "否"}, // the same key again, letter case aside
            {"A02", QVariant(), "饮料", 1, 1, "否"}, // required name empty
            {"A02", "又一个", "饮料", 1, 1, "否"}, // its key still counts as taken
            {"A03", "可乐", "不存在的类别", QVariant(), QVariant(), "否"},
            {"A04", "雪碧", "果汁", 2, 3, "否"}})); // the insert is refused
    WorkbookSheet sheet;
    QString readError;
    ASSERT_TRUE(platform::ReadWorkbook(path, &sheet, &readError));
    QString must;
    const QStringList matches = AutoMatch(ImportColumnItems(GetDDColPkg(Goods), Goods, &must), WorkbookHeaders(sheet));

    // Of sheet rows 2 to 8, rows 3, 7 and 8 reach an insert. A category name becomes its ID (饮料
    // gives G1) or NULL when unknown, and the costing method in 库存 becomes 2. The update stamping
    // the creator follows a successful insert, so A04 has none.
    const QStringList sent = import(Goods, sheet, matches);
    const QString fields = QStringLiteral("(ID,[CODE],[NAME],[T_L_GOODSTYPE_ID],[PRICE],[QTY],[STOP])");
    EXPECT_EQ(lines(sent),
        lines({
            "select CODE from T_L_GOODS",
            "insert into T_L_GOODS " + fields + " values(<ID>,'A01','O''Brien 橙汁','G1',8.5,2,1)",
            "update T_L_GOODS set CREATEUSER='E1',CREATEDATE=GETDATE() where ID=<ID>",
            "insert into T_L_GOODS " + fields + " values(<ID>,'A03','可乐',NULL,0,null,0)",
            "update T_L_GOODS set CREATEUSER='E1',CREATEDATE=GETDATE() where ID=<ID>",
            "insert into T_L_GOODS " + fields + " values(<ID>,'A04','雪碧','G2',2,3,0)",
        }));
    EXPECT_FALSE(ok) << "a refused insert makes the import report a failure";
    EXPECT_EQ(count, 2);
    EXPECT_EQ(logPath, home.filePath(QStringLiteral("导入失败行.txt")));
    EXPECT_EQ(lines(logLines()),
        lines({"与档案现有数据重复，行号：2", "与档案现有数据重复，行号：4", "必填项数据为空，行号：5",
            "与档案现有数据重复，行号：6", "行号：8，原因：违反了 PRIMARY KEY 约束"}));
    // Skipped rows leave the bar where it was.
    EXPECT_EQ(progress, (QList<QPair<int, int>> {{0, 0}, {3, 28}, {7, 85}, {8, 100}, {8, 100}}));
}

TEST_F(ExcelImportTest, ProgressStandsAtFiftyAfterRow51Of101)
{
    QList<QList<WorkbookCell>> rows = {{text("区域编码"), text("区域名称")}};
    for (int i = 2; i <= 101; ++i)
        rows.append({number(i), text("区域")});
    import(DictionaryFixture::PlainModule, sheetOf(rows), {"区域编码<==>区域编码", "区域名称<==>区域名称"});
    EXPECT_TRUE(ok);
    EXPECT_EQ(count, 100);
    // One report at the start, one for each of the 100 rows and one at the end. Row r sits at
    // index r - 1, so index 50 holds row 51.
    ASSERT_EQ(progress.size(), 102);
    EXPECT_EQ(progress[50], qMakePair(51, 50));
    EXPECT_EQ(progress.last(), qMakePair(101, 100));
}

TEST_F(ExcelImportTest, MembersGetTheirShopAndMayBringBalancesAndPoints)
{
    const WorkbookSheet sheet = sheetOf({{text("姓名"), text("余额"), text("积分"), text("生日")},
        {text("张三"), number(12.5), number(300), {Kind::Date, 32980, {}}}});
    const QStringList sent = import(Client, sheet, {"姓名<==>姓名", "余额<==>余额", "积分<==>积分", "生日<==>生日"});
    EXPECT_EQ(lines(sent),
        lines({"insert into T_L_CLIENT (ID,[NAME],[AMT],[JF],[BIRTHDAY]) values(<ID>,'张三',12.5,300,'1990-04-17')",
            "update T_L_CLIENT set CREATEUSER='E1',CREATEDATE=GETDATE(),T_L_SHOP_ID='S01' where ID=<ID>"}));
    EXPECT_TRUE(ok);
}

TEST_F(ExcelImportTest, RefusesToStartWhenNamesAreUnsafeOrTheKeysCannotBeRead)
{
    const WorkbookSheet sheet = sheetOf({{text("商品编码"), text("商品名称")}, {text("A01"), text("橙汁")}});
    const QStringList matches = {"商品编码<==>商品编码", "商品名称<==>商品名称"};

    // Duplicates are found by comparing with the existing keys, so a failing key query ends the
    // import before any insert and its text becomes the importer's error.
    sql.on(QStringLiteral("select CODE from T_L_GOODS")).error(QStringLiteral("连接已断开"));
    EXPECT_EQ(lines(import(Goods, sheet, matches)), "select CODE from T_L_GOODS");
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, "连接已断开");

    sql.on(DictionaryFixture::ColumnsSQL(QStringLiteral("T_L_X;drop")))
        .rows({{"COL", FieldType::String}, {"LBL", FieldType::String}}, {{"CODE", "商品编码"}});
    sql.clearTexts();
    ExcelImporter importer(QStringLiteral("T_L_X;drop"), GetDDColPkg(QStringLiteral("T_L_X;drop")), &exec, &keys);
    // Loading the column dictionary may send selects of its own. Emptying the list here makes the
    // check below speak of run alone.
    sql.clearTexts();
    EXPECT_FALSE(importer.run(sheet, matches));
    EXPECT_TRUE(sql.plainTexts().isEmpty());
    EXPECT_TRUE(
        platform::FromGbk(home.readFile(QStringLiteral("ErrorLog.txt"))).contains(QStringLiteral("T_L_X;drop")));
}

TEST_F(ExcelImportTest, SkippedRowsGoToTheUserFolderWhenTheProgramFolderCannotTakeThem)
{
    QTemporaryDir userData;
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(userData.path()));
    // A folder of that name stands where the file would go, whatever rights the test runs with.
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("导入失败行.txt")));
    // Qt derives the user's data folder from XDG_DATA_HOME on Linux, so the path has to be asked
    // for before the variable is put back.
    const QString path = ImportLogPath();
    if (oldData.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", oldData);
    EXPECT_TRUE(path.startsWith(userData.path())) << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/导入失败行.txt")));
}
