// A window that keeps a bill whose save is not known to be booked, shown as a page of the
// main window's tabs: closing the page asks, as closing the window itself does.
#include "controls/NumberEdit.h"
#include "foundation/FormOpen.h"
#include "members/F_Charge.h"
#include "members/MembersForms.h"
#include "tests/members/MemberRows.h"
#include "tests/support/CheckoutAtOnce.h"
#include "tests/support/SignedInMain.h"
#include "tests/support/TypeText.h"

#include <QPushButton>
#include <QTabWidget>

using platform::MessageButton;

namespace {

class KeptBillPage : public SignedInMain
{
protected:
    void SetUp() override
    {
        SignedInMain::SetUp();
        RegisterMembersForms();
        forms.add(QStringLiteral("TfrmF_CostCash_Sale"));
        forms.whileOpen(QStringLiteral("TfrmF_CostCash_Sale"), [] { CompleteCheckoutAtOnce(false); });
    }
};

TEST_F(KeptBillPage, ClosingThePageOfAWindowThatKeepsABillAsksFirst)
{
    start();
    MemberRow().script(sql);
    sql.on(QStringLiteral("EXEC PRO_CHECKCARDID 'C1','CHARGE'"))
        .rows({{"MSG", platform::FieldType::WideString}}, {{QString()}});
    sql.onPattern("^exec PRO_SAVECHARGEAMT").error("余额表被锁定");
    auto *pages = main->findChild<QTabWidget *>(QStringLiteral("pgcMain"));
    ASSERT_TRUE(pages);
    const int before = pages->count();
    Params->Insert(QStringLiteral("ChargeClientID"), QStringLiteral("C1"));
    ASSERT_TRUE(ShowFormInTab(QStringLiteral("TfrmF_Charge"), QString(), main, pages));
    ASSERT_EQ(pages->count(), before + 1);
    auto *charge = pages->currentWidget()->findChild<TfrmF_Charge *>();
    ASSERT_TRUE(charge);
    charge->edtActualAmt->setFocus();
    TypeText(charge->edtActualAmt, QStringLiteral("100"));
    charge->btnOK->click();
    ASSERT_EQ(boxes.last().text, QStringLiteral("充值失败，请联系管理员！"));

    const QString question = QStringLiteral("上次结账未能确认是否已保存，关闭窗口后将无法核对，确定关闭？");
    boxes.clear();
    boxes.script({MessageButton::Cancel});
    main->ClosePage();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, question);
    EXPECT_EQ(pages->count(), before + 1) << "the page stays";

    boxes.clear();
    boxes.script({MessageButton::Ok});
    main->ClosePage();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(pages->count(), before);
}

} // namespace
