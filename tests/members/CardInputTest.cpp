/*
 * Tests the card dialog TfrmF_CardInput, the member chooser TfrmF_SelClient and the registration
 * of the member dialogs. OK in the card dialog first looks up members by the code, lets the
 * chooser settle two matches, then runs the state check for the member found and on acceptance
 * writes T_L_CLIENT_ID and bSanKe to Params. A walk-in customer skips both queries. Params carries
 * the operation in and the outcome out, and also links dialog and chooser through TmpCode and
 * SelClientID. The scripted answers are keyed by SQL text, and the test clock now drives the rule
 * on swiped codes.
 */
#include "controls/GridModel.h"
#include "controls/GridView.h"
#include "foundation/AppVar.h"
#include "foundation/DBProbe.h"
#include "foundation/FormOpen.h"
#include "foundation/ReadCard.h"
#include "foundation/IDCardReader.h"
#include "members/F_CardInput.h"
#include "members/F_SelClient.h"
#include "platform/FormRegistry.h"
#include "tests/members/MembersFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/SimulatedCardReader.h"
#include "tests/support/SimulatedIdCardReader.h"
#include "tests/support/TypeText.h"

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using platform::FieldType;
using platform::MessageKind;

namespace {

// Asks the database whether PRO_CHECKCARDID has a parameter @CARDINPUT: a row means yes, no row
// means no. The text serves both to script the answer and to check what was sent, so it must equal
// the form's query exactly.
const QString ProbeSql
    = QStringLiteral("select 1 from [syscolumns] where id=object_id('PRO_CHECKCARDID') and name='@CARDINPUT'");

class CardInputTest : public MembersTest
{
protected:
    void TearDown() override
    {
        // Null if the test has already deleted the form, and then this does nothing.
        delete form;
        MembersTest::TearDown();
    }

    // Puts the operation into Params before constructing the form and shows it without a modal
    // loop. The caller deletes the form before opening another.
    TfrmF_CardInput *open(const QString &modalType = QStringLiteral("CHARGE"))
    {
        Params->Insert(QStringLiteral("ModalType"), modalType);
        form = new TfrmF_CardInput;
        form->setReleasedByCaller(true);
        form->show();
        return form;
    }
    // Types the code as a person or a wedge reader does: the clock at the first character.
    void type(const QString &code) { TypeText(form->edtCODE, code); }
    bool accepted() const { return form->result() == mrOk; }

    QPointer<TfrmF_CardInput> form;
};

} // namespace

// Only two or more matches need the chooser. With none the state check still runs, with an empty
// ID, and its refusal is what the operator sees.
TEST_F(CardInputTest, MatchCountDecidesBetweenStateCheckAndChooser)
{
    struct Case
    {
        const char *why;
        int matches;
        QString checkedId; // the member the state check is run for; empty = the chooser was cancelled
        bool chooserOpens;
    };
    const Case cases[] = {
        {"no match: the state check runs with an empty ID", 0, QString(), false},
        {"one match goes straight to the state check", 1, QStringLiteral("C1"), false},
        {"two matches: the chosen second row", 2, QStringLiteral("C2"), true},
        {"two matches, chooser cancelled", 2, QString(), true},
    };
    for (const Case &c : cases) {
        // Without this, sent() below could find a statement from an earlier case.
        session.sql.clearTexts();
        session.sql.on(CardInputSql(QStringLiteral("8001"))).rows(memberFields(), members(c.matches));
        // The empty ID is answered with a refusal, while C1 and C2 get an empty message, which
        // means accepted.
        cardStateAnswers(QString(), QStringLiteral("CHARGE"), QStringLiteral("卡号不存在"));
        for (const QString &id : {QStringLiteral("C1"), QStringLiteral("C2")})
            cardStateAnswers(id, QStringLiteral("CHARGE"), QString());
        open();
        form->edtCODE->setText(QStringLiteral("8001"));
        // An empty checkedId stands for two things, no match and a cancelled chooser; chooserOpens
        // tells them apart.
        const bool cancelChooser = c.chooserOpens && c.checkedId.isEmpty();
        // Set up before OK is pressed, because the chooser opens inside btnOKClick() and has to be
        // answered from there.
        ModalDriver chooser(
            [&](QWidget *d) {
                auto *grid = d->findChild<controls::GridView *>(QStringLiteral("grdData"));
                if (cancelChooser) {
                    d->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
                    return;
                }
                // Rows count from 0, so index 1 is the second match, C2.
                grid->table()->setCurrentIndex(grid->model()->index(1, 0));
                d->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
            },
            c.chooserOpens ? 5000 : 200);
        form->btnOKClick();
        EXPECT_EQ(chooser.ran(), c.chooserOpens) << c.why;
        if (c.chooserOpens) {
            // TmpCode hands the code to the chooser, which runs the member query itself.
            EXPECT_EQ(Params->GetString(QStringLiteral("TmpCode")), QStringLiteral("8001")) << c.why;
        }
        const QString check = CheckCardIdSql(c.checkedId, QStringLiteral("CHARGE"), false);
        // Cancelling the chooser ends the attempt before the state check; it does not fall back to
        // an empty ID.
        EXPECT_EQ(sent(check), !cancelChooser) << c.why;
        EXPECT_EQ(accepted(), !c.checkedId.isEmpty()) << c.why;
        if (accepted()) {
            EXPECT_EQ(Params->GetString(QStringLiteral("T_L_CLIENT_ID")), c.checkedId) << c.why;
            EXPECT_EQ(Params->GetValue(QStringLiteral("bSanKe")), QVariant(false)) << c.why;
        } else {
            EXPECT_EQ(form->edtCODE->text(), QStringLiteral("8001")) << c.why << ": the code stays in the box";
        }
        delete form;
        // Keeps the ID and TmpCode of this case from satisfying the checks of the next.
        Params->Clear();
    }
}

