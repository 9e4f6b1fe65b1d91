// The member windows whose press sends or shows the member's figures (his balance, points,
// uses, the refund of his card), with the server gone while the operator works: opened by
// class name with member C1 (card 8001, balance 350.5, 120 points, 5 uses of J1) handed over,
// on the TDS peer through the real FreeTDS driver and on the application-server peer. The
// card dialog is the program's own; the server goes away without an answer and comes back,
// and the reconnect spacing runs on the test's clock.
#include "foundation/AppVar.h"
#include "foundation/BaseFormStyle.h"
#include "foundation/SqlText.h"
#include "members/BalanceChangeText.h"
#include "members/CardInputRules.h"
#include "members/MembersForms.h"
#include "platform/FormRegistry.h"
#include "tests/members/MemberRows.h"
#include "tests/support/CounterFixture.h"
#include "tests/support/FakeJobPrinter.h"
#include "tests/support/FakeTextMeasurer.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/RelayedConnection.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"
#include "tests/support/TypeText.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using platform::FieldType;

namespace member_figures_outage {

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

// A window of the table: how its caller opens it with C1, what the operator types, the boxes
// that show C1's figures, and the end of the statement its press sends for them.
struct Window
{
    const char *name;
    const char *className;
    const char *presetKey;
    const char *procedure;
    std::function<void(QWidget *)> fill;
    std::vector<const char *> figures; // boxes or labels showing his figures
    const char *sends; // how the statement ends, after the head
    const char *view = nullptr; // the look-up of its kept bills; null: the window has none
    // A kept bill's retry: C1's first press booked (no view: his figures are read again; the
    // figures of the booked state) or not (a view: the look-up finds none). Null: no retry row.
    std::function<void(SqlDouble &)> booked = nullptr;
    const char *retrySends = nullptr;
    // The member cleared: what the figure boxes show.
    std::vector<const char *> cleared = {};
};

void scriptBalance(SqlDouble &sql, double amt)
{
    MemberRow c1;
    c1.amt = amt;
    c1.script(sql);
}

const std::vector<Window> &windows()
{
    static const std::vector<Window> all {
        {"stored_value_adjustment", "TfrmF_AmtChange", "ChangeAmtClientID", "PRO_SAVECHANGEAMT",
            [](QWidget *f) { enter(f, "edtCHANGEAMT", QStringLiteral("50")); },
            {"edtNOWAMT", "edtCHANGEAMT", "edtLASTAMT"}, ",350.5,400.5,50,''", nullptr,
            [](SqlDouble &sql) { scriptBalance(sql, 400.5); }, ",400.5,400.5,0,''", {"0", "50", "50"}},
        {"points_adjustment", "TfrmF_JFChange", "ChangeJFClientID", "PRO_SAVECHANGEJF",
            [](QWidget *f) { enter(f, "edtCHANGEJF", QStringLiteral("30")); }, {"edtNOWJF", "edtCHANGEJF", "edtLASTJF"},
            ",120,30,150,''", "VIW_PRINT_CHARGEJF", [](SqlDouble &) {}, ",120,30,150,''", {"0", "30", "30"}},
        {"count_adjustment", "TfrmF_JCChange", "ChangeAmtClientID", "PRO_SAVECHANGEJC",
            [](QWidget *f) { enter(f, "edtCHANGETIMES", QStringLiteral("3")); },
            {"edtNOWTIMES", "edtCHANGETIMES", "edtLASTTIMES"}, ",5,8,3,''", nullptr,
            [](SqlDouble &sql) {
                sql.on(JCLastSql(QStringLiteral("C1"), QStringLiteral("J1")))
                    .rows({{"TIMES", FieldType::Integer}}, {{8}});
            },
            ",8,8,0,''", {"0", "3", "3"}},
        {"card_return", "TfrmF_T_L_BACK", "BackClientID", "PRO_SAVERETURNCARD", [](QWidget *) {},
            {"edtBACK", "edtYAJIN"}, ",350.5,0,''", "VIW_PRINT_BACK", [](SqlDouble &) {}, ",350.5,0,''", {"", "0"}},
        {"stored_value_transfer", "TfrmF_MoveAmt", "MoveAmtClientID", "PRO_SAVEMOVEAMT",
            [](QWidget *f) {
                enter(f, "edtIN", QStringLiteral("8002"));
                enter(f, "edtINAMT", QStringLiteral("100"));
            },
            {"lblInfo"}, ",100,'C2',''", nullptr, nullptr, nullptr, {""}},
        {"points_transfer", "TfrmF_MoveJF", "MoveJFClientID", "PRO_SAVEMOVEJF",
            [](QWidget *f) {
                enter(f, "edtIN", QStringLiteral("8002"));
                enter(f, "edtINJF", QStringLiteral("20"));
            },
            {"lblInfo"}, ",20,'C2',''", nullptr, nullptr, nullptr, {""}},
    };
    return all;
}

class MemberOutageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (RelayedConnection::unavailable(route()))
            GTEST_SKIP() << "tdsodbc is not installed";
        ASSERT_TRUE(dir.writeFile(QStringLiteral("Config.ini"), QByteArray("[DBLogin]\r\nCommandTimeout=2")));
        InitGlobalObjects();
        RegisterMembersForms();
        CounterFixture::Load(sql);
        CounterFixture::MemberAccounts(sql);
        // The card dialog finds C1 by 8001 and C2 by 8002; C2's own row is scripted as well.
        for (const char *code : {"8001", "8002"})
            sql.on(CardInputSql(QLatin1String(code)))
                .rows({{"ID", FieldType::String}}, {{QStringLiteral("C") + QLatin1String(code).mid(3)}});
        MemberRow c2;
        c2.id = QStringLiteral("C2");
        c2.code = QStringLiteral("8002");
        c2.script(sql);
        QString error;
        ASSERT_TRUE(link.open(route(), sql, &error)) << qPrintable(error);
        SQLConn->setMsClock([this] { return nowMs; });
        AppInfo->Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("S1"));
        AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("0001"));
        AppInfo->Insert(QStringLiteral("AccountID"), QStringLiteral("A1"));
        sql.clearTexts();
    }
    void TearDown() override
    {
        CancelModalWatchers();
        delete form.data();
        if (SQLConn) {
            SQLConn->setMsClock({});
            SQLConn->close();
        }
        delete ServerProxy;
        ServerProxy = nullptr;
        if (AppInfo) {
            AppInfo->Clear();
            Params->Clear();
            AccOpt->Clear();
        }
    }

    virtual Route route() const = 0;

    void open(const char *className, const char *presetKey, const char *presetValue = "C1")
    {
        Params->Insert(QLatin1String(presetKey), QLatin1String(presetValue));
        QString error;
        form = qobject_cast<TfrmBaseFormStyle *>(platform::CreateFormByName(QLatin1String(className), nullptr, &error));
        ASSERT_TRUE(form) << qPrintable(error);
        form->setReleasedByCaller(true);
        form->show();
        QApplication::setActiveWindow(form);
        QTest::qWait(0);
    }
    void press() { child<QPushButton>(form, "btnOK")->click(); }
    QStringList execs(const char *procedure) const
    {
        return sql.plainTexts().filter(
            QRegularExpression(QStringLiteral("^exec ") + QLatin1String(procedure) + QLatin1Char(' ')));
    }
    static QString billIdOf(const QString &exec)
    {
        static const QRegularExpression id(QStringLiteral("^exec \\w+ '([^']+)'"));
        return id.match(exec).captured(1);
    }
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const platform::MessageRequest &box : boxes.messages())
            texts << box.text;
        return texts;
    }
    QString linkDownText() const
    {
        return route() == Route::Tds ? QStringLiteral("与数据库的连接已断开，请检查网络后重试！")
                                     : QStringLiteral("与服务器连接失败，请检查网络！");
    }

    // 读卡 and the program's card dialog: the card typed and Enter pressed twice (the operator
    // tries again), then Esc, or the dialog left as its read leaves it.
    void readCard(const char *code, bool esc, bool opens = true)
    {
        ModalDriver driver([code, esc](QWidget *dialog) {
            auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("edtCODE"));
            ASSERT_TRUE(box);
            box->setText(QLatin1String(code));
            QTest::keyClick(box, Qt::Key_Return);
            if (!esc)
                return;
            if (dialog->isVisible())
                QTest::keyClick(box, Qt::Key_Return);
            if (dialog->isVisible())
                QTest::keyClick(dialog, Qt::Key_Escape);
        });
        child<QPushButton>(form, "btnReadCard")->click();
        EXPECT_EQ(driver.ran(), opens) << "the card dialog opened";
    }
    // The server back and its reconnect due.
    void serverBack()
    {
        link.setServerAway(false);
        nowMs += 14000;
    }

    TempProgramDir dir;
    SqlDouble sql;
    RelayedConnection link;
    MessageRecorder boxes;
    FakeJobPrinter printer;
    FakeMeasurerScope measurer {10, 20};
    QPointer<TfrmBaseFormStyle> form;
    qint64 nowMs = 1000000;
};

