#pragma once

#include "foundation/DBPackage.h"

#include <QString>

class QObject;
class QWidget;

namespace platform {
class DataSource;
}

// What the column dictionary says about the data behind the generated screens: typed
// fields, required and unique values, and whether a row may be deleted. Every refusal
// answers false with its text in LastErrMsg for the caller's warning box.

// Replaces the fields of pData's data set (closed first) by typed fields from its
// dictionary: INT and BOOL integer, FLOAT decimal, DT time stamp, IMG blob, a text type
// "STR(n)" a wide string of n characters (20 when n is not a number). Rows with another
// TYPE get no field. A field is visible when its row has ISSYS 0, HIDE 0 and no FKMOD;
// an INT or text row with FKMOD adds the lookup fields of that module's lookup data set.
// AddSel adds the integer field "SEL". Form is not used.
void BuildFieldsFromDD(DBPkg *pData, QObject *Form, bool AddSel);

// Adds to DataSet (closed first) one lookup field per column of pFK's dictionary with
// ISCMB above 0 and a type that has a lookup field (not IMG): named KEYCOL_MOD_COL, keyed
// by the owner row's COL against its FKKEYFIELD ("ID" when blank) in pFK's rows. Labels
// go to Labels when given: the owner's LBL followed by the foreign LBL, or the owner's
// LBL alone when only one foreign column has ISCMB 2. Only ISCMB 2 fields are visible,
// and none when the owner row has ISSYS or HIDE set. pOwnerDD is read at its current row.
void AddLookupFields(
    DBPkg *pFK, platform::MemDataSet *DataSet, DBPkg *pOwnerDD, platform::DataSource *Labels = nullptr);

// Required values of pData's current row ("“LBL”不允许为空！", "…不允许为0！",
// "…不允许小于等于0！"). At a refusal the enabled controls of Form named after the
// column (three-letter prefix + COL, labels excepted) get the focus. True when the data
// set or its dictionary is not open.
bool CheckNotNull(DBPkg *pData, QWidget *Form);
// Unique values of pData's current row, queried on QryPkg; an edited row's own ID is
// left out. "数据集错误！" when the data set or its dictionary is not open.
bool CheckNotRepeat(DBPkg *pData, bool IsNew, QWidget *Form);
// The same tests on the text editors (QLineEdit) of a tree form bound to the columns.
bool CheckNotNullTree(DBPkg *pData, QWidget *Form);
bool CheckNotRepeatTree(DBPkg *pData, bool IsNew, QWidget *Form);

// The first widget under Form bound to the field (its FieldLink, or a "DataField"
// property), names compared trimmed and without regard to case; null when none.
QWidget *FindControlByField(QWidget *Form, const QString &FieldName);

// Whether the row may be deleted: not when its ID is negative ("系统默认数据不允许删除！",
// nothing queried), else when VIW_DELETE_<module> (or, without that view, PRO_CHECK_DEL)
// gives no row for it. False on every failed query.
bool CanDeleteRecord(const QString &ModName, const QString &ID);
