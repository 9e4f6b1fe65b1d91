/*
 * Runs the dictionary list form from the main window's menu through searching, deleting,
 * exporting, printing and closing, against a scripted SQL double. The fixture scripts the menu and
 * the list rows, start() brings up the main window, and triggering a menu action opens the list in
 * a page of its own. Most steps clear the recorded SQL, press a button and compare the statements
 * sent since. Modal dialogs block the caller, so the code that answers them is set up before the
 * button that opens them.
 */
#include "controls/ButtonEdit.h"
#include "controls/DateEdit.h"
#include "controls/GridPrinter.h"
#include "controls/GridView.h"
#include "dictionary/BaseList.h"
#include "dictionary/DictionaryForms.h"
#include "dictionary/GridExport.h"
#include "tests/support/SignedInMain.h"
#include "tests/support/ListFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/PythonReader.h"
#include "tests/support/TestText.h"
#include "tests/support/MenuSql.h"

#include <QAction>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolButton>

using platform::FieldType;
using platform::MessageButton;

namespace {

// The employee list and the goods list as menu rows of kind MDILIST, opened from the
// real main window against the SQL double.
class ListFormScenarioTest : public SignedInMain
{
protected:
    // The base setup runs first because the answers are added to what it prepares. Three rows are
    // the default; a test wanting another number calls answerRows again before start().
    void SetUp() override
    {
        SignedInMain::SetUp();
        RegisterDictionaryForms();
        ListFixture::load(sql);
        ListFixture::answerRows(sql, 3);
        // BASE is the top-level entry and the two lists are its children through PARENT. Their
        // CODE also names the menu action, so EMPLOYLIST is reached as btnEMPLOYLIST.
        sql.on(MenuSql).rows(
            {{"CODE", FieldType::String}, {"NAME", FieldType::String}, {"MENULEVEL", FieldType::Integer},
                {"PARENT", FieldType::String}, {"SEQ", FieldType::Integer}, {"TYPE", FieldType::String},
                {"FormClass", FieldType::String}, {"Mod", FieldType::String}, {"HAVENEXT", FieldType::Integer}},
            {{"BASE", "基础资料", 1, "", 1, "", "", "", 1},
                {"EMPLOYLIST", "员工档案", 2, "BASE", 2, "MDILIST", "TfrmBaseList", "t_l_employ", 0},
                {"GOODSLIST", "商品档案", 2, "BASE", 3, "MDILIST", "TfrmBaseList", "T_L_GOODS", 0}});
        for (const char *name : {"TfrmBaseEdit", "TfrmF_EmployMove", "TfrmF_EmployView"})
            forms.add(QString::fromLatin1(name));
    }

