#include "payments/F_CostCash.h"
#include "payments/F_CostCash1.h"
#include "payments/PaymentsForms.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/SignedInMain.h"
#include "tests/support/TypeText.h"
#include "tests/support/MenuSql.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using platform::FieldType;

namespace {

// The two tabbed checkouts from their menu rows of the real main window.
class CostCashScenarioTest : public SignedInMain
{
protected:
    void SetUp() override
    {
        SignedInMain::SetUp();
        RegisterPaymentsForms();
        sql.on(MenuSql).rows(
            {{"CODE", FieldType::String}, {"NAME", FieldType::String}, {"MENULEVEL", FieldType::Integer},
                {"PARENT", FieldType::String}, {"SEQ", FieldType::Integer}, {"TYPE", FieldType::String},
                {"FormClass", FieldType::String}, {"Mod", FieldType::String}, {"HAVENEXT", FieldType::Integer}},
            {{"PAY", "收银", 1, "", 1, "", "", "", 1},
                {"COSTCASH", "消费结账", 2, "PAY", 2, "MODAL", "TfrmF_CostCash", "", 0},
                {"COSTCASH1", "充值结账", 2, "PAY", 3, "MODAL", "TfrmF_CostCash1", "", 0}});
    }
};

} // namespace

TEST_F(CostCashScenarioTest, EachDialogFromItsMenuRowPaysInCash)
{
    start();
    for (const char *row : {"COSTCASH", "COSTCASH1"}) {
        SCOPED_TRACE(row);
        Params->Insert(QStringLiteral("CallType"), QStringLiteral("CZCZ"));
        Params->Insert(QStringLiteral("CostAmt"), 50);
        QString opened;
        ModalDriver driver([&](QWidget *d) {
            QApplication::setActiveWindow(d);
            opened = QLatin1String(d->metaObject()->className()) + QLatin1Char(' ') + d->windowTitle();
            auto *cash = d->findChild<QLineEdit *>(QStringLiteral("edtECASH"));
            cash->setFocus(Qt::TabFocusReason); // entering the box ticks cash with the amount due
            boxes.script({platform::MessageButton::Ok});
            d->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
            if (d->isVisible())
                d->close();
        });
        main->findChild<QAction *>(QStringLiteral("btn") + QLatin1String(row))->trigger();
        ASSERT_TRUE(driver.ran());
        EXPECT_EQ(opened.toStdString(), QByteArray(row) == "COSTCASH" ? "TfrmF_CostCash 结账" : "TfrmF_CostCash1 结账");
        EXPECT_EQ(boxes.last().text.toStdString(), "确定支付信息无误并且结账？");
        EXPECT_EQ(Params->GetInteger(QStringLiteral("ModalResult")), 1);
        EXPECT_EQ(Params->GetString(QStringLiteral("CASHCOST")).toStdString(), "50");
        EXPECT_EQ(Params->GetString(QStringLiteral("ACTUALAMT")).toStdString(), "50");
    }
}
