/*
 * Computes what a count-card charge costs and credits, reads the two boxes back strictly, and
 * builds the saving exec. The way in is lenient and the way out is not: an unreadable price or
 * number of uses from the rule counts as 0, but an unreadable box gives no value, so that the
 * caller can refuse it.
 */
#include "members/ChargeJCRules.h"

#include "foundation/SqlText.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

qint64 wholeOrZero(const QString &text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

} // namespace

std::optional<Fen> ChargeJCDue(qint64 quantity, const QString &priceText)
{
    Fen price = 0;
    if (!TextToFen(priceText, &price))
        price = 0;
    Fen due = 0;
    // The overflow test comes first, because a wrapped product could fall within the bound again.
    // A price of 12.50 and a quantity of 3 give 1250 x 3 = 3750 fen.
    if (__builtin_mul_overflow(price, quantity, &due) || !FenFits(due))
        return std::nullopt;
    return due;
}

QString ChargeJCDueText(qint64 quantity, const QString &priceText)
{
    const auto due = ChargeJCDue(quantity, priceText);
    return due ? FenToText(*due) : QString();
}

QString ChargeJCUsesText(qint64 quantity, const QString &usesText)
{
    qint64 uses = 0;
    if (__builtin_mul_overflow(quantity, wholeOrZero(usesText), &uses))
        return QString();
    return QString::number(uses);
}

std::optional<Fen> ParseChargeJCDue(const QString &text)
{
    // Plain decimals only: no grouping, no sign but a leading minus.
    static const QRegularExpression number(QStringLiteral("^\\s*-?(\\d+(\\.\\d*)?|\\.\\d+)\\s*$"));
    Fen fen = 0;
    // The pattern settles the form and the conversion the value: "12." and ".5" fit the pattern,
    // "+5", "1,200" and an empty box do not.
    if (!number.match(text).hasMatch() || !TextToFenHalfAway(text, &fen))
        return std::nullopt;
    return fen;
}

std::optional<qint64> ParseChargeJCUses(const QString &text)
{
    static const QRegularExpression whole(QStringLiteral("^\\s*-?\\d+\\s*$"));
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    // Both tests are needed: the conversion alone would take "+5", and the pattern alone would
    // take a number beyond 64 bits.
    if (!whole.match(text).hasMatch() || !ok)
        return std::nullopt;
    return n;
}

QString ChargeJCPaymentArgs(const CheckoutResult &r, const QString &salesmanId)
{
    const QStringList args {FenToText(r.ACTUALAMT), FenToText(r.CARDCOST), FenToText(r.JFCOST), FenToText(r.CASHCOST),
        FenToText(r.BANKCOST), QuotedStr(r.BANKNO), FenToText(r.OTHERCOST), QuotedStr(r.OTHERREMARK),
        FenToText(r.ZHAOLING)};
    // No comma is added before either tail, so each has to bring its own. The salesman must stay
    // between them to meet his parameter.
    return args.join(QLatin1Char(',')) + TradeTail(r) + QLatin1Char(',') + QuotedStr(salesmanId) + RelayTail(r);
}

QString ChargeJCEndDateArg(const QDate &endDate)
{
    return QuotedStr(endDate.isValid() ? endDate.toString(QStringLiteral("yyyy-MM-dd")) : QString());
}

QString ChargeJCExecText(const ChargeJCArgs &a, const CheckoutResult &r)
{
    // The last element is itself a comma-separated run of arguments, so the list is shorter than
    // the procedure's parameter list.
    const QStringList args {QuotedStr(a.id), QuotedStr(a.clientId), QuotedStr(a.shopId), QuotedStr(a.userId),
        QuotedStr(a.goodsId), QuotedStr(a.ruleId), FenToText(a.due), QString::number(a.quantity),
        QString::number(a.uses), QuotedStr(a.remark), ChargeJCPaymentArgs(r, a.salesmanId)};
    QString text = QStringLiteral("exec PRO_SAVECHARGEJC ") + args.join(QLatin1Char(','));
    // No value leaves the argument out altogether, whereas an invalid date still sends it as ''.
    if (a.endDate)
        text += QLatin1Char(',') + ChargeJCEndDateArg(*a.endDate);
    return text;
}
