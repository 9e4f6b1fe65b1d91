// A seeded walk of the operator through each counter window that books a transaction, on
// both back ends, through the relay that loses answers: members read, typed or the walk-in
// customer, lines and figures changed, every saving button pressed, questions answered OK
// or Cancel, the window closed; faults drawn from a saving answer lost after the server ran
// the call, a look-up's answer lost, a refusal, and a few time-outs: the saving call's answer
// held past the command time-out of Config.ini (2 s) by a host gone quiet after the server
// committed, the same host quiet past the next reconnect, and on the direct route a procedure
// that begins a transaction held until the driver's cancel. After every step the walk checks that
// the server holds each operation the operator meant at most once and nothing he did not
// mean, and what the boxes said against what the server holds.
//
// CI runs fixed seeds. By hand: KEPT_WALK_SEED=<n> KEPT_WALK_STEPS=<n> (and a gtest filter
// for the window) explore further; a failing walk prints its seed, the rule and every step.
// KEPT_WALK_ALL=1 goes on after a broken rule and lists every one; KEPT_WALK_PRINT=1 prints
// the steps of a walk that passed.
#include "controls/NumberEdit.h"
#include "controls/PanelBoard.h"
#include "foundation/AppVar.h"
#include "foundation/BaseFormStyle.h"
#include "foundation/ClientGetServerMethord.h"
#include "members/F_ChangeCard.h"
#include "members/F_Charge.h"
#include "members/F_ChargeJC_TC.h"
#include "members/F_JFChange.h"
#include "members/F_JFDH.h"
#include "members/F_T_L_BACK.h"
#include "members/F_ChargeJC.h"
#include "members/MemberStep.h"
#include "members/MembersForms.h"
#include "platform/FormRegistry.h"
#include "sales/F_Cost.h"
#include "sales/F_CostJC.h"
#include "sales/F_FastCost.h"
#include "sales/F_CalcSum.h"
#include "sales/F_JSCost.h"
#include "sales/F_JSCost_Room.h"
#include "sales/F_RoomCost.h"
#include "sales/F_Sale.h"
#include "sales/F_T_L_GOODS_IN.h"
#include "sales/SalesForms.h"
#include "tests/sales/CounterWindows.h"
#include "tests/support/CheckoutAtOnce.h"
#include "tests/support/CounterFixture.h"
#include "tests/support/FakeJobPrinter.h"
#include "tests/support/FakeTextMeasurer.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/KeptWalk.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/RelayedConnection.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"
#include "tests/support/TypeText.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using kept_walk::Action;
using kept_walk::Button;
using kept_walk::Member;
using platform::FieldType;