class MemberFiguresOutageTest : public MemberOutageTest, public ::testing::WithParamInterface<std::tuple<Route, int>>
{
protected:
    Route route() const override { return std::get<0>(GetParam()); }
    const Window &window() const { return windows()[std::get<1>(GetParam())]; }

    void openWindow()
    {
        if (window().view) {
            AccOpt->Insert(QLatin1String(window().view), 1);
            AccOpt->Insert(QLatin1String(window().view) + QStringLiteral("TIMES"), 1);
        }
        open(window().className, window().presetKey);
        window().fill(form);
    }
    QStringList figures() const
    {
        QStringList texts;
        for (const char *name : window().figures) {
            QWidget *w = form->findChild<QWidget *>(QLatin1String(name));
            EXPECT_TRUE(w) << name;
            if (auto *label = qobject_cast<QLabel *>(w))
                texts << label->text();
            else if (auto *box = qobject_cast<QLineEdit *>(w))
                texts << box->text();
        }
        texts << child(form, "edtAMT")->text() << child(form, "edtJF")->text();
        return texts;
    }
    QStringList execs() const { return MemberOutageTest::execs(window().procedure); }
    // The card dialog left with Esc while the server is gone: nothing on screen changes. A
    // window that keeps a bill with a view of its bills looks it up first, which fails: no
    // dialog then.
    void escWhileAway(bool keptWithView = false)
    {
        const QStringList before = figures();
        ASSERT_FALSE(before.first().isEmpty());
        link.setServerAway(true);
        boxes.clear();
        readCard("8001", true, !keptWithView);
        const QString failed = keptWithView ? QStringLiteral("无法确认上次操作是否已保存，请检查网络后重试！")
                                            : QStringLiteral("数据读取失败，请联系管理员！");
        EXPECT_TRUE(boxTexts().contains(failed)) << qPrintable(boxTexts().join(QLatin1Char('|')));
        EXPECT_EQ(figures(), before) << "the dialog returned no member";
        EXPECT_EQ(child(form, "edtCODE")->text(), QStringLiteral("8001"));
    }
    void expectSentOnce(const char *tail, const QString &id = QString())
    {
        const QStringList texts = boxTexts();
        EXPECT_FALSE(texts.contains(QStringLiteral("请先读卡！"))) << qPrintable(texts.join(QLatin1Char('|')));
        for (const QString &text : texts)
            EXPECT_FALSE(text.contains(QStringLiteral("本次修改未保存"))) << qPrintable(text);
        ASSERT_FALSE(execs().isEmpty()) << qPrintable(texts.join(QLatin1Char('|')));
        const QString sent = execs().last();
        EXPECT_TRUE(sent.contains(QStringLiteral("'C1'"))) << qPrintable(sent);
        EXPECT_TRUE(sent.endsWith(QLatin1String(tail))) << qPrintable(sent);
        if (!id.isEmpty()) {
            EXPECT_EQ(billIdOf(sent), id) << "the retry under the kept ID";
        }
        EXPECT_EQ(form->result(), mrOk);
    }
};

