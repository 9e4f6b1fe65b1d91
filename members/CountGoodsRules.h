#pragma once

#include <QString>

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
// T_L_GOODS_JC_ID, T_L_SHOP_ID, SHOW, JF; SHOW and JF as whole numbers, empty as 0), as
// one transaction in one text: a failed insert must not leave the good without its shops.
QString CountGoodShopBatch(const QString &goodsId, const platform::MemDataSet &shops);

// The ID of the record pData holds; empty without one.
QString RecordID(DBPkg *pData);

// Writes value into field of every row whose value differs, posting each row.
void SetFieldOfAllRows(platform::MemDataSet *rows, const QString &field, const QString &value);

// Stores an edit in progress; false (and the data set's text in LastErrMsg) when it cannot.
bool PostPending(platform::MemDataSet *rows);

// After a saved record: the information box, the cached lookup data re-read, the
// operation log row and the modal result 1.
void FinishEditSave(TfrmBaseEdit *form);
