// The member windows that book a counter transaction, each with C1's bill whose answer
// was lost after the server ran it, then another member taken: opened by class name as
// their callers open them, on the TDS peer through the real FreeTDS driver and on the
// application-server peer, through a relay that loses the answer. Every row checks what
// the server was sent (C1's bill once, nothing for a member whose own operation was not
// booked), the boxes, the member the operation log names and what the window does.
#include "foundation/AppVar.h"
#include "foundation/BaseFormStyle.h"
#include "foundation/SqlText.h"
#include "members/BalanceChangeText.h"
#include "members/F_ChangeCard.h"
#include "members/F_Charge.h"
#include "members/F_ChargeJC.h"
#include "members/F_ChargeJC_TC.h"
#include "members/F_JFChange.h"
#include "members/F_JFDH.h"
#include "members/F_T_L_BACK.h"
#include "members/MemberStep.h"
#include "members/MembersForms.h"
#include "platform/FormRegistry.h"
#include "tests/members/MemberRows.h"
#include "tests/support/CheckoutAtOnce.h"
#include "tests/support/CounterFixture.h"
#include "tests/support/FakeJobPrinter.h"
#include "tests/support/FakeTextMeasurer.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/RelayedConnection.h"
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

#include <algorithm>
#include <functional>
#include <vector>

using platform::FieldType;
using platform::MessageButton;

