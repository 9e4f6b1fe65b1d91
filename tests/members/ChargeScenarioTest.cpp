/*
 * Runs one charge through the signed-in main window, from the click on the navigation item to the
 * saving exec. The charge form is the real one, run as a modal dialog, while the card dialog and
 * the checkout are handlers that answer through Params. All of them must be in place before the
 * click, which returns only when the charge is over.
 */
#include "controls/NumberEdit.h"
#include "members/F_Charge.h"
#include "members/MembersForms.h"
#include "tests/members/MemberRows.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/SignedInMain.h"
#include "tests/support/TypeText.h"

#include <QPushButton>
#include <QToolButton>

using platform::FieldType;

namespace {

class ChargeScenarioTest : public SignedInMain
{
};

// The navigation item opens the form, the card dialog names the member, the operator
// types 100 and confirms, the checkout collects it and the saving procedure runs.
TEST_F(ChargeScenarioTest, NavigationItemChargesThroughTheCheckout)
{
    start();
    RegisterMembersForms();
    MemberRow member;
    member.script(sql);
    sql.on(QStringLiteral("EXEC PRO_CHECKCARDID 'C1','CHARGE'")).rows({{"MSG", FieldType::WideString}}, {{QString()}});
    forms.add(QStringLiteral("TfrmF_CardInput"));
    forms.whileOpen(QStringLiteral("TfrmF_CardInput"), [] {
        Params->Insert(QStringLiteral("T_L_CLIENT_ID"), QStringLiteral("C1"));
        // Armed from inside the card dialog's handler, so that the next modal window to appear is
        // the charge form.
        RunOnNextModal([](QWidget *dialog) {
            auto *form = qobject_cast<TfrmF_Charge *>(dialog);
            ASSERT_TRUE(form);
            form->edtActualAmt->setFocus();
            TypeText(form->edtActualAmt, QStringLiteral("100"));
            form->btnOK->click();
        });
    });
    forms.add(QStringLiteral("TfrmF_CostCash_Sale"));
    forms.whileOpen(QStringLiteral("TfrmF_CostCash_Sale"), [] {
        CheckoutResult r;
        // The 100 yuan asked for become 10000 fen, all of it cash.
        r.ACTUALAMT = r.CASHCOST = YuanToFen(Params->GetValue("CostAmt").toDouble());
        r.writeTo(*Params);
    });
    auto *button = main->findChild<QToolButton *>(QStringLiteral("btnLTfrmF_Charge"));
    ASSERT_TRUE(button);
    button->click();
    EXPECT_EQ(forms.opened(), QStringList({"TfrmF_CardInput", "TfrmF_CostCash_Sale"}));
    EXPECT_TRUE(sent(QStringLiteral("exec PRO_SAVECHARGEAMT ")));
    EXPECT_EQ(Params->GetInteger("ModalResult"), 1);
}

} // namespace
