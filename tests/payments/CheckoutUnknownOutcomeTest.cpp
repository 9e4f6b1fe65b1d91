// The outcomes of a kept order that the checkouts must settle without charging twice or
// handing back figures nobody was shown: a paid order found while other tenders hold
// money, a query answered without an answer, a cancel after the money was recorded, and
// the tabbed checkouts; the real checkouts opened by class name against the gateway peer.
#include "payments/CostCashTabs.h"
#include "tests/payments/CheckoutGatewayFixture.h"
#include "tests/support/TypeText.h"

#include <QCheckBox>
#include <QTabWidget>

#include <atomic>

using namespace checkout_gateway;

namespace {

// Drives the real checkout dialogs into a payment whose outcome stays unknown, then acts on them
// again and checks four things: the texts shown, the calls the gateway got, the rows inserted and
// the figures left in Params. The usual path is to note the coming order number, script
// unknownInWindow, scan, clear the recorded calls and boxes, install the second script, act, and
// compare after the dialog has closed. The gateway, SQL texts, message boxes and Params outlive a
// table case, so the loops clear what they go on to count. The small helpers here hide how the two
// wallets differ in call names, amounts and answers.
class CheckoutUnknownOutcomeTest : public CheckoutGatewayTest
{
protected:
    // Adds to the session after the base set-up has run. sysobjects is SQL Server's catalogue of
    // objects, so answering the probe with one row holding 1 tells the checkout that both wallet
    // tables exist.
    void SetUp() override
    {
        CheckoutGatewayTest::SetUp();
        // The tabbed checkouts show both wallet tabs.
        for (const char *table : {"T_L_ALIPAY", "T_L_WXPAY"})
            session.sql.on(QLatin1String("select 1 from [sysobjects] where name='") + QLatin1String(table) + "'")
                .rows({{"COLUMN1", platform::FieldType::Integer}}, {{1}});
    }

    // These are the call names as the gateway script sees them in call.name and as calls() lists
    // them in front of the order number, so they serve both to choose an answer and to count
    // requests.
    static QString queryName(Tender w) { return w == Tender::Alipay ? QStringLiteral("query") : "orderquery"; }
    static QString payName(Tender w) { return w == Tender::Alipay ? QStringLiteral("pay") : "micropay"; }
    static Tender other(Tender w) { return w == Tender::Alipay ? Tender::WeiXin : Tender::Alipay; }
    // Echoes the order number of the call being answered, so the answer fits whichever order the
    // checkout asks about. The amount must have two decimals, because the WeChat Pay branch turns
    // it into fen by dropping the point.
    static HttpPeerAnswer paid(Tender w, const Call &call, const char *yuan = "30.00")
    {
        // Alipay gets the yuan text as it stands. For WeChat Pay "30.00" becomes "3000" and
        // "20.00" becomes "2000"; a text such as "30.0" would become "300", a tenth of the amount.
        return w == Tender::Alipay ? alipayPaid("alipay_trade_query_response", call.tradeNo, yuan)
                                   : wxQueried("SUCCESS", call.tradeNo, QByteArray(yuan).replace(".", "").constData());
    }
    // Types the amount into the tender's box, choosing the tender first when it is not.
    static void type(TfrmF_CostCash_Sale *co, Tender t, const char *amount)
    {
        // A click on the image toggles the tender, so one that is already selected must not be
        // clicked: that would deselect it before the amount is typed.
        if (!co->model().state(t).selected)
            co->row(t).img->click();
        // The old content is selected so that the first key replaces it instead of adding to it.
        // Real key presses are used because QLineEdit emits textEdited for them but not for
        // setText.
        QLineEdit *box = co->row(t).amount;
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, amount);
    }
    // Picks the insert statements into the log tables out of the SQL sent since the last
    // clearTexts. The pattern is anchored at the start, so a select or update that names such a
    // table is not counted.
    QStringList recorded() const
    {
        return session.sql.plainTexts().filter(QRegularExpression(QStringLiteral("^insert into T_L_")));
    }
    // Builds the whole notice for an exact comparison. The amount is passed as the dialog prints
    // it, "30" and not "30.00".
    static QString paidNotice(const QString &tradeNo, const char *yuan)
    {
        return QStringLiteral("上一笔支付已确认成功（订单号：") + tradeNo + QStringLiteral("），已收款")
            + QLatin1String(yuan) + QStringLiteral("元，请核对找零后再确定！");
    }
};

} // namespace