namespace member_kept_rows {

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

// How the operator takes another member: the card dialog behind 读卡, or, in the card
// change, the old number typed and Enter.
void readCard(TfrmBaseFormStyle *f)
{
    child<QPushButton>(f, "btnReadCard")->click();
}
void typeOldNumber(TfrmBaseFormStyle *f, const char *code)
{
    QLineEdit *box = child(f, "edtO");
    box->setFocus();
    box->setText(QLatin1String(code));
    QTest::keyClick(box, Qt::Key_Return);
}

// A member window with member C1 (card 8001) handed over by its caller.
struct Window
{
    const char *name;
    const char *className;
    const char *presetKey;
    const char *presetValue;
    const char *procedure;
    const char *view; // the look-up view; null: the window has none
    bool checkout; // its press opens the checkout (the boxes speak of 结账)
    std::function<void(TfrmBaseFormStyle *, ReportJobPrinter *)> fill;
    std::function<void(TfrmBaseFormStyle *, const char *code)> takeMember
        = [](TfrmBaseFormStyle *f, const char *) { readCard(f); };
};

const std::vector<Window> &windows()
{
    static const std::vector<Window> all {
        {"redemption", "TfrmF_JFDH", "JFDHClientID", "C1", "PRO_SAVEJFDH", "VIW_PRINT_JFDH", false,
            [](TfrmBaseFormStyle *f, ReportJobPrinter *printer) {
                auto *jfdh = static_cast<TfrmF_JFDH *>(f);
                jfdh->member.printer = printer;
                jfdh->edtGoods->setFocus();
                jfdh->edtGoods->setText(QStringLiteral("690001"));
                QTest::keyClick(jfdh->edtGoods, Qt::Key_Return);
            }},
        {"card_return", "TfrmF_T_L_BACK", "BackClientID", "C1", "PRO_SAVERETURNCARD", "VIW_PRINT_BACK", false,
            [](TfrmBaseFormStyle *f, ReportJobPrinter *printer) {
                static_cast<TfrmF_T_L_BACK *>(f)->member.printer = printer;
            }},
        {"points_adjustment", "TfrmF_JFChange", "ChangeJFClientID", "C1", "PRO_SAVECHANGEJF", "VIW_PRINT_CHARGEJF",
            false,
            [](TfrmBaseFormStyle *f, ReportJobPrinter *printer) {
                static_cast<TfrmF_JFChange *>(f)->member.printer = printer;
                enter(f, "edtCHANGEJF", QStringLiteral("30"));
            }},
        {"card_change", "TfrmF_ChangeCard", "ChangeCardClientCode", "8001", "PRO_SAVECHANGERECORD",
            "VIW_PRINT_CHANGECARD", false,
            [](TfrmBaseFormStyle *f, ReportJobPrinter *printer) {
                static_cast<TfrmF_ChangeCard *>(f)->printer = printer;
                enter(f, "edtN", QStringLiteral("9001"));
            },
            typeOldNumber},
        {"stored_value_charge", "TfrmF_Charge", "ChargeClientID", "C1", "PRO_SAVECHARGEAMT", "VIW_PRINT_CHARGE", true,
            [](TfrmBaseFormStyle *f, ReportJobPrinter *printer) {
                static_cast<TfrmF_Charge *>(f)->member.printer = printer;
                enter(f, "edtActualAmt", QStringLiteral("100"));
            }},
        {"count_charge", "TfrmF_ChargeJC", "ChargeJCClientID", "C1", "PRO_SAVECHARGEJC", "VIW_PRINT_CHARGEJC", true,
            [](TfrmBaseFormStyle *f, ReportJobPrinter *printer) {
                static_cast<TfrmF_ChargeJC *>(f)->step->printer = printer;
            }},
        {"package_charge", "TfrmF_ChargeJC_TC", "ChargeJCClientBatchID", "C1", "PRO_SAVECHARGEJC_TC",
            "VIW_PRINT_CHARGEJC_TC", true,
            [](TfrmBaseFormStyle *f, ReportJobPrinter *printer) {
                static_cast<TfrmF_ChargeJC_TC *>(f)->step->printer = printer;
            }},
        // No view shows these bills: the operator answers for them.
        {"stored_value_adjustment", "TfrmF_AmtChange", "ChangeAmtClientID", "C1", "PRO_SAVECHANGEAMT", nullptr, false,
            [](TfrmBaseFormStyle *f, ReportJobPrinter *) { enter(f, "edtCHANGEAMT", QStringLiteral("50")); }},
        {"count_adjustment", "TfrmF_JCChange", "ChangeAmtClientID", "C1", "PRO_SAVECHANGEJC", nullptr, false,
            [](TfrmBaseFormStyle *f, ReportJobPrinter *) { enter(f, "edtCHANGETIMES", QStringLiteral("3")); }},
        {"stored_value_transfer", "TfrmF_MoveAmt", "MoveAmtClientID", "C1", "PRO_SAVEMOVEAMT", nullptr, false,
            [](TfrmBaseFormStyle *f, ReportJobPrinter *) {
                enter(f, "edtIN", QStringLiteral("8002"));
                enter(f, "edtINAMT", QStringLiteral("100"));
            }},
        {"points_transfer", "TfrmF_MoveJF", "MoveJFClientID", "C1", "PRO_SAVEMOVEJF", nullptr, false,
            [](TfrmBaseFormStyle *f, ReportJobPrinter *) {
                enter(f, "edtIN", QStringLiteral("8002"));
                enter(f, "edtINJF", QStringLiteral("20"));
            }},
    };
    return all;
}

class MemberKeptBillRowsTest : public ::testing::TestWithParam<std::tuple<Route, int>>
{
protected:
    void SetUp() override
    {
        if (RelayedConnection::unavailable(route()))
            GTEST_SKIP() << "tdsodbc is not installed";
        InitGlobalObjects();
        RegisterMembersForms();
        for (const char *name : {"TfrmF_CostCash_Sale", "TfrmF_CardInput"})
            forms.add(QString::fromLatin1(name));
        forms.whileOpen(QStringLiteral("TfrmF_CostCash_Sale"), [this] { CompleteCheckoutAtOnce(mobile); });
        forms.whileOpen(QStringLiteral("TfrmF_CardInput"),
            [this] { Params->Insert(QStringLiteral("T_L_CLIENT_ID"), QStringLiteral("C") + next.mid(3)); });
        database();
        QString error;
        ASSERT_TRUE(link.open(route(), sql, &error)) << qPrintable(error);
        AppInfo->Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("S1"));
        AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("0001"));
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