namespace kept_bill_walk {

// The fixed seeds CI walks, and the steps of each.
constexpr quint32 kSeeds[] = {84001, 84002};
// Besides the length of a fixed walk, this gives the timed check-out window the figure it asks its
// board for, 2 * 150 = 300, so a change here reaches that window's set-up as well.
constexpr int kSteps = 150;
// The time-outs a fixed seed meets in a window (a walk by hand meets them all). Each costs
// seconds, so every window meets one kind of them by turns: the answer held past the time-out
// with, on the direct route, the procedure held in its transaction until the cancel, or the
// outage that outlasts the call.
QList<kept_walk::Fault> timeOutsOf(int seedIndex, int windowIndex, bool byHand)
{
    using kept_walk::Fault;
    // A walk by hand gets all three kinds whatever the window or the seed index, so the turns
    // taken below apply to fixed seeds alone.
    if (byHand)
        return {Fault::SavingAnswerHeld, Fault::SavingHeldUntilCancel, Fault::OutageOutlastingTheCall};
    // Only the first fixed seed pays for time-outs; the walk of the second one is given none of
    // them.
    if (seedIndex != 0)
        return {};
    // The turn follows the window's place in windows(): sale at index 0 meets the held answers,
    // goods consumption at index 1 the outage. A window inserted in the middle of that table swaps
    // the kind met by every window after it.
    if (windowIndex % 2 == 0)
        return {Fault::SavingAnswerHeld, Fault::SavingHeldUntilCancel};
    return {Fault::OutageOutlastingTheCall};
}

// The member the card dialog reads next.
QString &cardDialogMember()
{
    static QString id = QStringLiteral("C1");
    return id;
}

// Creates a window through the registry by its class name and shows it ready for keys. An unknown
// name or a class that is not a Form gives null and a recorded failure; EXPECT is used because
// ASSERT cannot stand in a function that returns a value. Callers that go on to fill the window
// must therefore test the result.
template <class Form> Form *shown(const char *className)
{
    QString error;
    auto *form = qobject_cast<Form *>(platform::CreateFormByName(QLatin1String(className), nullptr, &error));
    EXPECT_TRUE(form) << qPrintable(error);
    if (!form)
        return nullptr;
    form->setReleasedByCaller(true);
    form->show();
    // Keyboard focus is given only inside the active window, so the setFocus calls of the fillers
    // depend on this. The zero wait after it lets events already queued by showing the window run
    // before anything is typed.
    QApplication::setActiveWindow(form);
    QTest::qWait(0);
    return form;
}

void enter(QLineEdit *box, const QString &text)
{
    // The whole text is selected before typing so that the new text takes the place of the old: 60
    // typed into a box holding 50 must leave 60, not 5060.
    box->setFocus();
    box->selectAll();
    TypeText(box, text);
}

// Puts the code into the box in one go and presses Return, as a scanner would. setText raises
// textChanged but not textEdited, so it is the Return key that stands for the operator's act. The
// cast is unchecked: f must be a TfrmF_Sale.
void scanSale(QWidget *f, const char *goods)
{
    auto *sale = static_cast<TfrmF_Sale *>(f);
    sale->edtBarcode->setText(QString::fromLatin1(goods));
    QTest::keyClick(sale->edtBarcode, Qt::Key_Return);
}

void scanCost(QWidget *f, const char *goods)
{
    auto *cost = static_cast<TfrmF_Cost *>(f);
    // Unlike the sale's scan, this one moves the focus into the goods box first, since an earlier
    // action may have left it on another control.
    cost->edtGoods->setFocus();
    cost->edtGoods->setText(QString::fromLatin1(goods));
    QTest::keyClick(cost->edtGoods, Qt::Key_Return);
}

// Leaves in Params what the room board would hand to a bill window, so it has to run before the
// window is shown. The area and room names are the same for every room; the openers below differ
// in the two ids, and the goods room passes an empty link id.
void openedFromRoom(const char *roomId, const char *linkId)
{
    Params->Insert(QStringLiteral("RoomID"), QLatin1String(roomId));
    Params->Insert(QStringLiteral("LINKID"), QLatin1String(linkId));
    Params->Insert(QStringLiteral("AreaName"), QStringLiteral("大厅"));
    Params->Insert(QStringLiteral("RoomName"), QStringLiteral("A1"));
}

// The card dialog reads the member; the walk-in customer has no card, so it reads C1.
Action readCard(QPushButton *(*button)(QWidget *))
{
    // The button is given as a function of the window, not as a pointer, because the table of
    // actions is built before any window exists and the same action serves each window opened
    // later. The closing true marks the action as one that takes a member.
    return {QStringLiteral("读卡"),
        [button](QWidget *f, const Member &m) {
            cardDialogMember() = m.id == QLatin1String("-1") ? QStringLiteral("C1") : m.id;
            button(f)->click();
        },
        true};
}

// The server of the current walk, for a window whose opening adds to what it holds.
SqlDouble *&walkSql()
{
    // Set by the set-up function of the timed room check-out and read by its opener, which takes
    // no arguments and so cannot be handed the server. The pointer owns nothing, is null until
    // that set-up has run, and must be set afresh for each walk because every test has its own
    // SqlDouble.
    static SqlDouble *sql = nullptr;
    return sql;
}

// The card the customer will show when the press opens the card dialog.
Action showCard()
{
    // Presses nothing, unlike readCard: it only changes the card waiting for the next dialog. The
    // windows using it report cardDialogMember() as their member, so what the walk expects and
    // what the dialog hands over come from the same value.
    return {QStringLiteral("出示卡"), [](QWidget *, const Member &m) {
                cardDialogMember() = m.id == QLatin1String("-1") ? QStringLiteral("C1") : m.id;
            }};
}

// Holds a pointer to member, so the button is looked up in the window passed at the press and the
// action stays good after a window is closed and opened again. Form must be the real class of that
// window, because the cast is not checked.
template <class Form> Action clicked(const char *name, QPushButton *Form::*button, bool takesMember = false)
{
    return {QString::fromUtf8(name),
        [button](QWidget *f, const Member &) { (static_cast<Form *>(f)->*button)->click(); }, takesMember};
}

template <class Form> std::function<void(QWidget *)> clicks(QPushButton *Form::*button)
{
    return [button](QWidget *f) { (static_cast<Form *>(f)->*button)->click(); };
}

// A catalogued room call refuses with its result row.
std::function<void(SqlDouble &)> refusedRow(const char *procedure, const char *message)
{
    // The lambda copies the two pointers, not the text, so both arguments must outlive the table;
    // string literals do. The space closing the pattern keeps a procedure from matching a longer
    // name, and times(1) limits the refusal to one call, after which the usual script answers
    // again.
    return [=](SqlDouble &sql) {
        sql.onPattern(QStringLiteral("^exec ") + QLatin1String(procedure) + QLatin1Char(' '))
            .rows({{"ERRCODE", FieldType::Integer}, {"ERRMSG", FieldType::WideString}, {"CONTROL", FieldType::String}},
                {{1, QString::fromUtf8(message), ""}})
            .times(1);
    };
}

// Describes a button that books through a stored procedure. The same call prefix is kept twice, as
// a pattern anchored at the start of the statement and as plain bytes, and the two must name the
// same call. Without a refuse function the button has no refusal row of its own.
Button saving(const char *name, std::function<void(QWidget *)> press, const char *procedure, const QString &lookUp,
    std::function<void(SqlDouble &)> refuse = {})
{
    // The trailing space matters: with it, the prefix for PRO_SAVECOSTGOODSAMT does not also match
    // a call of PRO_SAVECOSTGOODSAMT_ROOM. The procedure name goes into the pattern unescaped, so
    // it may hold only letters, digits and underscores.
    const QByteArray exec = QByteArray("exec ") + procedure + ' ';
    return {QString::fromUtf8(name), std::move(press), QStringLiteral("^") + QString::fromLatin1(exec), exec, lookUp,
        std::move(refuse)};
}

// A suspended bill is stored by an insert, not by a procedure, so saving() cannot describe it. The
// bracket is escaped in the pattern and plain in the bytes, and the pattern has no start anchor,
// so the insert is also found behind other text of the same statement.
Button suspension(std::function<void(QWidget *)> press)
{
    return {QStringLiteral("挂单"), std::move(press), QStringLiteral("insert into T_L_HANGUP_NEW\\("),
        "insert into T_L_HANGUP_NEW(", QStringLiteral("select * from T_L_HANGUP_NEW where ID=")};
}

QString stepMember(QWidget *f, MemberStep *step)
{
    Q_UNUSED(f);
    // No step yet and a step without a client both give an empty string, which the walk receives
    // as no member.
    return step && step->HasClient() ? step->ClientID() : QString();
}

// Where the member windows' receipts go.
FakeJobPrinter &receipts()
{
    // The windows keep a bare pointer to this printer, so it is a function static that outlives
    // every window and every test. All windows share it, and whatever it gathers carries over from
    // one to the next.
    static FakeJobPrinter printer;
    return printer;
}

// The member on a member window's panel (its card number there).
QString panelMember(QWidget *f, const char *box = "edtCODE")
{
    // Works backwards from the card number on the panel to the id, since these windows are known
    // here only by the names of their child boxes. A missing box, or a number that belongs to no
    // listed member, gives an empty string.
    auto *code = f->findChild<QLineEdit *>(QLatin1String(box));
    const QString card = code ? code->text() : QString();
    for (const Member &m : kept_walk::Members()) {
        // Entries without a card are passed over; otherwise an empty box would equal the empty
        // card of such a member and an unread panel would be reported as that member.
        if (!m.card.isEmpty() && m.card == card)
            return m.id;
    }
    return QString();
}

void enterChild(QWidget *f, const char *name, const char *text)
{
    // A box that is not found is skipped without a failure, so a misspelt object name shows only
    // as a figure that never changes.
    if (auto *box = f->findChild<QLineEdit *>(QLatin1String(name)))
        enter(box, QString::fromUtf8(text));
}

QPushButton *childButton(QWidget *f, const char *name)
{
    return f->findChild<QPushButton *>(QLatin1String(name));
}

// A member account window: its member handed over in Params, opened by class name, filled
// as the operator does; 确定 books it by procedure, looked up in view (null: no view).
kept_walk::Window memberWindow(const char *name, const char *className, const char *presetKey, const char *presetValue,
    const char *procedure, const char *view, std::function<void(QWidget *)> fill, QList<Action> changes)
{
    // Reading a card comes first for every member window, followed by the window's own changes. A
    // null view leaves the look-up empty, as the two adjustments of stored value and counts and
    // the two transfers do. The name strings are captured as pointers and must be literals.
    QList<Action> actions {readCard([](QWidget *f) { return childButton(f, "btnReadCard"); })};
    actions += changes;
    const QString lookUp = view ? QStringLiteral("select * from %1 where ID=").arg(QLatin1String(view)) : QString();
    return {name,
        [=]() -> QWidget * {
            // Set inside the opener, so each reopening starts again from the preset member even if
            // a card read meanwhile put another one on the panel.
            Params->Insert(QLatin1String(presetKey), QLatin1String(presetValue));
            auto *form = shown<TfrmBaseFormStyle>(className);
            if (form)
                fill(form);
            return form;
        },
        {saving(
            "确定", [](QWidget *f) { childButton(f, "btnOK")->click(); }, procedure, lookUp)},
        actions, [](QWidget *f) { return panelMember(f); }};
}

// Shared by the checkouts of the sale and the goods consumption, both at the counter and from a
// room.
const QString GoodsView = QStringLiteral("select * from VIW_PRINT_GOODSCOST where ID=");

// The sale's 寄件 / 取件 after the card input found member C1: every good offered chosen.
kept_walk::Window goodsMovement(const char *name, const char *className, const char *procedure, const char *refusal)
{
    // One form class serves both directions; only the registered name, the procedure and the
    // refusal text differ. The procedure passed to saving() and to refusedRow() has to be the
    // same, or the refusal would never meet the call. No action here changes the member, so C1 is
    // returned as a constant.
    return {name,
        [=]() -> QWidget * {
            Params->Insert(QStringLiteral("T_L_CLIENT_ID"), QStringLiteral("C1"));
            auto *form = shown<TGoodsDepositForm>(className);
            if (form)
                form->btnAllR->click();
            return form;
        },
        {saving("确定", clicks(&TGoodsDepositForm::btnOK), procedure,
            QStringLiteral("select * from VIW_PRINT_T_L_GOODS_IN where GUID="), refusedRow(procedure, refusal))},
        {clicked("全部选入", &TGoodsDepositForm::btnAllR)}, [](QWidget *) { return QStringLiteral("C1"); }};
}

// Builds the table once and returns the same list from then on. A window's index is the test
// parameter: it picks the test and, by its parity, the time-outs, so new entries disturb least at
// the end. The table is built while tests are being registered, before any SetUp, so only the
// stored lambdas may touch Params or create widgets.
const QList<kept_walk::Window> &windows()
{
    // Returns an opener that remembers whether a room is meant. The counter sale starts with G1
    // already scanned so that there is something to book; a room's sale opens on the bill of room
    // R2 and gets no scan.
    const auto sale = [](bool room) {
        return [room]() -> QWidget * {
            if (room)
                openedFromRoom("R2", "L2");
            auto *s = shown<TfrmF_Sale>("TfrmF_Sale");
            if (s && !room)
                scanSale(s, "G1");
            return s;
        };
    };
    // Here G1 is scanned in both cases, because room R1 is opened with an empty link id. The
    // member preset and the room's values must be in Params before shown() creates the window.
    const auto cost = [](bool room) {
        return [room]() -> QWidget * {
            Params->Insert(QStringLiteral("CostClientID"), QStringLiteral("C1"));
            if (room)
                openedFromRoom("R1", "");
            auto *c = shown<TfrmF_Cost>("TfrmF_Cost");
            if (c)
                scanCost(c, "G1");
            return c;
        };
    };
    // Nothing is entered after opening; the actions change only the number of times consumed. Room
    // R3 comes with a link id, like the sale's R2.
    const auto costJC = [](bool room) {
        return [room]() -> QWidget * {
            Params->Insert(QStringLiteral("CostJCClientID"), QStringLiteral("C1"));
            if (room)
                openedFromRoom("R3", "L3");
            return shown<TfrmF_CostJC>("TfrmF_CostJC");
        };
    };
    // The three kinds of window keep their member differently: the sale answers for itself, the
    // goods consumption holds its step by value, and the count consumption holds it through a
    // smart pointer, which may be empty and is tested in stepMember.
    const auto saleMember = [](QWidget *f) { return static_cast<TfrmF_Sale *>(f)->ClientID(); };
    const auto costMember = [](QWidget *f) { return stepMember(f, &static_cast<TfrmF_Cost *>(f)->member); };
    const auto costJCMember = [](QWidget *f) { return stepMember(f, static_cast<TfrmF_CostJC *>(f)->step.get()); };
    // The typed card number must stay at index 0, because the room's list drops it by position.
    const QList<Action> saleActions {
        {QStringLiteral("会员卡号"),
            [](QWidget *f, const Member &m) {
                auto *s = static_cast<TfrmF_Sale *>(f);
                // The walk-in customer has no number to type, so 8001, the card of C1, is typed
                // instead; the member then shown by the window is C1.
                s->edtClient->setText(m.card.isEmpty() ? QStringLiteral("8001") : m.card);
                QTest::keyClick(s->edtClient, Qt::Key_Return);
            },
            true},
        clicked("散客", &TfrmF_Sale::btnSanKe, true),
        {QStringLiteral("扫描 G1"), [](QWidget *f, const Member &) { scanSale(f, "G1"); }},
        {QStringLiteral("扫描 G2"), [](QWidget *f, const Member &) { scanSale(f, "G2"); }},
        {QStringLiteral("删除所有明细"),
            [](QWidget *f, const Member &) { static_cast<TfrmF_Sale *>(f)->mnuDelAll->trigger(); }, false, true},
    };
    const QList<Action> costActions {
        readCard([](QWidget *f) { return static_cast<TfrmF_Cost *>(f)->btnReadCard; }),
        clicked("散客", &TfrmF_Cost::btnSanKe, true),
        {QStringLiteral("扫描 G1"), [](QWidget *f, const Member &) { scanCost(f, "G1"); }},
    };
    // The count room picks entries 1 and 2 of this list by position, leaving out the card reading.
    // Put new entries at the end, or change those indexes too.
    const QList<Action> costJCActions {
        readCard([](QWidget *f) { return static_cast<TfrmF_CostJC *>(f)->btnReadCard; }),
        {QStringLiteral("次数 2"),
            [](QWidget *f, const Member &) { static_cast<TfrmF_CostJC *>(f)->edtQTY->setValue(2); }},
        {QStringLiteral("次数 1"),
            [](QWidget *f, const Member &) { static_cast<TfrmF_CostJC *>(f)->edtQTY->setValue(1); }},
    };
    // Works on a copy, so the counter sale keeps its typed card. The capture by reference is
    // harmless because the lambda is called while the table is being built and is not stored.
    const auto saleRoomActions = [&] {
        QList<Action> a = saleActions;
        a.removeAt(0); // a room's bill keeps the member it was opened for
        return a;
    };
    static const QList<kept_walk::Window> all {
        {"sale", sale(false),
            {saving("结账", clicks(&TfrmF_Sale::btnJieZhang), "PRO_SAVECOSTGOODSAMT", GoodsView),
                suspension([](QWidget *f) { static_cast<TfrmF_Sale *>(f)->btnHangup->trigger(); })},
            saleActions, saleMember},
        {"goods consumption", cost(false),
            {saving("确定", clicks(&TfrmF_Cost::btnOK), "PRO_SAVECOSTGOODSAMT", GoodsView),
                suspension(clicks(&TfrmF_Cost::btnHangup))},
            costActions, costMember},
        {"quick consumption",
            []() -> QWidget * {
                Params->Insert(QStringLiteral("FastCostClientID"), QStringLiteral("C1"));
                auto *fast = shown<TfrmF_FastCost>("TfrmF_FastCost");
                // The amount is entered at opening so that the first press already has something
                // to book; the actions then move it between 50 and 60, which gives successive
                // bills different figures.
                if (fast)
                    enter(fast->edtCOSTAMT, QStringLiteral("50"));
                return fast;
            },
            {saving("确定", clicks(&TfrmF_FastCost::btnOK), "PRO_SAVECOSTAMT",
                QStringLiteral("select * from VIW_PRINT_FASTCOST where ID="))},
            {readCard([](QWidget *f) { return static_cast<TfrmF_FastCost *>(f)->btnReadCard; }),
                {QStringLiteral("金额 60"),
                    [](QWidget *f, const Member &) {
                        enter(static_cast<TfrmF_FastCost *>(f)->edtCOSTAMT, QStringLiteral("60"));
                    }},
                {QStringLiteral("金额 50"),
                    [](QWidget *f, const Member &) {
                        enter(static_cast<TfrmF_FastCost *>(f)->edtCOSTAMT, QStringLiteral("50"));
                    }}},
            [](QWidget *f) { return stepMember(f, &static_cast<TfrmF_FastCost *>(f)->member); }},
        {"charge",
            []() -> QWidget * {
                Params->Insert(QStringLiteral("ChargeClientID"), QStringLiteral("C1"));
                auto *charge = shown<TfrmF_Charge>("TfrmF_Charge");
                if (charge)
                    enter(charge->edtActualAmt, QStringLiteral("100"));
                return charge;
            },
            {saving("确定", clicks(&TfrmF_Charge::btnOK), "PRO_SAVECHARGEAMT",
                QStringLiteral("select * from VIW_PRINT_CHARGE where ID="))},
            {readCard([](QWidget *f) { return static_cast<TfrmF_Charge *>(f)->btnReadCard; }),
                {QStringLiteral("实收 200"),
                    [](QWidget *f, const Member &) {
                        enter(static_cast<TfrmF_Charge *>(f)->edtActualAmt, QStringLiteral("200"));
                    }}},
            [](QWidget *f) { return stepMember(f, &static_cast<TfrmF_Charge *>(f)->member); }},
        {"count charge",
            []() -> QWidget * {
                Params->Insert(QStringLiteral("ChargeJCClientID"), QStringLiteral("C1"));
                return shown<TfrmF_ChargeJC>("TfrmF_ChargeJC");
            },
            {saving("确定", clicks(&TfrmF_ChargeJC::btnOK), "PRO_SAVECHARGEJC",
                QStringLiteral("select * from VIW_PRINT_CHARGEJC where ID="))},
            {readCard([](QWidget *f) { return static_cast<TfrmF_ChargeJC *>(f)->btnReadCard; }),
                {QStringLiteral("数量 2"),
                    [](QWidget *f, const Member &) {
                        auto *jc = static_cast<TfrmF_ChargeJC *>(f);
                        jc->edtQTY->setValue(2);
                        // The signal is emitted by hand after the value is set, so whatever
                        // listens to it works with 2 already in the box.
                        emit jc->edtQTY->valueEdited();
                    }}},
            [](QWidget *f) { return stepMember(f, static_cast<TfrmF_ChargeJC *>(f)->step.get()); }},
        {"count consumption", costJC(false),
            {saving("确定", clicks(&TfrmF_CostJC::btnOK), "PRO_SAVECOSTJC",
                QStringLiteral("select * from VIW_PRINT_JCCOST where ID="))},
            costJCActions, costJCMember},
        {"sale room", sale(true),
            {saving("结账", clicks(&TfrmF_Sale::btnJieZhang), "PRO_SAVECOSTGOODSAMT_ROOM", GoodsView,
                 refusedRow("PRO_SAVECOSTGOODSAMT_ROOM", "房台已结账！")),
                saving("保存", clicks(&TfrmF_Sale::btnSaveRoom), "PRO_USR_ROOM_GOODSCOST",
                    QStringLiteral("select * from T_L_COST_HANGUP where ID="),
                    refusedRow("PRO_USR_ROOM_GOODSCOST", "房台已开单！"))},
            saleRoomActions(), saleMember},
        {"goods room", cost(true),
            {saving("结账", clicks(&TfrmF_Cost::btnJieZhange), "PRO_SAVECOSTGOODSAMT_ROOM", GoodsView,
                 refusedRow("PRO_SAVECOSTGOODSAMT_ROOM", "房台已结账！")),
                saving("保存", clicks(&TfrmF_Cost::btnSaveRoom), "PRO_USR_ROOM_GOODSCOST",
                    QStringLiteral("select * from T_L_COST_HANGUP where ID="),
                    refusedRow("PRO_USR_ROOM_GOODSCOST", "房台已开单！"))},
            {{QStringLiteral("扫描 G1"), [](QWidget *f, const Member &) { scanCost(f, "G1"); }}}, costMember},
        {"count room", costJC(true),
            {saving("结账", clicks(&TfrmF_CostJC::btnJieZhange), "PRO_SAVECOSTJC_ROOM",
                 QStringLiteral("select * from VIW_PRINT_JCCOST where ID="),
                 refusedRow("PRO_SAVECOSTJC_ROOM", "房台已结账！")),
                saving("保存", clicks(&TfrmF_CostJC::btnSaveRoom), "PRO_USR_ROOM_JCCOST",
                    QStringLiteral("select * from T_L_COST_JC_HANGUP where ID="),
                    refusedRow("PRO_USR_ROOM_JCCOST", "房台已开单！"))},
            {costJCActions[1], costJCActions[2]}, costJCMember},
        memberWindow("points redemption", "TfrmF_JFDH", "JFDHClientID", "C1", "PRO_SAVEJFDH", "VIW_PRINT_JFDH",
            [](QWidget *f) {
                auto *jfdh = static_cast<TfrmF_JFDH *>(f);
                // The printer is put in place before the goods are entered, so that it is there
                // before any press could print a receipt.
                jfdh->member.printer = &receipts();
                jfdh->edtGoods->setFocus();
                jfdh->edtGoods->setText(QStringLiteral("690001"));
                QTest::keyClick(jfdh->edtGoods, Qt::Key_Return);
            },
            {}),
        memberWindow("package charge", "TfrmF_ChargeJC_TC", "ChargeJCClientBatchID", "C1", "PRO_SAVECHARGEJC_TC",
            "VIW_PRINT_CHARGEJC_TC",
            [](QWidget *f) { static_cast<TfrmF_ChargeJC_TC *>(f)->step->printer = &receipts(); }, {}),
        memberWindow("points adjustment", "TfrmF_JFChange", "ChangeJFClientID", "C1", "PRO_SAVECHANGEJF",
            "VIW_PRINT_CHARGEJF",
            [](QWidget *f) {
                static_cast<TfrmF_JFChange *>(f)->member.printer = &receipts();
                enterChild(f, "edtCHANGEJF", "30");
            },
            {{QStringLiteral("调整 40"), [](QWidget *f, const Member &) { enterChild(f, "edtCHANGEJF", "40"); }}}),
        memberWindow("card return", "TfrmF_T_L_BACK", "BackClientID", "C1", "PRO_SAVERETURNCARD", "VIW_PRINT_BACK",
            [](QWidget *f) { static_cast<TfrmF_T_L_BACK *>(f)->member.printer = &receipts(); }, {}),
        memberWindow("stored-value adjustment", "TfrmF_AmtChange", "ChangeAmtClientID", "C1", "PRO_SAVECHANGEAMT",
            nullptr, [](QWidget *f) { enterChild(f, "edtCHANGEAMT", "50"); },
            {{QStringLiteral("调整 60"), [](QWidget *f, const Member &) { enterChild(f, "edtCHANGEAMT", "60"); }}}),
        memberWindow("count adjustment", "TfrmF_JCChange", "ChangeAmtClientID", "C1", "PRO_SAVECHANGEJC", nullptr,
            [](QWidget *f) { enterChild(f, "edtCHANGETIMES", "3"); },
            {{QStringLiteral("调整 4"), [](QWidget *f, const Member &) { enterChild(f, "edtCHANGETIMES", "4"); }}}),
        memberWindow("stored-value transfer", "TfrmF_MoveAmt", "MoveAmtClientID", "C1", "PRO_SAVEMOVEAMT", nullptr,
            [](QWidget *f) {
                // The receiver 8002 is C2's card while the preset payer is C1, so two different
                // members take part. The receiver is entered before the amount.
                enterChild(f, "edtIN", "8002");
                enterChild(f, "edtINAMT", "100");
            },
            {{QStringLiteral("转入 120"), [](QWidget *f, const Member &) { enterChild(f, "edtINAMT", "120"); }}}),
        memberWindow("points transfer", "TfrmF_MoveJF", "MoveJFClientID", "C1", "PRO_SAVEMOVEJF", nullptr,
            [](QWidget *f) {
                enterChild(f, "edtIN", "8002");
                enterChild(f, "edtINJF", "20");
            },
            {{QStringLiteral("转入 30"), [](QWidget *f, const Member &) { enterChild(f, "edtINJF", "30"); }}}),
        {"card change",
            []() -> QWidget * {
                // This window is handed the card number, not the member id the other windows take.
                Params->Insert(QStringLiteral("ChangeCardClientCode"), QStringLiteral("8001"));
                auto *form = shown<TfrmF_ChangeCard>("TfrmF_ChangeCard");
                if (form) {
                    form->printer = &receipts();
                    enter(form->edtN, QStringLiteral("9001"));
                }
                return form;
            },
            {saving("确定", clicks(&TfrmF_ChangeCard::btnOK), "PRO_SAVECHANGERECORD",
                QStringLiteral("select * from VIW_PRINT_CHANGECARD where ID="))},
            {{QStringLiteral("旧卡号"),
                 [](QWidget *f, const Member &m) {
                     // Typing the old number is not enough: the Return key asks for the look-up
                     // that puts the member on the panel. The walk-in customer again falls back to
                     // 8001.
                     auto *change = static_cast<TfrmF_ChangeCard *>(f);
                     enter(change->edtO, m.card.isEmpty() ? QStringLiteral("8001") : m.card);
                     QTest::keyClick(change->edtO, Qt::Key_Return);
                 },
                 true},
                {QStringLiteral("新卡号 9002"),
                    [](QWidget *f, const Member &) {
                        enter(static_cast<TfrmF_ChangeCard *>(f)->edtN, QStringLiteral("9002"));
                    }}},
            // The member found for the old number, named on the panel.
            [](QWidget *f) {
                auto *name = f->findChild<QLineEdit *>(QStringLiteral("edtName"));
                const QString shown = name ? name->text() : QString();
                // ScriptMembers names a member by the two characters 会员 followed by the id, so
                // cutting two characters turns 会员C2 into C2. The two places must change together.
                // Any other text, or an empty panel, gives no member.
                return shown.startsWith(QStringLiteral("会员")) ? shown.mid(2) : QString();
            }},
        // The member of a check-in is the card shown in the card dialog the press opens.
        {"timed check-in", []() -> QWidget * { return shown<TfrmF_JSCost>("TfrmF_JSCost"); },
            {{QStringLiteral("进场"), [](QWidget *f) { static_cast<TfrmF_JSCost *>(f)->btnIn->trigger(); },
                QStringLiteral("^insert into T_L_COST_JS\\("), "insert into T_L_COST_JS(",
                QStringLiteral("select * from T_L_COST_JS where ID=")}},
            {showCard()}, [](QWidget *) { return cardDialogMember(); }},
        // The visit on the board is C1's; the board reloads after a booked check-out, without it.
        {"timed check-out", []() -> QWidget * { return shown<TfrmF_JSCost>("TfrmF_JSCost"); },
            {{QStringLiteral("出场"), [](QWidget *f) { static_cast<TfrmF_JSCost *>(f)->btnOut->trigger(); },
                QStringLiteral("^exec PRO_SAVECOSTJS "), "exec PRO_SAVECOSTJS ",
                QStringLiteral("select * from VIW_PRINT_JSCOST where ID=")}},
            {}, [](QWidget *) { return QStringLiteral("C1"); },
            [](SqlDouble &sql) {
                // Each walk's visits of its own: a bill of an earlier walk is never looked up.
                static int walks = 0;
                // Successive walks in one run of the program pass 1, 1001, 2001 and so on as the
                // last argument. The stride of 1000 has to stay above the 300 asked for beside it,
                // or the numbers of neighbouring walks would overlap.
                CounterFixture::TimedBoard(sql, 2 * kSteps, 1 + 1000 * walks++);
            }},
        // The free room R1 opened as a timed bill: its state label, then 计时消费 in the
        // cost-type dialog; the member is the card shown in the card dialog.
        {"timed room opening",
            []() -> QWidget * {
                auto *board = shown<TfrmF_RoomCost>("TfrmF_RoomCost");
                // The board gets a fixed size before any press, so that the label clicked later
                // lies inside the visible area.
                if (board)
                    board->resize(1000, 680);
                return board;
            },
            {saving(
                "开台",
                [](QWidget *f) {
                    auto *board = static_cast<TfrmF_RoomCost *>(f);
                    // The rectangle is asked for at each press, since the board may have been laid
                    // out again since the last one. The click goes to the viewport, which is the
                    // widget that receives the mouse in a scrolling view.
                    const QRect at = board->grdData->labelRect(0, QStringLiteral("lblSTATUS"));
                    QTest::mouseClick(board->grdData->viewport(), Qt::LeftButton, {}, at.center());
                },
                "PRO_USR_ROOM_JSCOST",
                QStringLiteral("select ID from (select ID from VIW_T_L_COST_JS_NOW_ROOM union all select ID from "
                               "VIW_PRINT_JSCOST) B where ID="),
                refusedRow("PRO_USR_ROOM_JSCOST", "该房台已开单！"))},
            {showCard()}, [](QWidget *) { return cardDialogMember(); }},
        // Each opening settles another room's timed bill of C1, 30 yuan since 8:00.
        {"timed room check-out",
            []() -> QWidget * {
                // Counts over the whole run, so the ids go L4001, L4002 and on without repeating,
                // and a bill booked by an earlier opening cannot be taken for the present one.
                static int bills = 0;
                const QString id = QStringLiteral("L%1").arg(4000 + ++bills);
                // The bill's row is scripted before the window is shown, under the same id that
                // goes into Params as LINKID. The set-up function at the end of this entry must
                // have stored the server first, as the pointer is used without a test.
                walkSql()
                    ->on(QStringLiteral("select * from VIW_T_L_COST_JS_NOW_ROOM where ID='%1'").arg(id))
                    .rows({{"ID", FieldType::String}, {"T_L_CLIENT_ID", FieldType::String}, {"CODE", FieldType::String},
                              {"NAME", FieldType::WideString}, {"BEGINDATE", FieldType::DateTime},
                              {"COST", FieldType::Float}},
                        {{id, "C1", "8001", QStringLiteral("王小明"), QDateTime(QDate(2026, 3, 1), QTime(8, 0)),
                            30.0}});
                Params->Insert(QStringLiteral("RoomID"), QStringLiteral("R4"));
                Params->Insert(QStringLiteral("RoomName"), QStringLiteral("V2"));
                Params->Insert(QStringLiteral("AreaName"), QStringLiteral("包厢"));
                Params->Insert(QStringLiteral("LINKID"), id);
                return shown<TfrmF_JSCost_Room>("TfrmF_JSCost_Room");
            },
            {saving("结账", clicks(&TfrmF_JSCost_Room::btnJieZhange), "PRO_SAVECOSTJS_ROOM",
                QStringLiteral("select * from VIW_PRINT_JSCOST where ID="),
                refusedRow("PRO_SAVECOSTJS_ROOM", "该房台已结账！"))},
            {}, [](QWidget *) { return QStringLiteral("C1"); }, [](SqlDouble &sql) { walkSql() = &sql; }},
        goodsMovement("goods deposit", "TfrmF_T_L_GOODS_IN", "PRO_USR_MAKE_GOODS_IN", "寄存商品已停用！"),
        goodsMovement("goods take-out", "TfrmF_T_L_GOODS_OUT", "PRO_USR_MAKE_GOODS_OUT", "寄存数量不足"),
        {"handover", []() -> QWidget * { return shown<TfrmF_CalcSum>("TfrmF_CalcSum"); },
            {saving("交班", clicks(&TfrmF_CalcSum::btnJB), "PRO_JBSUM",
                QStringLiteral("select * from VIW_PRINT_JB where ID="))},
            {}, [](QWidget *) { return QString(); }},
    };
    return all;
}

// The dialogs the counter windows open, stood in for: the checkout, the wait, the timed goods
// and the cost type; the card dialog too unless the real one reads the card.
void StandIns(FormRecorder &forms, bool cardDialog)
{
    // Each dialog is registered by name and, where the caller expects an answer, given a function
    // that runs while it is open and leaves the answer in Params. The wait dialog needs none, so
    // it is only registered.
    for (const char *name : {"TfrmF_CostCash_Sale", "TfrmF_WaitClose", "TfrmF_SelGoods_JS", "TfrmF_ChooseCostType"})
        forms.add(QString::fromLatin1(name));
    forms.whileOpen(QStringLiteral("TfrmF_ChooseCostType"), [] { Params->Insert(QStringLiteral("RoomCostType"), 3); });
    forms.whileOpen(QStringLiteral("TfrmF_SelGoods_JS"), [] {
        Params->Insert(QStringLiteral("T_L_GOODS_JS_ID"), QStringLiteral("J1"));
        Params->Insert(QStringLiteral("CARDNO"), QStringLiteral("A01"));
    });
    forms.whileOpen(QStringLiteral("TfrmF_CostCash_Sale"), [] { CompleteCheckoutAtOnce(false); });
    // With false the card dialog is left unregistered here and its answer is not supplied; this
    // fixture passes true.
    if (cardDialog) {
        forms.add(QStringLiteral("TfrmF_CardInput"));
        forms.whileOpen(QStringLiteral("TfrmF_CardInput"),
            [] { Params->Insert(QStringLiteral("T_L_CLIENT_ID"), cardDialogMember()); });
    }
}

// C2 (8002) and C3 (8003) beside C1, read by card or code in every window.
void ScriptMembers(SqlDouble &sql)
{
    for (const Member &m : kept_walk::Members()) {
        // A member without a card cannot be looked up by number, so no script is written for one.
        if (m.card.isEmpty())
            continue;
        MemberRow row;
        row.id = m.id;
        row.code = m.card;
        // C1 gets only the two look-ups by card number further down; the member row, the client's
        // details and the goods are scripted here for the others.
        if (m.id != QLatin1String("C1")) {
            row.script(sql);
            SaleFixture::AnswerClient(
                sql, m.id, {m.id, m.card, QStringLiteral("会员") + m.id, 0.0, 500.0, "", QStringLiteral("金卡"), ""});
            // Both goods are answered under two forms of the call, with the code as the second
            // argument or as the third and the other left empty, so a good is found whichever way
            // a window asks for it.
            for (const char *goods : {"G1", "G2"}) {
                const QString g = QString::fromLatin1(goods);
                sql.on(SaleFixture::GoodsCall(m.id, g, QString()))
                    .rows(SaleFixture::GoodsFields(), {SaleFixture::GoodsRow(goods, "可乐", 3, 0.9)});
                sql.on(SaleFixture::GoodsCall(m.id, QString(), g))
                    .rows(SaleFixture::GoodsFields(), {SaleFixture::GoodsRow(goods, "可乐", 3, 0.9)});
            }
        }
        // Scripted for every member with a card, C1 included. The name built here is what the card
        // change window cuts back to an id.
        sql.on(QStringLiteral("select * from VIW_T_L_CLIENT where CODE='%1'").arg(m.card))
            .rows({{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString}},
                {{m.id, m.card, QStringLiteral("会员") + m.id}});
        sql.on(QStringLiteral("exec PRO_GET_CARDINPUT '%1'").arg(m.card)).rows({{"ID", FieldType::String}}, {{m.id}});
    }
}

// What the counter windows read: the counter's fixture, the members, the suspended bills.
void ScriptCounter(SqlDouble &sql)
{
    CounterFixture::Load(sql);
    CounterFixture::MemberAccounts(sql);
    CounterFixture::Services(sql);
    ScriptMembers(sql);
    // Writes into AppInfo, so the global objects must exist before this function is called; SetUp
    // creates them first.
    DictionaryFixture::setDictionaryNames(AppInfo);
    sql.onPattern(QStringLiteral("insert into T_L_HANGUP_NEW")).ok();
    // Answers the question whether the suspension table exists with one row, meaning yes, so
    // suspending a bill can go straight to its insert.
    sql.on(QStringLiteral("select 1 from [sysobjects] where name='T_L_HANGUP_NEW'"))
        .rows({{"COLUMN1", FieldType::Integer}}, {{1}});
}

// The operator signed in at shop A1 with the receipts' views, on the open link.
void SignInCounter()
{
    AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("0001"));
    SaleFixture::Prepare();
    AppInfo->Insert(QStringLiteral("bYun"), 1);
    AppInfo->Insert(QStringLiteral("AccountID"), QStringLiteral("A1"));
    // One AccOpt entry is set for each receipt view. Entries in AppInfo and AccOpt outlive the
    // test unless TearDown clears them.
    for (const char *view : CounterFixture::ReceiptViews)
        AccOpt->Insert(QString::fromLatin1(view), 1);
}

