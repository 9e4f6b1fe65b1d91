/*
 * Runs the real main window, made by class name as the program makes it, on a SQL double and a
 * temporary program folder. SetUp registers the forms and scripts the menu, options and rights;
 * start() shows the window, whose sign-in dialog is replaced by TestSignIn, and waits for bShow.
 * The tests then act through menu actions, clicks and window messages, and read the results from
 * Params, the SQL texts, the recorded boxes and the error log. Replies needed while the window
 * loads must be scripted before start(). SQLConn, AppInfo, Params and AccOpt are global, so
 * TearDown has to reset them.
 */
#include "dictionary/DictionaryForms.h"
#include "dictionary/F_ExcelImport.h"
#include "foundation/AppVar.h"
#include "foundation/BaseFormStyle.h"
#include "foundation/FormOpen.h"
#include "foundation/OpLog.h"
#include "foundation/SqlText.h"
#include "platform/FormRegistry.h"
#include "platform/WindowMessages.h"
#include "shell/F_Main.h"
#include "shell/ShellForms.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"
#include "tests/support/WorkbookFiles.h"
#include "tests/support/MenuSql.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using platform::FieldType;

namespace {

// Stands in for the single-machine sign-in: opens the connection on the SQL double,
// puts the employee and shop into AppInfo, writes the sign-in log and confirms.
class TestSignIn : public TfrmBaseFormStyle
{
public:
    explicit TestSignIn(QWidget *parent)
        : TfrmBaseFormStyle(parent)
    {
        // Delayed to the dialog's event loop, so the result is set while the dialog runs and not
        // inside its constructor. The connection comes first, because AddOpLog writes to the
        // database.
        QTimer::singleShot(0, this, [this] {
            SqlDouble::connect(SQLConn);
            AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("0001"));
            AppInfo->Insert(QStringLiteral("CODE"), QStringLiteral("0001"));
            AppInfo->Insert(QStringLiteral("UserName"), QStringLiteral("张三"));
            AppInfo->Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("S1"));
            AppInfo->Insert(QStringLiteral("T_L_SHOP_NAME"), QStringLiteral("总店"));
            AddOpLog(1, QStringLiteral("登陆系统"));
            setModalResult(mrOk);
        });
    }
};

// A bare page for the menu rows to open. It has no content, so a test sees only what the window
// does with it.
class TestPage : public TfrmBaseFormStyle
{
public:
    explicit TestPage(QWidget *parent)
        : TfrmBaseFormStyle(parent)
    {
        setWindowTitle(QStringLiteral("会员列表"));
    }
};

// Three levels, a separator, and a row whose parent the database left out as hidden.
const QList<QList<platform::Value>> MenuRows {
    {"SYS", "系统管理", 1, "", 1, "", "", "", 1},
    {"MEMBERS", "会员管理", 2, "SYS", 2, "", "", "", 1},
    {"CLIENTLIST", "会员列表", 3, "MEMBERS", 3, "MDILIST", "TfrmTestPage", "t_l_client", 0},
    {"SEP1", "-", 3, "MEMBERS", 4, "", "", "", 0},
    {"SECRET", "机密模块", 3, "MEMBERS", 5, "MODAL", "TfrmTestPage", "", 0},
    {"EXITROW", "退出系统", 2, "SYS", 6, "EXIT", "", "", 0},
    {"ORPHAN", "孤儿菜单", 2, "HIDDENPARENT", 7, "MODAL", "TfrmTestPage", "", 0},
};

