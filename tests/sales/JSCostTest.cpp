/*
 * Drives the board of timed visits, TfrmF_JSCost, against scripted SQL answers and scripted
 * dialogs. The tests follow a visit from loading and filtering the board through check-in,
 * changes, cancelling and check-out. Dialog callbacks play the operator by writing results into
 * the shared Params, from which the board builds its next statement. The recorded statements prove
 * both content and order, so most tests clear them after opening the board and before the command
 * under test. Answers are matched by SQL text, and a later answer for the same text takes the
 * place of the earlier one.
 */
#include "controls/ButtonEdit.h"
#include "controls/GridView.h"
#include "payments/CheckoutTails.h"
#include "sales/F_JSCost.h"
#include "tests/sales/SalesFixture.h"
#include "tests/support/ModalDriver.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using platform::FieldType;
using platform::MessageButton;
using platform::MessageKind;

namespace {

class JSCostTest : public SalesTest
{
protected:
    // The returned pointer owns the board, hence the setting that leaves its release to the
    // caller: a form that also freed itself on closing would be deleted twice.
    std::unique_ptr<TfrmF_JSCost> open()
    {
        auto board = std::make_unique<TfrmF_JSCost>();
        board->setReleasedByCaller(true);
        board->show();
        return board;
    }
    // One billiard visit at 30.50 and one still free.
    void twoVisits()
    {
        // V1 with its zero charge is the first row, where a freshly opened board stands. A test
        // that needs a payable visit has to move to row 1, which is V2 at 30.5.
        answerBoard({{"V1", "C1", "A01", 0, At}, {"V2", "C2", "010", 30.5, At, "靠窗", "Y1", "张三"}});
        answerMember(QStringLiteral("C1"), QStringLiteral("8001"), QStringLiteral("王五"));
        answerMember(QStringLiteral("C2"), QStringLiteral("8002"), QStringLiteral("赵六"));
    }
    // Rows count from 0 here, so row 1 is the second visit. Moving also makes the board show that
    // visit's member.
    static void toRow(TfrmF_JSCost &board, int row) { board.pData->qry->setRecNo(row); }
    // Scripts the two lookups behind one right: that the right exists at all, and whether user
    // 0001 holds it. A refused right is an empty answer to the second select, not an error.
    void allowRight(const QString &code, bool granted)
    {
        session.sql.on(QStringLiteral("select * from T_L_PRI where PRI='%1'").arg(code))
            .rows({{"PRI", FieldType::String}}, {{code}});
        QList<QList<platform::Value>> grant;
        if (granted)
            grant.append({code});
        session.sql.on(QStringLiteral("select * from T_L_USERPRI where USERID='0001' and PRI='%1'").arg(code))
            .rows({{"PRI", FieldType::String}}, grant);
    }
};

TEST_F(JSCostTest, BoardShowsTheShopsVisitsAndReloadsEveryMinuteWhileOpen)
{
    twoVisits();
    auto board = open();
    EXPECT_EQ(board->windowTitle(), QStringLiteral("计时项目消费"));
    EXPECT_EQ(Params->GetString(QStringLiteral("ModalType")), QStringLiteral("JSCOST"));
    ASSERT_EQ(board->pData->qry->recordCount(), 2);
    EXPECT_EQ(board->pData->GetFloat(QStringLiteral("COST")), 0.0);
    EXPECT_TRUE(sent(memberSql(QStringLiteral("C1")))) << "the first row's member is selected";
    EXPECT_EQ(board->findChild<QLineEdit *>(QStringLiteral("edtNAME"))->text(), QStringLiteral("王五"));
    EXPECT_TRUE(board->lblLoaded->text().endsWith(QStringLiteral("2026-03-01 10:00:00")))
        << qPrintable(board->lblLoaded->text());

    // Changing the row must change the member as well: C2 has card 8002 and a balance of 300.5.
    toRow(*board, 1);
    EXPECT_EQ(board->pClient->GetStr(QStringLiteral("CODE")), QStringLiteral("8002"));
    EXPECT_EQ(board->findChild<QLineEdit *>(QStringLiteral("edtAMT"))->text(), QStringLiteral("300.5"));

    // One millisecond short of a minute, the load made on opening is still the only one.
    clock.advance(59999);
    EXPECT_EQ(count(BoardSql), 1);
    // Replaced before the last millisecond, so the timed reload meets different data: one row at
    // 45 instead of two rows, which shows that the grid took the new answer.
    answerBoard({{"V2", "C2", "010", 45, At.addSecs(60)}});
    clock.advance(1);
    EXPECT_EQ(count(BoardSql), 2);
    EXPECT_EQ(board->pData->qry->recordCount(), 1);
    EXPECT_EQ(board->pData->GetFloat(QStringLiteral("COST")), 45.0);
    EXPECT_TRUE(board->lblLoaded->text().endsWith(QStringLiteral("2026-03-01 10:01:00")));

    board->close();
    // Two more minutes would bring two more loads if the timer outlived the closing.
    clock.advance(120000);
    EXPECT_EQ(count(BoardSql), 2) << "a closed board stops its refresh";
}

TEST_F(JSCostTest, FilterBarNarrowsTheBoardAndEnterFinds)
{
    session.sql.on(QStringLiteral("SELECT ID,CODE,NAME FROM T_L_GOODS_JS"))
        .rows({{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString}},
            {{"G1", "01", "台球"}, {"G2", "02", "棋牌"}});
    auto board = open();
    // The two goods plus a blank entry at the top make three, so index 2 chosen below is G2, not
    // G1.
    ASSERT_EQ(board->cbxITEM->count(), 3);
    EXPECT_EQ(board->cbxITEM->currentText(), QString()) << "no item chosen at first";
    board->cbxITEM->setCurrentIndex(2);
    board->edtCARDNO->setText(QStringLiteral("0_1"));
    board->edtCODE1->setText(QStringLiteral(" 80 "));
    // The expected text joins all the boxes: the code is trimmed to 80, the underscore of the tag
    // is bracketed, and the name box, left empty, adds no term.
    const QString filtered = QStringLiteral(
        "select * from VIW_T_L_COST_JS_NOW where T_L_SHOP_ID='S1' and CODE like '%80%' and T_L_GOODS_JS_ID ='G2' "
        "and CARDNO like '%0[_]1%' order by BEGINDATE");
    // The casts give the list one element type, since the boxes are of different widget classes.
    for (QWidget *box : {static_cast<QWidget *>(board->edtCODE1), static_cast<QWidget *>(board->edtNAME1),
             static_cast<QWidget *>(board->cbxITEM)}) {
        // Cleared on each pass, so that the count of one belongs to this box's key press.
        session.sql.clearTexts();
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(count(filtered), 1) << qPrintable(box->objectName());
    }
    session.sql.clearTexts();
    QTest::keyClick(board->edtCARDNO, Qt::Key_Return);
    EXPECT_EQ(count(filtered), 0) << "Enter in the tag box does not search";
}

TEST_F(JSCostTest, CheckInInsertsTheVisitThroughThePickerAndTheCardDialog)
{
    struct Case
    {
        const char *why;
        int cardPass;
        const char *cardDialog;
    } const cases[] = {{"card dialog", 0, "TfrmF_CardInput"}, {"card dialog with password", 1, "TfrmF_CardInputPass"}};
    for (const Case &c : cases) {
        // The option decides which card dialog follows the picker: 0 opens TfrmF_CardInput and 1
        // opens TfrmF_CardInputPass.
        AccOpt->Insert(QStringLiteral("JSCostPass"), c.cardPass);
        FormRecorder dialogs({"TfrmF_SelGoods_JS", QString::fromLatin1(c.cardDialog)});
        // Plays the operator's choice in the picker. Two salesmen travel as one comma-separated
        // text, and the quote in the tag must come out doubled in the insert.
        dialogs.whileOpen("TfrmF_SelGoods_JS", [] {
            Params->Insert(QStringLiteral("T_L_GOODS_JS_ID"), QStringLiteral("G1"));
            Params->Insert(QStringLiteral("T_L_YEWUYUAN_ID"), QStringLiteral("Y1,Y2"));
            Params->Insert(QStringLiteral("T_L_YEWUYUAN_NAME"), QStringLiteral("张三,李四"));
            Params->Insert(QStringLiteral("CARDNO"), QStringLiteral("A'07"));
        });
        dialogs.whileOpen(QString::fromLatin1(c.cardDialog),
            [] { Params->Insert(QStringLiteral("T_L_CLIENT_ID"), QStringLiteral("C1")); });
        auto board = open();
        // Opening the board sends statements of its own. With those dropped, positions 0, 1 and 2
        // below are the card read, the insert and the reload.
        session.sql.clearTexts();
        boxes.clear();
        board->btnIn->trigger();
        EXPECT_EQ(dialogs.opened(), QStringList({"TfrmF_SelGoods_JS", QString::fromLatin1(c.cardDialog)})) << c.why;
        // The member's card names the visit should its insert get no answer.
        EXPECT_EQ(session.sql.plainTexts().value(0), QStringLiteral("select CODE from T_L_CLIENT where ID='C1'"))
            << c.why;
        // The visit's ID is a time-ordered one the program made.
        QString insert = session.sql.plainTexts().value(1);
        // The ID differs on each run, so it is swapped for a fixed mark before comparing. An ID
        // not made of upper-case hex groups of 8, 4, 4, 4 and 12 digits stays in place and fails
        // the comparison.
        insert.replace(QRegularExpression(QStringLiteral("^(.*values\\()'[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}'")),
            QStringLiteral("\\1'<ID>'"));
        EXPECT_EQ(insert,
            QStringLiteral("insert into T_L_COST_JS(ID, CREATEUSER, CREATEDATE, T_L_CLIENT_ID, BEGINDATE, "
                           "T_L_GOODS_JS_ID, T_L_SHOP_ID, CARDNO, T_L_YEWUYUAN_ID, T_L_YEWUYUAN_NAME) "
                           "values('<ID>','0001',GETDATE(),'C1',GETDATE(),'G1','S1','A''07','Y1,Y2','张三,李四')"))
            << c.why;
        EXPECT_EQ(session.sql.plainTexts().value(2), BoardSql) << "reloaded after the insert";
        EXPECT_EQ(boxes.last().text, QStringLiteral("会员成功进场！"));
    }
}

TEST_F(JSCostTest, CheckInThatIsLeftOrRefusedInsertsOrAnnouncesNothing)
{
    // One board goes through three check-ins that stop later each time: at the picker, at the card
    // dialog and at the insert.
    auto board = open();
    cancelling(QStringLiteral("TfrmF_SelGoods_JS"));
    // Registered although it must not open, so that an opening would show up in the list of opened
    // forms.
    forms.add(QStringLiteral("TfrmF_CardInput"));
    session.sql.clearTexts();
    board->btnIn->trigger();
    EXPECT_TRUE(forms.opened().isEmpty()) << "no card step without an item";

    // Adding the form again replaces the cancelling answer, so the picker now succeeds and the
    // card dialog is the one that is left.
    forms.add(QStringLiteral("TfrmF_SelGoods_JS"));
    cancelling(QStringLiteral("TfrmF_CardInput"));
    board->btnIn->trigger();
    EXPECT_TRUE(sentStarting(QStringLiteral("insert")).isEmpty());
    EXPECT_EQ(boxes.count(), 0);

    forms.add(QStringLiteral("TfrmF_CardInput"));
    // Matched by its beginning, because the full text contains a newly made ID.
    session.sql.onPattern(QStringLiteral("^insert into T_L_COST_JS")).error(QStringLiteral("违反了 UNIQUE KEY 约束"));
    board->btnIn->trigger();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("违反了 UNIQUE KEY 约束")));
    EXPECT_EQ(boxes.count(), 1) << "a failed check-in is not shown as done";
    // The statements were last cleared before the first press, so this single load belongs to the
    // failed insert; the two abandoned check-ins did not reload.
    EXPECT_EQ(count(BoardSql), 1) << "the board shows whether the visit was booked all the same";
}

