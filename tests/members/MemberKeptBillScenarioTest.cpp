// The member windows that book a counter transaction (redemption, package charge, points
// adjustment, card return, card change, stored-value and count adjustments, the two
// transfers; the stored-value and count charges are in the sales kept-bill test), each
// opened by class name as its caller opens it and saving through a relay that loses the
// server's answer, against the TDS peer on the real FreeTDS driver and against the
// application-server peer. Both peers answer from one SQL double.
#include "foundation/AppVar.h"
#include "foundation/BaseFormStyle.h"
#include "foundation/ClientGetServerMethord.h"
#include "members/BalanceChangeText.h"
#include "members/F_ChangeCard.h"
#include "members/F_ChargeJC_TC.h"
#include "members/F_JFChange.h"
#include "members/F_JFDH.h"
#include "members/F_T_L_BACK.h"
#include "members/JFDHText.h"
#include "members/MembersForms.h"
#include "payments/CheckoutTails.h"
#include "platform/FormRegistry.h"
#include "tests/members/MemberRows.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/FakeJobPrinter.h"
#include "tests/support/FakeTextMeasurer.h"
#include "tests/support/CheckoutAtOnce.h"
#include "tests/support/CounterFixture.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/RelayedConnection.h"
#include "tests/support/RunTimeReport.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"
#include "tests/support/TypeText.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using platform::FieldType;
using platform::MessageButton;
using platform::MessageKind;

