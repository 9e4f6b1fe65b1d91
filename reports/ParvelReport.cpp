/*
 * Keeps the report page's size, paper, margins and rows, and paints and prints the page. Layout is
 * done in page pixels at scale 100; the zoom affects only the widget's size, the painter's mapping
 * and the areas marked for repainting. CalcWndSize() settles the page size from the printer or
 * from the shared LastPageWidth and LastPageHeight, and UpdateLines() then stacks the rows below
 * the top margin. The surface owns its rows and the field and variable lists, and cells have to
 * pass through ForgetCell() before they are freed.
 */
#include "reports/ParvelReport.h"

#include "reports/ReportCell.h"
#include "reports/ReportLine.h"

#include "platform/MessagePresenter.h"

#include <QPainter>
#include <QPaintEvent>

namespace {

// Maps a page of the given size onto a viewport keeping the aspect ratio (the
// isotropic mapping): one scale for both axes, the page's origin at the viewport's.
void applyIsotropic(QPainter &painter, const QSize &window, const QSize &viewport)
{
    if (window.width() <= 0 || window.height() <= 0 || viewport.width() <= 0 || viewport.height() <= 0)
        return;
    // The smaller ratio makes the whole page fit. A page of 768 x 1058 on 4800 x 6800 gets
    // min(6.25, 6.43) = 6.25, fills the width and leaves the lowest 187 pixels unused.
    const double scale = qMin(double(viewport.width()) / window.width(), double(viewport.height()) / window.height());
    painter.setWindow(0, 0, window.width(), window.height());
    painter.setViewport(0, 0, qMax(1, qRound(window.width() * scale)), qMax(1, qRound(window.height() * scale)));
}

} // namespace

void ReportWarning(const QString &caption, const QString &text)
{
    platform::MessageRequest request;
    request.kind = platform::MessageKind::Warning;
    request.caption = caption;
    request.text = text;
    platform::PresentMessage(request);
}

// A printer passed in is not owned and has to outlive the surface.
TParvelReport::TParvelReport(QWidget *parent, ReportPrinter *printer)
    : QWidget(parent)
    , m_printer(printer ? printer : &SystemReportPrinter())
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // These four are shared by all surfaces, so creating another surface resets them for the
    // existing ones too. LastPageWidth must be 0 before CalcWndSize() runs, or the page size would
    // not be computed from the printer.
    CurrentCell = nullptr;
    LastSelectedCell = nullptr;
    LastPageWidth = 0;
    LastPageHeight = 0;
    m_marginMm = {20, 20, 20, 20};
    // The design converts the initial 20 millimetres at 25 per inch, on the horizontal resolution for all four.
    const int px = TruncPlusHalf(ReportScreenDpi * 20.0 / 25);
    m_leftMargin = m_rightMargin = m_topMargin = m_bottomMargin = px;
    m_cellFont = DefaultCellFont();
    m_cellFontD = DefaultCellFont();
    CalcWndSize();
}

TParvelReport::~TParvelReport()
{
    // Goes through ForgetCell(), so the shared CurrentCell and LastSelectedCell do not keep
    // pointing at cells of a destroyed surface.
    FreeAllLines();
    qDeleteAll(FieldList);
    qDeleteAll(VarList);
}

void TParvelReport::setIsWtReportPreview(bool preview)
{
    m_preview = preview;
    update();
}

void TParvelReport::SetScale(int value)
{
    if (value < 1)
        return;
    m_reportScale = value;
    CalcWndSize();
    update();
}

void TParvelReport::sizeControl()
{
    // The page size in percent of the scale, at least one pixel each way: a page 768 wide is 384
    // wide at scale 50.
    resize(qMax(1, TruncPlusHalf(m_pageWidth * m_reportScale / 100.0)),
        qMax(1, TruncPlusHalf(m_pageHeight * m_reportScale / 100.0)));
}

void TParvelReport::CalcWndSize()
{
    NoPrinter = !m_printer->isInstalled();
    // Without a printer the last known size is used again. With a printer and a known size neither
    // branch runs, so changing the zoom keeps a page size that was loaded or set by hand.
    if (NoPrinter && LastPageWidth != 0) {
        m_pageWidth = LastPageWidth;
        m_pageHeight = LastPageHeight;
    }
    if (LastPageWidth == 0) {
        const QSize dpi = m_printer->resolution();
        const QSize page = m_printer->pagePixels();
        if (NoPrinter || dpi.width() <= 0 || dpi.height() <= 0 || page.isEmpty()) {
            m_pageWidth = 768;
            m_pageHeight = 1058;
        } else {
            // Printer pixels become inches and then screen pixels: 4800 pixels at 600 dots per
            // inch are 8 inches, hence 8 * ReportScreenDpi.
            m_pageWidth = TruncPlusHalf(double(page.width()) / dpi.width() * ReportScreenDpi);
            m_pageHeight = TruncPlusHalf(double(page.height()) / dpi.height() * ReportScreenDpi);
        }
    }
    ReadPrinterPaper();
    LastPageWidth = m_pageWidth;
    LastPageHeight = m_pageHeight;
    sizeControl();
}

