#pragma once

#include "foundation/DBPackage.h"

#include <QString>

class QObject;

namespace controls {
class GridView;
}

// Grids of a module: columns built from its column dictionary, shaped by its saved
// styles (T_L_STYLE). Every dictionary column starts hidden; a style row with HIDE 0
// makes it visible with its caption, width and position. A lookup column is saved under
// its header hint (COL_FKMOD_FOREIGNCOL, upper case), apart from its key column.

// The view follows pData's data source.
void BindGridToPkg(DBPkg *pData, controls::GridView *View);

// Replaces the view's columns by those of pData's dictionary (rows with ISSYS 1 get
// none; a row with FKMOD gives one lookup column per ISCMB 2 column of that module).
// AddSel adds the visible selection column "SEL" last.
void BuildGridColumns(DBPkg *pData, controls::GridView *View, bool AddSel);

// Applies the module's saved styles; false when they cannot be read (the view keeps its
// built state). OnlyFindFields: only rows whose FINDFIELD is 1. AddSel puts a style row
// for "SEL" into the cached rows at their current row first.
bool ApplyGridStyle(controls::GridView *View, const QString &ModName, bool OnlyFindFields, bool AddSel);

// Replaces the module's saved styles by the view's current layout. The delete and the
// inserts go as one batch in one transaction, so a failed insert keeps the old rows;
// false (with LastErrMsg) when it fails.
bool SaveGridStyle(controls::GridView *View, const QString &ModName);

// Saves only the columns the view shows (a lookup list shows the module's find fields),
// in one transaction: their rows are replaced, each in the place (SEQ) it holds among the
// module's stored columns, in the view's order. The stored width and visibility of every
// other column stay as they are. True with nothing sent when no column is shown.
bool SaveShownGridStyle(controls::GridView *View, const QString &ModName);

// A DBPkg owned by Form on SQLConn with the module's column dictionary, the view bound,
// built (no selection column) and styled (all rows). No select is run.
DBPkg *CreateGridPkg(QObject *Form, const QString &ModName, controls::GridView *View);

// The column whose header hint equals Name (letter case ignored), else the first whose
// field name equals Name exactly (one without a header hint before a lookup column); -1
// when none.
int FindGridColumn(controls::GridView *View, const QString &Name);

// Removes the columns whose field names (letter case ignored) are in a list separated
// by commas or blanks.
void RemoveGridColumns(const QString &List, controls::GridView *View);

// Only the selection column stays editable.
void SetSelEditable(controls::GridView *View);

// Set a field of every row of an open data set; the cursor ends after the last row.
void SetAllFieldMem(platform::MemDataSet *Table, const QString &FieldName, int Value);
void SetAllSelMem(platform::MemDataSet *Table, int Value);
void SetAllSel(DBPkg *pData, int Value);

// The IDs of the rows whose SEL is 1, in the table's row order, each as a quoted SQL
// literal followed by ","; empty when none. The current row is kept.
void GetSelectedIDs(platform::MemDataSet *Table, QString &IDs);
