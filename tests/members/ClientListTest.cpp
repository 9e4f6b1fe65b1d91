#include "controls/GridView.h"
#include "members/F_ClientList.h"
#include "platform/FormRegistry.h"
#include "platform/WindowMessages.h"
#include "tests/members/MemberRecordFixture.h"
#include "tests/support/TestText.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <memory>

using platform::FieldType;
using platform::MessageButton;
using platform::MessageKind;

namespace {

// The blank at the end keeps out views whose names merely begin the same way.
const QString ViewSelect = QStringLiteral("^select \\* from VIW_T_L_CLIENT ");
// Added to the plain search while the box for stopped members is not ticked. ISNULL makes a member
// with null flags count as neither stopped nor returned.
const QString Hidden = QStringLiteral(" and ISNULL(ISSTOP,0)=0 and ISNULL(BBACK,0)=0");

// Gives the tests a filled list. Rows 0 to 2 are members C1 to C3, and row 3 is the walk-in
// customer with ID -1.
class ClientListTest : public MemberScreenTest
{
protected:
    void SetUp() override
    {
        MemberScreenTest::SetUp();
        MemberDictionary::answerList(sql);
        // Menu entries hold a ready SQL condition with its leading " and ", which the list appends
        // to its select as it stands.
        sql.on(QStringLiteral("select * from T_L_CLIENTFILTER order by seq"))
            .rows({{"NAME", FieldType::WideString, 0}, {"FILTERRSQL", FieldType::WideString, 0},
                      {"SEQ", FieldType::Integer, 0}},
                {{"有余额", " and AMT>0", 1}});
        sql.on(QStringLiteral("select NAME,QUERYSQL from T_L_SUPERFIND where CREATEUSER='0001'"))
            .rows({{"NAME", FieldType::WideString, 0}, {"QUERYSQL", FieldType::WideString, 0}},
                {{"老会员", " and CREATEDATE<'2020-01-01'"}});
    }
    // The caller owns the form through the returned pointer. The module name has to be in Params
    // before the form is constructed.
    std::unique_ptr<TfrmF_ClientList> openList()
    {
        Params->Insert(BagKey::ModName, QStringLiteral("T_L_CLIENT"));
        auto list = std::make_unique<TfrmF_ClientList>();
        list->setReleasedByCaller(true);
        list->show();
        return list;
    }
    QStringList viewSelects() const { return sentLike(ViewSelect); }
    // Puts the cursor on the member and selects it alone.
    static void focus(TfrmF_ClientList *list, int row)
    {
        // Selection and dataset cursor are two separate things, so both are set to the same row,
        // and the old selection is cleared first.
        list->grdData->clearSelection();
        list->grdData->selectDataRow(row, false);
        list->pData->qry->setRecNo(row);
    }
};

// One sign-in with the condition that its selects must carry.
struct ShopCase
{
    const char *name;
    const char *user;
    const char *shop;
    int shopRights; // -1: no FUN_GETSHOPPRI; else how many shops it gives
    const char *condition;
};

// The same restriction on the list's own query, a filter entry and the advanced search.
TEST_F(ClientListTest, EverySelectCarriesTheShopRestriction)
{
    // The administrator and a user whose shop is -1 see every shop, even where the rights function
    // exists. For others the function's shops replace the user's own one. Rights to no shop still
    // give a condition instead of none, so an empty result does not open up all shops.
    const ShopCase cases[] = {
        {"the administrator", "-1", "S1", 2, ""},
        {"a user of every shop", "0001", "-1", 2, ""},
        {"a plain user", "0001", "S1", -1, " and T_L_SHOP_ID='S1' "},
        {"shop rights", "0001", "S1", 2, " and T_L_SHOP_ID in ('S1','S2') "},
        {"shop rights giving no shop", "0001", "S1", 0, " and T_L_SHOP_ID in ('') "},
    };
    forms.add(QStringLiteral("TfrmF_SuperFind"));
    // Plays the part of the search form: while it is open, it leaves its condition in Params,
    // where the list picks it up afterwards.
    forms.whileOpen(QStringLiteral("TfrmF_SuperFind"),
        [] { Params->Insert(QStringLiteral("SuperSQL"), QStringLiteral(" and AMT>100")); });
    for (const ShopCase &c : cases) {
        SCOPED_TRACE(c.name);
        signIn(QLatin1String(c.user), QLatin1String(c.shop));
        MemberDictionary::objectExists(sql, QStringLiteral("FUN_GETSHOPPRI"), c.shopRights >= 0);
        QList<QList<platform::Value>> shops;
        // For 2 this gives S1 and S2; for -1 and 0 the loop does not run and the function returns
        // no rows.
        for (int i = 1; i <= c.shopRights; ++i)
            shops.append({QStringLiteral("S%1").arg(i)});
        sql.on(QStringLiteral("SELECT * FROM DBO.[FUN_GETSHOPPRI]('0001')"))
            .rows({{"T_L_SHOP_ID", FieldType::String, 0}}, shops);
        sql.clearTexts();
        auto list = openList();
        list->pmuFliter->actions().first()->trigger();
        list->btnSuperFind->click();
        const QString head = QStringLiteral("select * from VIW_T_L_CLIENT where 1=1 ") + QLatin1String(c.condition);
        // The three selects in the order sent: opening the list, the filter entry, the advanced
        // search. The shop condition is in each of them, but the hidden-member condition and the
        // sorting belong to the plain search, so the other two can also find stopped members.
        EXPECT_EQ(viewSelects(),
            QStringList({head + Hidden + QStringLiteral(" order by CODE"), head + QStringLiteral(" and AMT>0"),
                head + QStringLiteral(" and AMT>100")}));
    }
}

TEST_F(ClientListTest, StoppedAndReturnedMembersShowOnlyWithTheBoxTicked)
{
    signIn(QStringLiteral("-1"), QStringLiteral("S1"));
    auto list = openList();
    auto *box = list->pnlFind->findChild<QCheckBox *>(QStringLiteral("chkISSTOP"));
    ASSERT_TRUE(box);
    list->findChild<QLineEdit *>(QStringLiteral("edtNAME"))->setText(QStringLiteral("张"));
    // Drops the select sent on opening, which leaves the two searches below.
    sql.clearTexts();
    list->btnFind->click();
    box->setChecked(true);
    list->btnFind->click();
    // The administrator has no shop condition, so the blank ending the head meets the one that
    // starts the filter; the comparison is exact and needs both.
    const QString head = QStringLiteral("select * from VIW_T_L_CLIENT where 1=1  and NAME like '%张%'");
    EXPECT_EQ(viewSelects(),
        QStringList({head + Hidden + QStringLiteral(" order by CODE"), head + QStringLiteral(" order by CODE")}));
}

TEST_F(ClientListTest, NotClientAllOpensEmptyUntilTheFirstSearch)
{
    // The option has to be set before the list opens, as it stops the select that opening would
    // send.
    AccOpt->Insert(QStringLiteral("NotClientAll"), 1);
    auto list = openList();
    EXPECT_TRUE(viewSelects().isEmpty());
    // Accepts a dataset that was never opened as well as an open one without rows.
    EXPECT_FALSE(list->pData->qry->isActive() && !list->pData->qry->isEmpty());
    list->btnFind->click();
    EXPECT_EQ(viewSelects().size(), 1);
    EXPECT_EQ(list->pData->qry->recordCount(), 4);
}

TEST_F(ClientListTest, FilterMenuHoldsTheFiltersThenTheUsersSavedSearches)
{
    auto list = openList();
    const QList<QAction *> entries = list->pmuFliter->actions();
    // One stored filter, a separator and one saved search.
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(s(entries[0]->text()), "有余额");
    EXPECT_EQ(s(entries[0]->toolTip()), " and AMT>0");
    EXPECT_TRUE(entries[1]->isSeparator());
    EXPECT_EQ(s(entries[2]->text()), "老会员");
    sql.clearTexts();
    entries[2]->trigger();
    // A saved search keeps the user's shop restriction, but like a filter entry it has no sorting
    // and no hidden-member condition.
    EXPECT_EQ(viewSelects(),
        QStringList {"select * from VIW_T_L_CLIENT where 1=1  and T_L_SHOP_ID='S1'  and CREATEDATE<'2020-01-01'"});
}

TEST_F(ClientListTest, EditOpensTheMemberRecordButNeverTheWalkInCustomer)
{
    forms.add(QStringLiteral("TfrmF_T_L_CLIENT"));
    QString handed;
    // The ID is noted at the moment the form is created, which proves that it was in Params in
    // time for the form to read it.
    forms.onCreate(
        QStringLiteral("TfrmF_T_L_CLIENT"), [&] { handed = Params->GetString(QStringLiteral("ClientSelID")); });
    auto list = openList();
    ASSERT_EQ(list->pData->qry->recordCount(), 4);

    focus(list.get(), 3); // ID -1
    list->btnEdit->click();
    EXPECT_EQ(s(boxes.last().text), "系统数据，不允许编辑！");
    EXPECT_TRUE(forms.opened().isEmpty());
    // The refusal comes before the ID is handed over, so nothing is left behind for the next form.
    EXPECT_EQ(s(Params->GetString(QStringLiteral("ClientSelID"))), "");

    focus(list.get(), 0);
    sql.clearTexts();
    list->btnEdit->click();
    EXPECT_EQ(forms.opened(), QStringList {"TfrmF_T_L_CLIENT"});
    EXPECT_EQ(s(handed), "C1");
    EXPECT_EQ(viewSelects().size(), 1); // confirmed: the list is read again

    // Withdrawn while the list is open, so the right has to be checked at the click and not just
    // when the form is built.
    right(QStringLiteral("T_L_CLIENT_EDIT"), false);
    forms.clear();
    list->btnEdit->click();
    EXPECT_EQ(s(boxes.last().text), "您无权限执行此操作！");
    EXPECT_TRUE(forms.opened().isEmpty());
}

TEST_F(ClientListTest, NewOpensTheGenericEditForm)
{
    forms.add(QStringLiteral("TfrmBaseEdit"));
    QString module;
    // Notes module and record ID joined by a slash. Nothing after the slash means an empty ID,
    // which asks for a new record.
    forms.onCreate(QStringLiteral("TfrmBaseEdit"),
        [&] { module = Params->GetString(BagKey::ModName) + QLatin1Char('/') + Params->GetString(BagKey::SelID); });
    auto list = openList();
    list->btnNew->click();
    EXPECT_EQ(s(module), "T_L_CLIENT/");
}

// One press of the stop or re-enable button, with the statement it must send and the message that
// follows.
struct StopCase
{
    bool stop;
    bool fails;
    const char *statement;
    const char *result;
};

TEST_F(ClientListTest, StopAndReEnableAskThenReport)
{
    const StopCase cases[] = {
        {true, false, "update T_L_CLIENT set ISSTOP=1 where ID='C1'", "卡号为[8001]的会员停用成功！"},
        {false, false, "update T_L_CLIENT set ISSTOP=0 where ID='C1'", "卡号为[8001]的会员启用成功！"},
        {true, true, "update T_L_CLIENT set ISSTOP=1 where ID='C1'", "卡号为[8001]的会员停用失败，请联系管理员！"},
        {false, true, "update T_L_CLIENT set ISSTOP=0 where ID='C1'", "卡号为[8001]的会员启用失败，请联系管理员！"},
    };
    auto list = openList();
    for (const StopCase &c : cases) {
        SCOPED_TRACE(c.statement);
        SCOPED_TRACE(c.fails);
        if (c.fails)
            sql.on(QLatin1String(c.statement)).error(QStringLiteral("lock timeout"));
        else
            sql.on(QLatin1String(c.statement)).ok();
        // A successful change reads the list again, so cursor and selection are set anew for each
        // case.
        focus(list.get(), 0);
        boxes.clear();
        sql.clearTexts();
        boxes.script({MessageButton::Ok});
        (c.stop ? list->btnStop : list->btnUnlock)->click();
        // The question and then the report, whether the update succeeded or failed.
        ASSERT_EQ(boxes.count(), 2);
        EXPECT_EQ(
            s(boxes.messages()[0].text), c.stop ? "确定要停用卡号为[8001]的会员？" : "确定要启用卡号为[8001]的会员？");
        EXPECT_EQ(boxes.messages()[0].kind, MessageKind::Warning);
        EXPECT_EQ(s(boxes.last().text), c.result);
        EXPECT_EQ(boxes.last().kind, c.fails ? MessageKind::Error : MessageKind::Information);
        EXPECT_EQ(sentCount(QLatin1String(c.statement)), 1);
        // After a failure the list is left as it is; only a successful change reads it again.
        EXPECT_EQ(viewSelects().size(), c.fails ? 0 : 1);
    }
    // Cancelled, or without the right, nothing changes.
    focus(list.get(), 0);
    sql.clearTexts();
    boxes.script({MessageButton::Cancel});
    list->btnStop->click();
    // The right is taken away after the cancelled stop, so each of the two presses has a single
    // reason for changing nothing.
    right(QStringLiteral("T_L_CLIENT_START"), false);
    list->btnUnlock->click();
    EXPECT_EQ(s(boxes.last().text), "您无权限执行此操作！");
    EXPECT_TRUE(sentLike(QStringLiteral("^update ")).isEmpty());
}

TEST_F(ClientListTest, SmsGoesOnlyToElevenDigitMobiles)
{
    forms.add(QStringLiteral("TfrmF_SmsSend"));
    QStringList handed;
    forms.onCreate(QStringLiteral("TfrmF_SmsSend"), [&] {
        // Joins flag and numbers with a bar, so one comparison covers both values. The list stays
        // empty when the form was never opened.
        handed << Params->GetString(QStringLiteral("SmsFlag")) + QLatin1Char('|')
                + Params->GetString(QStringLiteral("SmsMobile"));
    });
    auto list = openList();
    // Members C1 (11 characters), C2 (10) and C3 (12), alone and together.
    const struct
    {
        int row;
        bool opens;
    } alone[] = {{0, true}, {1, false}, {2, false}};
    for (const auto &a : alone) {
        SCOPED_TRACE(a.row);
        handed.clear();
        focus(list.get(), a.row);
        list->btnSMS->click();
        // C1's number has 11 characters and opens the form; with 10 or 12 nothing is handed over.
        EXPECT_EQ(handed, a.opens ? QStringList {"1|13900000001"} : QStringList {});
    }
    handed.clear();
    list->grdData->clearSelection();
    for (int row : {2, 1, 0})
        list->grdData->selectDataRow(row);
    list->mnuSMS->trigger();
    // Of the three selected members only C1's number is passed. The menu entry ends each number
    // with a comma, unlike the button, which passes a single number without one.
    EXPECT_EQ(handed, QStringList {"1|13900000001,"});

    right(QStringLiteral("TfrmF_SmsSend"), false);
    handed.clear();
    list->btnSMS->click();
    EXPECT_TRUE(handed.isEmpty());
    EXPECT_EQ(s(boxes.last().text), "您无权限执行此操作！");
}

// Receives the dial request as the main window does, reading the number from Params.
class DialTarget : public QWidget
{
public:
    // One entry for each request, as number/member ID.
    QStringList calls;

protected:
    bool event(QEvent *e) override
    {
        // The type is tested first, because the cast is valid only for a WindowMessageEvent.
        if (e->type() == platform::WindowMessageEvent::eventType()
            && static_cast<platform::WindowMessageEvent *>(e)->message() == platform::UM_DIAL)
            calls << Params->GetString(QStringLiteral("CallNumber")) + QLatin1Char('/')
                    + Params->GetString(QStringLiteral("CallClient"));
        // Passed on in either case, so the widget still handles its ordinary events.
        return QWidget::event(e);
    }
};

TEST_F(ClientListTest, DialSendsTheMembersMobileToTheMainWindow)
{
    DialTarget main;
    platform::SetMainWindow(&main);
    auto list = openList();
    // The entry is hidden here, yet trigger() still runs it.
    EXPECT_FALSE(list->mnuCall->isVisible());
    focus(list.get(), 3); // the walk-in customer has no mobile
    list->mnuCall->trigger();
    focus(list.get(), 0);
    list->mnuCall->trigger();
    // Reset before the local target goes out of scope, or the program would keep a pointer to a
    // destroyed widget.
    platform::SetMainWindow(nullptr);
    // A single entry shows that the customer without a mobile caused no request at all.
    EXPECT_EQ(main.calls, QStringList {"13900000001/C1"});
}

} // namespace
