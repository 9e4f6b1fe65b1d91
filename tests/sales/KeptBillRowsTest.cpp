// The counter windows' sequences around a bill whose outcome is unknown, one named row
// each, through the real windows opened as the program opens them and a relay that loses
// the server's answer after the server ran the call, on the TDS peer through the real
// FreeTDS driver and on the application-server peer. Every row checks what the server was
// sent (no bill twice, nothing for a customer whose own bill was not booked), the boxes,
// the member the operation log names and what the window does in the end.
#include "controls/NumberEdit.h"
#include "foundation/AppVar.h"
#include "foundation/ClientGetServerMethord.h"
#include "members/CardInputRules.h"
#include "members/MembersForms.h"
#include "payments/KeptBill.h"
#include "platform/FormRegistry.h"
#include "sales/F_Cost.h"
#include "sales/F_CostJC.h"
#include "sales/F_Sale.h"
#include "sales/SalesForms.h"
#include "tests/members/MemberRows.h"
#include "tests/support/CheckoutAtOnce.h"
#include "tests/support/CounterFixture.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/RelayedConnection.h"
#include "tests/support/RoomFixture.h"
#include "tests/support/SaleFixture.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using platform::FieldType;
using platform::MessageButton;

namespace kept_bill_rows {

// A saving call of the counter windows: how it reads as sent, and where the server keeps
// the bill it booked (the look-up its ID is appended to, quoted).
struct Saving
{
    const char *name;
    const char *marker;
    const char *lookUp;
    const char *procedure; // a catalogued call, refused with its result row; null: by an error
};
const Saving Sale {"sale", "exec PRO_SAVECOSTGOODSAMT ", "select * from VIW_PRINT_GOODSCOST where ID=", nullptr};
const Saving RoomSettle {"room check-out", "exec PRO_SAVECOSTGOODSAMT_ROOM ",
    "select * from VIW_PRINT_GOODSCOST where ID=", "PRO_SAVECOSTGOODSAMT_ROOM"};
const Saving RoomBill {
    "room bill", "exec PRO_USR_ROOM_GOODSCOST ", "select * from T_L_COST_HANGUP where ID=", "PRO_USR_ROOM_GOODSCOST"};
const Saving Count {"count consumption", "exec PRO_SAVECOSTJC ", "select * from VIW_PRINT_JCCOST where ID=", nullptr};
const Saving CountSettle {
    "count check-out", "exec PRO_SAVECOSTJC_ROOM ", "select * from VIW_PRINT_JCCOST where ID=", "PRO_SAVECOSTJC_ROOM"};
const Saving CountRoomBill {"count room bill", "exec PRO_USR_ROOM_JCCOST ",
    "select * from T_L_COST_JC_HANGUP where ID=", "PRO_USR_ROOM_JCCOST"};
const Saving Hangup {"suspension", "insert into T_L_HANGUP_NEW(", "select * from T_L_HANGUP_NEW where ID=", nullptr};
const Saving *const Savings[] {&Sale, &RoomSettle, &RoomBill, &Count, &CountSettle, &CountRoomBill, &Hangup};

enum class Fault { None, Lost, Refused };
enum class End { Closes, Clears, Stays };

// One thing the operator does. A press that saves names its call: the server runs it
// (its answer lost, or refused), and a bill it booked is found by its look-up from then on.
struct Step
{
    const char *what;
    std::function<void(TfrmBaseFormStyle *)> act;
    const Saving *saving = nullptr;
    Fault fault = Fault::None;
    bool cancel = false; // the next question is answered Cancel
};

struct Sent
{
    const Saving *saving;
    int times;
};

struct Row
{
    const char *name;
    std::function<TfrmBaseFormStyle *()> open;
    std::vector<Step> steps;
    std::vector<Sent> sent; // every saving call sent, whatever the route
    // The box that names the bill found booked ("{B}": the bill of the step that failed);
    // null: no bill is found.
    const char *found;
    const char *logged; // the member the operation log names ("[8001]"); null: no log
    End end;
    bool stopped = false; // the saving and settling buttons are off, and Space sends nothing
};

// The window as the program opens it: by its class name, from the form registry.
template <class Form> Form *shown(const char *className)
{
    QString error;
    auto *form = qobject_cast<Form *>(platform::CreateFormByName(QLatin1String(className), nullptr, &error));
    EXPECT_TRUE(form) << qPrintable(error);
    if (!form)
        return nullptr;
    form->setReleasedByCaller(true);
    form->show();
    QApplication::setActiveWindow(form);
    QTest::qWait(0);
    return form;
}

void openedFromRoom(const char *roomId, const char *linkId)
{
    Params->Insert(QStringLiteral("RoomID"), QLatin1String(roomId));
    Params->Insert(QStringLiteral("LINKID"), QLatin1String(linkId));
    Params->Insert(QStringLiteral("AreaName"), QStringLiteral("大厅"));
    Params->Insert(QStringLiteral("RoomName"), QStringLiteral("A1"));
}

TfrmF_Sale *sale(TfrmBaseFormStyle *f)
{
    return static_cast<TfrmF_Sale *>(f);
}
TfrmF_Cost *cost(TfrmBaseFormStyle *f)
{
    return static_cast<TfrmF_Cost *>(f);
}
TfrmF_CostJC *costJC(TfrmBaseFormStyle *f)
{
    return static_cast<TfrmF_CostJC *>(f);
}

void scan(TfrmBaseFormStyle *f)
{
    if (auto *s = qobject_cast<TfrmF_Sale *>(f)) {
        s->edtBarcode->setText(QStringLiteral("G1"));
        QTest::keyClick(s->edtBarcode, Qt::Key_Return);
        return;
    }
    TfrmF_Cost *c = cost(f);
    c->edtGoods->setFocus();
    c->edtGoods->setText(QStringLiteral("G1"));
    QTest::keyClick(c->edtGoods, Qt::Key_Return);
}

// The sale's code box: a card number typed and Enter.
void typeCode(TfrmBaseFormStyle *f, const char *code)
{
    QLineEdit *box = sale(f)->edtClient;
    box->setFocus();
    box->setText(QLatin1String(code));
    QTest::keyClick(box, Qt::Key_Return);
}

TfrmBaseFormStyle *openSale()
{
    TfrmF_Sale *s = shown<TfrmF_Sale>("TfrmF_Sale");
    scan(s);
    return s;
}

// C1's sale: his code typed, then goods G1.
TfrmBaseFormStyle *openMemberSale()
{
    TfrmF_Sale *s = shown<TfrmF_Sale>("TfrmF_Sale");
    typeCode(s, "8001");
    scan(s);
    return s;
}

// The goods bill parked on room A2: C1 with two goods.
TfrmBaseFormStyle *openSaleRoom()
{
    openedFromRoom("R2", "L2");
    return shown<TfrmF_Sale>("TfrmF_Sale");
}

TfrmBaseFormStyle *openCost(bool room)
{
    Params->Insert(QStringLiteral("CostClientID"), QStringLiteral("C1"));
    if (room)
        openedFromRoom("R1", "");
    auto *c = shown<TfrmF_Cost>("TfrmF_Cost");
    scan(c);
    return c;
}

// Count good J1 of C1; in room mode the count bill parked on room V1.
TfrmBaseFormStyle *openCostJC(bool room)
{
    Params->Insert(QStringLiteral("CostJCClientID"), QStringLiteral("C1"));
    if (room)
        openedFromRoom("R3", "L3");
    return shown<TfrmF_CostJC>("TfrmF_CostJC");
}

template <class Form, class Button> std::function<void(TfrmBaseFormStyle *)> clicks(Button *Form::*button)
{
    return [button](TfrmBaseFormStyle *f) {
        if constexpr (std::is_same_v<Button, QAction>)
            (static_cast<Form *>(f)->*button)->trigger();
        else
            (static_cast<Form *>(f)->*button)->click();
    };
}

const auto saleCheckout = clicks(&TfrmF_Sale::btnJieZhang);
const auto saleRoomSave = clicks(&TfrmF_Sale::btnSaveRoom);
const auto saleHangup = clicks(&TfrmF_Sale::btnHangup);
const auto costOK = clicks(&TfrmF_Cost::btnOK);
const auto costCheckout = clicks(&TfrmF_Cost::btnJieZhange);
const auto costRoomSave = clicks(&TfrmF_Cost::btnSaveRoom);
const auto costHangup = clicks(&TfrmF_Cost::btnHangup);
const auto countOK = clicks(&TfrmF_CostJC::btnOK);
const auto countCheckout = clicks(&TfrmF_CostJC::btnJieZhange);
const auto countRoomSave = clicks(&TfrmF_CostJC::btnSaveRoom);
const auto countReadCard = clicks(&TfrmF_CostJC::btnReadCard);
const auto costReadCard = clicks(&TfrmF_Cost::btnReadCard);
const auto costWalkIn = clicks(&TfrmF_Cost::btnSanKe);
const auto saleWalkIn = clicks(&TfrmF_Sale::btnSanKe);
const auto saleTakeBack = clicks(&TfrmF_Sale::btnGetHangup);
const auto readC2 = [](TfrmBaseFormStyle *f) { typeCode(f, "8002"); };
const auto readC1 = [](TfrmBaseFormStyle *f) { typeCode(f, "8001"); };

const char *const BookedCheckoutC1 = "上次结账已成功保存，单据编号：{B}，会员卡号：8001";
const char *const BookedCheckout = "上次结账已成功保存，单据编号：{B}";
const char *const BookedOperationC1 = "上次操作已成功保存，单据编号：{B}，会员卡号：8001";
const char *const BookedOperation = "上次操作已成功保存，单据编号：{B}";

const std::vector<Row> &rows()
{
    static const std::vector<Row> all {
        // Another member taken while a bill is kept: the bill found is named with its own
        // member, its own after-save steps run, and the new member is not read.
        {"sale_lost_then_walk_in", openMemberSale,
            {{"结账", saleCheckout, &Sale, Fault::Lost}, {"散客", saleWalkIn}, {"结账", saleCheckout, &Sale}},
            {{&Sale, 1}}, BookedCheckoutC1, "[8001]", End::Closes},
        {"sale_lost_then_another_card", openMemberSale,
            {{"结账", saleCheckout, &Sale, Fault::Lost}, {"读卡 8002", readC2}, {"结账", saleCheckout, &Sale}},
            {{&Sale, 1}}, BookedCheckoutC1, "[8001]", End::Closes},
        {"walk_in_sale_lost_then_a_card_and_checkout", openSale,
            {{"结账", saleCheckout, &Sale, Fault::Lost}, {"读卡 8001", readC1}, {"结账", saleCheckout, &Sale}},
            {{&Sale, 1}}, BookedCheckout, "[]", End::Closes},
        {"goods_consumption_lost_then_walk_in", [] { return openCost(false); },
            {{"确定", costOK, &Sale, Fault::Lost}, {"散客", costWalkIn}, {"确定", costOK, &Sale}}, {{&Sale, 1}},
            BookedCheckoutC1, "[8001]", End::Closes},
        {"count_consumption_lost_then_another_card", [] { return openCostJC(false); },
            {{"确定", countOK, &Count, Fault::Lost}, {"读卡 C2", countReadCard}, {"确定", countOK, &Count}},
            {{&Count, 1}}, BookedOperationC1, "[8001]", End::Closes},
        // Every bill the window keeps is resolved before any of its saving presses.
        {"sale_room_checkout_lost_then_save", openSaleRoom,
            {{"结账", saleCheckout, &RoomSettle, Fault::Lost}, {"保存", saleRoomSave, &RoomBill}},
            {{&RoomSettle, 1}, {&RoomBill, 0}}, BookedCheckout, "[8001]", End::Closes, true},
        {"goods_room_checkout_lost_then_save", [] { return openCost(true); },
            {{"结账", costCheckout, &RoomSettle, Fault::Lost}, {"房台开单", costRoomSave, &RoomBill}},
            {{&RoomSettle, 1}, {&RoomBill, 0}}, BookedCheckout, "[8001]", End::Closes, true},
        {"count_room_checkout_lost_then_save", [] { return openCostJC(true); },
            {{"结账", countCheckout, &CountSettle, Fault::Lost}, {"保存", countRoomSave, &CountRoomBill}},
            {{&CountSettle, 1}, {&CountRoomBill, 0}}, BookedCheckout, "[8001]", End::Closes, true},
        {"sale_room_save_lost_then_checkout_cancelled_then_checkout", openSaleRoom,
            {{"保存", saleRoomSave, &RoomBill, Fault::Lost},
                {"结账, Cancel on the close question", saleCheckout, &RoomSettle, Fault::None, true},
                {"结账", saleCheckout, &RoomSettle}},
            {{&RoomSettle, 0}, {&RoomBill, 1}}, BookedOperation, nullptr, End::Closes, true},
        {"count_room_save_lost_then_checkout_cancelled_then_checkout", [] { return openCostJC(true); },
            {{"保存", countRoomSave, &CountRoomBill, Fault::Lost},
                {"结账, Cancel on the close question", countCheckout, &CountSettle, Fault::None, true},
                {"结账", countCheckout, &CountSettle}},
            {{&CountSettle, 0}, {&CountRoomBill, 1}}, BookedOperation, nullptr, End::Closes, true},
        {"sale_suspension_lost_then_checkout", openSale,
            {{"挂单", saleHangup, &Hangup, Fault::Lost}, {"结账", saleCheckout, &Sale}}, {{&Hangup, 1}, {&Sale, 0}},
            BookedOperation, nullptr, End::Clears},
        {"goods_suspension_lost_then_confirm", [] { return openCost(false); },
            {{"挂单", costHangup, &Hangup, Fault::Lost}, {"确定", costOK, &Sale}}, {{&Hangup, 1}, {&Sale, 0}},
            BookedOperation, nullptr, End::Closes},
        {"sale_lost_then_take_back_then_checkout", openSale,
            {{"结账", saleCheckout, &Sale, Fault::Lost}, {"取单 H1", saleTakeBack}, {"结账", saleCheckout, &Sale}},
            {{&Sale, 1}}, BookedCheckout, "[]", End::Closes},
        {"sale_room_checkout_refused_then_save_cancelled_then_save", openSaleRoom,
            {{"结账", saleCheckout, &RoomSettle, Fault::Refused},
                {"保存, Cancel on the close question", saleRoomSave, &RoomBill, Fault::None, true},
                {"保存", saleRoomSave, &RoomBill}},
            {{&RoomSettle, 1}, {&RoomBill, 1}}, nullptr, nullptr, End::Closes, true},
        // A booked check-out stops every saving press of the window before anything else.
        {"sale_room_checkout_booked_then_space_and_save", openSaleRoom,
            {{"结账", saleCheckout, &RoomSettle},
                {"Space", [](TfrmBaseFormStyle *f) { QTest::keyClick(f, Qt::Key_Space); }},
                {"保存", saleRoomSave, &RoomBill}},
            {{&RoomSettle, 1}, {&RoomBill, 0}}, nullptr, "[8001]", End::Closes, true},
        {"goods_room_checkout_booked_then_save", [] { return openCost(true); },
            {{"结账", costCheckout, &RoomSettle}, {"房台开单", costRoomSave, &RoomBill}, {"确定", costOK, &RoomSettle}},
            {{&RoomSettle, 1}, {&RoomBill, 0}}, nullptr, "[8001]", End::Closes, true},
        {"count_room_checkout_booked_then_save", [] { return openCostJC(true); },
            {{"结账", countCheckout, &CountSettle}, {"保存", countRoomSave, &CountRoomBill}, {"确定", countOK, &Count}},
            {{&CountSettle, 1}, {&CountRoomBill, 0}, {&Count, 0}}, nullptr, "[8001]", End::Closes, true},
    };
    return all;
}

class KeptBillRowsTest : public ::testing::TestWithParam<std::tuple<Route, int>>
{
protected:
    void SetUp() override
    {
        if (RelayedConnection::unavailable(route()))
            GTEST_SKIP() << "tdsodbc is not installed";
        InitGlobalObjects();
        RegisterMembersForms();
        RegisterSalesForms();
        for (const char *name : {"TfrmF_CostCash_Sale", "TfrmF_WaitClose", "TfrmF_CardInput", "TfrmF_HangupList"})
            forms.add(QString::fromLatin1(name));
        forms.whileOpen(QStringLiteral("TfrmF_CostCash_Sale"), [] { CompleteCheckoutAtOnce(false); });
        // The card dialog reads C2's card; the list of suspensions hands H1 back.
        forms.whileOpen(QStringLiteral("TfrmF_CardInput"),
            [] { Params->Insert(QStringLiteral("T_L_CLIENT_ID"), QStringLiteral("C2")); });
        forms.whileOpen(QStringLiteral("TfrmF_HangupList"),
            [] { Params->Insert(QStringLiteral("HangupID"), QStringLiteral("H1")); });
        database();
        QString error;
        ASSERT_TRUE(link.open(route(), sql, &error)) << qPrintable(error);
        AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("0001"));
        SaleFixture::Prepare();
        AppInfo->Insert(QStringLiteral("bYun"), 1);
        AppInfo->Insert(QStringLiteral("AccountID"), QStringLiteral("A1"));
        for (const char *view : CounterFixture::ReceiptViews)
            AccOpt->Insert(QString::fromLatin1(view), 1);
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
    const Row &row() const { return rows()[std::get<1>(GetParam())]; }