// The member's card names the kept visit: a check-in that cannot read it inserts nothing; the
// walk-in customer has no card to read. The visit keeps the tag handed to the customer.
TEST_F(JSCostTest, CheckInReadsTheMembersCardFirst)
{
    struct Case
    {
        const char *why;
        const char *clientId;
        bool readFails;
        bool inserted;
    } const cases[] = {
        {"the member's card cannot be read", "C1", true, false},
        {"the walk-in customer", "-1", false, true},
    };
    for (const Case &c : cases) {
        FormRecorder dialogs({"TfrmF_SelGoods_JS", "TfrmF_CardInput"});
        dialogs.whileOpen("TfrmF_SelGoods_JS", [] {
            Params->Insert(QStringLiteral("T_L_GOODS_JS_ID"), QStringLiteral("G1"));
            Params->Insert(QStringLiteral("CARDNO"), QStringLiteral("A01"));
        });
        const QString clientId = QString::fromLatin1(c.clientId);
        dialogs.whileOpen("TfrmF_CardInput", [clientId] { Params->Insert(QStringLiteral("T_L_CLIENT_ID"), clientId); });
        const QString codeSelect = QStringLiteral("select CODE from T_L_CLIENT where ID='%1'").arg(clientId);
        // Fails a single time, so the error hits the read made by this check-in and does not
        // linger for later ones.
        if (c.readFails)
            session.sql.on(codeSelect).error(QStringLiteral("连接中断")).times(1);
        auto board = open();
        session.sql.clearTexts();
        boxes.clear();
        board->btnIn->trigger();
        // The select is expected for C1 and must be absent for -1, which goes straight to the
        // insert.
        EXPECT_EQ(sent(codeSelect), c.clientId != QLatin1String("-1")) << c.why;
        const QStringList inserts = sentStarting(QStringLiteral("insert into T_L_COST_JS("));
        EXPECT_EQ(inserts.size(), c.inserted ? 1 : 0) << c.why;
        if (c.inserted) {
            EXPECT_TRUE(inserts.value(0).contains(QStringLiteral(",'G1','S1','A01',"))) << qPrintable(inserts.value(0));
        }
        ASSERT_GE(boxes.count(), 1) << c.why;
        // Both cases end in a message, so the text tells them apart: the read failure for C1 and
        // the success for -1.
        EXPECT_EQ(boxes.last().text, c.inserted ? QStringLiteral("会员成功进场！") : ReadFailMsg) << c.why;
    }
}

