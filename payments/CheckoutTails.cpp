/*
 * Moves a checkout result between its struct, the Params bag and the argument text of a saving
 * procedure. One table of key names and member pointers serves both reading and writing the bag,
 * so the two directions share their spelling. The SQL text is positional: the payment tail comes
 * first, then trade, coupon and relay, each sent only when its probe found the column or table.
 * The probes therefore run before any text is built, and one without an answer ends the save.
 */
#include "payments/CheckoutTails.h"

#include "foundation/AppVar.h"
#include "foundation/DBProbe.h"
#include "foundation/Pkg.h"
#include "foundation/SqlText.h"

#include <QStringList>

namespace {

// A row sets exactly one of the two member pointers. The loops test amount and otherwise follow
// text unasked, so a row with both null would go through a null pointer.
struct Field
{
    const char *name;
    Fen CheckoutResult::*amount;
    QString CheckoutResult::*text;
};

// COSTJF has no row because it counts points, not fen: a row here would divide it by 100 on the
// way out. The functions below handle it after their loops.
const Field kFields[] = {
    {"ACTUALAMT", &CheckoutResult::ACTUALAMT, nullptr},
    {"CARDCOST", &CheckoutResult::CARDCOST, nullptr},
    {"JFCOST", &CheckoutResult::JFCOST, nullptr},
    {"CASHCOST", &CheckoutResult::CASHCOST, nullptr},
    {"BANKCOST", &CheckoutResult::BANKCOST, nullptr},
    {"BANKNO", nullptr, &CheckoutResult::BANKNO},
    {"OTHERCOST", &CheckoutResult::OTHERCOST, nullptr},
    {"OTHERREMARK", nullptr, &CheckoutResult::OTHERREMARK},
    {"ZHAOLING", &CheckoutResult::ZHAOLING, nullptr},
    {"TRADENO", nullptr, &CheckoutResult::TRADENO},
    {"ALIPAYCOST", &CheckoutResult::ALIPAYCOST, nullptr},
    {"WXPAYCOST", &CheckoutResult::WXPAYCOST, nullptr},
    {"OSKELCOST", &CheckoutResult::OSKELCOST, nullptr},
    {"COUPONCODE", nullptr, &CheckoutResult::COUPONCODE},
    {"COUPONCOST", &CheckoutResult::COUPONCOST, nullptr},
};

QString joined(const QStringList &values)
{
    return values.join(QLatin1Char(','));
}

} // namespace

void CheckoutResult::writeTo(Pkg &bag) const
{
    // COSTJF is listed by hand since the table lacks it; without it a full write would leave out
    // the points.
    QStringList all {QStringLiteral("COSTJF")};
    for (const Field &f : kFields)
        all << QString::fromLatin1(f.name);
    writeTo(bag, all);
}

void CheckoutResult::writeTo(Pkg &bag, const QStringList &keys) const
{
    for (const Field &f : kFields) {
        const QString name = QString::fromLatin1(f.name);
        // A key that is neither in the table nor COSTJF is passed over without an error, so a
        // misspelt name simply writes nothing.
        if (!keys.contains(name))
            continue;
        if (f.amount)
            bag.Insert(name, FenToYuan(this->*f.amount));
        else
            bag.Insert(name, this->*f.text);
    }
    if (keys.contains(QStringLiteral("COSTJF")))
        bag.Insert(QStringLiteral("COSTJF"), COSTJF);
}

// COSTJF passes through fen to lose its fraction: 12.7 becomes 1270, is floored to 1200, and the
// division by 100 gives 12.
CheckoutResult CheckoutResult::readFrom(const Pkg &bag)
{
    CheckoutResult r;
    for (const Field &f : kFields) {
        const QString name = QString::fromLatin1(f.name);
        if (f.amount)
            r.*f.amount = VariantToFen(bag.GetValue(name));
        else
            r.*f.text = bag.GetString(name);
    }
    // A whole number in the bag; a float is cut as the dialogs cut it.
    r.COSTJF = FloorToYuan(VariantToFen(bag.GetValue(QStringLiteral("COSTJF")))) / 100;
    return r;
}