// One member always matches here, so only the answer to the state check varies: an error, no row,
// or a refusal text. The error box has a different kind and caption from the other two.
TEST_F(CardInputTest, StateCheckAnswersKeepTheDialogOpenUnlessAccepted)
{
    struct Case
    {
        const char *why;
        std::function<void(SqlDouble::Rule &)> answer;
        MessageKind kind;
        QString text;
        QString caption;
    };
    const QString check = CheckCardIdSql(QStringLiteral("C1"), QStringLiteral("CHARGE"), false);
    const Case cases[] = {
        {"failed call", [](SqlDouble::Rule &r) { r.error(QStringLiteral("deadlock")); }, MessageKind::Error,
            ReadFailMsg, QStringLiteral("错误")},
        {"no row",
            [](SqlDouble::Rule &r) {
                r.rows({{"MSG", FieldType::WideString}});
            },
            MessageKind::Warning, QStringLiteral("卡号不存在，请重新输入！"), QStringLiteral("提示")},
        {"refusal shown word for word",
            [](SqlDouble::Rule &r) {
                r.rows({{"MSG", FieldType::WideString}}, {{QStringLiteral("该卡已挂失，不能充值！")}});
            },
            MessageKind::Warning, QStringLiteral("该卡已挂失，不能充值！"), QStringLiteral("提示")},
    };
    session.sql.on(CardInputSql(QStringLiteral("8001"))).rows(memberFields(), members(1));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        boxes.clear();
        c.answer(session.sql.on(check));
        // This dialog leaves an existing ID alone until a card is accepted, whereas
        // TfrmF_CardInputPass empties it at creation.
        Params->Insert(QStringLiteral("T_L_CLIENT_ID"), QStringLiteral("earlier"));
        open();
        form->edtCODE->setText(QStringLiteral("8001"));
        form->btnOKClick();
        EXPECT_FALSE(accepted()) << c.why;
        EXPECT_TRUE(form->isVisible()) << c.why;
        EXPECT_EQ(boxes.count(), 1);
        if (boxes.count() > 0) {
            EXPECT_EQ(boxes.last().kind, c.kind);
            EXPECT_EQ(boxes.last().text, c.text);
            EXPECT_EQ(boxes.last().caption, c.caption);
        }
        EXPECT_EQ(Params->GetString(QStringLiteral("T_L_CLIENT_ID")), QStringLiteral("earlier")) << c.why;
        delete form;
    }
}

