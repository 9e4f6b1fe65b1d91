#include "controls/NumberEdit.h"
#include "members/MembersForms.h"
#include "sales/F_FastCost.h"
#include "sales/SalesForms.h"
#include "tests/members/MemberRows.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/SignedInMain.h"
#include "tests/support/TypeText.h"

#include <QApplication>
#include <QPushButton>
#include <QToolButton>

using platform::FieldType;

namespace {

class FastCostScenarioTest : public SignedInMain
{
};

// The navigation item opens the form, the card dialog names the member, the operator
// types the amount and confirms, the checkout collects it and the saving procedure runs.
TEST_F(FastCostScenarioTest, NavigationItemSellsThroughTheCheckout)
{
    start();
    RegisterMembersForms();
    RegisterSalesForms();
    MemberRow member;
    member.script(sql);
    sql.on(QStringLiteral("EXEC PRO_CHECKCARDID 'C1','FASTCOST'"))
        .rows({{"MSG", FieldType::WideString}}, {{QString()}});
    forms.add(QStringLiteral("TfrmF_CardInput"));
    // The sale form opens after the card input, so its handler is armed inside this callback and
    // meets that form.
    forms.whileOpen(QStringLiteral("TfrmF_CardInput"), [this] {
        Params->Insert(QStringLiteral("T_L_CLIENT_ID"), QStringLiteral("C1"));
        RunOnNextModal([this](QWidget *dialog) {
            auto *form = qobject_cast<TfrmF_FastCost *>(dialog);
            ASSERT_TRUE(form);
            QApplication::setActiveWindow(form);
            form->edtCOSTAMT->setFocus();
            form->edtCOSTAMT->selectAll();
            TypeText(form->edtCOSTAMT, QStringLiteral("58"));
            form->btnOK->click();
            // A refused amount leaves the form open: report the box and close it.
            if (form->isVisible()) {
                ADD_FAILURE() << boxes.last().text.toStdString();
                form->close();
            }
        });
    });
    forms.add(QStringLiteral("TfrmF_CostCash_Sale"));
    forms.whileOpen(QStringLiteral("TfrmF_CostCash_Sale"), [] {
        CheckoutResult r;
        // CostAmt is in yuan while the result holds fen: 58 becomes 5800, paid wholly in cash.
        r.ACTUALAMT = r.CASHCOST = YuanToFen(Params->GetValue("CostAmt").toDouble());
        r.writeTo(*Params);
    });
    auto *button = main->findChild<QToolButton *>(QStringLiteral("btnLFastCost1"));
    ASSERT_TRUE(button);
    button->click();
    EXPECT_EQ(forms.opened(), QStringList({"TfrmF_CardInput", "TfrmF_CostCash_Sale"}));
    EXPECT_TRUE(sent(QStringLiteral("exec PRO_SAVECOSTAMT ")));
    EXPECT_TRUE(sent(QStringLiteral("T_L_LOG"))) << "the sale writes its operation log row";
    EXPECT_EQ(Params->GetInteger("ModalResult"), 1);
}

} // namespace