namespace member_kept_bill {

// How a window can tell that its bill was booked: by its bill's row in a view, or, with
// no view of its bills, by reading the member again (an adjustment keeps the result the
// operator set, a transfer asks again).
enum class Kind { LookedUp, Adjustment, Transfer };

// The windows start from member C1 (card 8001) with 350.5 and 120 points and 5 uses of
// count good J1; member C2 has card 8002.
struct Window
{
    const char *name;
    const char *className;
    const char *presetKey;
    const char *presetValue;
    const char *procedure;
    Kind kind;
    const char *view; // the look-up and receipt view of a looked-up window
    bool checkout;
    const char *wxType; // the WeChat notice's type; null: none
    bool logs; // writes the operation log after the save
    const char *failText;
    const char *successText;
    // Fills the bill as the operator does; the receipt goes to printer.
    std::function<void(TfrmBaseFormStyle *, ReportJobPrinter *printer)> fill;
    // What the database holds once the first exec ran (adjustments and transfers).
    std::function<void(SqlDouble &)> bookedState;
    // The exec the second press sends when the first one was booked (for bill id).
    std::function<QString(const QString &id)> secondExec;
    const char *retryQuestion; // a transfer's question when it was booked
};

template <class Box = QLineEdit> Box *child(QWidget *form, const char *name)
{
    Box *box = form->findChild<Box *>(QLatin1String(name));
    EXPECT_TRUE(box) << name;
    return box;
}

void enter(QWidget *form, const char *name, const QString &text)
{
    QLineEdit *box = child(form, name);
    box->setFocus();
    box->selectAll();
    TypeText(box, text);
}

BalanceBill bill(const QString &id)
{
    return {id, QStringLiteral("C1"), QStringLiteral("S1"), QStringLiteral("0001"), QString()};
}

void memberWith(SqlDouble &sql, double amt, int jf)
{
    MemberRow member;
    member.amt = amt;
    member.jf = jf;
    member.script(sql);
}

void usesOfJ1(SqlDouble &sql, int times)
{
    sql.on(JCLastSql(QStringLiteral("C1"), QStringLiteral("J1"))).rows({{"TIMES", FieldType::Integer}}, {{times}});
}

const QList<Window> &windows()
{
    static const QList<Window> all {
        {"points redemption", "TfrmF_JFDH", "JFDHClientID", "C1", "PRO_SAVEJFDH", Kind::LookedUp, "VIW_PRINT_JFDH",
            false, "JFDH", true, "积分兑换失败，请联系管理员！", "恭喜，积分兑换成功！",
            [](TfrmBaseFormStyle *f, ReportJobPrinter *printer) {
                auto *jfdh = static_cast<TfrmF_JFDH *>(f);
                jfdh->member.printer = printer;
                jfdh->edtGoods->setFocus();
                jfdh->edtGoods->setText(QStringLiteral("690001"));
                QTest::keyClick(jfdh->edtGoods, Qt::Key_Return);
            },
            {}, {}, nullptr},
        {"package charge", "TfrmF_ChargeJC_TC", "ChargeJCClientBatchID", "C1", "PRO_SAVECHARGEJC_TC", Kind::LookedUp,
            "VIW_PRINT_CHARGEJC_TC", true, "JCCZ", false, "计次套餐失败，请联系管理员！", "恭喜，计次套餐充值成功！",
            [](TfrmBaseFormStyle *f, ReportJobPrinter *printer) {
                static_cast<TfrmF_ChargeJC_TC *>(f)->step->printer = printer;
            },
            {}, {}, nullptr},
        {"points adjustment", "TfrmF_JFChange", "ChangeJFClientID", "C1", "PRO_SAVECHANGEJF", Kind::LookedUp,
            "VIW_PRINT_CHARGEJF", false, "JFTZ", true, "会员积分调整失败，请联系管理员！", "恭喜，会员积分调整成功！",
            [](TfrmBaseFormStyle *f, ReportJobPrinter *printer) {
                static_cast<TfrmF_JFChange *>(f)->member.printer = printer;
                enter(f, "edtCHANGEJF", QStringLiteral("30"));
            },
            {}, {}, nullptr},
        {"card return", "TfrmF_T_L_BACK", "BackClientID", "C1", "PRO_SAVERETURNCARD", Kind::LookedUp, "VIW_PRINT_BACK",
            false, nullptr, true, "退卡失败，请联系管理员！", "恭喜，退卡成功！",
            [](TfrmBaseFormStyle *f, ReportJobPrinter *printer) {
                static_cast<TfrmF_T_L_BACK *>(f)->member.printer = printer;
            },
            {}, {}, nullptr},
        {"card change", "TfrmF_ChangeCard", "ChangeCardClientCode", "8001", "PRO_SAVECHANGERECORD", Kind::LookedUp,
            "VIW_PRINT_CHANGECARD", false, nullptr, true, "换卡失败，请联系管理员！", "恭喜，换卡成功！",
            [](TfrmBaseFormStyle *f, ReportJobPrinter *printer) {
                static_cast<TfrmF_ChangeCard *>(f)->printer = printer;
                enter(f, "edtN", QStringLiteral("9001"));
            },
            // The new card is the member's own once the change was booked.
            [](SqlDouble &sql) {
                sql.on(QStringLiteral("select 1 from T_L_CLIENT where CODE='9001'"))
                    .rows({{"X", FieldType::Integer}}, {{1}});
            },
            {}, nullptr},
        {"stored-value adjustment", "TfrmF_AmtChange", "ChangeAmtClientID", "C1", "PRO_SAVECHANGEAMT", Kind::Adjustment,
            nullptr, false, nullptr, true, "会员余额调整失败，请联系管理员！", "恭喜，会员余额调整成功！",
            [](TfrmBaseFormStyle *f, ReportJobPrinter *) { enter(f, "edtCHANGEAMT", QStringLiteral("50")); },
            [](SqlDouble &sql) { memberWith(sql, 400.5, 120); },
            [](const QString &id) { return AmtChangeExecText(bill(id), 40050, 40050, 0); }, nullptr},
        {"count adjustment", "TfrmF_JCChange", "ChangeAmtClientID", "C1", "PRO_SAVECHANGEJC", Kind::Adjustment, nullptr,
            false, nullptr, true, "会员计次商品余额调整失败，请联系管理员！", "恭喜，会员计次商品余额调整成功！",
            [](TfrmBaseFormStyle *f, ReportJobPrinter *) { enter(f, "edtCHANGETIMES", QStringLiteral("3")); },
            [](SqlDouble &sql) { usesOfJ1(sql, 8); },
            [](const QString &id) { return JCChangeExecText(bill(id), QStringLiteral("J1"), 8, 8, 0); }, nullptr},
        {"stored-value transfer", "TfrmF_MoveAmt", "MoveAmtClientID", "C1", "PRO_SAVEMOVEAMT", Kind::Transfer, nullptr,
            false, nullptr, true, "会员储值转账失败，请联系管理员！", "恭喜，会员储值转账成功！",
            [](TfrmBaseFormStyle *f, ReportJobPrinter *) {
                enter(f, "edtIN", QStringLiteral("8002"));
                enter(f, "edtINAMT", QStringLiteral("100"));
            },
            [](SqlDouble &sql) { memberWith(sql, 250.5, 120); },
            [](const QString &id) { return MoveAmtExecText(bill(id), 10000, QStringLiteral("C2")); },
            "上次转账未能确认是否成功，当前会员余额：250.5元，确定再次执行储值转账操作？"},
        {"points transfer", "TfrmF_MoveJF", "MoveJFClientID", "C1", "PRO_SAVEMOVEJF", Kind::Transfer, nullptr, false,
            nullptr, true, "会员积分转账失败，请联系管理员！", "恭喜，会员积分转账成功！",
            [](TfrmBaseFormStyle *f, ReportJobPrinter *) {
                enter(f, "edtIN", QStringLiteral("8002"));
                enter(f, "edtINJF", QStringLiteral("20"));
            },
            [](SqlDouble &sql) { memberWith(sql, 350.5, 100); },
            [](const QString &id) { return MoveJFExecText(bill(id), 20, QStringLiteral("C2")); },
            "上次转账未能确认是否成功，当前会员积分：100，确定再次执行积分转账操作？"},
    };
    return all;
}

class MemberKeptBillScenarioTest : public ::testing::TestWithParam<std::tuple<Route, int>>
{
protected:
    void SetUp() override
    {
        if (RelayedConnection::unavailable(route()))
            GTEST_SKIP() << "tdsodbc is not installed";
        InitGlobalObjects();
        RegisterMembersForms();
        forms.add(QStringLiteral("TfrmF_CostCash_Sale"));
        forms.whileOpen(QStringLiteral("TfrmF_CostCash_Sale"), [this] { CompleteCheckoutAtOnce(mobile); });
        database();
        connect();
        DictionaryFixture::setDictionaryNames(AppInfo);
        AppInfo->Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("S1"));
        AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("0001"));
        // The WeChat notice of a cloud account reads the bill's print-view row by its ID.
        AppInfo->Insert(QStringLiteral("bYun"), 1);
        AppInfo->Insert(QStringLiteral("AccountID"), QStringLiteral("A1"));
        if (window().view) {
            AccOpt->Insert(QLatin1String(window().view), 1);
            AccOpt->Insert(QLatin1String(window().view) + QStringLiteral("TIMES"), 1);
        }
        sql.clearTexts();
    }
    void TearDown() override
    {
        delete form.data();
        if (SQLConn)
            SQLConn->close();
        delete ServerProxy;
        ServerProxy = nullptr;
        if (AppInfo) {
            AppInfo->Clear();
            Params->Clear();
            AccOpt->Clear();
        }
    }

    Route route() const { return std::get<0>(GetParam()); }
    const Window &window() const { return windows()[std::get<1>(GetParam())]; }

    // What the account database answers, whichever peer carries it.
    void database()
    {
        MemberRow().script(sql);
        MemberRow::scriptLabels(sql);
        CounterFixture::MemberAccounts(sql);
    }

    void connect()
    {
        QString error;
        ASSERT_TRUE(link.open(route(), sql, &error)) << qPrintable(error);
    }

    // The window as the caller opens it: its member handed over in Params, made by class
    // name from the form registry.
    void open()
    {
        Params->Insert(QLatin1String(window().presetKey), QLatin1String(window().presetValue));
        QString error;
        form = qobject_cast<TfrmBaseFormStyle *>(
            platform::CreateFormByName(QLatin1String(window().className), nullptr, &error));
        ASSERT_TRUE(form) << qPrintable(error);
        form->setReleasedByCaller(true);
        form->show();
        QApplication::setActiveWindow(form);
        QTest::qWait(0);
        window().fill(form, &printer);
    }
    void press() { child<QPushButton>(form, "btnOK")->click(); }

    QStringList execs() const
    {
        return sql.plainTexts().filter(
            QRegularExpression(QStringLiteral("^exec ") + QLatin1String(window().procedure) + QLatin1Char(' ')));
    }
    static QString billIdOf(const QString &exec)
    {
        static const QRegularExpression id(QStringLiteral("^exec \\w+ '([^']+)'"));
        return id.match(exec).captured(1);
    }
    QString lookUpSql(const QString &id) const
    {
        return QStringLiteral("select * from ") + QLatin1String(window().view) + QStringLiteral(" where ID='") + id
            + QLatin1Char('\'');
    }
    bool noticeSentFor(const QString &id) const
    {
        return sql.plainTexts().contains(QStringLiteral("select * from [") + QLatin1String(window().view)
            + QStringLiteral("] where ISNULL(OPENID,'')<>'' and ID='") + id + QLatin1Char('\''));
    }
    // The bill is not booked: its next look-ups find nothing; the receipt after its save
    // finds it.
    void notBooked(const QString &id, int lookUps)
    {
        sql.on(lookUpSql(id)).rows({{"ID", FieldType::String}}, {{id}});
        sql.on(lookUpSql(id)).rows({{"ID", FieldType::String}}).times(lookUps);
    }
    int checkouts() const { return forms.count(QStringLiteral("TfrmF_CostCash_Sale")); }
    QString bookedText(const QString &id) const
    {
        return (window().checkout ? QStringLiteral("上次结账已成功保存，单据编号：")
                                  : QStringLiteral("上次操作已成功保存，单据编号："))
            + id;
    }
    void expectFailureBox()
    {
        ASSERT_GE(boxes.count(), 1);
        EXPECT_EQ(boxes.last().kind, MessageKind::Error);
        EXPECT_EQ(boxes.last().caption, QStringLiteral("错误"));
        EXPECT_TRUE(boxes.last().text.startsWith(QString::fromUtf8(window().failText)))
            << qPrintable(boxes.last().text);
    }
    // The first press: the save sent once, its answer lost on the way back.
    QString lostAnswer()
    {
        // The exec, not the probes of the procedure's parameters that name it too.
        link.relay().resetAfter(QByteArray("exec ") + window().procedure + ' ');
        open();
        press();
        EXPECT_EQ(link.relay().resets(), 1);
        EXPECT_EQ(execs().size(), 1);
        expectFailureBox();
        EXPECT_TRUE(form->isVisible()) << "the bill stays on screen";
        return execs().isEmpty() ? QString() : billIdOf(execs().first());
    }
    // The first press: the server refuses the save.
    QString refused()
    {
        sql.onPattern(QStringLiteral("^exec ") + QLatin1String(window().procedure) + QLatin1Char(' '))
            .error(QStringLiteral("余额不足！"))
            .times(1);
        open();
        press();
        EXPECT_EQ(execs().size(), 1);
        expectFailureBox();
        return execs().isEmpty() ? QString() : billIdOf(execs().first());
    }

    TempProgramDir dir;
    SqlDouble sql;
    RelayedConnection link;
    MessageRecorder boxes;
    FormRecorder forms;
    FakeJobPrinter printer;
    FakeMeasurerScope measurer {10, 20};
    QPointer<TfrmBaseFormStyle> form;
    bool mobile = false;
};

