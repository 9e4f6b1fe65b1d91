/*
 * Shows recorded calls in a read-only grid, with a find panel above it and the current call's
 * remark below. SearchSql turns the panel into a select, runSearch loads it into pData, and the
 * grid, the remark box and the row commands all work on that one data set. Commands that act on
 * calls stop quietly when hasRows finds nothing loaded. Playing and dialling are left to the main
 * window: the form first puts the record ID or the number into Params, then sends the message.
 */
#include "members/F_CallRecord.h"

#include "controls/ButtonEdit.h"
#include "controls/DateEdit.h"
#include "controls/GridModel.h"
#include "controls/GridPrinter.h"
#include "controls/GridView.h"
#include "controls/IconCell.h"
#include "controls/MemoEdit.h"
#include "controls/ToolBarButtons.h"
#include "dictionary/BaseReport.h"
#include "dictionary/EditBuilder.h"
#include "dictionary/GridExport.h"
#include "dictionary/GridStyle.h"
#include "dictionary/GridViewExport.h"
#include "dictionary/LookupSelect.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "foundation/Rights.h"
#include "foundation/ShopLookups.h"
#include "foundation/UserMessages.h"
#include "members/CallListQuery.h"
#include "platform/FormRegistry.h"
#include "platform/WindowMessages.h"

#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Names both the data set field and the grid column. The icon set-up and CellClick look their
// column up by it, so the cell that shows the icon is also the one that reacts to a click.
const QString RecordField = QStringLiteral("RECORD");

} // namespace