    // The counter's database, with members C2 (card 8002) and C3 (card 8003).
    void database()
    {
        CounterFixture::Load(sql);
        CounterFixture::MemberAccounts(sql);
        for (const char *code : {"8002", "8003"}) {
            MemberRow other;
            other.code = QLatin1String(code);
            other.id = QStringLiteral("C") + other.code.mid(3);
            other.script(sql);
            sql.on(QStringLiteral("select * from VIW_T_L_CLIENT where CODE=") + QuotedStr(other.code))
                .rows({{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString}},
                    {{other.id, other.code, QStringLiteral("李四")}});
            sql.on(JCLastSql(other.id, QStringLiteral("J1"))).rows({{"TIMES", FieldType::Integer}}, {{5}});
        }
    }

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
        return QStringLiteral("select * from ") + QLatin1String(window().view) + QStringLiteral(" where ID=")
            + QuotedStr(id);
    }
    // C1's press: the save sent once and run by the server (refused: not booked), its answer
    // lost on the way back.
    QString firstPress(bool refuse)
    {
        if (refuse)
            sql.onPattern(QStringLiteral("^exec ") + QLatin1String(window().procedure) + QLatin1Char(' '))
                .error(QStringLiteral("余额不足！"))
                .times(1);
        else
            link.relay().resetAfter(QByteArray("exec ") + window().procedure + ' ');
        open();
        press();
        EXPECT_EQ(link.relay().resets(), refuse ? 0 : 1);
        EXPECT_EQ(execs().size(), 1);
        EXPECT_TRUE(form->isVisible()) << "the bill stays on screen";
        return execs().isEmpty() ? QString() : billIdOf(execs().first());
    }
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const platform::MessageRequest &box : boxes.messages())
            texts << box.text;
        return texts;
    }
    bool read(const QString &id) const { return sql.plainTexts().contains(MemberRow::selectSql(id)); }

    TempProgramDir dir;
    SqlDouble sql;
    RelayedConnection link;
    MessageRecorder boxes;
    FormRecorder forms;
    FakeJobPrinter printer;
    FakeMeasurerScope measurer {10, 20};
    QPointer<TfrmBaseFormStyle> form;
    QString next = QStringLiteral("8002"); // the card the card dialog reads
    bool mobile = false;
};

class MemberKeptLookedUpRowsTest : public MemberKeptBillRowsTest
{
};
class MemberKeptNoViewRowsTest : public MemberKeptBillRowsTest
{
};
class MemberKeptWalletRowsTest : public MemberKeptBillRowsTest
{
};

// C1's bill booked and its answer lost; the operator reads C2's card and presses 确定.
TEST_P(MemberKeptLookedUpRowsTest, BookedBillThenAnotherMembersCardAndConfirm)
{
    const Window &w = window();
    const QString id = firstPress(false);
    ASSERT_FALSE(id.isEmpty());
    sql.on(lookUpSql(id)).rows({{"ID", FieldType::String}}, {{id}});
    sql.clearTexts();
    boxes.clear();
    forms.clear();
    const int jobs = printer.jobs;
    w.takeMember(form, "8002");
    if (form->isVisible())
        press();

    const QStringList texts = sql.plainTexts();
    EXPECT_TRUE(execs().isEmpty()) << "C1's bill once, nothing for C2";
    EXPECT_EQ(forms.count(QStringLiteral("TfrmF_CardInput")), 0) << "the bill is resolved before the card dialog";
    EXPECT_FALSE(read(QStringLiteral("C2")));
    EXPECT_FALSE(texts.contains(QStringLiteral("select * from VIW_T_L_CLIENT where CODE='8002'")));
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.messages().first().text,
        (w.checkout ? QStringLiteral("上次结账已成功保存，单据编号：")
                    : QStringLiteral("上次操作已成功保存，单据编号："))
            + id + QStringLiteral("，会员卡号：8001"));
    EXPECT_EQ(boxes.messages().first().caption, QStringLiteral("提示"));
    EXPECT_EQ(boxes.count(), 1) << qPrintable(boxTexts().join(QLatin1Char('|')));
    EXPECT_EQ(printer.jobs, jobs + 1) << "C1's receipt";
    for (const QString &log : texts.filter(QStringLiteral("insert into T_L_LOG")))
        EXPECT_TRUE(log.contains(QStringLiteral("会员卡号为：[8001]"))) << qPrintable(log);
    EXPECT_EQ(form->result(), mrOk) << "the window closes as after C1's save";
}