TEST_P(MemberKeptBillScenarioTest, LostAnswerThenPressAgainBooksItOnce)
{
    const Window &w = window();
    const QString id = lostAnswer();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(checkouts(), w.checkout ? 1 : 0);
    if (w.kind == Kind::LookedUp)
        sql.on(lookUpSql(id)).rows({{"ID", FieldType::String}}, {{id}});
    if (w.bookedState)
        w.bookedState(sql);
    sql.clearTexts();
    boxes.clear();
    press();
    const QStringList texts = sql.plainTexts();
    EXPECT_EQ(checkouts(), w.checkout ? 1 : 0) << "no second checkout";
    switch (w.kind) {
    case Kind::LookedUp:
        EXPECT_TRUE(execs().isEmpty()) << "one booking";
        ASSERT_EQ(boxes.count(), 1) << "the booked text in place of the success box";
        EXPECT_EQ(boxes.last().kind, MessageKind::Information);
        EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));
        EXPECT_EQ(boxes.last().text, bookedText(id));
        EXPECT_EQ(texts.count(lookUpSql(id)), 2) << "looked up, then the receipt of the booked bill";
        EXPECT_EQ(printer.jobs, 1);
        if (w.wxType) {
            EXPECT_TRUE(noticeSentFor(id)) << "the notice goes out for the booked bill";
        }
        break;
    case Kind::Adjustment:
    case Kind::Transfer:
        // No view shows these bills: the member is read again, and the exec goes under the
        // kept ID, measured from the figure just read.
        EXPECT_TRUE(texts.contains(MemberRow::selectSql(QStringLiteral("C1"))));
        ASSERT_EQ(execs().size(), 1);
        EXPECT_EQ(execs().first(), w.secondExec(id));
        ASSERT_EQ(boxes.count(), 2);
        if (w.kind == Kind::Transfer) {
            EXPECT_EQ(boxes.messages().first().text, QString::fromUtf8(w.retryQuestion));
            EXPECT_TRUE(texts.contains(TransferTargetSql(QStringLiteral("8002"))));
        }
        EXPECT_EQ(boxes.last().text, QString::fromUtf8(w.successText));
        break;
    }
    EXPECT_EQ(texts.filter(QStringLiteral("insert into T_L_LOG")).size(), w.logs ? 1 : 0);
    EXPECT_EQ(form->result(), mrOk) << "the window closes as after a save";
}