// The state check gets the extra argument 1 only if the probe finds the parameter. The member
// query is the same either way.
TEST_F(CardInputTest, ExecTextsQuoteTheUntrimmedCodeAndFollowTheProbe)
{
    struct Case
    {
        const char *why;
        bool hasCardInput;
        QString expected;
    };
    const Case cases[] = {
        {"procedure without @CARDINPUT", false, QStringLiteral("EXEC PRO_CHECKCARDID 'C1','JFDH'")},
        {"procedure with @CARDINPUT", true, QStringLiteral("EXEC PRO_CHECKCARDID 'C1','JFDH',1")},
    };
    // Spaces on both sides are kept and the quote is doubled, which gives ' O''8001 ' in the
    // statement.
    const QString code = QStringLiteral(" O'8001 ");
    for (const Case &c : cases) {
        // The probe's answer is remembered. Without this the second case would reuse "no
        // parameter" from the first and send the short call.
        ForgetProbes(); // another database each time
        session.sql.clearTexts();
        // Only the presence of a row matters; the other branch has the same column but no rows.
        if (c.hasCardInput)
            session.sql.on(ProbeSql).rows({{"X", FieldType::Integer}}, {{1}});
        else
            session.sql.on(ProbeSql).rows({{"X", FieldType::Integer}});
        session.sql.on(QStringLiteral("exec PRO_GET_CARDINPUT ' O''8001 '")).rows(memberFields(), members(1));
        // Scripted under the expected text only, so acceptance also depends on the form sending
        // exactly that call.
        session.sql.on(c.expected).rows({{"MSG", FieldType::WideString}}, {{QString()}});
        open(QStringLiteral("JFDH"));
        form->edtCODE->setText(code);
        form->btnOKClick();
        // Compares the whole list, which fixes the order as well: member query, probe, state
        // check, and nothing else.
        EXPECT_EQ(session.sql.plainTexts(),
            QStringList({QStringLiteral("exec PRO_GET_CARDINPUT ' O''8001 '"), ProbeSql, c.expected}))
            << c.why;
        EXPECT_TRUE(accepted()) << c.why;
        delete form;
    }
}

TEST_F(CardInputTest, EmptyBoxAndFailedMemberQuery)
{
    open();
    // Blanks alone count as empty, although blanks around a real code are sent unchanged.
    form->edtCODE->setText(QStringLiteral("   "));
    form->btnOKClick();
    EXPECT_TRUE(session.sql.texts().isEmpty());
    EXPECT_EQ(boxes.last().text, QStringLiteral("请输入卡号！"));
    EXPECT_EQ(boxes.last().kind, MessageKind::Warning);

    session.sql.on(CardInputSql(QStringLiteral("8001"))).error(QStringLiteral("Invalid object name"));
    form->edtCODE->setText(QStringLiteral("8001"));
    form->btnOKClick();
    EXPECT_EQ(boxes.last().text, ReadFailMsg);
    EXPECT_EQ(boxes.last().caption, QStringLiteral("错误"));
    // A failed query is not treated as "no match", for which the state check would run with an
    // empty ID.
    EXPECT_FALSE(sentLike(QStringLiteral("EXEC PRO_CHECKCARDID")));
    EXPECT_FALSE(accepted());
}

TEST_F(CardInputTest, EnterInTheBoxPressesOk)
{
    session.sql.on(CardInputSql(QStringLiteral("8001"))).rows(memberFields(), members(1));
    cardStateAnswers(QStringLiteral("C1"), QStringLiteral("CHARGE"), QString());
    open();
    type(QStringLiteral("8001"));
    QTest::keyClick(form->edtCODE, Qt::Key_Return);
    EXPECT_TRUE(accepted());
}

