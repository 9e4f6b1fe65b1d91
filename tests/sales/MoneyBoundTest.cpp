#include "controls/GridView.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/BaseFormStyle.h"
#include "foundation/MoneyRound.h"
#include "members/CardInputRules.h"
#include "members/MembersForms.h"
#include "payments/CheckoutTails.h"
#include "payments/PaymentsForms.h"
#include "platform/FormRegistry.h"
#include "sales/F_Sale.h"
#include "sales/SalesForms.h"
#include "tests/members/MemberRows.h"
#include "tests/support/DirectSession.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/GridTyping.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SaleFixture.h"
#include "tests/support/TestText.h"
#include "tests/support/TypeText.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

using platform::FieldType;
using platform::MemDataSet;

namespace {

// What one money box or line came to: whether "金额超出允许范围！" was shown (title "提示"),
// the figure the window shows afterwards, the amount the checkout was asked to collect
// and the figure the saving statement sent ("" for none).
struct Outcome
{
    bool refused = false;
    QString shown;
    QString charged;
    QString sent;
};

std::ostream &operator<<(std::ostream &out, const Outcome &o)
{
    return out << (o.refused ? "refused" : "taken") << ", shown " << s(o.shown) << ", charged " << s(o.charged)
               << ", sent " << s(o.sent);
}

bool operator==(const Outcome &a, const Outcome &b)
{
    return a.refused == b.refused && a.shown == b.shown && a.charged == b.charged && a.sent == b.sent;
}

// How the operator ends typing: leaving the box for OK and clicking it, or Enter in the box.
enum class Ending { LeaveThenOk, Enter };

// The counter windows opened by class name as the program opens them, on the SQL double;
// member C1 is handed to each through its preset key, and a checkout asked for collects
// in cash what it is given.
class MoneyBoundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterMembersForms();
        RegisterPaymentsForms();
        RegisterSalesForms();
        SaleFixture::Load(session.sql);
        SaleFixture::Prepare();
        AccOpt->Clear();
        MemberRow().script(session.sql);
        session.sql.onPattern(QStringLiteral("^EXEC PRO_CHECKCARD")).rows({{"MSG", FieldType::WideString}}, {{""}});
    }
    void TearDown() override
    {
        delete window.data();
        AccOpt->Clear();
    }

    QWidget *open(const QString &className)
    {
        delete window.data();
        window = platform::CreateFormByName(className, nullptr);
        EXPECT_TRUE(window) << s(className);
        if (!window)
            return nullptr;
        window->show();
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        return window;
    }
    template <class T = QLineEdit> T *find(const char *name) const
    {
        return window ? window->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }
    bool refusedOnce() const
    {
        int refusals = 0;
        for (const platform::MessageRequest &m : boxes.messages())
            if (m.text == AmountOutOfRangeMsg && m.caption == QStringLiteral("提示")
                && m.kind == platform::MessageKind::Warning)
                ++refusals;
        return refusals == 1;
    }
    // The first statement that ran procedure (any procedure when null).
    QString sentExec(const char *procedure) const
    {
        const QString start = QStringLiteral("exec ") + QLatin1String(procedure ? procedure : "");
        for (const QString &t : session.sql.plainTexts())
            if (t.startsWith(start, Qt::CaseInsensitive) && !t.contains(QStringLiteral("PRO_CHECKCARD")))
                return t;
        return QString();
    }
    // A checkout that collects in cash what it is asked for.
    std::unique_ptr<FormRecorder> cashCheckout(QString *charged)
    {
        auto forms = std::make_unique<FormRecorder>(QStringList {QStringLiteral("TfrmF_CostCash_Sale")});
        forms->whileOpen(QStringLiteral("TfrmF_CostCash_Sale"), [charged] {
            *charged = FenToText(YuanToFen(Params->GetFloat(QStringLiteral("CostAmt"))));
            CheckoutResult r;
            r.ACTUALAMT = YuanToFen(Params->GetFloat(QStringLiteral("CostAmt")));
            r.CASHCOST = r.ACTUALAMT;
            r.writeTo(*Params);
        });
        return forms;
    }

    // A figure typed into a box of a window that saves through procedure: what the box
    // shows afterwards, what the checkout was asked for and what was sent.
    Outcome typeInto(const QString &className, const std::function<void()> &prepare, const char *boxName,
        const QString &typed, Ending ending, const char *okName, const char *procedure)
    {
        QString charged;
        // The checkout windows themselves are opened as they are; the other windows' checkout
        // collects what it is asked for.
        RegisterPaymentsForms();
        const auto checkout = className == QLatin1String("TfrmF_CostCash_Sale") ? nullptr : cashCheckout(&charged);
        if (prepare)
            prepare();
        if (!open(className))
            return {};
        auto *box = find(boxName);
        auto *ok = find<QPushButton>(okName);
        EXPECT_TRUE(box && ok) << boxName << " " << okName;
        if (!box || !ok)
            return {};
        boxes.clear();
        session.sql.clearTexts();
        box->setFocus();
        box->selectAll();
        TypeText(box, typed);
        if (ending == Ending::Enter) {
            QTest::keyClick(box, Qt::Key_Return);
        } else {
            ok->setFocus();
            ok->click();
        }
        Outcome o;
        o.refused = refusedOnce();
        o.shown = box->text();
        o.charged = charged;
        o.sent = sentExec(procedure);
        if (className == QLatin1String("TfrmF_CostCash_Sale"))
            o.charged = Params->GetInteger(BagKey::ModalResult) == mrOk
                ? FenToText(YuanToFen(Params->GetFloat(QStringLiteral("ACTUALAMT"))))
                : QString();
        return o;
    }

    void preset(const char *key) { Params->Insert(QString::fromLatin1(key), QStringLiteral("C1")); }
    void walkInCheckout(double due)
    {
        Params->Insert(QStringLiteral("CallType"), QStringLiteral("SPXF"));
        Params->Insert(QStringLiteral("CostAmt"), due);
        Params->Insert(QStringLiteral("ClientID"), QStringLiteral("-1"));
        Params->Insert(QStringLiteral("ClientName"), QStringLiteral("散客"));
        Params->Insert(BagKey::ModalResult, 0);
    }

    // The sale with one line of goods G2 (30 yuan, 27 for member C1): qty units, bought by
    // the member when member is set.
    TfrmF_Sale *saleWithLine(bool member, const char *qty)
    {
        auto *sale = qobject_cast<TfrmF_Sale *>(open(QStringLiteral("TfrmF_Sale")));
        if (!sale)
            return nullptr;
        if (member) {
            session.sql.on(CardInputSql(QStringLiteral("8001"))).rows({{"ID", FieldType::String}}, {{"C1"}});
            sale->edtClient->setText(QStringLiteral("8001"));
            sale->tt = CardTickCount();
            QTest::keyClick(sale->edtClient, Qt::Key_Return);
        }
        sale->edtBarcode->setText(QStringLiteral("G2"));
        QTest::keyClick(sale->edtBarcode, Qt::Key_Return);
        if (QWidget *editor = TypeIntoCell(sale->grdData, 0, QStringLiteral("QTY"), QString::fromLatin1(qty))) {
            QTest::keyClick(editor, Qt::Key_Return);
            QTest::qWait(0);
        }
        return sale;
    }
    // What the sale shows, charges and saves after step, which changes its member.
    Outcome saleAfter(TfrmF_Sale *sale, const std::function<void()> &step, const QString &keptClient)
    {
        if (!sale)
            return {};
        QString charged;
        const auto checkout = cashCheckout(&charged);
        const double priceBefore = sale->pDataD->qry->valueAt(0, sale->pDataD->qry->findField("PRICE")).toDouble();
        boxes.clear();
        step();
        Outcome o;
        o.refused = refusedOnce();
        EXPECT_EQ(s(sale->ClientID()), s(keptClient));
        EXPECT_EQ(sale->pDataD->qry->valueAt(0, sale->pDataD->qry->findField("PRICE")).toDouble(), priceBefore);
        o.shown = sale->lblSumAmt->text();
        session.sql.clearTexts();
        sale->btnJieZhang->click();
        o.charged = charged;
        const QString exec = sentExec("PRO_SAVECOSTGOODSAMT");
        // The bill's total follows the detail text: "...)',<total>,'<remark>'...".
        const qsizetype at = exec.lastIndexOf(QStringLiteral(")',"));
        o.sent = at < 0 ? QString() : exec.mid(at + 3).section(QLatin1Char(','), 0, 0);
        return o;
    }

    DirectSession session;
    MessageRecorder boxes;
    QPointer<QWidget> window;
};