// C1's adjustment or transfer booked and its answer lost: the window cannot look it up.
// The card dialog names the member first; only another member's card asks, since reading him
// loses sight of C1's bill.
const QString kOtherMemberQuestion
    = QStringLiteral("上次操作未能确认是否已保存（会员卡号：8001），读取其他会员后将无法核对，确定继续？");

bool asksAboutAnotherMember(const QStringList &texts)
{
    return std::any_of(texts.cbegin(), texts.cend(),
        [](const QString &text) { return text.contains(QStringLiteral("读取其他会员后将无法核对")); });
}

// His own card read again: no question, the bill stays, and the press retries it under its
// kept ID.
TEST_P(MemberKeptNoViewRowsTest, HisOwnCardAgainKeepsTheBillAndThePressRetriesIt)
{
    const QString id = firstPress(false);
    ASSERT_FALSE(id.isEmpty());
    next = QStringLiteral("8001");
    boxes.clear();
    forms.clear();
    readCard(form);
    EXPECT_EQ(forms.count(QStringLiteral("TfrmF_CardInput")), 1);
    EXPECT_FALSE(asksAboutAnotherMember(boxTexts())) << qPrintable(boxTexts().join(QLatin1Char('|')));
    EXPECT_EQ(child(form, "edtCODE")->text(), QStringLiteral("8001"));

    window().fill(form, &printer);
    press();
    ASSERT_EQ(execs().size(), 2);
    EXPECT_EQ(billIdOf(execs().last()), id) << "the retry under the kept ID, not a second operation";
    EXPECT_TRUE(execs().last().contains(QStringLiteral("'C1'"))) << qPrintable(execs().last());
    EXPECT_FALSE(asksAboutAnotherMember(boxTexts()));
    EXPECT_EQ(form->result(), mrOk);
}

// Another member's card: the question after the dialog. Cancel reads nobody and keeps C1 and
// his bill: the press retries it under its kept ID.
TEST_P(MemberKeptNoViewRowsTest, AnotherMembersCardCancelKeepsC1AndHisBill)
{
    const QString id = firstPress(false);
    ASSERT_FALSE(id.isEmpty());
    next = QStringLiteral("8003");
    boxes.clear();
    forms.clear();
    sql.clearTexts();
    boxes.script({MessageButton::Cancel});
    readCard(form);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, kOtherMemberQuestion);
    EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));
    EXPECT_EQ(forms.count(QStringLiteral("TfrmF_CardInput")), 1) << "asked once the card named C3";
    EXPECT_FALSE(read(QStringLiteral("C3"))) << "Cancel reads nobody";
    EXPECT_EQ(child(form, "edtCODE")->text(), QStringLiteral("8001")) << "C1 stays on screen";

    press();
    ASSERT_EQ(execs().size(), 1);
    EXPECT_EQ(billIdOf(execs().last()), id) << "C1's bill is still kept";
    EXPECT_TRUE(execs().last().contains(QStringLiteral("'C1'"))) << qPrintable(execs().last());
}

