/*
 * Runs the telephone windows of the real main window against scripted SQL answers and a simulated
 * phone box. CallScenarioTest scripts menu, dictionary, members and calls, and offers helpers that
 * put a call's state in Params and open the pop-up, the call window or a menu page. Some tests
 * send the main window's messages by hand, while others ring the box and let the main window do it
 * on a simulated clock. CallRowTest builds on that with whole sequences of events and compares the
 * T_L_CALLRECORD rows they leave. Params is shared by these windows, so what one writes the next
 * can read.
 */
#include "controls/ButtonEdit.h"
#include "controls/DataTreeList.h"
#include "controls/DateEdit.h"
#include "controls/GridModel.h"
#include "controls/GridView.h"
#include "controls/LineEdit.h"
#include "controls/MemoEdit.h"
#include "dictionary/GridStyle.h"
#include "foundation/FormOpen.h"
#include "members/F_CallHint.h"
#include "members/F_CallRecord.h"
#include "members/F_ComingCall.h"
#include "members/F_FastDail.h"
#include "members/MemberRecordEdit.h"
#include "members/MembersForms.h"
#include "platform/WindowMessages.h"
#include "tests/members/MemberDictionary.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/ScreenSheet.h"
#include "tests/support/SignedInMain.h"
#include "tests/support/SimulatedPhoneBox.h"
#include "tests/support/TypeText.h"
#include "tests/support/TestText.h"
#include "tests/support/MenuSql.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

using platform::FieldType;
using platform::MessageButton;
using platform::MessageKind;
using platform::Value;

namespace {

// The number of two scripted members, C1 and C2, and eleven characters long, as the SMS list asks.
const QString Known = QStringLiteral("13900000001");
// No member row is scripted for this number, so a look-up of it finds nobody.
const QString Unknown = QStringLiteral("02012345678");

// Notes the window messages that reach the main window, with the Params they carry.
class MessageWatch : public QObject
{
public:
    // One entry per message, such as "UM_DIAL 13900000001/C1"; nothing after the slash means that
    // no member was named.
    QStringList seen;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == platform::WindowMessageEvent::eventType()) {
            // Params is read as the message arrives, before the main window handles it, so the
            // entry shows what the sender put there.
            const int message = static_cast<platform::WindowMessageEvent *>(e)->message();
            if (message == platform::UM_DIAL)
                seen << QStringLiteral("UM_DIAL ") + Params->GetString(QStringLiteral("CallNumber")) + QLatin1Char('/')
                        + Params->GetString(QStringLiteral("CallClient"));
            else if (message == platform::UM_PLAYRECORD)
                seen << QStringLiteral("UM_PLAYRECORD ") + Params->GetString(QStringLiteral("RecordID"));
        }
        // The base filter returns false, so the main window still gets the message and acts on it.
        return QObject::eventFilter(watched, e);
    }
};

// Finds the first visible top-level window of type T, or null. A closed window still waiting for
// its deletion is hidden and is passed over.
template <typename T> T *topLevel()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *form = qobject_cast<T *>(w); form && form->isVisible())
            return form;
    }
    return nullptr;
}