// The card dialog left with Esc while the server is gone, then 确定 once it is back: the
// figures stay his, and the statement carries them.
TEST_P(MemberFiguresOutageTest, CardDialogLeftWithEscThenConfirmOnceBack)
{
    openWindow();
    escWhileAway();
    serverBack();
    boxes.clear();
    press();
    EXPECT_EQ(execs().size(), 1);
    expectSentOnce(window().sends);
}

// C1's press whose answer was lost, the card dialog left with Esc while the server is gone:
// the retry once it is back keeps the result the bill was kept with.
class MemberKeptFiguresOutageTest : public MemberFiguresOutageTest
{
};

TEST_P(MemberKeptFiguresOutageTest, KeptBillRetryKeepsItsFigures)
{
    openWindow();
    link.relay().resetAfter(QByteArray("exec ") + window().procedure + ' ');
    press();
    ASSERT_EQ(execs().size(), 1);
    const QString id = billIdOf(execs().first());
    window().booked(sql);
    if (window().view)
        sql.on(QStringLiteral("select * from ") + QLatin1String(window().view) + QStringLiteral(" where ID=")
               + QuotedStr(id))
            .rows({{"ID", FieldType::String}});
    escWhileAway(window().view != nullptr);
    serverBack();
    boxes.clear();
    press();
    EXPECT_EQ(execs().size(), 2);
    expectSentOnce(window().retrySends, id);
}

