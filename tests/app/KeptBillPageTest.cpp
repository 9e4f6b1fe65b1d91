// A window that keeps a bill whose save is not known to be booked, shown as a page of the
// main window's tabs as its menu row opens it: closing the page, closing the program and
// handing the counter to another operator each ask that window's close question first.
#include "controls/NumberEdit.h"
#include "foundation/FormOpen.h"
#include "members/F_Charge.h"
#include "members/MembersForms.h"
#include "platform/WindowMessages.h"
#include "tests/members/MemberRows.h"
#include "tests/support/CheckoutAtOnce.h"
#include "tests/support/MenuSql.h"
#include "tests/support/SignedInMain.h"
#include "tests/support/TypeText.h"

#include <QAction>
#include <QPushButton>
#include <QTabWidget>

using platform::MessageButton;

namespace {

const QString Question = QStringLiteral("上次结账未能确认是否已保存，关闭窗口后将无法核对，确定关闭？");

class KeptBillPage : public SignedInMain
{
protected:
    void SetUp() override
    {
        SignedInMain::SetUp();
        RegisterMembersForms();
        forms.add(QStringLiteral("TfrmF_CostCash_Sale"));
        forms.whileOpen(QStringLiteral("TfrmF_CostCash_Sale"), [] { CompleteCheckoutAtOnce(false); });
        // Three rows of the stored-value charge, each its own page, and the exit row.
        sql.on(MenuSql).rows(MenuFields,
            {{"MEMBERS", "会员", 1, "", 1, "", "", "", 1},
                {"CHARGEA", "充值A", 2, "MEMBERS", 2, "MDILIST", "TfrmF_Charge", "A", 0},
                {"CHARGEB", "充值B", 2, "MEMBERS", 3, "MDILIST", "TfrmF_Charge", "B", 0},
                {"CHARGEC", "充值C", 2, "MEMBERS", 4, "MDILIST", "TfrmF_Charge", "C", 0},
                {"EXITROW", "退出系统", 2, "MEMBERS", 5, "EXIT", "", "", 0}});
        MemberRow().script(sql);
        sql.on(QStringLiteral("EXEC PRO_CHECKCARDID 'C1','CHARGE'"))
            .rows({{"MSG", platform::FieldType::WideString}}, {{QString()}});
        sql.onPattern("^exec PRO_SAVECHARGEAMT").error("余额表被锁定");
    }

    QTabWidget *pages() const { return main->findChild<QTabWidget *>(QStringLiteral("pgcMain")); }
    void trigger(const char *action)
    {
        QAction *item = main->findChild<QAction *>(QLatin1String(action));
        ASSERT_TRUE(item) << action;
        item->trigger();
    }
    // The charge of C1 opened from its menu row; kept: 100 yuan charged and its save failed.
    void openCharge(const char *row, bool kept)
    {
        const int before = pages()->count();
        Params->Insert(QStringLiteral("ChargeClientID"), QStringLiteral("C1"));
        trigger(row);
        ASSERT_EQ(pages()->count(), before + 1);
        auto *charge = pages()->currentWidget()->findChild<TfrmF_Charge *>();
        ASSERT_TRUE(charge);
        if (!kept)
            return;
        keptPages << pages()->currentWidget()->objectName();
        charge->edtActualAmt->setFocus();
        TypeText(charge->edtActualAmt, QStringLiteral("100"));
        boxes.clear();
        charge->btnOK->click();
        ASSERT_EQ(boxes.last().text, QStringLiteral("充值失败，请联系管理员！"));
    }
    // Pages A and B keep a bill, page C does not.
    void openThreePages()
    {
        openCharge("btnCHARGEA", true);
        openCharge("btnCHARGEB", true);
        openCharge("btnCHARGEC", false);
        boxes.clear();
        forms.clear();
    }
    QStringList pageNames() const
    {
        QStringList names;
        for (int i = 0; i < pages()->count(); ++i)
            names << pages()->widget(i)->objectName();
        return names;
    }
    QStringList asked() const
    {
        QStringList texts;
        for (const auto &box : boxes.messages())
            texts << box.text;
        return texts;
    }

    QStringList keptPages;
};

TEST_F(KeptBillPage, ClosingThePageOfAWindowThatKeepsABillAsksFirst)
{
    start();
    const int before = pages()->count();
    openCharge("btnCHARGEA", true);

    boxes.clear();
    boxes.script({MessageButton::Cancel});
    main->ClosePage();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, Question);
    EXPECT_EQ(pages()->count(), before + 1) << "the page stays";

    boxes.clear();
    boxes.script({MessageButton::Ok});
    main->ClosePage();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(pages()->count(), before);
}