// The telephony windows against the SQL double, from the real main window signed in as
// the administrator: the call pop-up and the call window as the main window opens them,
// the call records and quick dial from their menu rows. Phone-box commands are noted.
class CallScenarioTest : public SignedInMain
{
protected:
    void SetUp() override
    {
        // This scripts and registers but does not sign in: a test calls start() itself, so it can
        // add answers before the main window comes up, as the test with the phone box does.
        SignedInMain::SetUp();
        RegisterMembersForms();
        MemberDictionary::load(sql);
        MemberDictionary::answerMember(sql, QStringLiteral("C1"));
        loadModules();
        loadLists();
        // One group with two pages under it. The CODE of a page row is what openPage adds to "btn"
        // to find its action.
        sql.on(MenuSql).rows(
            {{"CODE", FieldType::String}, {"NAME", FieldType::String}, {"MENULEVEL", FieldType::Integer},
                {"PARENT", FieldType::String}, {"SEQ", FieldType::Integer}, {"TYPE", FieldType::String},
                {"FormClass", FieldType::String}, {"Mod", FieldType::String}, {"HAVENEXT", FieldType::Integer}},
            {{"PHONE", "电话", 1, "", 1, "", "", "", 1},
                {"CALLRECORD", "通话记录", 2, "PHONE", 2, "MDILIST", "TfrmF_CallRecord", "", 0},
                {"FASTDAIL", "快速拨号", 2, "PHONE", 3, "MDILIST", "TfrmF_FastDail", "", 0}});
        // The SMS window is replaced by a simple form; when one is created, the numbers in
        // SmsMobile are noted, so a test can see what was handed over.
        forms.add(QStringLiteral("TfrmF_SmsSend"));
        forms.onCreate(
            QStringLiteral("TfrmF_SmsSend"), [this] { smsHanded << Params->GetString(QStringLiteral("SmsMobile")); });
    }
    void TearDown() override
    {
        // Lets windows that are already closed finish their deletion, so the search below does not
        // find them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The windows are gathered first and deleted afterwards, so the list is not walked while
        // windows vanish. A QPointer turns null if deleting one window takes another with it, and
        // deleting null does nothing.
        QList<QPointer<QWidget>> left;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<TfrmF_CallHint *>(w) || qobject_cast<TfrmF_ComingCall *>(w))
                left << w;
        }
        for (const QPointer<QWidget> &w : left)
            delete w.data();
        SignedInMain::TearDown();
    }

    void loadModules()
    {
        // Fills in the six values that differ between modules; the blanks and zeros keep the
        // places of the remaining fields, in the order of ModuleTableFields.
        auto module = [](const char *mod, const char *lbl, const char *orderBy, const char *base, const char *treeMod,
                          const char *treeField) -> QList<Value> {
            return {mod, lbl, "", "", orderBy, base, treeMod, treeField, "", "", "", "", "", "", "", 0, 0, 0, 0, 0};
        };
        // VIW_T_L_CLIENT_CALL names T_L_CLIENTTYPE as its tree and T_L_CLIENTTYPE_ID as the
        // linking field, which gives quick dial its tree of member types.
        sql.on(QStringLiteral("select * from ") + DictionaryFixture::ModTable)
            .rows(DictionaryFixture::ModuleTableFields(),
                {module("T_L_CLIENT", "会员档案", "order by CODE", "", "", ""),
                    module("T_L_CLIENTLEVEL", "会员等级", "order by CODE", "", "", ""),
                    module("VIW_T_L_CLIENT_CALL", "快速拨号", "", "", "T_L_CLIENTTYPE", "T_L_CLIENTTYPE_ID"),
                    module("T_L_CLIENTTYPE", "会员类别", "order by CODE", "TREE", "", ""),
                    module("VIW_T_L_CALLRECORD", "通话记录", "", "", "", "")});
        using MemberDictionary::loadColumns;
        loadColumns(sql, QStringLiteral("VIW_T_L_CALLRECORD"),
            {{"ID", "编号", "STR(36)", 1}, {"NUMBER", "号码", "STR(20)"}, {"CALLTYPE", "类型", "STR(20)"},
                {"BEGINDATE", "开始时间", "DT"}, {"RECORD", "录音", "INT"}, {"NAME", "姓名", "STR(50)"},
                {"REMARK", "备注", "STR(200)"}, {"T_L_SHOP_ID", "门店", "STR(36)", 1}});
        loadColumns(sql, QStringLiteral("VIW_T_L_CLIENT_CALL"),
            {{"ID", "编号", "STR(36)", 1}, {"CODE", "卡号", "STR(20)"}, {"NAME", "姓名", "STR(50)"},
                {"MOBILE", "手机", "STR(20)"}, {"DAIL", "拨号", "STR(10)"}, {"SMS", "短信", "STR(10)"},
                {"T_L_SHOP_ID", "门店", "STR(36)", 1}});
        // The pop-up's captions.
        const QString pop = QStringLiteral("VIW_T_L_CLIENT_CALL");
        sql.on(DictionaryFixture::BaseEditSQL(pop))
            .rows(DictionaryFixture::TextFields({"MOD", "COL", "LBL", "HINT"})
                    + DictionaryFixture::IntegerFields({"SEQ"}) + DictionaryFixture::TextFields({"CONTROL"})
                    + DictionaryFixture::IntegerFields({"DISABLE", "X", "Y", "W", "H"})
                    + DictionaryFixture::TextFields({"VALUE", "PROPERTY"}),
                {{pop, "NAME", "姓名", "", 1, "DBEDIT", 0, 1, 1, 1, 1, "", ""},
                    {pop, "CODE", "卡号", "", 2, "DBEDIT", 0, 2, 1, 1, 1, "", ""},
                    {pop, "SEX", "性别", "", 3, "DBEDIT", 0, 1, 2, 1, 1, "", ""},
                    {pop, "T_L_CLIENTLEVEL_NAME", "等级", "", 4, "DBEDIT", 0, 2, 2, 1, 1, "", ""},
                    {pop, "T_L_CLIENTTYPE_NAME", "类别", "", 5, "DBEDIT", 0, 1, 3, 1, 1, "", ""},
                    {pop, "T_L_SHOP_NAME", "门店", "", 6, "DBEDIT", 0, 2, 3, 1, 1, "", ""},
                    {pop, "REMARK", "备注", "", 7, "DBMEMO", 0, 1, 4, 2, 1, "", ""}});
        // T11 has T1 as parent, so the tree shows two top nodes, T1 with one child and T2.
        sql.on(QStringLiteral("select * from T_L_CLIENTTYPE order by CODE"))
            .rows(DictionaryFixture::TextFields({"ID", "CODE", "NAME", "PID"}),
                {{"T1", "01", "普通会员", ""}, {"T11", "0101", "学生", "T1"}, {"T2", "02", "贵宾", ""}});
    }

    void loadLists()
    {
        const QList<platform::FieldDef> calls = DictionaryFixture::TextFields({"ID", "NUMBER", "CALLTYPE"})
            + QList<platform::FieldDef> {{"BEGINDATE", FieldType::DateTime, 0}}
            + DictionaryFixture::IntegerFields({"RECORD"})
            + DictionaryFixture::TextFields({"NAME", "REMARK", "T_L_SHOP_ID", "RECORDFILENAME"});
        // The calls lie ten minutes apart, newest first: 09:30, 09:20 and 09:10, the order the
        // query's desc asks for.
        const QDateTime at(QDate(2026, 3, 1), QTime(9, 30));
        // Matches the start of the text, so the same three calls come back whatever filters
        // follow. Filters are therefore checked by the text sent and not by the rows.
        sql.onPattern(QStringLiteral("^select \\* from VIW_T_L_CALLRECORD where 1=1 "))
            .rows(calls,
                {{"R1", Known, "已接来电", at, 1, "张三", "问价格", "S1", "20260301093000.mp3"},
                    {"R2", Known, "呼出通话", at.addSecs(-600), 0, "张三", "", "S1", ""},
                    {"R3", "1390000000", "未接来电", at.addSecs(-1200), 0, "", "", "S1", ""}});
        // C2 has a mobile of ten digits, one short of what an SMS needs, so one list shows both
        // outcomes.
        sql.onPattern(QStringLiteral("^select \\* from VIW_T_L_CLIENT_CALL where 1=1 "))
            .rows(DictionaryFixture::TextFields({"ID", "CODE", "NAME", "MOBILE", "DAIL", "SMS", "T_L_SHOP_ID"}),
                {{"C1", "8001", "张三", Known, "", "", "S1"}, {"C2", "8002", "李四", "1390000000", "", "", "S1"}});
        // The pop-up's member and the call window's members of the known number: two match.
        sql.on(CallClientSqlOf(Known))
            .rows(DictionaryFixture::TextFields({"ID", "NAME", "CODE", "REMARK", "T_L_SHOP_NAME"}),
                {{"C1", "张三", "8001", "老客户", "一店"}, {"C2", "李四", "8002", "", "一店"}});
        // The call window reads another view than the pop-up and also finds both members here.
        sql.on(QStringLiteral("select * from VIW_T_L_CLIENT where (MOBILE='%1') or (Phone='%1')").arg(Known))
            .rows(MemberDictionary::memberFields(), {MemberDictionary::member("C1"), MemberDictionary::member("C2")});
        // Fields without a row: the layout from which a new member's blank record is made.
        sql.on(QStringLiteral("select * from T_L_CLIENT where 1=2")).rows(MemberDictionary::memberFields());
    }
    static QString CallClientSqlOf(const QString &number)
    {
        // Written out in full, so the query sent is compared with literal text. The number is put
        // in as it is, which fits plain digits.
        return QStringLiteral("select * from VIW_T_L_CLIENT_CALL where mobile='%1' or phone='%1'").arg(number);
    }

    // The main window's side of a call: the state in Params, then the pop-up by name.
    TfrmF_CallHint *announce(const QString &number, bool incoming)
    {
        // bCallIn and bCallOut are set as opposites, and the flags of an earlier call are reset so
        // that its talk does not carry over.
        Params->Insert(QStringLiteral("bCallIn"), incoming);
        Params->Insert(QStringLiteral("bCallOut"), !incoming);
        Params->Insert(QStringLiteral("bTalkBegin"), false);
        Params->Insert(QStringLiteral("bHangup"), false);
        Params->Insert(QStringLiteral("CallNumber"), number);
        // An incoming call has its time under CallInTime, an outgoing one under CallOutTime; the
        // other key keeps whatever it held.
        Params->Insert(incoming ? QStringLiteral("CallInTime") : QStringLiteral("CallOutTime"),
            QDateTime(QDate(2026, 3, 1), QTime(9, 30)));
        ShowMDIByName(QStringLiteral("TfrmF_CallHint"), false);
        return topLevel<TfrmF_CallHint>();
    }
    // Goes the operator's way, through the pop-up and its detail button; returns null if either
    // window fails to appear.
    TfrmF_ComingCall *openCallWindow(const QString &number, bool incoming)
    {
        TfrmF_CallHint *hint = announce(number, incoming);
        if (!hint)
            return nullptr;
        hint->btnSeeDetail->click();
        // The pop-up goes by a deferred delete, which waits for the event loop; no loop runs here,
        // so it is carried out by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return topLevel<TfrmF_ComingCall>();
    }
    template <typename T> T *openPage(const char *row)
    {
        main->findChild<QAction *>(QStringLiteral("btn") + QLatin1String(row))->trigger();
        // The page just opened is the current tab, and T is looked for among its children.
        QWidget *page = main->pages()->currentWidget();
        return page ? page->findChild<T *>() : nullptr;
    }
    // Searches what was sent since the last clearTexts, in sending order.
    QStringList sentLike(const QString &pattern) const { return sql.plainTexts().filter(QRegularExpression(pattern)); }
    // A click on the grid's cell of the field at a data row, as the operator makes it.
    static void clickCell(controls::GridView *grid, int dataRow, const QString &field)
    {
        const int column = FindGridColumn(grid, field);
        // A failed ASSERT leaves this helper, not the test that called it.
        ASSERT_GE(column, 0) << s(field);
        // Emits the table's signal directly; no mouse event is made, so this does not select the
        // row.
        emit grid->table()->clicked(grid->model()->index(dataRow, column));
    }

    // The line commands the windows send the phone box, "SendCmd 1" ...
    QStringList commands() const { return box.commands(); }

    SimulatedPhoneBox box;
    QStringList smsHanded;
};

