/*
 * Keeps the paid, gift and credited amounts of a stored-value charge in step and builds the SQL
 * that reads a gift rule and saves the charge. After a change through any of the three setters,
 * credited equals paid plus gift, and the flag for an operator's gift decides what a later paid
 * amount may overwrite. ProbeChargeProcedure has to run before ChargeExecText, which appends its
 * optional arguments by the flags the probe filled.
 */
#include "members/F_ChargeRules.h"

#include "foundation/AppVar.h"
#include "foundation/DBProbe.h"
#include "foundation/SqlText.h"

#include <QStringList>

bool ChargeAmounts::setPaid(Fen paid, const RuleLookup &lookup)
{
    if (paid == m_paid)
        return false;
    m_paid = paid;
    takeRule(lookup ? lookup(paid) : RuleAnswer {});
    return true;
}

bool ChargeAmounts::readGiftAgain(const RuleLookup &lookup)
{
    takeRule(lookup ? lookup(m_paid) : RuleAnswer {});
    return !m_giftUnread;
}

void ChargeAmounts::takeRule(const RuleAnswer &answer)
{
    if (answer.kind == RuleAnswer::Found) {
        m_gift = answer.gift;
        // Clearing the flag lets the next amount without a rule drop this gift: paid 10000 with
        // gift 1000 credits 11000, then paid 10050 without a rule credits 10050.
        m_giftByOperator = false;
    } else if (!m_giftByOperator) {
        m_gift = 0;
    }
    m_giftUnread = answer.kind == RuleAnswer::Failed && !m_giftByOperator;
    m_credited = m_paid + m_gift;
}

bool ChargeAmounts::setGift(Fen gift)
{
    // While the gift is unread the operator's figure is taken, even the one held beneath it.
    if (gift == m_gift && !m_giftUnread)
        return false;
    m_gift = gift;
    m_credited = m_paid + m_gift;
    m_giftByOperator = true;
    m_giftUnread = false;
    return true;
}

bool ChargeAmounts::setCredited(Fen credited)
{
    if (credited == m_credited && !m_giftUnread)
        return false;
    // With paid 10000, crediting 12000 makes the gift 2000; being the operator's own, it survives
    // a later paid 20000 without a rule, which credits 22000.
    m_credited = credited;
    m_gift = m_credited - m_paid;
    m_giftByOperator = true;
    m_giftUnread = false;
    return true;
}

QString ChargeRuleSql(Fen paid)
{
    return QStringLiteral("select * from T_L_CHARGE_RULE where AMT=") + FenToText(paid);
}

bool ProbeChargeProcedure(ChargeProbes *probes, QString &ErrMsg)
{
    *probes = ChargeProbes();
    const auto has = [&ErrMsg](const char *param, bool *present) {
        const ProbeResult found = ProbeColumn(QStringLiteral("PRO_SAVECHARGEAMT"), QLatin1String(param));
        if (found == ProbeResult::Failed) {
            ErrMsg = LastErrMsg;
            return false;
        }
        *present = found == ProbeResult::Present;
        return true;
    };
    // The chain stops at the first failed probe, so ErrMsg keeps that probe's message.
    return has("@TRADENO", &probes->trade) && has("@T_L_YEWUYUAN_ID", &probes->salesman)
        && has("@OSKELCOST", &probes->relay);
}

QString ChargeExecText(const ChargeBill &bill, const CheckoutResult &r, const ChargeProbes &probes)
{
    const QStringList args {QuotedStr(bill.id), QuotedStr(bill.clientId), QuotedStr(bill.shopId),
        QuotedStr(bill.userId), FenToText(bill.credited), FenToText(bill.gift), FenToText(bill.paid),
        QuotedStr(bill.remark), FenToText(r.ACTUALAMT), FenToText(r.CASHCOST), FenToText(r.BANKCOST),
        QuotedStr(r.BANKNO), FenToText(r.OTHERCOST), QuotedStr(r.OTHERREMARK), FenToText(r.ZHAOLING)};
    // The arguments go by position, so the optional tails must follow in this order: trade,
    // salesman, relay.
    QString text = QStringLiteral("exec PRO_SAVECHARGEAMT ") + args.join(QLatin1Char(','));
    if (probes.trade)
        text += TradeTail(r);
    if (probes.salesman)
        text += QLatin1Char(',') + QuotedStr(bill.salesmanId);
    if (probes.relay)
        text += RelayTail(r);
    return text;
}