    // The counter's database, with member C2 (card 8002) and suspension H1 of C1.
    void database()
    {
        CounterFixture::Load(sql);
        MemberRow c2;
        c2.id = QStringLiteral("C2");
        c2.code = QStringLiteral("8002");
        c2.script(sql);
        SaleFixture::AnswerClient(
            sql, QStringLiteral("C2"), {"C2", "8002", QStringLiteral("李四"), 0.0, 0.0, "", "", ""});
        for (const char *code : {"8001", "8002"})
            sql.on(CardInputSql(QLatin1String(code)))
                .rows({{"ID", FieldType::String}}, {{code == QByteArray("8001") ? "C1" : "C2"}});
        sql.onPattern(QStringLiteral("^EXEC PRO_CHECKCARDID ")).rows({{"MSG", FieldType::WideString}}, {{""}});
        sql.on(QStringLiteral("select * from T_L_HANGUPD_NEW where MID='H1'"))
            .rows({{"ID", FieldType::String}, {"MID", FieldType::String}, {"T_L_GOODS_ID", FieldType::String},
                      {"QTY", FieldType::Float}, {"PRICE", FieldType::Float}, {"AMT", FieldType::Float}},
                {{"D1", "H1", "G1", 2.0, 2.4, 4.8}});
        sql.on(QStringLiteral("select * from T_L_HANGUP_NEW where ID='H1'"))
            .rows({{"ID", FieldType::String}, {"T_L_CLIENT_ID", FieldType::String}}, {{"H1", "C1"}});
    }