// Follows one incoming call: pop-up, detail button, call window, talk, hang-up and the history
// pages. Two members share the number, and from the pop-up to the record on screen the first one,
// C1, is used.
TEST_F(CallScenarioTest, IncomingCallFromAKnownMemberPopUpThenCallWindow)
{
    start();
    TfrmF_CallHint *hint = announce(Known, true);
    ASSERT_TRUE(hint);
    // Tests for a start of the text, as the time that follows is left out of the comparison.
    EXPECT_TRUE(s(hint->windowTitle()).rfind(s("来电【号码：" + Known + "，时间："), 0) == 0) << s(hint->windowTitle());
    EXPECT_EQ(sentLike("VIW_T_L_CLIENT_CALL where"), QStringList {CallClientSqlOf(Known)});
    EXPECT_EQ(s(hint->edtNAME->text()), "张三") << "the first of the two members of the number";
    EXPECT_EQ(s(hint->mmoREMARK->toPlainText()), "老客户");
    EXPECT_TRUE(hint->findChild<QLabel *>(QStringLiteral("lblNAME")));
    EXPECT_FALSE(hint->btnHangUp->isVisible()) << "only an outgoing call is hung up here";
    EXPECT_FALSE(hint->btnAccept->isVisible());
    const QRect screen = hint->screen()->geometry();
    // QRect::right() is left + width - 1, so on a screen 1920 wide it is 1919 and the added 1
    // makes it meet the edge.
    EXPECT_EQ(hint->frameGeometry().right() + 1, screen.width());
    EXPECT_EQ(hint->frameGeometry().bottom() + 1, screen.height() - hint->SWidth - 24)
        << "24 pixels above the task bar";
    platform::SendMessage(platform::HandleOf(hint), platform::UM_TALKBEGIN);
    EXPECT_FALSE(hint->btnAccept->isEnabled());

    sql.clearTexts();
    hint->btnSeeDetail->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(topLevel<TfrmF_CallHint>()) << "the pop-up closes for the call window";
    TfrmF_ComingCall *call = topLevel<TfrmF_ComingCall>();
    ASSERT_TRUE(call);
    // The state messages sent below go to this handle, so it has to be the window on screen.
    EXPECT_EQ(main->hCallForm, platform::HandleOf(call)) << "the main window keeps the call window's handle";
    // Search by number first, then the record and the last JC rows of the ID found. The pattern
    // covers these three tables and leaves dictionary reads out.
    EXPECT_EQ(sentLike("^select \\* from (VIW_T_L_CLIENT |T_L_CLIENT |VIW_T_L_ALL_LAST_JC)"),
        QStringList({"select * from VIW_T_L_CLIENT where (MOBILE='" + Known + "') or (Phone='" + Known + "')",
            "select * from T_L_CLIENT where ID='C1'", "select * from VIW_T_L_ALL_LAST_JC where T_L_CLIENT_ID='C1'"}));
    EXPECT_TRUE(call->bEdit);
    EXPECT_EQ(s(call->findChild<controls::LineEdit *>(QStringLiteral("edtNAME"))->text()), "张三");
    EXPECT_TRUE(call->pnlButtom->isVisible());
    EXPECT_TRUE(call->btnSave->isEnabled());

    // The call's state as the main window tells it.
    EXPECT_TRUE(call->btnAccept->isEnabled());
    EXPECT_FALSE(call->btnHangup->isEnabled());
    // 1, 1 is a talk going on and 0, 0 its end; after the end neither button works, because there
    // is no call left to answer or hang up.
    platform::SendMessage(main->hCallForm, platform::UM_TALKSTATE, 1, 1);
    EXPECT_FALSE(call->btnAccept->isEnabled());
    EXPECT_TRUE(call->btnHangup->isEnabled());
    call->btnHangup->click();
    // A hang-up takes two commands, in this order.
    EXPECT_EQ(commands(), QStringList({"SendCmd 1", "SendCmd 12"}));
    platform::SendMessage(main->hCallForm, platform::UM_TALKSTATE, 0, 0);
    EXPECT_FALSE(call->btnAccept->isEnabled());
    EXPECT_FALSE(call->btnHangup->isEnabled());

    // The history pages read the member's rows when they are shown.
    sql.clearTexts();
    // clearTexts comes before the tabs change, so an exact list proves that a page reads when
    // shown and the other pages stay unread.
    call->pgc1->setCurrentWidget(call->tabCost);
    call->pgc1->setCurrentWidget(call->tabCALL);
    EXPECT_EQ(sql.plainTexts(),
        QStringList({"select * from RPT_T_L_COST where T_L_CLIENT_ID='C1' order by CREATEDATE DESC",
            "select * from VIW_T_L_CALLRECORD where T_L_CLIENT_ID='C1' order by BEGINDATE DESC"}));
}

// Answering through the window sends a command and blocks a second answer at once, without a
// message from the main window.
TEST_F(CallScenarioTest, AnsweringFromTheCallWindowAndTheTalkAlreadyBegun)
{
    start();
    TfrmF_ComingCall *call = openCallWindow(Known, true);
    ASSERT_TRUE(call);
    call->btnAccept->click();
    EXPECT_EQ(commands(), QStringList {"SendCmd 0"});
    EXPECT_FALSE(call->btnAccept->isEnabled());
    call->close();

    // The flag is set before the window is built: it then starts with hang-up open and answer
    // shut, though no UM_TALKSTATE arrives.
    Params->Insert(QStringLiteral("bTalkBegin"), true);
    auto *again
        = qobject_cast<TfrmF_ComingCall *>(platform::CreateFormByName(QStringLiteral("TfrmF_ComingCall"), main));
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->btnAccept->isEnabled());
    EXPECT_TRUE(again->btnHangup->isEnabled());
    // Made directly and not through ShowMDIByName, so the test deletes it.
    delete again;
}

