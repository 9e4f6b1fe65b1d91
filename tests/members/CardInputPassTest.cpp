/*
 * Runs the TfrmF_CardInputPass dialog against scripted SQL answers and checks the dialog result,
 * the message boxes and the values it leaves in Params. A test fills edtCODE and edtPassword and
 * presses OK itself, or lets a ModalDriver callback do so while ShowModalByName runs the dialog.
 * Params and AccOpt are shared by test and form: ModalType and the ClientPass option go in, while
 * T_L_CLIENT_ID, ModalResult and bSanKe come out. A finished card check and an accepted password
 * are separate steps, so T_L_CLIENT_ID can be set although the dialog was not accepted.
 */
#include "foundation/AppVar.h"
#include "foundation/FormOpen.h"
#include "foundation/ReadCard.h"
#include "members/F_CardInputPass.h"
#include "tests/members/MembersFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/SimulatedCardReader.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using platform::FieldType;
using platform::MessageKind;

namespace {

class CardInputPassTest : public MembersTest
{
protected:
    void TearDown() override
    {
        // The loops delete the form themselves; the QPointer is null by then and deleting null
        // does nothing. A form still open goes before the base fixture is torn down.
        delete form;
        MembersTest::TearDown();
    }

    // ModalType is written before the form is constructed. The form is shown without a modal loop,
    // so a test can call btnOKClick() and read result() straight after. The caller deletes it
    // before the next open(), which overwrites the only pointer to it.
    TfrmF_CardInputPass *open(const QString &modalType = QStringLiteral("JSCOST"))
    {
        Params->Insert(QStringLiteral("ModalType"), modalType);
        form = new TfrmF_CardInputPass;
        form->setReleasedByCaller(true);
        form->show();
        return form;
    }
    // PRO_CHECKCARD accepts the card and gives the member's stored password.
    void cardAnswers(const QString &code, const QVariant &stored, const QString &modalType = QStringLiteral("JSCOST"))
    {
        // The answer is bound to the SQL text for this code and modalType, so both must equal what
        // the form sends. An empty MSG means the card is accepted; a refusal carries its text
        // there. stored is a QVariant so that an invalid one can stand for NULL.
        session.sql.on(CheckCardSql(code, modalType))
            .rows({{"MSG", FieldType::WideString}, {"T_L_CLIENT_ID", FieldType::String},
                      {"PASSWORD", FieldType::String}, {"NAME", FieldType::WideString}},
                {{QString(), QStringLiteral("C7"), platform::Value::fromVariant(stored), QStringLiteral("李四")}});
    }
    bool accepted() const { return form->result() == mrOk; }

    QPointer<TfrmF_CardInputPass> form;
};

} // namespace

// A stored password equal to the ClientPass option is accepted with nothing typed; otherwise the
// typed text must equal it exactly. "888888 " with its trailing space is not the option "888888",
// so an empty box brings the prompt.
TEST_F(CardInputPassTest, PasswordDecidesWithLetterCaseAndTheInitialPassword)
{
    struct Case
    {
        const char *why;
        QVariant stored;
        QVariant clientPass; // invalid: option absent
        QString typed;
        bool accepted;
        QString status; // lblInfo after a refusal
    };
    // An empty password box gets the prompt; a typed text that does not match gets the second
    // message.
    const QString ask = QStringLiteral("会员：[李四],请输入密码……");
    const QString wrong = QStringLiteral("会员：[李四],密码错误，请重新输入……");
    const Case cases[] = {
        {"typed password matches", "ABC", "888888", "ABC", true, {}},
        {"letter case counts here", "ABC", "888888", "abc", false, wrong},
        {"still the initial password: none asked", "888888", "888888", "", true, {}},
        {"initial password compared exactly", "888888 ", "888888", "", false, ask},
        {"empty stored and empty option", "", QVariant(), "", true, {}},
        {"NULL stored reads as empty", QVariant(), QVariant(), "", true, {}},
        {"no password typed yet", "ABC", "888888", "", false, ask},
        {"empty stored password matches an empty box", "", "888888", "", true, {}},
    };
    for (const Case &c : cases) {
        // Cleared every time, so that a case without the option does not inherit 888888 from the
        // case before.
        AccOpt->Clear();
        if (c.clientPass.isValid())
            AccOpt->Insert(QStringLiteral("ClientPass"), c.clientPass);
        cardAnswers(QStringLiteral("8001"), c.stored);
        open();
        form->edtCODE->setText(QStringLiteral("8001"));
        form->edtPassword->setText(c.typed);
        form->btnOKClick();
        EXPECT_EQ(accepted(), c.accepted) << c.why;
        // Checked for refused passwords too: the ID alone does not mean acceptance, a caller has
        // to look at the result. An ID from the case before cannot satisfy this, because creating
        // the form empties the key.
        EXPECT_EQ(Params->GetString(QStringLiteral("T_L_CLIENT_ID")), QStringLiteral("C7"))
            << c.why << ": set as soon as the card is accepted";
        if (!c.accepted) {
            EXPECT_EQ(form->lblInfo->text(), c.status) << c.why;
        }
        // Password trouble is reported in lblInfo, not in a message box.
        EXPECT_EQ(boxes.count(), 0) << c.why;
        delete form;
    }
}

