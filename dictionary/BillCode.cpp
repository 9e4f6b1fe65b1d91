/*
 * Builds a proposed number in two queries: one for the module's rule, one for the values its
 * column already holds. newCode joins the steps, and the two public functions differ only in the
 * column they pass. Both queries share QryPkg->qry, so the rule is copied into a BillCodeRule
 * before the second query replaces the rows. Choosing the number works on plain values and needs
 * no database.
 */
#include "dictionary/BillCode.h"

#include "foundation/AppVar.h"
#include "foundation/MessageBoxes.h"
#include "foundation/SqlText.h"

#include <QSet>

using platform::MemDataSet;

namespace {

// Widths beyond this would overflow the running number; the settings form allows 0 to 8.
constexpr int MaxSeqNum = 18;

bool readRule(const QString &ModName, BillCodeRule *rule)
{
    if (!QryPkg->DBSQL(QStringLiteral("select * from T_F_BILLCODE where [MOD]=") + QuotedStr(ModName), LastErrMsg))
        return false;
    MemDataSet *ds = QryPkg->qry;
    if (ds->isEmpty())
        return true; // no rule: every column reads as empty or 0
    ds->first();
    rule->head = ds->value(QStringLiteral("HEAD")).toString();
    rule->daySeq = int(ds->value(QStringLiteral("DAYSEQ")).toInt());
    rule->spaceBar = int(ds->value(QStringLiteral("SPACEBAR")).toInt());
    rule->seqNum = int(ds->value(QStringLiteral("SEQNUM")).toInt());
    rule->buttom = ds->value(QStringLiteral("BUTTOM")).toString();
    return true;
}

// Collects the whole column, not just values under the current prefix; FirstFreeCode compares
// complete codes, so other rows do no harm.
bool readUsed(const QString &ModName, const QString &column, QStringList *used)
{
    // The name goes into the statement unquoted as a table name, so it has to pass the name check
    // first.
    if (!CheckSqlName(ModName))
        return false;
    if (!QryPkg->DBSQL(QStringLiteral("select ") + column + QStringLiteral(" from ") + ModName, LastErrMsg))
        return false;
    MemDataSet *ds = QryPkg->qry;
    const int col = ds->findField(column);
    for (int row = 0; col >= 0 && row < ds->recordCount(); ++row)
        used->append(ds->valueAt(row, col).toString());
    return true;
}

bool newCode(const QString &ModName, const QString &column, QString &Code, const QDateTime &Date)
{
    BillCodeRule rule;
    if (!readRule(ModName, &rule))
        return false;
    QStringList used;
    // The suffix is left out too: head "A" on 5 March 2024 gives "A20240305".
    if (rule.seqNum <= 0) {
        Code = rule.prefix(Date.date());
        return true;
    }
    // Used values are read only when there is a running number to choose.
    if (!readUsed(ModName, column, &used))
        return false;
    const QString code = FirstFreeCode(rule, Date.date(), used);
    if (code.isEmpty()) {
        ShowWarn(QStringLiteral("编号“%1”的流水号已全部用完，请修改编号规则！").arg(rule.prefix(Date.date())),
            QStringLiteral("提示"));
        return false;
    }
    Code = code;
    return true;
}

} // namespace

QString BillCodeRule::prefix(const QDate &date) const
{
    // A nonzero daySeq keeps the prefix constant for a month, so the numbers run on through that
    // month; otherwise each day starts its own series.
    return head + date.toString(daySeq != 0 ? QStringLiteral("yyyyMM") : QStringLiteral("yyyyMMdd"))
        + (spaceBar == 1 ? QStringLiteral("-") : QString());
}

QString BillCodeRule::code(const QDate &date, qint64 n) const
{
    return prefix(date) + QString::number(n).rightJustified(qMin(seqNum, MaxSeqNum), QLatin1Char('0')) + buttom;
}

QString FirstFreeCode(const BillCodeRule &rule, const QDate &date, const QStringList &used)
{
    if (rule.seqNum <= 0)
        return rule.prefix(date);
    QSet<QString> taken;
    for (const QString &u : used)
        taken.insert(u.toUpper());
    // Ends as the largest number that fits the width: seqNum 3 gives 1000, then 999. Eighteen
    // digits still fit in qint64.
    qint64 max = 1;
    for (int i = 0; i < qMin(rule.seqNum, MaxSeqNum); ++i)
        max *= 10;
    --max;
    // At most one more candidate than there are used values before a free one turns up.
    const qint64 last = qMin(max, qint64(taken.size()) + 1);
    // With 001, 002 and 004 taken, last is 4 and the loop stops at 003, so gaps are filled first.
    for (qint64 n = 1; n <= last; ++n) {
        const QString candidate = rule.code(date, n);
        if (!taken.contains(candidate.toUpper()))
            return candidate;
    }
    return {};
}

bool NewBillCode(const QString &ModName, QString &Code, const QDateTime &Date)
{
    return newCode(ModName, QStringLiteral("BILLCODE"), Code, Date);
}

bool NewGoodsCode(const QString &ModName, QString &Code, const QDateTime &Date)
{
    return newCode(ModName, QStringLiteral("CODE"), Code, Date);
}