// With CardReadOnly on, OK must come no later than 800 ms after the first character, and text that
// arrives in one step is refused even at 0 ms. With the option absent or 0 neither limit applies.
TEST_F(CardInputTest, CardReadOnlyTakesOnlyCodesSwipedWithin800Ms)
{
    struct Case
    {
        const char *why;
        QVariant cardReadOnly;
        bool pasted;
        // Milliseconds on the test clock from the first character to OK.
        qint64 elapsed;
        bool taken;
    };
    const Case cases[] = {
        {"swiped: OK 800 ms after the first character", 1, false, 800, true},
        {"typed: OK 801 ms after the first character", 1, false, 801, false},
        {"pasted in one step", 1, true, 0, false},
        {"option off: slow typing is fine", QVariant(), false, 60000, true},
        {"option 0", 0, true, 0, true},
    };
    session.sql.on(CardInputSql(QStringLiteral("8001"))).rows(memberFields(), members(1));
    cardStateAnswers(QStringLiteral("C1"), QStringLiteral("CHARGE"), QString());
    for (const Case &c : cases) {
        session.sql.clearTexts();
        boxes.clear();
        AccOpt->Clear();
        // An invalid value leaves the option out altogether, which is a different case from
        // setting it to 0.
        if (c.cardReadOnly.isValid())
            AccOpt->Insert(QStringLiteral("CardReadOnly"), c.cardReadOnly);
        open();
        if (c.pasted) {
            form->edtCODE->setText(QStringLiteral("8001"));
        } else {
            // The clock moves once between the characters and once before OK, so the time is
            // measured from the first character and not the last. For 801 the steps are 400 and
            // 401; subtracting the half instead of halving twice keeps the odd millisecond.
            type(QStringLiteral("8"));
            now += c.elapsed / 2;
            type(QStringLiteral("001"));
            now += c.elapsed - c.elapsed / 2;
        }
        form->btnOKClick();
        EXPECT_EQ(accepted(), c.taken) << c.why;
        EXPECT_EQ(sent(CardInputSql(QStringLiteral("8001"))), c.taken) << c.why;
        if (!c.taken) {
            EXPECT_EQ(boxes.last().text, QStringLiteral("系统设置值允许刷卡，不允许手动输入卡号！")) << c.why;
            // A code refused as typed is removed, while one refused by the state check stays in
            // the box for correction.
            EXPECT_TRUE(form->edtCODE->text().isEmpty()) << c.why << ": the box is cleared";
        }
        delete form;
    }
}

// JSCOST offers the walk-in box here but not in TfrmF_CardInputPass, and F2 works only in this
// dialog. The operation name is compared without regard to letter case, as GoodsCost shows.
TEST_F(CardInputTest, WalkInBoxPerOperationAndF2)
{
    struct Case
    {
        const char *modalType;
        bool offered;
    };
    const Case cases[] = {
        {"FASTCOST", true},
        {"GoodsCost", true},
        {"JSCOST", true},
        {"CHARGE", false},
        {"SPXF", false},
        {"", false},
    };
    for (const Case &c : cases) {
        open(QString::fromLatin1(c.modalType));
        EXPECT_EQ(form->chkSK->isVisible(), c.offered) << c.modalType;
        QTest::keyClick(form->edtCODE, Qt::Key_F2);
        EXPECT_EQ(form->chkSK->isChecked(), c.offered) << c.modalType << ": F2 ticks only a shown box";
        // Ticking the box starts the timer that later accepts the dialog. The form is deleted
        // right after the checks, so the timer's effect is left to the next test.
        EXPECT_EQ(form->tmrOK->isActive(), c.offered) << c.modalType;
        EXPECT_EQ(form->tmrOK->interval(), 500);
        delete form;
    }
}

TEST_F(CardInputTest, WalkInIsAcceptedByTheTimerWithoutAStateCheck)
{
    Params->Insert(QStringLiteral("ModalType"), QStringLiteral("JSCOST"));
    ModalDriver tick([](QWidget *d) {
        auto *walkIn = d->findChild<QCheckBox *>(QStringLiteral("chkSK"));
        // The callback presses no button. The modal loop goes on until tmrOK fires and closes the
        // dialog with OK.
        walkIn->setChecked(true);
        walkIn->setChecked(false); // unticking does not stop the timer
    });
    ShowModalByName(QStringLiteral("TfrmF_CardInput"));
    EXPECT_TRUE(tick.ran());
    EXPECT_EQ(Params->GetInteger(QStringLiteral("ModalResult")), 1);
    EXPECT_EQ(Params->GetString(QStringLiteral("T_L_CLIENT_ID")), QStringLiteral("-1"));
    EXPECT_EQ(Params->GetValue(QStringLiteral("bSanKe")), QVariant(true));
    // Neither the member query nor the state check is sent for a walk-in.
    EXPECT_TRUE(session.sql.texts().isEmpty());
}