// OK reads C3, whose press goes under an ID of its own, without the retry question of C1's
// bill.
TEST_P(MemberKeptNoViewRowsTest, AnotherMembersCardOkBooksOnceForHim)
{
    const QString id = firstPress(false);
    ASSERT_FALSE(id.isEmpty());
    next = QStringLiteral("8003");
    boxes.clear();
    forms.clear();
    boxes.script({MessageButton::Ok});
    readCard(form);
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.messages().first().text, kOtherMemberQuestion);
    EXPECT_EQ(forms.count(QStringLiteral("TfrmF_CardInput")), 1);
    EXPECT_EQ(child(form, "edtCODE")->text(), QStringLiteral("8003"));

    window().fill(form, &printer);
    boxes.clear();
    press();
    ASSERT_EQ(execs().size(), 2);
    EXPECT_NE(billIdOf(execs().last()), id) << "C3's operation goes under an ID of its own";
    EXPECT_TRUE(execs().last().contains(QStringLiteral("'C3'"))) << qPrintable(execs().last());
    for (const QString &text : boxTexts())
        EXPECT_FALSE(text.startsWith(QStringLiteral("上次转账未能确认是否成功"))) << qPrintable(text);
    const QStringList logs = sql.plainTexts().filter(QStringLiteral("insert into T_L_LOG"));
    ASSERT_EQ(logs.size(), 1);
    EXPECT_TRUE(logs.first().contains(QStringLiteral("会员卡号为：[8003]"))) << qPrintable(logs.first());
    EXPECT_EQ(form->result(), mrOk);
}

// A wallet took the money of C1's refused charge: the bill is looked up before the card
// dialog opens, its result stays, and the press for C2 is refused.
TEST_P(MemberKeptWalletRowsTest, KeptWalletResultThenAnotherMembersCardIsRefusedAtThePress)
{
    mobile = true;
    const QString id = firstPress(true);
    ASSERT_FALSE(id.isEmpty());
    sql.on(lookUpSql(id)).rows({{"ID", FieldType::String}});
    sql.clearTexts();
    readCard(form);
    const QStringList texts = sql.plainTexts();
    ASSERT_TRUE(read(QStringLiteral("C2")));
    EXPECT_GE(texts.indexOf(lookUpSql(id)), 0) << "looked up before the member is read";
    EXPECT_LT(texts.indexOf(lookUpSql(id)), texts.indexOf(MemberRow::selectSql(QStringLiteral("C2"))));
    mobile = false;
    boxes.clear();
    press();
    ASSERT_GE(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("会员已变更，请恢复原会员后再结账！\n顾客已付款：支付宝")))
        << qPrintable(boxes.last().text);
    EXPECT_TRUE(execs().isEmpty()) << "nothing saved for C2";
    EXPECT_EQ(forms.count(QStringLiteral("TfrmF_CostCash_Sale")), 1) << "no second checkout";
    EXPECT_TRUE(form->isVisible());
}

class MemberKeptCardChangeRowsTest : public MemberKeptBillRowsTest
{
};

