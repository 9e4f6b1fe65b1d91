#include "controls/GridModel.h"
#include "controls/GridView.h"
#include "foundation/FormOpen.h"
#include "foundation/WebUtils.h"
#include "payments/F_CostCash_Sale.h"
#include "tests/payments/PaymentsFixture.h"
#include "tests/payments/PointsEdges.h"
#include "tests/support/ModalDriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using platform::FieldType;
using platform::MessageKind;

namespace {

class CostCashSaleTest : public PaymentsTest
{
protected:
    void SetUp() override
    {
        PaymentsTest::SetUp();
        SetTradeNoClock([] { return QDateTime(QDate(2026, 12, 15), QTime(8, 0)); });
        SetTradeNoRandom([] { return 7; });
    }
    void TearDown() override
    {
        SetTradeNoClock(nullptr);
        SetTradeNoRandom(nullptr);
        PaymentsTest::TearDown();
    }

    void walkIn(const QString &callType, double due)
    {
        Params->Insert(QStringLiteral("CallType"), callType);
        Params->Insert(QStringLiteral("CostAmt"), due);
        Params->Insert(QStringLiteral("ClientID"), QStringLiteral("-1"));
        Params->Insert(QStringLiteral("ClientName"), QStringLiteral("散客"));
    }
    void member(const QString &callType, double due, double balance, int points)
    {
        Params->Insert(QStringLiteral("CallType"), callType);
        Params->Insert(QStringLiteral("CostAmt"), due);
        Params->Insert(QStringLiteral("ClientID"), QStringLiteral("C1"));
        Params->Insert(QStringLiteral("ClientCode"), QStringLiteral("8001"));
        Params->Insert(QStringLiteral("ClientName"), QStringLiteral("王五"));
        Params->Insert(QStringLiteral("AMT"), balance);
        Params->Insert(QStringLiteral("JF"), points);
    }

    // A dialog shown as the operator sees it, active so that focus moves.
    std::unique_ptr<TfrmF_CostCash_Sale> open()
    {
        auto dialog = std::make_unique<TfrmF_CostCash_Sale>();
        dialog->setReleasedByCaller(true);
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        return dialog;
    }

