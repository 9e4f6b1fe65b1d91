/*
 * Runs the data clearing and the Excel backup from their menu rows in a signed-in main window,
 * with the SQL answered by a double. Triggering a menu action opens dialogs one after another, so
 * callbacks are queued with RunOnNextModal before the click that opens the next dialog, and
 * message box answers are scripted ahead in boxes. The clearing passes a password check and then
 * three identical questions before its exec statement goes out. What was asked and sent is read
 * from boxes and sql, which are emptied between attempts so that counts and lists cover a single
 * attempt.
 */
#include "foundation/SqlText.h"
#include "shell/F_Backup.h"
#include "shell/F_ClearData.h"
#include "shell/F_PassCheck.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ScreenSheet.h"
#include "tests/support/SignedInMain.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using platform::FieldType;
using platform::MessageButton;

namespace {

const QString Question = QStringLiteral("初始化后，数据将清空并无法找回，确定要执行操作吗？");

// newid() and getdate() stay as text for the server to evaluate, so the whole statement can be
// compared literally.
QString clearDataLogRow(const QString &text)
{
    return QStringLiteral("insert into T_L_LOG(ID,LOGTYPE,T_L_EMPLOY_ID,CREATEDATE,DESCRIPTION) VALUES(newid(),2,'-1',"
                          "getdate(),")
        + QuotedStr(text) + QLatin1Char(')');
}

// The administrator's data clearing from its SYSINIT menu row, and the Excel backup.
class ClearDataScenario : public SignedInMain
{
protected:
    void SetUp() override
    {
        SignedInMain::SetUp();
        // The tests find the actions as btn plus the CODE of these rows, btnCLEAR and btnXLSBAK.
        // The first row names no form class and relies on its TYPE; the second names the form to
        // open.
        sql.on(QStringLiteral("select *,case when code in (select PARENT from T_L_MENU where isnull(PARENT,'')<>'') "
                              "Then 1 else 0 end as HAVENEXT from T_L_MENU where isnull(HIDE,0)=0 order by seq"))
            .rows({{"CODE", FieldType::String}, {"NAME", FieldType::String}, {"MENULEVEL", FieldType::Integer},
                      {"PARENT", FieldType::String}, {"SEQ", FieldType::Integer}, {"TYPE", FieldType::String},
                      {"FormClass", FieldType::String}, {"Mod", FieldType::String}, {"HAVENEXT", FieldType::Integer}},
                {{"CLEAR", "数据初始化", 1, "", 1, "SYSINIT", "", "", 0},
                    {"XLSBAK", "数据备份", 1, "", 2, "MODAL", "TfrmF_Backup", "", 0}});
        sql.on(QStringLiteral("select * from T_L_EMPLOY where ID='-1' and isnull(PASSWORD,'')='admin'"))
            .rows({{"ID", FieldType::String}}, {{"-1"}});
    }
    void startAsAdministrator()
    {
        start();
        AppInfo->Insert(QStringLiteral("Password"), QStringLiteral("admin"));
    }
    void trigger(const char *action) { main->findChild<QAction *>(QLatin1String(action))->trigger(); }
    // Passes the administrator check, then runs `clearing` on the data clearing dialog.
    void throughTheMenuRow(const std::function<void(TfrmF_ClearData *)> &clearing)
    {
        // The inner callback is registered while the password check is open and before its OK is
        // clicked, because that click leads straight to the clearing dialog.
        RunOnNextModal([clearing](QWidget *dialog) {
            auto *check = qobject_cast<TfrmF_PassCheck *>(dialog);
            ASSERT_TRUE(check);
            RunOnNextModal([clearing](QWidget *next) {
                auto *form = qobject_cast<TfrmF_ClearData *>(next);
                ASSERT_TRUE(form);
                EXPECT_EQ(form->windowTitle(), QStringLiteral("数据初始化"));
                clearing(form);
            });
            check->edtPass->setText(QStringLiteral("admin"));
            check->btnOK->click();
        });
        trigger("btnCLEAR");
    }
    // Counts boxes with exactly this text, so other messages of the same attempt, such as one
    // about a failure, do not raise the number.
    int questions() const
    {
        int n = 0;
        for (const auto &box : boxes.messages())
            n += box.text == Question;
        return n;
    }
};

TEST_F(ClearDataScenario, ACancelAtAnyOfTheThreeQuestionsLeavesTheDataAlone)
{
    startAsAdministrator();
    for (int cancelAt = 1; cancelAt <= 3; ++cancelAt) {
        SCOPED_TRACE(cancelAt);
        boxes.clear();
        sql.clearTexts();
        throughTheMenuRow([&](TfrmF_ClearData *form) {
            EXPECT_TRUE(form->rdb2->isChecked()) << "the partial clearing is chosen when it opens";
            // For cancelAt 3 this gives Ok, Ok, Cancel; for 1 the list starts empty and Cancel is
            // the sole answer.
            QList<MessageButton> answers(cancelAt - 1, MessageButton::Ok);
            answers << MessageButton::Cancel;
            for (MessageButton answer : answers)
                boxes.script({answer});
            form->btnOK->click();
            EXPECT_TRUE(form->isVisible());
            form->btnCancel->click();
        });
        // A Cancel ends the questions at once: cancelling the second leaves the count at 2.
        EXPECT_EQ(questions(), cancelAt);
        EXPECT_EQ(boxes.messages().first().defaultButton, MessageButton::Cancel);
        EXPECT_TRUE(sql.plainTexts().filter(QStringLiteral("PRO_CLEARDATA")).isEmpty());
    }
}

// A refused clearing keeps the dialog; the partial one (the default) then runs, logs
// twice and ends the program without its exit sequence.
TEST_F(ClearDataScenario, TheClearingRunsLogsAndEndsTheProgram)
{
    sql.on(QStringLiteral("exec PRO_CLEARDATA")).error(QStringLiteral("拒绝访问")).times(1);
    startAsAdministrator();
    // exit() has no effect before the event loop runs, so the scenario is queued to start inside
    // the exec() below.
    QTimer::singleShot(0, [&] {
        throughTheMenuRow([&](TfrmF_ClearData *form) {
            boxes.script({MessageButton::Ok, MessageButton::Ok, MessageButton::Ok});
            form->rdb1->setChecked(true);
            form->btnOK->click();
            EXPECT_TRUE(form->isVisible()) << "a failed exec keeps the dialog open";
            EXPECT_EQ(questions(), 3);
            // Choosing rdb1 sends the procedure without an argument, rdb2 below sends it with 1.
            // Being the last statement also shows that no log row followed the failure.
            EXPECT_EQ(sql.plainTexts().last(), QStringLiteral("exec PRO_CLEARDATA"));
            EXPECT_NE(boxes.last().text, QStringLiteral("系统初始化成功，系统自动关闭，请重新运行！"));
            // Drops the failed attempt's statement so that the final list comparison sees just the
            // successful one.
            sql.clearTexts();
            boxes.script({MessageButton::Ok, MessageButton::Ok, MessageButton::Ok});
            form->rdb2->setChecked(true);
            form->btnOK->click();
        });
    });
    QTimer stuck;
    stuck.setSingleShot(true);
    // If the program does not end by itself within 5 seconds, exit code 1 fails the check below
    // instead of hanging the test.
    QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    stuck.start(5000);
    EXPECT_EQ(QApplication::exec(), 0) << "the program ends, without the exit sequence's log row";
    EXPECT_EQ(boxes.last().text, QStringLiteral("系统初始化成功，系统自动关闭，请重新运行！"));
    EXPECT_EQ(sql.plainTexts(),
        (QStringList {QStringLiteral("exec PRO_CLEARDATA 1"), clearDataLogRow(QStringLiteral("系统初始化")),
            clearDataLogRow(QStringLiteral("退出系统"))}));
}

TEST_F(ClearDataScenario, ExcelBackupExportsMembersThenCountBalances)
{
    sql.on(QStringLiteral("select * from VIW_T_L_CLIENT"))
        .rows({{"CODE", FieldType::String}, {"NAME", FieldType::WideString}}, {{"0001", "张三"}});
    sql.on(QStringLiteral("SELECT * FROM VIW_T_L_ALL_LAST_JC"))
        .rows({{"CODE", FieldType::String}, {"QTY", FieldType::Integer}}, {{"0001", 8}});
    startAsAdministrator();
    // Every save dialog is answered with its proposed name in the program folder.
    QStringList proposed;
    // The export opens its file dialogs from within btnOK's click, so a repeating timer looks for
    // them while that click is still running.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *file = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // An accepted dialog is hidden, so a later tick cannot answer it a second time.
        if (!file || !file->isVisible())
            return;
        const QString name = QFileInfo(file->selectedFiles().value(0)).completeBaseName();
        proposed << name;
        file->selectFile(dir.filePath(name + QStringLiteral(".xlsx")));
        // QFileDialog's own accept() is protected; the call through the public QDialog one still
        // reaches its override.
        static_cast<QDialog *>(file)->accept();
    });
    answer.start(10);
    RunOnNextModal([&](QWidget *dialog) {
        auto *form = qobject_cast<TfrmF_Backup *>(dialog);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("数据备份"));
        form->btnOK->click();
        form->btnCancel->click();
    });
    trigger("btnXLSBAK");
    EXPECT_EQ(proposed, (QStringList {QStringLiteral("会员信息"), QStringLiteral("会员计次余额信息")}));
    for (const char *name : {"会员信息.xlsx", "会员计次余额信息.xlsx"})
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(QString::fromUtf8(name)))) << name;
}

} // namespace

namespace {

// With TESMAR_SCREENSHOT set (under xvfb-run with QT_QPA_PLATFORM=xcb): the dialogs of
// the clearing, the backups and the restore on one sheet.
TEST_F(ClearDataScenario, Screenshot)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    startAsAdministrator();
    qApp->setStyleSheet(QString());
    QList<QWidget *> windows;
    for (const char *name : {"TfrmF_ClearData", "TfrmF_Backup", "TfrmF_DataBackup", "TfrmF_DataRestore"})
        windows << platform::CreateFormByName(QLatin1String(name), main);
    EXPECT_TRUE(SaveScreenSheet(windows, target));
    qDeleteAll(windows);
}

} // namespace
