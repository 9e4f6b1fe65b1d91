#pragma once

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

class QGroupBox;

// The flow of a find panel: each row's controls side by side, rows left to right in lines
// of 25 pixels that wrap at the panel's width, the find button after the widest line.

// One row: the sizes of its controls in order (label + editor; from-label + start editor
// + "至：" + end editor; or a check box alone).
struct FindFlowRow
{
    QList<QSize> controls;
    bool checkBox = false;
};

struct FindFlow
{
    QList<QList<QPoint>> positions; // left/top of every control, per row
    QPoint button;
    int lines = 1;
    int height = 45;
};

// Pure layout over measured sizes, so it is the same whatever the fonts.
FindFlow FlowFindPanel(const QList<FindFlowRow> &rows, int panelWidth, const QSize &button);

// Builds the module's find panel into Panel, which already holds its find button
// ("btnFind", or "btnFindD" when the panel's "Tag" property is not 0; then every created
// name ends in "D"). Controls per T_DD_LISTFIND row: "lbl"/"edt" + COL for EDIT, FKEDIT,
// COMBOBOX and a single DATEEDIT; "_B"/"_E" pairs for a date range; "chk" + COL for a
// CHECKBOX. QuickFind builds only the rows shown in quick find and leaves the parent's
// width alone; otherwise the parent takes AppInfo PgcWidth first.
void BuildFindPanel(const QString &ModName, QGroupBox *Panel, bool QuickFind);

// The find area of a list, report or bill list form as it shows: the panel built (flowing on
// PgcWidth), its height fixed to its flow so that the form's layout neither squeezes nor
// stretches it, its parent left at its size and every editor shown.
void ShowFindPanel(const QString &ModName, QGroupBox *Panel);
