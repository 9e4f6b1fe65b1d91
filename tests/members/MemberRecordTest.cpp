#include "controls/GridView.h"
#include "dictionary/MycxDBLookupEdit.h"
#include "foundation/FormControls.h"
#include "foundation/ReadOnlyControls.h"
#include "members/F_T_L_CLIENT.h"
#include "platform/FormRegistry.h"
#include "tests/members/MemberRecordFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ProgramForms.h"
#include "tests/support/TypeText.h"
#include "tests/support/TestText.h"

#include <QAction>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

using platform::FieldType;
using platform::MessageButton;
using platform::MessageKind;

namespace {

// Every member operation of the tool bar: its right, whether it must start with a card
// swipe under CardReadOnly, the key that hands the member over and the form it opens.
struct Tool
{
    // Object name of the button, by which toolButton() finds it on the bar.
    const char *button;
    const char *right; // "" = no right asked
    bool cardOnly;
    const char *key;
    const char *form;
    const char *preset; // what the key holds for member C1
};

// One row per operation, clicked in this order by clickEach(). Each form class occurs once, so
// presets can be keyed by form even though btnAmtChange and btnJCChange hand the member over under
// the same key. Rights may repeat: btnChargeJC and btnChargeJC_Batch are granted or refused
// together.
const Tool kTools[] = {
    {"btnFastCost", "TfrmF_FastCost", true, "FastCostClientID", "TfrmF_FastCost", "C1"},
    // The goods consumption is governed by TfrmF_Cost but opens the sale.
    {"btnCost", "TfrmF_Cost", true, "CostClientID", "TfrmF_Sale", "C1"},
    {"btnJCCost", "TfrmF_CostJC", true, "CostJCClientID", "TfrmF_CostJC", "C1"},
    {"btnCharge", "TfrmF_Charge", true, "ChargeClientID", "TfrmF_Charge", "C1"},
    {"btnChargeJC", "TfrmF_ChargeJC", true, "ChargeJCClientID", "TfrmF_ChargeJC", "C1"},
    // The package charge shares the count-card charge's right.
    {"btnChargeJC_Batch", "TfrmF_ChargeJC", true, "ChargeJCClientBatchID", "TfrmF_ChargeJC_TC", "C1"},
    {"btnJFDH", "TfrmF_JFDH", true, "JFDHClientID", "TfrmF_JFDH", "C1"},
    // The card change is handed the card number, not the ID.
    {"btnChangeCard", "TfrmF_ChangeCard", false, "ChangeCardClientCode", "TfrmF_ChangeCard", "8001"},
    {"btnDelayEndDate", "", false, "ChangeCardClientID", "TfrmF_ChangeEndDate", "C1"},
    {"btnResetPass", "T_L_CLIENT_RESETPASS", false, "ChangePasswordClientID", "TfrmF_ChangeClientPass", "C1"},
    {"btnChangeShop", "TfrmF_ChangeShop", false, "ChangeShopClientID", "TfrmF_ChangeShop", "C1"},
    {"btnMoveAmt", "TfrmF_MoveAmt", false, "MoveAmtClientID", "TfrmF_MoveAmt", "C1"},
    {"btnMoveJF", "TfrmF_MoveJF", false, "MoveJFClientID", "TfrmF_MoveJF", "C1"},
    {"btnBack", "TfrmF_T_L_BACK", false, "BackClientID", "TfrmF_T_L_BACK", "C1"},
    {"btnAmtChange", "TfrmF_AmtChange", false, "ChangeAmtClientID", "TfrmF_AmtChange", "C1"},
    {"btnJFChange", "TfrmF_JFChange", false, "ChangeJFClientID", "TfrmF_JFChange", "C1"},
    {"btnJCChange", "TfrmF_JCChange", false, "ChangeAmtClientID", "TfrmF_JCChange", "C1"},
};

// The two reads that tell a refreshed record from refreshed balances. The tests count how often
// these texts were sent, so they have to follow the window's own wording.
const QString RecordSelect = QStringLiteral("select * from T_L_CLIENT where ID='C1'");
const QString BalanceSelect = QStringLiteral("select * from VIW_T_L_GOODS_JC_LAST where T_L_CLIENT_ID='C1'");

class MemberRecordTest : public MemberScreenTest
{
protected:
    std::unique_ptr<TfrmF_T_L_CLIENT> open(const QString &clientId = QStringLiteral("C1"))
    {
        // This must precede the construction: the window looks up the member in its constructor.
        // An empty ID counts as no preset and leads to the card dialog.
        Params->Insert(QStringLiteral("ClientSelID"), clientId);
        auto form = std::make_unique<TfrmF_T_L_CLIENT>();
        // The unique_ptr deletes the window, so the form must leave its release to the caller. The
        // tests also read result() after the window has been accepted or closed.
        form->setReleasedByCaller(true);
        return form;
    }
    // The operation forms the program has are stood in for, each noting the key it was
    // handed as it is made; those it lacks stay unregistered, so their buttons take the
    // class-not-found path as the program does.
    void recordOperations()
    {
        // The count adjustment button shows only when this table exists, so the answer has to be
        // in place before a record is opened.
        MemberDictionary::objectExists(sql, QStringLiteral("T_L_CHANGEJC"), true);
        // The program's own forms are registered first, because the loop tells a form the program
        // has from one it lacks by this registration.
        RegisterProgramForms();
        for (const Tool &t : kTools) {
            const QString form = QLatin1String(t.form), key = QLatin1String(t.key);
            // A form already in presets was stood in for by an earlier row, so it is neither
            // missing nor added a second time.
            if (!platform::IsFormClassRegistered(form) && !presets.contains(form)) {
                missing.insert(form);
                continue;
            }
            if (!presets.contains(form)) {
                forms.add(form);
                presets.insert(form, QString());
            }
            // The key is read at the moment the form is made, which is when a real form would find
            // it. Form and key are captured by value because they are locals of the loop and the
            // hook runs long after it.
            forms.onCreate(form, [this, form, key] { presets[form] = Params->GetString(key); });
        }
    }
    // The button opened its form, or, for a form not built yet, showed nothing and wrote
    // one ErrorLog line naming it. Answers whether the form opened.
    bool expectOpened(const Tool &t, int logLinesBefore)
    {
        const QString form = QLatin1String(t.form);
        // The form list was emptied before the click, so exactly one entry proves that the button
        // opened its own form and no other.
        if (!missing.contains(form)) {
            EXPECT_EQ(forms.opened(), QStringList {form});
            return true;
        }
        EXPECT_TRUE(forms.opened().isEmpty());
        EXPECT_EQ(boxes.count(), 0);
        const QString log = QString::fromLocal8Bit(home.readFile(QStringLiteral("ErrorLog.txt")));
        // The log is counted by line ends: with 3 lines before the click, 4 are expected after it.
        EXPECT_EQ(int(log.count(QLatin1Char('\n'))), logLinesBefore + 1);
        // Trimming removes the final line end. Without it the last piece after the split would be
        // an empty string instead of the newest entry.
        EXPECT_TRUE(log.trimmed().split(QLatin1Char('\n')).last().contains(form)) << s(log);
        return false;
    }
    // Counts the line ends in the error log. The log keeps growing while clickEach() goes through
    // the buttons, so callers compare two counts instead of expecting a fixed one.
    int errorLogLines() const
    {
        return int(QString::fromLocal8Bit(home.readFile(QStringLiteral("ErrorLog.txt"))).count(QLatin1Char('\n')));
    }
    // Clicks every tool button in turn; the forms opened and the warnings shown per button.
    void clickEach(TfrmF_T_L_CLIENT *record, const std::function<void(const Tool &)> &check)
    {
        for (const Tool &t : kTools) {
            SCOPED_TRACE(t.button);
            // Forms, boxes and statements are emptied for each button, so the check sees the
            // effects of this click alone.
            forms.clear();
            boxes.clear();
            sql.clearTexts();
            // Taken right before the click and kept in the fixture, so that the check can pass it
            // on to expectOpened().
            logLinesBefore = errorLogLines();
            QToolButton *button = record->toolButton(QLatin1String(t.button));
            // A failed assertion leaves this helper only; the calling test goes on after
            // clickEach().
            ASSERT_TRUE(button);
            button->click();
            check(t);
        }
    }
    // Form class to the value its key held when the form was last made. Having an entry also marks
    // the form as stood in for.
    QHash<QString, QString> presets;
    // Form classes that were not registered after RegisterProgramForms(); for these expectOpened()
    // expects a log line instead of a form.
    QSet<QString> missing;
    // Written by clickEach() before each click and read by the checks.
    int logLinesBefore = 0;
};

TEST_F(MemberRecordTest, ToolBarHandsTheMemberToEachOperationAndRereadsTheRecord)
{
    // An empty right means the button asks for none, so there is nothing to grant for that row.
    for (const Tool &t : kTools) {
        if (*t.right)
            right(QLatin1String(t.right), true);
    }
    recordOperations();
    auto record = open();
    clickEach(record.get(), [this](const Tool &t) {
        const bool opened = expectOpened(t, logLinesBefore);
        // A form that did not open noted no key, so the handed value is compared for opened forms
        // alone. For btnChangeCard that value is 8001, for the other rows C1.
        if (opened) {
            EXPECT_EQ(s(presets.value(QLatin1String(t.form))), t.preset);
        }
        EXPECT_EQ(boxes.count(), 0);
        // Confirmed: the record is read again, the balances are not; nothing confirmed, nothing read.
        EXPECT_EQ(sentCount(RecordSelect), opened ? 1 : 0);
        EXPECT_EQ(sentCount(BalanceSelect), 0);
    });
}

// A card change gives the member a new card number: his row of the view is read again
// with the record, so the next card change starts from the new number.
TEST_F(MemberRecordTest, AnOperationRereadsTheMembersRowSoTheNextOneStartsFromIt)
{
    right(QStringLiteral("TfrmF_ChangeCard"), true);
    QStringList handed;
    forms.add(QStringLiteral("TfrmF_ChangeCard"));
    // Each opening appends the number it was handed, so the list shows both clicks in order.
    forms.onCreate(QStringLiteral("TfrmF_ChangeCard"),
        [&] { handed << Params->GetString(QStringLiteral("ChangeCardClientCode")); });
    forms.whileOpen(QStringLiteral("TfrmF_ChangeCard"), [this] {
        QList<platform::Value> changed = MemberDictionary::member(QStringLiteral("C1"));
        // The value at index 1 is the card number: it turns from 8001 into 9001, and the other
        // values of C1 stay.
        changed[1] = QStringLiteral("9001");
        for (const char *select :
            {"select * from VIW_T_L_CLIENT where ID='C1'", "select * from T_L_CLIENT where ID='C1'"})
            sql.on(QLatin1String(select)).rows(MemberDictionary::memberFields(), {changed});
    });
    auto record = open();
    QToolButton *button = record->toolButton(QStringLiteral("btnChangeCard"));
    ASSERT_TRUE(button);
    // The first click hands over 8001 and the re-read brings 9001; the second click must then hand
    // over 9001. If only the table were read again, the second click would repeat the old number.
    button->click();
    button->click();
    EXPECT_EQ(handed, QStringList({"8001", "9001"}));
    EXPECT_EQ(s(record->pData->qry->value(QStringLiteral("CODE")).toString()), "9001");
}

// The re-read after an operation would throw away what the user typed into the record:
// it is saved first when the user agrees, and otherwise the operation does not start.
TEST_F(MemberRecordTest, EditsNotYetSavedAreSavedFirstOrTheOperationWaits)
{
    right(QStringLiteral("TfrmF_Charge"), true);
    struct Case
    {
        const char *why;
        MessageButton answer;
        bool saved;
    };
    const Case cases[] = {
        {"agreed: saved, then the charge opens", MessageButton::Yes, true},
        {"declined: nothing opens and the edit stays", MessageButton::No, false},
    };
    forms.add(QStringLiteral("TfrmF_Charge"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        forms.clear();
        // Stays -1 when the charge never opens, which keeps that apart from 0, a charge opened
        // before any update was sent.
        int savedWhenOpened = -1;
        // Set anew for each case, because the hook captures a local variable of this pass by
        // reference.
        forms.whileOpen(QStringLiteral("TfrmF_Charge"),
            [&] { savedWhenOpened = int(sentLike(QStringLiteral("^\\s*update T_L_CLIENT ")).size()); });
        auto record = open();
        // The window has to be shown so that the name box can take the focus and the keys.
        record->show();
        QWidget *name = FindFormControl(record.get(), QStringLiteral("edtNAME"));
        ASSERT_TRUE(name);
        name->setFocus();
        // End moves the caret behind the existing text, so typing one character turns 张三 into 张三丰.
        // The edit comes in through the control, as a user's would, and not through the dataset.
        QTest::keyClick(name, Qt::Key_End);
        TypeText(name, QStringLiteral("丰"));
        // Drops what opening the record sent, so the updates counted below come from the click.
        sql.clearTexts();
        boxes.clear();
        // The answer has to be queued before the click, because the question is asked and answered
        // within it.
        boxes.script({c.answer});
        record->toolButton(QStringLiteral("btnCharge"))->click();

        // Saving may show further boxes, so the number is a lower bound and the question is looked
        // up as the first one.
        ASSERT_GE(boxes.count(), 1);
        EXPECT_EQ(s(boxes.messages().first().text), "会员资料已修改，须先保存才能进行此操作。是否保存？");
        const QStringList updates = sentLike(QStringLiteral("^\\s*update T_L_CLIENT "));
        if (c.saved) {
            ASSERT_EQ(updates.size(), 1);
            EXPECT_TRUE(updates[0].contains(QStringLiteral("张三丰"))) << s(updates[0]);
            EXPECT_EQ(forms.opened(), QStringList {"TfrmF_Charge"});
            EXPECT_EQ(savedWhenOpened, 1) << "saved before the charge opened";
            // btnOK ends the window with result 1. This save must not do that, because the window
            // is still needed when the operation returns.
            EXPECT_NE(record->result(), 1) << "the record stays open";
        } else {
            EXPECT_TRUE(updates.isEmpty());
            EXPECT_TRUE(forms.opened().isEmpty());
            // The typed character has reached the dataset and stays there, so the user can go on
            // editing.
            EXPECT_EQ(s(record->pData->qry->value(QStringLiteral("NAME")).toString()), "张三丰");
        }
    }
}

TEST_F(MemberRecordTest, CardReadOnlyRefusesTheSevenSaleChargeAndRedemptionButtons)
{
    // The option is set before the window is opened, and it stays on for all the clicks.
    AccOpt->Insert(QStringLiteral("CardReadOnly"), 1);
    recordOperations();
    auto record = open();
    clickEach(record.get(), [this](const Tool &t) {
        if (t.cardOnly) {
            // The refusal has to come before the form is looked up. This holds for the forms in
            // missing too, for which a warning is expected and not a log line.
            EXPECT_TRUE(forms.opened().isEmpty());
            EXPECT_EQ(s(boxes.last().text), "系统设置只允许刷卡操作！");
            EXPECT_EQ(boxes.last().kind, MessageKind::Warning);
        } else {
            // The result is not needed here: expectOpened() itself checks both the opened form and
            // the logged one.
            expectOpened(t, logLinesBefore);
            EXPECT_EQ(boxes.count(), 0);
        }
    });
}

TEST_F(MemberRecordTest, RefusedRightOpensNothingWhileTheExpiryButtonNeedsNone)
{
    // Refuses each right named in the table. btnDelayEndDate names none and is the one button
    // expected to get through below.
    for (const Tool &t : kTools) {
        if (*t.right)
            right(QLatin1String(t.right), false);
    }
    recordOperations();
    auto record = open();
    clickEach(record.get(), [this](const Tool &t) {
        // The refusal is expected whether or not the form exists, so the right is judged before
        // the form class is looked up.
        if (*t.right) {
            EXPECT_TRUE(forms.opened().isEmpty());
            EXPECT_EQ(s(boxes.last().text), "您无权限打开此模块！");
            EXPECT_EQ(s(boxes.last().caption), "提示");
        } else {
            expectOpened(t, logLinesBefore);
        }
    });
}

// At the record's designed size every tool-bar button is in sight: the bar wraps into rows
// instead of hiding buttons behind an overflow arrow. TESMAR_SCREENSHOT_RECORD saves the window.
TEST_F(MemberRecordTest, EveryToolButtonIsInSightAtTheDesignedSize)
{
    // Without this table btnJCChange stays hidden and the visibility check below would fail for
    // it.
    MemberDictionary::objectExists(sql, QStringLiteral("T_L_CHANGEJC"), true);
    auto record = open();
    record->show();
    // Lets the pending layout events run, since the positions are not final right after show().
    QTest::qWait(0);
    QStringList names;
    for (const Tool &t : kTools)
        names << QLatin1String(t.button);
    // The exit button shares the bar but hands no member over, so the table does not have it.
    names << QStringLiteral("btnExit");
    for (const QString &name : names) {
        SCOPED_TRACE(s(name));
        // The search starts at the bar, so a button placed elsewhere in the window is not found.
        auto *button = record->barTool->findChild<QToolButton *>(name);
        ASSERT_TRUE(button);
        EXPECT_TRUE(button->isVisible());
        // A button's geometry is in its parent's coordinates, so it can be compared with the bar's
        // own rectangle while the button is a direct child of the bar.
        EXPECT_TRUE(record->barTool->rect().contains(button->geometry()));
        // The bar could itself be wider than the window. The button's right edge is therefore
        // mapped into the window and compared with its width.
        EXPECT_LE(button->mapTo(record.get(), QPoint(button->width(), 0)).x(), record->width());
    }
    // With buttons 40 pixels high, for example, the bar has to be more than 80 high, which one row
    // with ordinary margins does not reach.
    EXPECT_GT(record->barTool->height(), 2 * record->toolButton(QStringLiteral("btnCost"))->height())
        << "more than one row";
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT_RECORD");
    if (!target.isEmpty()) {
        // Gives the window time to paint before the picture is taken.
        QTest::qWait(200);
        EXPECT_TRUE(record->grab().save(target));
    }
}

TEST_F(MemberRecordTest, CountAdjustmentShowsOnlyWithItsTable)
{
    for (const bool exists : {false, true}) {
        MemberDictionary::objectExists(sql, QStringLiteral("T_L_CHANGEJC"), exists);
        // A new window is opened for each answer, because the table is looked for when the window
        // opens.
        auto record = open();
        QToolButton *button = record->toolButton(QStringLiteral("btnJCChange"));
        // The window is never shown here, so isVisible() would be false in both passes. isHidden()
        // tells whether the button itself was hidden.
        EXPECT_EQ(!button->isHidden(), exists);
    }
}

TEST_F(MemberRecordTest, OpensWithTheRecordTheBalancesAndTheLayoutsCaption)
{
    // One balance row is answered, which the record count of pDataJC below has to repeat.
    sql.on(BalanceSelect)
        .rows({{"T_L_GOODS_NAME", FieldType::WideString, 0}, {"QTY", FieldType::Float, 0}}, {{"洗车", 3.0}});
    auto record = open();
    EXPECT_TRUE(record->bEdit);
    EXPECT_EQ(s(record->windowTitle()), "会员档案");
    EXPECT_EQ(s(Params->GetString(BagKey::ModalType)), "EDITCLIENT");
    EXPECT_EQ(record->pData->GetStr(QStringLiteral("NAME")), QStringLiteral("张三"));
    EXPECT_EQ(record->pDataJC->qry->recordCount(), 1);
    // Panel, OK button and balances together show that a member is loaded; the cancelled card
    // dialog further down expects the opposite of each.
    EXPECT_TRUE(record->pnlClient->isEnabled());
    EXPECT_TRUE(record->btnOK->isEnabled());
    EXPECT_FALSE(record->pnlJC->isHidden());
    EXPECT_EQ(record->pgc1->currentIndex(), 0);
    EXPECT_FALSE(record->pgc1->isTabVisible(record->pgc1->indexOf(record->tabCall)));
    EXPECT_TRUE(record->findChild<QWidget *>(QStringLiteral("edtCODE")));
    // Nothing of the history is read before its page shows.
    EXPECT_TRUE(sentLike(QStringLiteral("^select \\* from (RPT_|VIW_WEIXIN|VIW_T_L_SERVICE)")).isEmpty());
}

TEST_F(MemberRecordTest, WithoutPresetTheCardDialogChoosesTheMember)
{
    forms.add(QStringLiteral("TfrmF_CardInput"));
    // Plays the user's card swipe: the chosen member goes into the bag while the dialog is open,
    // and the window picks him up once it closes. ModalType must already be set by then.
    forms.whileOpen(QStringLiteral("TfrmF_CardInput"), [] {
        EXPECT_EQ(s(Params->GetString(BagKey::ModalType)), "EDITCLIENT");
        Params->Insert(QStringLiteral("T_L_CLIENT_ID"), QStringLiteral("C1"));
    });
    auto record = open(QString());
    EXPECT_EQ(forms.opened(), QStringList {"TfrmF_CardInput"});
    EXPECT_TRUE(record->bEdit);
    EXPECT_EQ(sentCount(RecordSelect), 1);
}

TEST_F(MemberRecordTest, CardDialogCancelledLeavesNothingToEdit)
{
    // The window of a loaded member is made just to measure it and is gone at the end of the
    // statement. Its read of the record is the one counted further down.
    const int withMember = open()->height();
    // Must be armed before open(), which does not return until the modal dialog is closed. Closing
    // it without a choice is the cancel.
    RunOnNextModal([](QWidget *dialog) { dialog->close(); });
    auto record = open(QString());
    EXPECT_FALSE(record->bEdit);
    EXPECT_FALSE(record->pnlClient->isEnabled());
    EXPECT_FALSE(record->btnOK->isEnabled());
    EXPECT_TRUE(record->pnlJC->isHidden());
    // With the balances hidden the window is expected to be lower than the one measured above.
    EXPECT_LT(record->height(), withMember);
    EXPECT_EQ(sentCount(RecordSelect), 1); // the first window's
    // The operations act only on a loaded member: not even the opening of a form is tried.
    const int logLines = errorLogLines();
    record->toolButton(QStringLiteral("btnMoveAmt"))->click();
    // A form class that cannot be found adds a line to the log, so an unchanged count shows that
    // no such attempt was made.
    EXPECT_EQ(errorLogLines(), logLines);
}

// ---- save -------------------------------------------------------------------------

enum class Lost { Absent, Found, Fails };

// One save: whether the database has the column LIMIT, how the lost-card query for each of the two
// numbers answers, and the message that must stop the save.
struct LostCase
{
    const char *name;
    bool limitColumn;
    Lost code;
    Lost cardBack;
    const char *refusal; // "" = saved
};

// Runs the save once per case. A found number and a query that fails must both stop the update,
// each with its own message.
TEST_F(MemberRecordTest, LostCardTestGuardsTheSave)
{
    // In the first case both numbers would be found as lost, yet the save succeeds, which proves
    // that the answers play no part without the column.
    const LostCase cases[] = {
        {"without column LIMIT nothing is asked", false, Lost::Found, Lost::Found, ""},
        {"neither number lost", true, Lost::Absent, Lost::Absent, ""},
        {"card number lost", true, Lost::Found, Lost::Absent, "该卡号已经挂失，不能再次使用！"},
        {"card-face number lost", true, Lost::Absent, Lost::Found, "该卡面号已经挂失，不能再次使用！"},
        // A test that cannot run must not let a lost card in.
        {"the test fails", true, Lost::Fails, Lost::Absent, "数据读取失败，请联系管理员！"},
    };
    // Each number is looked for both as an old card number and as an old card-face number, so
    // either number of a lost card is caught.
    const QString codeTest = QStringLiteral(
        "SELECT 1 FROM T_L_CHANGERECORD with (nolock) WHERE LIMIT=1 AND (OLDCODE='8001' or OLDCARDBACKNO='8001')");
    const QString backTest = QStringLiteral(
        "SELECT 1 FROM T_L_CHANGERECORD with (nolock) WHERE LIMIT=1 AND (OLDCODE='B8001' or OLDCARDBACKNO='B8001')");
    // Turns a Lost value into an SQL answer: Found gives one row, Absent gives none and Fails
    // gives an error. Only the presence of a row matters, not its value.
    auto answer = [this](const QString &text, Lost how) {
        auto &rule = sql.on(text);
        if (how == Lost::Fails)
            rule.error(QStringLiteral("Invalid object name"));
        else
            rule.rows({{"X", FieldType::Integer, 0}},
                how == Lost::Found ? QList<QList<platform::Value>> {{1}} : QList<QList<platform::Value>> {});
    };
    for (const LostCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The answers are scripted again in each pass before the window opens, so the case's own
        // ones apply.
        MemberDictionary::columnExists(sql, QStringLiteral("T_L_CHANGERECORD"), QStringLiteral("LIMIT"), c.limitColumn);
        answer(codeTest, c.code);
        answer(backTest, c.cardBack);
        auto record = open();
        // Leaves only the boxes and statements of the save itself for the checks below.
        boxes.clear();
        sql.clearTexts();
        record->btnOK->click();
        const QStringList updates = sentLike(QStringLiteral("^\\s*update T_L_CLIENT "));
        if (*c.refusal) {
            EXPECT_EQ(s(boxes.last().text), c.refusal);
            EXPECT_EQ(boxes.last().kind, MessageKind::Error);
            EXPECT_EQ(s(boxes.last().caption), "提示");
            EXPECT_TRUE(updates.isEmpty());
            // Result 0 means the window was not accepted, so the user can still correct the
            // number.
            EXPECT_EQ(record->result(), 0);
        } else {
            EXPECT_EQ(s(boxes.last().text), "恭喜，数据保存成功");
            // The test changes no field itself; the update is still sent because saving fills in
            // stamps.
            ASSERT_EQ(updates.size(), 1);
            // The empty stamps are filled on the way.
            EXPECT_TRUE(updates.first().contains(QStringLiteral("CREATEUSER = '0001'"))) << s(updates.first());
            EXPECT_EQ(record->result(), 1);
        }
        // The card number is asked about once in each case that has the column, whatever the
        // answer. The card-face query is not counted, so nothing is said here about whether it
        // still runs after a refusal.
        EXPECT_EQ(sentCount(codeTest), c.limitColumn ? 1 : 0);
    }
}

TEST_F(MemberRecordTest, SaveLogsTheOperationAndAFailedSaveKeepsTheWindow)
{
    auto record = open();
    // The dataset is put into edit mode before a value is set, as typing into a control would do.
    record->pData->qry->edit();
    record->pData->qry->setValue(QStringLiteral("NAME"), QStringLiteral("张三丰"));
    record->btnOK->click();
    EXPECT_EQ(record->result(), 1);
    const QStringList logs = sentLike(QStringLiteral("T_L_LOG"));
    ASSERT_FALSE(logs.isEmpty());
    // The log text carries the window's caption and the member's new name, not the old one.
    EXPECT_TRUE(logs.last().contains(QStringLiteral("用户进行了[会员档案]操作，操作的数据为：[张三丰]")))
        << s(logs.last());

    // The failure is scripted only now, because the first window had to save successfully. A
    // second window is opened as the first one is already accepted.
    sql.onPattern(QStringLiteral("^\\s*update T_L_CLIENT ")).error(QStringLiteral("deadlock victim"));
    auto failing = open();
    failing->pData->qry->edit();
    failing->pData->qry->setValue(QStringLiteral("NAME"), QStringLiteral("张三丰"));
    boxes.clear();
    failing->btnOK->click();
    EXPECT_EQ(s(boxes.last().text), "数据保存失败，请联系管理员");
    EXPECT_EQ(failing->result(), 0);
    // The user sees a general message, while the database's own error text goes to the log.
    EXPECT_TRUE(home.readFile(QStringLiteral("ErrorLog.txt")).contains("deadlock victim"));
}

TEST_F(MemberRecordTest, RequiredNameRefusesBeforeAnythingIsAsked)
{
    auto record = open();
    record->pData->qry->edit();
    // A null string empties the required field.
    record->pData->qry->setValue(QStringLiteral("NAME"), QString());
    sql.clearTexts();
    record->btnOK->click();
    // The message names the field by its caption, 姓名, and not by its column NAME.
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("姓名"))) << s(boxes.last().text);
    EXPECT_TRUE(sentLike(QStringLiteral("^\\s*update ")).isEmpty());
}