TEST_F(JSCostTest, CheckOutIsRefusedBeforeAnyPayment)
{
    forms.add(QStringLiteral("TfrmF_CostCash_Sale"));
    {
        auto board = open();
        board->btnOut->trigger();
        EXPECT_EQ(boxes.count(), 0) << "an empty board does nothing";
    }
    twoVisits();
    // Has to follow twoVisits(), whose answer for C2 it replaces with an empty one. V2 then has a
    // charge to pay but no member.
    session.sql.on(memberSql(QStringLiteral("C2"))).rows({{"ID", FieldType::String}}, {});
    auto board = open();
    // The board stands on V1, whose charge of 0 is refused; V2 below passes that check and stops
    // at the member instead.
    board->btnOut->trigger();
    EXPECT_EQ(boxes.last().text, QStringLiteral("待结算金额必须大于0，不能出场，您可以右键取消进场！"));
    toRow(*board, 1);
    board->btnOut->trigger();
    EXPECT_EQ(boxes.last().text, QStringLiteral("会员信息不存在！"));
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_TRUE(forms.opened().isEmpty()) << "the checkout never opened";
}

TEST_F(JSCostTest, CheckOutOnABoardWhoseLoadFailedSaysSoAndLoadsItAgain)
{
    forms.add(QStringLiteral("TfrmF_CostCash_Sale"));
    twoVisits();
    // The opening's load fails; the one the press makes answers.
    session.sql.on(BoardSql).error(QStringLiteral("连接中断")).times(1);
    auto board = open();
    // The row count is 0, just as on a truly empty board. There a press stays silent, while here
    // it must report the failed load and read again.
    ASSERT_EQ(board->pData->qry->recordCount(), 0);
    board->btnOut->trigger();
    EXPECT_EQ(boxes.last().text, QStringLiteral("数据读取失败，请联系管理员！"));
    EXPECT_EQ(board->pData->qry->recordCount(), 2) << "loaded again for the operator to choose";
    EXPECT_TRUE(forms.opened().isEmpty()) << "no visit checked out that he did not choose";
    // Chosen on the board, the visit goes on to its checks.
    board->btnOut->trigger();
    EXPECT_EQ(boxes.last().text, QStringLiteral("待结算金额必须大于0，不能出场，您可以右键取消进场！"));
}