TfrmF_CallRecord::TfrmF_CallRecord(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setObjectName(QStringLiteral("frmF_CallRecord"));
    // The entry takes its value from objectName(), so the object name has to be set first.
    ParamSelf.Insert(BagKey::SelfName, objectName());
    setWindowTitle(QStringLiteral("通话记录"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // barTool is null until buildToolBar has run, and the same holds for pnlFind and
    // buildFindPanel, so each build call comes before its addWidget.
    buildToolBar();
    layout->addWidget(barTool);
    buildFindPanel();
    layout->addWidget(pnlFind);

    auto *split = new QSplitter(Qt::Vertical, this);
    grdData = new controls::GridView(split);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setReadOnly(true);
    grdData->setMultiSelect(true);
    grdData->setIndicatorWidth(30);
    auto *remark = new QGroupBox(QStringLiteral("通话备注"), split);
    remark->setObjectName(QStringLiteral("pnlRemark"));
    auto *remarkLayout = new QVBoxLayout(remark);
    remarkLayout->setContentsMargins(2, 2, 2, 2);
    mmoREMARK = new controls::MemoEdit(remark);
    mmoREMARK->setObjectName(QStringLiteral("mmoREMARK"));
    mmoREMARK->setReadOnly(true);
    remarkLayout->addWidget(mmoREMARK);
    split->addWidget(grdData);
    split->addWidget(remark);
    // QSplitter scales these sizes to the height it really gets, so they act as a ratio: in about
    // 1020 pixels the grid takes some 840 and the remark some 180.
    split->setSizes({420, 90});
    layout->addWidget(split, 1);

    InitFormControls(this);
    pData = CreateGridPkg(this, ModName, grdData);
    BindControl(mmoREMARK, pData->qry, QStringLiteral("REMARK"));
    m_printer = std::make_unique<controls::GridPrinter>(grdData);
    // The column can be missing from the grid. The index is then negative, no icon delegate is
    // set, and CellClick refuses such a column as well.
    if (const int record = FindGridColumn(grdData, RecordField); record >= 0) {
        // A view does not take ownership of its delegate, so the table is made its parent and
        // frees it.
        auto *cell = new controls::IconCellDelegate(controls::RecordingIcon(), grdData->table());
        cell->setZeroIcon(controls::NoRecordingIcon());
        grdData->table()->setItemDelegateForColumn(record, cell);
    }
    // The row on screen need not be the row in the data set, so it is translated first. A negative
    // answer means no record stands behind the clicked row, and the click is dropped.
    connect(grdData->table(), &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        const int dataRow = grdData->model()->dataRowAt(index.row());
        if (dataRow >= 0)
            CellClick(dataRow, index.column());
    });
    // Both date boxes were cleared in buildFindPanel, so this gives the first search a start of
    // today and no end date.
    edtS->setValue(platform::Value(QDate::currentDate()));
}

TfrmF_CallRecord::~TfrmF_CallRecord()
{
    // This body runs first, then m_printer is released, and the QWidget base deletes the child
    // widgets last. The grid therefore still exists while the data and the printer that refer to
    // it go away.
    delete pData;
}

void TfrmF_CallRecord::buildToolBar()
{
    barTool = new QToolBar(this);
    barTool->setObjectName(QStringLiteral("barTool"));
    barTool->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto button
        = [this](const char *name, const char *caption) { return controls::AddBarButton(barTool, name, caption); };
    auto menuItem = [this](QMenu *menu, const char *name, const char *caption, auto slot) {
        QAction *a = controls::AddMenuItem(menu, name, caption);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    btnCopy = button("btnCopy", "复制号码[&C]");
    btnCallBack = button("btnCallBack", "电话回呼[&B]");
    btnSms = button("btnSms", "发送短信[&S]");
    btnDelete = button("btnDelete", "批量删除[&D]");
    barTool->addSeparator();
    btnExport = button("btnExport", "导出数据[&E]");
    btnStyle = button("btnStyle", "样式[&Y]");
    auto *styleMenu = new QMenu(btnStyle);
    // Builds a menu handler around one of the style functions. The function pointer is captured by
    // value because the handler runs long after styled has returned, and the right is asked at
    // each click, not when the menu is built.
    auto styled = [this](void (*apply)(controls::GridView *, const QString &)) {
        return [this, apply] {
            if (allowed("_STYLE"))
                apply(grdData, ModName);
        };
    };
    btnSaveStyle = menuItem(styleMenu, "btnSaveStyle", "保存当前样式", styled(&SaveStyleNow));
    btnSetNowColStyle = menuItem(styleMenu, "btnSetNowColStyle", "设置当前列样式", styled(&SetColumnStyle));
    btnSetStyleAll = menuItem(styleMenu, "btnSetStyleAll", "样式设计", styled(&DesignGridStyle));
    btnStyle->setMenu(styleMenu);
    // In this mode a press opens the menu and does not trigger the button's own action, which is
    // why btnStyle and btnPrint have no clicked handler among the connections below.
    btnStyle->setPopupMode(QToolButton::InstantPopup);
    btnPrint = button("btnPrint", "打印[&P]");
    auto *printMenu = new QMenu(btnPrint);
    // m_printer does not exist yet when the constructor calls this method. The handler captures
    // the form and fetches the printer at the click; a pointer taken here would be null.
    auto printing = [this](auto run) {
        return [this, run] {
            if (!allowed("_PRINT"))
                return;
            m_printer->setTitle(windowTitle());
            run(m_printer.get());
        };
    };
    btnPrintPreview = menuItem(
        printMenu, "btnPrintPreview", "打印预览[&Y]", printing([this](controls::GridPrinter *p) { p->preview(this); }));
    btnPrintAll = menuItem(
        printMenu, "btnPrintAll", "直接打印[&P]", printing([this](controls::GridPrinter *p) { p->print(this, true); }));
    btnPrintDesign = menuItem(printMenu, "btnPrintDesign", "打印设计[&D]",
        printing([this](controls::GridPrinter *p) { p->pageSetup(this); }));
    btnPrint->setMenu(printMenu);
    btnPrint->setPopupMode(QToolButton::InstantPopup);
    btnRefresh = button("btnRefresh", "刷新[&R]");
    barTool->addSeparator();
    btnExit = button("btnExit", "退出[&E]");

    connect(btnCopy, &QToolButton::clicked, this, &TfrmF_CallRecord::btnCopyClick);
    connect(btnCallBack, &QToolButton::clicked, this, &TfrmF_CallRecord::btnCallBackClick);
    connect(btnSms, &QToolButton::clicked, this, &TfrmF_CallRecord::btnSmsClick);
    connect(btnDelete, &QToolButton::clicked, this, &TfrmF_CallRecord::btnDeleteClick);
    connect(btnExport, &QToolButton::clicked, this, &TfrmF_CallRecord::btnExportClick);
    connect(btnRefresh, &QToolButton::clicked, this, &TfrmF_CallRecord::btnRefreshClick);
    connect(btnExit, &QToolButton::clicked, this, &QWidget::close);
}

void TfrmF_CallRecord::buildFindPanel()
{
    pnlFind = new QGroupBox(this);
    pnlFind->setObjectName(QStringLiteral("pnlFind"));
    // Two rows, so that the panel fits a shop's screen: the date, type and number, then the
    // shop, operator, member and the search button.
    auto *rows = new QVBoxLayout(pnlFind);
    auto *first = new QHBoxLayout;
    auto *second = new QHBoxLayout;
    rows->addLayout(first);
    rows->addLayout(second);
    // The two helpers below capture row by reference. Setting row to second further down sends all
    // later controls to the second line; captured by value, they would all land in the first.
    QHBoxLayout *row = first;
    auto label = [this, &row](const char *text) { row->addWidget(new QLabel(QString::fromUtf8(text), pnlFind)); };
    auto text = [this, &row](const char *name, int width) {
        auto *e = new QLineEdit(pnlFind);
        e->setObjectName(QLatin1String(name));
        e->setFixedWidth(width);
        row->addWidget(e);
        return e;
    };
    edtS = new controls::DateEdit(pnlFind);
    edtS->setObjectName(QStringLiteral("edtS"));
    edtE = new controls::DateEdit(pnlFind);
    edtE->setObjectName(QStringLiteral("edtE"));
    for (controls::DateEdit *d : {edtS, edtE}) {
        d->setDateOnly(true);
        d->clearValue();
    }
    label("通话日期：");
    row->addWidget(edtS);
    label("至");
    row->addWidget(edtE);
    label("类型：");
    cbxType = new QComboBox(pnlFind);
    cbxType->setObjectName(QStringLiteral("cbxType"));
    // SearchSql passes the chosen caption itself to the filter, not its index, so these texts are
    // part of the search and must agree with what CallRecordSearchSql expects.
    cbxType->addItems({QStringLiteral("所有通话"), QStringLiteral("呼出通话"), QStringLiteral("已接来电"),
        QStringLiteral("未接来电")});
    row->addWidget(cbxType);
    label("号码：");
    edtNUMBER = text("edtNUMBER", 110);
    row->addStretch(1);
    row = second;
    label("门店：");
    edtT_L_SHOP = new controls::ButtonEdit(pnlFind);
    edtT_L_SHOP->setObjectName(QStringLiteral("edtT_L_SHOP"));
    edtT_L_SHOP->setModule(QStringLiteral("T_L_SHOP"));
    edtT_L_SHOP->setReadOnly(true);
    edtT_L_SHOP->setFixedWidth(120);
    row->addWidget(edtT_L_SHOP);
    label("操作员：");
    edtCREATEUSER = text("edtCREATEUSER", 80);
    label("卡号：");
    edtCODE = text("edtCODE", 90);
    label("姓名：");
    edtNAME = text("edtNAME", 80);
    btnFind = new QPushButton(QStringLiteral("查询(&F)"), pnlFind);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    // In a dialog Qt lets Enter in a text box press an auto-default button. With this off, Enter
    // does not start a search that way.
    btnFind->setAutoDefault(false);
    row->addWidget(btnFind);
    row->addStretch(1);
    connect(btnFind, &QPushButton::clicked, this, &TfrmF_CallRecord::LoadData);
    connect(edtT_L_SHOP, &controls::ButtonEdit::buttonClicked, this, [this] { SelectLookupValue(edtT_L_SHOP, false); });
}

// Builds the statement without running it. An empty date box leaves its bound unset, so with the
// panel as it first opens only the lower bound, today, is given, along with the first call type.
QString TfrmF_CallRecord::SearchSql() const
{
    CallRecordFilter filter;
    filter.callType = cbxType->currentText();
    if (!edtS->isNull())
        filter.from = edtS->value().toDate();
    if (!edtE->isNull())
        filter.to = edtE->value().toDate();
    filter.number = edtNUMBER->text();
    filter.shopName = edtT_L_SHOP->text();
    filter.createUser = edtCREATEUSER->text();
    filter.code = edtCODE->text();
    filter.name = edtNAME->text();
    return CallRecordSearchSql(filter);
}

// Common path of a new search and a refresh, so both report failures and apply the shop filter in
// the same way.
void TfrmF_CallRecord::runSearch(const QString &sql)
{
    QString error;
    // Must be alive while DBSQL runs, hence its place before the call. Where it speaks for the
    // failure, the general message below is left out, so that the operator is not told twice.
    const QueryTimeoutNotice notice;
    if (!pData->DBSQL(sql, error)) {
        if (!QueryTimeoutNotice::speaksFor(pData->LastFailure()))
            ShowError(QStringLiteral("读取数据失败，请联系管理员！"), QStringLiteral("错误"));
        return;
    }
    // Has to follow every successful load, since it works on the rows just read; a failed load
    // returns before it.
    FilterByShopPri(pData, QStringLiteral("T_L_SHOP_ID"));
}

void TfrmF_CallRecord::LoadData()
{
    runSearch(SearchSql());
}

// Repeats the statement held by the package, not the find panel as it now stands: boxes edited
// since the last search count only after the search button is pressed. Without a held statement
// nothing happens.
void TfrmF_CallRecord::btnRefreshClick()
{
    if (!pData->SelfSQL.isEmpty())
        runSearch(pData->SelfSQL);
}

bool TfrmF_CallRecord::hasRows() const
{
    // The active test comes first, so a data set that was never opened is not asked whether it is
    // empty.
    return pData->qry->isActive() && !pData->qry->isEmpty();
}

// Joins the form's name and the suffix to the right's name: "_DELETE" asks for
// TfrmF_CallRecord_DELETE. It shows the refusal itself, so callers just return on false.
bool TfrmF_CallRecord::allowed(const char *suffix) const
{
    if (HasRight(AppInfo->GetString(BagKey::UserID), QStringLiteral("TfrmF_CallRecord") + QLatin1String(suffix)))
        return true;
    ShowWarn(QString::fromUtf8(NoOperationRightMsg), TipCaption);
    return false;
}

// Reads the data set's current record, not the grid's selection. No rows and an unknown field both
// give an empty string, which callers cannot tell apart.
QString TfrmF_CallRecord::focusedValue(const QString &field) const
{
    return hasRows() && pData->qry->findField(field) >= 0 ? pData->qry->value(field).toString() : QString();
}

void TfrmF_CallRecord::CellClick(int dataRow, int column)
{
    // The test for a negative column is needed beside the comparison: if the grid has no RECORD
    // column, the look-up is negative too, and two equal negative numbers would pass as a match.
    if (!hasRows() || column < 0 || column != FindGridColumn(grdData, RecordField)
        || dataRow >= pData->qry->recordCount())
        return;
    const int record = pData->qry->findField(RecordField);
    const int id = pData->qry->findField(QStringLiteral("ID"));
    // Only a value of 1 has something to play: "1" or " 1 " goes on, while "0" or an empty value
    // ends here.
    if (record < 0 || id < 0 || pData->qry->valueAt(dataRow, record).toString().trimmed() != QLatin1String("1"))
        return;
    // The message carries no record ID, so Params has to hold it before the message is sent.
    Params->Insert(QStringLiteral("RecordID"), pData->qry->valueAt(dataRow, id).toString());
    platform::SendMessage(platform::HandleOf(platform::MainWindow()), UM_PLAYRECORD);
}

void TfrmF_CallRecord::btnCopyClick()
{
    if (hasRows())
        QGuiApplication::clipboard()->setText(focusedValue(QStringLiteral("NUMBER")));
}

void TfrmF_CallRecord::btnCallBackClick()
{
    if (!hasRows())
        return;
    Params->Insert(QStringLiteral("CallNumber"), focusedValue(QStringLiteral("NUMBER")));
    platform::SendMessage(platform::HandleOf(platform::MainWindow()), UM_DIAL);
}

void TfrmF_CallRecord::btnSmsClick()
{
    if (!hasRows())
        return;
    // Takes the numbers of the selected rows, unlike copying and calling back, which use the
    // current record alone.
    Params->Insert(QStringLiteral("SmsMobile"), SmsNumberList(grdData->selectedValues(QStringLiteral("NUMBER"), true)));
    ShowModalByName(QStringLiteral("TfrmF_SmsSend"));
}

// Rows and right are checked before the question, so nobody confirms a deletion that would then be
// refused. An empty selection ends without a message.
void TfrmF_CallRecord::btnDeleteClick()
{
    if (!hasRows() || !allowed("_DELETE"))
        return;
    const QStringList ids = grdData->selectedValues(QStringLiteral("ID"), true);
    if (ids.isEmpty() || !AskYesNo(QStringLiteral("确定要删除选中通话记录？"), TipCaption, true))
        return;
    QString error;
    // The recording files stay in the Record folder.
    if (!pData->doSQL(CallRecordDeleteSql(ids), error)) {
        ShowWarn(QStringLiteral("通话记录删除失败，请联系管理员！"), TipCaption);
        return;
    }
    // The list is read again before the success message, so the grid behind it already reflects
    // the deletion.
    btnRefreshClick();
    ShowInfo(QStringLiteral("通话记录删除成功！"), TipCaption);
}

void TfrmF_CallRecord::btnExportClick()
{
    if (hasRows())
        ExportGrid(GridViewExport(grdData), windowTitle());
}

void TfrmF_CallRecord::FormClose(QObject *sender, bool &freeOnClose)
{
    TfrmBaseFormStyle::FormClose(sender, freeOnClose);
    // Tag holds the window to be told of the closing; zero means there is none. The message is
    // posted rather than sent, so it waits in the queue instead of being handled in the middle of
    // this close.
    if (Tag() != 0)
        platform::PostMessage(Tag(), UM_MAINCMD, 1, 1);
}