QString PaymentTail(const CheckoutResult &r)
{
    return joined({FenToText(r.ACTUALAMT), FenToText(r.CARDCOST), FenToText(r.JFCOST), QString::number(r.COSTJF),
        FenToText(r.CASHCOST), FenToText(r.BANKCOST), QuotedStr(r.BANKNO), FenToText(r.OTHERCOST),
        QuotedStr(r.OTHERREMARK), FenToText(r.ZHAOLING)});
}

QString TradeTail(const CheckoutResult &r)
{
    return QLatin1Char(',') + joined({QuotedStr(r.TRADENO), FenToText(r.ALIPAYCOST), FenToText(r.WXPAYCOST)});
}

QString CouponTail(const CheckoutResult &r)
{
    return QLatin1Char(',') + joined({QuotedStr(r.COUPONCODE), FenToText(r.COUPONCOST)});
}

QString RelayTail(const CheckoutResult &r)
{
    return QLatin1Char(',') + FenToText(r.OSKELCOST);
}

namespace {

// Keeps "not there" apart from "could not ask": absence is an answer and returns true, while a
// failed probe returns false, copies the message and leaves *present as it was.
bool answered(ProbeResult found, bool *present, QString &ErrMsg)
{
    if (found == ProbeResult::Failed) {
        ErrMsg = LastErrMsg;
        return false;
    }
    *present = found == ProbeResult::Present;
    return true;
}

} // namespace

bool ProbeCheckoutTails(const QString &procedure, TailProbes *probes, QString &ErrMsg, bool relay)
{
    *probes = TailProbes();
    // The && chain stops at the first failure, so ErrMsg keeps that probe's message. With relay
    // false the last term is true at once and probes->relay stays false.
    return answered(ProbeColumn(procedure, QStringLiteral("@TRADENO")), &probes->trade, ErrMsg)
        && answered(ProbeObject(QryPkg, QStringLiteral("T_L_COUPON")), &probes->coupon, ErrMsg)
        && (!relay || answered(ProbeColumn(procedure, QStringLiteral("@OSKELCOST")), &probes->relay, ErrMsg));
}

// The order must match the procedure's parameters, as no names are sent. With only the coupon
// present, code C1 and 500 fen give ",'C1',5".
QString OptionalTails(const CheckoutResult &r, const TailProbes &probes)
{
    QString tails;
    if (probes.trade)
        tails += TradeTail(r);
    if (probes.coupon)
        tails += CouponTail(r);
    if (probes.relay)
        tails += RelayTail(r);
    return tails;
}

bool SavingExecText(
    const QString &procedure, const QString &leadingArgs, const CheckoutResult &r, QString *text, QString &ErrMsg)
{
    // The probes come first so that a failure leaves *text untouched.
    TailProbes probes;
    if (!ProbeCheckoutTails(procedure, &probes, ErrMsg))
        return false;
    *text = QStringLiteral("exec ") + procedure + QLatin1Char(' ');
    // The comma belongs to the leading arguments; without them it would open the list with an
    // empty place.
    if (!leadingArgs.isEmpty())
        *text += leadingArgs + QLatin1Char(',');
    *text += PaymentTail(r) + OptionalTails(r, probes);
    return true;
}

void PutCheckoutArgs(const Pkg &params, Pkg &args)
{
    // Going through the struct gives args every checkout key, those missing in Params as 0 or
    // empty text.
    const CheckoutResult r = CheckoutResult::readFrom(params);
    r.writeTo(args);
}

void TellCheckoutTenders(Pkg &params, bool takesTrade, bool takesRelay)
{
    params.Insert(QStringLiteral("CheckoutNoTrade"), !takesTrade);
    params.Insert(QStringLiteral("CheckoutNoRelay"), !takesRelay);
}

// A probe without an answer only leaves out the wallet or relay tender; the save probes again.
void TellCheckoutTendersOf(Pkg &params, const QString &procedure)
{
    TellCheckoutTenders(params, ColumnExists(procedure, QStringLiteral("@TRADENO")),
        ColumnExists(procedure, QStringLiteral("@OSKELCOST")));
}