TEST_F(JSCostTest, CheckOutPaysTheChargeAsLoadedSavesOnceAndRunsTheServicesInOrder)
{
    twoVisits();
    // bYun and AccountID set the scene for the message service: A9 is the argument in the select
    // on the message types below.
    AppInfo->Insert(QStringLiteral("bYun"), 1);
    AppInfo->Insert(QStringLiteral("AccountID"), QStringLiteral("A9"));
    // Reports a trade number parameter on the save procedure, which is why the expected exec ends
    // in '',0,0: an empty trade number and two zeros. The coupon probe gets no such answer, so no
    // coupon tail follows.
    session.sql
        .on(QStringLiteral("select 1 from [syscolumns] where id=object_id('PRO_SAVECOSTJS') and name='@TRADENO'"))
        .rows({{"X", FieldType::Integer}}, {{1}});
    // This parameter belongs to another procedure, PRO_SAVECOSTAMT, and must leave the text of the
    // PRO_SAVECOSTJS call unchanged.
    session.sql
        .on(QStringLiteral("select 1 from [syscolumns] where id=object_id('PRO_SAVECOSTAMT') and name='@OSKELCOST'"))
        .rows({{"X", FieldType::Integer}}, {{1}});
    session.sql.on(QStringLiteral("select * from [VI_DAZUDID].dbo.[FUN_T_L_WEIXIN_MSG]('A9') where TYPE='JSXF'"))
        .rows({{"TYPE", FieldType::String}}, {{"JSXF"}});
    // Params is shared and written to again by the payment result, so the values handed to the
    // checkout are copied out while it is open.
    QMap<QString, QString> seen;
    forms.add(QStringLiteral("TfrmF_CostCash_Sale"));
    forms.whileOpen(QStringLiteral("TfrmF_CostCash_Sale"), [&] {
        for (const char *key :
            {"ClientID", "ClientCode", "ClientName", "JF", "AMT", "ClientPassword", "CostAmt", "CallType", "Title"})
            seen[QLatin1String(key)] = Params->GetString(QLatin1String(key));
        // The result goes back through Params in hundredths: 4000 in cash less 950 change leaves
        // the 3050 due, which the exec shows as 40, 9.5 and 30.5.
        CheckoutResult paid;
        paid.ACTUALAMT = 3050;
        paid.CASHCOST = 4000;
        paid.ZHAOLING = 950;
        paid.writeTo(*Params);
    });
    auto board = open();
    toRow(*board, 1);
    // A refresh that would raise the charge comes only with the next load.
    answerBoard({{"V1", "C1", "A01", 0, At}});
    // The new answer no longer holds V2, yet V2 must still be paid at its loaded 30.5. The single
    // record counted at the end then proves that the reload came after the save.
    session.sql.clearTexts();
    board->btnOut->trigger();

    EXPECT_EQ(seen,
        (QMap<QString, QString> {{"ClientID", "C2"}, {"ClientCode", "8002"}, {"ClientName", "赵六"}, {"JF", "120"},
            {"AMT", "300.5"}, {"ClientPassword", "pw"}, {"CostAmt", "30.5"}, {"CallType", "JSXF"},
            {"Title", "【业务：计时项目消费 | 会员：赵六】"}}));
    // The salesman argument after '0001' stays empty although the row carries Y1, and the visit's
    // ID is sent twice.
    const QString exec = QStringLiteral("exec PRO_SAVECOSTJS 'V2','V2','C2','S1','0001','',30.5,'2026-03-01 "
                                        "10:15:30',30.5,0,0,0,40,0,'',0,'',9.5,'',0,0");
    const QStringList texts = session.sql.plainTexts();
    ASSERT_EQ(count(exec), 1) << qPrintable(texts.join('\n'));
    const auto at = [&](const QString &t) { return texts.indexOf(t); };
    // A regular expression has to match a whole list entry here, so the closing .* is needed to
    // cover the rest of the insert.
    const int log = int(texts.indexOf(QRegularExpression(QStringLiteral("insert into T_L_LOG.*"))));
    ASSERT_GE(log, 0) << qPrintable(texts.join('\n'));
    EXPECT_TRUE(texts[log].contains(QStringLiteral("'用户进行了[计时项目消费]操作，会员卡号为：[8002]'")));
    const int weixin = at(QStringLiteral("select * from VIW_PRINT_JSCOST where ISNULL(OPENID,'')<>'' and ID='V2'"));
    // The order is save, log, reload, message. A statement that was not sent has index -1 and
    // fails one of these checks, so they prove presence as well as order.
    EXPECT_LT(at(exec), log);
    EXPECT_LT(log, texts.lastIndexOf(BoardSql));
    EXPECT_LT(texts.lastIndexOf(BoardSql), weixin);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("恭喜，消费成功！"));
    EXPECT_EQ(board->pData->qry->recordCount(), 1) << "the board stays open, reloaded";
}