TEST_F(CardInputTest, CancelAndEscLeaveResultTwoAndNoKeys)
{
    for (const bool esc : {false, true}) {
        // Removes the ModalResult of the first round, so the 2 must come from this one.
        Params->Clear();
        ModalDriver leave([esc](QWidget *d) {
            if (esc)
                QTest::keyClick(d->findChild<QLineEdit *>(QStringLiteral("edtCODE")), Qt::Key_Escape);
            else
                d->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
        });
        ShowModalByName(QStringLiteral("TfrmF_CardInput"));
        EXPECT_TRUE(leave.ran());
        EXPECT_EQ(Params->GetInteger(QStringLiteral("ModalResult")), 2) << esc;
        // The key must be absent, not merely empty: a cancelled dialog writes no ID at all.
        EXPECT_FALSE(Params->GetValue(QStringLiteral("T_L_CLIENT_ID")).isValid()) << esc;
    }
}

// The IC and ID-card readers, simulated; wz.txt goes to a private runtime folder.
class CardInputReaderTest : public CardInputTest
{
protected:
    void SetUp() override
    {
        CardInputTest::SetUp();
        ASSERT_TRUE(runtime.isValid());
        // Kept so that TearDown can put it back; the environment belongs to the whole process and
        // would reach later tests.
        oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        // Set before OpenIDReader(), so the private folder is in place when the ID-card reader
        // starts.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        AccOpt->Insert(QStringLiteral("CardReadOnly"), 1); // reads always pass the speed rule
        ASSERT_TRUE(OpenCardReader());
        IdCardFields card;
        card.name = QStringLiteral("张三");
        card.idNumber = QStringLiteral("11010119800704123X");
        idReader.setWzFile(card.toWzFile());
        ASSERT_TRUE(OpenIDReader());
        // Both codes, the IC card's and the resident ID number, lead to member C1, so one scripted
        // state check serves both.
        session.sql.on(CardInputSql(QStringLiteral("8001"))).rows(memberFields(), members(1));
        session.sql.on(CardInputSql(QStringLiteral("11010119800704123X"))).rows(memberFields(), members(1));
        cardStateAnswers(QStringLiteral("C1"), QStringLiteral("CHARGE"), QString());
    }
    void TearDown() override
    {
        // The simulated readers are members of the fixture and still exist here; they are
        // destroyed only after TearDown.
        CloseCardReader();
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
        CardInputTest::TearDown();
    }

    QTemporaryDir runtime;
    QByteArray oldRuntime;
    SimulatedCardReader icReader;
    SimulatedIdCardReader idReader;
};

// The IC card comes first: with both cards present its number is taken. The ID card is used only
// when there is no IC card.
TEST_F(CardInputReaderTest, IcCardThenIdCardThenNothing)
{
    struct Case
    {
        const char *why;
        bool icCard;
        bool idCard;
        QString code;
    };
    const Case cases[] = {
        {"IC card on the reader", true, true, QStringLiteral("8001")},
        {"no IC card: the resident ID card's number", false, true, QStringLiteral("11010119800704123X")},
        {"neither", false, false, QString()},
    };
    for (const Case &c : cases) {
        session.sql.clearTexts();
        // The number is padded on the left with 28 zeros to 32 digits; the dialog must show it as
        // 8001.
        icReader.setBlockHex(CardNoBlock, QByteArray("8001").rightJustified(32, '0'));
        icReader.setCardPresent(c.icCard);
        idReader.setCardPresent(c.idCard);
        open();
        // A read replaces what was typed, and a read that finds nothing empties the box instead of
        // leaving the old text.
        form->edtCODE->setText(QStringLiteral("typed"));
        // CardReadOnly is on, so a typed code would be refused after 5000 ms; a code from the
        // readers must pass all the same.
        now += 5000; // long after anything was typed
        form->btnIC->click();
        EXPECT_EQ(form->edtCODE->text(), c.code) << c.why;
        EXPECT_EQ(accepted(), !c.code.isEmpty()) << c.why;
        // With no card there is no code, so nothing may be sent, not even a state check.
        EXPECT_EQ(session.sql.texts().isEmpty(), c.code.isEmpty()) << c.why;
        delete form;
    }
}

