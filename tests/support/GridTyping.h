#pragma once

#include <QString>

class QWidget;

namespace controls {
class GridView;
}

// Types into one cell of a grid as the user does: the cell is made current, F2 opens its
// editor (which selects what the cell holds) and the text is typed. The editor is left
// open, uncommitted, and returned (null when the cell did not open).
QWidget *TypeIntoCell(controls::GridView *grid, int displayRow, const QString &fieldName, const QString &text);