    static QLineEdit *box(QWidget *dialog, const char *name)
    {
        return dialog->findChild<QLineEdit *>(QString::fromLatin1(name));
    }
    static void press(QWidget *dialog, const char *name)
    {
        auto *button = dialog->findChild<QAbstractButton *>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
};

} // namespace

// The change line is read in full at the dialog's size, also with five- and six-digit totals.
TEST_F(CostCashSaleTest, ChangeLineFitsFiveAndSixDigitTotals)
{
    const struct
    {
        double due;
        const char *cash;
        const char *line;
    } cases[] = {
        {12888.5, "13000.25", "111.75元（合计支付金额13000.25元）"},
        {123456.78, "199999.99", "76543.21元（合计支付金额199999.99元）"},
        {988888.88, "999999.99", "11111.11元（合计支付金额999999.99元）"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        walkIn(QStringLiteral("SPXF"), c.due);
        auto dialog = open();
        box(dialog.get(), "edtECASH")->setText(QString::fromUtf8(c.cash));
        auto *change = dialog->findChild<QLabel *>(QStringLiteral("lblZhaoLing"));
        ASSERT_TRUE(change);
        EXPECT_EQ(change->text(), QString::fromUtf8(c.line));
        EXPECT_LE(change->fontMetrics().horizontalAdvance(change->text()), change->width());
        EXPECT_LE(change->geometry().right(), dialog->width());
        dialog->close();
    }
}

TEST_F(CostCashSaleTest, KeypadTypesIntoTheBoxLastLeftAndEnterPays)
{
    walkIn(QStringLiteral("SPXF"), 100);
    AccOpt->Insert(QStringLiteral("APPKey"), QStringLiteral("-----BEGIN PRIVATE KEY-----x-----END PRIVATE KEY-----"));
    bool checked = false;
    RunOnNextModal([&](QWidget *dialog) {
        QApplication::setActiveWindow(dialog);
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("结账"));
        EXPECT_TRUE(QFileInfo::exists(session.dir.filePath(QStringLiteral("appkey.pem")))) << "key store on show";
        QLineEdit *cash = box(dialog, "edtECASH");
        EXPECT_EQ(cash->text(), QStringLiteral("100"));
        EXPECT_TRUE(cash->hasFocus());
        press(dialog, "btnClear"); // leaving the cash box makes it the target
        press(dialog, "btn1");
        press(dialog, "btn11"); // "20"
        EXPECT_EQ(cash->text(), QStringLiteral("120"));
        press(dialog, "btnDian");
        press(dialog, "btn5");
        press(dialog, "btnBack");
        EXPECT_EQ(cash->text(), QStringLiteral("120."));
        EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("lblZhaoLing"))->text(),
            QStringLiteral("20元（合计支付金额120元）"));
        press(dialog, "btnClear");
        press(dialog, "btnDian");
        press(dialog, "btn5");
        EXPECT_EQ(cash->text(), QStringLiteral(".5")) << "a lone point stays while typing";
        EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("lblZhaoLing"))->text(),
            QStringLiteral("0.00元（合计支付金额0.5元）"));
        cash->setText(QStringLiteral("120"));
        // Entering the amount due leaves the keypad without a target.
        box(dialog, "edtCOSTAMT")->setFocus();
        press(dialog, "btn9");
        EXPECT_EQ(cash->text(), QStringLiteral("120"));
        EXPECT_EQ(box(dialog, "edtCOSTAMT")->text(), QStringLiteral("100"));
        cash->setFocus();
        QTest::keyClick(cash, Qt::Key_Return);
        checked = true;
    });
    ASSERT_TRUE(ShowModalByName(QStringLiteral("TfrmF_CostCash_Sale")));
    ASSERT_TRUE(checked);
    EXPECT_EQ(Params->GetInteger(QStringLiteral("ModalResult")), 1);
    const CheckoutResult r = CheckoutResult::readFrom(*Params);
    EXPECT_EQ(r.ACTUALAMT, 10000);
    EXPECT_EQ(r.CASHCOST, 12000);
    EXPECT_EQ(r.ZHAOLING, 2000);
    EXPECT_EQ(r.TRADENO, QString());
    EXPECT_EQ(Params->GetString(QStringLiteral("CallType")), QString()) << "emptied on close";
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(CostCashSaleTest, EscCancelsWithNothingHandedBack)
{
    walkIn(QStringLiteral("JSXF"), 50);
    RunOnNextModal([](QWidget *dialog) {
        QTest::keyClicks(box(dialog, "edtECASH"), "60");
        QTest::keyClick(box(dialog, "edtECASH"), Qt::Key_Escape);
    });
    ASSERT_TRUE(ShowModalByName(QStringLiteral("TfrmF_CostCash_Sale")));
    EXPECT_EQ(Params->GetInteger(QStringLiteral("ModalResult")), 2);
    for (const char *key : {"ACTUALAMT", "CASHCOST", "ZHAOLING", "TRADENO", "COUPONCODE"})
        EXPECT_FALSE(Params->GetValue(QString::fromLatin1(key)).isValid()) << key;
    EXPECT_EQ(Params->GetString(QStringLiteral("CallType")), QString());
}

