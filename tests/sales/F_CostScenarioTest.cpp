/*
 * Drives a whole goods sale through the real windows, while the database answers from scripted
 * statements. The menu action opens the card dialog, whose hook names the member and arms a
 * handler for the sale window that follows. Inside that window the steps scan goods, use the
 * picker and the price dialog, and start the checkout, whose own hook pays the total. Since each
 * modal window blocks its caller, the handler for a window must be armed before the action that
 * opens it. Afterwards the test inspects the statements sent, the message shown and the result
 * left in Params.
 */
#include "controls/GridView.h"
#include "controls/LineEdit.h"
#include "controls/NumberEdit.h"
#include "members/MembersForms.h"
#include "payments/CheckoutTails.h"
#include "sales/F_Cost.h"
#include "sales/F_EditPrice.h"
#include "sales/F_QueryGoods.h"
#include "sales/SalesForms.h"
#include "tests/members/MemberRows.h"
#include "tests/support/SaleFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/SignedInMain.h"
#include "tests/support/TypeText.h"
#include "tests/support/MenuSql.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using platform::FieldType;

namespace {

// Goods consumption through the real program: a menu row names the window, the card
// dialog names the member, one goods is scanned, two are ticked in the real goods query
// picker, the real price dialog changes a rate, the checkout collects the total and the
// saving procedure, the operation log and the SMS notice follow.
class CostScenarioTest : public SignedInMain
{
protected:
    // Everything is scripted before start() is called. No goods function is scripted here, so rows
    // and lists are expected from the view VIW_SELGOODS.
    void SetUp() override
    {
        SignedInMain::SetUp();
        RegisterMembersForms();
        RegisterSalesForms();
        SaleFixture::Load(sql);
        MemberRow().script(sql);
        MemberRow::scriptLabels(sql);
        sql.on(MenuSql).rows(
            {{"CODE", FieldType::String}, {"NAME", FieldType::String}, {"MENULEVEL", FieldType::Integer},
                {"PARENT", FieldType::String}, {"SEQ", FieldType::Integer}, {"TYPE", FieldType::String},
                {"FormClass", FieldType::String}, {"Mod", FieldType::String}, {"HAVENEXT", FieldType::Integer}},
            {{"SALES", "销售", 1, "", 1, "", "", "", 1},
                {"GOODSCOST", "商品消费", 2, "SALES", 2, "MODAL", "TfrmF_Cost", "", 0}});
        sql.on("select * from T_L_COSTD where 1=2")
            .rows({{"ID", FieldType::String}, {"MID", FieldType::String}, {"T_L_GOODS_ID", FieldType::String},
                {"SCRPRICE", FieldType::Float}, {"DISCRATE", FieldType::Float}, {"QTY", FieldType::Float},
                {"PRICE", FieldType::Float}, {"AMT", FieldType::Float}});
        const QList<platform::FieldDef> goods {{"ID", FieldType::String}, {"CODE", FieldType::String},
            {"NAME", FieldType::WideString}, {"BARCODE", FieldType::String}, {"SPRICE", FieldType::Float},
            {"DISCRATE", FieldType::Float}, {"BTEJIA", FieldType::Integer}, {"TEJIA", FieldType::Float}};
        // G3 has the special price flag set with price 10 beside its list price of 12, so its line
        // must show 10. G2 starts at 30 * 0.9 = 27.
        const QList<QList<platform::Value>> rows {{"G1", "01", "可乐", "6901", 3.0, 1.0, 0, 0.0},
            {"G2", "02", "洗车", "", 30.0, 0.9, 0, 0.0}, {"G3", "03", "毛巾", "", 12.0, 1.0, 1, 10.0}};
        for (const auto &row : rows)
            sql.on("select * from VIW_SELGOODS where ID='" + row[0].toString() + "'").rows(goods, {row});
        // The number of IDs found decides the path: one hit adds the goods directly, two open the
        // picker.
        sql.on(search("6901")).rows({{"ID", FieldType::String}}, {{"G1"}});
        sql.on(search("洗")).rows({{"ID", FieldType::String}}, {{"G2"}, {"G3"}});
        sql.on("select * from VIW_SELGOODS where (CODE LIKE '%洗%' or NAME LIKE '%洗%' OR BARCODE LIKE '%洗%' or "
               "(dbo.FUN_F_GETHZPY(NAME)  like '%洗%'))")
            .rows(goods, {rows[1], rows[2]});
        forms.add("TfrmF_CardInput");
        forms.add("TfrmF_CostCash_Sale");
        // Stands in for the cashier. It keeps the total that the sale handed over, for the test to
        // check, and pays all of it in cash. The result holds fen, hence the conversion.
        forms.whileOpen("TfrmF_CostCash_Sale", [this] {
            costAmt = Params->GetFloat("CostAmt");
            CheckoutResult r;
            r.ACTUALAMT = r.CASHCOST = YuanToFen(costAmt);
            r.writeTo(*Params);
        });
    }
    static QString search(const QString &t)
    {
        // QString::arg has no escape for a percent sign. In "%%1%" the outer signs stay as SQL
        // wildcards and the middle %1 is replaced, in all four places, giving '%6901%' for 6901.
        return QStringLiteral("select ID from T_L_GOODS where ([CODE] like '%%1%' or [NAME] like '%%1%' or [BARCODE] "
                              "like '%%1%' or (dbo.FUN_F_GETHZPY(NAME) like '%%1%'))")
            .arg(t);
    }