// The checkout collects and the procedure receives the row's COST as it stands: a charge
// the view computed to the tenth of a fen is not first rounded to the fen.
TEST_F(JSCostTest, CheckOutHandsOnTheRowsOwnCharge)
{
    const struct
    {
        double cost;
        const char *text;
    } cases[] = {{12.345, "12.345"}, {30.5, "30.5"}, {0.125, "0.125"}};
    forms.add(QStringLiteral("TfrmF_CostCash_Sale"));
    QString handed;
    forms.whileOpen(QStringLiteral("TfrmF_CostCash_Sale"), [&] {
        handed = Params->GetString(QStringLiteral("CostAmt"));
        CheckoutResult paid;
        // The payment of 100 hundredths, written as 1, differs from all three charges, so the
        // charge found in the exec can only come from the row.
        paid.ACTUALAMT = 100;
        paid.writeTo(*Params);
    });
    for (const auto &c : cases) {
        // Names the charge in any failure message, since the same checks run for each case.
        SCOPED_TRACE(c.text);
        answerBoard({{"V2", "C2", "010", c.cost, At}});
        answerMember(QStringLiteral("C2"), QStringLiteral("8002"), QStringLiteral("赵六"));
        auto board = open();
        toRow(*board, 0);
        session.sql.clearTexts();
        board->btnOut->trigger();
        EXPECT_EQ(handed, QString::fromLatin1(c.text));
        const QStringList execs = session.sql.plainTexts().filter(QStringLiteral("exec PRO_SAVECOSTJS "));
        ASSERT_EQ(execs.size(), 1);
        EXPECT_TRUE(execs[0].contains(QStringLiteral("'',%1,'2026-03-01 10:15:30'").arg(QString::fromLatin1(c.text))))
            << qPrintable(execs[0]);
    }
}