TEST_F(CostCashSaleTest, OpeningByCustomerAndCallType)
{
    struct Case
    {
        const char *why;
        std::function<void()> arrange;
        const char *client;
        const char *focus;
        const char *amount;
        bool balanceShown;
        bool couponsAsked;
        bool couponTender;
    };
    const Case cases[] = {
        {"member: the balance pays what it covers", [&] { member("SPXF", 100, 30, 0); }, "会员为：王五", "edtECARD",
            "30", true, true, true},
        {"walk-in: cash, no balance, no coupons", [&] { walkIn("SPXF", 100); }, "客户为：散客", "edtECASH", "100",
            false, false, true},
        {"stored-value charge: cash, no coupons", [&] { member("CZCZ", 100, 30, 0); }, "会员为：王五", "edtECASH",
            "100", false, false, false},
        {"count-card charge: cash, no coupons", [&] { member("JCCZ", 100, 30, 0); }, "会员为：王五", "edtECASH", "100",
            true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        session.sql.clearTexts();
        c.arrange();
        answerCoupons(QStringLiteral("C1"), {QStringLiteral("Q1"), QStringLiteral("Q2")});
        auto dialog = open();
        EXPECT_EQ(dialog->lblClient->text(), QString::fromUtf8(c.client));
        QLineEdit *target = box(dialog.get(), c.focus);
        EXPECT_TRUE(target->hasFocus());
        EXPECT_EQ(target->text(), QString::fromLatin1(c.amount));
        EXPECT_EQ(dialog->lblAMT->isVisible(), c.balanceShown);
        EXPECT_EQ(sent(couponCall(QStringLiteral("C1"))), c.couponsAsked);
        EXPECT_EQ(dialog->lblCouponClient->text(),
            c.couponsAsked ? QStringLiteral("可用电子券：2") : QStringLiteral("无可用券"));
        EXPECT_EQ(dialog->row(Tender::Coupon).img->isEnabled(), c.couponTender);
    }
}

TEST_F(CostCashSaleTest, RoundedAmountDueIsHandedBackWhole)
{
    walkIn(QStringLiteral("KSXF"), 12.5);
    AccOpt->Insert(QStringLiteral("COSTDECIMAL"), QStringLiteral("四舍五入到元"));
    auto dialog = open();
    EXPECT_EQ(Params->GetString(QStringLiteral("CostAmt")), QStringLiteral("12"));
    EXPECT_EQ(dialog->edtCOSTAMT->text(), QStringLiteral("12"));
    EXPECT_TRUE(dialog->edtCOSTAMT->isReadOnly());
    EXPECT_EQ(box(dialog.get(), "edtECASH")->text(), QStringLiteral("12"));
}

// The whole-yuan rules act once, on the amount as the caller passed it: 12.996 dropped to
// the yuan is 12 (not 13 via 13.00), 13.495 rounded is 13 (not 14 via 13.50). The due
// shown, handed back in CostAmt and charged by OK are the same figure.
TEST_F(CostCashSaleTest, WholeYuanRulesRoundTheAmountPassedOnce)
{
    struct Case
    {
        const char *rule;
        const char *callType;
        double passed;
        const char *due;
        Fen charged;
    };
    const Case cases[] = {
        {"抹零到元", "SPXF", 12.996, "12", 1200},
        {"四舍五入到元", "SPXF", 13.495, "13", 1300},
        {"四舍五入到元", "KSXF", 12.5, "12", 1200},
        {"四舍五入到元", "KSXF", 13.5, "14", 1400},
        {"四舍五入到元", "SPXF", 13.501, "14", 1400},
        {"抹零到元", "KSXF", 12.9, "12", 1200},
        {"", "SPXF", 12.996, "13", 1300},
        {"", "SPXF", 2.825, "2.83", 283},
        {"抹零到元", "JSXF", 12.996, "13", 1300},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.rule) + " " + c.callType + " " + std::to_string(c.passed));
        walkIn(QString::fromLatin1(c.callType), c.passed);
        AccOpt->Insert(QStringLiteral("COSTDECIMAL"), QString::fromUtf8(c.rule));
        RunOnNextModal([&](QWidget *dialog) {
            EXPECT_EQ(box(dialog, "edtCOSTAMT")->text(), QString::fromLatin1(c.due));
            EXPECT_EQ(box(dialog, "edtECASH")->text(), QString::fromLatin1(c.due));
            QLineEdit *cash = box(dialog, "edtECASH");
            cash->setFocus();
            QTest::keyClick(cash, Qt::Key_Return);
        });
        ASSERT_TRUE(ShowModalByName(QStringLiteral("TfrmF_CostCash_Sale")));
        EXPECT_EQ(Params->GetInteger(QStringLiteral("ModalResult")), 1);
        if (QString::fromUtf8(c.rule).isEmpty() || QLatin1String(c.callType) == QLatin1String("JSXF"))
            EXPECT_EQ(Params->GetFloat(QStringLiteral("CostAmt")), c.passed) << "kept as passed";
        else
            EXPECT_EQ(Params->GetString(QStringLiteral("CostAmt")), QString::fromLatin1(c.due));
        const CheckoutResult r = CheckoutResult::readFrom(*Params);
        EXPECT_EQ(r.ACTUALAMT, c.charged);
        EXPECT_EQ(r.CASHCOST, c.charged);
        EXPECT_EQ(r.ZHAOLING, 0);
    }
}

