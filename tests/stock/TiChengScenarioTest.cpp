/*
 * Walks through the commission templates as a user would: menu row, list page, operation button,
 * template form, pickers, save. SetUp registers the forms and the SQL answers, openList triggers
 * the menu action and finds the list on the current page, and openTemplate presses the operation
 * button and hands the open form to a callback. Modal dialogs block the click that opens them, so
 * each ModalDriver is set up before its click and the work is done inside its callback. One test
 * checks the saved text, the other takes pictures when asked.
 */
#include "controls/GridView.h"
#include "dictionary/BaseList.h"
#include "dictionary/DictionaryForms.h"
#include "foundation/DBPackage.h"
#include "stock/F_SelGoods.h"
#include "stock/F_SetTiCheng.h"
#include "stock/ItemPicker.h"
#include "stock/StockForms.h"
#include "tests/stock/StockTestBase.h"
#include "tests/stock/TiChengFixture.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ScreenSheet.h"
#include "tests/support/SignedInMain.h"
#include "tests/support/TestText.h"
#include "tests/support/MenuSql.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

using platform::FieldType;

namespace {

// The template list from its menu row of the real main window, its operation button opening
// the template form of the selected row, the pickers from the form.
class TiChengScenarioTest : public SignedInMain
{
protected:
    void SetUp() override
    {
        SignedInMain::SetUp();
        RegisterDictionaryForms();
        RegisterStockForms();
        DictionaryFixture::load(sql);
        TiChengFixture::load(sql);
        // The fixture defines the rule modules but not the columns of the template list itself, so
        // they are added here.
        StockColumns(sql, QStringLiteral("T_L_TICHENG"),
            {{"ID", "编号", "STR(36)", 1}, {"CODE", "模版编号", "STR(20)"}, {"NAME", "模版名称", "STR(50)"}});
        sql.on(DictionaryFixture::StyleSQL(QStringLiteral("T_L_TICHENG")))
            .rows(DictionaryFixture::TextFields({"ID", "MOD", "COL", "LBL"})
                    + DictionaryFixture::IntegerFields({"WIDTH", "HIDE", "SEQ", "FIX", "FINDFIELD"}),
                {{"S1", "T_L_TICHENG", "CODE", "模版编号", 120, 0, 1, 0, 0},
                    {"S2", "T_L_TICHENG", "NAME", "模版名称", 200, 0, 2, 0, 0}});
        // The second row hangs under the first through PARENT. Its CODE gives the action name
        // btnTICHENG that openList looks up, and FormClass and Mod name the list form and its
        // module.
        sql.on(MenuSql).rows(
            {{"CODE", FieldType::String}, {"NAME", FieldType::String}, {"MENULEVEL", FieldType::Integer},
                {"PARENT", FieldType::String}, {"SEQ", FieldType::Integer}, {"TYPE", FieldType::String},
                {"FormClass", FieldType::String}, {"Mod", FieldType::String}, {"HAVENEXT", FieldType::Integer}},
            {{"GOODS", "商品库存", 1, "", 1, "", "", "", 1},
                {"TICHENG", "提成模版", 2, "GOODS", 2, "MDILIST", "TfrmBaseList", "T_L_TICHENG", 0}});
    }