TEST_F(JSCostTest, FailedSaveKeepsTheVisitOpenAndLogsNothing)
{
    twoVisits();
    forms.add(QStringLiteral("TfrmF_CostCash_Sale"));
    // The checkout itself succeeds here, and the error strikes only when the visit is saved.
    session.sql.onPattern(QStringLiteral("^exec PRO_SAVECOSTJS")).error(QStringLiteral("deadlock"));
    auto board = open();
    toRow(*board, 1);
    session.sql.clearTexts();
    board->btnOut->trigger();
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_EQ(boxes.last().text, QStringLiteral("消费失败，请联系管理员！"));
    EXPECT_TRUE(sentStarting(QStringLiteral("insert into T_L_LOG")).isEmpty());
    // Neither a log row nor a reload may follow a failed save.
    EXPECT_EQ(count(BoardSql), 0);

    // The second press leaves the checkout without paying; the failing exec is still scripted, so
    // the test looks for no exec at all rather than for a message.
    cancelling(QStringLiteral("TfrmF_CostCash_Sale"));
    session.sql.clearTexts();
    board->btnOut->trigger();
    EXPECT_TRUE(sentStarting(QStringLiteral("exec")).isEmpty()) << "a left checkout saves nothing";
}

TEST_F(JSCostTest, CancelNeedsTheRightUnderBothCodesAndTheOperatorsYes)
{
    twoVisits();
    // The condition on ENDDATE limits the delete to a visit without an end date. V1 is the first
    // row, so it is the current one without moving.
    const QString del = QStringLiteral("delete from T_L_COST_JS where ID='V1' and ISNULL(ENDDATE,'')=''");
    struct Case
    {
        const char *why;
        bool costJS;
        bool jsCost;
        MessageButton answer;
        bool deleted;
    } const cases[] = {
        {"refused under the design's code", false, true, MessageButton::Yes, false},
        {"refused under the form's own code", true, false, MessageButton::Yes, false},
        {"granted under both, answered No", true, true, MessageButton::No, false},
        {"granted under both, answered Yes", true, true, MessageButton::Yes, true},
    };
    // One board serves all four cases while the rights change between presses, so they must be
    // looked up at each press; a remembered refusal would spoil the granted cases.
    auto board = open();
    for (const Case &c : cases) {
        allowRight(QStringLiteral("TfrmF_CostJS_DELETE"), c.costJS);
        allowRight(QStringLiteral("TfrmF_JSCost_DELETE"), c.jsCost);
        boxes.clear();
        // An answer is scripted only where the question is expected, because a refused operator
        // must not be asked at all.
        if (c.costJS && c.jsCost)
            boxes.script({c.answer});
        session.sql.clearTexts();
        board->btnDelete->trigger();
        EXPECT_EQ(sent(del), c.deleted) << c.why;
        if (!c.costJS || !c.jsCost) {
            EXPECT_EQ(boxes.last().text, QStringLiteral("您无权限执行此操作！")) << c.why;
        } else {
            EXPECT_EQ(boxes.messages().first().text, QStringLiteral("确定要取消入场操作？")) << c.why;
        }
        if (c.deleted) {
            EXPECT_EQ(boxes.last().text, QStringLiteral("操作成功！"));
            // The statement right after the delete has to be the reload, with nothing in between.
            EXPECT_EQ(session.sql.plainTexts().value(session.sql.plainTexts().indexOf(del) + 1), BoardSql);
        }
    }
}

