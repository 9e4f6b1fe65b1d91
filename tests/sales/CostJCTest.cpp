/*
 * Drives the count-consumption form TfrmF_CostJC against scripted SQL answers and checks it by the
 * statements it sends, the message boxes it raises, its labels and its result. A test first
 * scripts what the database would reply, then puts the opening keys into the shared Params, shows
 * the form and works its real widgets. CostJCTest carries the member, the good and the balance;
 * CostJCRoomTest adds the stored-procedure catalogue and the room keys for bills opened from a
 * room. Params, AccOpt and the form registry outlive a single test, so the fixtures reset options
 * and dialogs around each one.
 */
#include "controls/NumberEdit.h"
#include "dictionary/SysSQL.h"
#include "foundation/AppVar.h"
#include "members/CardInputRules.h"
#include "members/MembersForms.h"
#include "platform/FormRegistry.h"
#include "sales/F_CostJC.h"
#include "sales/SalesForms.h"
#include "tests/members/MemberRows.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/DirectSession.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/MessageRecorder.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QRegularExpression>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

using platform::FieldType;

namespace {

// Member C1 holding count good G1, the form opened with C1 preset.
class CostJCTest : public ::testing::Test
{
protected:
    // Scripts what a form opened for C1 reads. The shop S1 set here comes back as the third
    // argument of the save procedure, and the goods query is built by CostJCGoodsSql, so its
    // script key follows that function when the SQL changes.
    void SetUp() override
    {
        RegisterMembersForms();
        RegisterSalesForms();
        AccOpt->Clear();
        AppInfo->Insert("T_L_SHOP_ID", "S1");
        SqlDouble &sql = session.sql;
        sql.on("select * from VIW_T_L_CLIENT where ID='C1'")
            .rows({{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString},
                      {"Password", FieldType::String}, {"T_L_YEWUYUAN_ID", FieldType::String}},
                {{"C1", "8001", "王小明", "pw1", "Y9"}});
        sql.on(CostJCGoodsSql("C1", true))
            .rows({{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString}},
                {{"G1", "01", "洗车"}});
        sql.on(CheckCardIdSql("C1", "JCCOST", false)).rows({{"MSG", FieldType::WideString}}, {{""}});
    }
    void TearDown() override
    {
        // AccOpt is shared between tests; without this a JCCostPass set in one test would bring up
        // the password dialog in the next.
        AccOpt->Clear();
        RegisterMembersForms(); // the real dialogs back in place of any stand-in
    }

    // A stand-in for the dialog of that class: runs onOpen while it shows, then closes with result.
    static void standIn(const QString &className, int result, const std::function<void()> &onOpen = {})
    {
        // The factory outlives this call, so it captures by value. Whatever onOpen itself captures
        // by reference must still live when the dialog is shown.
        platform::RegisterFormClass(className, [=](QWidget *parent) -> QWidget * {
            auto *dialog = new TfrmBaseFormStyle(parent);
            // The zero timer fires only once an event loop runs, which is after the dialog has
            // gone up. Setting the result right here in the factory would come before the dialog
            // is even shown. With the dialog as context, the timer dies with it.
            QTimer::singleShot(0, dialog, [=] {
                if (onOpen)
                    onOpen();
                // Set after onOpen, so that onOpen sees Params as they are while the dialog is
                // still up.
                dialog->setModalResult(result);
            });
            return dialog;
        });
    }