// A new card whose member cannot be read leaves no member and none of C1's figures: 确定 asks
// for a card and sends nothing.
TEST_P(MemberFiguresOutageTest, NewCardWhoseReadFailsClearsTheMember)
{
    openWindow();
    // Lost twice: the server route repeats a plain select once after a reconnect.
    for (int i = 0; i < 2; ++i)
        link.relay().resetAfter("VIW_T_L_CLIENT where ID='C2'");
    readCard("8002", false);
    EXPECT_GE(link.relay().resets(), 1) << "C2's read lost its answer";
    EXPECT_TRUE(child(form, "edtCODE")->text().isEmpty());
    QStringList cleared;
    for (const char *text : window().cleared)
        cleared << QLatin1String(text);
    cleared << QString() << QString();
    EXPECT_EQ(figures(), cleared);
    serverBack();
    boxes.clear();
    press();
    EXPECT_EQ(boxTexts(), QStringList {QStringLiteral("请先读卡！")});
    EXPECT_TRUE(execs().isEmpty());
}

class MemberOutageRouteTest : public MemberOutageTest, public ::testing::WithParamInterface<Route>
{
protected:
    Route route() const override { return GetParam(); }
    void typeOldNumber(const char *code)
    {
        QLineEdit *box = child(form, "edtO");
        box->setFocus();
        box->setText(QLatin1String(code));
        QTest::keyClick(box, Qt::Key_Return);
    }
    QString allBoxes() const { return boxTexts().join(QLatin1Char('|')); }
};

// The count adjustment's good changed while the server is gone: its uses are not read, and
// 确定 is refused with the link's text rather than saved over 0; once back, the good chosen
// again reads them and 确定 sends them.
TEST_P(MemberOutageRouteTest, CountGoodChangedWhileAwayIsRefusedUntilRead)
{
    sql.on(QStringLiteral("select * from T_L_GOODS_JC where isnull(ISSTOP,0)=0"))
        .rows({{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString}},
            {{"J1", "01", "洗车"}, {"J2", "02", "打蜡"}});
    sql.on(JCLastSql(QStringLiteral("C1"), QStringLiteral("J2"))).rows({{"TIMES", FieldType::Integer}}, {{2}});
    open("TfrmF_JCChange", "ChangeAmtClientID");
    auto *goods = child<QComboBox>(form, "cbxGoods");
    ASSERT_EQ(goods->count(), 2);
    enter(form, "edtCHANGETIMES", QStringLiteral("3"));
    link.setServerAway(true);
    goods->setCurrentIndex(1);
    boxes.clear();
    sql.clearTexts();
    press();
    ASSERT_FALSE(boxes.messages().isEmpty());
    EXPECT_EQ(boxes.last().text, linkDownText()) << qPrintable(allBoxes());
    EXPECT_TRUE(execs("PRO_SAVECHANGEJC").isEmpty());
    EXPECT_TRUE(sql.plainTexts().filter(QStringLiteral("PRO_CHECKCARDID")).isEmpty()) << "nothing sent";

    serverBack();
    goods->setCurrentIndex(0);
    goods->setCurrentIndex(1);
    EXPECT_EQ(child(form, "edtNOWTIMES")->text(), QStringLiteral("2"));
    boxes.clear();
    press();
    ASSERT_EQ(execs("PRO_SAVECHANGEJC").size(), 1) << qPrintable(allBoxes());
    EXPECT_TRUE(execs("PRO_SAVECHANGEJC").first().contains(QStringLiteral("'J2','C1'")));
    EXPECT_TRUE(execs("PRO_SAVECHANGEJC").first().endsWith(QStringLiteral(",2,5,3,''")));
}