// Each case is a pair of the route to the server and an index into windows(). A fresh server
// double, relay and set of recorders is made for every case, but the seeds of one case share them.
class KeptBillWalk : public ::testing::TestWithParam<std::tuple<Route, int>>
{
protected:
    void SetUp() override
    {
        // Skipping here keeps the test body from running, though TearDown still does. The check
        // comes before the global objects are created, which is one reason TearDown tests them for
        // null.
        if (RelayedConnection::unavailable(std::get<0>(GetParam())))
            GTEST_SKIP() << "tdsodbc is not installed";
        InitGlobalObjects();
        // The file has to be in place before the link is opened further down. Two seconds keeps
        // the walks that wait out a time-out short.
        ASSERT_TRUE(dir.writeFile(QStringLiteral("Config.ini"), QByteArray("[DBLogin]\r\nCommandTimeout=2")));
        RegisterMembersForms();
        RegisterSalesForms();
        StandIns(forms, true);
        ScriptCounter(sql);
        QString error;
        ASSERT_TRUE(link.open(std::get<0>(GetParam()), sql, &error)) << qPrintable(error);
        SignInCounter();
        // Drops the statements gathered while connecting and signing in, so the walk starts its
        // count from an empty record.
        sql.clearTexts();
    }
    void TearDown() override
    {
        // The connection is closed before the proxy is deleted. After a skipped SetUp the pointers
        // may be null, which the tests and delete both accept.
        if (SQLConn)
            SQLConn->close();
        delete ServerProxy;
        // Reset so that the next test does not find a pointer to the deleted object.
        ServerProxy = nullptr;
        if (AppInfo) {
            AppInfo->Clear();
            Params->Clear();
            AccOpt->Clear();
        }
    }

