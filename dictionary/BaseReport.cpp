/*
 * Runs one SQL report of a module: the find panel's values are quoted into the report text, the
 * result fills a read-only grid, and the tool bar exports, prints, restyles or cancels what the
 * grid shows. The constructor builds the widgets, reads the module named in Params and decides
 * which optional buttons appear; the first show fills the find panel and queries at once when that
 * panel stays hidden. A search runs through MakeQueryString and FillReportPlaceholders into pData,
 * whose rows the cancel and the receipt reprint also use. Dialogs take their input from the shared
 * Params bag, so it is filled just before each one opens.
 */
#include "dictionary/BaseReport.h"

#include "controls/ButtonEdit.h"
#include "controls/ChartView.h"
#include "controls/DateEdit.h"
#include "controls/GridPrinter.h"
#include "controls/GridView.h"
#include "controls/ToolBarButtons.h"
#include "dictionary/DDPackage.h"
#include "dictionary/FindPanel.h"
#include "dictionary/GridExport.h"
#include "dictionary/GridStyle.h"
#include "dictionary/GridViewExport.h"
#include "dictionary/LookupSelect.h"
#include "foundation/BagKeys.h"
#include "foundation/AppVar.h"
#include "foundation/DBProbe.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OpLog.h"
#include "foundation/Rights.h"
#include "foundation/ShopLookups.h"
#include "foundation/SqlText.h"
#include "foundation/UserMessages.h"
#include "platform/MessagePresenter.h"
#include "platform/WindowMessages.h"
#include "reports/ParvelReportStyle.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Gives an empty string while AppInfo does not exist, so the callers here need no null test of
// their own.
QString appValue(const char *key)
{
    return AppInfo ? AppInfo->GetString(QLatin1String(key)) : QString();
}

// Turns one control into the bare text of its SQL literal; FillReportPlaceholders adds the quotes.
// The name arrives without its prefix and suffix, because the "_E" test below looks at the
// placeholder's own ending.
QString placeholderValue(QWidget *control, const QString &name)
{
    // The lookup has to be tested before QLineEdit: a lookup that is also a line edit would
    // otherwise give the text it shows instead of the key the SQL compares with.
    if (auto *lookup = qobject_cast<controls::ButtonEdit *>(control))
        return lookup->keyValue().toString();
    if (auto *date = qobject_cast<controls::DateEdit *>(control)) {
        if (date->isNull())
            return QString();
        if (!date->withTime())
            return date->date().toString(QStringLiteral("yyyy-MM-dd"));
        // For a placeholder such as "DATE_E", a box showing 2024-03-10 08:00:00 gives '2024-03-09
        // 08:00:00'. Editors without a time part have returned above and keep their day.
        QDateTime at = date->dateTime();
        if (name.endsWith(QLatin1String("_E")))
            at = at.addDays(-1);
        return at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->currentText();
    if (auto *text = qobject_cast<QLineEdit *>(control))
        return text->text();
    return QString();
}

// Decides which children of the panel take part, so labels and push buttons cannot claim a
// placeholder name. A lookup has no test of its own and passes only as a QLineEdit.
bool fillsPlaceholder(QWidget *control)
{
    return qobject_cast<QLineEdit *>(control) || qobject_cast<QComboBox *>(control)
        || qobject_cast<controls::DateEdit *>(control);
}

// An unanswered probe counts as present: the account may have shop rights to keep to.
bool hasShopFunction()
{
    return ProbeObject(QryPkg, QStringLiteral("FUN_GETSHOPPRI")) != ProbeResult::Absent;
}

// A narrow literal that confirmCancel decodes with fromUtf8, so its bytes must be UTF-8 for the
// Chinese text to come out right.
const char CancelQuestion[] = "确定要执行单据删除操作？\r\n\r\n"
                              "此操作会撤销单据生成之时的所有操作，可能带来的影响包括：\r\n\r\n"
                              "1.会员余额变化，甚至可能为负值。\r\n"
                              "2.交易金额发生变化，现金收款之类的。\r\n"
                              "3.会员积分变化，甚至可能变为负值。\r\n"
                              "4.其它未提及的影响……";

// Cancel is the default button, so a stray Enter does not undo a bill, and an answer other than Ok
// counts as a refusal.
bool confirmCancel()
{
    platform::MessageRequest request;
    request.kind = platform::MessageKind::Warning;
    request.caption = TipCaption;
    request.text = QString::fromUtf8(CancelQuestion);
    request.buttons = platform::OkCancel;
    request.defaultButton = platform::MessageButton::Cancel;
    return platform::PresentMessage(request) == platform::MessageButton::Ok;
}

// Keeps the milliseconds because the result is compared with ">=". A bill made at 18:00:00.500 and
// cut to 18:00:00 would seem to fall before a shift that ended at 18:00:00.200. A value that is no
// valid date goes through as its raw text.
QString sqlDateTime(const platform::Field &field)
{
    const QDateTime at = field.asDateTime();
    return at.isValid() ? at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) : field.asString();
}

} // namespace

