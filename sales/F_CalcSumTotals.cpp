/*
 * Defines the figures of a shift handover and turns their values and the shift's window into sums
 * and SQL text; running the statements is left to the caller. The figure name ties everything
 * together: it finds the value, its money flag and its place among the stored arguments. A name
 * without a value counts as 0 instead of failing. The statements agree with each other only when
 * they are built from the same ShiftWindow.
 */
#include "sales/F_CalcSumTotals.h"

#include "foundation/SqlText.h"

namespace {

// The money flag decides how JbSumSQL writes a value, so a money figure marked false would be sent
// as its bare number of fen.
const QList<ShiftFigure> Figures = {
    {"LASTAMT", "末次当班结余：", true, false, 0},
    {"NEWCLIENTIN", "办卡押金收入：", true, true, 0},
    {"COSTIN", "现金消费收入：", true, true, 0},
    {"CHARGEIN", "现金充值收入：", true, true, 0},
    {"CHANGEIN", "换卡补卡收入：", true, true, 0},
    {"BACKIN", "退卡现金支出：", true, true, 0},
    {"CARDSALEIN", "售卡现金收入：", true, true, 0},
    {"ALLAMT", "营业款总额：", true, false, 0},
    {"OTHERIN", "其它收入/支出：", true, false, 0},
    {"UPLOAD", "上交营业款：", true, false, 0},
    {"NEWLAST", "交班金额：", true, false, 0},
    {"NEWCLIENTCOUNT", "登记会员个数：", false, true, 1},
    {"COSTJC", "计次商品消费数量：", false, true, 1},
    {"CARDCOST", "储值扣款额：", true, true, 1},
    {"GIFTCOUNT", "礼品兑换数量：", false, true, 1},
    {"JFCOST", "积分抵现金额：", true, true, 1},
    {"BANKCOST", "银行卡收入：", true, true, 1},
    {"OTHERCOST", "其它结算收入：", true, true, 1},
    {"CHANGECOUNT", "挂失/补卡数量：", false, true, 1},
    {"BACKCARD", "会员退卡数量：", false, true, 1},
    {"DHJF", "累计兑换积分：", false, true, 1},
    {"COSTJS", "计时项目消费数量：", false, true, 1},
    {"ALIPAYCOST", "支付宝收入：", true, true, 1},
    {"WXPAYCOST", "微信收入：", true, true, 1},
    {"COUPONCOST", "优惠券抵用：", true, true, 1},
    {"OSKELCOST", "移动支付收入：", true, true, 1},
};

// The order PRO_JBSUM takes the figures in after its five leading arguments.
const char *const JbSumOrder[]
    = {"LASTAMT", "NEWCLIENTIN", "CHARGEIN", "COSTIN", "CHANGEIN", "BACKIN", "ALLAMT", "OTHERIN", "UPLOAD", "NEWLAST",
        "NEWCLIENTCOUNT", "CARDCOST", "JFCOST", "BANKCOST", "OTHERCOST", "ALIPAYCOST", "WXPAYCOST", "COSTJC", "COSTJS",
        "GIFTCOUNT", "DHJF", "CHANGECOUNT", "BACKCARD", "COUPONCOST", "CARDSALEIN", "OSKELCOST"};

// BACKIN is added like the rest, so a payout lowers the sum only when its value is negative: 10000
// + 5000 with BACKIN -2000 gives 13000.
const char *const Takings[] = {"LASTAMT", "NEWCLIENTIN", "COSTIN", "CHARGEIN", "CHANGEIN", "BACKIN", "CARDSALEIN"};

// The lookup is case-sensitive, unlike FindShiftFigure, so the keys must be in capitals as in the
// table.
qint64 valueOf(const ShiftValues &values, const char *name)
{
    return values.value(QLatin1String(name), 0);
}

} // namespace

const QList<ShiftFigure> &ShiftFigures()
{
    return Figures;
}

// The result points into Figures, so the caller must not delete it; an unknown name gives null.
const ShiftFigure *FindShiftFigure(const QString &name)
{
    for (const ShiftFigure &f : Figures) {
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

Fen ShiftAllAmt(const ShiftValues &values)
{
    Fen sum = 0;
    for (const char *name : Takings)
        sum += valueOf(values, name);
    return sum;
}

// Adds up the takings afresh and ignores any ALLAMT in values. Takings of 13000 with OTHERIN 500
// and UPLOAD 10000 leave 3500.
Fen ShiftNewLast(const ShiftValues &values)
{
    return ShiftAllAmt(values) + valueOf(values, "OTHERIN") - valueOf(values, "UPLOAD");
}

// Starts with " and", so the select it is added to needs a where clause already. The start is
// included and the end is not: with an end of 18:00:00, a row stamped 18:00:00 belongs to the next
// shift.
QString ShiftFilter(const ShiftWindow &window)
{
    QString filter;
    if (!window.isFirst())
        filter += QStringLiteral(" and CREATEDATE>=") + QuotedStr(window.start);
    filter += QStringLiteral(" and CREATEDATE<") + QuotedStr(window.end);
    filter += QStringLiteral(" and CREATEUSER=") + QuotedStr(window.userId);
    return filter;
}

QString LatestHandoverSQL(const QString &userId)
{
    return QStringLiteral("select top 1 ENDDATE,NEWLAST from T_L_JBSUM where CREATEUSER=") + QuotedStr(userId)
        + QStringLiteral(" order by ENDDATE DESC");
}

QString CalcSumSQL(const ShiftWindow &window)
{
    return QStringLiteral("exec PRO_GETCALCSUM ") + QuotedStr(window.sentStart()) + QLatin1Char(',')
        + QuotedStr(window.end) + QLatin1Char(',') + QuotedStr(window.userId);
}

// The >= complements the < of ShiftFilter, so a payment in the very second of the count is
// reported here.
QStringList MovementAfterCountSQL(const ShiftWindow &window)
{
    const QString user = QuotedStr(window.userId);
    const QString end = QuotedStr(window.end);
    return {QStringLiteral("select 1 from T_D_COSTCASH where CREATEUSER=") + user + QStringLiteral(" and CREATEDATE>=")
            + end,
        QStringLiteral("select 1 from T_L_JBSUM where CREATEUSER=") + user + QStringLiteral(" and ENDDATE>=") + end};
}

// The arguments are positional, and the employee comes before the window here but after it in
// CalcSumSQL. ALLAMT and NEWLAST are sent as found in values, so the caller must have put them
// there.
QString JbSumSQL(const QString &id, const QString &shopId, const ShiftWindow &window, const ShiftValues &values)
{
    QStringList args {QuotedStr(id), QuotedStr(shopId), QuotedStr(window.userId), QuotedStr(window.sentStart()),
        QuotedStr(window.end)};
    for (const char *name : JbSumOrder) {
        const ShiftFigure *figure = FindShiftFigure(QLatin1String(name));
        const qint64 v = valueOf(values, name);
        args.append(figure && figure->money ? FenToText(v) : QString::number(v));
    }
    return QStringLiteral("exec PRO_JBSUM ") + args.join(QLatin1Char(','));
}

QString HandoverHistorySQL(bool superUser, const QString &userId)
{
    if (superUser)
        return QStringLiteral("select * from VIW_T_L_JBSUM order by CREATEDATE DESC");
    return QStringLiteral("select * from VIW_T_L_JBSUM where CREATEUSER=") + QuotedStr(userId)
        + QStringLiteral(" order by CREATEDATE DESC");
}
