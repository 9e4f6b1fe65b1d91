/*
 * Tests moving a member to another shop, from the list of shops to the exec, the log entry and the
 * messages. The fixture scripts two shops, S1 and S2, and the form opens with the first one
 * selected. A test that wants a save must therefore choose S2 for a member of S1, or give the
 * member S2 as the old shop. The remaining tests cover refusals, failures and a card read that
 * yields no member.
 */
#include "members/F_ChangeShop.h"
#include "tests/members/CardOpsFixture.h"
#include "tests/support/ModalDriver.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using platform::FieldType;
using platform::MessageButton;
using platform::MessageKind;

namespace {

class ChangeShopTest : public CardOpsTest<TfrmF_ChangeShop>
{
protected:
    ChangeShopTest()
        : CardOpsTest("ChangeShopClientID", "CHANGESHOP")
    {
        // The member's own shop comes first, as the list of a one-shop chain does.
        session.sql.on(QStringLiteral("select ID,NAME from T_L_SHOP"))
            .rows({{"ID", FieldType::String}, {"NAME", FieldType::WideString}},
                {{QStringLiteral("S1"), QStringLiteral("总店")}, {QStringLiteral("S2"), QStringLiteral("东门店")}});
    }
    QStringList execs() const { return sentMatching("^exec PRO_SAVECHANGESHOP"); }
};

TEST_F(ChangeShopTest, MovesTheMemberToTheChosenShopAndLogsIt)
{
    open();
    EXPECT_EQ(form->edtOLD->text(), "总店");
    ASSERT_EQ(form->cbxNEW->count(), 2);
    EXPECT_EQ(form->cbxNEW->currentText(), "总店");
    // Index 1 is S2. Left at the first entry, the form would refuse because old and new shop are
    // the same.
    form->cbxNEW->setCurrentIndex(1);
    form->edtREMARK->setText("O'Neil");
    form->btnOK->click();
    ASSERT_EQ(execs().size(), 1);
    // The last S1 is the member's old shop and S2 the chosen one; the remark follows with its
    // quote doubled.
    const QRegularExpression text("^exec PRO_SAVECHANGESHOP '[0-9A-F-]{36}','C1','S1','0001','S1','S2','O''Neil'$");
    EXPECT_TRUE(text.match(execs().first()).hasMatch()) << qPrintable(execs().first());
    EXPECT_EQ(messageTexts(), QStringList({"确定执行更换店面操作？", "恭喜，更换店面操作成功！"}));
    EXPECT_EQ(sentMatching("^insert into T_L_LOG").size(), 1);
    EXPECT_TRUE(sentMatching("^insert into T_L_LOG").first().contains("用户进行了[更换店面]操作，会员卡号为：[8001]"));
    EXPECT_EQ(form->result(), mrOk);
    EXPECT_TRUE(Params->GetString("ChangeShopClientID").isEmpty());
}

TEST_F(ChangeShopTest, RefusalsAndFailuresSaveNothing)
{
    struct Case
    {
        const char *why;
        QString memberShop; // the member's shop as the view gives it
        QString cardMsg;
        bool cancel;
        bool execFails;
        QString last;
        MessageKind kind;
    };
    // The loop never touches the shop list, so the new shop stays S1. A member of S1 or s1 is
    // refused as unchanged, while a member of S2 passes that test and reaches the later steps.
    const QList<Case> cases {
        {"the first shop of the list is the member's own", "S1", "", false, false, "新旧店面不能相同！",
            MessageKind::Warning},
        {"the comparison ignores letter case", "s1", "", false, false, "新旧店面不能相同！", MessageKind::Warning},
        {"the card state refuses", "S2", "卡已过期！", false, false, "卡已过期！", MessageKind::Warning},
        {"the question is cancelled", "S2", "", true, false, "确定执行更换店面操作？", MessageKind::Warning},
        {"the procedure fails", "S2", "", false, true, "更换店面失败，请联系管理员！", MessageKind::Error},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // The member and the card state are scripted again in each pass, before the form opens and
        // reads them, so nothing carries over from the previous case.
        scriptMember(c.memberShop);
        cardStateAnswers("C1", "CHANGESHOP", c.cardMsg);
        if (c.execFails)
            session.sql.onPattern("^exec PRO_SAVECHANGESHOP").error("deadlock");
        open();
        boxes.clear();
        if (c.cancel)
            boxes.script({MessageButton::Cancel});
        form->btnOK->click();
        // For the cancelled case the last message is the question itself, which shows that nothing
        // was reported after it.
        EXPECT_EQ(boxes.last().text, c.last);
        EXPECT_EQ(boxes.last().kind, c.kind);
        // Only the failing procedure is reached at all; the other cases stop before the exec.
        EXPECT_EQ(execs().size(), c.execFails ? 1 : 0);
        EXPECT_FALSE(sentLike("insert into T_L_LOG"));
        EXPECT_TRUE(form->isVisible());
        close();
    }
}

TEST_F(ChangeShopTest, CancelledCardDialogLeavesAnEmptyForm)
{
    RunOnNextModal([](QWidget *dialog) { static_cast<TfrmBaseFormStyle *>(dialog)->setModalResult(mrCancel); });
    open(false);
    EXPECT_TRUE(form->edtOLD->text().isEmpty());
    form->btnOK->click();
    EXPECT_EQ(boxes.last().text, "请先读卡！");
    EXPECT_TRUE(execs().isEmpty());
}

// After the card dialog's OK the member's read may end without a member: the old shop of
// the member before leaves the screen. A cancelled dialog keeps it.
TEST_F(ChangeShopTest, CardReadWithoutAMemberEmptiesTheOldShop)
{
    const struct
    {
        const char *why;
        bool fails;
    } cases[] = {{"the member's select fails", true}, {"the member's select finds no row", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Either the select for C2 fails, or it returns its ID column without a row. Both must
        // leave the form without a member.
        if (c.fails)
            session.sql.on(MemberRow::selectSql("C2")).error("连接中断");
        else
            session.sql.on(MemberRow::selectSql("C2")).rows({{"ID", FieldType::String}});
        open();
        ASSERT_EQ(form->edtOLD->text(), "总店");
        readCardThroughDialog(form->btnReadCard, "8002", "C2");
        EXPECT_EQ(form->edtOLD->text(), "");
        // With S2 chosen, a leftover C1 of shop S1 would pass the same-shop test and could be
        // saved. The refusal below thus proves that the old member is gone, not just his text.
        form->cbxNEW->setCurrentIndex(1);
        boxes.clear();
        form->btnOK->click();
        EXPECT_EQ(boxes.last().text, "请先读卡！");
        EXPECT_TRUE(execs().isEmpty());
        close();
    }
    // The opposite case: cancelling the dialog reads no card, so the shop of C1 stays on screen.
    open();
    RunOnNextModal([](QWidget *dialog) { static_cast<TfrmBaseFormStyle *>(dialog)->setModalResult(mrCancel); });
    form->btnReadCard->click();
    EXPECT_EQ(form->edtOLD->text(), "总店");
}

} // namespace