    // Opens the window from its menu row, the card dialog naming member C1, and runs step
    // on the window while it is open.
    void runCost(const std::function<void(TfrmF_Cost *)> &step)
    {
        // Stays false if the sale window never opens or has another class. An ASSERT inside the
        // handler leaves just the handler, so this flag is what reports a skipped step.
        bool ran = false;
        forms.whileOpen("TfrmF_CardInput", [&] {
            Params->Insert("T_L_CLIENT_ID", "C1");
            // Armed while the card dialog is still open, so that the next modal window is the sale
            // itself.
            RunOnNextModal([&](QWidget *dialog) {
                auto *form = qobject_cast<TfrmF_Cost *>(dialog);
                ASSERT_TRUE(form);
                QApplication::setActiveWindow(form);
                ran = true;
                step(form);
                // A step that saves the sale has closed the window already. Otherwise it is closed
                // here, because trigger() below returns only when the modal window is gone.
                if (form->isVisible())
                    form->close();
            });
        });
        main->findChild<QAction *>(QStringLiteral("btnGOODSCOST"))->trigger();
        EXPECT_TRUE(ran);
    }
    static void scan(TfrmF_Cost *form, const QString &text)
    {
        form->edtGoods->setFocus();
        form->edtGoods->setText(text);
        QTest::keyClick(form->edtGoods, Qt::Key_Return);
    }
    // Ticks G3 and then G2 in the picker.
    static void pickBoth(TfrmF_Cost *form)
    {
        // The handler comes before the scan, since the Return key opens the picker and blocks
        // until it closes.
        RunOnNextModal([](QWidget *dialog) {
            auto *picker = qobject_cast<TfrmF_QueryGoods *>(dialog);
            ASSERT_TRUE(picker);
            // Row 1 is G3 and row 0 is G2. Lines are added in the order of ticking, not of the
            // list, which makes G2 the last and therefore current line.
            picker->grdData->selectDataRow(1);
            picker->grdData->selectDataRow(0);
            picker->btnOK->click();
        });
        scan(form, QStringLiteral("洗"));
    }

