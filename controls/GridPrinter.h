#pragma once

#include <QPrinter>
#include <QString>

class QPainter;
class QWidget;

namespace controls {

class GridView;

// Prints a grid as it stands (its visible columns in their order, its rows in the
// grid's order with group rows, its footer summaries): A4 portrait, 12.7 mm margins,
// 6.35 mm for the page header and footer, captions and summaries on a grey ground.
// Columns wider than the page are narrowed in proportion.
class GridPrinter
{
public:
    explicit GridPrinter(GridView *grid);

    QPrinter &printer() { return m_printer; }
    void setTitle(const QString &title) { m_title = title; } // printed in the page header

    // Draws every page onto the printer; the number of pages (0 when it could not start).
    int paint(QPrinter *printer);
    // Prints, with the printer dialog first when asked; false when cancelled or failed.
    bool print(QWidget *parent, bool withDialog);
    void preview(QWidget *parent);
    bool pageSetup(QWidget *parent); // the print-design command

    static void applyPageDefaults(QPrinter &printer);

private:
    struct Layout;
    Layout measure(QPainter &painter, const QRect &page) const;

    GridView *m_grid;
    QPrinter m_printer;
    QString m_title;
};

} // namespace controls
