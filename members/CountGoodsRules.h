#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class DBPkg;
class TfrmBaseEdit;

namespace platform {
class MemDataSet;
}

// What the count good and package editors share apart from their windows: the checks of
// their detail rows, the rewrite of a good's shop rows and the steps after a save.

// The refusal for the first charge rule with an empty NAME ("计次规则名称不能为空！") or
// with NUMBER 0 or empty ("冲入次数不能为0！"), in row order; empty when all pass.
QString CountRuleRefusal(const platform::MemDataSet &rules);

// The same for package lines: an empty T_L_GOODS_JC_ID ("明细商品不能为空！") or TIMES 0
// ("冲入次数不能为0！").
QString PackageLineRefusal(const platform::MemDataSet &lines);

// The delete of the good's shop rows and one insert per row of shops (fields
// T_L_GOODS_JC_ID, T_L_SHOP_ID, SHOW, JF; SHOW and JF as whole numbers, empty as 0), for
// the transaction of the good's save.
QStringList CountGoodShopStatements(const QString &goodsId, const platform::MemDataSet &shops);

// The change logs of the sets (each saved to its table by key ID), then the further
// statements, as one transaction in one text: a refused rule must not leave the good saved
// without its rules. The logs are merged only once it went through, so that a failed save
// leaves the editor as it was and a second save sends the same rows. False with *error.
bool SaveInOneTransaction(const QList<QPair<DBPkg *, QString>> &sets, const QStringList &further, QString *error);

// The ID of the record pData holds; empty without one.
QString RecordID(DBPkg *pData);

// Writes value into field of every row whose value differs, posting each row.
void SetFieldOfAllRows(platform::MemDataSet *rows, const QString &field, const QString &value);

// Stores an edit in progress; false (and the data set's text in LastErrMsg) when it cannot.
bool PostPending(platform::MemDataSet *rows);

// After a saved record: the information box, the cached lookup data re-read, the
// operation log row and the modal result 1.
void FinishEditSave(TfrmBaseEdit *form);