// ---- pages ------------------------------------------------------------------------

TEST_F(MemberRecordTest, EachHistoryPageIsReadOnceWhenFirstShown)
{
    // The page's query as the window sends it, newest entry first. It serves both to script the
    // answer and to count the reads.
    const QString charges
        = QStringLiteral("select * from RPT_T_L_CHARGE where T_L_CLIENT_ID='C1' order by CREATEDATE DESC");
    const QString services
        = QStringLiteral("select * from VIW_T_L_SERVICE where T_L_CLIENT_ID='C1' order by CREATEDATE DESC");
    sql.on(charges).rows({{"BILLCODE", FieldType::String, 0}, {"AMT", FieldType::Float, 0}}, {{"CZ001", 100.0}});
    auto record = open();
    // The charge page is entered twice with another page in between, so a page that read on each
    // showing would send its query twice.
    for (QWidget *page : {record->tabCharge, record->tabClient, record->tabCharge, record->tabService})
        record->pgc1->setCurrentWidget(page);
    EXPECT_EQ(sentCount(charges), 1);
    EXPECT_EQ(sentCount(services), 1);
    EXPECT_EQ(record->pCharge->qry->recordCount(), 1);
    // The page of pJF was not visited, so its dataset must still be closed.
    EXPECT_TRUE(record->pJF->qry->isActive() == false);
}

