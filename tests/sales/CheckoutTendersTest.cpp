// Each counter window that saves a checked-out bill offers, in the real checkout, only the
// tenders its saving procedure takes: the relay when the procedure has @OSKELCOST, Alipay
// and WeChat Pay when it has @TRADENO (the order number and their amounts). The room
// windows save through catalogued procedures, which receive only the values they have
// parameters for.
#include "controls/NumberEdit.h"
#include "foundation/AppVar.h"
#include "foundation/DBProbe.h"
#include "members/F_Charge.h"
#include "members/F_ChargeJC_TC.h"
#include "members/MembersForms.h"
#include "payments/F_CostCash_Sale.h"
#include "payments/PaymentsForms.h"
#include "sales/F_Cost.h"
#include "sales/F_FastCost.h"
#include "sales/F_JSCost_Room.h"
#include "sales/F_Sale.h"
#include "sales/SalesForms.h"
#include "tests/members/MemberRows.h"
#include "tests/support/DirectSession.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/RoomFixture.h"
#include "tests/support/SaleFixture.h"
#include "tests/support/TypeText.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using platform::FieldType;

namespace {

// Shows a window that the test deletes itself, which is why it is marked as released by the caller
// before it appears. The zero wait lets pending events run before the window is used. The concrete
// type is returned so that callers can reach its controls.
template <class Form> Form *shown(Form *form)
{
    form->setReleasedByCaller(true);
    form->show();
    QApplication::setActiveWindow(form);
    QTest::qWait(0);
    return form;
}

// Types over what the box holds. With the old text selected, "50" entered over "0" gives "50" and
// not "050".
void enter(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    TypeText(box, text);
}

// A caller: its saving procedure, how it opens with a bill to pay, and the press that
// checks the bill out.
struct Caller
{
    const char *name;
    const char *procedure;
    std::function<TfrmBaseFormStyle *()> open;
    // Receives the window that open returned, as the base type. The cast back is unchecked, so
    // both functions of an entry must name the same class.
    std::function<void(TfrmBaseFormStyle *)> press;
};

// Enters the code and presses Return, which puts an item on the bill. The goods queries scripted
// in SetUp contain G1 in their text, so the two have to change together.
void scanSale(TfrmF_Sale *sale)
{
    sale->edtBarcode->setText(QStringLiteral("G1"));
    QTest::keyClick(sale->edtBarcode, Qt::Key_Return);
}

void scanCost(TfrmF_Cost *cost)
{
    cost->edtGoods->setFocus();
    cost->edtGoods->setText(QStringLiteral("G1"));
    QTest::keyClick(cost->edtGoods, Qt::Key_Return);
}

// Fills the bag with the values a room window starts from, so it must be called before the window
// is constructed. The link ID may be empty, as for R1.
void room(const char *id, const char *linkId)
{
    Params->Insert(QStringLiteral("RoomID"), QString::fromLatin1(id));
    Params->Insert(QStringLiteral("LINKID"), QString::fromLatin1(linkId));
    Params->Insert(QStringLiteral("AreaName"), QStringLiteral("包厢"));
    Params->Insert(QStringLiteral("RoomName"), QStringLiteral("V2"));
}

// Built on the first call and kept for the whole run. The same class can stand in two entries:
// TfrmF_Sale belongs to PRO_SAVECOSTGOODSAMT when opened plainly and to PRO_SAVECOSTGOODSAMT_ROOM
// when the bag holds a room.
const QList<Caller> &callers()
{
    static const QList<Caller> all {
        {"sale", "PRO_SAVECOSTGOODSAMT",
            [] {
                auto *sale = shown(new TfrmF_Sale);
                scanSale(sale);
                return sale;
            },
            [](TfrmBaseFormStyle *f) { static_cast<TfrmF_Sale *>(f)->btnJieZhang->click(); }},
        {"room sale", "PRO_SAVECOSTGOODSAMT_ROOM",
            [] {
                // Nothing is scanned in this entry, unlike the plain sale: the bill to pay has to
                // come with the room.
                room("R2", "L2");
                return shown(new TfrmF_Sale);
            },
            [](TfrmBaseFormStyle *f) { static_cast<TfrmF_Sale *>(f)->btnJieZhang->click(); }},
        {"goods consumption", "PRO_SAVECOSTGOODSAMT",
            [] {
                Params->Insert(QStringLiteral("CostClientID"), QStringLiteral("C1"));
                auto *cost = shown(new TfrmF_Cost);
                scanCost(cost);
                return cost;
            },
            [](TfrmBaseFormStyle *f) { static_cast<TfrmF_Cost *>(f)->btnOK->click(); }},
        {"room goods consumption", "PRO_SAVECOSTGOODSAMT_ROOM",
            [] {
                // This room has no link ID, so goods are scanned to give the window something to
                // pay. The checkout is then reached through btnJieZhange, where the same class
                // outside a room uses btnOK.
                room("R1", "");
                Params->Insert(QStringLiteral("CostClientID"), QStringLiteral("C1"));
                auto *cost = shown(new TfrmF_Cost);
                scanCost(cost);
                return cost;
            },
            [](TfrmBaseFormStyle *f) { static_cast<TfrmF_Cost *>(f)->btnJieZhange->click(); }},
        {"quick consumption", "PRO_SAVECOSTAMT",
            [] {
                Params->Insert(QStringLiteral("FastCostClientID"), QStringLiteral("C1"));
                auto *fast = shown(new TfrmF_FastCost);
                enter(fast->edtCOSTAMT, QStringLiteral("50"));
                return fast;
            },
            [](TfrmBaseFormStyle *f) { static_cast<TfrmF_FastCost *>(f)->btnOK->click(); }},
        {"stored-value charge", "PRO_SAVECHARGEAMT",
            [] {
                Params->Insert(QStringLiteral("ChargeClientID"), QStringLiteral("C1"));
                auto *charge = shown(new TfrmF_Charge);
                enter(charge->edtActualAmt, QStringLiteral("100"));
                return charge;
            },
            [](TfrmBaseFormStyle *f) { static_cast<TfrmF_Charge *>(f)->btnOK->click(); }},
        {"package charge", "PRO_SAVECHARGEJC_TC",
            [] {
                // Nothing is entered here; the package comes from the T_L_GOODS_JC_TC rows
                // scripted in SetUp.
                Params->Insert(QStringLiteral("ChargeJCClientBatchID"), QStringLiteral("C1"));
                return shown(new TfrmF_ChargeJC_TC);
            },
            [](TfrmBaseFormStyle *f) { static_cast<TfrmF_ChargeJC_TC *>(f)->btnOK->click(); }},
        {"room check-out", "PRO_SAVECOSTJS_ROOM",
            [] {
                room("R4", "L4");
                return shown(new TfrmF_JSCost_Room);
            },
            [](TfrmBaseFormStyle *f) { static_cast<TfrmF_JSCost_Room *>(f)->btnJieZhange->click(); }},
    };
    return all;
}

// Gives each test a scripted database and the account options the wallets need, so that the only
// thing varied between rounds is which parameters the saving procedure has.
class CheckoutTendersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterMembersForms();
        RegisterPaymentsForms();
        RegisterSalesForms();
        SqlDouble &sql = session.sql;
        SaleFixture::Load(sql);
        RoomFixture::Load(sql);
        SaleFixture::Prepare();
        MemberRow().script(sql);
        MemberRow::scriptLabels(sql);
        // The condition is never true, so the answer has columns but no rows: an empty bill detail
        // of the right shape.
        sql.on(QStringLiteral("select * from T_L_COSTD where 1=2"))
            .rows({{"ID", FieldType::String}, {"MID", FieldType::String}, {"T_L_GOODS_ID", FieldType::String},
                {"SCRPRICE", FieldType::Float}, {"DISCRATE", FieldType::Float}, {"QTY", FieldType::Float},
                {"PRICE", FieldType::Float}, {"AMT", FieldType::Float}});
        sql.on(QStringLiteral("select ID from T_L_GOODS where ([CODE] like '%G1%' or [NAME] like '%G1%' or [BARCODE] "
                              "like '%G1%' or (dbo.FUN_F_GETHZPY(NAME) like '%G1%'))"))
            .rows({{"ID", FieldType::String}}, {{"G1"}});
        const QList<platform::FieldDef> packageFields {{"ID", FieldType::String}, {"CODE", FieldType::String},
            {"NAME", FieldType::WideString}, {"PRICE", FieldType::Float}};
        const QList<platform::Value> package {"P1", "TC1", QStringLiteral("洗车十次套餐"), 300.0};
        // The list and the lookup by ID return the same row, so package P1 is the same whichever
        // query a window uses.
        sql.on(QStringLiteral("select * from T_L_GOODS_JC_TC ")).rows(packageFields, {package});
        sql.on(QStringLiteral("select * from T_L_GOODS_JC_TC where ID='P1'")).rows(packageFields, {package});
        sql.on(QStringLiteral("select * from VIW_SELGOODS where ID='G1'"))
            .rows({{"ID", FieldType::String}, {"SPRICE", FieldType::Float}, {"DISCRATE", FieldType::Float}},
                {{"G1", 10.0, 0.85}});
        // The options are shared by the whole process, so they are cleared here and again in
        // TearDown to keep settings from crossing between tests.
        AccOpt->Clear();
        // Merchant accounts for both wallets: neither is a personal-account receipt.
        AccOpt->Insert(QStringLiteral("APAppID"), QStringLiteral("2016001"));
        AccOpt->Insert(QStringLiteral("WXSHOPID"), QStringLiteral("1900"));
    }
    void TearDown() override
    {
        // A watcher whose checkout never opened would still be waiting, and its callback refers to
        // locals of a test body that has ended.
        CancelModalWatchers();
        // Frees the window when a failed assertion left the test early. After a normal round the
        // pointer is already null, and deleting null does nothing.
        delete form.data();
        AccOpt->Clear();
    }

    // Whether the procedure has the parameter, as the catalogue probe reads it.
    void parameter(const char *procedure, const char *name, bool present)
    {
        const QString probe = QStringLiteral("select 1 from [syscolumns] where id=object_id('%1') and name='%2'")
                                  .arg(QLatin1String(procedure), QLatin1String(name));
        // A missing parameter is an answer without rows, not a row holding 0.
        if (present)
            session.sql.on(probe).rows({{"COLUMN1", FieldType::Integer}}, {{1}});
        else
            session.sql.on(probe).rows({{"COLUMN1", FieldType::Integer}});
    }

    DirectSession session;
    MessageRecorder boxes;
    // Does not own the window, but turns null when it is deleted, so the test body and TearDown
    // can both delete through it.
    QPointer<TfrmBaseFormStyle> form;
};

} // namespace

