/*
 * Plays a timed visit from the main window's button through check-in, the growing charge and the
 * checkout, with the real dialogs on scripted SQL. The dialogs are modal and nested, so a test
 * queues the callback for the next dialog before it triggers the action that opens it. answerBoard
 * sets what the next board query returns, and a test clock fires the refresh without waiting. The
 * outcome is read from the SQL texts, the message boxes and the board's data set.
 */
#include "controls/GridView.h"
#include "dictionary/DictionaryForms.h"
#include "foundation/DBProbe.h"
#include "payments/F_CostCash_Sale.h"
#include "payments/PaymentsForms.h"
#include "sales/F_JSCost.h"
#include "sales/F_SelGoods_JS.h"
#include "sales/SalesForms.h"
#include "tests/support/ColumnProbe.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/SignedInMain.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

using platform::FieldType;

namespace {

// The answer is tied to this exact text, shop filter and ordering included; a board query worded
// otherwise would not get these rows.
const QString Board = QStringLiteral("select * from VIW_T_L_COST_JS_NOW where T_L_SHOP_ID='S1' order by BEGINDATE");
const QString Module = QStringLiteral("VIW_T_L_COST_JS_NOW");

// The timed board opened from the main window's button, with the real item picker and
// checkout; the card dialog is stood in for.
class TimedScenarioTest : public SignedInMain
{
protected:
    // The base class goes first, since the SQL double, the form recorder and the message recorder
    // used here belong to its set-up.
    void SetUp() override
    {
        SignedInMain::SetUp();
        RegisterDictionaryForms();
        RegisterPaymentsForms();
        RegisterSalesForms();
        // Hands the board a pointer to the test's clock, so refreshes happen when the test
        // advances it. TearDown takes the pointer back before the clock is destroyed.
        SetJSCostClock(&clock);
        forms.add(QStringLiteral("TfrmF_CardInput"));
        // Acts as a card being read: the member C1 is in Params when the card dialog returns.
        forms.whileOpen(QStringLiteral("TfrmF_CardInput"),
            [] { Params->Insert(QStringLiteral("T_L_CLIENT_ID"), QStringLiteral("C1")); });
        // G1 comes first, and the check-in test confirms the picker without choosing an item, so
        // its insert names G1.
        sql.on(QStringLiteral("select * from T_L_GOODS_JS where isnull(ISSTOP,0)=0"))
            .rows({{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString}},
                {{"G1", "01", "台球"}, {"G2", "02", "棋牌"}});
        sql.on(QStringLiteral("select * from T_L_CLIENT where ID='C1'"))
            .rows({{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString},
                      {"JF", FieldType::Float}, {"AMT", FieldType::Float}, {"Password", FieldType::String},
                      {"T_L_CLIENTLEVEL_NAME", FieldType::WideString}, {"T_L_SHOP_NAME", FieldType::WideString}},
                {{"C1", "8001", "王五", 120.0, 300.5, "", "金卡", "总店"}});
    }
    void TearDown() override
    {
        SetJSCostClock(nullptr);
        SignedInMain::TearDown();
    }
    // Hides the base class's start() and adds the board's dictionary answers, which must be in
    // place before a board opens.
    void start()
    {
        SignedInMain::start();
        columns();
    }
    // The board's column dictionary with every column styled visible.
    void columns()
    {
        DictionaryFixture::setDictionaryNames(AppInfo);
        const QList<std::pair<const char *, const char *>> cols {{"CARDNO", "手牌/桌台"}, {"CODE", "卡号"},
            {"NAME", "姓名"}, {"GOODSNAME", "计时项目"}, {"BEGINDATE", "进场时间"}, {"NOWDATE", "计算时间"},
            {"COST", "待结算金额"}, {"T_L_YEWUYUAN_NAME", "业务员"}, {"REMARK", "备注"}};
        QList<QList<platform::Value>> dict;
        QList<QList<platform::Value>> styles;
        int seq = 0;
        for (const auto &[col, lbl] : cols) {
            // The type follows from the column name: BEGINDATE and NOWDATE become DATETIME with
            // width 140, the others STR(50) with width 90.
            const bool date = QByteArray(col).endsWith("DATE");
            dict.append({Module, col, QString::fromUtf8(lbl), date ? "DATETIME" : "STR(50)"});
            ++seq;
            // The running number serves as the style's ID and as its position, so the columns
            // appear in the order of the list, from 1 for CARDNO to 9 for REMARK.
            styles.append({QString::number(seq), Module, col, QString::fromUtf8(lbl), date ? 140 : 90, 0, seq, 0, 0});
        }
        sql.on(DictionaryFixture::ColumnsSQL(Module))
            .rows({{"MOD", FieldType::WideString}, {"COL", FieldType::WideString}, {"LBL", FieldType::WideString},
                      {"TYPE", FieldType::WideString}},
                dict);
        sql.on(DictionaryFixture::StyleSQL(Module))
            .rows({{"ID", FieldType::WideString}, {"MOD", FieldType::WideString}, {"COL", FieldType::WideString},
                      {"LBL", FieldType::WideString}, {"WIDTH", FieldType::Integer}, {"HIDE", FieldType::Integer},
                      {"SEQ", FieldType::Integer}, {"FIX", FieldType::Integer}, {"FINDFIELD", FieldType::Integer}},
                styles);
    }
    // Scripts one visit V1 of member C1 that began at 9:00. Calling it again replaces the answer,
    // but an open board shows the change only after its next query.
    void answerBoard(double cost, const QDateTime &nowDate)
    {
        sql.on(Board).rows(
            {{"ID", FieldType::String}, {"T_L_CLIENT_ID", FieldType::String}, {"CODE", FieldType::String},
                {"NAME", FieldType::WideString}, {"GOODSNAME", FieldType::WideString}, {"CARDNO", FieldType::String},
                {"BEGINDATE", FieldType::DateTime}, {"NOWDATE", FieldType::DateTime}, {"COST", FieldType::Float},
                {"T_L_YEWUYUAN_NAME", FieldType::WideString}, {"REMARK", FieldType::WideString}},
            {{"V1", "C1", "8001", "王五", "台球", "A01", QDateTime(QDate(2026, 3, 1), QTime(9, 0)), nowDate, cost,
                "张三", ""}});
    }
};

// One visit from an empty board to the saved payment, with the three dialogs nested inside the
// callback for the board.
TEST_F(TimedScenarioTest, CheckInShowsTheVisitTheChargeRunsUpAndCashCheckOutSavesIt)
{
    start();
    // A failed ASSERT inside the callback ends the callback alone. This flag, set in its last
    // step, shows that it ran to the end.
    bool done = false;
    RunOnNextModal([&](QWidget *dialog) {
        auto *board = qobject_cast<TfrmF_JSCost *>(dialog);
        ASSERT_TRUE(board);
        // No board answer has been scripted yet, so the board opens without a visit.
        EXPECT_EQ(board->pData->qry->recordCount(), 0);

        // Check-in: the billiard table, tag A01, no salesman.
        answerBoard(0, QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
        // Queued before the check-in is triggered, because that call blocks until the picker
        // closes. The board's new answer is scripted beforehand too, as the board queries again
        // after the insert.
        RunOnNextModal([](QWidget *picker) {
            auto *p = qobject_cast<TfrmF_SelGoods_JS *>(picker);
            ASSERT_TRUE(p);
            p->edtCARDNO->setText(QStringLiteral("A01"));
            p->btnOK->click();
        });
        board->btnIn->trigger();
        // Under a time-ordered ID of the program's.
        const QRegularExpression insert(QLatin1Char('^')
            + QRegularExpression::escape(QStringLiteral("insert into T_L_COST_JS(ID, CREATEUSER, CREATEDATE, "
                                                        "T_L_CLIENT_ID, BEGINDATE, T_L_GOODS_JS_ID, T_L_SHOP_ID, "
                                                        "CARDNO, T_L_YEWUYUAN_ID, T_L_YEWUYUAN_NAME) values('"))
            + QStringLiteral("[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}")
            + QRegularExpression::escape(QStringLiteral("','-1',GETDATE(),'C1',GETDATE(),'G1','S1','A01','','')"))
            + QLatin1Char('$'));
        // The ID differs from run to run, so a pattern checks its form and the rest of the
        // statement literally. Exactly one insert may match.
        EXPECT_EQ(sql.plainTexts().filter(insert).size(), 1) << qPrintable(sql.plainTexts().join('\n'));
        EXPECT_EQ(boxes.last().text, QStringLiteral("会员成功进场！"));
        ASSERT_EQ(board->pData->qry->recordCount(), 1) << "the board shows the visit";
        EXPECT_EQ(board->pData->GetFloat(QStringLiteral("COST")), 0.0);

        // An hour later by the database's rule: the next refresh brings the charge.
        answerBoard(30, QDateTime(QDate(2026, 3, 1), QTime(10, 1)));
        // Advancing by one refresh interval makes the board query again, and the charge goes from
        // 0 to 30.
        clock.advance(TfrmF_JSCost::RefreshMs);
        EXPECT_EQ(board->pData->GetFloat(QStringLiteral("COST")), 30.0);

        // The checkout opens with the board's charge of 30. The card is switched off and 50 is
        // paid in cash.
        RunOnNextModal([](QWidget *checkout) {
            auto *c = qobject_cast<TfrmF_CostCash_Sale *>(checkout);
            ASSERT_TRUE(c);
            EXPECT_EQ(c->edtCOSTAMT->text(), QStringLiteral("30"));
            c->SetChkEnable(Tender::Card, 0);
            c->SetChkEnable(Tender::Cash, 1);
            c->row(Tender::Cash).amount->setText(QStringLiteral("50"));
            c->btnOk->click();
        });
        sql.clearTexts();
        board->btnOut->trigger();
        // The statement carries the charge 30, the board's calculation time 10:01, the 50 paid in
        // cash and, at the end, the change: 50 - 30 = 20.
        EXPECT_TRUE(sent(QStringLiteral("exec PRO_SAVECOSTJS 'V1','V1','C1','S1','-1','',30,'2026-03-01 "
                                        "10:01:00',30,0,0,0,50,0,'',0,'',20")))
            << qPrintable(sql.plainTexts().join('\n'));
        EXPECT_EQ(boxes.last().text, QStringLiteral("恭喜，消费成功！"));
        // Closes the board, or the trigger that opened it from the main window would not return.
        board->btnExit->trigger();
        done = true;
    });
    main->findChild<QAction *>(QStringLiteral("btnJSCOST2"))->trigger();
    EXPECT_TRUE(done);
}

// The visit's procedure takes no relay amount, and the order number with the wallets'
// amounts only when it has @TRADENO: the checkout offers no tender whose money the save
// would drop. The next checkout of another caller offers every tender again.
TEST_F(TimedScenarioTest, CheckOutOffersOnlyTheTendersItsProcedureSaves)
{
    start();
    answerBoard(30, QDateTime(QDate(2026, 3, 1), QTime(10, 1)));
    // The two expected statements are alike up to the last three values, '',0,0, which are sent
    // only when the procedure has @TRADENO.
    const struct
    {
        bool trade; // PRO_SAVECOSTJS has @TRADENO
        const char *saved;
    } cases[] = {
        {true,
            "exec PRO_SAVECOSTJS 'V1','V1','C1','S1','-1','',30,'2026-03-01 10:01:00',30,0,0,0,30,0,'',0,'',0,'',0,0"},
        {false, "exec PRO_SAVECOSTJS 'V1','V1','C1','S1','-1','',30,'2026-03-01 10:01:00',30,0,0,0,30,0,'',0,'',0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.trade ? "with @TRADENO" : "without @TRADENO");
        ForgetProbes(); // another database each time
        // A probe that returns a row means the parameter exists; an answer with the column but no
        // row means it does not.
        if (c.trade)
            sql.on(probeSql(QStringLiteral("PRO_SAVECOSTJS"), QStringLiteral("@TRADENO")))
                .rows({{"COLUMN1", FieldType::Integer}}, {{1}});
        else
            sql.on(probeSql(QStringLiteral("PRO_SAVECOSTJS"), QStringLiteral("@TRADENO")))
                .rows({{"COLUMN1", FieldType::Integer}});
        bool checkedOut = false;
        RunOnNextModal([&](QWidget *dialog) {
            auto *board = qobject_cast<TfrmF_JSCost *>(dialog);
            ASSERT_TRUE(board);
            // Queued inside the board's callback, so it is the checkout and not the board that
            // receives it.
            RunOnNextModal([&](QWidget *checkout) {
                auto *co = qobject_cast<TfrmF_CostCash_Sale *>(checkout);
                ASSERT_TRUE(co);
                // Off in both cases, because the procedure takes no amount for this tender whether
                // or not it has @TRADENO.
                EXPECT_FALSE(co->row(Tender::Oskel).img->isEnabled());
                // The two wallets follow the probe: on with @TRADENO, off without it.
                EXPECT_EQ(co->row(Tender::Alipay).img->isEnabled(), c.trade);
                EXPECT_EQ(co->row(Tender::WeiXin).img->isEnabled(), c.trade);
                // A click on a tender that is off selects nothing.
                co->row(Tender::Oskel).img->click();
                EXPECT_FALSE(co->model().state(Tender::Oskel).selected);
                // No amount is typed here. The expected statements carry 30 in the cash position,
                // equal to the charge, and so a change of 0.
                co->SetChkEnable(Tender::Card, 0);
                co->SetChkEnable(Tender::Cash, 1);
                co->btnOk->click();
            });
            sql.clearTexts();
            board->btnOut->trigger();
            EXPECT_TRUE(sent(QString::fromUtf8(c.saved))) << qPrintable(sql.plainTexts().join('\n'));
            board->btnExit->trigger();
            checkedOut = true;
        });
        main->findChild<QAction *>(QStringLiteral("btnJSCOST2"))->trigger();
        EXPECT_TRUE(checkedOut);
        // The restrictions travel through the shared Params, so they must be cleared after the
        // checkout or another caller's checkout would lose the same tenders.
        EXPECT_FALSE(Params->GetBool(QStringLiteral("CheckoutNoRelay")));
        EXPECT_FALSE(Params->GetBool(QStringLiteral("CheckoutNoTrade")));
    }
}

TEST_F(TimedScenarioTest, ScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    start();
    answerBoard(30, QDateTime(QDate(2026, 3, 1), QTime(10, 1)));
    // Built on the stack and shown without a modal loop, so the test keeps control; the form is
    // told not to release itself.
    TfrmF_JSCost board;
    board.setReleasedByCaller(true);
    board.show();
    // Lets the event loop lay out and paint the board before it is grabbed.
    QTest::qWait(300);
    ASSERT_TRUE(board.grab().save(target));
}

} // namespace