TEST_F(JSCostTest, RemarkMemberAndTagChangesUpdateTheCurrentVisit)
{
    twoVisits();
    QString remarkShown;
    QString tagShown;
    forms.add(QStringLiteral("TfrmF_Input"));
    forms.whileOpen(QStringLiteral("TfrmF_Input"), [&] {
        // The dialog gets the old remark under the same key in which it returns the new one, so
        // the old text must be read before it is overwritten.
        remarkShown = Params->GetString(QStringLiteral("Text"));
        EXPECT_EQ(Params->GetString(QStringLiteral("Lbl")), QStringLiteral("请输入备注"));
        EXPECT_FALSE(Params->GetBool(QStringLiteral("MustInput")));
        Params->Insert(QStringLiteral("Text"), QStringLiteral("续'台"));
    });
    forms.add(QStringLiteral("TfrmF_CardInput"));
    forms.whileOpen(QStringLiteral("TfrmF_CardInput"),
        [] { Params->Insert(QStringLiteral("T_L_CLIENT_ID"), QStringLiteral("C9")); });
    forms.add(QStringLiteral("TfrmF_ChangeCardNo"));
    forms.whileOpen(QStringLiteral("TfrmF_ChangeCardNo"), [&] {
        tagShown = Params->GetString(QStringLiteral("CARDNO"));
        Params->Insert(QStringLiteral("CARDNO"), QStringLiteral("B12"));
    });
    auto board = open();
    toRow(*board, 1);
    // The cases hold actions of the open board, so they can be built only after it exists. An
    // empty info stands for a command that shows no message.
    struct Case
    {
        QAction *command;
        QString statement;
        QString info;
    } const cases[] = {
        {board->btnRemark, QStringLiteral("update T_L_COST_JS set REMARK='续''台' where ID='V2'"), {}},
        {board->btnChangeClient, QStringLiteral("update T_L_COST_JS set T_L_CLIENT_ID='C9' where ID='V2'"),
            QStringLiteral("更新计时消费会员成功！")},
        {board->btnChangeCardNo, QStringLiteral("UPDATE T_L_COST_JS SET CARDNO='B12' where ID='V2'"), {}},
    };
    for (const Case &c : cases) {
        // Each command reloads the board, so V2 is made current again before the next one;
        // otherwise the ID in the update could be another visit's.
        toRow(*board, 1);
        boxes.clear();
        session.sql.clearTexts();
        c.command->trigger();
        // The update must be the first statement after the press and the reload the second.
        EXPECT_EQ(session.sql.plainTexts().value(0), c.statement);
        EXPECT_EQ(session.sql.plainTexts().value(1), BoardSql) << qPrintable(c.statement);
        EXPECT_EQ(boxes.last().text, c.info) << qPrintable(c.statement);
    }
    // These are the values V2 was loaded with, so the dialogs started from the current visit and
    // not from V1.
    EXPECT_EQ(remarkShown, QStringLiteral("靠窗"));
    EXPECT_EQ(tagShown, QStringLiteral("010"));

    session.sql.onPattern(QStringLiteral("^UPDATE T_L_COST_JS")).error(QStringLiteral("连接已断开"));
    board->btnChangeCardNo->trigger();
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("连接已断开")));
}