TEST_F(MemberRecordTest, ConsumptionLinesFollowTheFocusedRow)
{
    sql.on(QStringLiteral("select * from RPT_T_L_COST where T_L_CLIENT_ID='C1' order by CREATEDATE DESC"))
        .rows({{"ID", FieldType::String, 0}, {"BILLCODE", FieldType::String, 0}}, {{"K1", "XF1"}, {"K2", "XF2"}});
    const QList<platform::FieldDef> line = {{"ID", FieldType::String, 0}, {"QTY", FieldType::Float, 0}};
    // K1 has goods lines only; K2 has goods and timed lines: the last page with rows shows.
    sql.on(QStringLiteral("select * from VIW_GOODSCOST_DETAIL where ID='K1'")).rows(line, {{"K1", 1.0}});
    sql.on(QStringLiteral("select * from VIW_GOODSCOST_DETAIL where ID='K2'")).rows(line, {{"K2", 2.0}});
    sql.on(QStringLiteral("select * from VIW_JSCOST_UNION where ID='K2'")).rows(line, {{"K2", 1.5}});
    auto record = open();
    // The second page is chosen beforehand, so finding the first one afterwards proves that the
    // window switched and did not just keep its start value.
    record->pgc2->setCurrentIndex(1);
    // Showing the page reads the consumptions and puts the focus on K1, whose lines are then read
    // at once.
    record->pgc1->setCurrentWidget(record->tabCost);
    EXPECT_EQ(record->pgc2->currentIndex(), 0);
    EXPECT_EQ(record->pD1->qry->recordCount(), 1);
    // K1 has no lines on the second page; a closed dataset and an empty one are both accepted.
    EXPECT_FALSE(record->pD2->qry->isActive() && !record->pD2->qry->isEmpty());

    // Record numbers start at 0, so 1 is the second row, K2.
    record->pCost->qry->setRecNo(1);
    // K2 has rows on page 0 (goods) and on page 2 (timed); the later page wins.
    EXPECT_EQ(record->pgc2->currentIndex(), 2);
    EXPECT_EQ(record->pD3->qry->value(QStringLiteral("QTY")).toDouble(), 1.5);
    // The count-card lines are read too although none are scripted, so each kind of line is asked
    // for before a page is chosen.
    EXPECT_EQ(sentCount(QStringLiteral("select * from VIW_JCCOST_UNION where ID='K2'")), 1);
}

