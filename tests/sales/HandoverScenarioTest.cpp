#include "controls/NumberEdit.h"
#include "sales/F_CalcSum.h"
#include "sales/SalesForms.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/SignedInMain.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

using platform::FieldType;
using platform::MessageButton;

namespace {

// The handover from the main window's tool bar: a confirmed handover goes on to the
// sign-in of the next employee, a cancelled one does not.
class HandoverScenarioTest : public SignedInMain
{
protected:
    void SetUp() override
    {
        SignedInMain::SetUp();
        RegisterSalesForms();
        forms.add(QStringLiteral("TfrmF_ReLogin"));
        sql.on(QStringLiteral("select getdate()"))
            .rows({{"COLUMN1", FieldType::DateTime}}, {{QDateTime(QDate(2026, 3, 1), QTime(18, 0))}});
        sql.on(QStringLiteral("exec PRO_GETCALCSUM '2000-01-01','2026-03-01 18:00:00','-1'"))
            .rows({{"COSTIN", FieldType::Float}}, {{320.5}});
    }
    void handover(const char *button, bool confirm)
    {
        RunOnNextModal([confirm](QWidget *dialog) {
            auto *form = qobject_cast<TfrmF_CalcSum *>(dialog);
            ASSERT_TRUE(form);
            EXPECT_EQ(form->lblDBTime->text(), QStringLiteral("系统启用--2026-03-01 18:00:00"));
            EXPECT_EQ(form->findChild<controls::NumberEdit *>(QStringLiteral("edtALLAMT"))->text(),
                QStringLiteral("￥320.50"));
            (confirm ? form->btnJB : form->btnCancel)->click();
        });
        main->findChild<QAction *>(QLatin1String(button))->trigger();
    }
};

TEST_F(HandoverScenarioTest, ConfirmedHandoverAsksTheNextEmployeeToSignIn)
{
    start();
    boxes.script({MessageButton::Ok});
    handover("btnChangeUser", true);
    EXPECT_EQ(sql.plainTexts().filter(QStringLiteral("exec PRO_JBSUM ")).size(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("交班成功！"));
    EXPECT_EQ(forms.opened(), QStringList({QStringLiteral("TfrmF_ReLogin")}));

    forms.clear();
    sql.clearTexts();
    handover("btnChangeUser", false);
    EXPECT_TRUE(sql.plainTexts().filter(QStringLiteral("exec PRO_JBSUM ")).isEmpty());
    EXPECT_TRUE(forms.opened().isEmpty()) << "no sign-in without a handover";
}

} // namespace
