#pragma once

#include "reports/ReportPageFiles.h"

#include <QList>
#include <QSize>
#include <QString>

#include <memory>

class QPainter;
class QWidget;
class ReportJobPrinter;
class ReportPrinter;
class TParvelReportStyle;
class TReportLine;

// Printing a run-time report: the layout goes into page files, which are read back one at a
// time and painted on the printer. The page files are gone when a print returns, whichever
// way it ends.

// What a page file of the report's pages carries beside the lines.
ReportPageHeader PageHeaderOf(const TParvelReportStyle &report);

// Stamps the report with the current time, registers its master ("M") and detail ("D") set
// and lays it out into page files. Null after a layout error (errorText gives the reason):
// a broken layout prints nothing rather than a part of the report.
std::unique_ptr<ReportPageFiles> LayOutToPageFiles(TParvelReportStyle &report, bool isBill, QString *errorText);

// Paints a page's cells (those not merged into another) scaled to the device keeping the
// page's proportions.
void PaintReportPage(
    QPainter &painter, const ReportPageHeader &header, const QList<TReportLine *> &lines, const QSize &devicePixels);

// Prints pages from..to as one job. A missing page file is named in a box "报表信息" and
// left out. False when the job could not start.
bool PrintPageFiles(const ReportPageFiles &pages, int from, int to, ReportJobPrinter &printer, const QString &jobTitle,
    QString *errorText = nullptr);

// The printer dialog for the pages of a layout: false when cancelled, else the range.
bool ChoosePrintRange(ReportJobPrinter &printer, QWidget *parent, int pageCount, int *from, int *to);

// Lays the report out and prints it, asking for a page range first when xPrintDialog is set.
// Without a printer: "未安装打印机" and nothing else. False when nothing was printed.
// printer: the system's default printer when null.
bool Print(
    TParvelReportStyle &report, bool xPrintDialog, ReportJobPrinter *printer = nullptr, QWidget *parent = nullptr);

// A receipt: laid out as a bill (no page break after a table), always with the printer
// dialog, job "Oskel报表".
bool PrintBill(TParvelReportStyle &report, ReportJobPrinter *printer = nullptr, QWidget *parent = nullptr);

// The printers a preview prints on: the whole report (job) and the page shown (surface);
// the system's default printers where null.
struct ReportPreviewPrinters
{
    ReportJobPrinter *job = nullptr;
    ReportPrinter *surface = nullptr;
};

// Lays the report out and shows its pages in the preview window "打印预览", modally; the
// page files are gone when it returns. A progress window passed in is hidden first. With
// preview mode the surface shows the pages as printed; its cells take the mouse only when
// the report's EnableEdit is set. A layout error shows "报表格式错误" and nothing else.
bool PrintWtReportPreview(TParvelReportStyle &report, bool bWtReportPreviewMode, QWidget *xPorgresFrm = nullptr,
    QWidget *parent = nullptr, const ReportPreviewPrinters &printers = {});

// The page files of the preview of the report that is open now; null when none is. While
// the report's PrintForWtReportPreview is set, Print and the exports use these pages
// instead of laying the report out again, and leave them in place.
const ReportPageFiles *PreviewPages(const TParvelReportStyle &report);

// Aborts the report's running print job; the pages not yet printed are not sent. True when
// no job runs or the job was aborted; false when the printer could not abort it, and the
// job goes on.
bool Cancelprint(TParvelReportStyle &report);

inline const QString ReportJobTitle = QStringLiteral("会员报表");
inline const QString BillJobTitle = QStringLiteral("Oskel报表");