    QStringList sent(const Saving &s) const { return sql.plainTexts().filter(QLatin1String(s.marker)); }
    static QString billIdOf(const QString &text)
    {
        static const QRegularExpression id(
            QStringLiteral("'([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})'"));
        return id.match(text).captured(1);
    }
    void refuseNext(const Saving &s)
    {
        if (!s.procedure) {
            sql.onPattern(QStringLiteral("^") + QRegularExpression::escape(s.marker))
                .error(QStringLiteral("余额不足！"))
                .times(1);
            return;
        }
        sql.onPattern(QStringLiteral("^exec ") + QLatin1String(s.procedure) + QLatin1Char(' '))
            .rows({{"ERRCODE", FieldType::Integer}, {"ERRMSG", FieldType::WideString}, {"CONTROL", FieldType::String}},
                {{1, QStringLiteral("房台已结账！"), ""}})
            .times(1);
    }
    // The step, and what the server holds after it: every bill it ran and did not refuse is
    // booked, and its look-up finds it from now on.
    void run(const Step &step)
    {
        SCOPED_TRACE(step.what);
        const int before = step.saving ? int(sent(*step.saving).size()) : 0;
        if (step.fault == Fault::Lost)
            link.relay().resetAfter(QByteArray(step.saving->marker));
        else if (step.fault == Fault::Refused)
            refuseNext(*step.saving);
        if (step.cancel)
            boxes.script({MessageButton::Cancel});
        const int resets = link.relay().resets();
        step.act(form);
        if (step.fault == Fault::Lost) {
            EXPECT_EQ(link.relay().resets(), resets + 1) << "the answer of this press is lost";
        } else {
            EXPECT_EQ(link.relay().resets(), resets);
        }
        if (!step.saving)
            return;
        const QStringList now = sent(*step.saving);
        for (int i = before; i < now.size(); ++i) {
            const QString id = billIdOf(now[i]);
            if (step.fault != Fault::None && m_kept.isEmpty())
                m_kept = id;
            if (step.fault != Fault::Refused)
                sql.on(QLatin1String(step.saving->lookUp) + QuotedStr(id)).rows({{"ID", FieldType::String}}, {{id}});
        }
    }
    QString expected(const char *text) const { return QString::fromUtf8(text).replace(QStringLiteral("{B}"), m_kept); }

