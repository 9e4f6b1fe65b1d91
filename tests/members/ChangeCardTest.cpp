/*
 * Drives the card replacement form through its boxes and OK button against scripted SQL answers,
 * and checks the statements sent, the messages shown and where the focus lands. The fixture
 * scripts member C1 with card 8001 and a database that has both newer features; a test then
 * changes single answers, opens the form, fills it and clicks OK. Scripted answers outlive a form,
 * so a loop that opens one form per case has to take back what a case has scripted.
 */
#include "controls/NumberEdit.h"
#include "dictionary/BaseEditRules.h"
#include "members/F_ChangeCard.h"
#include "tests/members/CardOpsFixture.h"
#include "tests/support/TypeText.h"
#include "tests/support/ColumnProbe.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using platform::FieldType;
using platform::MessageButton;
using platform::MessageKind;

namespace {

class ChangeCardTest : public CardOpsTest<TfrmF_ChangeCard>
{
protected:
    // The preset is the card number, not the member's ID as in the shop and expiry tests. Those
    // pass an operation name as the second argument for the card state check; it is empty here
    // because this form sends no such check.
    ChangeCardTest()
        : CardOpsTest("ChangeCardClientCode", "")
    {
        session.sql.on(QStringLiteral("select * from VIW_T_L_CLIENT where CODE='8001'"))
            .rows({{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString},
                      {"MOBILE", FieldType::String}, {"T_L_CLIENTTYPE_NAME", FieldType::WideString},
                      {"T_L_CLIENTLEVEL_NAME", FieldType::WideString}, {"AMT", FieldType::Float},
                      {"JF", FieldType::Integer}, {"T_L_SHOP_NAME", FieldType::WideString}},
                {{QStringLiteral("C1"), QStringLiteral("8001"), QStringLiteral("王小明"), QStringLiteral("13900000001"),
                    QStringLiteral("储值卡"), QStringLiteral("金卡"), 350.5, 120, QStringLiteral("总店")}});
        probes(true, true);
    }
    // A database whose change records have LIMIT and whose procedure takes @CARDBACKNO.
    void probes(bool limit, bool cardBackNo)
    {
        // on() is called even for an absent feature: a rule without rows is a probe that finds
        // nothing, and it replaces the answer the constructor scripted. Without that call,
        // probes(false, false) would leave both features present.
        const auto one = [this](const QString &sql, bool present) {
            auto &rule = session.sql.on(sql);
            if (present)
                rule.rows({{"COLUMN1", FieldType::Integer}}, {{1}});
        };
        one(probeSql("T_L_CHANGERECORD", "LIMIT"), limit);
        one(probeSql("PRO_SAVECHANGERECORD", "@CARDBACKNO"), cardBackNo);
    }
    void answersOne(const QString &sql) { session.sql.on(sql).rows({{"COLUMN1", FieldType::Integer}}, {{1}}); }
    // Puts the card number into Params before the form opens. A test that calls open(false) alone
    // gets a form without a member, with the focus in the old number's box.
    TfrmF_ChangeCard *openPreset()
    {
        Params->Insert(m_presetKey, QStringLiteral("8001"));
        return open(false);
    }
    // Only the fee is typed key by key, over the selected text; an empty fee leaves the box
    // untouched. The focus ends in the fee box, so a test that finds it elsewhere after OK knows
    // that the form moved it.
    void fill(const QString &code, const QString &backNo, const QString &fee = {})
    {
        form->edtN->setText(code);
        form->edtCARDBACKNO->setText(backNo);
        form->edtA->setFocus();
        form->edtA->selectAll();
        if (!fee.isEmpty())
            TypeText(form->edtA, fee);
    }
    QStringList execs() const { return sentMatching("^exec PRO_SAVECHANGERECORD"); }
};

TEST_F(ChangeCardTest, PresetNumberShowsTheMemberAtOnce)
{
    openPreset();
    EXPECT_EQ(form->edtO->text(), "8001");
    EXPECT_EQ(form->findChild<QLineEdit *>("edtName")->text(), "王小明");
    EXPECT_EQ(form->findChild<QLineEdit *>("edtMOBILE")->text(), "13900000001");
    EXPECT_EQ(form->findChild<QLineEdit *>("edtAMT")->text(), "350.5");
    // With the member already found, the next thing to enter is the new number.
    EXPECT_TRUE(form->edtN->hasFocus());
    EXPECT_TRUE(form->chkLIMIT->isChecked());
    EXPECT_TRUE(boxes.messages().isEmpty());
}

TEST_F(ChangeCardTest, SavesWithFeeInWholeYuanLogsAndCloses)
{
    struct Case
    {
        QString fee;
        bool limit;
        QString backNo;
        // Pattern for the end of the exec, from the fee on. The closing $ makes the match fail if
        // another argument follows.
        QString tail;
    };
    // A half goes to the even neighbour: 2.5 is sent as 2 and 3.5 as 4, so the two rows together
    // rule out both plain rounding up and cutting off. An untouched fee is sent as 0. After it
    // come the remark with its quote doubled, the limit flag and the card-face number.
    const QList<Case> cases {
        {"2.5", true, "B9", ",2,'O''Neil',1,'B9'$"},
        {"3.5", false, "B9", ",4,'O''Neil',0,'B9'$"},
        {"", true, "", ",0,'O''Neil',1,''$"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.fee));
        openPreset();
        fill("9001", c.backNo, c.fee);
        form->edtREMARK->setText("O'Neil");
        form->chkLIMIT->setChecked(c.limit);
        // Drops the statements of the opening and of the case before, so that the counts below
        // cover this click alone.
        session.sql.clearTexts();
        boxes.clear();
        form->btnOK->click();
        ASSERT_EQ(execs().size(), 1);
        // The first argument is an identifier that differs on each save, so it is matched by its
        // shape; the old number 8001 comes before the new 9001.
        const QRegularExpression text(
            "^exec PRO_SAVECHANGERECORD '[0-9A-F-]{36}','C1','S1','0001','8001','9001'" + c.tail);
        EXPECT_TRUE(text.match(execs().first()).hasMatch()) << qPrintable(execs().first());
        // An empty card-face number skips both of its tests.
        EXPECT_EQ(sentMatching("where CARDBACKNO=").size(), c.backNo.isEmpty() ? 0 : 1);
        EXPECT_EQ(sent(LostCardSql(c.backNo)), !c.backNo.isEmpty());
        EXPECT_EQ(messageTexts(), QStringList({"确定执行换卡操作？", "恭喜，换卡成功！"}));
        ASSERT_EQ(sentMatching("^insert into T_L_LOG").size(), 1);
        EXPECT_TRUE(
            sentMatching("^insert into T_L_LOG").first().contains("用户进行了[会员挂失/换卡]操作，会员卡号为：[8001]"));
        EXPECT_FALSE(sentLike("EXEC PRO_CHECKCARDID")) << "a lost card is replaceable whatever its state";
        EXPECT_FALSE(form->btnOK->isEnabled());
        EXPECT_EQ(form->result(), mrOk);
        // The handed-over number is removed once the card is changed, so it cannot reach a later
        // opening of the form.
        EXPECT_TRUE(Params->GetString("ChangeCardClientCode").isEmpty());
        delete form.data();
    }
}