    TfrmBaseList *openList()
    {
        main->findChild<QAction *>(QStringLiteral("btnTICHENG"))->trigger();
        QWidget *page = main->pages()->currentWidget();
        return page ? page->findChild<TfrmBaseList *>() : nullptr;
    }
    // Selects a row of the list and presses the operation button; step runs on the template
    // form while it is open.
    bool openTemplate(TfrmBaseList *list, int row, const std::function<void(TfrmF_SetTiCheng *)> &step)
    {
        // The grid's selection and the dataset's current record are set separately, so both are
        // moved to the same zero-based row; row 1 is T2.
        list->grdData->selectDataRow(row, false);
        list->pData->qry->setRecNo(row);
        ModalDriver driver([&](QWidget *dialog) {
            auto *form = qobject_cast<TfrmF_SetTiCheng *>(dialog);
            // EXPECT rather than ASSERT: an ASSERT would leave the callback here, and the wrong
            // dialog would stay open and block the click.
            EXPECT_TRUE(form);
            if (form)
                step(form);
            // step may already have closed the form with OK; if not, it is closed here so that the
            // click can return.
            if (dialog->isVisible())
                dialog->close();
        });
        list->btnOpe->click();
        return driver.ran();
    }
};

TEST_F(TiChengScenarioTest, TemplateListOperationButtonOpensTheTemplateAndItsPickers)
{
    start();
    TfrmBaseList *list = openList();
    ASSERT_TRUE(list);
    EXPECT_EQ(s(main->pages()->tabText(main->pages()->currentIndex())), "【提成模版】");
    ASSERT_EQ(list->pData->qry->recordCount(), 2);
    EXPECT_FALSE(list->btnOpe->isHidden());
    EXPECT_EQ(s(list->btnOpe->text()), "提成设置");

    const bool ran = openTemplate(list, 1, [this](TfrmF_SetTiCheng *form) {
        EXPECT_EQ(s(form->SelID), "T2");
        EXPECT_EQ(s(form->edtNAME->text()), "收银提成");
        // The goods picker from the first list page, two goods chosen.
        ModalDriver picker([](QWidget *d) {
            auto *goods = qobject_cast<TfrmF_SelGoods *>(d);
            ASSERT_TRUE(goods);
            // Passing false starts a new selection and the next call adds to it, so rows 0 and 2
            // are chosen.
            goods->grdGoods->selectDataRow(2, false);
            goods->grdGoods->selectDataRow(0);
            goods->btnRight->click();
            goods->btnInsert->click();
        });
        form->pgc1->setCurrentWidget(form->tabList[0]);
        form->btnAdd[0]->click();
        EXPECT_TRUE(picker.ran());
        EXPECT_EQ(form->pData1->qry->recordCount(), 2);
        // The count goods picker from its page.
        ModalDriver counts([](QWidget *d) {
            auto *items = qobject_cast<TfrmItemPicker *>(d);
            ASSERT_TRUE(items);
            // With no row selected the picker returns its current row, hence the single record
            // expected below. T2 starts without rules, so the counts are what was added.
            items->btnOK->click();
        });
        form->btnAdd[3]->click();
        EXPECT_TRUE(counts.ran());
        EXPECT_EQ(form->pData4->qry->recordCount(), 1);
        // Drops the reads made so far, leaving the save as the text to look for.
        sql.clearTexts();
        form->btnOK->click();
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(s(boxes.last().text), "保存成功！");
    const QStringList saves = sql.plainTexts().filter(QStringLiteral("SET XACT_ABORT ON; BEGIN TRAN;"));
    ASSERT_EQ(saves.size(), 1);
    // Just the start of each insert is compared because the new row IDs differ from run to run.
    // AMT is missing from the column list since no value was entered.
    for (const char *part : {"Insert into T_L_TICHENG_1(ID,T_L_TICHENG_ID,T_L_GOODS_ID) values(",
             "Insert into T_L_TICHENG_4(", "delete from T_L_TICHENG_BILL where T_L_TICHENG_ID='T2'"})
        EXPECT_TRUE(saves[0].contains(QLatin1String(part))) << part << "\n" << s(saves[0]);
    EXPECT_EQ(Params->GetInteger(QStringLiteral("ModalResult")), 1);
}

// With TESMAR_SCREENSHOT set (run under xvfb-run with QT_QPA_PLATFORM=xcb): the list page,
// the template form on its first, goods and count goods pages, and the three pickers, as
// one picture.
TEST_F(TiChengScenarioTest, ScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    start();
    main->resize(1000, 500);
    TfrmBaseList *list = openList();
    ASSERT_TRUE(list);
    QTest::qWait(200);
    QList<QPixmap> shots {main->grab()};
    openTemplate(list, 0, [&shots](TfrmF_SetTiCheng *form) {
        QTest::qWait(200);
        shots << form->grab();
        // Tab 0 was taken before the loop; tabs 3 and 5 are hidden and left out.
        for (int page : {1, 2, 4}) {
            form->pgc1->setCurrentIndex(page);
            QTest::qWait(100);
            shots << form->grab();
        }
        // These lists open the goods, count goods and timed item pickers in turn. List numbers are
        // one below the tab index, as tab 0 holds the settings.
        for (int listPage : {0, 3, 4}) {
            ModalDriver picker([&shots](QWidget *d) {
                // Moves one row across so that the goods picker's choice list is not empty in the
                // picture.
                if (auto *goods = qobject_cast<TfrmF_SelGoods *>(d)) {
                    goods->grdGoods->selectDataRow(1, false);
                    goods->btnRight->click();
                }
                QTest::qWait(200);
                shots << d->grab();
                // Closing without confirming lets the click return, so the loop can go on to the
                // next picker.
                d->close();
            });
            form->btnAdd[listPage]->click();
        }
    });
    EXPECT_TRUE(SaveStackedShots(shots, target));
}

} // namespace