TEST_F(CardInputTest, ChooserShowsTheMemberColumnsAndPicksByEnterOrDoubleClick)
{
    // The chooser takes the code from TmpCode and builds its own query, doubling the quote.
    Params->Insert(QStringLiteral("TmpCode"), QStringLiteral("139'"));
    session.sql.on(QStringLiteral("exec PRO_GET_CARDINPUT '139'''")).rows(memberFields(), members(3));
    for (const char *how : {"Enter", "double click", "button"}) {
        TfrmF_SelClient chooser;
        // The chooser is a local object, so the test and not the form has to end its life.
        chooser.setReleasedByCaller(true);
        chooser.show();
        QTableView *grid = chooser.grdData->table();
        QHeaderView *header = grid->horizontalHeader();
        QStringList captions;
        // Goes through the columns in the order shown on screen, which can differ from the model's
        // order, and skips hidden ones.
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (!grid->isColumnHidden(logical))
                captions << grid->model()->headerData(logical, Qt::Horizontal).toString();
        }
        EXPECT_EQ(captions, QStringList({"级别", "卡号", "姓名", "卡面号", "手机", "余额", "积分"}));
        const QModelIndex third = grid->model()->index(2, header->logicalIndex(0));
        grid->setCurrentIndex(third);
        // The row header counts from 1 and recNo() from 0, so the third row is 3 in one and 2 in
        // the other.
        EXPECT_EQ(grid->model()->headerData(2, Qt::Vertical).toInt(), 3);
        EXPECT_EQ(chooser.pData->qry->recNo(), 2) << "the focused row is the data set's current row";
        if (QByteArray(how) == "Enter") {
            QTest::keyClick(grid, Qt::Key_Return);
        } else if (QByteArray(how) == "double click") {
            // The signal is emitted directly, which tests the reaction without depending on mouse
            // positions.
            Q_EMIT grid->doubleClicked(third);
        } else {
            chooser.btnOK->click();
        }
        EXPECT_EQ(chooser.result(), mrOk) << how;
        EXPECT_EQ(Params->GetString(QStringLiteral("SelClientID")), QStringLiteral("C3")) << how;
    }
}

// An empty result and a failed query both leave the chooser without rows, and OK must then refuse
// instead of returning a member.
TEST_F(CardInputTest, ChooserWithoutRowsRefusesOk)
{
    Params->Insert(QStringLiteral("TmpCode"), QStringLiteral("8001"));
    for (const bool fails : {false, true}) {
        if (fails)
            session.sql.on(CardInputSql(QStringLiteral("8001"))).error(QStringLiteral("timeout"));
        else
            session.sql.on(CardInputSql(QStringLiteral("8001"))).rows(memberFields());
        // Cleared before the chooser is created, so the single box counted below also shows that a
        // failed query raises none of its own.
        boxes.clear();
        TfrmF_SelClient chooser;
        chooser.setReleasedByCaller(true);
        EXPECT_EQ(chooser.grdData->model()->rowCount(), 0) << fails;
        chooser.btnOKClick();
        EXPECT_NE(chooser.result(), mrOk) << fails;
        // ASSERT ends the test here, since last() needs at least one box.
        ASSERT_EQ(boxes.count(), 1) << fails;
        EXPECT_EQ(boxes.last().text, QStringLiteral("没有可选择会员！")) << fails;
        EXPECT_EQ(boxes.last().caption, QStringLiteral("提示")) << fails;
    }
}

// Dialogs are opened by class name through ShowModalByName, so a missing registration would show
// only at run time. This test has no fixture and registers the forms itself.
TEST(MembersForms, AllDialogsAreRegisteredByClassName)
{
    RegisterMembersForms();
    for (const char *name : {"TfrmF_CardInput", "TfrmF_SelClient", "TfrmF_CardInputPass", "TfrmF_InputClientPass",
             "TfrmF_CheckClientPass", "TfrmF_ChangeClientPass"})
        EXPECT_TRUE(platform::IsFormClassRegistered(QString::fromLatin1(name))) << name;
}