// C1's card change refused and kept; the operator types other old numbers. The member on
// screen stays until another is read: a look-up that fails (the kept change's, then the
// member's own) puts his number back with his boxes, and OK goes only for the number shown.
TEST_P(MemberKeptCardChangeRowsTest, FailedLookUpsKeepTheMemberAndItsNumber)
{
    const QString id = firstPress(true);
    ASSERT_FALSE(id.isEmpty());
    QLineEdit *number = child(form, "edtO");
    QLineEdit *name = child(form, "edtName");
    const QString c1Name = name->text();
    ASSERT_FALSE(c1Name.isEmpty());

    sql.on(lookUpSql(id)).error(QStringLiteral("Communication link failure")).times(1);
    sql.clearTexts();
    boxes.clear();
    typeOldNumber(form, "8002");
    EXPECT_EQ(boxTexts(), QStringList {QStringLiteral("无法确认上次操作是否已保存，请检查网络后重试！")});
    EXPECT_FALSE(sql.plainTexts().contains(QStringLiteral("select * from VIW_T_L_CLIENT where CODE='8002'")));
    EXPECT_EQ(number->text(), QStringLiteral("8001"));
    EXPECT_EQ(name->text(), c1Name);

    // Typed over, not looked up: the boxes empty and OK refuses.
    number->setText(QStringLiteral("8002"));
    EXPECT_TRUE(name->text().isEmpty());
    boxes.clear();
    press();
    EXPECT_EQ(boxes.last().text, QStringLiteral("请输入旧会员卡号！"));
    EXPECT_TRUE(execs().isEmpty()) << "nothing sent for the number typed";

    sql.on(QStringLiteral("select * from VIW_T_L_CLIENT where CODE='8003'"))
        .error(QStringLiteral("Communication link failure"))
        .times(1);
    boxes.clear();
    typeOldNumber(form, "8003");
    EXPECT_EQ(boxTexts(), QStringList {QStringLiteral("数据读取失败，请联系管理员！")});
    EXPECT_EQ(number->text(), QStringLiteral("8001"));
    EXPECT_EQ(name->text(), c1Name);

    press();
    ASSERT_EQ(execs().size(), 1);
    EXPECT_TRUE(execs().last().contains(QStringLiteral(",'C1','S1','0001','8001','9001'")))
        << qPrintable(execs().last());
    EXPECT_EQ(form->result(), mrOk);
}

// The host goes quiet once C1's save reached it (the server ran it), past the two-second
// command time-out Config.ini gives the program. The connection is never opened again by
// hand; the reconnect spacing runs on the test's clock.
class MemberKeptOutageRowsTest : public MemberKeptBillRowsTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.writeFile(QStringLiteral("Config.ini"), QByteArray("[DBLogin]\r\nCommandTimeout=2")));
        MemberKeptBillRowsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SQLConn->setMsClock([this] { return nowMs; });
    }
    void TearDown() override
    {
        if (SQLConn)
            SQLConn->setMsClock({});
        MemberKeptBillRowsTest::TearDown();
    }
    // C1's press: its save reaches the server and its answer never comes.
    QString heldSave()
    {
        link.relay().holdAnswersAfter(QByteArray("exec ") + window().procedure + ' ');
        open();
        press();
        EXPECT_TRUE(link.relay().holding()) << "the save reached the host";
        EXPECT_EQ(execs().size(), 1);
        EXPECT_TRUE(form->isVisible()) << "the bill stays on screen";
        return execs().isEmpty() ? QString() : billIdOf(execs().first());
    }
    // The network back, the reconnect due: the press finds C1's bill booked (a window with a
    // view: the plain booked text, his card in the log) or retries it under its kept ID.
    void pressOnceTheHostAnswers(const QString &id)
    {
        link.relay().answerAgain();
        nowMs += 14000;
        if (window().view)
            sql.on(lookUpSql(id)).rows({{"ID", FieldType::String}}, {{id}});
        sql.clearTexts();
        boxes.clear();
        press();
        const QStringList texts = boxTexts();
        EXPECT_FALSE(texts.contains(QStringLiteral("请先读卡！"))) << qPrintable(texts.join(QLatin1Char('|')));
        if (window().view) {
            EXPECT_TRUE(execs().isEmpty()) << "booked once";
            const QString booked = (window().checkout ? QStringLiteral("上次结账已成功保存，单据编号：")
                                                      : QStringLiteral("上次操作已成功保存，单据编号："))
                + id;
            EXPECT_TRUE(texts.contains(booked)) << qPrintable(texts.join(QLatin1Char('|')));
        } else {
            ASSERT_EQ(execs().size(), 1);
            EXPECT_EQ(billIdOf(execs().first()), id) << "retried under the kept ID";
            EXPECT_TRUE(execs().first().contains(QStringLiteral("'C1'"))) << qPrintable(execs().first());
        }
        for (const QString &text : texts)
            EXPECT_FALSE(text.contains(QStringLiteral("本次修改未保存"))) << qPrintable(text);
        const QStringList logs = sql.plainTexts().filter(QStringLiteral("insert into T_L_LOG"));
        for (const QString &log : logs)
            EXPECT_TRUE(log.contains(QStringLiteral("会员卡号为：[8001]"))) << qPrintable(log);
        EXPECT_EQ(form->result(), mrOk) << "the window closes as after C1's save";
    }
    QString linkDownText() const
    {
        return route() == Route::Tds ? QStringLiteral("与数据库的连接已断开，请检查网络后重试！")
                                     : QStringLiteral("与服务器连接失败，请检查网络！");
    }

    qint64 nowMs = 1000000;
};