// The kept order is found paid at OK or at a scan in the other wallet while cash, a bank
// card or another tender holds money: the checkout stays open with the wallet holding what
// it took and the change recomputed, and says so; the next OK hands back what is shown.
// With nothing else typed it closes at once.
TEST_F(CheckoutUnknownOutcomeTest, AKeptOrderFoundPaidNeverClosesOnFiguresNobodySaw)
{
    // The two callbacks run at different moments: typed before the kept order is settled, before
    // between the settlement and the next OK. The latter may be null, and is tested before it is
    // called.
    struct Case
    {
        const char *why;
        bool ok; // settled by OK (the wallet unticked first); else by a scan in the other wallet
        std::function<void(TfrmF_CostCash_Sale *)> typed;
        bool notice; // stays open with the paid notice
        // Text in yuan, read before the callback for the next OK runs. With 30 due, 30 found paid
        // and a 50 note, it is 30 + 50 - 30 = "50".
        const char *changeShown; // the change hint after the settlement
        std::function<void(TfrmF_CostCash_Sale *)> before; // before the next OK
        // What the result must hold after the last OK, in fen, so 5000 is 50 yuan. In the bank
        // card cases the card is deselected before that OK, which is why bank and change are 0
        // although the hint showed 30 or 10.
        Fen cash, bank, change;
    } cases[] = {
        {"OK, a 50 note", true, [](auto *co) { type(co, Tender::Cash, "50"); }, true, "50", nullptr, 5000, 0, 5000},
        {"OK, exact cash", true, [](auto *co) { type(co, Tender::Cash, "30"); }, true, "30", nullptr, 3000, 0, 3000},
        {"OK, a bank card", true, [](auto *co) { type(co, Tender::Bank, "30"); }, true, "30",
            [](auto *co) { co->row(Tender::Bank).img->click(); }, 0, 0, 0},
        {"OK, nothing else", true, [](auto *) {}, false, "0", nullptr, 0, 0, 0},
        {"other wallet, 10 in cash", false, [](auto *co) { type(co, Tender::Cash, "10"); }, true, "10", nullptr, 1000,
            0, 1000},
        {"other wallet, 10 by bank card", false, [](auto *co) { type(co, Tender::Bank, "10"); }, true, "10",
            [](auto *co) { co->row(Tender::Bank).img->click(); }, 0, 0, 0},
        {"other wallet alone", false, [](auto *) {}, false, "0", nullptr, 0, 0, 0},
    };
    // The seven cases run once for each wallet as the keeper of the unknown order, which makes
    // fourteen checkouts.
    for (Tender wallet : {Tender::Alipay, Tender::WeiXin}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(wallet == Tender::Alipay ? "Alipay: " : "WeChat Pay: ") + c.why);
            // Requests and SQL texts pile up across cases; without these two calls the exact list
            // of calls and the single row expected below would include those of the previous case.
            gateway.clearRequests();
            session.sql.clearTexts();
            // Read before the checkout opens, because the scan inside it is expected to use this
            // number for its order.
            const QString first = number(g_tradeNoDigits);
            script(unknownInWindow);
            QString walletShown, changeShown, changeAtOk;
            QStringList shownBoxes;
            const int result = checkout([&](TfrmF_CostCash_Sale *co) {
                scan(co, wallet, "28001");
                ASSERT_TRUE(co->unknownPayment());
                // In the OK cases the wallet is deselected first, so OK is pressed for the other
                // tenders while the unknown order is still kept. In the scan cases it stays
                // selected and the other wallet's scan starts the settlement.
                if (c.ok)
                    co->row(wallet).img->click();
                c.typed(co);
                // Drops the calls and boxes of the first scan, so that what is compared later
                // comes from the settlement onwards.
                gateway.clearRequests();
                boxes.clear();
                // Answers whatever call arrives as a paid query. A new order would therefore not
                // be stopped here; the comparison of calls() after the checkout is what catches
                // it.
                script([&](const Call &call) { return paid(wallet, call); });
                if (c.ok)
                    co->btnOk->click();
                else
                    scan(co, other(wallet), "13001");
                // Copied at once, so that a box raised by the later OK cannot mix with those of
                // the settlement.
                for (const auto &m : boxes.messages())
                    shownBoxes << m.text;
                // With no other tender in play the settlement has already closed the checkout.
                // There is no second OK to press then, and the strings below stay empty, which is
                // why they are compared for the notice cases alone.
                if (!co->isVisible())
                    return;
                walletShown = co->row(wallet).amount->text();
                changeShown = co->lblZhaoLing->toolTip();
                // The scan in the other wallet served to trigger the query; it must not have taken
                // an amount for itself.
                EXPECT_TRUE(co->row(other(wallet)).amount->text().isEmpty());
                if (c.before)
                    c.before(co);
                // Read again because deselecting the bank card changes the hint, for example from
                // "30" to "0". This later value is the one the cashier sees when pressing OK, so
                // it is the one the result must match.
                changeAtOk = co->lblZhaoLing->toolTip();
                co->btnOk->click();
            });
            EXPECT_EQ(result, mrOk);
            // The list also spans the second OK, so this proves as well that pressing OK again
            // does not ask the gateway once more.
            EXPECT_EQ(calls(), QStringList {queryName(wallet) + QLatin1Char(' ') + first})
                << "one query of the kept order, no new order";
            if (c.notice) {
                EXPECT_EQ(shownBoxes, QStringList {paidNotice(first, "30")});
                EXPECT_EQ(s(walletShown), "30");
                EXPECT_EQ(s(changeShown), c.changeShown);
            } else {
                EXPECT_TRUE(shownBoxes.isEmpty()) << s(shownBoxes.join('\n'));
            }
            const QStringList rows = recorded();
            // Has to be an ASSERT, since rows[0] is read next. One row means that neither the
            // settlement nor the later OK recorded the payment twice.
            ASSERT_EQ(rows.size(), 1);
            EXPECT_TRUE(rows[0].contains(QuotedStr(first)));
            // The two log tables take the amount differently: Alipay's as quoted text with
            // decimals, WeChat Pay's as a bare number between commas.
            EXPECT_TRUE(rows[0].contains(wallet == Tender::Alipay ? QStringLiteral("'30.00'") : QStringLiteral(",30,")))
                << s(rows[0]);
            const CheckoutResult r = CheckoutResult::readFrom(*Params);
            EXPECT_EQ(r.TRADENO, first);
            EXPECT_EQ(wallet == Tender::Alipay ? r.ALIPAYCOST : r.WXPAYCOST, 3000);
            EXPECT_EQ(wallet == Tender::Alipay ? r.WXPAYCOST : r.ALIPAYCOST, 0);
            EXPECT_EQ(r.CASHCOST, c.cash);
            EXPECT_EQ(r.BANKCOST, c.bank);
            EXPECT_EQ(r.ZHAOLING, c.change);
            // Without the notice nothing was read from the dialog, so changeAtOk is empty and
            // there is nothing to compare.
            if (c.notice) {
                EXPECT_EQ(FenToText(r.ZHAOLING), changeAtOk) << "handed back as shown";
            }
        }
    }
}

