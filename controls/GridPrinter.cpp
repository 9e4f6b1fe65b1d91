/*
 * Draws a GridView onto a QPrinter page by page, reading the visible columns from the table's
 * header and the rows and texts from the GridModel. print and preview both end in paint, which
 * measures the page once and then fills it line by line with captions, group bands and data rows.
 * One QPrinter member is shared by the dialogs and the printing, so what the user chooses in page
 * setup holds for later prints and previews. The grid must outlive the printer object, which keeps
 * a plain pointer to it.
 */
#include "controls/GridPrinter.h"

#include "controls/GridModel.h"
#include "controls/GridView.h"

#include <QHeaderView>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QTableView>

#include <numeric>

namespace controls {

namespace {

// Both lengths are in millimetres. The margin goes to the printer's page layout, while the header
// and footer band is cut from the printable area in measure.
constexpr double MarginMm = 12.7;
constexpr double HeaderFooterMm = 6.35;
const QColor CaptionGrey(0xD0, 0xD0, 0xD0);
const QColor GroupGrey(0xEC, 0xEC, 0xEC);

// Adding 0.5 rounds to the nearest pixel: 6.35 mm at 600 dpi is 150 pixels. This holds for lengths
// of zero or more.
int mmToPixels(double mm, int dpi)
{
    return int(mm / 25.4 * dpi + 0.5);
}

} // namespace

struct GridPrinter::Layout
{
    QList<int> columns; // model columns in print order
    // In printer pixels, one width for each entry of columns at the same position.
    QList<int> widths;
    int rowHeight = 0;
    QRect body; // between page header and footer
};

// The defaults are set once here and not before each print, which would undo the user's page
// setup.
GridPrinter::GridPrinter(GridView *grid)
    : m_grid(grid)
    , m_printer(QPrinter::HighResolution)
{
    applyPageDefaults(m_printer);
}

void GridPrinter::applyPageDefaults(QPrinter &printer)
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(MarginMm, MarginMm, MarginMm, MarginMm), QPageLayout::Millimeter);
}

// Turns the header's current state into printer pixels. The painter must already carry the print
// font, because the row height is taken from its metrics (one and a half text heights).
GridPrinter::Layout GridPrinter::measure(QPainter &painter, const QRect &page) const
{
    Layout layout;
    const QHeaderView *header = m_grid->table()->horizontalHeader();
    int total = 0;
    // Walks the sections as the user sees them, so dragged columns print in their new order;
    // hidden ones are left out and take no width.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (header->isSectionHidden(column))
            continue;
        layout.columns << column;
        layout.widths << header->sectionSize(column);
        total += header->sectionSize(column);
    }
    // Screen pixels become printer pixels at the screen's 96 dots per inch, then shrink
    // to the page width when the grid is wider.
    const double dpi = painter.device()->logicalDpiX();
    double scale = dpi / 96.0;
    // At 600 dpi the scale is 6.25, so 1000 screen pixels would need 6250. On a page 4500 pixels
    // wide the scale becomes 4.5 instead, and the truncation below can only make the sum smaller,
    // never wider than the page.
    if (total * scale > page.width() && total > 0)
        scale = double(page.width()) / total;
    for (int &w : layout.widths)
        w = int(w * scale);
    layout.rowHeight = int(painter.fontMetrics().height() * 1.5);
    const int band = mmToPixels(HeaderFooterMm, painter.device()->logicalDpiY());
    // The band is taken off at top and bottom: the title goes into the upper one, the page number
    // into the lower.
    layout.body = page.adjusted(0, band, 0, -band);
    return layout;
}