TEST_F(ChangeCardTest, OlderDatabaseGetsEightArgumentsAndNoLostNumberTest)
{
    // Without the LIMIT column and the @CARDBACKNO parameter the exec ends at the remark, '' here.
    // B9 is typed but not sent.
    probes(false, false);
    openPreset();
    fill("9001", "B9", "10");
    form->btnOK->click();
    ASSERT_EQ(execs().size(), 1);
    EXPECT_TRUE(execs().first().endsWith("'8001','9001',10,''")) << qPrintable(execs().first());
    EXPECT_TRUE(sentMatching("T_L_CHANGERECORD with").isEmpty());
}

TEST_F(ChangeCardTest, RefusalsPointAtTheirBox)
{
    enum Box { Old, New, BackNo };
    struct Case
    {
        const char *why;
        QString code;
        QString backNo;
        QString answersOne; // a select that finds a row
        QString warning;
        Box focus;
    };
    // At most one select finds a row in each case, so the warning can come only from that test.
    // The first case scripts none: the empty box alone refuses.
    const QList<Case> cases {
        {"no new number", "", "B9", {}, "请输入新会员卡号！", New},
        {"the new number was lost and barred", "9001", "B9", LostCardSql("9001"), "该卡号已经挂失，不能再次使用！",
            New},
        {"the new card face was lost and barred", "9001", "B9", LostCardSql("B9"), "该卡面号已经挂失，不能再次使用！",
            BackNo},
        {"the new number is someone's card", "9001", "B9", "select 1 from T_L_CLIENT where CODE='9001'",
            "新卡号已被其他人使用！", New},
        {"the new card face is someone's", "9001", "B9", "select 1 from T_L_CLIENT where CARDBACKNO='B9'",
            "新卡面号已被其他人使用！", BackNo},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        openPreset();
        if (!c.answersOne.isEmpty())
            answersOne(c.answersOne);
        fill(c.code, c.backNo);
        boxes.clear();
        form->btnOK->click();
        // Comparing the whole list also proves that the refusal comes before the confirmation
        // question.
        EXPECT_EQ(messageTexts(), QStringList {c.warning});
        EXPECT_EQ(boxes.last().kind, MessageKind::Warning);
        QLineEdit *focus = c.focus == New ? form->edtN : form->edtCARDBACKNO;
        EXPECT_TRUE(focus->hasFocus());
        EXPECT_TRUE(execs().isEmpty());
        delete form.data();
        // Scripting the select again without rows takes the answer back; otherwise 9001 would
        // still be barred in the next pass.
        if (!c.answersOne.isEmpty())
            session.sql.on(c.answersOne);
    }
}

