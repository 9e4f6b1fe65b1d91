/*
 * Shows a summary report and its detail report on two tabs, each with a find panel, a grid and a
 * chart page. The constructor reads the module row and its CHILD row, opens a grid package for
 * each and prepares printing; the first show builds the find panels and queries at once where a
 * panel is hidden. The summary query is RptSQL with its placeholders filled, the detail query a
 * call of the procedure "PRO_" + ModNameD with arguments from the detail panel.
 */
#include "dictionary/F_BaseReportSum.h"

#include "controls/ChartView.h"
#include "controls/ButtonEdit.h"
#include "controls/DateEdit.h"
#include "controls/GridPrinter.h"
#include "controls/GridView.h"
#include "controls/ToolBarButtons.h"
#include "dictionary/BaseReport.h"
#include "dictionary/DDPackage.h"
#include "dictionary/FindPanel.h"
#include "dictionary/GridExport.h"
#include "dictionary/GridStyle.h"
#include "dictionary/GridViewExport.h"
#include "dictionary/LookupSelect.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBProbe.h"
#include "foundation/FormControls.h"
#include "foundation/ShopLookups.h"
#include "foundation/SqlText.h"
#include "foundation/UserMessages.h"
#include "platform/WindowMessages.h"
#include "reports/ParvelReportStyle.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Passed as int from the print menus to printGrid.
enum PrintCommand { Preview, PrintAll, Design };

// The shown value of a detail find control for a procedure argument.
QString argumentValue(QWidget *control)
{
    // A lookup passes its key, not the text it shows.
    if (auto *lookup = qobject_cast<controls::ButtonEdit *>(control))
        return lookup->keyValue().toString();
    if (auto *date = qobject_cast<controls::DateEdit *>(control))
        return date->text();
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->currentText();
    if (auto *text = qobject_cast<QLineEdit *>(control))
        return text->text();
    // Also reached with a null control, since qobject_cast of null gives null: a parameter without
    // an editor is sent as an empty text.
    return QString();
}

} // namespace

// Arguments are passed by position, so Parameters must be in the procedure's own order. For PRO_X
// with a system parameter worth u1 and an nvarchar parameter whose editor holds A, the result is:
// EXEC PRO_X 'u1', 'A'.
QString ReportProcCall(const QString &Proc, const QList<SysSQLParam> &Parameters, QWidget *Panel, const Pkg &App)
{
    QString args;
    for (const SysSQLParam &p : Parameters) {
        if (p.Name.toUpper().contains(QLatin1String("@SYS_"))) {
            // Only an upper-case "@SYS_" is taken off: "@sys_x" names the key "@sys_x".
            QString key = p.Name;
            const qsizetype at = key.indexOf(QLatin1String("@SYS_"));
            if (at >= 0)
                key.remove(at, 5);
            args += QLatin1Char(' ') + QuotedStr(App.GetString(key)) + QLatin1Char(',');
        } else if (p.Type.compare(QLatin1String("nvarchar"), Qt::CaseInsensitive) == 0) {
            // The added "D" is the suffix that the controls of the detail panel carry.
            QString name = p.Name + QLatin1Char('D');
            const qsizetype at = name.indexOf(QLatin1Char('@'));
            if (at >= 0)
                name.remove(at, 1);
            // Parameter and editor names meet without regard to letter case, as every
            // control lookup of the program does: @Name is served by edtNAMED.
            QWidget *control = FindFormControl(Panel, QStringLiteral("edt") + name);
            args += QLatin1Char(' ') + QuotedStr(argumentValue(control)) + QLatin1Char(',');
        }
    }
    // Each argument brings its own comma, so the last one is taken off; without arguments the call
    // is just EXEC and the name.
    if (args.endsWith(QLatin1Char(',')))
        args.chop(1);
    return QStringLiteral("EXEC ") + Proc + args;
}

