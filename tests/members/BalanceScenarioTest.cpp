/*
 * Checks that the member balance forms can be reached on both of their routes. The first test
 * signs in, builds a menu from a table of forms and triggers each action, with the card dialog
 * replaced by a double that hands over a member. The second opens a member record and clicks its
 * commands, which pass the member on through Params. Modal forms block the caller, so the code
 * that inspects and closes them has to be set up before the click or trigger.
 */
#include "members/F_T_L_CLIENT.h"
#include "members/MemberStep.h"
#include "members/MembersForms.h"
#include "platform/FormRegistry.h"
#include "tests/members/MemberRecordFixture.h"
#include "tests/members/MemberRows.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/SignedInMain.h"
#include "tests/support/TestText.h"
#include "tests/support/MenuSql.h"

#include <QAction>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>
#include <QToolButton>

#include <memory>

using platform::FieldType;

namespace {

// Every form of the member balances has a menu row; the account forms read the member
// through the card dialog when opened from the menu.
struct Row
{
    // Used twice: as the CODE of the menu row and, with "btn" in front, as the object name of the
    // action to trigger.
    const char *code;
    // Serves both as the FormClass of the menu row and as the class name expected of the dialog
    // that opens, so it must match the C++ class exactly.
    const char *form;
    const char *caption;
    // True when the card dialog comes before the form. It decides where the hook is set, how many
    // card dialogs are expected and whether a member is checked.
    bool asksForCard;
};
const Row kRows[] = {
    {"AMTCHANGE", "TfrmF_AmtChange", "会员余额调整", true},
    {"JFCHANGE", "TfrmF_JFChange", "会员积分调整", true},
    {"JCCHANGE", "TfrmF_JCChange", "会员计次余额调整", true},
    {"MOVEAMT", "TfrmF_MoveAmt", "储值转账", true},
    {"MOVEJF", "TfrmF_MoveJF", "积分转账", true},
    {"JFDH", "TfrmF_JFDH", "积分兑换商品", true},
    {"BATCHCHARGE", "TfrmF_BatchCharge", "批量充值", false},
    {"WRITECARD", "TfrmF_WriteCard", "IC写卡程序", false},
    {"STARTIMPORT", "TfrmF_StartImport", "期初余额导入", false},
    {"STARTIMPORTJC", "TfrmF_StartImport_JC", "期初计次余额导入", false},
    {"STARTIMPORTJF", "TfrmF_StartImport_JF", "期初积分导入", false},
};

class BalanceScenarioTest : public SignedInMain
{
protected:
    void SetUp() override
    {
        SignedInMain::SetUp();
        // The menu rows name their forms by class name only, so the forms have to be registered
        // before an action is triggered.
        RegisterMembersForms();
        // ACCOUNT is the parent of all other rows. START is the one row of type MDILIST and opens
        // as a page, while those built from kRows are MODAL.
        QList<QList<platform::Value>> rows {{"ACCOUNT", "会员账户", 1, "", 1, "", "", "", 1},
            {"START", "会员期初", 2, "ACCOUNT", 2, "MDILIST", "TfrmF_Start", "", 0}};
        // Continues after the two fixed rows, which hold 1 and 2.
        int seq = 3;
        for (const Row &r : kRows)
            rows.append({r.code, r.caption, 2, "ACCOUNT", seq++, "MODAL", r.form, "", 0});
        sql.on(MenuSql).rows(
            {{"CODE", FieldType::String}, {"NAME", FieldType::String}, {"MENULEVEL", FieldType::Integer},
                {"PARENT", FieldType::String}, {"SEQ", FieldType::Integer}, {"TYPE", FieldType::String},
                {"FormClass", FieldType::String}, {"Mod", FieldType::String}, {"HAVENEXT", FieldType::Integer}},
            rows);
        MemberRow().script(sql);
        forms.add(QStringLiteral("TfrmF_CardInput"));
    }
};

TEST_F(BalanceScenarioTest, EachFormOpensFromItsMenuRow)
{
    start();
    for (const Row &r : kRows) {
        SCOPED_TRACE(r.form);
        QString opened;
        QString member;
        const auto look = [&](QWidget *dialog) {
            opened = dialog->metaObject()->className();
            // The member's code is read only if the form has such a box; otherwise the text stays
            // empty.
            if (auto *step = dialog->findChild<QWidget *>(QStringLiteral("edtCODE")))
                member = step->property("text").toString();
            dialog->close();
        };
        // Forgets the card dialogs of the previous row, so that the count below is 0 or 1 for this
        // row alone.
        forms.clear();
        // The double puts C1 where the card dialog leaves its member. The hook is set from inside,
        // so that it meets the form which follows the card dialog.
        forms.whileOpen(QStringLiteral("TfrmF_CardInput"), [&look] {
            Params->Insert(QStringLiteral("T_L_CLIENT_ID"), QStringLiteral("C1"));
            RunOnNextModal(look);
        });
        // These forms open at once, so their hook must be ready before the trigger.
        if (!r.asksForCard)
            RunOnNextModal(look);
        QAction *action = main->findChild<QAction *>(QStringLiteral("btn") + QLatin1String(r.code));
        ASSERT_TRUE(action);
        action->trigger();
        EXPECT_EQ(s(opened), r.form);
        EXPECT_EQ(forms.opened().size(), r.asksForCard ? 1 : 0);
        if (r.asksForCard) {
            EXPECT_EQ(s(member), "8001");
        }
    }
    QAction *start = main->findChild<QAction *>(QStringLiteral("btnSTART"));
    ASSERT_TRUE(start);
    start->trigger();
    QWidget *page = main->pages()->currentWidget();
    ASSERT_TRUE(page);
    // The form may be the page itself or sit inside it; both arrangements are accepted.
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("frmF_Start")) || page->objectName() == "frmF_Start");
    EXPECT_EQ(s(main->pages()->tabText(main->pages()->currentIndex())), "【会员期初】");
}

