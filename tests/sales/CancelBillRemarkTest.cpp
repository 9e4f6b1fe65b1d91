/*
 * Opens the cancel-remark dialog by its class name and checks what each way of closing it leaves
 * in the shared Params bag. Each case puts an earlier reason in the bag, and a watcher types into
 * the dialog and closes it. OK gives result 1 and replaces the reason, even with an empty one; Esc
 * and the close box give 2 and leave it alone.
 */
#include "foundation/AppVar.h"
#include "foundation/FormOpen.h"
#include "sales/F_CancelBillRemark.h"
#include "sales/SalesForms.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TypeText.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

enum class Closing { Ok, Escape, CloseBox };

// The dialog opened by its class name, as the report forms open it: typed into,
// then closed one way; what comes back in Params.
TEST(CancelBillRemark, OkWritesTheTypedReasonAnyOtherClosingLeavesThePreviousOne)
{
    InitGlobalObjects();
    RegisterSalesForms();
    // The apostrophe in the first case must come back exactly as typed, neither doubled nor
    // dropped.
    const struct
    {
        const char *why;
        const char *typed;
        Closing closing;
        int modalResult;
        const char *remark;
    } cases[] = {
        {"the typed reason is written", "顾客退货 O'Neil", Closing::Ok, 1, "顾客退货 O'Neil"},
        {"an empty box confirmed writes an empty reason", "", Closing::Ok, 1, ""},
        {"Esc writes nothing back", "打错了", Closing::Escape, 2, "上一张的原因"},
        {"the close box writes nothing back", "打错了", Closing::CloseBox, 2, "上一张的原因"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Put back for each case, because the bag outlives the dialog and a closing that writes
        // nothing would otherwise be compared with the text of an earlier case.
        Params->Insert(QStringLiteral("CancelRemark"), QStringLiteral("上一张的原因"));
        bool ran = false;
        // Set up before the dialog opens, since ShowModalByName returns only after it has closed.
        RunOnNextModal([&](QWidget *dialog) {
            auto *form = qobject_cast<TfrmF_CancelBillRemark *>(dialog);
            ASSERT_TRUE(form);
            // Set after the cast has been checked, so a window of another class also fails the
            // test.
            ran = true;
            EXPECT_EQ(form->windowTitle(), QStringLiteral("撤销单据备注"));
            EXPECT_EQ(form->edtRemark->text(), QString()) << "the box starts empty, not with the bag's reason";
            EXPECT_EQ(form->btnOK->text(), QStringLiteral("确定[&O]"));
            EXPECT_EQ(form->findChildren<QPushButton *>().size(), 1) << "there is no cancel button";
            QApplication::setActiveWindow(form);
            form->edtRemark->setFocus();
            TypeText(form->edtRemark, QString::fromUtf8(c.typed));
            switch (c.closing) {
            case Closing::Ok:
                form->btnOK->click();
                break;
            case Closing::Escape:
                QTest::keyClick(form->edtRemark, Qt::Key_Escape);
                break;
            case Closing::CloseBox:
                form->close();
                break;
            }
        });
        EXPECT_TRUE(ShowModalByName(QStringLiteral("TfrmF_CancelBillRemark")));
        EXPECT_TRUE(ran);
        EXPECT_EQ(Params->GetInteger(QStringLiteral("ModalResult")), c.modalResult);
        EXPECT_EQ(Params->GetString(QStringLiteral("CancelRemark")).toStdString(), c.remark);
    }
}

} // namespace