TEST_F(CallScenarioTest, UnknownNumberOpensANewMemberWithTheNumber)
{
    start();
    TfrmF_ComingCall *known = openCallWindow(Known, true);
    ASSERT_TRUE(known);
    // The full height, taken while the window still exists, is the measure for the smaller window
    // below.
    const int knownHeight = known->height();
    known->close();

    TfrmF_CallHint *hint = announce(Unknown, true);
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->edtNAME->text().isEmpty()) << "no member of the number leaves the fields empty";
    hint->btnSeeDetail->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TfrmF_ComingCall *call = topLevel<TfrmF_ComingCall>();
    ASSERT_TRUE(call);
    EXPECT_FALSE(call->bEdit);
    EXPECT_EQ(s(call->findChild<controls::LineEdit *>(QStringLiteral("edtMOBILE"))->text()), s(Unknown));
    // isVisibleTo asks for the panel's own state, whether or not the window itself is on screen.
    EXPECT_FALSE(call->pnlButtom->isVisibleTo(call));
    EXPECT_EQ(knownHeight - call->height(), call->pnlButtom->height()) << "smaller by the balance panel";
    // The new record has its ID before it is saved.
    EXPECT_FALSE(RecordValue(call->pData, QStringLiteral("ID")).toString().isEmpty());

    // The card number is required; then the member is saved as a new row with the number.
    call->btnSave->click();
    // The missing card number stops the save before an insert is sent.
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_EQ(s(boxes.last().text), "“卡号”不允许为空！");
    EXPECT_TRUE(sentLike("(?i)^\\s*insert into T_L_CLIENT\\(").isEmpty());
    auto *name = call->findChild<controls::LineEdit *>(QStringLiteral("edtNAME"));
    auto *code = call->findChild<controls::LineEdit *>(QStringLiteral("edtCODE"));
    ASSERT_TRUE(name && code);
    code->setFocus();
    TypeText(code, QStringLiteral("9001"));
    name->setFocus();
    TypeText(name, QStringLiteral("赵六"));
    call->btnSave->click();
    const QStringList inserts = sentLike("(?i)^\\s*insert into T_L_CLIENT\\(");
    ASSERT_EQ(inserts.size(), 1) << s(sql.plainTexts().join("\n"));
    // The number from the call, the two typed values and -1, the user ID of the signed-in
    // administrator, have to reach the row.
    for (const QString &value : {Unknown, QStringLiteral("赵六"), QStringLiteral("9001"), QStringLiteral("-1")})
        EXPECT_TRUE(inserts.first().contains(value)) << s(value) << " " << s(inserts.first());
    EXPECT_EQ(s(boxes.last().text), "恭喜，数据保存成功");
    // From here the record counts as an existing one, and its ID is handed back in SelID.
    EXPECT_TRUE(call->bEdit);
    EXPECT_EQ(Params->GetString(QStringLiteral("SelID")), RecordValue(call->pData, QStringLiteral("ID")).toString());
}

// The remark is written when the window closes, and just if the row's ID is known and the remark
// is not blank. A failed update is reported, but the window closes all the same.
TEST_F(CallScenarioTest, RemarkSavedIntoTheCallRowWhenTheWindowCloses)
{
    start();
    struct Case
    {
        const char *why;
        const char *remark;
        // Whether the main window has told the window the ID of the call's row before it closes.
        bool rowKnown;
        bool fails;
        const char *update; // empty: nothing sent
    };
    const Case cases[] = {
        {"a remark with quotes, saved as typed", "客户说'明天再来'", true, false,
            "update T_L_CALLRECORD set REMARK='客户说''明天再来''' where ID='R9'"},
        {"typed before the call's row exists", "稍后回电", false, false, ""},
        {"a blank remark", "  ", true, false, ""},
        {"the update fails: the operator is told why", "要发票", true, true,
            "update T_L_CALLRECORD set REMARK='要发票' where ID='R9'"},
    };
    for (const Case &c : cases) {
        TfrmF_ComingCall *call = openCallWindow(Known, true);
        ASSERT_TRUE(call) << c.why;
        call->mmoCallRemark->setFocus();
        TypeText(call->mmoCallRemark, QString::fromUtf8(c.remark));
        if (c.rowKnown) {
            // The message carries no ID, so NewCallID must be in Params before it is sent.
            Params->Insert(QStringLiteral("NewCallID"), QStringLiteral("R9"));
            platform::SendMessage(main->hCallForm, platform::UM_CALLRECORDID);
        }
        // times(1) uses the error up on this update, so it does not reach a later one.
        if (c.fails)
            sql.onPattern(QStringLiteral("^update T_L_CALLRECORD")).error(QStringLiteral("网络连接已断开")).times(1);
        sql.clearTexts();
        boxes.clear();
        call->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(topLevel<TfrmF_ComingCall>()) << c.why;
        EXPECT_EQ(
            sentLike("^update T_L_CALLRECORD"), *c.update ? QStringList {QString::fromUtf8(c.update)} : QStringList {})
            << c.why;
        // Closing clears the call's number, also after a failed update, so the next window does
        // not take it for its own.
        EXPECT_TRUE(Params->GetString(QStringLiteral("CallNumber")).isEmpty()) << c.why;
        if (c.fails) {
            ASSERT_EQ(boxes.count(), 1) << c.why;
            EXPECT_EQ(boxes.last().kind, MessageKind::Error);
            EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("网络连接已断开"))) << s(boxes.last().text);
        } else {
            EXPECT_EQ(boxes.count(), 0) << c.why;
        }
    }
}