// Without a printer the paper goes back to its defaults. A printer that gives no usable answer,
// with a zero width or length, leaves the present paper unchanged.
void TParvelReport::ReadPrinterPaper()
{
    if (!m_printer->isInstalled()) {
        m_paper = ReportPaper {};
        return;
    }
    ReportPaper paper;
    if (m_printer->paper(&paper) && paper.PaperWidth != 0 && paper.PaperLength != 0)
        m_paper = paper;
}

void TParvelReport::NoPageSetSize(int PageWidth, int PageHeigh)
{
    m_pageWidth = PageWidth;
    m_pageHeight = PageHeigh;
    // Storing the shared size as well keeps the next CalcWndSize() from replacing it with the
    // printer's.
    LastPageWidth = PageWidth;
    LastPageHeight = PageHeigh;
    sizeControl();
}

int TParvelReport::MillimetersToPixels(const QString &axis, int millimetres) const
{
    const bool landscape = m_paper.Orientation == 2;
    const bool x = axis.compare(QLatin1String("X"), Qt::CaseInsensitive) == 0;
    int paperMm;
    int pagePx;
    if (x) {
        // The paper's sides are in tenths of a millimetre and swap roles in landscape. For a paper
        // width of 2100 and a page 768 pixels wide, 20 millimetres give 20 * 768 / 210, cut to 73
        // pixels.
        paperMm = (landscape ? m_paper.PaperLength : m_paper.PaperWidth) / 10;
        pagePx = m_pageWidth;
    } else {
        paperMm = (landscape ? m_paper.PaperWidth : m_paper.PaperLength) / 10;
        pagePx = m_pageHeight;
    }
    // A paper under one millimetre gives no scale: fall back to screen millimetres.
    if (paperMm <= 0)
        return int(millimetres * ReportScreenDpi / 25.4);
    return int(double(millimetres) * pagePx / paperMm);
}

void TParvelReport::SetMargin(int nLeftMargin, int nTopMargin, int nRightMargin, int nBottomMargin)
{
    const ReportRect mm {nLeftMargin, nTopMargin, nRightMargin, nBottomMargin};
    // Unchanged millimetres return before any conversion, so pixel margins taken from a template
    // are not recomputed from the current paper.
    if (mm == m_marginMm)
        return;
    m_marginMm = mm;
    m_leftMargin = MillimetersToPixels(QStringLiteral("X"), nLeftMargin);
    m_rightMargin = MillimetersToPixels(QStringLiteral("X"), nRightMargin);
    m_topMargin = MillimetersToPixels(QStringLiteral("Y"), nTopMargin);
    m_bottomMargin = MillimetersToPixels(QStringLiteral("Y"), nBottomMargin);
    UpdateLines(false);
    update();
}

// Only stores the values; rows already present keep their places until UpdateLines() runs.
void TParvelReport::LoadMargins(const ReportRect &pixels, const ReportRect &millimetres)
{
    m_leftMargin = pixels.Left;
    m_topMargin = pixels.Top;
    m_rightMargin = pixels.Right;
    m_bottomMargin = pixels.Bottom;
    m_marginMm = millimetres;
}

// Like the next two setters, marks the report as edited only when the value really changes.
void TParvelReport::SetIsNewTable(bool value)
{
    if (value != m_newTable) {
        m_newTable = value;
        m_editing = true;
    }
}

void TParvelReport::SetDataLine(int value)
{
    if (value != m_dataLine) {
        m_dataLine = value;
        m_editing = true;
    }
}

void TParvelReport::SetTablePerPage(int value)
{
    if (value != m_tablePerPage) {
        m_tablePerPage = value;
        m_editing = true;
    }
}

