#include "reports/ReportPrinting.h"

#include "reports/ParvelReport.h"
#include "reports/ParvelReportStyle.h"
#include "reports/ReportCell.h"
#include "reports/ReportLine.h"
#include "reports/ReportPrintJob.h"

#include "foundation/MessageBoxes.h"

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
    for (const TReportLine *line : lines) {
        for (const TReportCell *cell : line->Cells()) {
            if (!cell->OwnerCell())
                cell->PaintCell(painter, true);
        }
    }
    painter.restore();
}

bool PrintPageFiles(const ReportPageFiles &pages, int from, int to, ReportJobPrinter &printer, const QString &jobTitle,
    QString *errorText)
{
    if (!printer.beginJob(jobTitle, errorText))
        return false;
    for (int i = from; i <= to; ++i) {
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
    QString error;
    const std::unique_ptr<ReportPageFiles> pages = LayOutToPageFiles(report, isBill, &error);
    if (!pages) {
        if (!error.isEmpty())
            ShowInfo(error, QStringLiteral("提示"));
        return false;
    }
    int from = 1;
    int to = qMax(1, pages->pageCount());
    if (dialog && !ChoosePrintRange(printer, parent, pages->pageCount(), &from, &to))
        return false;
    if (!PrintPageFiles(*pages, from, to, printer, title, &error)) {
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