TEST_F(MemberRecordTest, StyleKeysOnAHistoryGrid)
{
    forms.add(QStringLiteral("TfrmF_SetStyle"));
    QString module;
    forms.onCreate(QStringLiteral("TfrmF_SetStyle"), [&] { module = Params->GetString(BagKey::ModName); });
    auto record = open();
    record->pgc1->setCurrentWidget(record->tabCharge);
    // The key goes straight to the grid's table, which needs neither focus nor a shown window.
    // sendEvent() does not take ownership, so the event can live on the stack.
    QKeyEvent f6(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier);
    QCoreApplication::sendEvent(record->grdCharge->table(), &f6);
    // The style form gets the name of the view behind the grid, not that of the member module.
    // Each history grid can thus have its own style.
    EXPECT_EQ(s(module), "RPT_T_L_CHARGE");

    sql.clearTexts();
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    // F5 stores the style without opening a form, under the same name that F6 hands over.
    QCoreApplication::sendEvent(record->grdCharge->table(), &f5);
    const QStringList saved = sentLike(QStringLiteral("T_L_STYLE"));
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_TRUE(saved.first().contains(QStringLiteral("'RPT_T_L_CHARGE'"))) << s(saved.first());
}

TEST_F(MemberRecordTest, ServiceRecordsAddEditAndDelete)
{
    const QString services
        = QStringLiteral("select * from VIW_T_L_SERVICE where T_L_CLIENT_ID='C1' order by CREATEDATE DESC");
    sql.on(services).rows({{"ID", FieldType::String, 0}, {"CONTENT", FieldType::WideString, 0}}, {{"V1", "护理"}});
    forms.add(QStringLiteral("TfrmF_SaveService"));
    QStringList handed;
    // Notes the member and the service record together. An empty second part stands for a new
    // record.
    forms.onCreate(QStringLiteral("TfrmF_SaveService"), [&] {
        handed << Params->GetString(QStringLiteral("Service_ClientID")) + QLatin1Char('/')
                + Params->GetString(QStringLiteral("Service_ID"));
    });
    auto record = open();
    record->pgc1->setCurrentWidget(record->tabService);
    // New must leave Service_ID empty, giving C1/, while edit takes the ID of the focused row,
    // giving C1/V1.
    record->btnServiceNew->click();
    record->btnServiceEdit->click();
    EXPECT_EQ(handed, QStringList({"C1/", "C1/V1"}));
    EXPECT_EQ(sentCount(services), 3); // shown, then refreshed after each confirmed form

    const QString deletion = QStringLiteral("delete from T_L_SERVICE where ID='V1'");
    boxes.clear();
    // No answer is scripted, so the box returns its default and nothing may be deleted.
    record->btnServiceDelete->click(); // the question's default is Cancel
    EXPECT_EQ(s(boxes.last().text), "确认要删除服务记录？");
    EXPECT_EQ(boxes.last().defaultButton, MessageButton::Cancel);
    EXPECT_EQ(sentCount(deletion), 0);

    // The user now agrees but the database refuses. An error box must appear, and the list is not
    // read again.
    sql.on(deletion).error(QStringLiteral("FK_T_L_SERVICE"));
    boxes.script({MessageButton::Ok});
    record->btnServiceDelete->click();
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);

    // Replaces the error answer, so the same statement succeeds on the third try.
    sql.on(deletion).ok();
    boxes.script({MessageButton::Ok});
    record->btnServiceDelete->click();
    EXPECT_EQ(s(boxes.last().text), "操作成功！");
    // Three reads so far plus one after the successful deletion make 4; the cancelled and the
    // failed attempt add none.
    EXPECT_EQ(sentCount(services), 4);
}