// The whole call through the simulated phone box: the main window announces the call,
// the call window follows it, its hang-up reaches the box and its remark lands in the row
// the main window wrote for the call.
TEST_F(CallScenarioTest, CallFromTheBoxFollowedByTheCallWindow)
{
    // Gives the main window the field layout for the row it inserts at the end of the call; the
    // column list below names the same ten fields.
    sql.on(QStringLiteral("select * from T_L_CALLRECORD where 1=2"))
        .rows(DictionaryFixture::TextFields({"ID", "NUMBER"})
            + QList<platform::FieldDef> {{"BEGINDATE", FieldType::DateTime, 0}, {"ENDDATE", FieldType::DateTime, 0}}
            + DictionaryFixture::TextFields({"T_L_CLIENT_ID", "T_L_SHOP_ID"})
            + DictionaryFixture::IntegerFields({"CALLTIMELEN"})
            + DictionaryFixture::TextFields({"CREATEUSER", "CALLTYPE", "REMARK"}));
    sql.columns(QStringLiteral("T_L_CALLRECORD"),
        {"ID", "NUMBER", "BEGINDATE", "ENDDATE", "T_L_CLIENT_ID", "T_L_SHOP_ID", "CALLTIMELEN", "CREATEUSER",
            "CALLTYPE", "REMARK"});
    // Phone=1 switches the phone box on; the tests above start without these settings and play the
    // main window's part themselves.
    start("[Version]\r\nbSingle=1\r\nPhone=1\r\n");
    // Delivers what start-up has posted to the main window, so it is done before the first ring.
    QCoreApplication::sendPostedEvents(main);
    box.ring(Known.toLatin1());
    TfrmF_CallHint *hint = topLevel<TfrmF_CallHint>();
    ASSERT_TRUE(hint) << "the main window announces the call";
    EXPECT_EQ(s(hint->edtNAME->text()), "张三");
    hint->btnSeeDetail->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TfrmF_ComingCall *call = topLevel<TfrmF_ComingCall>();
    ASSERT_TRUE(call);

    // Moves the simulated clock by a second; no real time passes.
    clock.advance(1000);
    box.raise(platform::PhoneBoxDevice::EvtHandsetLifted);
    EXPECT_FALSE(call->btnAccept->isEnabled()) << "answered on the telephone";
    EXPECT_TRUE(call->btnHangup->isEnabled());
    // Forgets the commands of the call so far, so the two below can come just from the hang-up
    // button.
    box.clearCalls();
    call->btnHangup->click();
    EXPECT_EQ(commands(), QStringList({"SendCmd 1", "SendCmd 12"}));

    clock.advance(30000);
    // The end of the line, not the button, closes the call: now the row is written and its ID
    // reaches the window.
    box.raise(platform::PhoneBoxDevice::EvtLineHungUp);
    EXPECT_FALSE(call->btnHangup->isEnabled());
    ASSERT_FALSE(call->CallRecordID.isEmpty()) << "the main window told the row of the call";
    // value(0) gives an empty string if there is no insert, so the check fails instead of reading
    // past the list.
    EXPECT_TRUE(sentLike("(?i)^\\s*insert into T_L_CALLRECORD\\(").value(0).contains(call->CallRecordID));
    call->mmoCallRemark->setFocus();
    TypeText(call->mmoCallRemark, QStringLiteral("约周六到店"));
    // Copied now, since the window may be gone after close().
    const QString id = call->CallRecordID;
    sql.clearTexts();
    call->close();
    EXPECT_EQ(sentLike("^update T_L_CALLRECORD"),
        QStringList {"update T_L_CALLRECORD set REMARK='约周六到店' where ID='" + id + "'"});
}

TEST_F(CallScenarioTest, OutgoingCallPopUpHangsUp)
{
    start();
    TfrmF_CallHint *hint = announce(Known, false);
    ASSERT_TRUE(hint);
    EXPECT_TRUE(s(hint->windowTitle()).rfind(s("去电【号码：" + Known), 0) == 0) << s(hint->windowTitle());
    EXPECT_TRUE(hint->btnHangUp->isVisible());
    hint->btnHangUp->click();
    EXPECT_EQ(commands(), QStringList({"SendCmd 1", "SendCmd 12"}));
    // Read before the deferred delete runs, while the pop-up still exists.
    EXPECT_FALSE(hint->btnSeeDetail->isEnabled());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(topLevel<TfrmF_CallHint>());
    EXPECT_FALSE(topLevel<TfrmF_ComingCall>());
}

TEST_F(CallScenarioTest, CallRecordsFromTheMenuFindPlayDialCopySmsDelete)
{
    start();
    auto *list = openPage<TfrmF_CallRecord>("CALLRECORD");
    ASSERT_TRUE(list);
    EXPECT_EQ(s(main->pages()->tabText(main->pages()->currentIndex())), "【通话记录】");
    EXPECT_TRUE(sentLike("VIW_T_L_CALLRECORD where").isEmpty()) << "nothing read before the search";
    EXPECT_EQ(list->edtS->value().toDate(), QDate::currentDate());

    list->edtS->setValue(Value(QDate(2015, 3, 1)));
    list->edtE->setValue(Value(QDate(2015, 3, 31)));
    list->cbxType->setCurrentText(QStringLiteral("已接来电"));
    list->edtNAME->setText(QStringLiteral("张"));
    list->btnFind->click();
    EXPECT_EQ(sentLike("VIW_T_L_CALLRECORD where"),
        QStringList {"select * from VIW_T_L_CALLRECORD where 1=1  and CALLTYPE='已接来电' and BEGINDATE>='2015-03-01'"
                     " and BEGINDATE<'2015-04-01' and NAME like '%张%' order by BEGINDATE desc"});
    ASSERT_EQ(list->pData->qry->recordCount(), 3);
    EXPECT_EQ(s(list->mmoREMARK->toPlainText()), "问价格");

    // The RECORD cells: the green play mark for a recording, a grey picture of its own for none.
    {
        QTableView *table = list->grdData->table();
        const int record = FindGridColumn(list->grdData, QStringLiteral("RECORD"));
        ASSERT_GE(record, 0);
        const QImage shot = table->viewport()->grab().toImage();
        // Counts pixels in the 16 x 16 square at the middle of a row's RECORD cell and returns the
        // green and the dark count. Green must lead red and blue by more than 40, so (0, 160, 0)
        // counts and (120, 120, 120) does not; dark means nearly colourless and over 40 below the
        // corner's lightness, so that same grey on white counts, 120 against 255.
        const auto picture = [&](int row) {
            const QRect cell = table->visualRect(table->model()->index(row, record));
            const QColor background = shot.pixelColor(cell.topLeft() + QPoint(1, 1));
            int green = 0, dark = 0;
            for (int x = cell.center().x() - 8; x < cell.center().x() + 8; ++x) {
                for (int y = cell.center().y() - 8; y < cell.center().y() + 8; ++y) {
                    const QColor c = shot.pixelColor(x, y);
                    green += c.green() > c.red() + 40 && c.green() > c.blue() + 40 ? 1 : 0;
                    dark += c.lightness() < background.lightness() - 40 && c.hsvSaturation() < 40 ? 1 : 0;
                }
            }
            return std::pair {green, dark};
        };
        EXPECT_GT(picture(0).first, 20) << "a recording";
        for (int row : {1, 2}) {
            EXPECT_EQ(picture(row).first, 0) << row;
            EXPECT_GT(picture(row).second, 8) << row << ": no recording has a picture too";
        }
    }

    MessageWatch watch;
    main->installEventFilter(&watch);
    sql.clearTexts();
    clickCell(list->grdData, 1, QStringLiteral("RECORD")); // no recording: nothing
    clickCell(list->grdData, 0, QStringLiteral("NAME")); // another column: nothing
    clickCell(list->grdData, 0, QStringLiteral("RECORD"));
    EXPECT_EQ(watch.seen, QStringList {"UM_PLAYRECORD R1"});
    EXPECT_EQ(sql.plainTexts(), QStringList {"select RECORDFILENAME from T_L_CALLRECORD where ID='R1'"})
        << "the main window looks the recording up";

    // Records count from 0: 2 is R3, with the ten-digit number and no member, hence the bare slash
    // below.
    list->pData->qry->setRecNo(2);
    list->btnCallBack->click();
    list->btnCopy->click();
    EXPECT_EQ(watch.seen.last(), "UM_DIAL 1390000000/");
    EXPECT_EQ(s(QGuiApplication::clipboard()->text()), "1390000000");
    main->removeEventFilter(&watch);

    for (int row : {0, 1, 2})
        list->grdData->selectDataRow(row);
    list->btnSms->click();
    EXPECT_EQ(smsHanded, QStringList {Known + ","}) << "one number once; the ten-character one is skipped";

    // The rows chosen for the SMS would otherwise be deleted too; now R1 and R3 are left.
    list->grdData->clearSelection();
    list->grdData->selectDataRow(0);
    list->grdData->selectDataRow(2);
    boxes.script({MessageButton::No});
    sql.clearTexts();
    list->btnDelete->click();
    EXPECT_EQ(s(boxes.last().text), "确定要删除选中通话记录？");
    EXPECT_EQ(boxes.last().defaultButton, MessageButton::No);
    EXPECT_TRUE(sentLike("^delete").isEmpty());

    boxes.script({MessageButton::Yes});
    list->btnDelete->click();
    EXPECT_EQ(sentLike("^delete"), QStringList {"delete from T_L_CALLRECORD where ID in ('R1','R3')"});
    // One read since clearTexts, so answering No read nothing.
    EXPECT_EQ(sentLike("VIW_T_L_CALLRECORD where").size(), 1) << "the list is read again";
    EXPECT_EQ(s(boxes.last().text), "通话记录删除成功！");

    sql.onPattern(QStringLiteral("^delete from T_L_CALLRECORD")).error("拒绝访问");
    list->grdData->selectDataRow(1);
    boxes.script({MessageButton::Yes});
    list->btnDelete->click();
    EXPECT_EQ(boxes.last().kind, MessageKind::Warning);
    EXPECT_EQ(s(boxes.last().text), "通话记录删除失败，请联系管理员！");

    AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("0007"));
    // The right is listed, and no answer grants it to user 0007, so the delete is refused.
    sql.on(QStringLiteral("select * from T_L_PRI where PRI='TfrmF_CallRecord_DELETE'"))
        .rows({{"PRI", FieldType::String}}, {{"TfrmF_CallRecord_DELETE"}});
    list->btnDelete->click();
    EXPECT_EQ(s(boxes.last().text), "您无权限执行此操作！");
    // Back to the administrator for the search that follows.
    AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("-1"));

    sql.onPattern(QStringLiteral("^select \\* from VIW_T_L_CALLRECORD where 1=1 ")).error("超时");
    list->btnFind->click();
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_EQ(s(boxes.last().text), "读取数据失败，请联系管理员！");
}