    // Scripts the balance of G1 for C1. An empty list means no balance row at all, and a null
    // ENDDATE is shown as 永久. It has to run before the form opens, because the label is filled by
    // then.
    void balance(const QList<QList<platform::Value>> &rows)
    {
        const QList<platform::FieldDef> f = {{"TIMES", FieldType::LargeInt}, {"ENDDATE", FieldType::TimeStamp}};
        // The same question is put in two wordings, with the conditions swapped. Both get the same
        // rows, or the label and the check before saving could disagree.
        session.sql.on("select * from VIW_T_L_JC_LAST_USE where T_L_GOODS_JC_ID='G1' and T_L_CLIENT_ID='C1'")
            .rows(f, rows);
        session.sql.on("select * from VIW_T_L_JC_LAST_USE WHERE T_L_CLIENT_ID='C1' AND T_L_GOODS_JC_ID='G1'")
            .rows(f, rows);
    }
    // Opens the form for C1 and hands it over. The unique_ptr owns it, hence setReleasedByCaller,
    // which must be set before the form can be closed.
    std::unique_ptr<TfrmF_CostJC> open()
    {
        Params->Insert("CostJCClientID", "C1");
        auto form = std::make_unique<TfrmF_CostJC>();
        form->setReleasedByCaller(true);
        form->show();
        return form;
    }
    // A plain substring match, so it also catches PRO_SAVECOSTJC_ROOM. An empty result therefore
    // rules out both procedures; to single out the plain one, filter again with a space after the
    // name.
    QStringList saves() const { return session.sql.plainTexts().filter("exec PRO_SAVECOSTJC"); }

    DirectSession session;
    MessageRecorder boxes;
};

} // namespace