class MemberKeptAdjustmentTest : public MemberKeptBillScenarioTest
{
};
class MemberKeptLookUpTest : public MemberKeptBillScenarioTest
{
};
class MemberKeptCheckoutTest : public MemberKeptBillScenarioTest
{
};

// The figure read again is what the operator sees before he confirms.
TEST_P(MemberKeptAdjustmentTest, ShowsTheFigureReadAgain)
{
    const Window &w = window();
    ASSERT_FALSE(lostAnswer().isEmpty());
    w.bookedState(sql);
    QStringList shown;
    boxes.script({MessageButton::Cancel});
    press();
    const bool money = QLatin1String(w.className) == QLatin1String("TfrmF_AmtChange");
    const char *const names[2][3]
        = {{"edtNOWTIMES", "edtCHANGETIMES", "edtLASTTIMES"}, {"edtNOWAMT", "edtCHANGEAMT", "edtLASTAMT"}};
    for (const char *name : names[money])
        shown << child(form, name)->text();
    EXPECT_EQ(shown, money ? QStringList({"400.5", "0", "400.5"}) : QStringList({"8", "0", "8"}));
    EXPECT_EQ(execs().size(), 1) << "cancelled: nothing sent again";
}

TEST_P(MemberKeptBillScenarioTest, RefusedSaveIsSavedOnceUnderTheSameIdOnTheNextPress)
{
    const Window &w = window();
    const QString id = refused();
    ASSERT_FALSE(id.isEmpty());
    // Closing now would lose sight of the bill: the operator is asked, and stays.
    boxes.script({MessageButton::Cancel});
    form->close();
    EXPECT_EQ(boxes.last().text,
        QStringLiteral("上次") + (w.checkout ? QStringLiteral("结账") : QStringLiteral("操作"))
            + QStringLiteral("未能确认是否已保存，关闭窗口后将无法核对，确定关闭？"));
    EXPECT_TRUE(form->isVisible());

    if (w.kind == Kind::LookedUp)
        notBooked(id, 1);
    sql.clearTexts();
    press();
    const QStringList texts = sql.plainTexts();
    ASSERT_EQ(execs().size(), 1);
    EXPECT_EQ(billIdOf(execs().first()), id);
    if (w.kind == Kind::LookedUp) {
        EXPECT_GE(texts.indexOf(lookUpSql(id)), 0);
        EXPECT_LT(texts.indexOf(lookUpSql(id)), texts.indexOf(execs().first())) << "looked up before it is saved";
    }
    EXPECT_EQ(checkouts(), w.checkout ? 2 : 0) << "no money was taken: the checkout collects again";
    EXPECT_EQ(boxes.last().text, QString::fromUtf8(w.successText));
    EXPECT_EQ(form->result(), mrOk);
}

