/*
 * Prints and previews bills. An entry point loads the default template of a view and the company
 * variables, then the master and detail rows of one record, and passes the report to printing or
 * preview. SetupBillPrint has to run first: it creates the two queries and ties them to the
 * report, and without them the entry points return silently. Template, company variables and the
 * search for a detail view all go through the shared QryPkg, each replacing the previous result. A
 * failed query leaves its text in LastErrMsg.
 */
#include "reports/BillPrint.h"

#include "reports/ParvelReportStyle.h"
#include "reports/ReportPrinting.h"

#include "foundation/AppVar.h"
#include "foundation/SqlText.h"

#include <QBuffer>
#include <QObject>

namespace {

// Pairs a form's object name with the database view its bills print from. Several forms may share
// a view, as frmF_Cost and frmF_Sale do.
struct FormView
{
    const char *form;
    const char *view;
};

// Tested in this order; the first name that matches wins.
const FormView FormViews[] = {
    {"frmF_FastCost", "VIW_PRINT_FASTCOST"},
    {"frmF_Cost", "VIW_PRINT_GOODSCOST"},
    {"frmF_Sale", "VIW_PRINT_GOODSCOST"},
    {"frmF_CostJC", "VIW_PRINT_JCCOST"},
    {"frmF_JSCost", "VIW_PRINT_JSCOST"},
    {"frmF_JSCost_Room", "VIW_PRINT_JSCOST"},
    {"frmF_Charge", "VIW_PRINT_CHARGE"},
    {"frmF_ChargeJC", "VIW_PRINT_CHARGEJC"},
    {"frmF_JFDH", "VIW_PRINT_JFDH"},
    {"frmF_ChangeCard", "VIW_PRINT_CHANGECARD"},
    {"frmF_T_L_BACK", "VIW_PRINT_BACK"},
    {"frmF_CalcSum", "VIW_PRINT_JB"},
    {"frmF_JFChange", "VIW_PRINT_CHARGEJF"},
    {"frmF_ChargeJC_TC", "VIW_PRINT_CHARGEJC_TC"},
    {"frmF_T_L_GOODS_IN", "VIW_PRINT_T_L_GOODS_IN"},
    {"frmF_T_L_GOODS_OUT", "VIW_PRINT_T_L_GOODS_IN"},
};

// True means only that the statement ran: a result without rows counts as success, so callers that
// need a row test for it. LastErrMsg is not cleared on success.
bool select(DBPkg &pkg, const QString &sql)
{
    QString error;
    if (pkg.DBSQL(sql, error))
        return true;
    LastErrMsg = error;
    return false;
}

} // namespace

bool LoadDefaultTemplate(const QString &View, TParvelReportStyle &rptPrint)
{
    // The name check comes first because the loaders that run later put View into their SQL as a
    // bare table name, where quoting does not apply. QryPkg must already exist; the entry points
    // make sure of that through ready.
    if (!CheckSqlName(View)
        || !select(*QryPkg, QStringLiteral("select * from T_F_PRINT where BDEFAULT=1 and MOD=") + QuotedStr(View))
        || QryPkg->IsNull())
        return false;
    // With several default templates for one view, the first row returned is used.
    QryPkg->qry->first();
    const platform::Value data = QryPkg->qry->value(QStringLiteral("data"));
    if (!data.hasValue())
        return false;
    QByteArray bytes = data.toBytes();
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    rptPrint.LoadFromStream(stream);
    // Has to come after the template is read out, because it runs its own query on QryPkg and
    // replaces the template row.
    LoadCorpVars(rptPrint);
    return true;
}

namespace {

bool optionOn(const QString &name)
{
    return AccOpt->GetInteger(name) == 1;
}

void printCopies(const QString &View, TParvelReportStyle &rptPrint, ReportJobPrinter *printer)
{
    rptPrint.allprint = false;
    // The count is kept under the view's name plus TIMES: if VIW_PRINT_CHARGETIMES is 2, Print
    // runs twice. Zero or less prints nothing.
    const int copies = AccOpt->GetInteger(View + QStringLiteral("TIMES"));
    for (int i = 0; i < copies; ++i)
        Print(rptPrint, AccOpt->GetInteger(QStringLiteral("PrintDialog")) == 1, printer);
}

// The two packages come from SetupBillPrint, the other two are globals; the code behind this test
// dereferences all four unchecked.
bool ready(const BillPrintData &data)
{
    return data.pPrint && data.pPrintD && QryPkg && AccOpt;
}

} // namespace

// The table is tried first, by exact name. For frmF_BillList the view is built from printMod, so
// CHARGE becomes VIW_PRINT_CHARGE; for other forms printMod is returned as it is and must already
// be a full view name.
QString BillPrintView(const QString &formName, const QString &printMod)
{
    for (const FormView &fv : FormViews) {
        if (formName == QLatin1String(fv.form))
            return QLatin1String(fv.view);
    }
    if (formName == QLatin1String("frmF_BillList"))
        return QStringLiteral("VIW_PRINT_") + printMod;
    return printMod;
}

void SetupBillPrint(QObject *Form, BillPrintData &data, TParvelReportStyle &rptPrint)
{
    // PrintMod is both input and result. For frmF_BillList a second call would add the prefix
    // again, so it must be set anew before each call.
    data.PrintMod = BillPrintView(Form ? Form->objectName() : QString(), data.PrintMod);
    data.pPrint = std::make_unique<DBPkg>(Form);
    data.pPrintD = std::make_unique<DBPkg>(Form);
    data.pPrint->SetConn(SQLConn);
    data.pPrintD->SetConn(SQLConn);
    // The report is given the query objects inside data, so data has to outlive the report's use
    // of them.
    rptPrint.setMasterSource(data.pPrint->qry);
    rptPrint.setDataSource(data.pPrintD->qry);
}

