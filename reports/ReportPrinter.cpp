#include "reports/ReportPrinter.h"

#include "reports/ReportPaperSize.h"

#include <QPainter>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

QtReportPrinter::QtReportPrinter()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    m_installed = !info.isNull() || !QPrinterInfo::availablePrinters().isEmpty();
    if (m_installed) {
        const QPrinterInfo chosen = info.isNull() ? QPrinterInfo::availablePrinters().first() : info;
        m_printer = std::make_unique<QPrinter>(chosen, QPrinter::HighResolution);
    }
}

QtReportPrinter::QtReportPrinter(const QString &pdfFile, const ReportPaper &paper)
    : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
    , m_installed(true)
    , m_pdf(true)
{
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_printer->setOutputFileName(pdfFile);
    setPaper(paper);
}

QtReportPrinter::~QtReportPrinter() = default;

bool QtReportPrinter::isInstalled() const
{
    return m_installed;
}

bool QtReportPrinter::paper(ReportPaper *paper) const
{
    if (!m_installed || !paper)
        return false;
    // Qt keeps a sheet as its size and an orientation, which cannot tell a custom 297 x 210
    // paper in portrait from 210 x 297 in landscape: while the page is still the one set
    // last, that paper is the answer, so a template's paper survives load and save.
    const QPageLayout now = m_printer->pageLayout();
    const QPageLayout set = PageLayoutFromPaper(m_paper);
    if (m_paperSet && now.pageSize().isEquivalentTo(set.pageSize()) && now.orientation() == set.orientation())
        *paper = m_paper;
    else
        *paper = PaperFromPageLayout(now);
    return true;
}

void QtReportPrinter::setPaper(const ReportPaper &paper)
{
    if (!m_installed)
        return;
    QPageLayout layout = PageLayoutFromPaper(paper);
    // Keep the margins the printer needs; a PDF file has none.
    if (!m_pdf)
        layout.setMargins(m_printer->pageLayout().margins());
    m_printer->setPageLayout(layout);
    m_paper = paper;
    m_paperSet = true;
}

QSize QtReportPrinter::pagePixels() const
{
    if (!m_installed)
        return QSize();
    return QSize(m_printer->width(), m_printer->height());
}

QSize QtReportPrinter::resolution() const
{
    if (!m_installed)
        return QSize();
    return QSize(m_printer->resolution(), m_printer->resolution());
}

bool QtReportPrinter::choosePages(QWidget *parent)
{
    if (!m_installed)
        return false;
    if (m_pdf)
        return true;
    m_printer->setFromTo(1, 1);
    QPrintDialog dialog(m_printer.get(), parent);
    dialog.setMinMax(1, 1);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    return dialog.exec() == QDialog::Accepted;
}

bool QtReportPrinter::setupPrinter(QWidget *parent)
{
    if (!m_installed || m_pdf)
        return m_installed;
    QPageSetupDialog dialog(m_printer.get(), parent);
    return dialog.exec() == QDialog::Accepted;
}

bool QtReportPrinter::print(const QString &jobName, const PaintPage &paint, QString *errorText)
{
    if (!m_installed) {
        if (errorText)
            *errorText = QStringLiteral("未安装打印机");
        return false;
    }
    m_printer->setDocName(jobName);
    QPainter painter;
    if (!painter.begin(m_printer.get())) {
        if (errorText)
            *errorText = QStringLiteral("打印机无法开始打印：%1").arg(m_printer->printerName());
        return false;
    }
    paint(painter, QSize(m_printer->width(), m_printer->height()));
    return painter.end();
}

ReportPrinter &SystemReportPrinter()
{
    static QtReportPrinter printer;
    return printer;
}