TEST_F(JSCostTest, ClearedSalesmanGoesToTheCataloguedUpdateAsTwoEmptyKeys)
{
    twoVisits();
    // The update of the salesman is looked up in a catalogue of procedures. This answer lists the
    // procedure, and the next one names its three parameters in the order in which the call passes
    // them.
    session.sql.on(QStringLiteral("select * from VIW_TBL_SYS_SQL"))
        .rows({{"CODE", FieldType::String}, {"SQLTYPE", FieldType::String}, {"TVPF", FieldType::String}},
            {{"PRO_USR_UPDATE_JS_YEWUYUAN", "P", ""}});
    session.sql.on(QStringLiteral("EXEC PRO_SYS_GetProcInfo 'PRO_USR_UPDATE_JS_YEWUYUAN'"))
        .rows({{"参数名", FieldType::WideString}, {"参数类型", FieldType::WideString}},
            {{"@ID", "nvarchar"}, {"@T_L_YEWUYUAN_ID", "nvarchar"}, {"@T_L_YEWUYUAN_NAME", "nvarchar"}});
    // An ERRCODE of 0 with an empty message stands for success, which fits the check at the end
    // that no message box appeared.
    session.sql.onPattern(QStringLiteral("^exec PRO_USR_UPDATE_JS_YEWUYUAN"))
        .rows({{"ERRCODE", FieldType::Integer}, {"ERRMSG", FieldType::WideString}}, {{0, ""}});
    QString error;
    // Loaded after the answers above are scripted, since it reads them, and before the command
    // that depends on the catalogue.
    ASSERT_TRUE(LoadSysSQLCatalog(error));
    auto board = open();
    toRow(*board, 1);
    session.sql.clearTexts();
    // Armed before the trigger, which does not return while the dialog is open. The salesman shown
    // first, 张三 with key Y1, proves that clearing really removes something.
    RunOnNextModal([](QWidget *dialog) {
        auto *edit = dialog->findChild<controls::ButtonEdit *>(QStringLiteral("edtT_L_YEWUYUAN"));
        EXPECT_EQ(edit->text(), QStringLiteral("张三"));
        EXPECT_EQ(edit->keyValue().toString(), QStringLiteral("Y1"));
        dialog->findChild<QCheckBox *>(QStringLiteral("chkClear"))->click();
        dialog->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    });
    board->btnChangeYWY->trigger();
    const QStringList calls = sentStarting(QStringLiteral("exec PRO_USR_UPDATE_JS_YEWUYUAN"));
    ASSERT_EQ(calls.size(), 1) << qPrintable(session.sql.plainTexts().join('\n'));
    // Both the key and the name go out as empty texts, so the call still has three arguments. The
    // two spaces after the procedure's name are part of the exact text.
    EXPECT_EQ(calls.first(), QStringLiteral("exec PRO_USR_UPDATE_JS_YEWUYUAN  'V2', '', ''"));
    EXPECT_GT(session.sql.plainTexts().lastIndexOf(BoardSql), session.sql.plainTexts().indexOf(calls.first()))
        << "reloaded after the update";
    EXPECT_EQ(boxes.count(), 0);
}

} // namespace