TEST_F(CostCashSaleTest, RefusedChecksLeaveTheDialogOpen)
{
    struct Case
    {
        const char *why;
        std::function<void(TfrmF_CostCash_Sale &)> act;
        const char *text;
        const char *focus; // the box that takes the focus, or null
    };
    const Case cases[] = {
        {"bank card 120 without cash",
            [](TfrmF_CostCash_Sale &d) {
                press(&d, "imgBANK");
                box(&d, "edtEBANK")->setText(QStringLiteral("120"));
            },
            "找零金额不能大于现金金额！", nullptr},
        {"balance above the member's", [](TfrmF_CostCash_Sale &d) { box(&d, "edtECARD")->setText("100"); },
            "会员余额不足，不能结账！", "edtECARD"},
        {"short", [](TfrmF_CostCash_Sale &d) { box(&d, "edtECARD")->setText("10"); }, "支付金额不能小于应付金额！",
            nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        boxes.clear();
        member(QStringLiteral("SPXF"), 100, 30, 0);
        auto dialog = open();
        c.act(*dialog);
        QTest::keyClick(box(dialog.get(), "edtECARD"), Qt::Key_Return);
        EXPECT_EQ(boxes.count(), 1);
        if (boxes.count() > 0) {
            EXPECT_EQ(boxes.last().text, QString::fromUtf8(c.text));
            EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));
            EXPECT_EQ(boxes.last().kind, MessageKind::Warning);
        }
        EXPECT_TRUE(dialog->isVisible());
        if (c.focus) {
            EXPECT_TRUE(box(dialog.get(), c.focus)->hasFocus());
        }
        EXPECT_FALSE(Params->GetValue(QStringLiteral("ACTUALAMT")).isValid());
    }
}

TEST_F(CostCashSaleTest, PointsAtTheEdgesNeverWrap)
{
    AccOpt->Insert(QStringLiteral("CANJFDX"), QStringLiteral("1"));
    for (const PointsEdge &c : PointsEdges()) {
        SCOPED_TRACE(c.why);
        boxes.clear();
        Params->Clear();
        member(QStringLiteral("SPXF"), c.due, 0, 0);
        Params->Insert(QStringLiteral("JF"), c.points);
        AccOpt->Insert(QStringLiteral("JFDXNUM"), c.jfdxNum);
        auto dialog = open();
        EXPECT_TRUE(dialog->lblJF->text().endsWith(
            QStringLiteral("，可抵") + QString::fromLatin1(c.cover) + QStringLiteral("元）")))
            << qPrintable(dialog->lblJF->text());
        press(dialog.get(), "imgJF");
        EXPECT_EQ(box(dialog.get(), "edtEJF")->text().remove(QLatin1Char(',')), QString::fromLatin1(c.filled));
        QLineEdit *points = box(dialog.get(), "edtEJF");
        points->setFocus();
        points->setText(QString::number(c.due, 'f', 2));
        dialog->btnOk->click();
        if (c.refused) {
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.last().text, QStringLiteral("会员积分不足，不能结账！"));
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_FALSE(Params->GetValue(QStringLiteral("COSTJF")).isValid()) << "nothing handed back";
        } else {
            EXPECT_EQ(boxes.count(), 0);
            EXPECT_EQ(dialog->result(), mrOk);
            EXPECT_EQ(Params->GetString(QStringLiteral("COSTJF")), QString::fromLatin1(c.costJF));
        }
    }
}

TEST_F(CostCashSaleTest, MemberPasswordDecidesWhetherTheCheckoutCloses)
{
    for (int answer : {2, 1}) {
        member(QStringLiteral("KSXF"), 100, 300, 0);
        AccOpt->Insert(QStringLiteral("FastCostPass"), QStringLiteral("1"));
        StubWindow::log = {};
        StubWindow::log.results[QStringLiteral("TfrmF_CheckClientPass")] = answer;
        auto dialog = open();
        dialog->btnOk->click();
        EXPECT_EQ(StubWindow::log.opened, QStringList {QStringLiteral("TfrmF_CheckClientPass")});
        EXPECT_EQ(StubWindow::log.seen[QStringLiteral("TfrmF_CheckClientPass")][QStringLiteral("ClientCode")],
            QStringLiteral("8001"));
        EXPECT_EQ(dialog->isVisible(), answer != 1);
        EXPECT_EQ(dialog->result(), answer == 1 ? mrOk : 0);
        EXPECT_EQ(boxes.count(), 0) << "a refused password shows nothing here";
    }
    EXPECT_EQ(CheckoutResult::readFrom(*Params).CARDCOST, 10000);
}

