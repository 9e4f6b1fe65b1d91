/*
 * Drives the grid's table through focus, current index and key events, so the editor opens by the
 * view's own F2 handling.
 */
#include "tests/support/GridTyping.h"

#include "controls/GridModel.h"
#include "controls/GridView.h"
#include "tests/support/TypeText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTableView>
#include <QTest>

QWidget *TypeIntoCell(controls::GridView *grid, int displayRow, const QString &fieldName, const QString &text)
{
    QTableView *table = grid->table();
    const int column = grid->findColumn(fieldName);
    if (column < 0)
        return nullptr;
    table->activateWindow();
    table->setFocus();
    table->setCurrentIndex(grid->model()->index(displayRow, column));
    QTest::keyClick(table, Qt::Key_F2);
    // The open editor is the current index's widget; null means F2 opened none, and nothing is
    // typed.
    QWidget *editor = table->indexWidget(table->currentIndex());
    if (!editor)
        return nullptr;
    TypeText(editor, text);
    return editor;
}