// A press while the network stays down past the first reconnect fails with the look-up's or
// the link's text and keeps C1 on screen; once it is back, the next press settles his bill.
TEST_P(MemberKeptOutageRowsTest, PressWhileTheNetworkStaysDownThenOnceItIsBack)
{
    const QString id = heldSave();
    ASSERT_FALSE(id.isEmpty());
    nowMs += 11000;
    boxes.clear();
    press();
    ASSERT_GE(boxes.count(), 1);
    const QString lookUpFailed = window().checkout ? QStringLiteral("无法确认上次结账是否已保存，请检查网络后重试！")
                                                   : QStringLiteral("无法确认上次操作是否已保存，请检查网络后重试！");
    EXPECT_EQ(boxes.last().text, window().view ? lookUpFailed : linkDownText());
    EXPECT_FALSE(boxTexts().contains(QStringLiteral("请先读卡！")));
    EXPECT_EQ(execs().size(), 1) << "nothing sent while the server cannot be reached";
    EXPECT_EQ(child(form, "edtCODE")->text(), QStringLiteral("8001")) << "C1 stays on screen";
    pressOnceTheHostAnswers(id);
}

// No call between the lost save and the press fourteen seconds later.
TEST_P(MemberKeptOutageRowsTest, PressFourteenSecondsAfterTheHeldSave)
{
    const QString id = heldSave();
    ASSERT_FALSE(id.isEmpty());
    pressOnceTheHostAnswers(id);
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Route, int>> &info)
{
    return (std::get<0>(info.param) == Route::Tds ? "Tds_" : "AppServer_")
        + std::string(windows()[std::get<1>(info.param)].name);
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

INSTANTIATE_TEST_SUITE_P(LookedUp, MemberKeptLookedUpRowsTest,
    ::testing::Combine(kRoutes, ::testing::ValuesIn(rowsWhere([](const Window &w) { return w.view != nullptr; }))),
    caseName);
INSTANTIATE_TEST_SUITE_P(NoView, MemberKeptNoViewRowsTest,
    ::testing::Combine(kRoutes, ::testing::ValuesIn(rowsWhere([](const Window &w) { return w.view == nullptr; }))),
    caseName);
INSTANTIATE_TEST_SUITE_P(CardChange, MemberKeptCardChangeRowsTest,
    ::testing::Combine(kRoutes,
        ::testing::ValuesIn(rowsWhere([](const Window &w) { return qstrcmp(w.className, "TfrmF_ChangeCard") == 0; }))),
    caseName);

// The redemption and the charge, each with a view of its bills, and the four windows without.
INSTANTIATE_TEST_SUITE_P(Outage, MemberKeptOutageRowsTest,
    ::testing::Combine(kRoutes, ::testing::ValuesIn(rowsWhere([](const Window &w) {
        return !w.view || QLatin1String(w.name) == QLatin1String("redemption")
            || QLatin1String(w.name) == QLatin1String("stored_value_charge");
    }))),
    caseName);
INSTANTIATE_TEST_SUITE_P(Wallet, MemberKeptWalletRowsTest,
    ::testing::Combine(kRoutes, ::testing::ValuesIn(rowsWhere([](const Window &w) { return w.checkout; }))), caseName);

} // namespace member_kept_rows
