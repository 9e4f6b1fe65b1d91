#include "reports/ReportPrinting.h"

#include "reports/ParvelReport.h"
#include "reports/ParvelReportStyle.h"
#include "reports/ReportCell.h"
#include "reports/ReportLine.h"
#include "reports/ReportPage.h"
#include "reports/ReportPrintJob.h"
#include "reports/WtReportPreview.h"

#include "foundation/MessageBoxes.h"

#include <QCoreApplication>
#include <QPainter>

ReportPageHeader PageHeaderOf(const TParvelReportStyle &report)
{
    ReportPageHeader h;
    h.Width = report.PageWidth();
    h.Height = report.PageHeight();
    h.MarginPixels = report.MarginPixels();
    h.MarginMillimetres = report.MarginMillimetres();
    h.NewTable = report.NewTable();
    h.DataLine = report.DataLine();
    h.TablePerPage = report.TablePerPage();
    return h;
}

std::unique_ptr<ReportPageFiles> LayOutToPageFiles(TParvelReportStyle &report, bool isBill, QString *errorText)
{
    report.FDateTime = QDateTime::currentDateTime();
    // Every layout starts from the same state: the rows per page the last one found would
    // otherwise cut the tables of this one, and a reprint would not give the same pages.
    report.setRowsPerPage(0);
    if (report.MasterSource())
        report.SetDataset(QStringLiteral("M"), report.MasterSource());
    if (report.DataSource())
        report.SetDataset(QStringLiteral("D"), report.DataSource());
    QString error;
    if (!report.PreparePrint(isBill, &error)) {
        if (errorText)
            *errorText = error;
        return nullptr;
    }
    auto files = std::make_unique<ReportPageFiles>(report.FDateTime);
    if (!files->isValid()) {
        if (errorText)
            *errorText = files->errorText();
        return nullptr;
    }
    const ReportPageHeader header = PageHeaderOf(report);
    for (size_t i = 0; i < report.Pages().size(); ++i) {
        if (!files->write(int(i) + 1, header, report.Pages().at(i)->lines(), errorText))
            return nullptr;
    }
    return files;
}

void PaintReportPage(
    QPainter &painter, const ReportPageHeader &header, const QList<TReportLine *> &lines, const QSize &devicePixels)
{
    if (lines.isEmpty() || header.Width <= 0 || header.Height <= 0)
        return;
    const double scale
        = qMin(double(devicePixels.width()) / header.Width, double(devicePixels.height()) / header.Height);
    painter.save();
    painter.setViewport(0, 0, qRound(header.Width * scale), qRound(header.Height * scale));
    painter.setWindow(0, 0, header.Width, header.Height);
    PaintPrintedLines(painter, lines);
    painter.restore();
}

namespace {

// The job printing now and the report it belongs to; Cancelprint marks it cancelled and the
// page loop stops before the next page.
struct RunningJob
{
    const TParvelReportStyle *report = nullptr;
    ReportJobPrinter *printer = nullptr;
    bool cancelled = false;
};
RunningJob *s_running = nullptr;

// The previews open now (a preview may print, and a printing form may open another report's).
QList<std::pair<const TParvelReportStyle *, const ReportPageFiles *>> s_previews;

class RunningJobScope
{
public:
    RunningJobScope(const TParvelReportStyle &report, ReportJobPrinter &printer)
        : m_previous(s_running)
    {
        m_job.report = &report;
        m_job.printer = &printer;
        s_running = &m_job;
    }
    ~RunningJobScope() { s_running = m_previous; }
    RunningJobScope(const RunningJobScope &) = delete;
    RunningJobScope &operator=(const RunningJobScope &) = delete;
    bool cancelled() const { return m_job.cancelled; }

private:
    RunningJob m_job;
    RunningJob *m_previous;
};

const QString JobCancelled = QStringLiteral("打印已取消");

} // namespace

bool PrintPageFiles(const ReportPageFiles &pages, int from, int to, ReportJobPrinter &printer, const QString &jobTitle,
    QString *errorText)
{
    if (!printer.beginJob(jobTitle, errorText))
        return false;
    const RunningJob *job = s_running && s_running->printer == &printer ? s_running : nullptr;
    for (int i = from; i <= to; ++i) {
        if (job && job->cancelled) {
            if (errorText)
                *errorText = JobCancelled;
            return false;
        }
        ReportPageHeader header;
        QList<TReportLine *> lines;
        QString error;
        if (pages.read(i, &header, &lines, &error)) {
            PaintReportPage(printer.painter(), header, lines, printer.pagePixels());
            qDeleteAll(lines);
            if (i < to)
                printer.newSheet();
        } else {
            ShowInfo(error, QStringLiteral("报表信息"));
        }
    }
    if (job && job->cancelled) {
        if (errorText)
            *errorText = JobCancelled;
        return false;
    }
    return printer.endJob();
}