TfrmF_BaseReportSum::TfrmF_BaseReportSum(QWidget *parent)
    : TfrmBaseFormStyle(parent)
    , m_report(std::make_unique<TParvelReportStyle>())
{
    setObjectName(QStringLiteral("frmF_BaseReportSum"));
    SetDefaultCaption(QStringLiteral("汇总报表"));
    setWindowFlag(Qt::FramelessWindowHint);
    buildBar();
    pgc1 = new QTabWidget(this);
    pgc1->setObjectName(QStringLiteral("pgc1"));
    // buildPage makes its page a child of pgc1, which must exist by now, and sets the members
    // passed to it by reference; the packages and printers below need the grids.
    tabSum = buildPage(grpFind, btnFind, pgc2, grdData, grdChart, "");
    tabSum->setObjectName(QStringLiteral("tabSum"));
    tabDetail = buildPage(grpFindD, btnFindD, pgc3, grdDataD, grdChartD, "D");
    tabDetail->setObjectName(QStringLiteral("tabDetail"));
    pgc1->addTab(tabSum, QStringLiteral("汇总数据"));
    pgc1->addTab(tabDetail, QStringLiteral(" 明细数据 "));
    connect(btnFind, &QPushButton::clicked, this, &TfrmF_BaseReportSum::btnFindClick);
    connect(btnFindD, &QPushButton::clicked, this, &TfrmF_BaseReportSum::btnFindDClick);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mngReport);
    layout->addWidget(pgc1, 1);

    bShow = false;
    ModName = Params ? Params->GetString(BagKey::ModName) : QString();
    platform::MemDataSet *modules = ModPkg ? ModPkg->GetDS() : nullptr;
    if (modules && modules->isActive() && modules->locate(QStringLiteral("MOD"), platform::Value(ModName))) {
        RptSQL = modules->fieldByName(QStringLiteral("RPTSQL")).asString();
        setWindowTitle(modules->fieldByName(QStringLiteral("LBL")).asString());
        ModNameD = modules->fieldByName(QStringLiteral("CHILD")).asString();
        // This moves the same data set on to the detail row, so everything wanted from the summary
        // row, CHILD included, has to be read before it.
        if (modules->locate(QStringLiteral("MOD"), platform::Value(ModNameD))) {
            RptSQLD = modules->fieldByName(QStringLiteral("RPTSQL")).asString();
            // A probe without an answer only hides the ticket print button.
            if (ColumnExists(AppInfo->GetString(BagKey::DD_MOD), QStringLiteral("PRINTMOD"))) {
                PrintMod = modules->fieldByName(QStringLiteral("PRINTMOD")).asString();
                SetBarItemVisible(mngReport, btnPrintTicket, !PrintMod.isEmpty());
            }
        }
    }
    // Comes after the module lookup because ModNameD is known only then; without a CHILD row found
    // it stays as read or empty.
    pData = CreateGridPkg(this, ModName, grdData);
    pDataD = CreateGridPkg(this, ModNameD, grdDataD);
    m_printer = std::make_unique<controls::GridPrinter>(grdData);
    m_printerD = std::make_unique<controls::GridPrinter>(grdDataD);

    // Details can be cancelled only where the database has a procedure "PRO_DELETE_" + ModNameD; a
    // failed probe leaves the button hidden.
    const QString probe = QStringLiteral("select 1 from sysobjects where xtype='P' and name=")
        + QuotedStr(QStringLiteral("PRO_DELETE_") + ModNameD);
    SetBarItemVisible(mngReport, btnDelete, QryPkg->DBSQL(probe, LastErrMsg) && QryPkg->IsNotNull());

    m_print.PrintMod = PrintMod;
    SetupBillPrint(nullptr, m_print, *m_report);
    // Borrowed pointers: m_print keeps the ownership, so they are not deleted in the destructor.
    pPrint = m_print.pPrint.get();
    pPrintD = m_print.pPrintD.get();
}

