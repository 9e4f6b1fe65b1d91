/*
 * Runs the opening-balance import dialogs from a real workbook to the SQL they send. A test writes
 * a workbook, points the dialog at it, presses OK and compares the sent statements and the closing
 * message. Stored value and points go out as one transaction built from the usable rows, while
 * count balances go out as one procedure call per row. Member lookups and existing opening rows
 * are scripted beforehand, and they decide between update and insert. Row numbers in the messages
 * count the title row as 1, so the first data row is row 2.
 */
#include "foundation/AppVar.h"
#include "foundation/DBPackage.h"
#include "foundation/ExportTable.h"
#include "foundation/ExportWriters.h"
#include "members/F_StartImport.h"
#include "members/F_StartImport_JC.h"
#include "members/F_StartImport_JF.h"
#include "members/OpeningImport.h"
#include "platform/Workbook.h"
#include "tests/members/MembersFixture.h"
#include "tests/support/PythonReader.h"
#include "tests/support/TempProgramDir.h"
#include "tests/support/TestText.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

using platform::FieldType;
using platform::MessageKind;

namespace {

// Workbooks written by an independent writer: openpyxl for .xlsx, xlwt for .xls. Each has
// a first sheet of notes and the data on the second sheet, which the workbook shows when
// opened. rows: a JSON array of rows.
const char *kWriteXlsx = R"(
import json, sys, openpyxl
wb = openpyxl.Workbook()
notes = wb.active
notes.title = "说明"
notes["A1"] = "请看第二页"
data = wb.create_sheet("期初")
for row in json.loads(sys.argv[2]):
    data.append(row)
wb.active = 1
notes.sheet_view.tabSelected = False
wb.save(sys.argv[1])
print("{}")
)";

// Takes the same two arguments as the script above, the target path and the rows as JSON, and also
// prints an empty object so that the runner has JSON to parse. xlwt keeps the selected and the
// active sheet apart, so both are moved to the data sheet.
const char *kWriteXls = R"(
import json, sys, xlwt
wb = xlwt.Workbook(encoding="utf-8")
notes = wb.add_sheet("说明")
notes.write(0, 0, "请看第二页")
data = wb.add_sheet("期初")
for r, row in enumerate(json.loads(sys.argv[2])):
    for c, value in enumerate(row):
        data.write(r, c, value)
notes.set_selected(False)
data.set_selected(True)
wb.set_active_sheet(1)
wb.save(sys.argv[1])
print("{}")
)";

// Chooses the script by extension; a name ending in .xlsx does not end in .xls, so the test is
// unambiguous. The printed {} parses to a document that is not null, which counts as success. On
// failure the error is reported here and false lets the caller's ASSERT_TRUE stop the test.
bool writeWorkbook(const QString &path, const QJsonArray &rows)
{
    QString error;
    const QJsonDocument out = RunPythonJson(QString::fromUtf8(path.endsWith(".xls") ? kWriteXls : kWriteXlsx),
        {path, QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact))}, &error);
    EXPECT_FALSE(out.isNull()) << s(error);
    return !out.isNull();
}

// A workbook as the program's own export writes it: the card column as text, the value
// column as numbers, a text where a row holds one.
bool exportWorkbook(const QString &path, const QStringList &titles, const QList<QList<platform::Value>> &rows)
{
    // The titles need at least two entries, first the card column's and then the value column's.
    // The value column is declared Float, yet a row may still carry a text in it, which is how the
    // unreadable figures get into the file.
    ExportTable table;
    table.setColumns({ExportColumn(titles[0], "CODE"), ExportColumn(titles[1], "VALUE", ExportKind::Float)});
    for (const QList<platform::Value> &row : rows)
        table.addRow(std::vector<platform::Value>(row.begin(), row.end()));
    const ExportOutcome outcome = WriteGridXlsx(table, path);
    EXPECT_TRUE(outcome.ok) << s(outcome.error);
    return outcome.ok;
}