// The quantity is 3 in each case and only the balance changes: no row and 2 are refused, 5 is
// accepted. The refusal has to come before the save, so a refused case must show no save statement
// at all.
TEST_F(CostJCTest, BalanceDecidesWhetherUsesMayBeTaken)
{
    struct Case
    {
        const char *why;
        QList<QList<platform::Value>> rows;
        const char *label;
        bool saved;
    };
    // The last case is 2^32 + 1. Cut to 32 bits it would become 1, which is less than the quantity
    // 3, and the form would refuse; both the label and the save show that the full value is kept.
    const Case cases[] = {
        {"no balance row", {}, "剩余次数：0", false},
        {"fewer uses than the quantity", {{2, platform::Value::null()}}, "剩余次数：2，到期日期：永久", false},
        {"enough uses", {{5, platform::Value::null()}}, "剩余次数：5，到期日期：永久", true},
        {"a balance beyond 32 bits", {{qint64(4294967297LL), platform::Value::null()}},
            "剩余次数：4294967297，到期日期：永久", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        balance(c.rows);
        // Forgets the statements sent so far but not the scripted answers, so saves() counts this
        // case alone.
        session.sql.clearTexts();
        boxes.clear();
        auto form = open();
        EXPECT_EQ(form->cbxGoods->currentText(), "[01]洗车");
        EXPECT_EQ(form->lblInfo->text(), c.label);
        form->edtQTY->setValue(3);
        form->edtRemark->setText("周末");
        form->btnOK->click();
        if (c.saved) {
            // Fatal on purpose: the next lines index the first entry.
            ASSERT_EQ(saves().size(), 1);
            // The first argument is an ID made anew for each save, so the text is checked from
            // both ends around it. What follows is member, shop, user 0001, an empty value, good,
            // quantity and remark.
            EXPECT_TRUE(saves()[0].startsWith("exec PRO_SAVECOSTJC '")) << saves()[0].toStdString();
            EXPECT_TRUE(saves()[0].endsWith("','C1','S1','0001','','G1',3,'周末'")) << saves()[0].toStdString();
            EXPECT_EQ(boxes.messages()[0].text, "恭喜，计次消费成功！");
            // The operation log names the member by the card code 8001, not by the ID C1.
            EXPECT_FALSE(session.sql.plainTexts().filter("用户进行了[计次会员消费]操作，会员卡号为：[8001]").isEmpty());
        } else {
            EXPECT_EQ(boxes.last().text, "计次商品余额不足，请先充值！");
            EXPECT_TRUE(saves().isEmpty());
        }
    }
}

// The balance of 5 covers the untouched quantity, so only the procedure's answer decides between
// the cases.
TEST_F(CostJCTest, CheckProcedureDecidesWhenTheDatabaseHasIt)
{
    balance({{5, platform::Value::null()}});
    // One row from sysobjects reports the procedure as present. The other tests here script no
    // such row.
    session.sql.on("select 1 from [sysobjects] where name='PRO_CHECK_JCCOST'").rows({{"X", FieldType::Integer}}, {{1}});
    struct Case
    {
        const char *why;
        QList<QList<platform::Value>> rows;
        const char *message; // the first box
        bool saved;
    };
    // A text refuses and is shown word for word, an empty text allows, and a missing row counts as
    // a failed read rather than as permission.
    const Case cases[] = {
        {"a refusal text", {{"本店不可消费此项目！"}}, "本店不可消费此项目！", false},
        {"an empty text allows", {{""}}, "恭喜，计次消费成功！", true},
        {"no row", {}, "数据读取失败，请联系管理员！", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Scripting the same statement again replaces the answer of the previous case.
        session.sql.on("exec PRO_CHECK_JCCOST 'G1','C1'").rows({{"MSG", FieldType::WideString}}, c.rows);
        session.sql.clearTexts();
        boxes.clear();
        auto form = open();
        form->btnOK->click();
        ASSERT_GE(boxes.count(), 1);
        EXPECT_EQ(boxes.messages()[0].text, c.message);
        EXPECT_EQ(saves().size(), c.saved ? 1 : 0);
    }
}

TEST_F(CostJCTest, MemberPasswordIsAskedWhenTheOptionIsOn)
{
    balance({{5, platform::Value::null()}});
    AccOpt->Insert("JCCostPass", 1);
    for (int answer : {mrCancel, mrOk}) {
        SCOPED_TRACE(answer);
        QStringList seen;
        // Registered anew in each round, since the lambda refers to this round's seen; the
        // registration of the round before would point at a list that is gone.
        standIn("TfrmF_InputClientPass", answer, [&] {
            seen = {
                Params->GetString("ClientCode"), Params->GetString("ClientName"), Params->GetString("ClientPassword")};
        });
        session.sql.clearTexts();
        auto form = open();
        form->btnOK->click();
        EXPECT_EQ(seen, QStringList({"8001", "王小明", "pw1"}));
        // Checked after both answers: the password must be removed on cancel as well as on
        // success.
        EXPECT_EQ(Params->GetString("ClientPassword"), "") << "the password leaves the shared bag";
        EXPECT_EQ(saves().size(), answer == mrOk ? 1 : 0);
    }
}

// Opens the form without a preset member and cancels the card dialog, then tries the picker and
// the OK button in that state.
TEST_F(CostJCTest, WithoutAMemberEveryActiveGoodIsOfferedAndNothingIsSaved)
{
    // The list for no member is a different statement from the one scripted in SetUp, without the
    // condition on the member's remaining uses.
    session.sql.on(CostJCGoodsSql("", false))
        .rows({{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString}},
            {{"G1", "01", "洗车"}, {"G2", "", "理发"}});
    // Must be registered before the form opens, or the real card dialog would come up and wait for
    // input.
    standIn("TfrmF_CardInput", mrCancel);
    TfrmF_CostJC form;
    // The form lives on the stack here, so it must not release itself when it closes.
    form.setReleasedByCaller(true);
    form.show();
    EXPECT_EQ(form.cbxGoods->count(), 2);
    // G2 has an empty code and is shown by its name alone, without the brackets that G1 has in
    // [01]洗车.
    EXPECT_EQ(form.cbxGoods->itemText(1), "理发");
    EXPECT_EQ(form.lblInfo->text(), "") << "no balance without a member";
    EXPECT_LT(form.height() - form.grpSave->geometry().bottom(), 20) << "the room bar's room is given up";
    QStringList seen;
    standIn("TfrmF_SelGoods_JC", mrCancel, [&] { seen << Params->GetString("T_L_CLIENT_ID_JC"); });
    // A member left over from elsewhere. The form has to overwrite it with an empty value before
    // the picker opens, or the picker would list the uses of C9.
    Params->Insert("T_L_CLIENT_ID_JC", "C9");
    form.btnPop->click();
    EXPECT_EQ(seen, QStringList({""})) << "the picker is asked for no member";
    EXPECT_EQ(form.cbxGoods->currentText(), "[01]洗车") << "a cancelled picker changes nothing";
    form.btnOK->click();
    EXPECT_EQ(boxes.last().text, "请先读卡！");
    EXPECT_TRUE(saves().isEmpty());
}

// Opens a room bill for the client with ID -1, whose name 散客 marks the walk-in. The form still
// opens and shows the room bar; the refusal comes only when the button is pressed.
TEST_F(CostJCTest, WalkInCannotOpenARoomCountBill)
{
    session.sql.on("select * from VIW_T_L_CLIENT where ID='-1'")
        .rows({{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString}},
            {{"-1", "0000", "散客"}});
    // The room keys switch the form to its room bar, and AreaName and RoomName are joined into the
    // 大厅-A1 of the title.
    Params->Insert("RoomID", "R1");
    Params->Insert("AreaName", "大厅");
    Params->Insert("RoomName", "A1");
    Params->Insert("CostJCClientID", "-1");
    TfrmF_CostJC form;
    form.setReleasedByCaller(true);
    form.show();
    // isVisibleTo asks whether the bar would show inside the form, so the check does not depend on
    // the form itself being on screen.
    EXPECT_FALSE(form.grpSave->isVisibleTo(&form));
    EXPECT_TRUE(form.grpRoom->isVisibleTo(&form));
    EXPECT_EQ(form.windowTitle(), "计次会员消费，房台开单：大厅-A1");
    EXPECT_EQ(form.btnSaveRoom->text(), "房台开单");
    EXPECT_LT(form.height() - form.grpRoom->geometry().bottom(), 20) << "the plain bar's room is given up";
    form.btnSaveRoom->click();
    EXPECT_EQ(boxes.last().text, "散客不能进行计次消费！");
    form.close();
    EXPECT_EQ(Params->GetString("RoomID"), "") << "the room keys are cleared on close";
}

namespace {

// The room board's count bills: the two catalogued procedures with their parameters, and
// the form opened for C1 on room R1 ("大厅-A1"), parked bill L1 when linkId is set.
class CostJCRoomTest : public CostJCTest
{
protected:
    // The order matters: the base fixture first, then the answers that describe the catalogue, and
    // only then the load that reads them.
    void SetUp() override
    {
        CostJCTest::SetUp();
        SysSQLArgs->Clear();
        SqlDouble &sql = session.sql;
        sql.on("select * from VIW_TBL_SYS_SQL")
            .rows({{"CODE", FieldType::String}, {"SQLTYPE", FieldType::String}, {"TVPF", FieldType::String}},
                {{"PRO_USR_ROOM_JCCOST", "P", ""}, {"PRO_SAVECOSTJC_ROOM", "P", ""}});
        // The order of these rows is the order of the arguments in the call, and the type decides
        // the quoting: @TIMES is an int and goes out as 2, while the nvarchar values go out as
        // 'G1'.
        const QList<platform::FieldDef> info = {{"参数名", FieldType::WideString}, {"参数类型", FieldType::WideString}};
        sql.on("EXEC PRO_SYS_GetProcInfo 'PRO_USR_ROOM_JCCOST'")
            .rows(info,
                {{"@SYS_UserID", "nvarchar"}, {"@ID", "nvarchar"}, {"@T_L_CLIENT_ID", "nvarchar"},
                    {"@REMARK", "nvarchar"}, {"@RoomID", "nvarchar"}, {"@LINKID", "nvarchar"},
                    {"@T_L_GOODS_JC_ID", "nvarchar"}, {"@TIMES", "int"}});
        sql.on("EXEC PRO_SYS_GetProcInfo 'PRO_SAVECOSTJC_ROOM'")
            .rows(info,
                {{"@GUID", "nvarchar"}, {"@T_L_CLIENT_ID", "nvarchar"}, {"@T_L_SHOP_ID", "nvarchar"},
                    {"@CREATEUSER", "nvarchar"}, {"@T_L_YEWUYUAN_ID", "nvarchar"}, {"@T_L_GOODS_JC_ID", "nvarchar"},
                    {"@TIMES", "int"}, {"@REMARK", "nvarchar"}, {"@ROOMID", "nvarchar"}});
        // By default both procedures succeed; a test that wants a refusal calls answer again.
        answer("PRO_USR_ROOM_JCCOST", 0, "");
        answer("PRO_SAVECOSTJC_ROOM", 0, "");
        QString error;
        // A fatal failure in SetUp keeps the test body from running with a catalogue that did not
        // load.
        ASSERT_TRUE(LoadSysSQLCatalog(error)) << error.toStdString();
    }
    // Undoes the setup in reverse, the derived part before the base.
    void TearDown() override
    {
        SysSQLArgs->Clear();
        CostJCTest::TearDown();
    }
    // Code 0 means success; with another code the form shows the message. The match is by pattern
    // because the call contains a new ID, and the space after the name keeps longer procedure
    // names out.
    void answer(const char *procedure, int code, const char *message)
    {
        session.sql.onPattern(QStringLiteral("^exec ") + QLatin1String(procedure) + " ")
            .rows({{"ERRCODE", FieldType::Integer}, {"ERRMSG", FieldType::WideString}}, {{code, message}});
    }
    // Puts in the room keys on each call, since the form clears them when it closes. An empty
    // linkId starts a new bill. What was recorded while opening is dropped at the end, so a test
    // that looks at messages raised during opening cannot use this helper.
    std::unique_ptr<TfrmF_CostJC> openRoom(const QString &linkId)
    {
        Params->Insert("RoomID", "R1");
        Params->Insert("LINKID", linkId);
        Params->Insert("AreaName", "大厅");
        Params->Insert("RoomName", "A1");
        auto form = open();
        session.sql.clearTexts();
        boxes.clear();
        return form;
    }
    // The calls of the procedure as sent, new IDs masked.
    QStringList calls(const char *procedure) const
    {
        // The quotes belong to the match and only upper-case hex digits fit, so ordinary values
        // such as 'C1' stay as they are.
        static const QRegularExpression id(
            QStringLiteral("'[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}'"));
        QStringList out;
        // Taken by value, because replace changes the string in place. The trailing space limits
        // the filter to the exact procedure name.
        for (QString t : session.sql.plainTexts().filter(QStringLiteral("exec ") + QLatin1String(procedure) + " "))
            out << t.replace(id, QStringLiteral("'<ID>'"));
        return out;
    }
};

} // namespace

// Opens a new room bill, first accepted and then refused by the procedure. The form may report
// mrOk only for the accepted one.
TEST_F(CostJCRoomTest, OpeningARoomBillSendsTheCataloguedCall)
{
    auto form = openRoom("");
    form->edtQTY->setValue(2);
    form->edtRemark->setText("靠窗");
    QTest::keyClick(form->edtQTY, Qt::Key_Return);
    EXPECT_TRUE(calls("PRO_USR_ROOM_JCCOST").isEmpty()) << "Enter does not choose between the room buttons";
    form->btnSaveRoom->click();
    // The empty value between 'R1' and 'G1' is @LINKID: no parked bill exists yet. The two spaces
    // after the name are part of the expected text.
    EXPECT_EQ(calls("PRO_USR_ROOM_JCCOST"),
        QStringList({"exec PRO_USR_ROOM_JCCOST  '0001', '<ID>', 'C1', '靠窗', 'R1', '', 'G1', 2"}));
    EXPECT_EQ(form->result(), mrOk);
    EXPECT_TRUE(saves().isEmpty()) << "opening a room bill takes no uses";

    answer("PRO_USR_ROOM_JCCOST", 1, "房台已开单！");
    // The second form is opened before the assignment destroys the first, so both exist for a
    // moment.
    form = openRoom("");
    form->btnSaveRoom->click();
    EXPECT_EQ(boxes.last().text, "房台已开单！");
    EXPECT_NE(form->result(), mrOk);
}

// Follows a parked bill through reloading, saving it again and settling it under three different
// outcomes.
TEST_F(CostJCRoomTest, ParkedBillIsReloadedUpdatedAndSettled)
{
    // The parked row spells the good g1 while the goods list has G1. The form must still select
    // 洗车, and the calls below send the list's spelling.
    session.sql.on("select * from T_L_COST_JC_HANGUP where ID='L1'")
        .rows(
            {{"REMARK", FieldType::WideString}, {"TIMES", FieldType::Integer}, {"T_L_GOODS_JC_ID", FieldType::String}},
            {{"靠窗", 2, "g1"}});
    balance({{5, platform::Value::null()}});
    auto form = openRoom("L1");
    EXPECT_EQ(form->windowTitle(), "计次会员消费，房台信息：大厅-A1");
    EXPECT_EQ(form->btnSaveRoom->text(), "保存");
    EXPECT_EQ(form->edtRemark->text(), "靠窗");
    EXPECT_EQ(form->edtQTY->value().toInt(), 2);
    EXPECT_EQ(form->cbxGoods->currentText(), "[01]洗车");
    // Saving again uses the same procedure as opening, now with L1 as @LINKID.
    form->btnSaveRoom->click();
    EXPECT_EQ(calls("PRO_USR_ROOM_JCCOST"),
        QStringList({"exec PRO_USR_ROOM_JCCOST  '0001', '<ID>', 'C1', '靠窗', 'R1', 'L1', 'G1', 2"}));

    struct Case
    {
        const char *why;
        int balance;
        int errCode;
        QStringList texts; // the messages, in order
        bool settled;
    };
    // The parked quantity is 2: a balance of 1 is refused before the call, 5 gets through to the
    // procedure. When the procedure refuses, its own text comes first and the general failure
    // message second.
    const Case cases[] = {
        {"settled", 5, 0, {"恭喜，计次消费成功！"}, true},
        {"too few uses left: refused before the call", 1, 0, {"计次商品余额不足，请先充值！"}, false},
        {"the procedure refuses", 5, 1, {"房台已结账！", "计次消费失败，请联系管理员！"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        balance({{c.balance, platform::Value::null()}});
        answer("PRO_SAVECOSTJC_ROOM", c.errCode, c.errCode ? "房台已结账！" : "");
        form = openRoom("L1");
        form->btnJieZhange->click();
        QStringList texts;
        for (const auto &m : boxes.messages())
            texts << m.text;
        EXPECT_EQ(texts, c.texts);
        const QStringList sent = calls("PRO_SAVECOSTJC_ROOM");
        // The limit repeats the parked quantity of 2; change both together.
        if (c.balance >= 2)
            EXPECT_EQ(
                sent, QStringList({"exec PRO_SAVECOSTJC_ROOM  '<ID>', 'C1', 'S1', '0001', '', 'G1', 2, '靠窗', 'R1'"}));
        else
            EXPECT_TRUE(sent.isEmpty());
        EXPECT_EQ(form->result() == mrOk, c.settled);
        // The log text is cut before the closing bracket, so any entry starting this way counts.
        // It may appear only for a settled bill.
        EXPECT_EQ(!session.sql.plainTexts().filter("用户进行了[计次会员消费").isEmpty(), c.settled);
        EXPECT_TRUE(saves().filter("exec PRO_SAVECOSTJC ").isEmpty()) << "a room bill never saves as a plain one";
    }
}

// The parked count bill cannot be read: the form says so once, and neither saving nor
// settling acts on the defaults it shows in its place.
TEST_F(CostJCRoomTest, UnreadParkedBillIsNeitherSavedOverNorSettled)
{
    balance({{5, platform::Value::null()}});
    // Goes over pointers to the two button members, so saving and settling each get a fresh form
    // with the same failed read.
    for (QPushButton *TfrmF_CostJC::*button : {&TfrmF_CostJC::btnSaveRoom, &TfrmF_CostJC::btnJieZhange}) {
        session.sql.on("select * from T_L_COST_JC_HANGUP where ID='L1'").error("超时");
        // The keys are set by hand instead of through openRoom, which would clear the very message
        // that is asserted next.
        Params->Insert("RoomID", "R1");
        Params->Insert("LINKID", "L1");
        Params->Insert("AreaName", "大厅");
        Params->Insert("RoomName", "A1");
        boxes.clear();
        auto form = open();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().kind, platform::MessageKind::Error);
        EXPECT_EQ(boxes.last().text, "数据读取失败，请联系管理员！");
        // Clears what opening has sent, so that a single statement after the click is enough to
        // fail the test.
        session.sql.clearTexts();
        boxes.clear();
        (form.get()->*button)->click();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, "数据读取失败，请联系管理员！");
        EXPECT_TRUE(calls("PRO_USR_ROOM_JCCOST").isEmpty());
        EXPECT_TRUE(calls("PRO_SAVECOSTJC_ROOM").isEmpty());
        EXPECT_TRUE(session.sql.plainTexts().isEmpty()) << "nothing is sent";
        EXPECT_NE(form->result(), mrOk);
    }
}

// Checks the text alone, without a form or session. The quote in C'1 has to be doubled to 'C''1',
// and the variant without a member ends in a space that belongs to the expected text.
TEST(CostJCTextsTest, GoodsListWithAndWithoutAMember)
{
    EXPECT_EQ(CostJCGoodsSql("C'1", true),
        "select * from VIW_T_L_GOODS_JC where isnull(ISSTOP,0)=0 and ID IN (select T_L_GOODS_JC_ID from T_L_JC_LAST "
        "where T_L_CLIENT_ID='C''1' AND TIMES>0)");
    EXPECT_EQ(CostJCGoodsSql("", false), "select * from VIW_T_L_GOODS_JC where isnull(ISSTOP,0)=0 ");
}

// The consumption form on the counter and on the room board, one below the other; run on
// request under a real display: TESMAR_SCREENSHOT=/tmp/costjc.png QT_QPA_PLATFORM=xcb xvfb-run -a ...
TEST_F(CostJCRoomTest, ScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    DictionaryFixture::setDictionaryNames(AppInfo);
    MemberRow().script(session.sql);
    MemberRow::scriptLabels(session.sql);
    balance({{5, platform::Value::null()}});
    session.sql.on("select * from T_L_COST_JC_HANGUP where ID='L1'")
        .rows(
            {{"REMARK", FieldType::WideString}, {"TIMES", FieldType::Integer}, {"T_L_GOODS_JC_ID", FieldType::String}},
            {{"靠窗", 2, "G1"}});
    QList<QPixmap> shots;
    // The cast gives both list entries one type, without which the list could not be deduced. A
    // null link stands for the counter form and comes first, before openRoom puts room keys into
    // Params.
    for (const char *linkId : {static_cast<const char *>(nullptr), "L1"}) {
        std::unique_ptr<TfrmF_CostJC> form = linkId ? openRoom(linkId) : open();
        // Grabbing earlier could catch a window that is not painted yet; the short wait after it
        // leaves time for remaining paint events.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QTest::qWait(100);
        shots << form->grab();
        form->close();
    }
    // The sheet is as wide as the widest shot, and each shot adds 8 pixels of gap. Shots 300 and
    // 400 high give a sheet of 716, with the second drawn at y = 308.
    int width = 0;
    int height = 0;
    for (const QPixmap &shot : shots) {
        width = qMax(width, int(shot.width()));
        height += shot.height() + 8;
    }
    QPixmap sheet(width, height);
    // A new pixmap has undefined content, so the gaps and the edge beside a narrower shot need the
    // fill.
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int y = 0;
    for (const QPixmap &shot : shots) {
        painter.drawPixmap(0, y, shot);
        y += shot.height() + 8;
    }
    // The painter has to let go of the pixmap before it is saved.
    painter.end();
    EXPECT_TRUE(sheet.save(target));
}