// Works in two steps: collect the quoted values by name, then copy the SQL once while swapping
// placeholders. With no panel the SQL is returned unchanged.
QString FillReportPlaceholders(const QString &Sql, QWidget *Panel, const QString &Suffix)
{
    if (!Panel)
        return Sql;
    // The first control in child order names each placeholder, as when it was replaced first.
    QHash<QString, QString> values;
    // Only direct children are visited; an editor nested in a further container would not fill its
    // placeholder.
    for (QObject *child : Panel->children()) {
        auto *control = qobject_cast<QWidget *>(child);
        if (!control || !fillsPlaceholder(control))
            continue;
        // With the suffix "_1", "edtMEMO_1" loses its first three letters and then the suffix,
        // which leaves "MEMO". The suffix is removed only where present, so a control without it
        // still serves under its plain name.
        QString name = control->objectName().mid(3);
        if (!Suffix.isEmpty() && name.endsWith(Suffix))
            name.chop(Suffix.size());
        if (!values.contains(name))
            values.insert(name, QuotedStr(placeholderValue(control, name)));
    }
    // One pass over the report's own text: a typed value is inserted once and never searched
    // again, so a box holding "{MEMO}" cannot pull another box's literal into its own.
    QString sql;
    sql.reserve(Sql.size());
    qsizetype at = 0;
    // In "a {x {NAME}" the first brace is at 2 and the closing one at 10, which gives the unknown
    // name "x {NAME". Only the text up to and including that brace is copied and the search
    // resumes at 3, so the real placeholder at 5 is still found. Jumping behind the closing brace
    // would lose it.
    for (;;) {
        const qsizetype open = Sql.indexOf(QLatin1Char('{'), at);
        const qsizetype close = open < 0 ? -1 : Sql.indexOf(QLatin1Char('}'), open + 1);
        if (close < 0)
            break;
        const auto value = values.constFind(Sql.mid(open + 1, close - open - 1));
        if (value == values.constEnd()) {
            sql += QStringView(Sql).mid(at, open + 1 - at);
            at = open + 1;
            continue;
        }
        sql += QStringView(Sql).mid(at, open - at);
        sql += *value;
        at = close + 1;
    }
    // The loop ends when no complete pair of braces is left; the remaining text, or the whole SQL
    // when nothing matched, is added here.
    sql += QStringView(Sql).mid(at);
    return sql;
}

void SetBarItemVisible(QToolBar *Bar, QWidget *Item, bool Visible)
{
    // The bar is searched for the action that carries Item; a widget that is not on this bar
    // matches nothing and the call has no effect.
    for (QAction *a : Bar->actions()) {
        if (Bar->widgetForAction(a) == Item)
            a->setVisible(Visible);
    }
}

// Rebuilds the series from the data dictionary in pData->pDD, not from the result's own columns.
// The clearing and adding are bracketed by beginUpdate and endUpdate, so an early return must not
// be placed between them.
void MakeReportChart(DBPkg *pData, controls::ChartView *Chart)
{
    if (!pData || !Chart)
        return;
    Chart->setDataSet(pData->GetDS());
    Chart->beginUpdate();
    Chart->clear();
    platform::MemDataSet *dd = pData->pDD ? pData->pDD->qry : nullptr;
    // A missing or closed dictionary skips the loop and leaves a chart without series. Rows are
    // read by index, so the dictionary's cursor stays where other users of it left it.
    for (int row = 0; dd && dd->isActive() && row < dd->recordCount(); ++row) {
        const auto text = [&](const char *field) {
            const int col = dd->findField(QString::fromLatin1(field));
            return col < 0 ? QString() : dd->valueAt(row, col).toString();
        };
        // TYPE is compared trimmed and in upper case, so " int " counts as a number. A dictionary
        // without a TYPE column gives empty text and turns each column into a data group.
        const QString type = text("TYPE").trimmed().toUpper();
        if (type == QLatin1String("INT") || type == QLatin1String("FLOAT"))
            Chart->addSeries(text("LBL"), text("COL"));
        else
            Chart->addDataGroup(text("LBL"), text("COL"));
    }
    Chart->endUpdate();
}