// The order of the passes matters: cells that own others are measured first, then the line heights
// are worked out, and only then the tops, each of which needs the height of the line above.
void TParvelReport::UpdateLines(bool ForceFresh)
{
    for (TReportLine *line : std::as_const(m_lineList)) {
        for (TReportCell *cell : std::as_const(line->Cells())) {
            if (cell->OwnedCellCount() > 0)
                cell->CalcMinCellHeight();
        }
    }
    for (TReportLine *line : std::as_const(m_lineList))
        line->CalcLineHeight();

    const double zoom = m_reportScale / 100.0;
    auto invalidate = [this, zoom](const ReportRect &r) {
        const QRect page(r.Left, r.Top, r.width() + 1, r.height() + 1);
        // The 2 extra pixels make up for the truncation. At zoom 0.5, x 11 and width 11 become 5
        // and 5, which ends at 10 although the edge lies at 11.
        update(QRect(
            int(page.x() * zoom), int(page.y() * zoom), int(page.width() * zoom) + 2, int(page.height() * zoom) + 2));
    };
    for (int i = 0; i < m_lineList.size(); ++i) {
        TReportLine *line = m_lineList.at(i);
        line->setIndex(i);
        if (i == 0) {
            line->setLineTop(m_topMargin);
        } else {
            const TReportLine *previous = m_lineList.at(i - 1);
            // With a top margin of 75 and heights of 30 and 20, the first three lines start at 75,
            // 105 and 125.
            line->setLineTop(previous->LineTop() + previous->LineHeight());
        }
        const ReportRect old = line->PrevLineRect();
        const ReportRect now = line->LineRect();
        const bool moved = old.Left != now.Left || old.Top != now.Top || old.Right != now.Right;
        // A changed bottom edge counts only while the line starts above the widget's lower edge; a
        // moved line is repainted in any case.
        const bool grew = old.Bottom != now.Bottom && now.Top * zoom < height();
        if (!ForceFresh && !moved && !grew)
            continue;
        // Both rectangles are needed: the old one to erase the line where it was, the new one to
        // draw it.
        invalidate(old);
        invalidate(now);
        for (const TReportCell *cell : std::as_const(line->Cells())) {
            for (const TReportCell *owned : cell->CellsList()) {
                if (owned->OwnerCell())
                    invalidate(owned->OwnerCell()->CellRect());
            }
        }
    }
}

// Has to run before the cell is deleted. A null cell is ignored, as it would otherwise match the
// empty pointers below.
void TParvelReport::ForgetCell(const TReportCell *cell)
{
    if (!cell)
        return;
    m_selectCells.removeAll(cell);
    if (CopyCell == cell)
        CopyCell = nullptr;
    if (m_editCell == cell)
        DiscardEditor();
    if (CurrentCell == cell)
        CurrentCell = nullptr;
    if (LastSelectedCell == cell)
        LastSelectedCell = nullptr;
}

void TParvelReport::FreeAllLines()
{
    DiscardEditor();
    m_selectCells.clear();
    // The cells are reached through their lines, so this pass must come before the lines are
    // deleted.
    for (TReportLine *line : std::as_const(m_lineList)) {
        for (const TReportCell *cell : std::as_const(line->Cells()))
            ForgetCell(cell);
    }
    qDeleteAll(m_lineList);
    m_lineList.clear();
}

// Page size, paper, margins, scale and the edited mark stay as they are; only rows, lists and the
// two colours are reset.
void TParvelReport::ResetContent()
{
    FreeAllLines();
    qDeleteAll(FieldList);
    FieldList.clear();
    qDeleteAll(VarList);
    VarList.clear();
    m_singleColor = NoFillColor;
    m_doubleColor = NoFillColor;
    update();
}

bool TParvelReport::PrintIt(QString *errorText)
{
    // Sets the reason only if the caller asked for one and returns false, so each failing path can
    // end in one statement.
    auto fail = [errorText](const QString &text) {
        if (errorText)
            *errorText = text;
        return false;
    };
    // Asked again at this point, because NoPrinter holds only what the last check found.
    if (!m_printer->isInstalled()) {
        NoPrinter = true;
        ReportWarning(QStringLiteral("警告"), QStringLiteral("未安装打印机"));
        return fail(QStringLiteral("未安装打印机"));
    }
    if (!m_printer->choosePages(this))
        return fail(QStringLiteral("打印已取消"));
    QString error;
    const bool printed = m_printer->print(
        QStringLiteral("Oskel报表"),
        [this](QPainter &painter, const QSize &pagePixels) {
            // The page as it shows at scale 100, whatever the zoom on screen.
            applyIsotropic(painter, QSize(m_pageWidth, m_pageHeight), pagePixels);
            PaintCellsForPrint(painter);
        },
        &error);
    return printed ? true : fail(error);
}

void TParvelReport::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    applyIsotropic(painter, QSize(m_pageWidth, m_pageHeight), size());
    QRect update = event->rect();
    if (m_reportScale != 100) {
        const double back = 100.0 / m_reportScale;
        // The update area goes from widget pixels back to page pixels. QRect's right and bottom
        // are the last pixels inside, so 1 is added to get the outer edge: at scale 50, columns 10
        // to 19 become 20 to 40.
        update = QRect(QPoint(qRound(update.left() * back), qRound(update.top() * back)),
            QPoint(qRound((update.right() + 1) * back), qRound((update.bottom() + 1) * back)));
    }
    PaintPage(painter, update);
    // Drawn last, so that it lies on top of the page.
    paintRubberLine(painter);
}
