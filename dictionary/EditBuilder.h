#pragma once

#include "platform/FieldValue.h"

#include <QList>
#include <QPair>
#include <QRect>
#include <QString>

class DBPkg;
class QComboBox;
class QWidget;

namespace platform {
class MemDataSet;
}

// The generated edit forms: their editors are made at run time from the module's edit
// layout (T_DD_BASEEDIT rows read in Y, X order: COL, LBL, HINT, CONTROL, DISABLE, X, Y,
// W, H, VALUE, PROPERTY), placed on a grid of cells, labelled, bound to the edited data
// set and coloured where a value is required.
//
// Names: the editor of column COL is "edt" + COL, its label "lbl" + COL; hand-made forms
// may also use "mmo" + COL (memo) and "cbx" + COL (combo box). A control's column is its
// name without the first three characters. A control whose "Tag" property is greater
// than 9 is never bound by the routines below (hand-made editors that must not follow
// the edited row).
//
// Editors per CONTROL (upper-cased): DBEDIT controls::LineEdit, DBURLEDIT the same as a
// hyperlink, DBDATEEDIT controls::DateEdit (with the time of day when PROPERTY is
// "TIME"), DBCOMBOBOX controls::ComboBox (items from VALUE, fixed list when PROPERTY
// contains "FIX"), DBMEMO controls::MemoEdit, DBCHECKBOX controls::CheckBox (caption LBL),
// DBIMAGE controls::ImageBox, DBLOOKUP TMycxDBLookupEdit; any other value makes nothing.

// Creates the editor of every layout row inside Panel, owned by Form (a widget's parent
// is its owner here: Panel is a child of Form), bound to pData's data set.
void BuildEditControls(QWidget *Form, QWidget *Panel, DBPkg *pData, const QString &ModName, DBPkg *pLayout);
// The same with a tab page as parent.
void BuildEditControlsOnTab(QWidget *Form, QWidget *Sheet, DBPkg *pData, const QString &ModName, DBPkg *pLayout);

// Cells are 150 x 20 pixels with 80 pixels of label room before each column and 10
// between rows; the first cell is at (100, 16).
QRect CellRect(int X, int Y, int W, int H);
// CellRect into Params "ControlLeft", "ControlTop", "ControlWidth" and "ControlHeight".
void CellToPixels(int X, int Y, int W, int H);

// Places the editors "edt" + COL of Form by the layout rows, gives them the tab order of
// the rows (rows without an editor take no position) and returns the right and bottom
// extent. Nothing (both 0) when pLayout is missing or not open.
void LayoutEditControls(DBPkg *pLayout, QWidget *Form, int &MaxX, int &MaxY);

// A caption label LBL + "：" left of each editor of Panel named "edt", "mmo" or "cbx" +
// COL, vertically centred on it; check boxes carry their own caption and get none.
void AddEditLabels(DBPkg *pLayout, QWidget *Owner, QWidget *Panel);
void AddEditLabelsOnTab(DBPkg *pLayout, QWidget *Owner, QWidget *Sheet);

// With AccOpt "ColorIsNotNull" 1, every control of Form whose column is one of pDD's
// ISNOTNULL rows (labels included) takes the colour AccOpt "NotNullColor" (a design
// colour value, as controls::ColorCombo reads it). Nothing when pDD is not open.
void MarkNotNullControls(QWidget *Form, DBPkg *pDD);

// Binding of hand-made forms. Every data-aware control (Tag 9 or less) of Form, or among
// the direct children of Panel, is attached to pData's data set, keeping its field; grids
// get pData's data source.
void BindFormDataSource(QWidget *Form, DBPkg *pData);
void BindGroupDataSource(QWidget *Panel, DBPkg *pData);
// Every data-aware control (Tag 9 or less) of Form whose field is blank is bound to the
// field named by its name without the first three characters.
void BindDataFields(QWidget *Form);

// FillDBComboBySQL for the combo editors of the edit forms: every item also carries its
// text as its stored value.
void FillEditComboBySQL(const QString &sql, const QString &fieldName, QComboBox *combo);

// The data set and field a data-aware control is bound to; false for a control that is
// not data-aware.
bool ControlBinding(const QWidget *Control, platform::MemDataSet **DataSet, QString *Field);
// What the editors of Form bound to DataSet hold but have not written: the focused editor
// writes when it loses the focus (memos, editable combo boxes, line edits alike), so the
// focus is taken away first; then the line edits given text without the focus are
// collected, field and value, and marked as written. All are taken before any is written,
// since each write refreshes the other editors from the row.
QList<QPair<QString, platform::Value>> TakePendingEdits(QWidget *Form, platform::MemDataSet *DataSet);
// Binds a data-aware control; false (and nothing done) for any other widget.
bool BindControl(QWidget *Control, platform::MemDataSet *DataSet, const QString &Field);