// Shows the warning itself, so a caller simply returns on false and must not warn a second time.
bool HasReportRight(const QString &ModName, const QString &Suffix)
{
    if (HasRight(appValue("UserID"), ModName + Suffix))
        return true;
    ShowWarn(QString::fromUtf8(NoOperationRightMsg), TipCaption);
    return false;
}

// Refusals come in order of cost: the right, the row, the shift query and then the question.
// Nothing is written before the user has confirmed. False covers a refusal as well as a failure,
// and the user has been told except when there is no row or the question was declined.
bool CancelReportBill(platform::MemDataSet *Row, const QString &Module)
{
    if (!HasRight(appValue("UserID"), QStringLiteral("CancelBill"))) {
        ShowWarn(QString::fromUtf8(NoOperationRightMsg), TipCaption);
        return false;
    }
    if (!Row || !Row->isActive() || Row->isEmpty())
        return false;
    // Looks for a closing record of the same user that ends at or after the bill's creation. A
    // bill made at 10:00 is locked once its creator has a record ending at 18:00, while one that
    // ended at 09:00 does not matter.
    const QString shiftTest = QStringLiteral("select 1 from T_L_JBSUM where enddate>=")
        + QuotedStr(sqlDateTime(Row->fieldByName(QStringLiteral("CREATEDATE")))) + QStringLiteral(" and CREATEUSER=")
        + QuotedStr(Row->fieldByName(QStringLiteral("CREATEUSER")).asString());
    // A query that fails stops the cancel, because without an answer the bill may belong to a
    // closed shift.
    if (!QryPkg->DBSQL(shiftTest, LastErrMsg)) {
        ShowError(ReadFailMsg, ErrorCaption);
        return false;
    }
    if (QryPkg->IsNotNull()) {
        ShowWarn(QStringLiteral("已交班结账，不能撤销单据！"), TipCaption);
        return false;
    }
    if (!confirmCancel())
        return false;
    // An escaped dialog writes nothing back: the reason of an earlier cancel must not be
    // logged for this bill.
    Params->Insert(QStringLiteral("CancelRemark"), QString());
    ShowModalByName(QStringLiteral("TfrmF_CancelBillRemark"));
    const QString id = Row->fieldByName(QStringLiteral("ID")).asString();
    // The module becomes part of a procedure name, which cannot be passed as a quoted literal.
    // CheckSqlName therefore has to accept the whole name first; when it refuses, the short
    // circuit keeps doSQL from running.
    const QString procedure = QStringLiteral("PRO_DELETE_") + Module;
    if (!CheckSqlName(procedure)
        || !QryPkg->doSQL(QStringLiteral("exec ") + procedure + QLatin1Char(' ') + QuotedStr(id), LastErrMsg)) {
        ShowError(QStringLiteral("单据撤销失败，请联系管理员！"), ErrorCaption);
        return false;
    }
    // Logged only after the procedure has succeeded. BILLCODE can still be read because Row keeps
    // its old contents until the caller re-opens the data.
    AddOpLog(3,
        QStringLiteral("用户撤销了单据，单据编号为【") + Row->fieldByName(QStringLiteral("BILLCODE")).asString()
            + QStringLiteral("】，原因是【") + Params->GetString(QStringLiteral("CancelRemark"))
            + QStringLiteral("】"));
    ShowInfo(QStringLiteral("单据撤销成功！"), TipCaption);
    return true;
}

// The database probe stands last, so it runs only for an ordinary user on a shop lookup. True asks
// SelectLookupValue to hide the clear command, which would otherwise empty the shop choice.
bool ReportLookupHideClear(controls::ButtonEdit *Edit)
{
    return !IsSuperUser() && Edit->module().toUpper() == QLatin1String("T_L_SHOP") && hasShopFunction();
}