    // Takes the CODE of a menu row and needs start() to have run. The new list is looked for in
    // the current page; null comes back if there is no page or it holds no such list, so callers
    // assert the result.
    TfrmBaseList *openList(const char *row)
    {
        main->findChild<QAction *>(QStringLiteral("btn") + QLatin1String(row))->trigger();
        QWidget *page = main->pages()->currentWidget();
        return page ? page->findChild<TfrmBaseList *>() : nullptr;
    }
    // The blank after the view name makes it match as a whole: VIW_T_L_EMPLOY does not also pick
    // up a longer name that begins the same way.
    QStringList selects(const QString &view) const
    {
        return sql.plainTexts().filter(
            QRegularExpression(QStringLiteral("^select \\* from ") + view + QLatin1Char(' ')));
    }
    // Keeps only the statements that change data; the EXEC checks made before a deletion do not
    // match.
    QStringList statements() const { return sql.plainTexts().filter(QRegularExpression("^(delete|SET XACT)")); }
};

TEST_F(ListFormScenarioTest, EmployeeListFromTheMenuFindDeleteExportPrintAndClose)
{
    start();
    TfrmBaseList *list = openList("EMPLOYLIST");
    ASSERT_TRUE(list);
    // One page is already open after start(), so the list is the second, at index 1.
    EXPECT_EQ(main->pages()->count(), 2);
    EXPECT_EQ(s(main->pages()->tabText(1)), "【员工档案】");
    EXPECT_EQ(s(list->ModName), "T_L_EMPLOY");
    ASSERT_EQ(list->pData->qry->recordCount(), 3);

    // Find: a quote in a text, a lookup's key, the end of a range, the other dates cleared.
    list->findChild<QLineEdit *>("edtNAME")->setText(QStringLiteral("O'Neil"));
    // The text is what the user sees and "D1" is the key; the condition expected below uses the
    // key.
    list->findChild<controls::ButtonEdit *>("edtT_L_DEPT_ID")->setChoice(QStringLiteral("营业部"), "D1");
    list->findChild<controls::DateEdit *>("edtCREATEDATE_B")->clearValue();
    // The last day counts in full: 2024-05-31 is expected as CREATEDATE<'2024-06-01', which also
    // takes in rows stamped later on that day.
    list->findChild<controls::DateEdit *>("edtCREATEDATE_E")->setValue(QDateTime(QDate(2024, 5, 31), QTime()));
    list->findChild<controls::DateEdit *>("edtBIRTHDAY")->clearValue();
    const QString expected
        = QStringLiteral("select * from VIW_T_L_EMPLOY where 1=1  and NAME like '%O''Neil%' and T_L_DEPT_ID='D1' and "
                         "CREATEDATE<'2024-06-01'%1 order by CODE");
    sql.clearTexts();
    list->btnFind->click();
    // The same search is repeated as user 0007, which must add the CREATEUSER condition at the %1
    // place; as -1 it is absent. The user is set back for the steps that follow.
    AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("0007"));
    list->btnFind->click();
    AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("-1"));
    EXPECT_EQ(selects("VIW_T_L_EMPLOY"),
        QStringList({expected.arg(QString()), expected.arg(QStringLiteral(" and CREATEUSER='0007'"))}));

    // Three rows selected, the second in use: two go, with their detail rows.
    sql.on(QStringLiteral("EXEC PRO_CHECK_DEL 'T_L_EMPLOY','E2'")).rows({{"X", FieldType::Integer}}, {{1}});
    // E2 is reported in use, so of three selected rows the question offers two, and the batch
    // names only E1 and E3. Head and detail rows go in one transaction, so neither is left without
    // the other.
    for (int row : {0, 1, 2})
        list->grdData->selectDataRow(row);
    boxes.script({MessageButton::Yes});
    sql.clearTexts();
    list->btnDelete->click();
    EXPECT_TRUE(boxes.messages().value(0).text.contains(QStringLiteral("发现其中2条可以删除")));
    EXPECT_EQ(statements(),
        QStringList {"SET XACT_ABORT ON; BEGIN TRAN; delete from T_L_EMPLOY where ID in ('E1','E3'); delete from "
                     "T_L_EMPLOY_D where MID in ('E1','E3'); COMMIT"});
    EXPECT_EQ(s(boxes.last().text), "数据删除成功！");

    // Operation buttons: the first refreshes afterwards, the second does not.
    sql.clearTexts();
    list->btnOpe->click();
    list->btnOpe2->click();
    EXPECT_EQ(forms.opened(), QStringList({"TfrmF_EmployMove", "TfrmF_EmployView"}));
    // Both buttons were pressed, yet a single select is expected: the one refresh belongs to the
    // first.
    EXPECT_EQ(selects("VIW_T_L_EMPLOY").size(), 1);

    // Export to a workbook, read back.
    const QString workbook = dir.filePath(QStringLiteral("员工.xlsx"));
    RunOnNextModal([&](QWidget *dialog) {
        auto *save = qobject_cast<QFileDialog *>(dialog);
        ASSERT_TRUE(save);
        save->selectNameFilter(ExportFilterLines()[0]);
        save->selectFile(workbook);
        // accept() is protected in QFileDialog but public in QDialog. The call through the base is
        // virtual, so the file dialog's own version still runs.
        static_cast<QDialog *>(save)->accept();
    });
    list->btnExport->click();
    QString error;
    const QJsonDocument book = RunPythonJson(XlsxDumpScript(), {workbook}, &error);
    ASSERT_FALSE(book.isNull()) << s(error);
    const QJsonArray rows = book.object()["sheets"].toArray()[0].toObject()["rows"].toArray();
    // The heading row plus the three employees; row 0 holds captions and data starts at row 1.
    ASSERT_GE(rows.size(), 4);
    EXPECT_EQ(s(rows[0].toArray()[0].toString()), "工号");
    EXPECT_EQ(s(rows[1].toArray()[1].toString()), "员工1");

    // Print through the print dialog into a PDF file, read back.
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
        // The output is turned to a PDF file beforehand, so accepting the dialog unchanged prints
        // there and needs no real printer. This part is skipped where pdftotext is not installed.
        list->grdPrinter()->printer().setOutputFormat(QPrinter::PdfFormat);
        list->grdPrinter()->printer().setOutputFileName(pdf);
        RunOnNextModal([](QWidget *dialog) { static_cast<QDialog *>(dialog)->accept(); });
        list->btnPrintAll->trigger();
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(30000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        EXPECT_TRUE(printed.contains(QStringLiteral("员工档案"))) << s(printed);
        EXPECT_TRUE(printed.contains(QStringLiteral("员工3"))) << s(printed);
    }

    // The preview and the page setup of the print design open as dialogs over the list.
    for (QAction *command : {list->btnPrintPreview, list->btnPrintDesign}) {
        // A fresh driver for each command, so ran() proves that this very command opened a dialog,
        // which is then dismissed.
        ModalDriver driver([](QWidget *dialog) { static_cast<QDialog *>(dialog)->reject(); });
        command->trigger();
        EXPECT_TRUE(driver.ran()) << s(command->objectName());
    }

    // Closing the list closes its page.
    list->btnClose->click();
    // Waits for the count to drop, as the page may go only once the event loop has run.
    QTRY_COMPARE(main->pages()->count(), 1);
}

