/*
 * Closes the signed-in main window and checks the exit prompt, which can cancel, leave at once or
 * back up member data first. exitWith queues the answer to the prompt, calls close() and reports
 * whether the window went, so the SQL answers and start() must come before it. The backup writes
 * two time-stamped workbooks into the BakFile folder, and the tests read them back through a
 * Python script as JSON rows. Where the backup views are reported to exist, their columns are
 * written as they come; otherwise the column dictionary and style of the modules decide.
 */
#include "shell/F_CloseSave.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/PythonReader.h"
#include "tests/support/SignedInMain.h"

#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

using platform::FieldType;

namespace {

// The built-in administrator's exit with member backup (option BakFile 1).
class CloseSaveScenario : public SignedInMain
{
protected:
    void SetUp() override
    {
        SignedInMain::SetUp();
        // The tests call start() themselves, so each can add its own SQL answers first.
        sql.on(QStringLiteral("select * from T_F_ACCOPT"))
            .rows({{"NAME", FieldType::String}, {"VALUE", FieldType::String}}, {{"BakFile", "1"}});
    }
    // Closes the main window answering the prompt with `answer`; true when it closed.
    bool exitWith(const std::function<void(TfrmF_CloseSave *)> &answer)
    {
        // Stays false when no prompt appears or another dialog comes up, so the check after
        // close() catches an exit that never asked.
        bool asked = false;
        RunOnNextModal([&](QWidget *dialog) {
            auto *prompt = qobject_cast<TfrmF_CloseSave *>(dialog);
            EXPECT_TRUE(prompt);
            // EXPECT_TRUE does not stop the lambda, so the return keeps a null prompt from being
            // used.
            if (!prompt)
                return;
            asked = true;
            EXPECT_EQ(prompt->windowTitle(), QStringLiteral("退出保存提示"));
            EXPECT_TRUE(prompt->rdb3->isChecked()) << "the backup is chosen by default";
            EXPECT_FALSE(prompt->pro1->isVisible());
            answer(prompt);
        });
        // close() runs the prompt before it returns, and its result is false when the window
        // refuses to close.
        const bool closed = main->close();
        EXPECT_TRUE(asked);
        return closed;
    }
    QDir bakFile() const { return QDir(dir.filePath(QStringLiteral("BakFile"))); }
    QStringList workbooks(const QString &stem) const
    {
        // The pattern is the stem plus anything, so the time stamp need not be known; folders are
        // left out. The two stems used, 会员信息 and 会员计次余额, do not match each other's files.
        return bakFile().entryList({stem + QStringLiteral("*.xlsx")}, QDir::Files, QDir::Name);
    }
    // The first sheet's rows as JSON arrays.
    QJsonArray sheetRows(const QString &file)
    {
        QString error;
        // A file that cannot be read leaves book null; the lookups below then yield an empty
        // array, so the caller's comparison fails rather than crashing.
        const QJsonDocument book = RunPythonJson(XlsxDumpScript(), {bakFile().filePath(file)}, &error);
        EXPECT_FALSE(book.isNull()) << error.toStdString();
        return book.object()[QStringLiteral("sheets")].toArray().first().toObject()[QStringLiteral("rows")].toArray();
    }
    static QJsonArray row(std::initializer_list<QJsonValue> values) { return QJsonArray(values); }
};

TEST_F(CloseSaveScenario, CancelKeepsTheProgramAndLeavingAtOnceWritesNothing)
{
    start();
    // The cancelled close leaves the same window usable, so the second exit below runs on it
    // without a new start().
    EXPECT_FALSE(exitWith([](TfrmF_CloseSave *prompt) { prompt->btnCancel->click(); }));
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(sent(QStringLiteral("'退出系统'")));

    EXPECT_TRUE(exitWith([](TfrmF_CloseSave *prompt) {
        prompt->rdb2->setChecked(true);
        prompt->btnOK->click();
    }));
    EXPECT_TRUE(sent(QStringLiteral("'退出系统'")));
    EXPECT_FALSE(bakFile().exists()) << "leaving at once touches no BakFile";
}

TEST_F(CloseSaveScenario, BackupThroughTheBackupViewsThenLeave)
{
    // One row from sysobjects stands for an existing view, so the backup reads the _CLOSEBAK views
    // and takes their field names as headings.
    for (const char *view : {"VIW_T_L_CLIENT_CLOSEBAK", "VIW_T_L_ALL_LAST_JC_CLOSEBAK"})
        sql.on(QStringLiteral("select 1 from [sysobjects] where name='%1'").arg(QLatin1String(view)))
            .rows({{"COLUMN1", FieldType::Integer}}, {{1}});
    sql.on(QStringLiteral("select * from VIW_T_L_CLIENT_CLOSEBAK"))
        .rows({{"会员卡号", FieldType::String}, {"姓名", FieldType::WideString}, {"余额", FieldType::Float}},
            {{"0001", "张三", 120.5}, {"0002", "李四", 0.0}});
    sql.on(QStringLiteral("select * from VIW_T_L_ALL_LAST_JC_CLOSEBAK"))
        .rows({{"会员卡号", FieldType::String}, {"项目", FieldType::WideString}, {"剩余次数", FieldType::Integer}},
            {{"0001", "洗车", 8}});
    start();
    int progress = -1;
    EXPECT_TRUE(exitWith([&](TfrmF_CloseSave *prompt) {
        prompt->btnOK->click();
        // Read after the click returns: the backup has run inside it and the prompt object is
        // still there.
        progress = prompt->pro1->value();
    }));
    EXPECT_EQ(progress, 100);
    EXPECT_EQ(boxes.count(), 0);
    const QStringList members = workbooks(QStringLiteral("会员信息"));
    const QStringList counts = workbooks(QStringLiteral("会员计次余额"));
    ASSERT_EQ(members.size(), 1);
    ASSERT_EQ(counts.size(), 1);
    // The four characters of the stem are skipped and the next 14 are the digits of
    // yyyyMMddHHmmss, so the ".xlsx" ending is left off.
    const QDateTime moment
        = QDateTime::fromString(members[0].mid(4, 14), QStringLiteral("yyyyMMddHHmmss")); // after "会员信息"
    EXPECT_LE(qAbs(moment.secsTo(QDateTime::currentDateTime())), 60) << members[0].toStdString();
    EXPECT_EQ(sheetRows(members[0]),
        QJsonArray({row({"会员卡号", "姓名", "余额"}), row({"0001", "张三", 120.5}), row({"0002", "李四", 0})}));
    EXPECT_EQ(sheetRows(counts[0]), QJsonArray({row({"会员卡号", "项目", "剩余次数"}), row({"0001", "洗车", 8})}));
}

// Without the backup views the workbooks hold the module grids' columns; a second exit
// within the second replaces the files.
TEST_F(CloseSaveScenario, WithoutTheBackupViewsTheModulesColumnsAreWritten)
{
    using DictionaryFixture::IntegerFields;
    using DictionaryFixture::TextFields;
    QList<platform::FieldDef> dd = TextFields({"MOD", "COL", "LBL", "TYPE", "FKMOD", "KIND"});
    dd += IntegerFields({"ISSYS", "READONLY", "SUMTYPE", "ISCMB"});
    QList<platform::FieldDef> style = TextFields({"ID", "MOD", "COL", "LBL"});
    style += IntegerFields({"WIDTH", "HIDE", "SEQ", "FIX", "FINDFIELD"});
    // The rows must follow the field order above, ten values for a column and nine for a style. In
    // the first module MOBILE has HIDE 1 and ID has no style row, so both drop out of the sheet;
    // in the second SEQ puts QTY before CODE, against the dictionary's order.
    const struct
    {
        const char *module;
        QList<QList<platform::Value>> columns; // MOD COL LBL TYPE FKMOD KIND ISSYS READONLY SUMTYPE ISCMB
        QList<QList<platform::Value>> styles; // ID MOD COL LBL WIDTH HIDE SEQ FIX FINDFIELD
    } modules[] = {
        {"T_L_CLIENT",
            {{"T_L_CLIENT", "ID", "编号", "STR(36)", "", "", 1, 0, 0, 0},
                {"T_L_CLIENT", "CODE", "卡号", "STR(20)", "", "", 0, 0, 0, 0},
                {"T_L_CLIENT", "NAME", "姓名", "STR(50)", "", "", 0, 0, 0, 0},
                {"T_L_CLIENT", "MOBILE", "手机", "STR(20)", "", "", 0, 0, 0, 0}},
            {{"S1", "T_L_CLIENT", "CODE", "卡号", 80, 0, 1, 0, 0}, {"S2", "T_L_CLIENT", "NAME", "姓名", 80, 0, 2, 0, 0},
                {"S3", "T_L_CLIENT", "MOBILE", "手机", 80, 1, 3, 0, 0}}},
        {"RPT_GOODSJC_DETAIL",
            {{"RPT_GOODSJC_DETAIL", "CODE", "卡号", "STR(20)", "", "", 0, 0, 0, 0},
                {"RPT_GOODSJC_DETAIL", "QTY", "剩余次数", "INT", "", "", 0, 0, 0, 0}},
            {{"S4", "RPT_GOODSJC_DETAIL", "QTY", "剩余次数", 80, 0, 1, 0, 0},
                {"S5", "RPT_GOODSJC_DETAIL", "CODE", "卡号", 80, 0, 2, 0, 0}}},
    };
    for (const auto &m : modules) {
        sql.on(DictionaryFixture::ColumnsSQL(QLatin1String(m.module))).rows(dd, m.columns);
        sql.on(DictionaryFixture::StyleSQL(QLatin1String(m.module))).rows(style, m.styles);
    }
    sql.on(QStringLiteral("select * from VIW_T_L_CLIENT"))
        .rows({{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString},
                  {"MOBILE", FieldType::String}},
            {{"G1", "0001", "张三", "13800000000"}});
    sql.on(QStringLiteral("select * from VIW_T_L_ALL_LAST_JC"))
        .rows({{"CODE", FieldType::String}, {"QTY", FieldType::Integer}}, {{"0001", 8}, {"0002", 3}});
    start();
    const QString moment = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    const QString memberFile = QStringLiteral("会员信息") + moment + QStringLiteral(".xlsx");
    ASSERT_TRUE(bakFile().mkpath(QStringLiteral(".")));
    // The planted content is no workbook, so reading rows from this name later proves that the
    // file was replaced.
    ASSERT_TRUE(dir.writeFile(QStringLiteral("BakFile/") + memberFile, "an earlier backup of this second"));

    EXPECT_TRUE(exitWith([](TfrmF_CloseSave *prompt) { prompt->btnOK->click(); }));
    EXPECT_EQ(boxes.count(), 0);
    // The view was looked for first; its query has no answer row here, which sends the backup to
    // the modules' columns.
    EXPECT_TRUE(sent(QStringLiteral("select 1 from [sysobjects] where name='VIW_T_L_CLIENT_CLOSEBAK'")));
    const QStringList members = workbooks(QStringLiteral("会员信息"));
    // When the backup ran in the next second it wrote a file of its own beside the earlier
    // one, and the replacement cannot be seen.
    if (members.size() == 2 && members.contains(memberFile))
        GTEST_SKIP() << "the second turned over: the replacement cannot be seen";
    ASSERT_EQ(members.size(), 1);
    ASSERT_EQ(members[0], memberFile);
    EXPECT_EQ(sheetRows(members[0]), QJsonArray({row({"卡号", "姓名"}), row({"0001", "张三"})}))
        << "the style's visible columns in their order; the replaced file is gone";
    const QStringList counts = workbooks(QStringLiteral("会员计次余额"));
    ASSERT_EQ(counts.size(), 1);
    // Data columns follow the header's order: the select returns CODE then QTY, the sheet holds 8
    // before "0001".
    EXPECT_EQ(sheetRows(counts[0]), QJsonArray({row({"剩余次数", "卡号"}), row({8, "0001"}), row({3, "0002"})}));
}

// A failed backup is told, naming the file and why, and the program still closes.
TEST_F(CloseSaveScenario, AFailingBackupSaysSoAndStillLeaves)
{
    for (const char *view : {"VIW_T_L_CLIENT_CLOSEBAK", "VIW_T_L_ALL_LAST_JC_CLOSEBAK"})
        sql.on(QStringLiteral("select 1 from [sysobjects] where name='%1'").arg(QLatin1String(view)))
            .rows({{"COLUMN1", FieldType::Integer}}, {{1}});
    sql.on(QStringLiteral("select * from VIW_T_L_CLIENT_CLOSEBAK")).error(QStringLiteral("视图已损坏"));
    // This select succeeds, so the count balances can fail only at the writing.
    sql.on(QStringLiteral("select * from VIW_T_L_ALL_LAST_JC_CLOSEBAK"))
        .rows({{"会员卡号", FieldType::String}}, {{"0001"}});
    start();
    // The count-balance file cannot be written: a folder stands where it would go (for
    // every moment the exit could take).
    const QDateTime now = QDateTime::currentDateTime();
    // Folders stand for each second from now to now plus 29, so the write fails whichever of these
    // the exit falls in.
    for (int s = 0; s < 30; ++s)
        ASSERT_TRUE(bakFile().mkpath(
            QStringLiteral("会员计次余额%1.xlsx").arg(now.addSecs(s).toString(QStringLiteral("yyyyMMddHHmmss")))));

    EXPECT_TRUE(exitWith([](TfrmF_CloseSave *prompt) { prompt->btnOK->click(); }));
    // Both failures are gathered into one box, with the member reason and the file reason in the
    // same text.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, platform::MessageKind::Error);
    EXPECT_EQ(boxes.last().caption, QStringLiteral("错误"));
    const QString text = boxes.last().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("会员数据备份失败："))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("会员信息：读取数据失败（视图已损坏）"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("会员计次余额"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("无法写入"))) << text.toStdString();
    EXPECT_TRUE(sent(QStringLiteral("'退出系统'"))) << "the program closed as he chose";
}

} // namespace