// Sets up two known members and one unknown card. Card 8001 belongs to C1, who has an opening row
// R1, so his import is an update; card 8003 belongs to C3, who has none, so his is an insert. Card
// 9999 belongs to nobody. Tests add further cards where they need them.
class StartImportTest : public MembersTest
{
protected:
    StartImportTest()
    {
        member("8001", "C1");
        member("8003", "C3");
        // Answers with the column but no row: the lookup itself succeeds and finds no member,
        // which differs from a failed query.
        session.sql.on(ImportMemberSql("9999")).rows({{"ID", FieldType::String}});
        // C1 has his opening rows already; C3 has none.
        for (const char *table : {"T_L_STARTAMT", "T_L_STARTJF"}) {
            // The id R1 returned here is the one the expected update names in its where clause.
            session.sql.on(QString("select * from %1 where T_L_CLIENT_ID='C1'").arg(table))
                .rows({{"ID", FieldType::String}}, {{"R1"}});
            session.sql.on(QString("select * from %1 where T_L_CLIENT_ID='C3'").arg(table))
                .rows({{"ID", FieldType::String}});
        }
    }
    void member(const QString &card, const QString &id)
    {
        session.sql.on(ImportMemberSql(card)).rows({{"ID", FieldType::String}}, {{id}});
    }
    // Shows the form first and then enters the file name; pressing OK is left to the test. The
    // caller owns the form, and because the pointer converts to one of the base form type, a test
    // can choose between stored value and points at run time.
    template <class Form> std::unique_ptr<Form> open(const QString &file)
    {
        auto form = std::make_unique<Form>();
        form->setReleasedByCaller(true);
        form->show();
        form->edtFileName->setText(file);
        return form;
    }
    QString path(const QString &name) const { return dir.path() + "/" + name; }
    // The transaction travels as one SQL text, so the size of this list is the number of
    // transactions sent, not of members written.
    QStringList batches() const { return session.sql.plainTexts().filter("BEGIN TRAN"); }

    TempProgramDir dir;
};

// Five sheet rows give two writes. Row 2 updates C1 to 100.5, row 3 holds abc and row 4 has an
// unknown card, so both are left out, and row 5 inserts 12.5 for C3 although the cell is text. The
// figures must come from the second sheet, since the first holds just a note.
TEST_F(StartImportTest, StoredValueFromTheActiveSheetOfAnXlsx)
{
    const QString file = path("期初余额.xlsx");
    ASSERT_TRUE(writeWorkbook(file,
        QJsonArray {QJsonArray {"卡号", "期初余额"}, QJsonArray {"8001", 100.5}, QJsonArray {"8002", "abc"},
            QJsonArray {"9999", 20}, QJsonArray {"8003", "12.5"}}));
    // Card 8002 is made a known member so that the text abc is the one reason for leaving row 3
    // out.
    member("8002", "C2");
    auto form = open<TfrmF_StartImport>(file);
    form->btnOK->click();
    ASSERT_EQ(batches().size(), 1);
    EXPECT_EQ(s(batches()[0]),
        "SET XACT_ABORT ON; BEGIN TRAN;  update T_L_STARTAMT set AMT=100.5 where ID='R1' exec PRO_RESETAMT 'C1';  "
        "insert into T_L_STARTAMT(ID, T_L_CLIENT_ID, AMT) values(newid(),'C3',12.5) exec PRO_RESETAMT 'C3'; COMMIT");
    // The member whose cell is no number keeps his balance; both left-out rows are named.
    EXPECT_FALSE(session.sql.plainTexts().contains(ImportExistingRowSql(OpeningKind::Amount, "C2")));
    EXPECT_EQ(s(boxes.last().text), "导入操作完成！\r\n未导入的行数：2，EXCEL行：3，4");
    EXPECT_EQ(form->result(), mrOk);
}

// An amount is read from its 15-digit decimal and taken to the fen with halves away from
// zero, the figure a "0.00" cell shows: 12.345 is written 12.35 (not 12.34), 0.125 is 0.13.
TEST_F(StartImportTest, AmountsAreTakenToTheFenWithHalvesAwayFromZero)
{
    member("8004", "C4");
    member("8005", "C5");
    // C4 and C5 get empty opening-row answers, so their amounts are inserted like that of C3.
    for (const char *id : {"C4", "C5"})
        session.sql.on(QString("select * from T_L_STARTAMT where T_L_CLIENT_ID='%1'").arg(id))
            .rows({{"ID", FieldType::String}});
    const QString file = path("期初余额_分.xlsx");
    // The double nearest to -1.005 lies slightly closer to zero, so rounding it directly would
    // give -1.00; read as the decimal -1.005 it becomes -1.01. The text 2.675 follows the same
    // rule and becomes 2.68.
    ASSERT_TRUE(writeWorkbook(file,
        QJsonArray {QJsonArray {"卡号", "期初余额"}, QJsonArray {"8001", 12.345}, QJsonArray {"8003", 0.125},
            QJsonArray {"8004", -1.005}, QJsonArray {"8005", "2.675"}}));
    auto form = open<TfrmF_StartImport>(file);
    form->btnOK->click();
    ASSERT_EQ(batches().size(), 1);
    EXPECT_EQ(s(batches()[0]),
        "SET XACT_ABORT ON; BEGIN TRAN;  update T_L_STARTAMT set AMT=12.35 where ID='R1' exec PRO_RESETAMT 'C1';  "
        "insert into T_L_STARTAMT(ID, T_L_CLIENT_ID, AMT) values(newid(),'C3',0.13) exec PRO_RESETAMT 'C3';  "
        "insert into T_L_STARTAMT(ID, T_L_CLIENT_ID, AMT) values(newid(),'C4',-1.01) exec PRO_RESETAMT 'C4';  "
        "insert into T_L_STARTAMT(ID, T_L_CLIENT_ID, AMT) values(newid(),'C5',2.68) exec PRO_RESETAMT 'C5'; COMMIT");
    EXPECT_EQ(s(boxes.last().text), "导入操作完成！");
}