TEST_F(CallScenarioTest, QuickDialFromTheMenuTreeDialAndSmsCells)
{
    start();
    auto *dail = openPage<TfrmF_FastDail>("FASTDAIL");
    ASSERT_TRUE(dail);
    EXPECT_EQ(s(dail->ModName), "VIW_T_L_CLIENT_CALL");
    EXPECT_EQ(s(main->pages()->tabText(main->pages()->currentIndex())), "【快速拨号】");
    EXPECT_TRUE(dail->pnlTree->isVisible());
    ASSERT_EQ(dail->lstTree->topLevelItemCount(), 2);
    EXPECT_TRUE(sentLike("VIW_T_L_CLIENT_CALL where").isEmpty()) << "nothing read before the search";
    EXPECT_FALSE(dail->btnNew->isVisible());
    EXPECT_FALSE(dail->btnDelete->isVisible());

    const QString head = QStringLiteral("select * from VIW_T_L_CLIENT_CALL where 1=1 ");
    // Ticking a parent ticks its children; unticking unticks them again.
    dail->lstTree->focusId(QStringLiteral("T1"));
    dail->lstTree->topLevelItem(0)->setCheckState(0, Qt::Checked);
    // Ticking T1 also ticks T11, yet one query is sent; it comes a little later, so the check
    // waits for it.
    QTRY_COMPARE(sentLike("VIW_T_L_CLIENT_CALL where").size(), 1);
    EXPECT_EQ(s(sentLike("VIW_T_L_CLIENT_CALL where").last()), s(head + " and T_L_CLIENTTYPE_ID in ('T1','T11')"));
    EXPECT_EQ(dail->lstTree->topLevelItem(0)->child(0)->checkState(0), Qt::Checked);
    dail->lstTree->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    QTRY_COMPARE(sentLike("VIW_T_L_CLIENT_CALL where").size(), 2);
    // With no type ticked the tree adds no condition, rather than one that matches nobody.
    EXPECT_EQ(s(sentLike("VIW_T_L_CLIENT_CALL where").last()), s(head));
    EXPECT_EQ(dail->lstTree->topLevelItem(0)->child(0)->checkState(0), Qt::Unchecked);

    dail->edtBirthday->setText(QStringLiteral("7"));
    dail->edtName->setText(QStringLiteral("张"));
    // Shown is 金卡, while the query uses the ID L1.
    dail->edtT_L_CLIENTLEVEL->setChoice(QStringLiteral("金卡"), QStringLiteral("L1"));
    dail->btnFind->click();
    const QString found = sentLike("VIW_T_L_CLIENT_CALL where").last();
    EXPECT_TRUE(found.startsWith(head + " and T_L_CLIENTLEVEL_ID='L1' and NAME LIKE '%张%' and datediff(dd,"))
        << s(found);
    EXPECT_TRUE(found.endsWith(", Birthday)<=7 and datediff(dd, cast(year(Birthday)as varchar(30))"
                               "+right(convert(varchar(10),getdate(),120),6), Birthday)>=0"))
        << s(found);
    ASSERT_EQ(dail->pData->qry->recordCount(), 2);

    MessageWatch watch;
    main->installEventFilter(&watch);
    clickCell(dail->grdData, 0, QStringLiteral("DAIL"));
    main->removeEventFilter(&watch);
    EXPECT_EQ(watch.seen, QStringList {"UM_DIAL " + Known + "/C1"}) << "the main window dials, not the window";
    EXPECT_TRUE(commands().isEmpty()) << "the window itself commands no device";

    clickCell(dail->grdData, 1, QStringLiteral("SMS"));
    EXPECT_TRUE(smsHanded.isEmpty()) << "a ten-character mobile gets no SMS";
    clickCell(dail->grdData, 0, QStringLiteral("SMS"));
    // One member's number goes over without the comma that the call list adds.
    EXPECT_EQ(smsHanded, QStringList {Known});
}

// A call's row keeps the number and member of that call, whatever the call windows and the
// windows that dial write into Params meanwhile: call sequences through the simulated box,
// the call pop-up, the call window and quick dial from its menu row.
class CallRowTest;
// One run of events and what it must leave. run takes the fixture, so a lambda without captures
// can drive its public helpers; an empty memberUpdates means that no member may be marked as
// contacted.
struct CallSequence
{
    const char *name;
    void (*run)(CallRowTest &t);
    QStringList rows; // every T_L_CALLRECORD insert, the row ID shown as <ID>
    QStringList memberUpdates;
};

