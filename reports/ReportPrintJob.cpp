/*
 * Runs print jobs on a QPrinter, either a system printer or a PDF file. Paper and page range are
 * set first, then beginJob opens a painter that serves all sheets until endJob or abortJob closes
 * it. A null m_printer means no printer was found, and a null m_painter means no job is running.
 */
#include "reports/ReportPrintJob.h"

#include "reports/ReportPaperSize.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

QtJobPrinter::QtJobPrinter()
{
    // Without a default printer the first available one serves; with none at all m_printer stays
    // null.
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull() && !QPrinterInfo::availablePrinters().isEmpty())
        info = QPrinterInfo::availablePrinters().first();
    if (!info.isNull())
        m_printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

QtJobPrinter::QtJobPrinter(const QString &pdfFile, const ReportPaper &paper)
    : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
    , m_pdf(true)
{
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_printer->setOutputFileName(pdfFile);
    m_printer->setPageLayout(PageLayoutFromPaper(paper));
}

QtJobPrinter::~QtJobPrinter() = default;

bool QtJobPrinter::isInstalled() const
{
    return m_printer != nullptr;
}

void QtJobPrinter::setPaper(const ReportPaper &paper)
{
    if (!m_printer)
        return;
    QPageLayout layout = PageLayoutFromPaper(paper);
    // Keep the margins the printer needs; a PDF file has none.
    if (!m_pdf)
        layout.setMargins(m_printer->pageLayout().margins());
    m_printer->setPageLayout(layout);
}

bool QtJobPrinter::choosePageRange(QWidget *parent, int minPage, int maxPage, int *from, int *to)
{
    if (!m_printer)
        return false;
    if (m_pdf)
        return true;
    m_printer->setFromTo(*from, *to);
    QPrintDialog dialog(m_printer.get(), parent);
    dialog.setMinMax(minPage, maxPage);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Another choice in the dialog leaves the preset range. The end is bounded by the start, so
    // the range cannot run backwards: with pages 1 to 5, a start of 7 becomes 5 and so does the
    // end.
    if (m_printer->printRange() == QPrinter::PageRange) {
        *from = qBound(minPage, m_printer->fromPage(), maxPage);
        *to = qBound(*from, m_printer->toPage(), maxPage);
    }
    // The range is ours to print: the printer must not skip sheets of its own accord.
    m_printer->setPrintRange(QPrinter::AllPages);
    return true;
}

bool QtJobPrinter::beginJob(const QString &title, QString *errorText)
{
    if (!m_printer) {
        if (errorText)
            *errorText = QStringLiteral("未安装打印机");
        return false;
    }
    m_printer->setDocName(title);
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_printer.get())) {
        // Dropped so that endJob and abortJob see no running job.
        m_painter.reset();
        if (errorText)
            *errorText = QStringLiteral("打印机无法开始打印：%1").arg(m_printer->printerName());
        return false;
    }
    return true;
}

// Valid only between a successful beginJob and the end of that job, as the pointer is not checked.
QPainter &QtJobPrinter::painter()
{
    return *m_painter;
}

QSize QtJobPrinter::pagePixels() const
{
    return m_printer ? QSize(m_printer->width(), m_printer->height()) : QSize();
}

void QtJobPrinter::newSheet()
{
    if (m_printer)
        m_printer->newPage();
}

bool QtJobPrinter::endJob()
{
    if (!m_painter)
        return false;
    const bool ok = m_painter->end();
    m_painter.reset();
    return ok;
}

bool QtJobPrinter::abortJob()
{
    if (!m_printer || !m_painter)
        return false;
    // A printer that cannot abort (a PDF file) keeps the job and its painter: the job goes on.
    if (!m_printer->abort())
        return false;
    // Closing the painter now sends nothing more; endJob then reports failure.
    m_painter->end();
    // With the painter gone, a later endJob returns false.
    m_painter.reset();
    return true;
}

// Built on the first call, which is when the printer is looked up, and shared by all callers from
// then on.
ReportJobPrinter &SystemJobPrinter()
{
    static QtJobPrinter printer;
    return printer;
}