class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterShellForms();
        // Registered after the shell's own forms, so nothing they register under this name can
        // replace the test's sign-in.
        platform::RegisterFormClass<TestSignIn>(QStringLiteral("TfrmF_LoginS"));
        platform::RegisterFormClass<TestPage>(QStringLiteral("TfrmTestPage"));
        // bSingle=1 leads to the single-machine sign-in, the one replaced above. OnlyIC shows up
        // in AppInfo after sign-in.
        dir.writeFile(QStringLiteral("Config.ini"), "[Version]\r\nbSingle=1\r\n[Login]\r\nOnlyIC=1\r\n");
        sql.on(MenuSql).rows(MenuFields, MenuRows);
        sql.on(QStringLiteral("select * from T_F_ACCOPT"))
            .rows({{"NAME", FieldType::String}, {"VALUE", FieldType::String}}, {{"ShowBar", "1"}, {"ICLENGTH", "10"}});
        // A row in T_L_PRI puts the SECRET module under a rights check. No right is scripted for
        // the employee, so opening it is refused.
        sql.on(QStringLiteral("select * from T_L_PRI where PRI='SECRET'"))
            .rows({{"PRI", FieldType::String}}, {{"SECRET"}});
    }
    void TearDown() override
    {
        // Null if the test never made a window or the window is already gone.
        if (main)
            main->close();
        // Freed now, not by a deferred delete that a later test's dialog loop would run,
        // taking that dialog (owned by the main window) with it.
        delete main.data();
        // The pointer set in start() must not outlive the window just deleted.
        platform::SetMainWindow(nullptr);
        platform::UnregisterFormClass(QStringLiteral("TfrmTestPage"));
        // Closed after the window, as closing the window still writes the sign-out log through
        // this connection.
        if (SQLConn)
            SQLConn->close();
        if (AppInfo) { // the globals exist once a main window was made
            // These lists live on between tests; without clearing, a ModName or an option of one
            // test would be found by the next.
            AppInfo->Clear();
            Params->Clear();
            AccOpt->Clear();
        }
    }

    // The program's own start-up: the main window made by class name, then shown.
    void start()
    {
        main = qobject_cast<TfrmF_Main *>(platform::CreateFormByName(QStringLiteral("TfrmF_Main"), nullptr));
        ASSERT_TRUE(main);
        platform::SetMainWindow(main);
        main->show();
        // Runs the event loop, and with it the sign-in, for up to 5 seconds. The pointer is tested
        // too, as the window may be gone before bShow is set.
        ASSERT_TRUE(QTest::qWaitFor([this] { return main && main->bShow; }, 5000)) << "signed in";
    }

    // Looks for a part of any text sent since the last clearTexts(), so a test that repeats a load
    // has to clear the texts first.
    bool sent(const QString &part) const
    {
        for (const QString &text : sql.plainTexts())
            if (text.contains(part))
                return true;
        return false;
    }

    TempProgramDir dir;
    SqlDouble sql;
    MessageRecorder boxes;
    // Turns null when the window is deleted, which lets TearDown and the waits test it without
    // touching freed memory.
    QPointer<TfrmF_Main> main;
};

TEST_F(MainWindowTest, SignInThenMenuKeysAndOptions)
{
    start();
    EXPECT_EQ(AppInfo->GetString("DBType"), "QZ_TESMAR");
    EXPECT_EQ(AppInfo->GetString("AppType"), "QZ_TESMAR");
    EXPECT_EQ(AppInfo->GetString("DD_MOD"), "T_DD_MOD_TABLE");
    EXPECT_EQ(AppInfo->GetString("DD_COL"), "T_DD_COL_TABLE");
    EXPECT_EQ(AppInfo->GetInteger("OnlyIC"), 1);
    EXPECT_EQ(AccOpt->GetString("ICLENGTH"), "10");
    EXPECT_TRUE(sent("'登陆系统'"));
    EXPECT_TRUE(sent("select * from T_DD_MOD_TABLE")) << "the module table is loaded after sign-in";

    QMenuBar *bar = main->mainMenu();
    // SYS is the only row without a parent. ORPHAN names a parent that is not among the rows, and
    // must not move up to the bar instead.
    ASSERT_EQ(bar->actions().size(), 1);
    EXPECT_EQ(bar->actions()[0]->text(), "系统管理");
    QMenu *members = main->findChild<QMenu *>("btnMEMBERS");
    ASSERT_TRUE(members);
    const QList<QAction *> items = members->actions();
    // The page, the separator made from the label "-", and SECRET: a module the employee may not
    // open is still listed, and refused when clicked.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), "会员列表");
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->text(), "机密模块");
    EXPECT_FALSE(main->findChild<QAction *>("btnORPHAN")) << "the child of a hidden row is left out";
    // isVisibleTo asks whether the bar would show with its window, so the result does not depend
    // on the window being on screen.
    EXPECT_TRUE(main->findChild<QWidget *>("barMainBar1")->isVisibleTo(main)) << "option ShowBar is 1";
}