TfrmF_BaseReportSum::~TfrmF_BaseReportSum()
{
    // The packages are held as plain pointers and released by hand. The grids still exist here, as
    // Qt deletes child widgets only in the base class destructor.
    delete pData;
    delete pDataD;
}

void TfrmF_BaseReportSum::buildBar()
{
    mngReport = new QToolBar(this);
    mngReport->setObjectName(QStringLiteral("mngReport"));
    mngReport->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto button
        = [this](const char *name, const char *caption) { return controls::AddBarButton(mngReport, name, caption); };
    // Adds a menu entry that runs the given function; the action is returned so that the form can
    // keep it as a member.
    auto item = [this](QMenu *menu, const char *name, const char *caption, std::function<void()> run) {
        QAction *a = controls::AddMenuItem(menu, name, caption);
        connect(a, &QAction::triggered, this, std::move(run));
        return a;
    };
    // The detail commands test the summary module's rights too.
    auto styled = [this](std::function<void()> run) {
        // Wraps a command so that the right is tested at each click. It cannot be tested here,
        // because ModName is set only after the bar has been built.
        return [this, run] {
            if (allowed(QStringLiteral("_STYLE")))
                run();
        };
    };
    btnDelete = button("btnDelete", "撤销明细[&C]");
    connect(btnDelete, &QToolButton::clicked, this, &TfrmF_BaseReportSum::btnDeleteClick);
    btnRefresh = button("btnRefresh", "刷新[&R]");
    connect(btnRefresh, &QToolButton::clicked, this, &TfrmF_BaseReportSum::btnRefreshClick);

    btnStyle = button("btnStyle", "样式[&S]");
    auto *styleMenu = new QMenu(btnStyle);
    // The functions reach the grid and the module name through the form when they run; neither is
    // set yet at this point.
    btnSaveStyle
        = item(styleMenu, "btnSaveStyle", "保存汇总表样式", styled([this] { SaveStyleNow(grdData, ModName); }));
    btnSetNowColStyle = item(
        styleMenu, "btnSetNowColStyle", "设置汇总表当前列样式", styled([this] { SetColumnStyle(grdData, ModName); }));
    btnSetStyleAll
        = item(styleMenu, "btnSetStyleAll", "汇总表样式设计", styled([this] { DesignGridStyle(grdData, ModName); }));
    styleMenu->addSeparator();
    btnSaveStyleD
        = item(styleMenu, "btnSaveStyleD", "保存明细表样式", styled([this] { SaveStyleNow(grdDataD, ModNameD); }));
    btnSetNowColStyleD = item(styleMenu, "btnSetNowColStyleD", "设置明细表当前列样式",
        styled([this] { SetColumnStyle(grdDataD, ModNameD); }));
    btnSetStyleAllD
        = item(styleMenu, "btnSetStyleAllD", "明细表样式设计", styled([this] { DesignGridStyle(grdDataD, ModNameD); }));
    btnStyle->setMenu(styleMenu);
    btnStyle->setPopupMode(QToolButton::InstantPopup);

    btnExport = button("btnExport", "导出[&D]");
    auto *exportMenu = new QMenu(btnExport);
    btnExportSum = item(exportMenu, "btnExportSum", "导出汇总[&S]", [this] { btnExportSumClick(); });
    btnExportDetail = item(exportMenu, "btnExportDetail", "导出明细[&D]", [this] { btnExportDetailClick(); });
    btnExport->setMenu(exportMenu);
    btnExport->setPopupMode(QToolButton::InstantPopup);

    btnPrint = button("btnPrint", "打印[&P]");
    auto *printMenu = new QMenu(btnPrint);
    // Captures which grid is meant and not its printer, because the printers are created later in
    // the constructor.
    auto print = [this](bool detail, int command) {
        return [this, detail, command] { printGrid(detail ? m_printerD.get() : m_printer.get(), command); };
    };
    btnPrintPreview = item(printMenu, "btnPrintPreview", "汇总表打印预览", print(false, Preview));
    btnPrintAll = item(printMenu, "btnPrintAll", "汇总表直接打印", print(false, PrintAll));
    btnPrintDesign = item(printMenu, "btnPrintDesign", "汇总表打印设计", print(false, Design));
    printMenu->addSeparator();
    btnPrintPreviewD = item(printMenu, "btnPrintPreviewD", "明细表打印预览", print(true, Preview));
    btnPrintAllD = item(printMenu, "btnPrintAllD", "明细表直接打印", print(true, PrintAll));
    btnPrintDesignD = item(printMenu, "btnPrintDesignD", "明细表打印设计", print(true, Design));
    btnPrint->setMenu(printMenu);
    // In this mode the button itself still emits clicked, so the right can be tested before the
    // menu opens. The arrow beside it opens the menu directly, which is why printGrid tests the
    // right as well.
    btnPrint->setPopupMode(QToolButton::MenuButtonPopup);
    connect(btnPrint, &QToolButton::clicked, this, [this] {
        if (allowed(QStringLiteral("_PRINT")))
            btnPrint->showMenu();
    });

    btnPrintTicket = button("btnPrintTicket", "补打小票");
    connect(btnPrintTicket, &QToolButton::clicked, this, &TfrmF_BaseReportSum::btnPrintTicketClick);
    mngReport->addSeparator();
    btnExit = button("btnExit", "退出[&E]");
    connect(btnExit, &QToolButton::clicked, this, &QWidget::close);
    // Both start hidden; the constructor shows them once it has found the delete procedure or a
    // print module.
    SetBarItemVisible(mngReport, btnDelete, false);
    SetBarItemVisible(mngReport, btnPrintTicket, false);
}

