/*
 * Checks, collects and saves the record sets behind the count goods and package editors. An edit
 * is posted first, then checked by a refusal function, where an empty text means accepted, and
 * then saved with its detail tables in one batch. The helpers work on the data sets in memory; the
 * database is written only in SaveInOneTransaction. Failure texts come back through its error
 * argument, or through LastErrMsg for a post that failed.
 */
#include "members/CountGoodsRules.h"

#include "dictionary/BaseEdit.h"
#include "dictionary/BaseEditRules.h"
#include "dictionary/DDPackage.h"
#include "foundation/AppVar.h"
#include "foundation/DBPackage.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OpLog.h"
#include "foundation/SqlText.h"
#include "platform/MemDataSet.h"

using platform::DataSetState;
using platform::MemDataSet;
using platform::Value;

namespace {

QString text(const MemDataSet &rows, int row, const char *field)
{
    return rows.valueAt(row, rows.findField(QLatin1String(field))).toString();
}

// A whole number of a row's field; empty or unreadable counts 0.
qint64 whole(const MemDataSet &rows, int row, const char *field)
{
    const Value v = rows.valueAt(row, rows.findField(QLatin1String(field)));
    // The fraction is cut off, so 0.5 counts as 0 and is refused where a count must not be 0.
    return v.hasValue() ? qint64(v.toDouble()) : 0;
}

} // namespace

// The first row at fault decides, its name before its count; a set without rows is accepted.
QString CountRuleRefusal(const MemDataSet &rules)
{
    for (int row = 0; row < rules.recordCount(); ++row) {
        if (text(rules, row, "NAME").isEmpty())
            return QStringLiteral("计次规则名称不能为空！");
        if (whole(rules, row, "NUMBER") == 0)
            return QStringLiteral("冲入次数不能为0！");
    }
    return {};
}

QString PackageLineRefusal(const MemDataSet &lines)
{
    for (int row = 0; row < lines.recordCount(); ++row) {
        if (text(lines, row, "T_L_GOODS_JC_ID").isEmpty())
            return QStringLiteral("明细商品不能为空！");
        if (whole(lines, row, "TIMES") == 0)
            return QStringLiteral("冲入次数不能为0！");
    }
    return {};
}

// The shop rows are replaced as a whole: the delete must run before the inserts, and with no shops
// it is the only statement. The delete goes by goodsId but each insert by its row's own
// T_L_GOODS_JC_ID, so the rows must carry that ID beforehand.
QStringList CountGoodShopStatements(const QString &goodsId, const MemDataSet &shops)
{
    QStringList statements {
        QStringLiteral("delete from T_L_GOODS_JC_SHOP where T_L_GOODS_JC_ID=") + QuotedStr(goodsId)};
    for (int row = 0; row < shops.recordCount(); ++row) {
        statements << QStringLiteral(
                          "insert into T_L_GOODS_JC_SHOP(ID, T_L_GOODS_JC_ID, T_L_SHOP_ID, SHOW, JF) values(newid(),")
                + QuotedStr(text(shops, row, "T_L_GOODS_JC_ID")) + QLatin1Char(',')
                + QuotedStr(text(shops, row, "T_L_SHOP_ID")) + QLatin1Char(',')
                + QString::number(whole(shops, row, "SHOW")) + QLatin1Char(',')
                + QString::number(whole(shops, row, "JF")) + QLatin1Char(')');
    }
    return statements;
}

bool SaveInOneTransaction(const QList<QPair<DBPkg *, QString>> &sets, const QStringList &further, QString *error)
{
    QStringList statements;
    // All texts are gathered before anything is sent, so a set that cannot give its statements
    // leaves the database untouched. The sets keep the caller's order, which matters where one
    // table refers to another.
    for (const auto &[pkg, table] : sets) {
        QStringList part;
        if (!pkg->GetSaveSQL(table, QStringLiteral("ID"), part, *error))
            return false;
        statements += part;
    }
    statements += further;
    // Nothing to save counts as success and sends no empty batch.
    if (!statements.isEmpty() && !QryPkg->doSQL(TransactionBatch(statements), *error))
        return false;
    // The pending changes are settled only after the whole batch went through; settled earlier,
    // they would be missing from the next attempt after a failure.
    for (const auto &set : sets)
        set.first->qry->mergeChangeLog();
    return true;
}

// Answers an empty text for a missing package, a closed set, no current row or no ID field, so
// callers need not test these first.
QString RecordID(DBPkg *pData)
{
    MemDataSet *ds = pData ? pData->qry : nullptr;
    if (!ds || !ds->isActive() || ds->recNo() < 0 || ds->findField(QStringLiteral("ID")) < 0)
        return {};
    return ds->value(QStringLiteral("ID")).toString();
}

void SetFieldOfAllRows(MemDataSet *rows, const QString &field, const QString &value)
{
    if (!rows || !rows->isActive() || rows->findField(field) < 0)
        return;
    for (int row = 0; row < rows->recordCount(); ++row) {
        // Rows that already hold the value are left unedited, which also leaves them out of the
        // posts below.
        if (rows->valueAt(row, rows->findField(field)).toString() == value)
            continue;
        // Editing works on the current row, so the set ends up on the last row changed and not
        // where the caller had it.
        rows->setRecNo(row);
        rows->edit();
        rows->setValue(field, value);
        rows->post();
    }
}

// True also when there is no set or no open edit, so it can be called before any save.
bool PostPending(MemDataSet *rows)
{
    if (!rows || (rows->state() != DataSetState::Edit && rows->state() != DataSetState::Insert))
        return true;
    if (rows->post())
        return true;
    LastErrMsg = rows->errorString();
    return false;
}

// To be called only after the save succeeded, as it reports success without checking.
void FinishEditSave(TfrmBaseEdit *form)
{
    ShowInfo(QStringLiteral("恭喜，数据保存成功"), QStringLiteral("提示"));
    RefreshAllFKPkg();
    MemDataSet *master = form->pData->qry;
    // Not every master table has a NAME field, so the log text is told whether there is one.
    const bool hasName = master->findField(QStringLiteral("NAME")) >= 0;
    AddOpLog(OpLogBusiness,
        SaveLogText(
            form->windowTitle(), hasName, hasName ? master->value(QStringLiteral("NAME")).toString() : QString()));
    form->setModalResult(mrOk);
}