// A query that answers without saying paid, waiting or not paid leaves the payment
// unknown: the window asks again until its minute is over and ends "支付结果未知", the
// checkout keeps the order, and the customer's next scan sends no second order.
TEST_F(CheckoutUnknownOutcomeTest, AQueryWithoutAnAnswerLeavesThePaymentUnknown)
{
    // Builds a query answer that is well formed but carries a code and sub_code of the caller's
    // choice; the other members stay fixed, so these two alone tell the Alipay code cases apart.
    const auto alipayCode = [](const char *code, const char *subCode) {
        return alipay("alipay_trade_query_response",
            {{"code", code}, {"msg", "Business Failed"}, {"sub_code", subCode}, {"sub_msg", "服务暂不可用"}});
    };
    struct Case
    {
        const char *why;
        Tender wallet;
        // The same answer is given to each query of the case, both those within the first scan's
        // window and the one caused by the second scan.
        HttpPeerAnswer query;
    } cases[] = {
        {"Alipay 20000", Tender::Alipay, alipayCode("20000", "isp.unknow-error")},
        {"Alipay 10003", Tender::Alipay, alipayCode("10003", "")},
        {"Alipay 40004, another sub_code", Tender::Alipay, alipayCode("40004", "ACQ.SYSTEM_ERROR")},
        {"Alipay 40002, another sub_code", Tender::Alipay, alipayCode("40002", "isv.missing-app-id")},
        {"Alipay, no response member", Tender::Alipay, HttpPeerAnswer::json(R"({"sign":"c2lnbg=="})")},
        {"Alipay, HTTP 500", Tender::Alipay, HttpPeerAnswer::error(500)},
        {"Alipay, unreadable body", Tender::Alipay, HttpPeerAnswer::text("<html>busy</html>", "text/html")},
        {"WeChat Pay return_code FAIL", Tender::WeiXin, wx({{"return_code", "FAIL"}, {"return_msg", "系统繁忙"}})},
        {"WeChat Pay return_code other", Tender::WeiXin, wx({{"return_code", "BUSY"}})},
        {"WeChat Pay another err_code", Tender::WeiXin,
            wx({{"return_code", "SUCCESS"}, {"result_code", "FAIL"}, {"err_code", "INVALID_REQUEST"},
                {"err_code_des", "参数错误"}})},
        {"WeChat Pay empty trade_state", Tender::WeiXin,
            wx({{"return_code", "SUCCESS"}, {"result_code", "SUCCESS"}, {"trade_state", ""}})},
        {"WeChat Pay, HTTP 500", Tender::WeiXin, HttpPeerAnswer::error(500)},
        {"WeChat Pay, unreadable body", Tender::WeiXin, HttpPeerAnswer::text("<html>busy</html>", "text/html")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        gateway.clearRequests();
        session.sql.clearTexts();
        boxes.clear();
        // The log is emptied for each case, so that the search below finds a line written by this
        // case.
        session.dir.writeFile(QStringLiteral("ErrorLog.txt"), QByteArray());
        const QString first = number(g_tradeNoDigits);
        // The payment call loses its connection, so the checkout cannot tell whether the customer
        // was charged and has to query. Any other call gets the unhelpful answer of the case.
        script([&](const Call &call) {
            return call.name == payName(c.wallet) ? HttpPeerAnswer::connectionReset() : c.query;
        });
        checkout([&](TfrmF_CostCash_Sale *co) {
            scan(co, c.wallet, "28001");
            EXPECT_TRUE(Params->GetBool(QStringLiteral("PayResultUnknown")));
            ASSERT_TRUE(co->unknownPayment());
            EXPECT_EQ(co->unknownPayment()->tradeNo, first);
            // More than one query shows that a single unusable answer did not end the window,
            // neither as a failure nor as a success.
            EXPECT_GT(count(queryName(c.wallet)), 1) << "asked again";
            EXPECT_TRUE(errorLog().contains(QStringLiteral("支付结果未知（订单号：") + first)) << s(errorLog());
            // The first scan may have raised boxes of its own; the exact comparison below is about
            // the second scan.
            boxes.clear();
            // A different payment code, as from a customer who tries again. The kept order must be
            // asked about first, and as its answer is still unusable, the code must not be
            // charged.
            scan(co, c.wallet, "28002");
            EXPECT_TRUE(co->isVisible());
            EXPECT_EQ(warningBoxes(),
                QStringList {QStringLiteral("上一笔支付结果未知（订单号：") + first
                    + QStringLiteral("），请稍后再试或到支付记录中查询！")});
        });
        // Requests are not cleared between the two scans, so a count of one covers both: the first
        // scan sent the order and the second sent none.
        EXPECT_EQ(count(payName(c.wallet) + QLatin1Char(' ')), 1) << "no second order";
        EXPECT_TRUE(recorded().isEmpty());
    }
}

// A kept order found paid for 20 of the 30 due is recorded; 取消, Esc and the close box
// ask before the checkout drops it, and Cancel keeps the checkout open.
TEST_F(CheckoutUnknownOutcomeTest, ClosingAfterAKeptOrderWasFoundPaidAsksFirst)
{
    struct Case
    {
        const char *why;
        // Called twice per case, once with the question answered by Cancel and once by OK, so it
        // must work on a checkout that has already refused to close.
        std::function<void(TfrmF_CostCash_Sale *)> close;
    } cases[] = {
        {"取消", [](TfrmF_CostCash_Sale *co) { co->btnCancel->click(); }},
        {"Esc", [](TfrmF_CostCash_Sale *co) { QTest::keyClick(co->row(Tender::Cash).amount, Qt::Key_Escape); }},
        {"the close box", [](TfrmF_CostCash_Sale *co) { co->close(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        session.sql.clearTexts();
        const QString first = number(g_tradeNoDigits);
        script(unknownInWindow);
        // Put together before the checkout runs, from the predicted order number and the 20 yuan
        // that the second script will report as paid.
        const QString question = QStringLiteral("已收款20元（订单号：") + first
            + QStringLiteral("），取消结账后此笔收款不会计入单据，确定取消？");
        const int result = checkout([&](TfrmF_CostCash_Sale *co) {
            scan(co, Tender::Alipay, "28001");
            // Reports 20.00 for an order of 30. The second scan thus finds the kept order paid but
            // short, and the checkout stays open with money already recorded, the state in which
            // closing has to ask.
            script([&](const Call &call) { return paid(Tender::Alipay, call, "20.00"); });
            boxes.clear();
            scan(co, Tender::Alipay, "28002");
            ASSERT_TRUE(co->isVisible());
            EXPECT_EQ(warningBoxes(), QStringList {QStringLiteral("支付金额不能小于应付金额！")});
            boxes.clear();
            // The reply is queued before the close, because the question is raised and answered
            // inside c.close.
            boxes.script({MessageButton::Cancel});
            c.close(co);
            EXPECT_TRUE(co->isVisible()) << "Cancel keeps the checkout open";
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.last().buttons, platform::OkCancel);
            EXPECT_EQ(s(boxes.last().caption), "提示");
            EXPECT_EQ(s(boxes.last().text), s(question));
            // A second reply is needed because the first was used up: the question has to come
            // again on the next attempt to close, and this time OK lets the checkout go.
            boxes.script({MessageButton::Ok});
            c.close(co);
            EXPECT_FALSE(co->isVisible());
        });
        EXPECT_EQ(result, mrCancel);
        // Counted after both attempts to close: the one insert made when the order was found paid
        // is there, and closing added no other.
        EXPECT_EQ(recorded().size(), 1) << "the payment stays in the records";
    }
}

// While the checkout asks the gateway about a kept order, the bottom panel says so and the
// wait cursor shows; both are there before the query reaches the gateway.
TEST_F(CheckoutUnknownOutcomeTest, TheCheckoutShowsItIsQueryingBeforeTheQueryGoes)
{
    script(unknownInWindow);
    // This flag and the mutex carry what the checkout shows over to the gateway script and back,
    // so the test does not depend on both running in the same thread.
    std::atomic<bool> waitCursorAtQuery = false;
    QMutex seenMutex;
    QString paintedAtQuery;
    QString painted;
    checkout([&](TfrmF_CostCash_Sale *co) {
        scan(co, Tender::Alipay, "28001");
        // Notes the label's text at the moment it is painted. Reading the text directly would
        // prove less: setText only schedules a repaint, and a checkout blocked in a request would
        // not get round to it.
        struct PaintProbe : QObject
        {
            QLabel *label;
            QMutex *mutex;
            QString *painted;
            bool eventFilter(QObject *o, QEvent *e) override
            {
                if (o == label && e->type() == QEvent::Paint) {
                    QMutexLocker locker(mutex);
                    *painted = label->text();
                }
                // Returning false passes the event on, so the label is still painted as usual.
                return false;
            }
        } probe;
        // The pointers have no initial values and must be set before the filter is installed, as
        // the filter uses them from its first event on.
        probe.label = co->lblQuerying;
        probe.mutex = &seenMutex;
        probe.painted = &painted;
        co->lblQuerying->installEventFilter(&probe);
        script([&](const Call &) {
            // The checkout waits in the request: what it painted last is on the screen.
            QMutexLocker locker(&seenMutex);
            // Freezes what had been painted when the query arrived. The probe was installed after
            // the first scan, so the text can only come from the second one.
            paintedAtQuery = painted;
            waitCursorAtQuery
                = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            // The buyer has still not paid, so the order stays unknown and the checkout stays open
            // for the checks on the label and the cursor.
            return alipayQueried("WAIT_BUYER_PAY");
        });
        scan(co, Tender::Alipay, "28002");
        // The probe is a local object that points at local strings, so it is detached while they
        // are still alive.
        co->lblQuerying->removeEventFilter(&probe);
        EXPECT_TRUE(co->lblQuerying->text().isEmpty()) << "gone when the answer is in";
        // No override cursor may be left at all: one that was set and not restored would keep the
        // wait cursor over the whole application.
        EXPECT_FALSE(QApplication::overrideCursor());
    });
    EXPECT_EQ(s(paintedAtQuery), "正在查询支付状态，请稍候……");
    EXPECT_TRUE(waitCursorAtQuery);
}

// The tabbed checkouts keep an unknown order as the single checkout does: both wallet tabs
// name it, a scan in the other tab asks for it first (still waiting: nothing is charged;
// not paid: the scan goes on; paid: the checkout closes with that order), and closing asks.
TEST_F(CheckoutUnknownOutcomeTest, TheTabbedCheckoutsKeepAnUnknownOrder)
{
    // What the gateway says about the kept Alipay order when the WeChat Pay scan makes the
    // checkout ask.
    enum Outcome { StillUnknown, NotPaid, Paid };
    struct Case
    {
        const char *why;
        const char *form;
        Outcome outcome;
    } cases[] = {
        {"consumption, still waiting", "TfrmF_CostCash", StillUnknown},
        {"consumption, not paid", "TfrmF_CostCash", NotPaid},
        {"consumption, paid", "TfrmF_CostCash", Paid},
        {"charge, still waiting", "TfrmF_CostCash1", StillUnknown},
        {"charge, paid", "TfrmF_CostCash1", Paid},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        gateway.clearRequests();
        session.sql.clearTexts();
        boxes.clear();
        // Params is shared by the cases, so the call type is written anew to fit the form of each
        // one. The amount due is given in yuan, 30.0, while the results are compared in fen, 3000.
        Params->Insert(QStringLiteral("CallType"),
            QString::fromLatin1(QLatin1String(c.form) == QLatin1String("TfrmF_CostCash") ? "SPXF" : "CZCZ"));
        Params->Insert(QStringLiteral("CostAmt"), 30.0);
        const QString order = number(g_tradeNoDigits);
        script(unknownInWindow);
        // The checks inside the callback would be skipped silently if no dialog opened; this flag
        // makes that a failure.
        bool ran = false;
        // Registered before the dialog is shown, because ShowModalByName below does not return
        // until the dialog has closed.
        RunOnNextModal([&](QWidget *dialog) {
            auto *d = qobject_cast<TfrmCostCashTabs *>(dialog);
            ASSERT_TRUE(d);
            ran = true;
            // Tab 0 takes cash, tab 1 is Alipay and tab 2 is WeChat Pay; the tests below use the
            // same indexes.
            d->pgcCost->setCurrentIndex(1);
            QLineEdit *alipayScan = d->walletRow(Wallet::Alipay).scan;
            alipayScan->setText(QStringLiteral("28001"));
            QTest::keyClick(alipayScan, Qt::Key_Return);
            ASSERT_TRUE(d->unknownPayment());
            const QString named = QStringLiteral("支付结果未知（订单号：") + order
                + QStringLiteral("），顾客可能已付款，请在商户后台核实后再收款！");
            EXPECT_EQ(s(d->walletRow(Wallet::Alipay).info->text()), s(named));
            EXPECT_EQ(s(d->walletRow(Wallet::WeiXin).info->text()), s(named)) << "the other tab names it too";
            gateway.clearRequests();
            // A query is answered according to the case, and any other call as a successful WeChat
            // Pay payment. An order sent too early would therefore go through and show up in
            // calls() and WXPAYCOST instead of being hidden by an error.
            script([&](const Call &call) {
                if (call.name == QLatin1String("query"))
                    return c.outcome == Paid   ? paid(Tender::Alipay, call)
                        : c.outcome == NotPaid ? alipayQueried("TRADE_CLOSED")
                                               : alipayQueried("WAIT_BUYER_PAY");
                return wxPaid(call.tradeNo);
            });
            // The operator unticks Alipay, which opens the WeChat Pay tab.
            d->walletRow(Wallet::Alipay).chk->click();
            // Setting the index alone would not show that the cashier can reach the tab, so the
            // tab must be enabled first.
            ASSERT_TRUE(d->pgcCost->isTabEnabled(2));
            d->pgcCost->setCurrentIndex(2);
            QLineEdit *wxScan = d->walletRow(Wallet::WeiXin).scan;
            wxScan->setText(QStringLiteral("13001"));
            QTest::keyClick(wxScan, Qt::Key_Return);
            // In the two other outcomes the scan itself is expected to close the checkout, so
            // there is nothing left to press; the switch after the dialog checks how it ended.
            if (c.outcome != StillUnknown)
                return;
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(warningBoxes(),
                QStringList {QStringLiteral("上一笔支付结果未知（订单号：") + order
                    + QStringLiteral("），请稍后再试或到支付记录中查询！")});
            boxes.clear();
            boxes.script({MessageButton::Cancel});
            // Cancel is pressed twice: the first time the question is answered with Cancel and the
            // checkout must stay, the second time with OK and it must go.
            d->btnCancel->click();
            EXPECT_TRUE(d->isVisible()) << "Cancel keeps the checkout open";
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(
                s(boxes.last().text), "上一笔支付结果未知（订单号：" + s(order) + "），顾客可能已付款，确定取消结账？");
            boxes.script({MessageButton::Ok});
            d->btnCancel->click();
        });
        EXPECT_TRUE(ShowModalByName(QLatin1String(c.form)));
        EXPECT_TRUE(ran);
        const CheckoutResult r = CheckoutResult::readFrom(*Params);
        switch (c.outcome) {
        case StillUnknown:
            // The list runs from the WeChat Pay scan to the close, so neither press of the cancel
            // button asked the gateway again.
            EXPECT_EQ(calls(), QStringList {"query " + order}) << "no WeChat Pay order";
            EXPECT_EQ(Params->GetInteger(BagKey::ModalResult), mrCancel);
            EXPECT_TRUE(recorded().isEmpty());
            break;
        case NotPaid:
            // The order of the two calls matters: the kept order is asked about before anything is
            // charged. The WeChat Pay payment then goes out under the same number, which the
            // closed order left free.
            EXPECT_EQ(calls(), (QStringList {"query " + order, "micropay " + order}));
            EXPECT_EQ(Params->GetInteger(BagKey::ModalResult), mrOk);
            EXPECT_EQ(r.WXPAYCOST, 3000);
            EXPECT_EQ(r.ALIPAYCOST, 0);
            break;
        case Paid:
            EXPECT_EQ(calls(), QStringList {"query " + order}) << "no WeChat Pay order";
            EXPECT_EQ(Params->GetInteger(BagKey::ModalResult), mrOk);
            // Guards the index below. The row must be in the Alipay table although the scan that
            // led to it was made on the WeChat Pay tab.
            ASSERT_EQ(recorded().size(), 1);
            EXPECT_TRUE(recorded()[0].startsWith("insert into T_L_ALIPAY"));
            EXPECT_EQ(r.ALIPAYCOST, 3000);
            EXPECT_EQ(r.WXPAYCOST, 0);
            EXPECT_EQ(r.CASHCOST, 0);
            // 30 due and 30 paid by Alipay leave no change, and the WeChat Pay code just scanned
            // adds nothing.
            EXPECT_EQ(r.ZHAOLING, 0);
            EXPECT_EQ(r.TRADENO, order);
            break;
        }
    }
}

// The manual query of a kept order settles it as OK does: found paid after the cashier
// took a 50 note on the first tab, the checkout stays open on the new change and the
// figures handed back are the ones shown.
TEST_F(CheckoutUnknownOutcomeTest, TheTabbedCheckoutsManualQueryOfAKeptOrderKeepsTheFiguresShown)
{
    Params->Insert(QStringLiteral("CostAmt"), 30.0);
    const QString order = number(g_tradeNoDigits);
    script(unknownInWindow);
    QString changeAtOk;
    RunOnNextModal([&](QWidget *dialog) {
        auto *d = qobject_cast<TfrmCostCashTabs *>(dialog);
        ASSERT_TRUE(d);
        d->pgcCost->setCurrentIndex(1);
        QLineEdit *alipayScan = d->walletRow(Wallet::Alipay).scan;
        alipayScan->setText(QStringLiteral("28001"));
        QTest::keyClick(alipayScan, Qt::Key_Return);
        ASSERT_TRUE(d->unknownPayment());
        // Unticking the wallet leaves its order kept, which lets the cashier turn to cash while
        // the outcome is still unknown.
        d->walletRow(Wallet::Alipay).chk->click();
        QCheckBox *cash = d->row(CashBox::Cash).chk;
        // A click toggles the box, so cash that is already ticked must be left alone.
        if (!cash->isChecked())
            cash->click();
        QLineEdit *cashBox = d->row(CashBox::Cash).amount;
        cashBox->setFocus();
        cashBox->selectAll();
        QTest::keyClicks(cashBox, "50");
        gateway.clearRequests();
        boxes.clear();
        script([&](const Call &call) { return paid(Tender::Alipay, call); });
        // This button is the sole cause of the query; the script answers that the full 30 were
        // paid.
        d->walletRow(Wallet::Alipay).query->click();
        ASSERT_TRUE(d->isVisible());
        EXPECT_EQ(warningBoxes(), QStringList {paidNotice(order, "30")});
        EXPECT_EQ(s(d->walletRow(Wallet::Alipay).amount->text()), "30");
        // 30 found paid plus the 50 note against 30 due gives a change of 50, which must come back
        // as 5000 fen. The text is kept for the comparison after the dialog has closed.
        changeAtOk = d->lblZhaoLing->toolTip();
        EXPECT_EQ(s(changeAtOk), "50");
        boxes.script({MessageButton::Ok});
        d->btnOK->click();
    });
    EXPECT_TRUE(ShowModalByName(QStringLiteral("TfrmF_CostCash")));
    EXPECT_EQ(Params->GetInteger(BagKey::ModalResult), mrOk);
    // Covers the manual query and the final OK together: once the order is settled, OK has nothing
    // left to ask.
    EXPECT_EQ(calls(), QStringList {"query " + order});
    ASSERT_EQ(recorded().size(), 1);
    EXPECT_TRUE(recorded()[0].contains("'30.00'")) << s(recorded()[0]);
    const CheckoutResult r = CheckoutResult::readFrom(*Params);
    EXPECT_EQ(r.ALIPAYCOST, 3000);
    EXPECT_EQ(r.CASHCOST, 5000);
    EXPECT_EQ(r.ZHAOLING, 5000);
    EXPECT_EQ(FenToText(r.ZHAOLING), changeAtOk) << "handed back as shown";
    EXPECT_EQ(r.TRADENO, order);
}

// The manual query of a kept order that the gateway finds closed or never made says so in
// the kept wallet's result label: Alipay "查询失败，原因：" + the reason, WeChat Pay the
// query's own text; the order is no longer kept. Pressed on the other wallet's tab (its
// button there since a scan of that wallet failed), the text stands on that tab too, where
// the cashier is looking.
TEST_F(CheckoutUnknownOutcomeTest, TheTabbedCheckoutsSayWhatTheManualQueryOfAKeptOrderFound)
{
    struct Case
    {
        const char *why;
        // When this and the pressed wallet differ, the test must first produce a query button on
        // the pressed tab by means of a refused scan.
        Wallet kept;
        Wallet pressed; // the tab whose 手动查询支付结果 the cashier presses
        HttpPeerAnswer query;
        const char *shown;
    };
    const Case cases[] = {
        {"Alipay TRADE_CLOSED", Wallet::Alipay, Wallet::Alipay, alipayQueried("TRADE_CLOSED"),
            "查询失败，原因：交易已关闭，顾客未付款"},
        {"Alipay ACQ.TRADE_NOT_EXIST", Wallet::Alipay, Wallet::Alipay, alipayNotFound(), "查询失败，原因：交易不存在"},
        {"WeChat Pay CLOSED", Wallet::WeiXin, Wallet::WeiXin, wxQueried("CLOSED"), "请求失败，原因：订单已关闭"},
        {"WeChat Pay ORDERNOTEXIST", Wallet::WeiXin, Wallet::WeiXin, wxNotExist(),
            "请求失败，原因：此交易订单号不存在"},
        {"Alipay TRADE_CLOSED from the WeChat Pay tab", Wallet::Alipay, Wallet::WeiXin, alipayQueried("TRADE_CLOSED"),
            "查询失败，原因：交易已关闭，顾客未付款"},
        {"Alipay ACQ.TRADE_NOT_EXIST from the WeChat Pay tab", Wallet::Alipay, Wallet::WeiXin, alipayNotFound(),
            "查询失败，原因：交易不存在"},
        {"WeChat Pay CLOSED from the Alipay tab", Wallet::WeiXin, Wallet::Alipay, wxQueried("CLOSED"),
            "请求失败，原因：订单已关闭"},
    };
    // Both tabbed forms go through the same seven cases, fourteen dialogs in all.
    for (const char *form : {"TfrmF_CostCash", "TfrmF_CostCash1"}) {
        Params->Insert(QStringLiteral("CallType"),
            QString::fromLatin1(QLatin1String(form) == QLatin1String("TfrmF_CostCash") ? "SPXF" : "CZCZ"));
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(form) + ", " + c.why);
            gateway.clearRequests();
            boxes.clear();
            Params->Insert(QStringLiteral("CostAmt"), 30.0);
            // Read before either scan. The final check expects the kept order under this number
            // even when a refused scan came first, so a clear refusal must not use the number up.
            const QString order = number(g_tradeNoDigits);
            bool ran = false;
            RunOnNextModal([&](QWidget *dialog) {
                auto *d = qobject_cast<TfrmCostCashTabs *>(dialog);
                ASSERT_TRUE(d);
                ran = true;
                const auto tab = [](Wallet w) { return w == Wallet::Alipay ? 1 : 2; };
                // Shows the wallet's tab, unticking the other wallet so that it can be.
                const auto show = [&](Wallet w) {
                    // The other wallet has to be unticked before this wallet's tab can be chosen;
                    // it is clicked only while ticked, since a click on an unticked box would tick
                    // it.
                    const Wallet other = w == Wallet::Alipay ? Wallet::WeiXin : Wallet::Alipay;
                    if (d->walletRow(other).chk->isChecked())
                        d->walletRow(other).chk->click();
                    ASSERT_TRUE(d->pgcCost->isTabEnabled(tab(w)));
                    d->pgcCost->setCurrentIndex(tab(w));
                };
                // The same code is scanned for either wallet: the scripts decide by the call, not
                // by the code.
                const auto scanIn = [&](Wallet w) {
                    show(w);
                    d->walletRow(w).scan->setText(QStringLiteral("28001"));
                    QTest::keyClick(d->walletRow(w).scan, Qt::Key_Return);
                };
                // The pressed wallet's scan refused first: its button shows.
                if (c.pressed != c.kept) {
                    // Both wallets answer with a definite refusal, not a lost connection. The
                    // checkout thus knows that nothing was charged and keeps no order, but the
                    // query button stays on that tab.
                    script([](const Call &call) {
                        return call.name == QLatin1String("pay")
                            ? alipay("alipay_trade_pay_response",
                                {{"code", "40004"}, {"msg", "Business Failed"},
                                    {"sub_code", "ACQ.PAYMENT_AUTH_CODE_INVALID"}, {"sub_msg", "支付授权码无效"}})
                            : wx({{"return_code", "SUCCESS"}, {"result_code", "FAIL"}, {"err_code", "AUTHCODEEXPIRE"},
                                {"err_code_des", "二维码已过期"}});
                    });
                    scanIn(c.pressed);
                    // If the refusal left an order behind, the next scan would first ask about
                    // that one and the case would test something else.
                    ASSERT_FALSE(d->unknownPayment());
                    ASSERT_TRUE(d->walletRow(c.pressed).query->isVisibleTo(d));
                }
                // Replaces the refusal script before the second scan, which has to end unknown.
                script(unknownInWindow);
                scanIn(c.kept);
                ASSERT_TRUE(d->unknownPayment());
                // The scan left the dialog on the kept wallet's tab, so the cashier's move to the
                // other tab is made here; with one and the same wallet the right tab is already
                // showing.
                if (c.pressed != c.kept)
                    show(c.pressed);
                // Leaves the manual query as the one call that the check after the dialog may
                // find.
                gateway.clearRequests();
                script([&](const Call &) { return c.query; });
                const auto &pressed = d->walletRow(c.pressed);
                ASSERT_TRUE(pressed.query->isVisible()) << "the button on the tab shown";
                pressed.query->click();
                EXPECT_TRUE(d->isVisible());
                // A closed or missing order can no longer be paid, so it is dropped and must not
                // hold up later payments.
                EXPECT_FALSE(d->unknownPayment());
                EXPECT_EQ(d->pgcCost->currentIndex(), tab(c.pressed));
                EXPECT_EQ(s(pressed.info->text()), c.shown) << "on the tab shown";
                EXPECT_EQ(s(d->walletRow(c.kept).info->text()), c.shown) << "on the kept wallet's tab";
                EXPECT_TRUE(warningBoxes().isEmpty()) << s(warningBoxes().join('\n'));
                // No reply is queued for a question here, unlike in the tests that cancel while an
                // order is still kept.
                d->btnCancel->click();
            });
            EXPECT_TRUE(ShowModalByName(QLatin1String(form)));
            EXPECT_TRUE(ran);
            // The case names a Wallet while queryName takes a Tender, hence the mapping. The query
            // must be the kept wallet's own, whichever tab the button was pressed on.
            EXPECT_EQ(calls(),
                QStringList {
                    queryName(c.kept == Wallet::Alipay ? Tender::Alipay : Tender::WeiXin) + QLatin1Char(' ') + order});
            EXPECT_EQ(Params->GetInteger(BagKey::ModalResult), mrCancel);
            EXPECT_TRUE(recorded().isEmpty());
        }
    }
}

// OK pressed on the first tab (the wallet unticked to take cash) asks about the kept
// order: "正在查询支付状态，请稍候……" stands on that tab, above OK, while the gateway holds
// the query, and the line is gone when the answer is in.
TEST_F(CheckoutUnknownOutcomeTest, TheTabbedCheckoutsShowTheQueryOnTheTabShown)
{
    for (const char *form : {"TfrmF_CostCash", "TfrmF_CostCash1"}) {
        SCOPED_TRACE(form);
        Params->Insert(QStringLiteral("CallType"),
            QString::fromLatin1(QLatin1String(form) == QLatin1String("TfrmF_CostCash") ? "SPXF" : "CZCZ"));
        Params->Insert(QStringLiteral("CostAmt"), 30.0);
        boxes.clear();
        script(unknownInWindow);
        QMutex seenMutex;
        QString painted;
        QString paintedAtQuery;
        bool ran = false;
        RunOnNextModal([&](QWidget *dialog) {
            auto *d = qobject_cast<TfrmCostCashTabs *>(dialog);
            ASSERT_TRUE(d);
            ran = true;
            auto *line = d->findChild<QLabel *>(QStringLiteral("lblQuerying"));
            EXPECT_TRUE(line) << "a line on the first tab";
            // A plain ASSERT would return with the dialog still open and leave ShowModalByName
            // waiting, so the dialog is closed by hand first.
            if (!line) {
                d->btnCancel->click();
                return;
            }
            EXPECT_FALSE(line->isVisibleTo(d)) << "hidden when empty";
            d->pgcCost->setCurrentIndex(1);
            QLineEdit *alipayScan = d->walletRow(Wallet::Alipay).scan;
            alipayScan->setText(QStringLiteral("28001"));
            QTest::keyClick(alipayScan, Qt::Key_Return);
            ASSERT_TRUE(d->unknownPayment());
            // The wallet is unticked and the first tab shown, so OK is pressed away from the
            // wallet tabs. Its text has to appear on this tab to be seen.
            d->walletRow(Wallet::Alipay).chk->click();
            d->pgcCost->setCurrentIndex(0);
            QCheckBox *cash = d->row(CashBox::Cash).chk;
            if (!cash->isChecked())
                cash->click();
            // A hidden widget gets no paint events, so a recorded text shows that the line was
            // really visible on the current tab, not merely set.
            struct PaintProbe : QObject
            {
                QLabel *label;
                QMutex *mutex;
                QString *painted;
                bool eventFilter(QObject *o, QEvent *e) override
                {
                    if (o == label && e->type() == QEvent::Paint) {
                        QMutexLocker locker(mutex);
                        *painted = label->text();
                    }
                    return false;
                }
            } probe;
            probe.label = line;
            probe.mutex = &seenMutex;
            probe.painted = &painted;
            line->installEventFilter(&probe);
            // Takes over the last painted text while the query is held, then answers that the
            // buyer has still not paid, so that OK leaves the dialog open for the checks below.
            script([&](const Call &) {
                QMutexLocker locker(&seenMutex);
                paintedAtQuery = painted;
                return alipayQueried("WAIT_BUYER_PAY");
            });
            // Clears the boxes of the scan, so that the single warning counted below is the one
            // raised by OK.
            boxes.clear();
            d->btnOK->click();
            line->removeEventFilter(&probe);
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(warningBoxes().size(), 1) << "still unknown";
            EXPECT_FALSE(line->isVisible()) << "gone when the answer is in";
            EXPECT_TRUE(line->text().isEmpty());
            // The order is still unknown at this point, so closing asks, and the queued OK lets
            // the dialog go.
            boxes.script({MessageButton::Ok});
            d->btnCancel->click();
        });
        EXPECT_TRUE(ShowModalByName(QLatin1String(form)));
        EXPECT_TRUE(ran);
        // Declared inside the loop, so an empty text here means that nothing was painted for this
        // form and cannot be covered by the result of the other.
        EXPECT_EQ(s(paintedAtQuery), "正在查询支付状态，请稍候……");
    }
}