// Builds the content of one tab and hands its parts back through the reference parameters. The
// suffix, "" or "D", keeps the object names of the two tabs apart.
QWidget *TfrmF_BaseReportSum::buildPage(QGroupBox *&panel, QPushButton *&find, QTabWidget *&pages,
    controls::GridView *&grid, controls::ChartView *&chart, const char *suffix)
{
    auto *page = new QWidget(pgc1);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    panel = new QGroupBox(page);
    panel->setObjectName(QStringLiteral("grpFind") + QLatin1String(suffix));
    // Tag 1: the panel builder gives the detail panel's controls the suffix "D".
    panel->setProperty("Tag", *suffix ? 1 : 0);
    find = new QPushButton(QStringLiteral("查询(&F)"), panel);
    find->setObjectName(QStringLiteral("btnFind") + QLatin1String(suffix));
    find->setAutoDefault(false);
    find->resize(75, 25);
    layout->addWidget(panel);
    pages = new QTabWidget(page);
    pages->setObjectName(*suffix ? QStringLiteral("pgc3") : QStringLiteral("pgc2"));
    // Without a tab bar the user cannot switch between data and chart; the current page is set by
    // code.
    pages->tabBar()->hide();
    grid = new controls::GridView(pages);
    grid->setObjectName(QStringLiteral("grdData") + QLatin1String(suffix));
    grid->setReadOnly(true);
    grid->setMultiSelect(true);
    grid->setIndicatorWidth(30);
    pages->addTab(grid, QStringLiteral("报表数据"));
    chart = new controls::ChartView(pages);
    chart->setObjectName(QStringLiteral("grdChart") + QLatin1String(suffix));
    pages->addTab(chart, QStringLiteral("图形显示"));
    // Index 1 is the chart, added second; it starts out hidden.
    pages->setTabVisible(1, false);
    layout->addWidget(pages, 1);
    return page;
}

bool TfrmF_BaseReportSum::allowed(const QString &suffix) const
{
    return HasReportRight(ModName, suffix);
}

void TfrmF_BaseReportSum::MakeChartView()
{
    MakeReportChart(pData, grdChart);
    MakeReportChart(pDataD, grdChartD);
}