TEST_F(MainWindowTest, MenuRowsOpenPagesCheckRightsAndPagesClose)
{
    start();
    QTabWidget *pages = main->pages();
    ASSERT_EQ(pages->count(), 1);
    EXPECT_EQ(pages->tabText(0), "欢迎页");

    QAction *list = main->findChild<QAction *>("btnCLIENTLIST");
    ASSERT_TRUE(list);
    list->trigger();
    ASSERT_EQ(pages->count(), 2);
    // The menu row holds t_l_client in small letters; the module name reaches Params in capitals.
    EXPECT_EQ(Params->GetString("ModName"), "T_L_CLIENT");
    EXPECT_EQ(pages->tabText(1), "【会员列表】");
    // Moves away from the page first, so the second click has to bring it back to the front and
    // not merely leave it there.
    pages->setCurrentIndex(0);
    list->trigger();
    EXPECT_EQ(pages->count(), 2) << "a second click activates the same page";
    EXPECT_EQ(pages->currentIndex(), 1);

    main->findChild<QAction *>("btnSECRET")->trigger();
    EXPECT_EQ(boxes.last().text, "您无权限打开此模块！");
    EXPECT_EQ(boxes.last().caption, "提示");

    const auto handle = platform::HandleOf(main);
    // This command closes the current page. The count goes from 2 to 1, and the same command then
    // leaves the welcome page alone.
    platform::SendMessage(handle, platform::UM_MAINCMD, 1, 0);
    EXPECT_EQ(pages->count(), 1);
    platform::SendMessage(handle, platform::UM_MAINCMD, 1, 0);
    EXPECT_EQ(pages->count(), 1) << "the welcome page stays";
}

TEST_F(MainWindowTest, F10ReloadsTheModuleTableAndTheOptions)
{
    start();
    // Forgets the load done at sign-in, so the module table found below can only come from the
    // refresh. The new option reply, 12, likewise replaces the 10 from SetUp.
    sql.clearTexts();
    sql.on(QStringLiteral("select * from T_F_ACCOPT"))
        .rows({{"NAME", FieldType::String}, {"VALUE", FieldType::String}}, {{"ICLENGTH", "12"}});
    QAction *refresh = main->findChild<QAction *>("mnuRefreshCache");
    ASSERT_TRUE(refresh);
    EXPECT_EQ(refresh->shortcut(), QKeySequence(Qt::Key_F10));
    refresh->trigger();
    EXPECT_TRUE(sent("select * from T_DD_MOD_TABLE"));
    EXPECT_EQ(AccOpt->GetString("ICLENGTH"), "12");
}

TEST_F(MainWindowTest, UncaughtErrorsGoToTheErrorLogWithoutABox)
{
    start();
    boxes.clear();
    // No class is registered under this name, so opening it fails. The name must end up in
    // ErrorLog.txt, with no box to hold up the user.
    ShowModalByName(QStringLiteral("TfrmNoSuchForm"));
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(QString::fromLocal8Bit(dir.readFile(QStringLiteral("ErrorLog.txt"))).contains("TfrmNoSuchForm"));
}

// The main window owns the translation of Qt's texts: DevLocal.ini beside the program is
// loaded when it is made, and its absence is logged once.
TEST_F(MainWindowTest, LoadsDevLocalIniOrLogsItsAbsenceOnce)
{
    start();
    EXPECT_EQ(QString::fromLocal8Bit(dir.readFile(QStringLiteral("ErrorLog.txt"))).count("DevLocal.ini not Found!"), 1);
    main->close();
    // The value is two raw bytes, not UTF-8; the lookup below expects them to be read as 一.
    ASSERT_TRUE(dir.writeFile(QStringLiteral("DevLocal.ini"), "[2052]\r\nNo Such Text=\xD2\xBB\r\n"));
    // Removes the log of the first start. The second must write nothing at all, so the test can
    // ask simply whether the file exists.
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("ErrorLog.txt"))));
    start();
    EXPECT_EQ(QCoreApplication::translate("Any", "No Such Text"), QStringLiteral("一"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("ErrorLog.txt"))));
}

TEST_F(MainWindowTest, PrintTemplateIsSavedIntoItsRow)
{
    start();
    sql.columns(QStringLiteral("T_F_PRINT"), {"ID", "data"});
    // The ID P'1 contains a quote, which has to arrive doubled in the SQL text; an ID put in as it
    // stands would not match this reply.
    sql.on(QStringLiteral("select * from T_F_PRINT where ID='P''1'"))
        .rows({{"ID", FieldType::String}, {"data", FieldType::Blob}}, {{"P'1", QByteArray()}});
    // The length is given because of the zero byte: 14 characters of text, the zero and one more
    // byte make 16. Without it the array would end at the zero, and a template cut short there
    // would go unnoticed.
    const QByteArray bytes("template bytes\0\x01", 16);
    dir.writeFile(QStringLiteral("printtmpfile.rpt"), bytes);
    // The message carries no ID, so the row to save into is named in Params before it is sent.
    Params->Insert(QStringLiteral("PrintID"), QStringLiteral("P'1"));
    EXPECT_EQ(platform::SendMessage(platform::HandleOf(main), platform::UM_SAVEPRINTTEMPLATE, 0, 0), 1);
    EXPECT_EQ(boxes.last().text, "保存成功");
    bool stored = false;
    for (const auto &call : sql.calls())
        for (const QByteArray &blob : call.blobs)
            stored = stored || blob == bytes;
    EXPECT_TRUE(stored);
}