// Eight callers against four databases make 32 checkouts. The databases cover each combination of
// the two parameters, which shows that they act separately: Alipay and WeChat Pay follow @TRADENO
// alone, the relay follows @OSKELCOST alone.
TEST_F(CheckoutTendersTest, TheCheckoutOffersOnlyTheTendersTheCallersProcedureTakes)
{
    const struct
    {
        bool trade; // the procedure has @TRADENO
        bool relay; // the procedure has @OSKELCOST
    } databases[] = {{true, true}, {false, false}, {true, false}, {false, true}};
    for (const Caller &caller : callers()) {
        for (const auto &db : databases) {
            SCOPED_TRACE(QStringLiteral("%1, @TRADENO %2, @OSKELCOST %3")
                             .arg(QLatin1String(caller.name), db.trade ? "yes" : "no", db.relay ? "yes" : "no")
                             .toStdString());
            // Probe answers are remembered, so without this the second database would still be
            // judged by the answers of the first.
            ForgetProbes(); // another database each time
            parameter(caller.procedure, "@TRADENO", db.trade);
            parameter(caller.procedure, "@OSKELCOST", db.relay);
            // Declared inside the loop, so a checkout that fails to open cannot pass on the
            // results of the round before.
            bool opened = false;
            bool alipay = false, weixin = false, relay = false;
            // Waits for the next modal window, whichever it is. If a message box came up instead
            // of the checkout, the cast would fail and opened would stay false.
            RunOnNextModal([&](QWidget *dialog) {
                auto *co = qobject_cast<TfrmF_CostCash_Sale *>(dialog);
                ASSERT_TRUE(co);
                opened = true;
                alipay = co->row(Tender::Alipay).img->isEnabled();
                weixin = co->row(Tender::WeiXin).img->isEnabled();
                relay = co->row(Tender::Oskel).img->isEnabled();
                // The states are read before this, while the checkout is still open. Cancelling
                // closes it, so that press can return.
                co->btnCancel->click();
            });
            // Kept in the fixture rather than in a local, so that TearDown can still delete the
            // window if the assertion below ends the test.
            form = caller.open();
            caller.press(form);
            ASSERT_TRUE(opened) << "the checkout did not open";
            EXPECT_EQ(alipay, db.trade);
            EXPECT_EQ(weixin, db.trade);
            EXPECT_EQ(relay, db.relay);
            delete form.data();
            // The bag outlives the window. A RoomID left by the room sale would make the next
            // plain window a room window, which saves through another procedure than the one
            // scripted for it.
            for (const char *key :
                {"RoomID", "LINKID", "CostClientID", "FastCostClientID", "ChargeClientID", "ChargeJCClientBatchID"})
                Params->Insert(QString::fromLatin1(key), QString());
        }
    }
}