QString TfrmF_BaseReportSum::MakeQueryString()
{
    return FillReportPlaceholders(RptSQL, grpFind);
}

QString TfrmF_BaseReportSum::MakeQueryStringD()
{
    return FillReportPlaceholders(RptSQLD, grpFindD, QStringLiteral("D"));
}

QString TfrmF_BaseReportSum::MakeQueryStringD_PRO()
{
    const QString proc = QStringLiteral("PRO_") + ModNameD;
    QList<SysSQLParam> parameters;
    // When the parameters cannot be read, the call is still built, but without arguments.
    // m_paramsKept is set here for btnFindDClick, which passes it on if the call fails.
    if (!ReadSysSQLParams(proc, QryPkg, &parameters, LastErrMsg, &m_paramsKept))
        parameters.clear();
    return ReportProcCall(proc, parameters, grpFindD, *AppInfo);
}

// Needs the editors that ShowFindPanel makes, and must run once only: a second call would connect
// each button again and open the selection twice.
void TfrmF_BaseReportSum::SetAllFKEdit()
{
    for (QGroupBox *panel : {grpFind, grpFindD}) {
        for (auto *edit : panel->findChildren<controls::ButtonEdit *>()) {
            connect(edit, &controls::ButtonEdit::buttonClicked, this,
                [edit] { SelectLookupValue(edit, ReportLookupHideClear(edit)); });
            // The editor's own F2 handling is switched off, since its key presses now go through
            // eventFilter to ReportLookupKey.
            edit->setF2PressesButton(false);
            edit->installEventFilter(this);
        }
    }
}

bool TfrmF_BaseReportSum::eventFilter(QObject *watched, QEvent *event)
{
    auto *lookup = qobject_cast<controls::ButtonEdit *>(watched);
    // The result decides who gets the key: true consumes it here, false lets the editor handle it.
    if (lookup && event->type() == QEvent::KeyPress)
        return ReportLookupKey(lookup, static_cast<QKeyEvent *>(event)->key());
    return TfrmBaseFormStyle::eventFilter(watched, event);
}

void TfrmF_BaseReportSum::CallShopPri()
{
    if (AppInfo->GetString(QStringLiteral("T_L_SHOP_ID")) == QLatin1String("-1"))
        return;
    PresetShopEdits(grpFind, {QStringLiteral("edtT_L_SHOP"), QStringLiteral("edtT_L_SHOP_OUT")});
    // The same editors as in the summary panel, with the suffix "D" of the detail panel.
    PresetShopEdits(grpFindD, {QStringLiteral("edtT_L_SHOPD"), QStringLiteral("edtT_L_SHOP_OUTD")});
}

void TfrmF_BaseReportSum::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    // Qt sends a show event each time the form is shown again, but the panels may be built and
    // connected only once.
    if (m_shown)
        return;
    m_shown = true;
    // Only a form that is a window of its own is maximized; inside a parent its size is left to
    // that parent.
    if (isWindow())
        setWindowState(windowState() | Qt::WindowMaximized);
    FormShow();
}

void TfrmF_BaseReportSum::FormShow()
{
    const QueryTimeoutNotice notice;
    // The panels come first: they hold the editors that SetAllFKEdit connects and CallShopPri
    // presets, and whether they are hidden decides on the queries below.
    ShowFindPanel(ModName, grpFind);
    ShowFindPanel(ModNameD, grpFindD);
    SetAllFKEdit();
    // A hidden panel offers no find button, so its query runs at once. isHidden looks at the
    // panel's own state, which also works for the detail panel on a tab not yet in front, where
    // isVisible would be false in any case.
    if (grpFind->isHidden())
        btnFindClick();
    if (grpFindD->isHidden())
        btnFindDClick();
    pgc1->setCurrentIndex(0);
    pgc2->setCurrentIndex(0);
    pgc3->setCurrentIndex(0);
    CallShopPri();
    bShow = true;
}