TEST_F(CardInputPassTest, SwipeThenPasswordAndCancelAfterAWrongOne)
{
    // The leading space and the quote show that the code is sent untrimmed and escaped.
    cardAnswers(QStringLiteral(" 8001'"), QStringLiteral("Pw1"));
    ModalDriver counter([](QWidget *d) {
        auto *code = d->findChild<QLineEdit *>(QStringLiteral("edtCODE"));
        auto *password = d->findChild<QLineEdit *>(QStringLiteral("edtPassword"));
        code->setText(QStringLiteral(" 8001'"));
        QTest::keyClick(code, Qt::Key_Return); // the reader's Enter
        // Differs from the stored Pw1 only in the case of one letter, so the dialog stays open for
        // Cancel.
        password->setText(QStringLiteral("pw1"));
        QTest::keyClick(password, Qt::Key_Return);
        d->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    });
    Params->Insert(QStringLiteral("ModalType"), QStringLiteral("JSCOST"));
    ShowModalByName(QStringLiteral("TfrmF_CardInputPass"));
    EXPECT_TRUE(counter.ran());
    // Two calls, one for each Enter: confirming the password checks the card again. The quote is
    // doubled, so " 8001'" is sent as ' 8001'''.
    EXPECT_EQ(session.sql.plainTexts(), QStringList(2, QStringLiteral("EXEC PRO_CHECKCARD ' 8001''','JSCOST'")));
    EXPECT_EQ(Params->GetInteger(QStringLiteral("ModalResult")), 2);
    // Cancelling does not take back the ID that the card check stored.
    EXPECT_EQ(Params->GetString(QStringLiteral("T_L_CLIENT_ID")), QStringLiteral("C7"));

    // Enter in the password box is enough here; the code box needs no Enter of its own first.
    ModalDriver rightOne([](QWidget *d) {
        d->findChild<QLineEdit *>(QStringLiteral("edtCODE"))->setText(QStringLiteral(" 8001'"));
        d->findChild<QLineEdit *>(QStringLiteral("edtPassword"))->setText(QStringLiteral("Pw1"));
        QTest::keyClick(d->findChild<QLineEdit *>(QStringLiteral("edtPassword")), Qt::Key_Return);
    });
    ShowModalByName(QStringLiteral("TfrmF_CardInputPass"));
    EXPECT_EQ(Params->GetInteger(QStringLiteral("ModalResult")), 1);
}

