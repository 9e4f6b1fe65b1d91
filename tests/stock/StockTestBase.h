#pragma once

#include "foundation/AppVar.h"
#include "platform/ColumnStore.h"
#include "platform/FieldValue.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"

#include <gtest/gtest.h>

class TfrmStockBill;

// Columns of the scripted tables: a wide text, an integer.
inline platform::FieldDef W(const char *name)
{
    return {QLatin1String(name), platform::FieldType::WideString, 0};
}

inline platform::FieldDef I(const char *name)
{
    return {QLatin1String(name), platform::FieldType::Integer, 0};
}

// The shared objects on the SQL double with the dictionary fixture and the stock modules
// over it, signed in as employee 0001 of shop S1:
//   T_L_SHOP     S1 总店 (01), S2 分店 (02)          T_L_EMPLOY  0001 张三
//   goods list   P1 1001 橙汁 PPRICE 6 SPRICE 8.5 CPRICE 0, P2 1002 可乐 PPRICE 3 SPRICE 5 CPRICE 4
//   documents    master (BILLID, BILLCODE, BILLDATE, the shop(s), the type, CREATEUSER,
//                CREATEDATE, REMARK) and lines (ID, BILLID, T_L_GOODS_ID, QTY, PRICE, BILLAMT);
//                numbering rule HEAD + "yyyymmdd" + "-" + 3 digits (RK, CK, DB, TZ)
// The database has no FUN_GETSHOPPRI unless a test says so.
class StockTestBase : public ::testing::Test
{
protected:
    void SetUp() override;

    // A document form as the bill list opens it, not shown.
    TfrmStockBill *open(const QString &className);
    // Answers the goods search of a shop and text.
    void answerGoods(const QString &shop, const QString &text = QString());
    // The statements sent that change data (no selects, no catalogue probes).
    QStringList writes() const;
    QString errorLog() const;
    QString todayCode(const char *head) const;

    TempProgramDir home;
    SqlDouble sql;
    MessageRecorder boxes;
    FormRecorder forms;
};

// A column of a module's dictionary for StockColumns.
struct StockCol
{
    const char *col;
    const char *lbl;
    const char *type;
    int isSys = 0;
    int isCmb = 0;
    const char *fkMod = "";
};

// Answers a module's column dictionary and, when it has ISCMB rows, its lookup rows.
void StockColumns(SqlDouble &sql, const QString &mod, const QList<StockCol> &cols,
    const QList<QList<platform::Value>> &lookupRows = {});

// The goods rows the goods search answers.
QList<platform::FieldDef> GoodsSearchFields();