    TempProgramDir dir;
    SqlDouble sql;
    RelayedConnection link;
    MessageRecorder boxes;
    FormRecorder forms;
    QPointer<TfrmBaseFormStyle> form;
    QString m_kept; // the bill of the step that failed
};

TEST_P(KeptBillRowsTest, SendsEachBillOnceForItsOwnCustomer)
{
    const Row &r = row();
    form = r.open();
    ASSERT_TRUE(form);
    sql.clearTexts();
    boxes.clear();
    for (const Step &step : r.steps) {
        run(step);
        if (HasFatalFailure())
            return;
    }
    const QStringList texts = sql.plainTexts();
    for (const Sent &s : r.sent)
        EXPECT_EQ(sent(*s.saving).size(), s.times) << s.saving->name << " sent";
    for (const Saving *s : Savings) {
        QStringList ids;
        for (const QString &text : sent(*s))
            ids << billIdOf(text);
        ids.removeDuplicates();
        EXPECT_EQ(ids.size(), std::min<qsizetype>(sent(*s).size(), 1)) << s->name << ": one bill, never two";
    }
    EXPECT_FALSE(texts.contains(QStringLiteral("select * from VIW_T_L_CLIENT with (nolock) where ID='C2'")))
        << "the other member is not read";
    EXPECT_FALSE(texts.contains(MemberRow::selectSql(QStringLiteral("C2"))));
    EXPECT_EQ(forms.count(QStringLiteral("TfrmF_CardInput")), 0) << "no card dialog before the bill is resolved";
    EXPECT_FALSE(texts.contains(QStringLiteral("delete from T_L_HANGUP_NEW where ID='H1'"))) << "H1 stays";

    QStringList shown;
    for (const platform::MessageRequest &box : boxes.messages())
        shown << box.text;
    if (r.found) {
        EXPECT_TRUE(shown.contains(expected(r.found))) << qPrintable(shown.join(QLatin1Char('|')));
    }
    const QStringList logs = texts.filter(QStringLiteral("insert into T_L_LOG"));
    if (r.logged) {
        ASSERT_EQ(logs.size(), 1);
        EXPECT_TRUE(logs.first().contains(QStringLiteral("会员卡号为：") + QLatin1String(r.logged)))
            << qPrintable(logs.first());
    } else {
        EXPECT_TRUE(logs.isEmpty()) << qPrintable(logs.join(QLatin1Char('|')));
    }
    switch (r.end) {
    case End::Closes:
        EXPECT_EQ(form->result(), mrOk) << "the window closes as after the save";
        break;
    case End::Clears:
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(sale(form)->pDataD->qry->recordCount(), 0) << "the next sale starts";
        break;
    case End::Stays:
        EXPECT_TRUE(form->isVisible());
        break;
    }
    if (r.stopped) {
        for (QPushButton *button : form->findChildren<QPushButton *>())
            if (QStringList {"btnJieZhang", "btnJieZhange", "btnSaveRoom", "btnOK"}.contains(button->objectName())) {
                EXPECT_FALSE(button->isEnabled()) << qPrintable(button->objectName());
            }
    }
}

std::string rowName(const ::testing::TestParamInfo<std::tuple<Route, int>> &info)
{
    return (std::get<0>(info.param) == Route::Tds ? "Tds_" : "AppServer_")
        + std::string(rows()[std::get<1>(info.param)].name);
}

INSTANTIATE_TEST_SUITE_P(Rows, KeptBillRowsTest,
    ::testing::Combine(::testing::Values(Route::Tds, Route::AppServer), ::testing::Range(0, int(rows().size()))),
    rowName);

} // namespace kept_bill_rows