// The page total is worked out before anything is drawn, because each page prints it beside its
// own number. The row counter runs on across the pages, so a page starts where the one before it
// stopped.
int GridPrinter::paint(QPrinter *printer)
{
    QPainter painter;
    if (!painter.begin(printer))
        return 0;
    QFont font = m_grid->font();
    // A font sized in pixels reports -1 here, so it too prints at 8 points.
    font.setPointSizeF(qMax(8.0, font.pointSizeF()));
    painter.setFont(font);
    // The painter's origin is the corner of the printable area, not of the paper, so the rectangle
    // is moved to start at 0, 0. Without the shift the margins would be added twice.
    const QRect page = printer->pageLayout()
                           .paintRectPixels(printer->resolution())
                           .translated(-printer->pageLayout().paintRectPixels(printer->resolution()).topLeft());
    const Layout layout = measure(painter, page);
    GridModel *model = m_grid->model();
    const int rows = model->rowCount();
    // One line of each page goes to the captions: a body of 6000 pixels with lines of 200 holds 29
    // rows. The lower bound of 1 keeps the division below from dividing by zero on a tiny page.
    const int perPage = qMax(1, layout.body.height() / layout.rowHeight - 1);
    const int bodyRows = rows + (model->hasSummaries() ? 1 : 0);
    // The division rounds up. With 29 lines a page, 58 data rows need two pages, but a summary
    // line makes it 59 and so three. An empty grid still prints one page with its captions.
    const int pages = qMax(1, (bodyRows + perPage - 1) / perPage);
    const int tableWidth = std::accumulate(layout.widths.cbegin(), layout.widths.cend(), 0);

    // Draws one line of cells at y; textOf is called with a model column. The font is set on each
    // call because the lines before it may have left a bold one, and an invalid colour means the
    // paper shows through.
    auto drawCells = [&](int y, const QColor &ground, auto textOf, bool caption) {
        int x = layout.body.left();
        QFont f = font;
        f.setBold(caption);
        painter.setFont(f);
        for (int i = 0; i < layout.columns.size(); ++i) {
            const QRect cell(x, y, layout.widths[i], layout.rowHeight);
            if (ground.isValid())
                painter.fillRect(cell, ground);
            painter.drawRect(cell);
            const bool number = model->column(layout.columns[i]).editor == EditorKind::Number;
            const int align = caption ? Qt::AlignHCenter : (number ? Qt::AlignRight : Qt::AlignLeft);
            painter.drawText(cell.adjusted(4, 0, -4, 0), align | Qt::AlignVCenter, textOf(layout.columns[i]));
            x += layout.widths[i];
        }
    };

    int row = 0;
    for (int p = 0; p < pages; ++p) {
        // The painter opens the first page by itself, so a new one is asked for only from the
        // second on.
        if (p > 0)
            printer->newPage();
        painter.setFont(font);
        painter.drawText(
            QRect(page.left(), page.top(), page.width(), layout.body.top() - page.top()), Qt::AlignCenter, m_title);
        painter.drawText(QRect(page.left(), layout.body.bottom(), page.width(), page.bottom() - layout.body.bottom()),
            Qt::AlignCenter, QStringLiteral("%1 / %2").arg(p + 1).arg(pages));
        int y = layout.body.top();
        drawCells(
            y, CaptionGrey, [&](int c) { return model->column(c).shownCaption(); }, true);
        y += layout.rowHeight;
        for (int line = 0; line < perPage && row < rows; ++row) {
            switch (model->rowKind(row)) {
            case GridModel::RowKind::Detail:
                // This continues the row loop past the two steps at its end, so a detail row uses
                // neither height nor a line of the page.
                continue;
            case GridModel::RowKind::Group: {
                const QRect band(layout.body.left(), y, tableWidth, layout.rowHeight);
                painter.fillRect(band, GroupGrey);
                painter.drawRect(band);
                QFont f = font;
                f.setBold(true);
                painter.setFont(f);
                painter.drawText(band.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    model->data(model->index(row, 0)).toString());
                break;
            }
            case GridModel::RowKind::Data: {
                const int dataRow = model->dataRowAt(row);
                drawCells(
                    y, QColor(), [&](int c) { return model->displayText(dataRow, c); }, false);
                break;
            }
            }
            y += layout.rowHeight;
            ++line;
        }
        // y still points just below the last row drawn, so the summaries follow it directly
        // instead of sitting at the page bottom.
        if (p == pages - 1 && model->hasSummaries())
            drawCells(
                y, CaptionGrey, [&](int c) { return model->footerText(c); }, false);
    }
    painter.end();
    return pages;
}

// The dialog writes its choices into the member printer, where they remain for the next print.
// Cancelling returns false before anything is painted.
bool GridPrinter::print(QWidget *parent, bool withDialog)
{
    if (withDialog) {
        QPrintDialog dialog(&m_printer, parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
    }
    return paint(&m_printer) > 0;
}

void GridPrinter::preview(QWidget *parent)
{
    QPrintPreviewDialog dialog(&m_printer, parent);
    // The preview asks for painting again whenever its settings change, so paint must be
    // repeatable and must use the printer it is handed.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [this](QPrinter *printer) { paint(printer); });
    dialog.exec();
}

bool GridPrinter::pageSetup(QWidget *parent)
{
    QPageSetupDialog dialog(&m_printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace controls