// The two menu entries set NOTLOCAL to 1 and back to 0 in the record being edited.
TEST_F(MemberRecordTest, MobileMenuMarksTheNumberAndClosingForgetsTheMember)
{
    auto record = open();
    ASSERT_TRUE(record->pmMobile);
    record->pmMobile->findChild<QAction *>(QStringLiteral("mnuNotLocal"))->trigger();
    EXPECT_EQ(record->pData->qry->value(QStringLiteral("NOTLOCAL")).toInt(), 1);
    record->pmMobile->findChild<QAction *>(QStringLiteral("mnuLocal"))->trigger();
    EXPECT_EQ(record->pData->qry->value(QStringLiteral("NOTLOCAL")).toInt(), 0);
    record->show();
    // Closing has to empty ClientSelID. Otherwise the next window opened without a preset would
    // silently show this member again.
    record->close();
    EXPECT_EQ(s(Params->GetString(QStringLiteral("ClientSelID"))), "");
}

TEST_F(MemberRecordTest, IcCardsMakeTheCardNumberReadOnlyAndTheReaderChoosesTheMember)
{
    for (const bool ic : {false, true}) {
        // The option is read while the window is made, so each pass opens a new one.
        AccOpt->Insert(QStringLiteral("UseIC"), ic ? 1 : 0);
        auto record = open();
        EXPECT_EQ(IsControlReadOnly(record->findChild<QWidget *>(QStringLiteral("edtCODE"))), ic);
        // The window itself is not shown, so the question is whether the button would be visible
        // if it were.
        EXPECT_EQ(record->btnReadCard->isVisibleTo(record.get()), ic);
    }
    // The loop leaves UseIC on, so the window opened below has its reader button. It starts with
    // C1, and the card dialog then has to replace him with C2.
    MemberDictionary::answerMember(sql, QStringLiteral("C2"));
    forms.add(QStringLiteral("TfrmF_CardInput"));
    forms.whileOpen(QStringLiteral("TfrmF_CardInput"),
        [] { Params->Insert(QStringLiteral("T_L_CLIENT_ID"), QStringLiteral("C2")); });
    auto record = open();
    record->btnReadCard->click();
    EXPECT_EQ(s(record->pData->GetStr(QStringLiteral("NAME"))), "李四");
}