// Cloud mode opens the cloud sign-in; closing it ends the program with nothing after it.
TEST_F(MainWindowTest, CloudModeOpensItsSignInAndClosingItEnds)
{
    // Replaces the file from SetUp before the window is made, which is when the mode matters.
    dir.writeFile(QStringLiteral("Config.ini"), "[Version]\r\nbYun=1\r\n");
    QString opened;
    // Set up before show(), because the sign-in is modal and nothing after show() could be relied
    // on to reach it.
    RunOnNextModal([&opened](QWidget *dialog) {
        opened = QString::fromLatin1(dialog->metaObject()->className());
        QTest::mouseClick(dialog->findChild<QLabel *>("lblClose"), Qt::LeftButton);
    });
    // The steps of start() are repeated without its wait: bShow never becomes true here, so
    // start() would fail after 5 seconds.
    main = qobject_cast<TfrmF_Main *>(platform::CreateFormByName(QStringLiteral("TfrmF_Main"), nullptr));
    ASSERT_TRUE(main);
    platform::SetMainWindow(main);
    main->show();
    // Either a deleted or a hidden window counts as ended.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !main || !main->isVisible(); }, 5000));
    EXPECT_EQ(opened, "TfrmF_Login");
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(main && main->bShow) << "nothing after the sign-in ran";
}

TEST_F(MainWindowTest, ClosingWritesTheSignOutLogAndClosesTheConnection)
{
    start();
    main->close();
    // The log text must be sent while the connection is still open, so the window has to write it
    // before closing SQLConn.
    EXPECT_TRUE(sent("'退出系统'"));
    EXPECT_FALSE(SQLConn->connected());
}

} // namespace