// The kept count adjustment's 确定 read C1 again while the server was gone, so his row is unread:
// the good changed then shows no figure for his uses (not 0, nor a result measured from it), and
// 确定 is refused with the link's text until he is read again. Once the server is back, 确定 reads
// him again and the change typed, +2, is measured from his 5 uses of J1.
TEST_P(MemberOutageRouteTest, CountGoodChangedWhileHisRowIsUnreadShowsNoFigure)
{
    sql.on(QStringLiteral("select * from T_L_GOODS_JC where isnull(ISSTOP,0)=0"))
        .rows({{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString}},
            {{"J1", "01", "洗车"}, {"J2", "02", "打蜡"}});
    sql.on(JCLastSql(QStringLiteral("C1"), QStringLiteral("J2"))).rows({{"TIMES", FieldType::Integer}}, {{2}});
    open("TfrmF_JCChange", "ChangeAmtClientID");
    auto *goods = child<QComboBox>(form, "cbxGoods");
    QLineEdit *now = child(form, "edtNOWTIMES");
    QLineEdit *last = child(form, "edtLASTTIMES");
    ASSERT_EQ(goods->count(), 2);
    ASSERT_EQ(now->text(), QStringLiteral("5"));
    enter(form, "edtCHANGETIMES", QStringLiteral("2"));
    link.relay().resetAfter("exec PRO_SAVECHANGEJC ");
    press();
    ASSERT_EQ(execs("PRO_SAVECHANGEJC").size(), 1) << "kept, its answer lost";

    link.setServerAway(true);
    boxes.clear();
    press();
    ASSERT_FALSE(boxes.messages().isEmpty());
    EXPECT_EQ(boxes.last().text, linkDownText()) << "his read again got no answer";
    for (const int good : {1, 0}) {
        goods->setCurrentIndex(good);
        EXPECT_EQ(now->text(), QString()) << "good " << good;
        EXPECT_EQ(last->text(), QString()) << "good " << good;
    }
    boxes.clear();
    press();
    ASSERT_FALSE(boxes.messages().isEmpty());
    EXPECT_EQ(boxes.last().text, linkDownText()) << qPrintable(allBoxes());
    EXPECT_EQ(execs("PRO_SAVECHANGEJC").size(), 1) << "nothing booked while he is unread";

    serverBack();
    boxes.clear();
    sql.clearTexts();
    press();
    const QStringList sent = execs("PRO_SAVECHANGEJC");
    ASSERT_EQ(sent.size(), 1) << qPrintable(allBoxes());
    EXPECT_TRUE(sent.first().contains(QStringLiteral("'J1','C1'"))) << qPrintable(sent.first());
    EXPECT_TRUE(sent.first().endsWith(QStringLiteral(",5,7,2,''"))) << qPrintable(sent.first());
    EXPECT_EQ(now->text(), QStringLiteral("5"));
    EXPECT_EQ(form->result(), mrOk);
}

// Another old number typed (twice: the operator tries again) while the server is gone: the
// look-up (the kept change's, or the member's own) fails with its text, and C1's number and
// boxes come back; once the server is back 确定 changes C1's card once.
TEST_P(MemberOutageRouteTest, CardChangeLookUpWhileAwayKeepsC1)
{
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "a kept change" : "no kept change");
        sql.clearTexts();
        open("TfrmF_ChangeCard", "ChangeCardClientCode", "8001");
        enter(form, "edtN", QStringLiteral("9001"));
        QLineEdit *name = child(form, "edtName");
        const QString c1Name = name->text();
        ASSERT_FALSE(c1Name.isEmpty());
        QString id;
        if (kept) {
            link.relay().resetAfter("exec PRO_SAVECHANGERECORD ");
            press();
            ASSERT_EQ(execs("PRO_SAVECHANGERECORD").size(), 1);
            id = billIdOf(execs("PRO_SAVECHANGERECORD").first());
            sql.on(QStringLiteral("select * from VIW_PRINT_CHANGECARD where ID=") + QuotedStr(id))
                .rows({{"ID", FieldType::String}});
        }
        link.setServerAway(true);
        boxes.clear();
        typeOldNumber("8002");
        typeOldNumber("8002");
        const QString failed = kept ? QStringLiteral("无法确认上次操作是否已保存，请检查网络后重试！") : linkDownText();
        EXPECT_TRUE(boxTexts().contains(failed)) << qPrintable(allBoxes());
        EXPECT_EQ(child(form, "edtO")->text(), QStringLiteral("8001"));
        EXPECT_EQ(name->text(), c1Name);

        serverBack();
        boxes.clear();
        press();
        const QStringList sent = execs("PRO_SAVECHANGERECORD");
        ASSERT_EQ(sent.size(), kept ? 2 : 1) << qPrintable(allBoxes());
        EXPECT_FALSE(boxTexts().contains(QStringLiteral("请输入旧会员卡号！")));
        EXPECT_TRUE(sent.last().contains(QStringLiteral(",'C1','S1','0001','8001','9001'"))) << qPrintable(sent.last());
        if (kept) {
            EXPECT_EQ(billIdOf(sent.last()), id);
        }
        EXPECT_EQ(form->result(), mrOk);
        delete form.data();
        link.setServerAway(false);
    }
}

