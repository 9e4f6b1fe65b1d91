/*
 * Runs the menu designer inside the real main window, with a scripted SQL double in place of a
 * database. The fixture answers the menu queries with two rows, so a start builds a menu whose
 * btnMENUSET action opens the designer page. The first test fills in the edit boxes, clicks New
 * and compares the insert sent. It then adds the same row to the scripted answer by hand and
 * starts again to see the new action. The second test saves a picture of the page when an
 * environment variable names a target.
 */
#include "controls/GridView.h"
#include "dictionary/DictionaryForms.h"
#include "dictionary/F_MenuSet.h"
#include "tests/support/SignedInMain.h"
#include "tests/support/TestText.h"
#include "tests/support/MenuSql.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

using platform::FieldType;
using platform::Value;

namespace {

const QList<platform::FieldDef> MenuSetFields
    = {{"ID", FieldType::Integer}, {"CODE", FieldType::String}, {"NAME", FieldType::String},
        {"MENULEVEL", FieldType::Integer}, {"PARENT", FieldType::String}, {"SEQ", FieldType::Integer},
        {"HIDE", FieldType::Integer}, {"ACTNAME", FieldType::String}, {"TYPE", FieldType::String},
        {"FormClass", FieldType::String}, {"Mod", FieldType::String}, {"HAVENEXT", FieldType::Integer}};

// Values are positional and must stay in the order of MenuSetFields. The second row names SYS as
// its PARENT, so it hangs below the first, and its CODE gives the action name btnMENUSET that
// openDesigner looks for.
const QList<QList<Value>> MenuSetRows = {{1, "SYS", "系统", 1, "", 1, 0, "", "", "", "", 1},
    {2, "MENUSET", "菜单控制器", 2, "SYS", 2, 0, "", "MDILIST", "TfrmF_MenuSet", "", 0}};

// The designer opened from its menu row of the real main window, on the SQL double.
class MenuSetScenarioTest : public SignedInMain
{
protected:
    void SetUp() override
    {
        SignedInMain::SetUp();
        RegisterDictionaryForms();
        // Both statements get the same two rows and must be scripted before start(), which builds
        // the menu from the first answer.
        sql.on(MenuSql).rows(MenuSetFields, MenuSetRows);
        sql.on("select * from T_L_MENU order by MENULEVEL,SEQ").rows(MenuSetFields, MenuSetRows);
    }

    TfrmF_MenuSet *openDesigner()
    {
        QAction *row = main->findChild<QAction *>(QStringLiteral("btnMENUSET"));
        // A null result lets the caller's ASSERT_TRUE stop the test instead of crashing here on a
        // missing menu row.
        if (!row)
            return nullptr;
        row->trigger();
        // The designer is looked up inside the current tab page, so this relies on the trigger
        // having made its page the current one.
        QWidget *page = main->pages()->currentWidget();
        return page ? page->findChild<TfrmF_MenuSet *>() : nullptr;
    }
    void type(TfrmF_MenuSet *form, const char *box, const QString &text)
    {
        // The box is found by object name with no null check, so a renamed edit box crashes the
        // test here rather than failing an expectation.
        form->findChild<QLineEdit *>(QLatin1String(box))->setText(text);
    }
};

} // namespace

TEST_F(MenuSetScenarioTest, AMenuRowAddedInTheDesignerShowsAfterTheNextStart)
{
    start();
    TfrmF_MenuSet *designer = openDesigner();
    ASSERT_TRUE(designer);
    EXPECT_EQ(s(main->pages()->tabText(main->pages()->currentIndex())), "【菜单控制器】");
    designer->pgcMenu->setCurrentIndex(int(MenuSetPage::Main));
    ASSERT_EQ(designer->pMenu->qry->recordCount(), 2);

    type(designer, "edtCODE", "VIPLIST");
    type(designer, "edtNAME", "会员档案");
    type(designer, "edtSEQ", "3");
    type(designer, "edtPARENT", "SYS");
    type(designer, "edtHIDE", "0");
    type(designer, "edtMENULEVEL", "2");
    type(designer, "edtACTNAME", "actVip");
    // Forgets the statements sent by the start and by opening the page, so the search below sees
    // just what the click sends.
    sql.clearTexts();
    designer->findChild<QPushButton *>("btnNew")->click();
    // SEQ, MENULEVEL and HIDE were typed as text but must arrive as bare numbers, while the other
    // values are quoted.
    const QString insert = QStringLiteral("insert into T_L_MENU(CODE, NAME, SEQ, PARENT, MENULEVEL, ACTNAME, HIDE) "
                                          "values('VIPLIST','会员档案',3,'SYS',2,'actVip',0)");
    ASSERT_TRUE(sql.plainTexts().contains(insert)) << s(sql.plainTexts().join('\n'));
    EXPECT_EQ(boxes.count(), 0);

    // The table now holds the row; the menu of this start is as it was.
    QList<QList<Value>> rows = MenuSetRows;
    // The SQL double does not apply the insert, so the row is added by hand. The three empty
    // Values stand for TYPE, FormClass and Mod, which the insert does not name.
    rows.append({3, "VIPLIST", "会员档案", 2, "SYS", 3, 0, "actVip", Value(), Value(), Value(), 0});
    sql.on(MenuSql).rows(MenuSetFields, rows);
    EXPECT_FALSE(main->findChild<QAction *>(QStringLiteral("btnVIPLIST")));

    main->close();
    // The first window is destroyed before the second start, so the lookups below cannot find its
    // old actions.
    delete main.data();
    start();
    QAction *added = main->findChild<QAction *>(QStringLiteral("btnVIPLIST"));
    ASSERT_TRUE(added);
    EXPECT_EQ(s(added->text()), "会员档案");
    QMenu *system = main->findChild<QMenu *>(QStringLiteral("btnSYS"));
    ASSERT_TRUE(system);
    // PARENT was typed as SYS, so the action has to sit in that submenu and not merely exist
    // somewhere in the window.
    EXPECT_TRUE(system->actions().contains(added));

    // The row has no TYPE: choosing it opens nothing and says nothing.
    const int pages = main->pages()->count();
    added->trigger();
    EXPECT_EQ(main->pages()->count(), pages);
    EXPECT_TRUE(forms.opened().isEmpty());
    EXPECT_EQ(boxes.count(), 0);
}

// With TESMAR_SCREENSHOT set (run under xvfb-run with QT_QPA_PLATFORM=xcb), the designer
// in its page of the main window is saved there as a picture.
TEST_F(MenuSetScenarioTest, ScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    // An unset variable and one set to nothing both read as an empty string, and both skip the
    // test.
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    start();
    main->resize(1200, 700);
    TfrmF_MenuSet *designer = openDesigner();
    ASSERT_TRUE(designer);
    designer->pgcMenu->setCurrentIndex(int(MenuSetPage::Main));
    // Runs the event loop for 300 ms so that layout and painting can finish before the window is
    // grabbed.
    QTest::qWait(300);
    ASSERT_TRUE(main->grab().save(target));
}