// True means the key was used up and the edit must not see it. A disabled edit returns false,
// which leaves the key to the normal handling.
bool ReportLookupKey(controls::ButtonEdit *Edit, int Key)
{
    if (!Edit->isEnabled())
        return false;
    if (Key == Qt::Key_F2) {
        SelectLookupValue(Edit, ReportLookupHideClear(Edit));
        return true;
    }
    if (Key == Qt::Key_Delete || Key == Qt::Key_Backspace) {
        // The key is swallowed even where clearing is refused; passed on, it could still reach the
        // edit's own handling of Delete and Backspace.
        if (!hasShopFunction())
            Edit->clearValue();
        return true;
    }
    return false;
}

// Names without a matching lookup on the panel are skipped, so one list can serve panels that hold
// only some of the edits. The edits are only ever disabled here, not enabled again.
void PresetShopEdits(QWidget *Panel, const QStringList &Names)
{
    for (const QString &name : Names) {
        auto *edit = qobject_cast<controls::ButtonEdit *>(FindFormControl(Panel, name));
        if (!edit)
            continue;
        if (!hasShopFunction())
            edit->setEnabled(false);
        edit->setChoice(appValue("T_L_SHOP_NAME"), appValue("T_L_SHOP_ID"));
    }
}

// The style package is refreshed only after a successful save, so that later users of the module's
// styles get the new layout.
void SaveStyleNow(controls::GridView *View, const QString &ModName)
{
    if (SaveGridStyle(View, ModName))
        RefreshStylePkg(ModName);
    else
        ShowError(LastErrMsg, ErrorCaption);
}

namespace {

// Reads the answer the dialog left in Params, so it must follow ShowModalByName directly, before
// another dialog replaces ModalResult. The refresh comes before the styles are applied, or the
// grid would get the earlier ones.
void reapplyAfterDialog(controls::GridView *View, const QString &ModName)
{
    if (Params->GetInteger(BagKey::ModalResult) == 1) {
        RefreshStylePkg(ModName);
        ApplyGridStyle(View, ModName, false, false);
    }
}

} // namespace

void SetColumnStyle(controls::GridView *View, const QString &ModName)
{
    // The column is -1 while the grid has no current cell; the command then does nothing.
    const int column = View->table()->currentIndex().column();
    if (column < 0 || column >= View->columnCount())
        return;
    const controls::GridColumn c = View->column(column);
    Params->Insert(BagKey::ModName, ModName);
    // The header hint wins over the field name unless it is blank. The second entry is written for
    // every column, empty when it is no lookup, so the field of an earlier call cannot linger in
    // Params.
    Params->Insert(QStringLiteral("SelectedFieldName"), c.headerHint.trimmed().isEmpty() ? c.fieldName : c.headerHint);
    Params->Insert(
        QStringLiteral("SelectedFKFieldName"), c.editor == controls::EditorKind::Lookup ? c.fieldName : QString());
    // The grid's pointer travels as a plain integer, which carries no ownership and has a meaning
    // only while View exists.
    Params->Insert(QStringLiteral("grdAddress"), qulonglong(quintptr(View)));
    ShowModalByName(QStringLiteral("TfrmSetStyle"));
    reapplyAfterDialog(View, ModName);
}

void DesignGridStyle(controls::GridView *View, const QString &ModName)
{
    Params->Insert(BagKey::ModName, ModName);
    ShowModalByName(QStringLiteral("TfrmF_SetStyle"));
    reapplyAfterDialog(View, ModName);
}