    double costAmt = 0;
};

TEST_F(CostScenarioTest, MenuRowScanPickerPriceDialogAndSave)
{
    start();
    runCost([&](TfrmF_Cost *form) {
        EXPECT_EQ(form->member.edtNAME->text(), "王小明");
        scan(form, "6901");
        pickBoth(form);
        platform::MemDataSet *lines = form->pDataD->qry;
        // One line from the scan and two from the picker.
        ASSERT_EQ(lines->recordCount(), 3);
        EXPECT_EQ(lines->valueAt(1, lines->findField("T_L_GOODS_ID")).toString(), "G3");
        EXPECT_DOUBLE_EQ(lines->valueAt(1, lines->findField("SCRPRICE")).toDouble(), 10) << "member price";

        // The current line is the last one added: G2, list price 30 at 0.9.
        RunOnNextModal([](QWidget *dialog) {
            auto *price = qobject_cast<TfrmF_EditPrice *>(dialog);
            ASSERT_TRUE(price);
            QApplication::setActiveWindow(price);
            EXPECT_EQ(price->edtPRICE->text(), "27");
            price->edtDISCRATE->setFocus();
            price->edtDISCRATE->selectAll();
            // Typed as key strokes, so the dialog recomputes the price as a user would see it: 30
            // * 0.75 = 22.5.
            TypeText(price->edtDISCRATE, QStringLiteral("0.75"));
            EXPECT_EQ(price->edtPRICE->text(), "22.5");
            price->btnOK->click();
        });
        QTest::keyClick(form->grdData->table(), Qt::Key_F5);
        // 3 + 10 + 22.5 = 35.5, the amount the checkout must receive after F10.
        EXPECT_EQ(form->edtCOSTAMT->text(), "35.5");
        QTest::keyClick(form->grdData->table(), Qt::Key_F10);
    });
    EXPECT_DOUBLE_EQ(costAmt, 35.5);
    // Exactly one call is expected, so a sale saved twice fails here.
    const QStringList execs = sql.plainTexts().filter(QRegularExpression("^exec PRO_SAVECOSTGOODSAMT "));
    ASSERT_EQ(execs.size(), 1);
    // The lines travel inside a quoted argument, which is why their own quotes are doubled. After
    // the goods ID come list price, rate, quantity, price and amount.
    EXPECT_TRUE(execs[0].contains("''G1'',3,1,1,3,3")) << qPrintable(execs[0]);
    EXPECT_TRUE(execs[0].contains("''G3'',10,1,1,10,10")) << qPrintable(execs[0]);
    EXPECT_TRUE(execs[0].contains("''G2'',30,0.75,1,22.5,22.5")) << qPrintable(execs[0]);
    EXPECT_TRUE(execs[0].contains(",35.5,'',35.5,0,0,0,35.5,0,")) << qPrintable(execs[0]);
    EXPECT_TRUE(sent(QStringLiteral("用户进行了[商品消费]操作，会员卡号为：[8001]")));
    EXPECT_EQ(boxes.last().text, "恭喜，消费成功！");
    EXPECT_EQ(Params->GetInteger("ModalResult"), 1);
}

// With TESMAR_SCREENSHOT set (run under xvfb-run with QT_QPA_PLATFORM=xcb), the window
// with a member and three lines is saved there as a picture; with TESMAR_SCREENSHOT_PICKER
// the goods query picker open under the goods box.
TEST_F(CostScenarioTest, ScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    const QString pickerTarget = qEnvironmentVariable("TESMAR_SCREENSHOT_PICKER");
    // Either variable alone is enough to run the test.
    if (target.isEmpty() && pickerTarget.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    start();
    runCost([&](TfrmF_Cost *form) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
        scan(form, "6901");
        if (!pickerTarget.isEmpty()) {
            RunOnNextModal([&](QWidget *dialog) {
                EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
                auto *picker = qobject_cast<TfrmF_QueryGoods *>(dialog);
                // Ticks G3 alone, unlike pickBoth, and takes the picture before OK closes the
                // picker.
                picker->grdData->selectDataRow(1);
                QTest::qWait(400);
                // Window 0 stands for the whole screen, so the picture shows the picker together
                // with the sale window behind it.
                EXPECT_TRUE(dialog->screen()->grabWindow(0).save(pickerTarget));
                picker->btnOK->click();
            });
            scan(form, QStringLiteral("洗"));
        } else {
            pickBoth(form);
        }
        form->edtREMARK->setText(QStringLiteral("周末活动"));
        // Lets pending paint events run before the window is grabbed.
        QTest::qWait(400);
        if (!target.isEmpty()) {
            EXPECT_TRUE(form->grab().save(target));
        }
    });
}

} // namespace