// Lets GoogleTest print a failing parameter by name, not as raw bytes.
void PrintTo(const CallSequence &sequence, std::ostream *out)
{
    *out << sequence.name;
}

// The helpers are public because the lambdas in CallSequences stand outside the class. They act in
// simulated time and leave the checking of rows to the test.
class CallRowTest : public CallScenarioTest, public ::testing::WithParamInterface<CallSequence>
{
public:
    void ring(const QString &number) { box.ring(number.toLatin1()); }
    void event(int event) { box.raise(event); }
    void wait(int ms) { clock.advance(ms); }
    void openCallWindow()
    {
        TfrmF_CallHint *hint = topLevel<TfrmF_CallHint>();
        ASSERT_TRUE(hint);
        hint->btnSeeDetail->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(topLevel<TfrmF_ComingCall>());
    }
    void closeCallWindow()
    {
        TfrmF_ComingCall *call = topLevel<TfrmF_ComingCall>();
        ASSERT_TRUE(call);
        call->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A click on the dial cell of the member's row in quick dial.
    void quickDial(int dataRow)
    {
        // The page is opened and searched on the first dial and used again after that, so it has
        // to stay open.
        if (!m_dail) {
            m_dail = openPage<TfrmF_FastDail>("FASTDAIL");
            ASSERT_TRUE(m_dail);
            m_dail->btnFind->click();
        }
        clickCell(m_dail->grdData, dataRow, QStringLiteral("DAIL"));
    }
    // Removes the busy notice and fails if none was visible; visibility is noted before the window
    // is marked for deletion.
    void closeBusyNotice()
    {
        bool shown = false;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("frmF_FormHint")) {
                shown = shown || w->isVisible();
                w->deleteLater();
            }
        }
        EXPECT_TRUE(shown) << "设备忙！";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

protected:
    void SetUp() override
    {
        // The base scripts two quick-dial rows; the same pattern is scripted again below with a
        // third.
        CallScenarioTest::SetUp();
        sql.on(QStringLiteral("select * from T_L_CALLRECORD where 1=2"))
            .rows(DictionaryFixture::TextFields({"ID", "NUMBER"})
                + QList<platform::FieldDef> {{"BEGINDATE", FieldType::DateTime, 0}, {"ENDDATE", FieldType::DateTime, 0}}
                + DictionaryFixture::TextFields({"T_L_CLIENT_ID", "T_L_SHOP_ID"})
                + DictionaryFixture::IntegerFields({"CALLTIMELEN"})
                + DictionaryFixture::TextFields({"CREATEUSER", "CALLTYPE", "REMARK"}));
        sql.columns(QStringLiteral("T_L_CALLRECORD"),
            {"ID", "NUMBER", "BEGINDATE", "ENDDATE", "T_L_CLIENT_ID", "T_L_SHOP_ID", "CALLTIMELEN", "CREATEUSER",
                "CALLTYPE", "REMARK"});
        // C3 has no mobile.
        sql.onPattern(QStringLiteral("^select \\* from VIW_T_L_CLIENT_CALL where 1=1 "))
            .rows(DictionaryFixture::TextFields({"ID", "CODE", "NAME", "MOBILE", "DAIL", "SMS", "T_L_SHOP_ID"}),
                {{"C1", "8001", "张三", Known, "", "", "S1"}, {"C2", "8002", "李四", "1390000000", "", "", "S1"},
                    {"C3", "8003", "王五", "", "", "", "S1"}});
    }
    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("frmF_FormHint"))
                w->deleteLater();
        }
        CallScenarioTest::TearDown();
    }
    QStringList rowsWritten() const
    {
        QStringList rows;
        for (QString text : sentLike("(?i)^\\s*insert into T_L_CALLRECORD\\(")) {
            // The ID differs on each run, so it is masked: eight hex digits, a dash and 27 more
            // characters make the 36 of a GUID.
            text.replace(QRegularExpression(QStringLiteral("'[0-9A-F]{8}-[0-9A-F-]{27}'")), QStringLiteral("'<ID>'"));
            rows << text.trimmed();
        }
        return rows;
    }

    TfrmF_FastDail *m_dail = nullptr;
};

// Quick dial's rows: 0 C1 with the known mobile, 1 C2 with a ten-digit one, 2 C3 without.
const QString Answered = QStringLiteral("Insert into T_L_CALLRECORD(ID,NUMBER,BEGINDATE,ENDDATE,T_L_SHOP_ID,"
                                        "CALLTIMELEN,CREATEUSER,CALLTYPE) values('<ID>','%1','2026-03-01 %2',"
                                        "'2026-03-01 %3','S1','%4','-1','已接来电')");
// Same columns as an answered call. The start is the first ring and the end is when the ringing is
// given up, as nobody picked up.
const QString Missed = QStringLiteral("Insert into T_L_CALLRECORD(ID,NUMBER,BEGINDATE,ENDDATE,T_L_SHOP_ID,"
                                      "CALLTIMELEN,CREATEUSER,CALLTYPE) values('<ID>','%1','2026-03-01 %2',"
                                      "'2026-03-01 %3','S1','%4','-1','未接来电')");
// Here %4 is the member and %5 the seconds, because an outgoing row also names T_L_CLIENT_ID; the
// two incoming texts leave that column out.
const QString Outgoing = QStringLiteral("Insert into T_L_CALLRECORD(ID,NUMBER,BEGINDATE,ENDDATE,T_L_CLIENT_ID,"
                                        "T_L_SHOP_ID,CALLTIMELEN,CREATEUSER,CALLTYPE) values('<ID>','%1',"
                                        "'2026-03-01 %2','2026-03-01 %3','%4','S1','%5','-1','呼出通话')");
const QString C1Contacted = QStringLiteral("update T_L_CLIENT set BLINK=1,LASTLINKTIME=getdate() where ID='C1'");