    // Members are destroyed in reverse order: the link goes before the server double it was opened
    // on, and the program directory goes last. Keep this order when adding members.
    TempProgramDir dir;
    SqlDouble sql;
    RelayedConnection link;
    MessageRecorder boxes;
    FormRecorder forms;
    FakeMeasurerScope measurer {10, 20};
};

TEST_P(KeptBillWalk, EveryOperationIsBookedAtMostOnceAndTheBoxesTellTheTruth)
{
    const kept_walk::Window &window = windows()[std::get<1>(GetParam())];
    const bool byHand = qEnvironmentVariableIsSet("KEPT_WALK_SEED");
    for (int i = 0; i < int(std::size(kSeeds)); ++i) {
        // With a seed given by hand the same value would come back for each fixed seed, hence the
        // break after the first turn.
        const quint32 seed = kept_walk::SeedOr(kSeeds[i]);
        QString report;
        {
            // The inner block ends the walk's life before Params is cleared below, so nothing it
            // still holds sees its values vanish, and the next seed starts without this walk's
            // presets.
            kept_walk::Walk walk(window, sql, link, boxes, seed);
            walk.meetTimeOuts(timeOutsOf(i, std::get<1>(GetParam()), byHand));
            EXPECT_TRUE(walk.run(kept_walk::StepsOr(kSteps), &report)) << qPrintable(report);
        }
        Params->Clear();
        if (byHand)
            break;
    }
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Route, int>> &info)
{
    // Test names may hold only letters, digits and underscores, so spaces and hyphens are
    // replaced: stored-value transfer on the direct route becomes Tds_stored_value_transfer.
    // Window names must stay distinct after this change, because the test framework rejects
    // duplicates.
    QString name = QString::fromLatin1(windows()[std::get<1>(info.param)].name);
    name.replace(QLatin1Char(' '), QLatin1Char('_')).replace(QLatin1Char('-'), QLatin1Char('_'));
    return (std::get<0>(info.param) == Route::Tds ? "Tds_" : "AppServer_") + name.toStdString();
}

// Every window is paired with both routes. The range stops before the table's size, so its 25
// entries give indexes 0 to 24 and 50 cases, and a new entry in windows() is walked without any
// change here.
INSTANTIATE_TEST_SUITE_P(Windows, KeptBillWalk,
    ::testing::Combine(::testing::Values(Route::Tds, Route::AppServer), ::testing::Range(0, int(windows().size()))),
    caseName);

} // namespace kept_bill_walk