// Unlike a plain lookup, a lost-number test that cannot run refuses: a barred number must
// never be issued again because the database was briefly out of reach.
TEST_F(ChangeCardTest, LostNumberTestThatCannotRunRefuses)
{
    session.sql.on(LostCardSql("9001")).error("timeout");
    openPreset();
    fill("9001", "");
    form->btnOK->click();
    EXPECT_EQ(messageTexts(), QStringList {ReadFailMsg});
    EXPECT_TRUE(execs().isEmpty());
}

TEST_F(ChangeCardTest, OldNumberMustFindTheMemberTypedInTheBox)
{
    open(false);
    EXPECT_TRUE(form->edtO->hasFocus());
    // No row is scripted for 7777, which reads as an unknown card. The failing select further down
    // is a different outcome with its own text.
    TypeText(form->edtO, "7777");
    QTest::keyClick(form->edtO, Qt::Key_Return);
    EXPECT_EQ(boxes.last().text, "卡号不存在！");
    form->btnOK->click();
    EXPECT_EQ(boxes.last().text, "请输入旧会员卡号！");
    EXPECT_TRUE(form->edtO->hasFocus());

    form->edtO->clear();
    TypeText(form->edtO, "8001");
    QTest::keyClick(form->edtO, Qt::Key_Return);
    EXPECT_EQ(form->findChild<QLineEdit *>("edtName")->text(), "王小明");
    // Another number typed over the found one empties the boxes; OK refuses until it is
    // looked up.
    TypeText(form->edtO, "2");
    EXPECT_TRUE(form->findChild<QLineEdit *>("edtName")->text().isEmpty());
    fill("9001", "");
    form->btnOK->click();
    EXPECT_EQ(boxes.last().text, "请输入旧会员卡号！");
    EXPECT_TRUE(execs().isEmpty());

    // The 2 typed behind 8001 made the number 80012. A failed read, unlike an unknown number, is
    // reported as an error and puts the earlier member back.
    session.sql.on("select * from VIW_T_L_CLIENT where CODE='80012'").error("timeout");
    QTest::keyClick(form->edtO, Qt::Key_Return);
    EXPECT_EQ(boxes.last().text, "数据读取失败，请联系管理员！");
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    // Nothing was read: the member found before is back with his number.
    EXPECT_EQ(form->edtO->text(), "8001");
    EXPECT_EQ(form->findChild<QLineEdit *>("edtName")->text(), "王小明");
    // 9001 is still in the new number's box from the fill above, so this press saves without
    // another lookup, and for 8001 rather than 80012.
    form->btnOK->click();
    ASSERT_EQ(execs().size(), 1);
    EXPECT_TRUE(execs().first().contains("'C1','S1','0001','8001','9001'")) << qPrintable(execs().first());
}

TEST_F(ChangeCardTest, CancelledQuestionAndFailedSaveKeepTheFormOpen)
{
    openPreset();
    fill("9001", "");
    // The scripted Cancel answers one question only. On the second press the question is accepted,
    // and the exec goes out and fails.
    boxes.script({MessageButton::Cancel});
    form->btnOK->click();
    EXPECT_TRUE(execs().isEmpty());
    session.sql.onPattern("^exec PRO_SAVECHANGERECORD").error("违反唯一约束");
    form->btnOK->click();
    EXPECT_EQ(boxes.last().text, "换卡失败，请联系管理员！");
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_FALSE(sentLike("insert into T_L_LOG"));
    EXPECT_TRUE(form->isVisible());
    // After a failure the operator can press OK again, while a successful save leaves the button
    // disabled.
    EXPECT_TRUE(form->btnOK->isEnabled());
}

} // namespace