TEST_F(CostCashSaleTest, ScannedAlipayIsTheOnlyWayToFinish)
{
    walkIn(QStringLiteral("SPXF"), 100);
    AccOpt->Insert(QStringLiteral("APAppID"), QStringLiteral("2016"));
    Params->Insert(QStringLiteral("Title"), QStringLiteral("【业务：商品消费 | 会员：散客】"));
    auto dialog = open();
    press(dialog.get(), "imgAlipay");
    QLineEdit *scan = box(dialog.get(), "edtAlipayText");
    EXPECT_TRUE(scan->hasFocus()) << qPrintable(QApplication::focusWidget()
            ? QString(QApplication::focusWidget()->metaObject()->className()) + "|"
                + QApplication::focusWidget()->objectName()
            : QString("none"));
    EXPECT_FALSE(dialog->btnOk->isEnabled());
    EXPECT_FALSE(box(dialog.get(), "edtEALIPAY")->isEnabled());
    EXPECT_EQ(box(dialog.get(), "edtEALIPAY")->text(), QStringLiteral("100"));
    EXPECT_FALSE(dialog->row(Tender::Cash).img->text().size()) << "the zero rule unselected cash";
    press(dialog.get(), "btnReturn");
    EXPECT_TRUE(dialog->isVisible());

    QTest::keyClick(scan, Qt::Key_Return);
    EXPECT_EQ(boxes.last().text, QStringLiteral("请扫描客户付款码！"));
    EXPECT_TRUE(StubWindow::log.opened.isEmpty());

    // A failed payment: the scan box is emptied for the next attempt.
    QTest::keyClicks(scan, "28001");
    QTest::keyClick(scan, Qt::Key_Return);
    EXPECT_EQ(StubWindow::log.opened, QStringList {QStringLiteral("TfrmF_Alipay")});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(scan->text(), QString());
    EXPECT_EQ(dialog->focusWidget(), scan) << "the payment window had the focus last";

    StubWindow::log.results[QStringLiteral("TfrmF_Alipay")] = 1;
    QTest::keyClicks(scan, "28002");
    QTest::keyClick(scan, Qt::Key_Return);
    const auto &seen = StubWindow::log.seen[QStringLiteral("TfrmF_Alipay")];
    EXPECT_EQ(seen[QStringLiteral("UserKey")], QStringLiteral("28002"));
    EXPECT_EQ(seen[QStringLiteral("Amt")], QStringLiteral("100"));
    EXPECT_EQ(seen[QStringLiteral("bAlipayReturn")], QStringLiteral("False"));
    EXPECT_EQ(seen[QStringLiteral("TradeNo")], FormatTradeNo(QDateTime(QDate(2026, 12, 15), QTime(8, 0)), 7));
    EXPECT_EQ(seen[QStringLiteral("Title")], QStringLiteral("【业务：商品消费 | 会员：散客】"));
    EXPECT_EQ(dialog->result(), mrOk);
    const CheckoutResult r = CheckoutResult::readFrom(*Params);
    EXPECT_EQ(r.ALIPAYCOST, 10000);
    EXPECT_EQ(r.CASHCOST, 0);
    EXPECT_EQ(r.TRADENO, seen[QStringLiteral("TradeNo")]);
}

TEST_F(CostCashSaleTest, RelayScanClearsAnotherWaitingScanAndRetitles)
{
    walkIn(QStringLiteral("SPXF"), 100);
    AccOpt->Insert(QStringLiteral("APAppID"), QStringLiteral("2016"));
    StubWindow::log.results[QStringLiteral("TfrmF_OskelPay")] = 1;
    auto dialog = open();
    box(dialog.get(), "edtECASH")->setText(QStringLiteral("40"));
    press(dialog.get(), "imgAlipay"); // 60 waiting for a scan
    box(dialog.get(), "edtECASH")->setText(QStringLiteral("0"));
    press(dialog.get(), "imgOSKEL"); // 40 more
    EXPECT_EQ(box(dialog.get(), "edtEOSKELPAY")->text(), QStringLiteral("40"));
    QLineEdit *scan = box(dialog.get(), "edtOskelText");
    QTest::keyClicks(scan, "13001");
    QTest::keyClick(scan, Qt::Key_Return);
    EXPECT_EQ(boxes.last().text, QStringLiteral("支付金额不能小于应付金额！"));
    EXPECT_TRUE(StubWindow::log.opened.isEmpty()) << "the uncollected Alipay amount would have gone into the result";
    EXPECT_EQ(box(dialog.get(), "edtEALIPAY")->text(), QString());

    press(dialog.get(), "imgOSKEL");
    press(dialog.get(), "imgOSKEL");
    EXPECT_EQ(box(dialog.get(), "edtEOSKELPAY")->text(), QStringLiteral("100"));
    QTest::keyClicks(scan, "13001");
    QTest::keyClick(scan, Qt::Key_Return);
    EXPECT_EQ(
        StubWindow::log.seen[QStringLiteral("TfrmF_OskelPay")][QStringLiteral("Title")], QStringLiteral("云POS支付"));
    EXPECT_EQ(dialog->result(), mrOk);
    EXPECT_EQ(CheckoutResult::readFrom(*Params).OSKELCOST, 10000);
    EXPECT_EQ(CheckoutResult::readFrom(*Params).ALIPAYCOST, 0);
}