TEST_F(MemberRecordTest, LookupBoxChoosesFromItsModule)
{
    forms.add(QStringLiteral("TfrmBEFindList"));
    QString asked;
    forms.onCreate(QStringLiteral("TfrmBEFindList"), [&] {
        // The list form gets the module to choose from and the current value. SelID serves for the
        // question and for the answer, so it is read before it is overwritten.
        asked = Params->GetString(QStringLiteral("SelModName")) + QLatin1Char('/') + Params->GetString(BagKey::SelID);
        Params->Insert(BagKey::SelID, QStringLiteral("L2"));
        Params->Insert(QStringLiteral("bClear"), false);
    });
    auto record = open();
    auto *level = record->findChild<TMycxDBLookupEdit *>(QStringLiteral("edtT_L_CLIENTLEVEL_ID"));
    ASSERT_TRUE(level);
    // Called directly with the box as its argument, in place of a click on the button inside the
    // box.
    record->cbxButtonClick(level);
    EXPECT_EQ(s(asked), "T_L_CLIENTLEVEL/L1");
    // The chosen ID has to arrive in the dataset, because saving takes its values from there.
    EXPECT_EQ(s(record->pData->GetStr(QStringLiteral("T_L_CLIENTLEVEL_ID"))), "L2");
}

} // namespace