TEST_P(MemberKeptLookUpTest, FailingLookUpSavesNothingAndKeepsTheBill)
{
    const Window &w = window();
    const QString id = refused();
    ASSERT_FALSE(id.isEmpty());
    sql.on(lookUpSql(id)).error(QStringLiteral("Communication link failure")).times(1);
    sql.clearTexts();
    boxes.clear();
    press();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_EQ(boxes.last().caption, QStringLiteral("错误"));
    EXPECT_EQ(boxes.last().text,
        w.checkout ? QStringLiteral("无法确认上次结账是否已保存，请检查网络后重试！")
                   : QStringLiteral("无法确认上次操作是否已保存，请检查网络后重试！"));
    EXPECT_TRUE(execs().isEmpty());
    press();
    ASSERT_EQ(execs().size(), 1) << "still kept: saved under its ID";
    EXPECT_EQ(billIdOf(execs().first()), id);
}

// A wallet took the money of the refused press: the kept result is saved again without a
// checkout, and only for the bill it was taken for.
TEST_P(MemberKeptCheckoutTest, WalletResultIsSavedAgainOnlyForItsBill)
{
    mobile = true;
    const QString id = refused();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("顾客已付款：支付宝"))) << qPrintable(boxes.last().text);
    const QString first = execs().first();
    notBooked(id, 2);

    enter(form, "edtYingFu", QStringLiteral("280"));
    boxes.clear();
    press();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("金额已变更，请恢复原单据后再结账！\n顾客已付款：支付宝")))
        << qPrintable(boxes.last().text);
    EXPECT_EQ(execs().size(), 1) << "nothing saved";

    enter(form, "edtYingFu", QStringLiteral("300"));
    mobile = false; // a checkout now would collect cash
    press();
    EXPECT_EQ(checkouts(), 1) << "the wallet has the money already";
    ASSERT_EQ(execs().size(), 2);
    EXPECT_EQ(execs().last(), first) << "the same bill with the same payment";
    EXPECT_EQ(boxes.last().text, QString::fromUtf8(window().successText));
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Route, int>> &info)
{
    QString name = QString::fromLatin1(windows()[std::get<1>(info.param)].name);
    name.replace(QLatin1Char(' '), QLatin1Char('_')).replace(QLatin1Char('-'), QLatin1Char('_'));
    return (std::get<0>(info.param) == Route::Tds ? "Tds_" : "AppServer_") + name.toStdString();
}