TEST_F(CostCashSaleTest, CouponPickedLookedUpAndCheckedBeforeClosing)
{
    member(QStringLiteral("SPXF"), 100, 0, 0);
    answerCoupons(QStringLiteral("C1"), {QStringLiteral("Q1"), QStringLiteral("Q2")});
    const QString amountSql
        = QStringLiteral("select AMT from VIW_T_L_COUPON_CLIENT where CODE='Q2' and T_L_CLIENT_ID='C1'");
    session.sql.on(amountSql).rows({{"AMT", FieldType::Integer}}, {{20}});
    const QString checkSql = QStringLiteral("select dbo.FUN_CHECKCOUPON('Q2','C1',100)");
    session.sql.on(checkSql).rows({{"MSG", FieldType::WideString}}, {{QStringLiteral("该券今日已用完")}}).times(1);
    auto dialog = open();
    RunOnNextModal([](QWidget *picker) {
        auto *grid = picker->findChild<controls::GridView *>(QStringLiteral("grdData"));
        grid->table()->setCurrentIndex(grid->model()->index(1, 0));
        QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    QTest::mouseClick(dialog->lblCouponClient, Qt::LeftButton);
    EXPECT_EQ(box(dialog.get(), "edtECOUPONCODE")->text(), QStringLiteral("Q2"));
    EXPECT_EQ(box(dialog.get(), "edtECOUPON")->text(), QStringLiteral("20"));
    EXPECT_TRUE(sent(amountSql));
    press(dialog.get(), "imgCASH");
    EXPECT_EQ(box(dialog.get(), "edtECASH")->text(), QStringLiteral("80"));

    dialog->btnOk->click();
    EXPECT_EQ(boxes.last().text, QStringLiteral("该券今日已用完"));
    EXPECT_TRUE(dialog->isVisible());
    session.sql.on(checkSql).rows({{"MSG", FieldType::WideString}}, {{QString()}});
    dialog->btnOk->click();
    EXPECT_EQ(dialog->result(), mrOk);
    const CheckoutResult r = CheckoutResult::readFrom(*Params);
    EXPECT_EQ(r.COUPONCODE, QStringLiteral("Q2"));
    EXPECT_EQ(r.COUPONCOST, 2000);
    EXPECT_EQ(r.CASHCOST, 8000);
}

TEST_F(CostCashSaleTest, TypedCouponCodeLookUps)
{
    struct Case
    {
        const char *why;
        std::function<void(SqlDouble::Rule &)> answer;
        const char *warning; // "" = found
        const char *amount;
    };
    const Case cases[] = {
        {"found",
            [](SqlDouble::Rule &r) {
                r.rows({{"AMT", FieldType::Integer}}, {{15}});
            },
            "", "15"},
        {"not the member's",
            [](SqlDouble::Rule &r) {
                r.rows({{"AMT", FieldType::Integer}});
            },
            "电子券信息不存在/已过期/不属于该会员！", "0"},
        {"select fails", [](SqlDouble::Rule &r) { r.error(QStringLiteral("对象名无效")); }, "对象名无效", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        boxes.clear();
        member(QStringLiteral("SPXF"), 100, 0, 0);
        c.answer(session.sql.on(
            QStringLiteral("select AMT from VIW_T_L_COUPON_CLIENT where CODE='A''1' and T_L_CLIENT_ID='C1'")));
        auto dialog = open();
        press(dialog.get(), "imgCOUPON");
        QLineEdit *code = box(dialog.get(), "edtECOUPONCODE");
        EXPECT_TRUE(code->hasFocus());
        QTest::keyClicks(code, "A'1");
        QTest::keyClick(code, Qt::Key_Return);
        EXPECT_EQ(boxes.count(), QString::fromUtf8(c.warning).isEmpty() ? 0 : 1);
        if (boxes.count()) {
            EXPECT_EQ(boxes.last().text, QString::fromUtf8(c.warning));
        }
        EXPECT_EQ(box(dialog.get(), "edtECOUPON")->text(), QString::fromLatin1(c.amount));
        QTest::keyClick(code, Qt::Key_X);
        EXPECT_EQ(box(dialog.get(), "edtECOUPON")->text(), QStringLiteral("0")) << "an edited code drops the amount";
    }
}