// The simulated day starts at 09:00:00. An answered row runs from the pick-up, not the ring: in
// the first sequence that is 1 s, and 1 + 30 s later the hang-up at 09:00:32 gives a length of 31.
const CallSequence CallSequences[] = {
    {"CallWindowClosedBeforeTheHangUp",
        [](CallRowTest &t) {
            t.ring(Known);
            t.openCallWindow();
            t.wait(1000);
            t.event(platform::PhoneBoxDevice::EvtHandsetLifted);
            t.wait(1000);
            t.closeCallWindow();
            t.wait(30000);
            t.event(platform::PhoneBoxDevice::EvtLineHungUp);
        },
        {Answered.arg(Known, "09:00:01", "09:00:32", "31")}, {}},
    {"NextCallRingsWhileTheLastCallWindowIsOpen",
        [](CallRowTest &t) {
            t.ring(Known);
            t.openCallWindow();
            t.wait(1000);
            t.event(platform::PhoneBoxDevice::EvtHandsetLifted);
            t.wait(10000);
            t.event(platform::PhoneBoxDevice::EvtLineHungUp);
            t.wait(5000);
            // Rings at 1 + 10 + 5 = 16 s, while the window of the first call is open; closing that
            // window must not disturb the new call.
            t.ring(Unknown);
            t.closeCallWindow();
            // Six seconds without another ring make it a missed call, ending at 22 s.
            t.wait(6000);
        },
        {Answered.arg(Known, "09:00:01", "09:00:11", "10"), Missed.arg(Unknown, "09:00:16", "09:00:22", "6")}, {}},
    {"DialWhileACallIsOn",
        [](CallRowTest &t) {
            t.ring(Known);
            t.wait(1000);
            t.event(platform::PhoneBoxDevice::EvtHandsetLifted);
            t.wait(1000);
            // The box is busy, so the dial is turned down, and C2 must not slip into the row of
            // the running call.
            t.quickDial(1);
            t.closeBusyNotice();
            t.wait(10000);
            t.event(platform::PhoneBoxDevice::EvtLineHungUp);
        },
        {Answered.arg(Known, "09:00:01", "09:00:12", "11")}, {}},
    {"DialOfAMemberWithoutAMobile",
        [](CallRowTest &t) {
            t.quickDial(2);
            t.ring(Unknown);
            t.wait(1000);
            t.event(platform::PhoneBoxDevice::EvtHandsetLifted);
            t.wait(20000);
            t.event(platform::PhoneBoxDevice::EvtLineHungUp);
        },
        {Answered.arg(Unknown, "09:00:01", "09:00:21", "20")}, {}},
    {"DialWithTheBoxAway",
        [](CallRowTest &t) {
            t.event(platform::PhoneBoxDevice::EvtGone);
            t.quickDial(0);
            t.event(platform::PhoneBoxDevice::EvtPresent);
            t.ring(Unknown);
            t.wait(1000);
            t.event(platform::PhoneBoxDevice::EvtHandsetLifted);
            t.wait(20000);
            t.event(platform::PhoneBoxDevice::EvtLineHungUp);
        },
        {Answered.arg(Unknown, "09:00:01", "09:00:21", "20")}, {}},
    // The digits go out half a second after the dial; its 6-second time-out would end at 6.5 s.
    {"DialHungUpThenACallAnsweredWithinSixSeconds",
        [](CallRowTest &t) {
            t.quickDial(0);
            t.wait(2000);
            t.event(platform::PhoneBoxDevice::EvtLineHungUp);
            t.wait(1000);
            t.ring(Unknown);
            t.wait(2000);
            // A further ring within six seconds keeps the call from being counted as missed.
            t.event(platform::PhoneBoxDevice::EvtRing);
            t.wait(2000);
            t.event(platform::PhoneBoxDevice::EvtRing);
            t.wait(500);
            // The pick-up is at 3 + 2 + 2 + 0.5 = 7.5 s, past the 6.5 s of the old dial, and is
            // written as 09:00:08; the hang-up at 17.5 s becomes 09:00:18.
            t.event(platform::PhoneBoxDevice::EvtHandsetLifted);
            t.wait(10000);
            t.event(platform::PhoneBoxDevice::EvtLineHungUp);
        },
        {Outgoing.arg(Known, "09:00:00", "09:00:02", "C1", "2"), Answered.arg(Unknown, "09:00:08", "09:00:18", "10")},
        {C1Contacted}},
    {"DialHungUpThenACallRingingOutWithinSixSeconds",
        [](CallRowTest &t) {
            t.quickDial(0);
            t.wait(2000);
            t.event(platform::PhoneBoxDevice::EvtLineHungUp);
            t.wait(1000);
            // Rings at 3 s and ends at 9 s, so the old dial's limit falls in the middle of it and
            // must not cut it short.
            t.ring(Unknown);
            t.wait(6000);
        },
        {Outgoing.arg(Known, "09:00:00", "09:00:02", "C1", "2"), Missed.arg(Unknown, "09:00:03", "09:00:09", "6")},
        {C1Contacted}},
};

TEST_P(CallRowTest, RowKeepsTheNumberAndMemberOfItsCall)
{
    start("[Version]\r\nbSingle=1\r\nPhone=1\r\n");
    QCoreApplication::sendPostedEvents(main);
    // Recording is switched on for these calls, so the counts below have something to compare.
    AccOpt->Insert(QStringLiteral("MustRecord"), 1);
    AccOpt->Insert(QStringLiteral("RecordType"), QStringLiteral("所有通话录音"));
    sql.clearTexts();
    GetParam().run(*this);
    EXPECT_EQ(rowsWritten(), GetParam().rows);
    EXPECT_EQ(sentLike("^update T_L_CLIENT set BLINK"), GetParam().memberUpdates);
    // A recording runs only while a call is talking, and stops with it.
    EXPECT_EQ(box.calls().filter(QStringLiteral("PhoneRecordFile")).size(),
        box.calls().filter(QStringLiteral("PhoneStopRecord")).size())
        << s(box.calls().join(QStringLiteral(" | ")));
    // No dial time-out may be left running after the sequence.
    EXPECT_FALSE(clock.isActive(int(MainTimer::DialTimeOut)));
    EXPECT_TRUE(Params->GetString(QStringLiteral("CallClient")).isEmpty()) << "no call is on";
}

INSTANTIATE_TEST_SUITE_P(Calls, CallRowTest, ::testing::ValuesIn(CallSequences),
    [](const ::testing::TestParamInfo<CallSequence> &info) { return std::string(info.param.name); });

// The call windows and both lists as a user sees them, one below the other; run on request
// under a real display: TESMAR_SCREENSHOT=/tmp/calls.png QT_QPA_PLATFORM=xcb xvfb-run -a ...
TEST_F(CallScenarioTest, ScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    start();
    QList<QPixmap> shots;
    // A missing window is skipped. The short wait lets the window paint before it is captured.
    auto shoot = [&shots](QWidget *w) {
        if (!w)
            return;
        w->show();
        QTest::qWait(150);
        shots << w->grab();
    };
    shoot(announce(Known, true));
    // Closed so that topLevel finds the next pop-up and not this one.
    topLevel<TfrmF_CallHint>()->close();
    shoot(announce(Unknown, false));
    topLevel<TfrmF_CallHint>()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TfrmF_ComingCall *known = openCallWindow(Known, true);
    shoot(known);
    known->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TfrmF_ComingCall *unknown = openCallWindow(Unknown, true);
    shoot(unknown);
    unknown->close();
    main->resize(1280, 600);
    auto *list = openPage<TfrmF_CallRecord>("CALLRECORD");
    ASSERT_TRUE(list);
    list->btnFind->click();
    shoot(main);
    auto *dail = openPage<TfrmF_FastDail>("FASTDAIL");
    ASSERT_TRUE(dail);
    dail->btnFind->click();
    shoot(main);
    EXPECT_TRUE(SaveStackedShots(shots, target));
}

} // namespace