// The receiving card typed while the server is gone: its look-up fails with its text and the
// code stays not looked up; once back the press looks it up again and moves the money to C2.
TEST_P(MemberOutageRouteTest, TransferTargetLookUpWhileAwayIsLookedUpAgain)
{
    open("TfrmF_MoveAmt", "MoveAmtClientID");
    link.setServerAway(true);
    boxes.clear();
    enter(form, "edtIN", QStringLiteral("8002"));
    enter(form, "edtINAMT", QStringLiteral("100"));
    EXPECT_TRUE(boxTexts().contains(linkDownText())) << qPrintable(allBoxes());
    EXPECT_TRUE(child(form, "edtINNAME")->text().isEmpty());

    serverBack();
    press();
    EXPECT_FALSE(boxTexts().contains(QStringLiteral("转入卡号不存在！"))) << qPrintable(allBoxes());
    const QStringList sent = execs("PRO_SAVEMOVEAMT");
    ASSERT_EQ(sent.size(), 1) << qPrintable(allBoxes());
    EXPECT_TRUE(sent.first().endsWith(QStringLiteral(",100,'C2',''"))) << qPrintable(sent.first());
    EXPECT_EQ(child(form, "edtINNAME")->text(), QStringLiteral("李四"));
    EXPECT_EQ(form->result(), mrOk);
}

// The receiving card's look-up with the server gone, when the card is typed and when 确定 looks
// it up again: one box each time, the lost link's, whether the look-up met the loss (the data
// layer tells it) or was refused at once.
TEST_P(MemberOutageRouteTest, TransferTargetLookUpWhileAwayShowsOneBoxPerPress)
{
    open("TfrmF_MoveAmt", "MoveAmtClientID");
    link.setServerAway(true);
    boxes.clear();
    enter(form, "edtIN", QStringLiteral("8002"));
    enter(form, "edtINAMT", QStringLiteral("100"));
    EXPECT_EQ(boxTexts(), QStringList {linkDownText()});
    for (int again = 0; again < 2; ++again) {
        SCOPED_TRACE(again);
        nowMs += 3000;
        boxes.clear();
        press();
        EXPECT_EQ(boxTexts(), QStringList {linkDownText()});
    }
    EXPECT_TRUE(execs("PRO_SAVEMOVEAMT").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Routes, MemberOutageRouteTest, ::testing::Values(Route::Tds, Route::AppServer),
    [](const ::testing::TestParamInfo<Route> &info) { return info.param == Route::Tds ? "Tds" : "AppServer"; });

std::string caseName(const ::testing::TestParamInfo<std::tuple<Route, int>> &info)
{
    return (std::get<0>(info.param) == Route::Tds ? "Tds_" : "AppServer_")
        + std::string(windows()[std::get<1>(info.param)].name);
}

std::vector<int> keptRows()
{
    std::vector<int> rows;
    for (int i = 0; i < int(windows().size()); ++i)
        if (windows()[i].booked)
            rows.push_back(i);
    return rows;
}

const auto kRoutes = ::testing::Values(Route::Tds, Route::AppServer);

INSTANTIATE_TEST_SUITE_P(Windows, MemberFiguresOutageTest,
    ::testing::Combine(kRoutes, ::testing::Range(0, int(windows().size()))), caseName);
// The adjustments and the card return; the transfers' retry is the kept-bill rows' own.
INSTANTIATE_TEST_SUITE_P(
    Windows, MemberKeptFiguresOutageTest, ::testing::Combine(kRoutes, ::testing::ValuesIn(keptRows())), caseName);

} // namespace member_figures_outage