void TfrmF_BaseReportSum::FormClose(QObject *sender, bool &freeOnClose)
{
    TfrmBaseFormStyle::FormClose(sender, freeOnClose);
    // Tag() holds the receiver of the message; 0 means that nobody is to be told of the closing.
    if (Tag() != 0)
        platform::PostMessage(Tag(), UM_MAINCMD, 1, 1);
}

void TfrmF_BaseReportSum::btnFindClick()
{
    const QueryTimeoutNotice notice;
    // The shop filter is applied again after each successful query and left out when the query
    // fails.
    if (pData->DBSQL(MakeQueryString(), LastErrMsg))
        FilterByShopPri(pData, QStringLiteral("T_L_SHOP_ID"));
}

void TfrmF_BaseReportSum::btnFindDClick()
{
    const QueryTimeoutNotice notice;
    // MakeQueryStringD_PRO runs first and sets m_paramsKept, so the failure branch sees the value
    // that belongs to this very call.
    if (pDataD->DBSQL(MakeQueryStringD_PRO(), LastErrMsg))
        FilterByShopPri(pDataD, QStringLiteral("T_L_SHOP_ID"));
    else
        SysSQLCallFailed(*pDataD, m_paramsKept);
}

void TfrmF_BaseReportSum::btnRefreshClick()
{
    const QueryTimeoutNotice notice;
    // A shown panel may hold changed conditions, so the query is built anew from it. With a hidden
    // panel the last statement is repeated, provided that there was one. The detail report below
    // follows the same rule.
    if (!grpFind->isHidden())
        btnFindClick();
    else if (!pData->SelfSQL.isEmpty())
        pData->Refresh();
    if (!grpFindD->isHidden())
        btnFindDClick();
    else if (!pDataD->SelfSQL.isEmpty())
        pDataD->Refresh();
}

void TfrmF_BaseReportSum::btnDeleteClick()
{
    if (!CancelReportBill(pDataD->GetDS(), ModNameD))
        return;
    const QueryTimeoutNotice notice;
    // Both reports are read again, because a cancelled bill can change the summary as well as the
    // detail.
    pDataD->Refresh();
    pData->Refresh();
}

void TfrmF_BaseReportSum::btnPrintTicketClick()
{
    platform::MemDataSet *ds = pDataD->GetDS();
    // The columns come from the detail procedure, so an ID column is not certain; without it, or
    // without a row, there is no bill to print.
    if (!ds->isActive() || ds->isEmpty() || ds->findField(QStringLiteral("ID")) < 0)
        return;
    const QString id = ds->fieldByName(QStringLiteral("ID")).asString();
    if (!id.isEmpty())
        ReprintBill(id, PrintMod, *m_report, m_print, ReceiptPrinter);
}

void TfrmF_BaseReportSum::btnExportSumClick()
{
    // The ending keeps the names of the two exports apart: a form titled 销售 gives "销售-汇总" here and
    // "销售-明细" for the detail.
    if (allowed(QStringLiteral("_EXPORT")))
        ExportGrid(GridViewExport(grdData), windowTitle() + QStringLiteral("-汇总"));
}

void TfrmF_BaseReportSum::btnExportDetailClick()
{
    if (allowed(QStringLiteral("_EXPORT")))
        ExportGrid(GridViewExport(grdDataD), windowTitle() + QStringLiteral("-明细"));
}

void TfrmF_BaseReportSum::printGrid(controls::GridPrinter *printer, int command)
{
    // Tested here for every print command, since the menu can be opened by its arrow without
    // passing the test on the button.
    if (!allowed(QStringLiteral("_PRINT")))
        return;
    // Set before each command, so both grids print under the caption the window has at that
    // moment.
    printer->setTitle(windowTitle());
    if (command == Preview)
        printer->preview(this);
    else if (command == PrintAll)
        printer->print(this, true);
    else
        printer->pageSetup(this);
}