bool ChoosePrintRange(ReportJobPrinter &printer, QWidget *parent, int pageCount, int *from, int *to)
{
    *from = 1;
    *to = qMax(1, pageCount);
    return printer.choosePageRange(parent, 1, *to, from, to);
}

namespace {

bool printLaidOut(TParvelReportStyle &report, bool isBill, bool dialog, const QString &title, ReportJobPrinter *given,
    QWidget *parent)
{
    ReportJobPrinter &printer = given ? *given : SystemJobPrinter();
    if (!printer.isInstalled()) {
        ShowWarn(QStringLiteral("未安装打印机"), QStringLiteral("警告"));
        NoPrinter = true;
        return false;
    }
    // The sheet is the template's, not the printer's default (which would shrink the page).
    if (report.HasPaper())
        printer.setPaper(report.Paper());
    QString error;
    // The preview's pages are printed as they are; any other print lays the report out anew.
    const ReportPageFiles *previewPages = report.PrintForWtReportPreview ? PreviewPages(report) : nullptr;
    std::unique_ptr<ReportPageFiles> laidOut;
    if (!previewPages) {
        laidOut = LayOutToPageFiles(report, isBill, &error);
        if (!laidOut) {
            if (!error.isEmpty())
                ShowInfo(error, QStringLiteral("提示"));
            return false;
        }
    }
    const ReportPageFiles &pages = previewPages ? *previewPages : *laidOut;
    int from = 1;
    int to = qMax(1, pages.pageCount());
    if (dialog && !ChoosePrintRange(printer, parent, pages.pageCount(), &from, &to))
        return false;
    const RunningJobScope running(report, printer);
    if (!PrintPageFiles(pages, from, to, printer, title, &error)) {
        if (!running.cancelled())
            ShowWarn(error, QStringLiteral("警告"));
        return false;
    }
    return true;
}

} // namespace

bool Print(TParvelReportStyle &report, bool xPrintDialog, ReportJobPrinter *printer, QWidget *parent)
{
    return printLaidOut(report, false, xPrintDialog, ReportJobTitle, printer, parent);
}

bool PrintBill(TParvelReportStyle &report, ReportJobPrinter *printer, QWidget *parent)
{
    return printLaidOut(report, true, true, BillJobTitle, printer, parent);
}

const ReportPageFiles *PreviewPages(const TParvelReportStyle &report)
{
    for (qsizetype i = s_previews.size() - 1; i >= 0; --i) {
        if (s_previews.at(i).first == &report)
            return s_previews.at(i).second;
    }
    return nullptr;
}

bool Cancelprint(TParvelReportStyle &report)
{
    if (!s_running || s_running->report != &report || s_running->cancelled)
        return true;
    // A job the printer would not abort goes on; the user may stop it again.
    s_running->cancelled = s_running->printer->abortJob();
    return s_running->cancelled;
}

bool PrintWtReportPreview(TParvelReportStyle &report, bool bWtReportPreviewMode, QWidget *xPorgresFrm, QWidget *parent,
    const ReportPreviewPrinters &printers)
{
    QString error;
    const std::unique_ptr<ReportPageFiles> pages = LayOutToPageFiles(report, false, &error);
    if (!pages) {
        if (!error.isEmpty())
            ShowInfo(error, QStringLiteral("提示"));
        return false;
    }
    if (xPorgresFrm) {
        QCoreApplication::processEvents();
        xPorgresFrm->hide();
    }
    s_previews.append({&report, pages.get()});
    report.PrintForWtReportPreview = true;
    {
        TWtReportPreviewForm form(report, parent, printers);
        form.ParvelReport1->setEnabled(report.EnableEdit);
        form.ParvelReport1->setEditing(report.EnableEdit);
        form.SetWtReportPreviewMode(bWtReportPreviewMode);
        form.PageCount = pages->pageCount();
        form.UpdatePageLabel();
        form.exec();
    }
    report.PrintForWtReportPreview = false;
    s_previews.removeOne(std::make_pair(
        static_cast<const TParvelReportStyle *>(&report), static_cast<const ReportPageFiles *>(pages.get())));
    return true;
}