// ModName must be in Params before the form is created, since it is read once here. buildBody has
// to run first, because the grid package, the printer and the button switches below use widgets it
// creates.
TfrmBaseReport::TfrmBaseReport(QWidget *parent)
    : TfrmBaseFormStyle(parent)
    , m_report(std::make_unique<TParvelReportStyle>())
{
    setObjectName(QStringLiteral("frmBaseReport"));
    SetDefaultCaption(QStringLiteral("报表"));
    setWindowFlag(Qt::FramelessWindowHint);
    buildBody();

    bShow = false;
    ModName = Params ? Params->GetString(BagKey::ModName) : QString();
    pData = CreateGridPkg(this, ModName, grdData);
    m_printer = std::make_unique<controls::GridPrinter>(grdData);

    platform::MemDataSet *modules = ModPkg ? ModPkg->GetDS() : nullptr;
    // locate moves the module list to this report's row, and the fieldByName calls below read from
    // that row. An unknown module leaves RptSQL empty and the default caption in place.
    if (modules && modules->isActive() && modules->locate(QStringLiteral("MOD"), platform::Value(ModName))) {
        RptSQL = modules->fieldByName(QStringLiteral("RPTSQL")).asString();
        setWindowTitle(modules->fieldByName(QStringLiteral("LBL")).asString());
        // A probe without an answer only hides the ticket print button.
        if (ColumnExists(AppInfo->GetString(BagKey::DD_MOD), QStringLiteral("PRINTMOD"))) {
            PrintMod = modules->fieldByName(QStringLiteral("PRINTMOD")).asString();
            SetBarItemVisible(mngReport, btnPrintTicket, !PrintMod.isEmpty());
        }
    }
    // Asks the system catalogue for a stored procedure of the name CancelReportBill will execute.
    // Both a failed query and an empty answer leave the cancel button hidden.
    const QString probe = QStringLiteral("select 1 from sysobjects where xtype='P' and name=")
        + QuotedStr(QStringLiteral("PRO_DELETE_") + ModName);
    SetBarItemVisible(mngReport, btnDelete, QryPkg->DBSQL(probe, LastErrMsg) && QryPkg->IsNotNull());

    // The print module is handed over before SetupBillPrint works on m_print. pPrint and pPrintD
    // only borrow the packages m_print holds and must not be deleted.
    m_print.PrintMod = PrintMod;
    SetupBillPrint(nullptr, m_print, *m_report);
    pPrint = m_print.pPrint.get();
    pPrintD = m_print.pPrintD.get();
}

// pData goes first, while the grid and the printer still exist: members are destroyed after this
// body and child widgets later still. The destructor also has to live in this file, where the
// report style is a complete type for its unique_ptr.
TfrmBaseReport::~TfrmBaseReport()
{
    delete pData;
}