// The ways of closing the program: the close box, 退出 and the menu's exit row.
class KeptBillExit : public KeptBillPage, public ::testing::WithParamInterface<const char *>
{
protected:
    void leave()
    {
        if (*GetParam())
            trigger(GetParam());
        else
            main->close();
        QTest::qWait(0);
    }
};

TEST_P(KeptBillExit, ClosingTheProgramAsksEveryWindowThatKeepsABillBeforeTheBackupPrompt)
{
    start();
    // The built-in administrator with member backup is asked for the backup on the way out.
    AccOpt->Insert(QStringLiteral("BakFile"), 1);
    forms.add(QStringLiteral("TfrmF_CloseSave"));
    openThreePages();
    const QStringList open = pageNames();

    struct Answers
    {
        const char *name;
        QList<MessageButton> answers;
        int questions;
    };
    const Answers kept[] {
        {"the first window cancels", {MessageButton::Cancel}, 1},
        {"the second window cancels", {MessageButton::Ok, MessageButton::Cancel}, 2},
    };
    for (const Answers &row : kept) {
        SCOPED_TRACE(row.name);
        boxes.clear();
        for (MessageButton answer : row.answers)
            boxes.script({answer});
        leave();
        EXPECT_EQ(asked(), QStringList(row.questions, Question));
        ASSERT_TRUE(main) << "the program stays";
        EXPECT_TRUE(main->isVisible());
        EXPECT_EQ(pageNames(), open) << "every page stays";
        EXPECT_TRUE(forms.opened().isEmpty()) << "no backup prompt";
        EXPECT_FALSE(sent(QStringLiteral("退出系统")));
    }

    boxes.clear();
    boxes.script({MessageButton::Ok});
    boxes.script({MessageButton::Ok});
    leave();
    EXPECT_EQ(asked(), QStringList(2, Question)) << "one question for each window that keeps a bill";
    EXPECT_EQ(forms.opened(), QStringList {QStringLiteral("TfrmF_CloseSave")}) << "then the backup prompt";
    EXPECT_TRUE(sent(QStringLiteral("退出系统")));
}

INSTANTIATE_TEST_SUITE_P(Ways, KeptBillExit, ::testing::Values("", "btnExit1", "btnEXITROW"),
    [](const ::testing::TestParamInfo<const char *> &info) {
        return std::string(*info.param ? info.param + 3 : "CloseBox");
    });

// The user switch (切换用户), and the handover that ends in it (交班): the windows that keep a
// bill ask before the sign-in or handover window opens; OK closes their pages only.
class KeptBillSwitch : public KeptBillPage, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(KeptBillSwitch, SwitchingUserAsksAndClosesOnlyThePagesThatKeepABill)
{
    start();
    for (const char *form : {"TfrmF_CalcSum", "TfrmF_ReLogin"})
        forms.add(QString::fromLatin1(form));
    openThreePages();
    const QStringList open = pageNames();

    boxes.script({MessageButton::Ok});
    boxes.script({MessageButton::Cancel});
    trigger(GetParam());
    EXPECT_EQ(asked(), QStringList(2, Question));
    EXPECT_TRUE(forms.opened().isEmpty()) << "neither the handover nor the sign-in";
    EXPECT_EQ(pageNames(), open) << "the pages as they were";
    EXPECT_EQ(AppInfo->GetString(QStringLiteral("UserID")), QStringLiteral("-1"));

    QStringList whenOpened;
    for (const char *form : {"TfrmF_CalcSum", "TfrmF_ReLogin"})
        forms.whileOpen(QString::fromLatin1(form), [&] {
            if (whenOpened.isEmpty())
                whenOpened = pageNames();
        });
    boxes.clear();
    boxes.script({MessageButton::Ok});
    boxes.script({MessageButton::Ok});
    trigger(GetParam());
    EXPECT_EQ(asked(), QStringList(2, Question));
    ASSERT_FALSE(forms.opened().isEmpty());
    EXPECT_EQ(forms.opened().last(), QStringLiteral("TfrmF_ReLogin"));
    QStringList left = open;
    for (const QString &page : keptPages)
        left.removeAll(page);
    ASSERT_EQ(left.size(), open.size() - 2);
    EXPECT_EQ(whenOpened, left) << "the kept pages close before the window opens, page C stays";
    QTest::qWait(0);
    EXPECT_EQ(pageNames(), left);
}

INSTANTIATE_TEST_SUITE_P(Ways, KeptBillSwitch, ::testing::Values("btnReLogin", "btnChangeUser"),
    [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param + 3); });

// A forced exit (the data restore's end) asks nothing, whatever the pages keep.
TEST_F(KeptBillPage, AForcedExitAsksNothing)
{
    start();
    openCharge("btnCHARGEA", true);
    boxes.clear();
    platform::SendMessage(platform::HandleOf(main), platform::UM_TERMINATE);
    main->close();
    QTest::qWait(0);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(main && main->isVisible());
}

} // namespace
