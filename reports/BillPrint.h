#pragma once

#include "reports/ReportPrinting.h"

#include "foundation/DBPackage.h"

#include <QString>

#include <memory>

class QObject;
class QWidget;
class ReportJobPrinter;
class TParvelReportStyle;

// Receipts after a transaction: the counter forms print the bill they have just saved
// through the default template of its print view ("VIW_PRINT_" + suffix, stored in T_F_PRINT
// under that name), with the company settings of T_F_CORP as report variables. The account
// options named like the view switch the automatic receipt on (value 1) and give its copies
// (view + "TIMES"); "PrintDialog" 1 asks for the printer before every copy.
//
// A form keeps one BillPrintData as a member and calls SetupBillPrint once when it is
// created; after a save it calls AutoPrintBill (or AutoPrintBillByID for stock documents).
// None of the calls shows a message of its own; a failed select prints nothing (the error
// text is in LastErrMsg and ErrorLog.txt).

// The print data of one form; owned by that form, never shared with another.
struct BillPrintData
{
    std::unique_ptr<DBPkg> pPrint; // master rows
    std::unique_ptr<DBPkg> pPrintD; // detail rows
    QString PrintMod; // the print view
};

// The print view of a form, by its object name ("frmF_Sale" ...); a form not in the table
// keeps printMod. The bill list ("frmF_BillList") gets "VIW_PRINT_" + printMod.
QString BillPrintView(const QString &formName, const QString &printMod);

// Makes the form's two data sets on the shared connection, binds them to the report as its
// master and detail source and sets data.PrintMod from the form's name (data.PrintMod on
// entry is what the bill list and unlisted forms pass in).
void SetupBillPrint(QObject *Form, BillPrintData &data, TParvelReportStyle &rptPrint);

// Empties the report's variables and adds one per T_F_CORP row (NAME upper-cased, VALUE).
void LoadCorpVars(TParvelReportStyle &rptPrint);

// The automatic receipt of the bill ID (the deposit view VIW_PRINT_T_L_GOODS_IN is keyed by
// GUID): master from the view, detail from view + "D" when it exists, else the server time.
// printer: the system's default printer when null.
void AutoPrintBill(const QString &ID, const QString &View, TParvelReportStyle &rptPrint, BillPrintData &data,
    ReportJobPrinter *printer = nullptr);

// The automatic print of a stock document keyed by BILLID, its detail from view + "D".
void AutoPrintBillByID(const QString &BillID, const QString &View, TParvelReportStyle &rptPrint, BillPrintData &data,
    ReportJobPrinter *printer = nullptr);

// A document on request (the bill list) in the preview window; master and detail both read
// the view itself by BILLID. Nothing shows when the template or a select failed.
void PreviewBillByID(const QString &BillID, const QString &View, TParvelReportStyle &rptPrint, BillPrintData &data,
    QWidget *parent = nullptr, const ReportPreviewPrinters &printers = {});

// One copy of a document on request (the bill list), without the printer dialog; master and
// detail both read the view itself by BILLID.
void PrintBillByID(const QString &BillID, const QString &View, TParvelReportStyle &rptPrint, BillPrintData &data,
    ReportJobPrinter *printer = nullptr);

// A receipt again on request (the report forms): one copy of the record ID of the view,
// its detail from view + "D" when that exists, else the server time; the printer dialog
// when option PrintDialog is 1. Nothing prints when the template or a select failed.
void ReprintBill(const QString &ID, const QString &View, TParvelReportStyle &rptPrint, BillPrintData &data,
    ReportJobPrinter *printer = nullptr);

// A receipt again on request, in the preview window: the record ID of the view as
// ReprintBill reads it. Nothing shows when the template or a select failed.
void PreviewBill(const QString &ID, const QString &View, TParvelReportStyle &rptPrint, BillPrintData &data,
    QWidget *parent = nullptr, const ReportPreviewPrinters &printers = {});

// The default template of the view (T_F_PRINT, BDEFAULT 1) loaded into the report with the
// company variables; false when there is none, its blob is null or the view name could
// not be sent.
bool LoadDefaultTemplate(const QString &View, TParvelReportStyle &rptPrint);

inline const QString DepositPrintView = QStringLiteral("VIW_PRINT_T_L_GOODS_IN");