void TfrmBaseReport::buildBody()
{
    mngReport = new QToolBar(this);
    mngReport->setObjectName(QStringLiteral("mngReport"));
    mngReport->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A null slot leaves the click unconnected. That is used for the style button, which only
    // opens its menu, and for the print and exit buttons, which are connected separately below.
    auto button = [this](const char *name, const char *caption, void (TfrmBaseReport::*slot)()) {
        QToolButton *b = controls::AddBarButton(mngReport, name, caption);
        if (slot)
            connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    auto menuItem = [this](QMenu *menu, const char *name, const char *caption, void (TfrmBaseReport::*slot)()) {
        QAction *a = controls::AddMenuItem(menu, name, caption);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    btnDelete = button("btnDelete", "撤销[&C]", &TfrmBaseReport::btnDeleteClick);
    btnRefresh = button("btnRefresh", "刷新[&R]", &TfrmBaseReport::btnRefreshClick);
    btnStyle = button("btnStyle", "样式[&S]", nullptr);
    auto *styleMenu = new QMenu(btnStyle);
    btnSaveStyle = menuItem(styleMenu, "btnSaveStyle", "保存当前样式", &TfrmBaseReport::btnSaveStyleClick);
    btnSetNowColStyle
        = menuItem(styleMenu, "btnSetNowColStyle", "设置当前列样式", &TfrmBaseReport::btnSetNowColStyleClick);
    btnSetStyleAll = menuItem(styleMenu, "btnSetStyleAll", "样式设计", &TfrmBaseReport::btnSetStyleAllClick);
    btnStyle->setMenu(styleMenu);
    // InstantPopup makes the whole button open the menu, while MenuButtonPopup on the print button
    // keeps a separate arrow, so a click on its face still arrives as clicked.
    btnStyle->setPopupMode(QToolButton::InstantPopup);
    btnExport = button("btnExport", "导出[&D]", &TfrmBaseReport::btnExportClick);
    btnPrint = button("btnPrint", "打印[&P]", nullptr);
    auto *printMenu = new QMenu(btnPrint);
    btnPrintPreview = menuItem(printMenu, "btnPrintPreview", "打印预览[&Y]", &TfrmBaseReport::btnPrintPreviewClick);
    btnPrintAll = menuItem(printMenu, "btnPrintAll", "直接打印[&P]", &TfrmBaseReport::btnPrintAllClick);
    btnPrintDesign = menuItem(printMenu, "btnPrintDesign", "打印设计[&D]", &TfrmBaseReport::btnPrintDesignClick);
    btnPrint->setMenu(printMenu);
    btnPrint->setPopupMode(QToolButton::MenuButtonPopup);
    // The button itself only checks the right: its commands are in its drop-down.
    connect(btnPrint, &QToolButton::clicked, this, [this] {
        if (allowed(QStringLiteral("_PRINT")))
            btnPrint->showMenu();
    });
    btnPrintTicket = button("btnPrintTicket", "补打小票", &TfrmBaseReport::btnPrintTicketClick);
    mngReport->addSeparator();
    btnExit = button("btnExit", "退出[&E]", nullptr);
    connect(btnExit, &QToolButton::clicked, this, &QWidget::close);
    // Both start hidden; the constructor shows them once it knows that the module supports the
    // command.
    SetBarItemVisible(mngReport, btnDelete, false);
    SetBarItemVisible(mngReport, btnPrintTicket, false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mngReport);
    grpFind = new QGroupBox(this);
    grpFind->setObjectName(QStringLiteral("grpFind"));
    btnFind = new QPushButton(QStringLiteral("查询(&F)"), grpFind);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    // Inside a dialog an auto-default button would answer Enter pressed in a find field and start
    // the query.
    btnFind->setAutoDefault(false);
    btnFind->resize(75, 25);
    connect(btnFind, &QPushButton::clicked, this, &TfrmBaseReport::btnFindClick);
    layout->addWidget(grpFind);

    pgc1 = new QTabWidget(this);
    pgc1->setObjectName(QStringLiteral("pgc1"));
    pgc1->tabBar()->hide();
    grdData = new controls::GridView(pgc1);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setReadOnly(true);
    grdData->setMultiSelect(true);
    grdData->setIndicatorWidth(30);
    pgc1->addTab(grdData, QStringLiteral("报表数据"));
    grdChart = new controls::ChartView(pgc1);
    grdChart->setObjectName(QStringLiteral("grdChart"));
    pgc1->addTab(grdChart, QStringLiteral("图形显示"));
    pgc1->setTabVisible(1, false);
    // The stretch of 1 gives the pages all the height that the bar and the find box leave over.
    layout->addWidget(pgc1, 1);
}

bool TfrmBaseReport::allowed(const QString &suffix) const
{
    return HasReportRight(ModName, suffix);
}

bool TfrmBaseReport::hasRows()
{
    platform::MemDataSet *ds = pData->GetDS();
    return ds->isActive() && !ds->isEmpty();
}

void TfrmBaseReport::MakeChartView()
{
    MakeReportChart(pData, grdChart);
}

QString TfrmBaseReport::MakeQueryString()
{
    return FillReportPlaceholders(RptSQL, grpFind);
}

// Must run once, after the find panel has its edits: a second call would connect the button again
// and open the list twice per click.
void TfrmBaseReport::SetAllFKEdit()
{
    for (auto *edit : grpFind->findChildren<controls::ButtonEdit *>()) {
        connect(edit, &controls::ButtonEdit::buttonClicked, this, [edit] {
            // The shop moved in may be any shop: its list skips the user's shop filter.
            if (edit->objectName() == QLatin1String("edtT_L_SHOP_IN")) {
                Params->Insert(QStringLiteral("NotFilter"), 1);
                SelectLookupValue(edit, false);
                return;
            }
            SelectLookupValue(edit, ReportLookupHideClear(edit));
        });
        // F2 is taken by the event filter, where ReportLookupKey applies the rule about hiding the
        // clear command.
        edit->setF2PressesButton(false);
        edit->installEventFilter(this);
    }
}

bool TfrmBaseReport::eventFilter(QObject *watched, QEvent *event)
{
    auto *lookup = qobject_cast<controls::ButtonEdit *>(watched);
    if (lookup && event->type() == QEvent::KeyPress)
        return ReportLookupKey(lookup, static_cast<QKeyEvent *>(event)->key());
    return TfrmBaseFormStyle::eventFilter(watched, event);
}

// A super user starts with free shop edits; for others the source shop edits start with the
// signed-in shop, while "edtT_L_SHOP_IN" is left alone.
void TfrmBaseReport::CallShopPri()
{
    if (!IsSuperUser())
        PresetShopEdits(grpFind, {QStringLiteral("edtT_L_SHOP"), QStringLiteral("edtT_L_SHOP_OUT")});
}

// A show event arrives each time the page comes back, so m_shown limits the set-up to the first.
// Only a separate window is maximized; an embedded page keeps the size its parent gives it.
void TfrmBaseReport::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    if (isWindow())
        setWindowState(windowState() | Qt::WindowMaximized);
    FormShow();
}

// The order matters: ShowFindPanel creates the edits, SetAllFKEdit wires them and CallShopPri
// fills them. bShow is set last and so marks a finished set-up.
void TfrmBaseReport::FormShow()
{
    const QueryTimeoutNotice notice;
    ShowFindPanel(ModName, grpFind);
    SetAllFKEdit();
    // isHidden reads the box's own flag and does not depend on whether the page is on screen.
    // Without a find panel there is nothing to fill in, so the report loads straight away.
    if (grpFind->isHidden())
        btnFindClick();
    pgc1->setCurrentIndex(0);
    CallShopPri();
    bShow = true;
}

void TfrmBaseReport::FormClose(QObject *sender, bool &freeOnClose)
{
    TfrmBaseFormStyle::FormClose(sender, freeOnClose);
    // A zero Tag means there is no receiver to notify of the close.
    if (Tag() != 0)
        platform::PostMessage(Tag(), UM_MAINCMD, 1, 1);
}

// The shop filter is applied only to a successful read. The notice is a named object so that it
// lasts until the function ends; a temporary would be gone before the query starts.
void TfrmBaseReport::btnFindClick()
{
    const QueryTimeoutNotice notice;
    if (pData->DBSQL(MakeQueryString(), LastErrMsg))
        FilterByShopPri(pData, QStringLiteral("T_L_SHOP_ID"));
}

// With a find panel the SQL is built again from what the boxes hold now. Without one the last
// query is repeated, provided there has been one.
void TfrmBaseReport::btnRefreshClick()
{
    const QueryTimeoutNotice notice;
    if (!grpFind->isHidden())
        btnFindClick();
    else if (!pData->SelfSQL.isEmpty())
        pData->Refresh();
}

// The rows are read again only after a successful cancel, so a refused one keeps the grid and its
// cursor as they are.
void TfrmBaseReport::btnDeleteClick()
{
    if (!CancelReportBill(pData->GetDS(), ModName))
        return;
    const QueryTimeoutNotice notice;
    pData->Refresh();
}

void TfrmBaseReport::btnPrintTicketClick()
{
    platform::MemDataSet *ds = pData->GetDS();
    // A report's SQL need not return an ID, so the column is looked for before its value is read;
    // without it the command does nothing.
    if (!hasRows() || ds->findField(QStringLiteral("ID")) < 0)
        return;
    const QString id = ds->fieldByName(QStringLiteral("ID")).asString();
    if (!id.isEmpty())
        ReprintBill(id, PrintMod, *m_report, m_print, ReceiptPrinter);
}

void TfrmBaseReport::btnExportClick()
{
    if (allowed(QStringLiteral("_EXPORT")))
        ExportGrid(GridViewExport(grdData), windowTitle());
}

void TfrmBaseReport::btnSaveStyleClick()
{
    if (allowed(QStringLiteral("_STYLE")))
        SaveStyleNow(grdData, ModName);
}

void TfrmBaseReport::btnSetNowColStyleClick()
{
    if (allowed(QStringLiteral("_STYLE")))
        SetColumnStyle(grdData, ModName);
}

void TfrmBaseReport::btnSetStyleAllClick()
{
    if (allowed(QStringLiteral("_STYLE")))
        DesignGridStyle(grdData, ModName);
}

void TfrmBaseReport::btnPrintPreviewClick()
{
    if (!allowed(QStringLiteral("_PRINT")))
        return;
    // The title is passed at each print command, so a caption changed after construction still
    // reaches the paper.
    m_printer->setTitle(windowTitle());
    m_printer->preview(this);
}

void TfrmBaseReport::btnPrintAllClick()
{
    if (!allowed(QStringLiteral("_PRINT")))
        return;
    m_printer->setTitle(windowTitle());
    m_printer->print(this, true);
}

void TfrmBaseReport::btnPrintDesignClick()
{
    if (!allowed(QStringLiteral("_PRINT")))
        return;
    m_printer->setTitle(windowTitle());
    m_printer->pageSetup(this);
}