// The member record hands its member to the adjustment, transfer and redemption forms;
// each reads him without a card and forgets him when it closes.
class BalanceFromRecordTest : public MemberScreenTest
{
};

TEST_F(BalanceFromRecordTest, RecordCommandsOpenTheFormsOnItsMember)
{
    MemberRow().script(sql);
    for (const char *form :
        {"TfrmF_AmtChange", "TfrmF_JFChange", "TfrmF_JCChange", "TfrmF_MoveAmt", "TfrmF_MoveJF", "TfrmF_JFDH"})
        right(QLatin1String(form), true);
    // Two commands share ChangeAmtClientID, so a member left behind by the one would be picked up
    // by the other.
    const std::pair<const char *, const char *> commands[] = {{"btnAmtChange", "ChangeAmtClientID"},
        {"btnJFChange", "ChangeJFClientID"}, {"btnJCChange", "ChangeAmtClientID"}, {"btnMoveAmt", "MoveAmtClientID"},
        {"btnMoveJF", "MoveJFClientID"}, {"btnJFDH", "JFDHClientID"}};
    MemberDictionary::objectExists(sql, QStringLiteral("T_L_CHANGEJC"), true);
    Params->Insert(QStringLiteral("ClientSelID"), QStringLiteral("C1"));
    auto record = std::make_unique<TfrmF_T_L_CLIENT>();
    // The unique_ptr owns the record, so the form must not delete itself as well when it closes.
    record->setReleasedByCaller(true);
    record->show();
    for (const auto &[command, key] : commands) {
        SCOPED_TRACE(command);
        QString code;
        // A new driver for each command, made before the click because the click returns only
        // after the dialog has closed. ran() then tells a dialog that never appeared from one
        // without a code.
        ModalDriver driver([&code](QWidget *dialog) {
            if (auto *box = dialog->findChild<QWidget *>(QStringLiteral("edtCODE")))
                code = box->property("text").toString();
            dialog->close();
        });
        QToolButton *button = record->toolButton(QLatin1String(command));
        ASSERT_TRUE(button);
        button->click();
        EXPECT_TRUE(driver.ran());
        EXPECT_EQ(s(code), "8001");
        EXPECT_TRUE(Params->GetString(QLatin1String(key)).isEmpty());
    }
}

} // namespace