const QString Scanned = QStringLiteral("281234567890123456"); // a payment code in the wrong box
const QString Beyond = QStringLiteral("1000000000000000");
const QString Largest = QStringLiteral("922337203685477");

TEST_F(MoneyBoundTest, EveryMoneyBoxAndLineRefusesAFigureBeyondTheBoundWhereItIsTypedOrComputed)
{
    const auto charge = [this] {
        AccOpt->Insert(QStringLiteral("CHARGEFUZHI"), 1);
        preset("ChargeClientID");
    };
    const auto none = [] {};
    struct Row
    {
        const char *why;
        std::function<Outcome()> run;
        Outcome expected;
    };
    const Row rows[] = {
        // Typed into a box: the box keeps what it showed, nothing is collected or sent. A charge
        // box refused on leaving takes the focus back and, holding 0, shows it empty.
        {"charge: a payment code in the paid box, Enter",
            [&] {
                return typeInto(
                    "TfrmF_Charge", charge, "edtActualAmt", Scanned, Ending::Enter, "btnOK", "PRO_SAVECHARGEAMT");
            },
            {true, "0", "", ""}},
        {"charge: the same, the box left for OK",
            [&] {
                return typeInto(
                    "TfrmF_Charge", charge, "edtActualAmt", Scanned, Ending::LeaveThenOk, "btnOK", "PRO_SAVECHARGEAMT");
            },
            {true, "", "", ""}},
        {"charge: a negative gift beyond the bound",
            [&] {
                return typeInto("TfrmF_Charge", charge, "edtGiftAMT", "-" + Beyond, Ending::LeaveThenOk, "btnOK",
                    "PRO_SAVECHARGEAMT");
            },
            {true, "", "", ""}},
        {"charge: the credited box",
            [&] {
                return typeInto(
                    "TfrmF_Charge", charge, "edtChargeAMT", Beyond, Ending::Enter, "btnOK", "PRO_SAVECHARGEAMT");
            },
            {true, "0", "", ""}},
        {"charge: the largest figure is taken, shown, charged and sent as typed",
            [&] {
                Outcome o = typeInto(
                    "TfrmF_Charge", charge, "edtActualAmt", Largest, Ending::Enter, "btnOK", "PRO_SAVECHARGEAMT");
                o.sent = o.sent.section(QLatin1Char(','), 4, 6);
                return o;
            },
            {false, Largest, Largest, Largest + ",0," + Largest}},
        {"balance adjustment: the change",
            [&] {
                return typeInto(
                    "TfrmF_AmtChange", [this] { preset("ChangeAmtClientID"); }, "edtCHANGEAMT", Beyond,
                    Ending::LeaveThenOk, "btnOK", "PRO_SAVECHANGEAMT");
            },
            {true, "0", "", ""}},
        {"balance adjustment: the result",
            [&] {
                return typeInto(
                    "TfrmF_AmtChange", [this] { preset("ChangeAmtClientID"); }, "edtLASTAMT", "-" + Beyond,
                    Ending::LeaveThenOk, "btnOK", "PRO_SAVECHANGEAMT");
            },
            {true, "350.5", "", ""}},
        {"stored-value transfer",
            [&] {
                return typeInto(
                    "TfrmF_MoveAmt", [this] { preset("MoveAmtClientID"); }, "edtINAMT", Scanned, Ending::LeaveThenOk,
                    "btnOK", "PRO_SAVEMOVEAMT");
            },
            {true, "", "", ""}},
        {"batch charge",
            [&] {
                return typeInto("TfrmF_BatchCharge", none, "edtAMT", Scanned, Ending::LeaveThenOk, "btnOK", nullptr);
            },
            {true, "", "", ""}},
        {"package charge: the amount due",
            [&] {
                return typeInto(
                    "TfrmF_ChargeJC_TC", [this] { preset("ChargeJCClientBatchID"); }, "edtYingFu", Beyond,
                    Ending::LeaveThenOk, "btnOK", "PRO_SAVECHARGEJC_TC");
            },
            {true, "0", "", ""}},
        {"card return: the balance returned",
            [&] {
                return typeInto(
                    "TfrmF_T_L_BACK", [this] { preset("BackClientID"); }, "edtBACK", Beyond, Ending::LeaveThenOk,
                    "btnOK", nullptr);
            },
            {true, "350.5", "", ""}},
        {"quick consumption: the amount",
            [&] {
                return typeInto(
                    "TfrmF_FastCost", [this] { preset("FastCostClientID"); }, "edtCOSTAMT", Scanned,
                    Ending::LeaveThenOk, "btnOK", nullptr);
            },
            {true, "", "", ""}},
        {"sale checkout: the cash box, Enter",
            [&] {
                return typeInto(
                    "TfrmF_CostCash_Sale", [this] { walkInCheckout(30); }, "edtECASH", Scanned, Ending::Enter, "btnOk",
                    "PRO_SAVECOSTGOODSAMT");
            },
            {true, "30", "", ""}},
        {"sale checkout: the cash box, left for OK",
            [&] {
                return typeInto(
                    "TfrmF_CostCash_Sale", [this] { walkInCheckout(30); }, "edtECASH", Beyond, Ending::LeaveThenOk,
                    "btnOk", "PRO_SAVECOSTGOODSAMT");
            },
            {true, "30", "", ""}},

        // Computed beyond the bound: the change that computes it is refused.
        {"charge: a gift on top of a paid amount near the bound",
            [&] {
                charge();
                if (!open("TfrmF_Charge"))
                    return Outcome {};
                auto *paid = find("edtActualAmt");
                auto *gift = find("edtGiftAMT");
                paid->setFocus();
                TypeText(paid, "900000000000000");
                gift->setFocus();
                boxes.clear();
                gift->selectAll();
                TypeText(gift, "100000000000000");
                Outcome o;
                o.refused = refusedOnce();
                o.shown = gift->text() + "/" + find("edtChargeAMT")->text();
                return o;
            },
            // The keystroke that takes the credited amount beyond the bound is the one refused.
            {true, "10000000000000/910000000000000", "", ""}},
        {"sale: the walk-in button would take the member's 918,000,000,000,000 to 1,020,000,000,000,000",
            [&] {
                TfrmF_Sale *sale = saleWithLine(true, "34000000000000");
                return saleAfter(
                    sale, [sale] { sale->btnSanKe->click(); }, "C1");
            },
            {true, "¥918,000,000,000,000", "918000000000000", "918000000000000"}},
        {"sale: a member priced above the walk-in customer",
            [&] {
                session.sql.on(SaleFixture::GoodsCall("C1", QString(), "G2"))
                    .rows(SaleFixture::GoodsFields(), {SaleFixture::GoodsRow("G2", "洗车", 40, 1)});
                TfrmF_Sale *sale = saleWithLine(false, "30744573456182");
                return saleAfter(
                    sale,
                    [this, sale] {
                        session.sql.on(CardInputSql(QStringLiteral("8001")))
                            .rows({{"ID", FieldType::String}}, {{"C1"}});
                        sale->edtClient->setText(QStringLiteral("8001"));
                        sale->tt = CardTickCount();
                        QTest::keyClick(sale->edtClient, Qt::Key_Return);
                    },
                    "-1");
            },
            {true, "¥922,337,203,685,460", "922337203685460", "922337203685460"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(row.run(), row.expected);
    }
}

// Figures of every length from 15 to 20 digits at the 64-bit edge, with and without decimals
// and sign, each beyond the bound: every guarded box refuses them whole, as it refuses any
// figure beyond the bound, and reading them is no undefined arithmetic (the sanitizer build
// runs this).
TEST_F(MoneyBoundTest, FiguresAtTheSixtyFourBitEdgeAreRefusedByTheGuardedBoxes)
{
    QStringList texts;
    const QString edge = QStringLiteral("92233720368547758075");
    for (int length = 15; length <= 20; ++length) {
        for (const QString &figure : {edge.left(length), edge.left(length) + QStringLiteral(".075")}) {
            // 922,337,203,685,477 itself is the largest figure: taken, as its own row shows.
            if (figure != Largest)
                texts << figure << QLatin1Char('-') + figure;
        }
    }
    texts << QStringLiteral("92233720368547759") << QStringLiteral("92233720368547758.07");
    // A box refuses the figure whole and shows what it held (refused); the adjustment's change
    // refuses the keystroke that takes the balance beyond the bound, keeping the digits before
    // it, which are then the figure shown and saved.
    struct Box
    {
        const char *why;
        std::function<Outcome(const QString &)> run;
        Outcome refused;
        bool keepsTheDigitsBefore = false;
    };
    const Box guarded[] = {
        {"the charge's paid",
            [&](const QString &typed) {
                return typeInto(
                    "TfrmF_Charge",
                    [this] {
                        AccOpt->Insert(QStringLiteral("CHARGEFUZHI"), 1);
                        preset("ChargeClientID");
                    },
                    "edtActualAmt", typed, Ending::Enter, "btnOK", "PRO_SAVECHARGEAMT");
            },
            {true, "0", "", ""}},
        {"the checkout's cash",
            [&](const QString &typed) {
                return typeInto(
                    "TfrmF_CostCash_Sale", [this] { walkInCheckout(30); }, "edtECASH", typed, Ending::Enter, "btnOk",
                    "PRO_SAVECOSTGOODSAMT");
            },
            {true, "30", "", ""}},
        {"the adjustment's change",
            [&](const QString &typed) {
                return typeInto(
                    "TfrmF_AmtChange", [this] { preset("ChangeAmtClientID"); }, "edtCHANGEAMT", typed,
                    Ending::LeaveThenOk, "btnOK", "PRO_SAVECHANGEAMT");
            },
            {true, "0", "", ""}, true},
        {"the card return",
            [&](const QString &typed) {
                return typeInto(
                    "TfrmF_T_L_BACK", [this] { preset("BackClientID"); }, "edtBACK", typed, Ending::LeaveThenOk,
                    "btnOK", nullptr);
            },
            {true, "350.5", "", ""}},
    };
    for (const Box &box : guarded) {
        for (const QString &typed : std::as_const(texts)) {
            SCOPED_TRACE(std::string(box.why) + ": " + s(typed));
            const Outcome o = box.run(typed);
            if (!box.keepsTheDigitsBefore) {
                EXPECT_EQ(o, box.refused);
                continue;
            }
            int refusals = 0;
            for (const platform::MessageRequest &m : boxes.messages())
                refusals += m.text == AmountOutOfRangeMsg ? 1 : 0;
            EXPECT_GE(refusals, 1) << o;
            Fen shown = 0;
            EXPECT_TRUE(TextToFen(o.shown, &shown) && FenFits(shown)) << o;
            EXPECT_TRUE(o.sent.isEmpty() || o.sent.endsWith(QLatin1Char(',') + o.shown + QStringLiteral(",''"))) << o;
        }
    }
}

} // namespace