// Covers the three ways the card check can fail: an SQL error, a result without rows, and a row
// whose MSG holds the refusal.
TEST_F(CardInputPassTest, RefusalsAndFailures)
{
    struct Case
    {
        const char *why;
        // Scripts the reply on the rule it is given, so one case can raise an error and another
        // return rows for the same statement.
        std::function<void(SqlDouble::Rule &)> answer;
        MessageKind kind;
        QString text;
    };
    const Case cases[] = {
        {"failed call", [](SqlDouble::Rule &r) { r.error(QStringLiteral("lost")); }, MessageKind::Error, ReadFailMsg},
        {"no row",
            [](SqlDouble::Rule &r) {
                r.rows({{"MSG", FieldType::WideString}});
            },
            MessageKind::Warning, QStringLiteral("卡号不存在，请重新输入！")},
        {"refusal",
            [](SqlDouble::Rule &r) {
                r.rows({{"MSG", FieldType::WideString}}, {{QStringLiteral("此卡已过期！")}});
            },
            MessageKind::Warning, QStringLiteral("此卡已过期！")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        boxes.clear();
        c.answer(session.sql.on(CheckCardSql(QStringLiteral("8001"), QStringLiteral("JSCOST"))));
        open();
        form->edtCODE->setText(QStringLiteral("8001"));
        form->btnOKClick();
        EXPECT_FALSE(accepted()) << c.why;
        EXPECT_EQ(boxes.count(), 1);
        // EXPECT_EQ does not end the test, so last() is guarded against an empty list.
        if (boxes.count() > 0) {
            EXPECT_EQ(boxes.last().kind, c.kind);
            EXPECT_EQ(boxes.last().text, c.text);
        }
        // Unlike a wrong password, a refused card leaves no member ID behind.
        EXPECT_TRUE(Params->GetString(QStringLiteral("T_L_CLIENT_ID")).isEmpty()) << c.why;
        delete form;
    }
}

TEST_F(CardInputPassTest, EmptyCodeIsRefusedOnlyUntilAMemberWasFound)
{
    Params->Insert(QStringLiteral("T_L_CLIENT_ID"), QStringLiteral("from an earlier dialog"));
    open();
    EXPECT_TRUE(Params->GetString(QStringLiteral("T_L_CLIENT_ID")).isEmpty()) << "emptied at creation";
    form->btnOKClick();
    EXPECT_EQ(boxes.last().text, QStringLiteral("请输入卡号！"));
    EXPECT_TRUE(session.sql.texts().isEmpty());

    // The password box stays empty while x is stored. What matters is that this OK finds a member,
    // after which an empty code no longer brings the box asking for one.
    cardAnswers(QStringLiteral("8001"), QStringLiteral("x"));
    form->edtCODE->setText(QStringLiteral("8001"));
    form->btnOKClick();
    form->edtCODE->clear();
    form->btnOKClick();
    EXPECT_EQ(session.sql.plainTexts().last(), QStringLiteral("EXEC PRO_CHECKCARD '','JSCOST'"))
        << "the procedure decides on an empty code";
}

// The walk-in box depends on the whole operation name without regard to letter case: goodscost
// counts, FASTCOST2 and COST do not.
TEST_F(CardInputPassTest, WalkInOnlyForFastAndGoodsCost)
{
    struct Case
    {
        const char *modalType;
        bool offered;
    };
    const Case cases[] = {
        {"FASTCOST", true}, {"goodscost", true}, {"JSCOST", false}, {"FASTCOST2", false}, {"COST", false}, {"", false}};
    for (const Case &c : cases) {
        open(QString::fromLatin1(c.modalType));
        EXPECT_EQ(form->chkSK->isVisible(), c.offered) << c.modalType;
        QTest::keyClick(form->edtCODE, Qt::Key_F2);
        EXPECT_FALSE(form->chkSK->isChecked()) << c.modalType << ": no F2 key here";
        delete form;
    }
    Params->Insert(QStringLiteral("ModalType"), QStringLiteral("GOODSCOST"));
    // Ticking the box is the only action; the dialog then closes with OK by itself.
    ModalDriver tick([](QWidget *d) { d->findChild<QCheckBox *>(QStringLiteral("chkSK"))->setChecked(true); });
    ShowModalByName(QStringLiteral("TfrmF_CardInputPass"));
    EXPECT_EQ(Params->GetInteger(QStringLiteral("ModalResult")), 1);
    // A walk-in customer has the ID -1 and bSanKe true, and no card check is sent.
    EXPECT_EQ(Params->GetString(QStringLiteral("T_L_CLIENT_ID")), QStringLiteral("-1"));
    EXPECT_EQ(Params->GetValue(QStringLiteral("bSanKe")), QVariant(true));
    EXPECT_TRUE(session.sql.texts().isEmpty());
}

TEST_F(CardInputPassTest, IcReadPressesOk)
{
    SimulatedCardReader reader;
    // The block is 28 zeros followed by 8001; the form must drop the leading zeros to show 8001.
    reader.setBlockHex(CardNoBlock, QByteArray("8001").rightJustified(32, '0'));
    ASSERT_TRUE(OpenCardReader());
    // Equal to the stored password, so the read alone can be accepted without a password being
    // asked.
    AccOpt->Insert(QStringLiteral("ClientPass"), QStringLiteral("x"));
    cardAnswers(QStringLiteral("8001"), QStringLiteral("x"));
    open();
    form->btnIC->click();
    EXPECT_EQ(form->edtCODE->text(), QStringLiteral("8001"));
    EXPECT_TRUE(accepted());
    // Closed while the simulated reader, a local of this test, still exists.
    CloseCardReader();
}