TEST_F(ListFormScenarioTest, EmptyListOffersANewRowAndGoodsWithoutAShopListStillSelect)
{
    ListFixture::answerRows(sql, 0);
    start();
    // The starting value differs from the expected empty text, so a form that was never created
    // cannot pass as one opened with an empty SelID.
    QString selId = QStringLiteral("unset");
    forms.onCreate(QStringLiteral("TfrmBaseEdit"), [&] { selId = Params->GetString(QStringLiteral("SelID")); });
    TfrmBaseList *list = openList("EMPLOYLIST");
    ASSERT_TRUE(list);
    list->btnEdit->click();
    EXPECT_EQ(s(selId), "");

    AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("0007"));
    // An empty shop list must become in ('') and not in (), which SQL rejects as a syntax error;
    // the select then stays valid and matches only an empty shop key.
    AppInfo->Insert(QStringLiteral("ShopPri"), QStringLiteral("()"));
    sql.clearTexts();
    TfrmBaseList *goods = openList("GOODSLIST");
    ASSERT_TRUE(goods);
    ASSERT_EQ(selects("VIW_T_L_GOODS").size(), 1);
    EXPECT_FALSE(selects("VIW_T_L_GOODS")[0].contains(QStringLiteral("in ()")));
    EXPECT_TRUE(selects("VIW_T_L_GOODS")[0].contains(QStringLiteral("WHERE T_L_SHOP_ID in ('') AND")));
}

// With TESMAR_SCREENSHOT set (run under xvfb-run with QT_QPA_PLATFORM=xcb), the employee
// list in its page of the main window is saved there as a picture.
TEST_F(ListFormScenarioTest, ScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    ListFixture::answerRows(sql, 12);
    start();
    main->resize(1200, 700);
    TfrmBaseList *list = openList("EMPLOYLIST");
    ASSERT_TRUE(list);
    // Real key presses where an X server and xdotool are at hand: a code typed, then Enter.
    if (QGuiApplication::platformName() == QLatin1String("xcb")
        && !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        // xdotool sends its keys to whichever window has the focus, so the window must be active
        // and the code field focused before typing.
        main->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(main));
        list->findChild<QLineEdit *>("edtCODE")->setFocus();
        QTest::qWait(100);
        sql.clearTexts();
        QProcess::execute(QStringLiteral("xdotool"), {"type", "--delay", "30", "01"});
        QProcess::execute(QStringLiteral("xdotool"), {"key", "Return"});
        // The key events are handled only while the event loop runs, so the wait both delivers
        // them and gives the search time to be sent.
        QTRY_VERIFY_WITH_TIMEOUT(!selects("VIW_T_L_EMPLOY").isEmpty(), 5000);
        EXPECT_TRUE(selects("VIW_T_L_EMPLOY").last().contains(QStringLiteral(" and CODE like '%01%'")));
    }
    // Two rows apart from each other are selected so that the picture shows a multiple selection;
    // the wait lets it be painted.
    list->grdData->selectDataRow(1);
    list->grdData->selectDataRow(3);
    QTest::qWait(300);
    EXPECT_TRUE(main->grab().save(target));
}

} // namespace