namespace {

// A row with children and a TYPE runs its action each time the user opens its submenu, on
// the menu bar and inside another submenu alike, and its children still show. The action
// here is the right check of a MODAL row the user lacks the right for.
TEST_F(MainWindowTest, SubmenuRowsWithATypeActWhenTheyOpen)
{
    sql.on(MenuSql).rows(MenuFields,
        {
            {"REPORTS", "报表中心", 1, "", 1, "MODAL", "TfrmF_About", "", 1},
            {"DAILY", "日报", 2, "REPORTS", 2, "MODAL", "TfrmF_About", "", 1},
            {"SHIFT", "交班明细", 3, "DAILY", 3, "", "", "", 0},
            {"MONTHLY", "月报", 2, "REPORTS", 4, "", "", "", 0},
        });
    // Both modules are under the rights check and the employee has neither right. Each action
    // therefore ends in a recorded box, and the number of boxes counts the actions.
    for (const char *code : {"REPORTS", "DAILY"})
        sql.on(QStringLiteral("select * from T_L_PRI where PRI='%1'").arg(QLatin1String(code)))
            .rows({{"PRI", FieldType::String}}, {{code}});
    start();
    QMenuBar *bar = main->mainMenu();
    auto *reports = main->findChild<QMenu *>("btnREPORTS");
    auto *daily = main->findChild<QMenu *>("btnDAILY");
    ASSERT_TRUE(reports && daily);
    ASSERT_EQ(bar->actions().size(), 1);
    boxes.clear();

    const QPoint onBar = bar->actionGeometry(bar->actions()[0]).center();
    // A real click on the bar, not a trigger() on an action, because the action hangs on the
    // submenu being opened.
    QTest::mouseClick(bar, Qt::LeftButton, {}, onBar);
    QTRY_VERIFY_WITH_TIMEOUT(reports->isVisible(), 3000);
    ASSERT_EQ(boxes.count(), 1) << "the top-level row acted once as it opened";
    EXPECT_EQ(boxes.last().text, "您无权限打开此模块！");
    EXPECT_TRUE(sent("select * from T_L_PRI where PRI='REPORTS'"));
    ASSERT_EQ(reports->actions().size(), 2);
    EXPECT_EQ(reports->actions()[1]->text(), "月报");

    // Selects the DAILY entry and opens it with the right arrow key, as a user at the keyboard
    // would, so the nested menu opens through its parent.
    reports->setActiveAction(daily->menuAction());
    QTest::keyClick(reports, Qt::Key_Right);
    QTRY_VERIFY_WITH_TIMEOUT(daily->isVisible(), 3000);
    ASSERT_EQ(boxes.count(), 2) << "the nested row acted as it opened";
    EXPECT_TRUE(sent("select * from T_L_PRI where PRI='DAILY'"));
    ASSERT_EQ(daily->actions().size(), 1);
    EXPECT_EQ(daily->actions()[0]->text(), "交班明细");

    daily->close();
    reports->close();
    QTRY_VERIFY_WITH_TIMEOUT(!reports->isVisible(), 3000);
    EXPECT_EQ(boxes.count(), 2) << "closing acts on nothing";
    QTest::mouseClick(bar, Qt::LeftButton, {}, onBar);
    QTRY_VERIFY_WITH_TIMEOUT(reports->isVisible(), 3000);
    // Only REPORTS was opened again, so 2 becomes 3; DAILY stays closed and adds nothing.
    EXPECT_EQ(boxes.count(), 3) << "each opening acts once";
    reports->close();
}

// With TESMAR_SCREENSHOT set (run under xvfb-run with QT_QPA_PLATFORM=xcb), the signed-in
// main window is saved there as a picture, to look at the menus and Chinese text.
TEST_F(MainWindowTest, ScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    start();
    main->resize(1100, 650);
    main->findChild<QAction *>("btnCLIENTLIST")->trigger();
    // Gives the new page time to be laid out and painted before the picture is taken.
    QTest::qWait(200);
    EXPECT_TRUE(main->grab().save(target));
}

// A menu row of kind MODAL opens the Excel import wizard on its module; the rows of a
// workbook reach the database as inserts.
TEST_F(MainWindowTest, MenuRowOpensTheExcelImportOnItsModule)
{
    RegisterDictionaryForms();
    DictionaryFixture::load(sql);
    // A copy of the shared rows, so the import entry exists in this test only. It hangs under
    // MEMBERS and names T_L_GOODS as its module.
    QList<QList<platform::Value>> rows = MenuRows;
    rows.append({"GOODSIMPORT", "商品导入", 3, "MEMBERS", 8, "MODAL", "TfrmF_ExcelImport", "T_L_GOODS", 0});
    sql.on(MenuSql).rows(MenuFields, rows);
    // T_L_GOODS is second in the list on purpose: if the wizard ignored the menu row's module and
    // stayed on the first entry, the box would show 区域.
    sql.on(QStringLiteral("SELECT [MOD],LBL FROM T_DD_MOD_TABLE where BASE='List' and ISNULL(ISSYS,0)=0 ORDER BY SEQ"))
        .rows({{"MOD", FieldType::String}, {"LBL", FieldType::WideString}},
            {{"T_L_AREA", "区域"}, {"T_L_GOODS", "商品档案"}});
    const QString workbook = dir.filePath(QStringLiteral("商品.xlsx"));
    // One heading row and one data row. The headings decide which columns the values go to, and
    // only the data row counts as imported.
    ASSERT_TRUE(WorkbookFiles::WriteXlsx(workbook, {{"商品编码", "商品名称"}, {"A01", "橙汁"}}));
    start();

    QString module;
    // Set up before the menu action is triggered, because trigger() returns only after the dialog
    // has closed.
    RunOnNextModal([&](QWidget *dialog) {
        auto *wizard = qobject_cast<TfrmF_ExcelImport *>(dialog);
        ASSERT_TRUE(wizard);
        module = wizard->cbxModName->currentText();
        wizard->edtFileName->setText(workbook);
        QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
        QTest::mouseClick(wizard->btn1, Qt::LeftButton);
        QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
        // The answer to the question that btnOk asks, so it has to be waiting before the click.
        boxes.script({platform::MessageButton::Yes});
        QTest::mouseClick(wizard->btnOk, Qt::LeftButton);
    });
    main->findChild<QAction *>("btnGOODSIMPORT")->trigger();
    EXPECT_EQ(module, "商品档案");
    // The headings 商品编码 and 商品名称 have become the columns CODE and NAME; the ID is added by the
    // import, as the workbook has none.
    EXPECT_TRUE(sent("insert into T_L_GOODS (ID,[CODE],[NAME]) values("));
    EXPECT_TRUE(sent(",'A01','橙汁')"));
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("成功导入数据1条！")));
    // Unlike the timer pop-ups, a form opened by a MODAL row leaves its result in Params.
    EXPECT_EQ(Params->GetInteger("ModalResult"), 1);
}

} // namespace