TEST_F(StartImportTest, PointsFromAnXlsMustBeWholeNumbers)
{
    const QString file = path("期初积分.xls");
    // Card 8003 appears twice. Its 12.5 on row 3 is refused as points, and its 30 on row 4 is
    // still used, so a refused row does not block a later good one for the same member.
    ASSERT_TRUE(writeWorkbook(file,
        QJsonArray {QJsonArray {"卡号", "期初积分"}, QJsonArray {"8001", 200}, QJsonArray {"8003", 12.5},
            QJsonArray {"8003", 30}}));
    auto form = open<TfrmF_StartImport_JF>(file);
    form->btnOK->click();
    ASSERT_EQ(batches().size(), 1);
    EXPECT_EQ(s(batches()[0]),
        "SET XACT_ABORT ON; BEGIN TRAN;  update T_L_STARTJF set JF=200 where ID='R1' exec PRO_RESETJF 'C1';  insert "
        "into T_L_STARTJF(ID, T_L_CLIENT_ID, JF) values(newid(),'C3',30) exec PRO_RESETJF 'C3'; COMMIT");
    EXPECT_EQ(s(boxes.last().text), "导入操作完成！\r\n未导入的行数：1，EXCEL行：3");
}

// A member on several rows is written once, from his last row; a points figure with a
// digit after the point, an amount of 1e15 yuan or more (a card number in the wrong
// column) and an amount that cannot be read are left out and named, so no balance is
// reset to a figure nobody wrote.
TEST_F(StartImportTest, DuplicateCardsAndUnreadableFiguresAreLeftOutAndNamed)
{
    // Rows are joined by the member id that the lookup returns, not by the card text, so "8001 "
    // and "8001" count as the same member C1.
    member("8001 ", "C1"); // the server finds the member whatever the trailing blank
    member("8004", "C4");
    member("8005", "C5");
    for (const char *table : {"T_L_STARTAMT", "T_L_STARTJF"})
        for (const char *id : {"C4", "C5"})
            session.sql.on(QString("select * from %1 where T_L_CLIENT_ID='%2'").arg(table, id))
                .rows({{"ID", FieldType::String}});
    struct Case
    {
        const char *why;
        bool points;
        QList<QList<platform::Value>> rows;
        const char *batch;
        const char *summary;
    };
    // In the first case row 2 gives way to row 4 for C1, row 3 is too large, row 5 holds
    // full-width digits, and row 6 is inserted just as it stands, which leaves 2, 3 and 5 out. In
    // the second, 12.001 on row 2 is no whole number, row 3 gives way to row 4 for C3, and the
    // text 15.00 on row 5 is taken as 15.
    const Case cases[] = {
        {"stored value", false,
            {{"8001 ", 100.0}, {"8003", 6222021234567890.0}, {"8001", 200.5}, {"8004", "１２"},
                {"8005", 999999999999.99}},
            "SET XACT_ABORT ON; BEGIN TRAN;  update T_L_STARTAMT set AMT=200.5 where ID='R1' exec PRO_RESETAMT "
            "'C1';  insert into T_L_STARTAMT(ID, T_L_CLIENT_ID, AMT) values(newid(),'C5',999999999999.99) exec "
            "PRO_RESETAMT 'C5'; COMMIT",
            "导入操作完成！\r\n未导入的行数：3，EXCEL行：2，3，5"},
        {"points", true, {{"8001", 12.001}, {"8003", 30.0}, {"8003", 40.0}, {"8004", "15.00"}},
            "SET XACT_ABORT ON; BEGIN TRAN;  insert into T_L_STARTJF(ID, T_L_CLIENT_ID, JF) values(newid(),'C3',40) "
            "exec PRO_RESETJF 'C3';  insert into T_L_STARTJF(ID, T_L_CLIENT_ID, JF) values(newid(),'C4',15) exec "
            "PRO_RESETJF 'C4'; COMMIT",
            "导入操作完成！\r\n未导入的行数：2，EXCEL行：2，3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Drops the statements of the previous case, so that batches() counts just the transaction
        // of this one.
        session.sql.clearTexts();
        const QString file = path(QString::fromLatin1(c.why) + ".xlsx");
        // Uses the program's own export as the writer, so this test also shows that such a file
        // can be imported again.
        ASSERT_TRUE(exportWorkbook(file, {"卡号", c.points ? "期初积分" : "期初余额"}, c.rows));
        std::unique_ptr<TfrmStartImport> form;
        if (c.points)
            form = open<TfrmF_StartImport_JF>(file);
        else
            form = open<TfrmF_StartImport>(file);
        form->btnOK->click();
        ASSERT_EQ(batches().size(), 1);
        EXPECT_EQ(s(batches()[0]), c.batch);
        EXPECT_EQ(s(boxes.last().text), c.summary);
        EXPECT_EQ(form->result(), mrOk);
    }
}

// Checks the reading of single cells without a form or a database. Amounts come back in fen, so
// 0.29 is 29, while points come back as the number itself.
TEST(OpeningImportTest, CellsAreReadByTheirFifteenDigitDecimal)
{
    using Kind = platform::WorkbookCell::Kind;
    const auto cell = [](Kind kind, double number, const char *text = "") {
        platform::WorkbookCell c;
        c.kind = kind;
        c.number = number;
        c.text = QString::fromUtf8(text);
        return c;
    };
    struct Case
    {
        OpeningKind kind;
        platform::WorkbookCell cell;
        bool read;
        qint64 value;
    };
    // An amount has to stay below 1e15 in size: 999999999999999 still passes and gives
    // 99999999999999900 fen, which fits into 64 bits, while 1e15 is refused with either sign and
    // also as grouped text. Text may have blanks around it and thousands commas, so " 1,234.5 "
    // gives 123450, but 1e3 is refused. For points 12.000 passes and 12.5 does not. The literal
    // 12.0000000000000002 is the same double as 12. A Boolean cell is no count, even though it
    // carries the number 1.
    const Case cases[] = {
        {OpeningKind::Amount, cell(Kind::Number, 0.29), true, 29}, // not 28 from the binary value
        {OpeningKind::Amount, cell(Kind::Number, 999999999999999.0), true, 99999999999999900},
        {OpeningKind::Amount, cell(Kind::Number, 1e15), false, 0},
        {OpeningKind::Amount, cell(Kind::Number, -1e15), false, 0},
        {OpeningKind::Amount, cell(Kind::Text, 0, "1,000,000,000,000,000"), false, 0},
        {OpeningKind::Amount, cell(Kind::Text, 0, " 1,234.5 "), true, 123450},
        {OpeningKind::Amount, cell(Kind::Text, 0, "1e3"), false, 0},
        {OpeningKind::Points, cell(Kind::Number, 12.001), false, 0},
        {OpeningKind::Points, cell(Kind::Number, 12.0000000000000002), true, 12},
        {OpeningKind::Points, cell(Kind::Text, 0, "12.000"), true, 12},
        {OpeningKind::Points, cell(Kind::Text, 0, "-5"), true, -5},
        {OpeningKind::Points, cell(Kind::Text, 0, "12.5"), false, 0},
        {OpeningKind::Count, cell(Kind::Boolean, 1), false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(s(c.cell.toText()));
        // Starts at 0, and the refused rows of the table expect 0, so a refused cell must not
        // leave a half-read figure in the output.
        qint64 value = 0;
        EXPECT_EQ(ImportCellValue(c.kind, c.cell, &value), c.read);
        EXPECT_EQ(value, c.value);
    }
}

// Covers a title that differs from the expected one, a sheet with a single column and a file that
// does not exist. Each gets its own message and none leads to a transaction.
TEST_F(StartImportTest, WorkbooksThatCannotBeImported)
{
    struct Case
    {
        const char *why;
        QString file;
        QJsonArray rows;
        const char *message;
    };
    const Case cases[] = {
        {"a wrong title", "金额.xlsx", QJsonArray {QJsonArray {"卡号", "期初金额"}, QJsonArray {"8001", 1}},
            "标题栏信息不正确，请参考程序目录下“导入样例”文件夹中的样例！"},
        {"one column", "一列.xls", QJsonArray {QJsonArray {"卡号"}, QJsonArray {"8001"}}, "EXCEL信息不正确，请检查！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_TRUE(writeWorkbook(path(c.file), c.rows));
        auto form = open<TfrmF_StartImport>(path(c.file));
        form->btnOK->click();
        EXPECT_EQ(s(boxes.last().text), c.message);
        EXPECT_TRUE(form->isVisible());
    }
    // No workbook is written under this name, so the dialog has to notice the missing file itself.
    auto form = open<TfrmF_StartImport>(path("没有.xlsx"));
    form->btnOK->click();
    EXPECT_EQ(s(boxes.last().text), "EXCEL文件不存在，请选择！");
    EXPECT_TRUE(batches().isEmpty());
}

TEST_F(StartImportTest, FailedBatchKeepsTheDialogOpen)
{
    const QString file = path("期初余额.xlsx");
    ASSERT_TRUE(writeWorkbook(file, QJsonArray {QJsonArray {"卡号", "期初余额"}, QJsonArray {"8001", 100}}));
    // The member and opening-row lookups for card 8001 still succeed, so the failure comes from
    // the transaction alone. The server's text 死锁 is not what the user is shown; the dialog
    // reports its own message and stays open for another try.
    session.sql.onPattern("BEGIN TRAN").error("死锁");
    auto form = open<TfrmF_StartImport>(file);
    form->btnOK->click();
    EXPECT_EQ(s(boxes.last().text), "数据读取失败，请联系管理员！");
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_TRUE(form->isVisible());
}

// Count balances need no member lookup scripted here: the unknown card 9999 is sent as well, and
// the procedure's answer says what is wrong with it.
TEST_F(StartImportTest, CountBalancesRowByRowWithTheProceduresAnswers)
{
    const QString file = path("计次.xlsx");
    ASSERT_TRUE(writeWorkbook(file,
        QJsonArray {QJsonArray {"卡号", "计次商品", "期初次数"}, QJsonArray {"8001", "洗车", 10},
            QJsonArray {"9999", "洗车", 3}, QJsonArray {"8003", "打'蜡", 2}}));
    const QList<platform::FieldDef> answer {{"ErrCode", FieldType::Integer}, {"ErrMsg", FieldType::WideString}};
    // Three kinds of answer are played. Code 0 is success, code 1 brings its message into the
    // summary, and an answer without a row counts as an error that has no message.
    session.sql.on(MakeStartJCSql("8001", "洗车", 10, "")).rows(answer, {{0, ""}});
    session.sql.on(MakeStartJCSql("9999", "洗车", 3, "")).rows(answer, {{1, "卡号不存在"}});
    session.sql.on(MakeStartJCSql("8003", "打'蜡", 2, "")).rows(answer);
    auto form = open<TfrmF_StartImport_JC>(file);
    form->btnOK->click();
    // Three calls for three rows: the error on row 3 does not keep row 4 from being sent. Unlike a
    // failed transaction, a partial failure still closes the dialog with OK.
    EXPECT_EQ(session.sql.plainTexts().filter("PRO_MAKE_STARTJC").size(), 3);
    EXPECT_TRUE(session.sql.plainTexts().contains("exec PRO_MAKE_STARTJC '8003','打''蜡',2,''"));
    EXPECT_EQ(s(boxes.last().text),
        "部分数据导入失败，如下：\r\n\r\nEXCEL行[3]导入错误，信息:卡号不存在\r\nEXCEL行[4]导入错误");
    EXPECT_EQ(form->result(), mrOk);
}

TEST_F(StartImportTest, SamplesAreWrittenBesideTheProgramAndReadBack)
{
    // The sample button works without a chosen file, so the name is left empty.
    auto form = open<TfrmF_StartImport>(QString());
    QUrl shown;
    // Replaces the opening of a folder window with a capture of its address; returning true
    // reports to the form that it opened.
    form->openFolder = [&shown](const QUrl &url) {
        shown = url;
        return true;
    };
    form->btnSeeSample->click();
    const QString folder = dir.path() + "/导入样例";
    EXPECT_EQ(s(shown.toLocalFile()), s(folder + "/"));
    // The samples are read back with the workbook reader and put through the same kind of sheet
    // check an import file needs, so a changed title in either place would show up here.
    for (const auto &[file, kind] : {std::pair {"期初余额导入样例.xlsx", OpeningKind::Amount},
             std::pair {"期初计次余额导入样例.xlsx", OpeningKind::Count},
             std::pair {"期初积分导入样例.xlsx", OpeningKind::Points}}) {
        platform::WorkbookSheet sheet;
        QString error;
        ASSERT_TRUE(platform::ReadWorkbook(folder + "/" + QString::fromUtf8(file), &sheet, &error)) << s(error);
        EXPECT_EQ(CheckImportSheet(kind, sheet), SheetCheck::Ok) << file;
        // The title row and one example row.
        EXPECT_EQ(sheet.rowCount(), 2);
    }
}

} // namespace