std::vector<int> rowsWhere(const std::function<bool(const Window &)> &keep)
{
    std::vector<int> rows;
    for (int i = 0; i < int(windows().size()); ++i)
        if (keep(windows()[i]))
            rows.push_back(i);
    return rows;
}

const auto kRoutes = ::testing::Values(Route::Tds, Route::AppServer);

INSTANTIATE_TEST_SUITE_P(Windows, MemberKeptBillScenarioTest,
    ::testing::Combine(kRoutes, ::testing::Range(0, int(windows().size()))), caseName);
INSTANTIATE_TEST_SUITE_P(Adjustments, MemberKeptAdjustmentTest,
    ::testing::Combine(
        kRoutes, ::testing::ValuesIn(rowsWhere([](const Window &w) { return w.kind == Kind::Adjustment; }))),
    caseName);
INSTANTIATE_TEST_SUITE_P(LookedUp, MemberKeptLookUpTest,
    ::testing::Combine(
        kRoutes, ::testing::ValuesIn(rowsWhere([](const Window &w) { return w.kind == Kind::LookedUp; }))),
    caseName);
INSTANTIATE_TEST_SUITE_P(Checkout, MemberKeptCheckoutTest,
    ::testing::Combine(kRoutes, ::testing::ValuesIn(rowsWhere([](const Window &w) { return w.checkout; }))), caseName);

} // namespace member_kept_bill