void LoadCorpVars(TParvelReportStyle &rptPrint)
{
    // Cleared before the query, so a failure leaves no variables rather than those of an earlier
    // load.
    rptPrint.VarList().clear();
    if (!QryPkg || !select(*QryPkg, QStringLiteral("select * from T_F_CORP")))
        return;
    platform::MemDataSet *ds = QryPkg->qry;
    for (ds->first(); !ds->eof(); ds->next()) {
        TVarTableItem item;
        item.strVarName = ds->value(QStringLiteral("NAME")).toString().toUpper();
        item.strVarValue = ds->value(QStringLiteral("VALUE")).toString();
        rptPrint.VarList().append(item);
    }
}

namespace {

// Master and detail of the record ID; a view without a detail view prints the server time
// as its one detail row, so a template without a detail band still prints.
bool loadReceipt(const QString &ID, const QString &View, BillPrintData &data)
{
    // The deposit view finds its record by GUID, the others by ID.
    const QString key = View == DepositPrintView ? QStringLiteral(" where GUID=") : QStringLiteral(" where ID=");
    if (!select(*data.pPrint, QStringLiteral("select * from ") + View + key + QuotedStr(ID))
        || !select(*data.pPrintD, QStringLiteral("select GETDATE()")))
        return false;
    const QString detailView = View + QStringLiteral("D");
    // Fails only when the detail view exists and its query fails. If the lookup finds nothing or
    // fails itself, the server time row loaded above stays as the detail.
    return !(select(*QryPkg, QStringLiteral("select 1 from sysobjects where name=") + QuotedStr(detailView))
        && QryPkg->IsNotNull()
        && !select(*data.pPrintD, QStringLiteral("select * from ") + detailView + key + QuotedStr(ID)));
}

} // namespace

void AutoPrintBill(const QString &ID, const QString &View, TParvelReportStyle &rptPrint, BillPrintData &data,
    ReportJobPrinter *printer)
{
    // The conditions run in order and stop at the first failure. An option named like the view
    // must be 1 for automatic printing, and the template step must precede loadReceipt because it
    // checks the view name.
    if (!ready(data) || !optionOn(View) || !LoadDefaultTemplate(View, rptPrint) || !loadReceipt(ID, View, data))
        return;
    printCopies(View, rptPrint, printer);
}

void ReprintBill(const QString &ID, const QString &View, TParvelReportStyle &rptPrint, BillPrintData &data,
    ReportJobPrinter *printer)
{
    if (!ready(data) || !LoadDefaultTemplate(View, rptPrint) || !loadReceipt(ID, View, data))
        return;
    rptPrint.allprint = false;
    // One print, whatever the view's own option and its number of copies say.
    Print(rptPrint, AccOpt->GetInteger(QStringLiteral("PrintDialog")) == 1, printer);
}

void AutoPrintBillByID(const QString &BillID, const QString &View, TParvelReportStyle &rptPrint, BillPrintData &data,
    ReportJobPrinter *printer)
{
    if (!ready(data) || !optionOn(View) || !LoadDefaultTemplate(View, rptPrint))
        return;
    const QString where = QStringLiteral(" where BILLID=") + QuotedStr(BillID);
    // The detail view is queried without looking whether it exists: if it does not, the query
    // fails and nothing is printed, unlike in loadReceipt.
    if (!select(*data.pPrint, QStringLiteral("select * from ") + View + where)
        || !select(*data.pPrintD, QStringLiteral("select * from ") + View + QStringLiteral("D") + where))
        return;
    printCopies(View, rptPrint, printer);
}

namespace {

// Template, company variables and both sets of a document by BILLID: the master and the
// detail both read the view itself. False when any of it failed.
bool loadBillByID(const QString &BillID, const QString &View, TParvelReportStyle &rptPrint, BillPrintData &data)
{
    if (!ready(data) || !LoadDefaultTemplate(View, rptPrint))
        return false;
    const QString sql = QStringLiteral("select * from ") + View + QStringLiteral(" where BILLID=") + QuotedStr(BillID);
    // The same statement runs in both packages, so master and detail each have their own rows and
    // position.
    if (!select(*data.pPrint, sql) || !select(*data.pPrintD, sql))
        return false;
    rptPrint.allprint = false;
    return true;
}

} // namespace

void PreviewBillByID(const QString &BillID, const QString &View, TParvelReportStyle &rptPrint, BillPrintData &data,
    QWidget *parent, const ReportPreviewPrinters &printers)
{
    if (loadBillByID(BillID, View, rptPrint, data))
        PrintWtReportPreview(rptPrint, true, nullptr, parent, printers);
}

void PrintBillByID(const QString &BillID, const QString &View, TParvelReportStyle &rptPrint, BillPrintData &data,
    ReportJobPrinter *printer)
{
    if (loadBillByID(BillID, View, rptPrint, data))
        Print(rptPrint, false, printer);
}

void PreviewBill(const QString &ID, const QString &View, TParvelReportStyle &rptPrint, BillPrintData &data,
    QWidget *parent, const ReportPreviewPrinters &printers)
{
    // Uses loadReceipt, so a view without a detail view still previews, with the server time as
    // its detail row.
    if (!ready(data) || !LoadDefaultTemplate(View, rptPrint) || !loadReceipt(ID, View, data))
        return;
    rptPrint.allprint = false;
    PrintWtReportPreview(rptPrint, true, nullptr, parent, printers);
}
