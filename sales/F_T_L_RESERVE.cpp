/*
 * Shows reservations as a board of panels, with a filter row above and toolbar actions to add,
 * edit and delete. The period box merely fills the two date edits; LoadData reads those edits, the
 * state and the mobile number, and runs the listing procedure into pData, whose rows the board
 * displays. Edit and delete act on the current row of that same set. The first load waits for the
 * first showing of the form. After a saved edit or a deletion the set is refreshed through
 * btnRefreshClick.
 */
#include "sales/F_T_L_RESERVE.h"

#include "controls/DateEdit.h"
#include "controls/PanelBoard.h"
#include "dictionary/BaseList.h"
#include "dictionary/DDCheck.h"
#include "dictionary/DDPackage.h"
#include "dictionary/ListFilters.h"
#include "dictionary/SysSQL.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "foundation/Rights.h"
#include "platform/MemDataSet.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The labels are stacked in one column 194 wide and must not overlap: the time runs from 40 to 74,
// the client from 74 to 114, the mobile from 114 to 150, and the state from 155 to 197.
QList<controls::PanelLabel> reserveLabels()
{
    using controls::PanelLabel;
    PanelLabel type {QStringLiteral("lblT_L_RESERVE_TYPE_NAME"), QStringLiteral("T_L_RESERVE_TYPE_NAME"),
        QRect(3, 3, 194, 30), QColor(181, 255, 218)};
    type.bold = true;
    PanelLabel time {QStringLiteral("lblRESERVETIME"), QStringLiteral("RESERVETIME"), QRect(3, 40, 194, 34)};
    PanelLabel client {QStringLiteral("lblT_L_CLIENT_NAME"), QStringLiteral("T_L_CLIENT_NAME"), QRect(3, 74, 194, 40)};
    client.pointSize = 13;
    client.bold = true;
    PanelLabel mobile {QStringLiteral("lblMOBILE"), QStringLiteral("MOBILE"), QRect(3, 114, 194, 36)};
    PanelLabel state {QStringLiteral("lblSTATE"), QStringLiteral("STATE"), QRect(3, 155, 194, 42), QColor(255, 89, 89),
        QColor(255, 255, 255)};
    state.pointSize = 12;
    state.bold = true;
    return {type, time, client, mobile, state};
}

// A cleared edit goes to the procedure as an empty string, whatever text the control shows while
// null.
QString dateText(controls::DateEdit *edit)
{
    return edit->isNull() ? QString() : edit->text();
}

} // namespace

// Both ends are inclusive and weeks run from Monday to Sunday. On Wednesday the 15th dayOfWeek is
// 3, so monday is the 13th: this week is 13 to 19, last week 6 to 12, next week 20 to 26. On a
// Sunday the step is 1 - 7 = -6, which keeps that day in the week it ends.
ReserveDates ReservePeriodDates(ReservePeriod period, const QDate &today)
{
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    switch (period) {
    case ReservePeriod::Today:
        return {today, today};
    case ReservePeriod::Tomorrow:
        return {today.addDays(1), today.addDays(1)};
    case ReservePeriod::Yesterday:
        return {today.addDays(-1), today.addDays(-1)};
    case ReservePeriod::ThisWeek:
        return {monday, monday.addDays(6)};
    case ReservePeriod::LastWeek:
        return {monday.addDays(-7), monday.addDays(-1)};
    case ReservePeriod::NextWeek:
        return {monday.addDays(7), monday.addDays(13)};
    case ReservePeriod::Custom:
    case ReservePeriod::Any:
        break;
    }
    // Custom and Any give two invalid dates, which cbxDateChange turns into cleared edits for Any.
    return {};
}

TfrmF_T_L_RESERVE::TfrmF_T_L_RESERVE(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setObjectName(QStringLiteral("frmF_T_L_RESERVE"));
    setWindowTitle(QStringLiteral("预定列表"));
    ModName = QStringLiteral("T_L_RESERVE");
    // Copied now because Params is shared and openEdit overwrites its ModName. Deleting works from
    // this copy, while rights and editing use the ModName member.
    ParamSelf.Insert(BagKey::ModName, Params->GetString(BagKey::ModName));
    const QString view = ModuleValue(ModName, QStringLiteral("VIW")).trimmed();
    View = view.isEmpty() ? ModName : view;
    const QString caption = ModuleValue(ModName, QStringLiteral("LBL"));
    if (!caption.isEmpty())
        setWindowTitle(caption);

    barTool = new QToolBar(this);
    barTool->setObjectName(QStringLiteral("barTool"));
    barTool->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The table holds the addresses of the action members, so assigning through them sets btnNew
    // and the others; the connects further down rely on that.
    for (const auto &[action, name, text] : {
             std::tuple {&btnNew, "btnNew", "新增[&A]"},
             {&btnEdit, "btnEdit", "编辑[&E]"},
             {&btnDelete, "btnDelete", "删除[&D]"},
             {&btnRefresh, "btnRefresh", "刷新[&R]"},
             {&btnClose, "btnClose", "退出[&Q]"},
         }) {
        *action = barTool->addAction(QString::fromUtf8(text));
        (*action)->setObjectName(QLatin1String(name));
    }

    cbxDate = new QComboBox(this);
    cbxDate->setObjectName(QStringLiteral("cbxDate"));
    // cbxDateChange casts the index straight to ReservePeriod, so these entries and the enum must
    // keep the same order.
    cbxDate->addItems({QStringLiteral("今日"), QStringLiteral("明日"), QStringLiteral("昨日"), QStringLiteral("本周"),
        QStringLiteral("上周"), QStringLiteral("下周"), QStringLiteral("自定义日期"), QStringLiteral("不限")});
    edtFrom = new controls::DateEdit(this);
    edtFrom->setObjectName(QStringLiteral("edtFrom"));
    edtTo = new controls::DateEdit(this);
    edtTo->setObjectName(QStringLiteral("edtTo"));
    for (controls::DateEdit *d : {edtFrom, edtTo}) {
        d->setDateOnly(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    cbxState = new QComboBox(this);
    cbxState->setObjectName(QStringLiteral("cbxState"));
    // The chosen text itself is sent as STATE, so rewording an entry changes the filter. The blank
    // first entry sends an empty state.
    cbxState->addItems({QString(), QStringLiteral("预定成功"), QStringLiteral("到店"), QStringLiteral("预约取消")});
    edtMobile = new QLineEdit(this);
    edtMobile->setObjectName(QStringLiteral("edtMobile"));
    btnFind = new QPushButton(QStringLiteral("查询(&F)"), this);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->setAutoDefault(false);
    auto *filter = new QHBoxLayout;
    // The find row keeps the margin the other lists give their find panels.
    filter->setContentsMargins(10, 4, 10, 4);
    filter->addWidget(new QLabel(QStringLiteral("预约时间："), this));
    filter->addWidget(cbxDate);
    filter->addWidget(new QLabel(QStringLiteral("从："), this));
    filter->addWidget(edtFrom);
    filter->addWidget(new QLabel(QStringLiteral("至："), this));
    filter->addWidget(edtTo);
    filter->addWidget(new QLabel(QStringLiteral("状态："), this));
    filter->addWidget(cbxState);
    filter->addWidget(new QLabel(QStringLiteral("手机："), this));
    filter->addWidget(edtMobile);
    filter->addWidget(btnFind);
    filter->addStretch(1);

    grdData = new controls::PanelBoard(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setLabels(reserveLabels());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(barTool);
    layout->addLayout(filter);
    layout->addWidget(grdData, 1);
    resize(1000, 700);

    connect(btnNew, &QAction::triggered, this, &TfrmF_T_L_RESERVE::btnNewClick);
    connect(btnEdit, &QAction::triggered, this, &TfrmF_T_L_RESERVE::btnEditClick);
    connect(btnDelete, &QAction::triggered, this, &TfrmF_T_L_RESERVE::btnDeleteClick);
    connect(btnRefresh, &QAction::triggered, this, &TfrmF_T_L_RESERVE::btnRefreshClick);
    connect(btnClose, &QAction::triggered, this, &QWidget::close);
    connect(btnFind, &QPushButton::clicked, this, &TfrmF_T_L_RESERVE::LoadData);
    // Connected after addItems, which moves the index to 0 and would otherwise fire the slot
    // during construction; showEvent makes the first call instead.
    connect(cbxDate, &QComboBox::currentIndexChanged, this, &TfrmF_T_L_RESERVE::cbxDateChange);

    InitFormControls(this);
    pData = new DBPkg(this);
    pData->SetConn(SQLConn);
    grdData->setDataSet(pData->qry);
}

TfrmF_T_L_RESERVE::~TfrmF_T_L_RESERVE() = default;

// Qt sends a show event each time the window reappears, so m_shown keeps the set-up to the first
// one. The dates must be filled before LoadData reads them; with the box at index 0, the first
// list is today's.
void TfrmF_T_L_RESERVE::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    SetSize();
    cbxDateChange();
    LoadData();
}

void TfrmF_T_L_RESERVE::resizeEvent(QResizeEvent *event)
{
    TfrmBaseFormStyle::resizeEvent(event);
    SetSize();
}

// Worked out from the form's size, hence the repeat on each resize.
void TfrmF_T_L_RESERVE::SetSize()
{
    const QSize grid = controls::PanelBoardGrid(size(), grdData->panelSize(), 10, 80);
    grdData->setGrid(grid.width(), grid.height());
}

// Custom unlocks the edits and leaves their dates as a starting point; other choices lock and
// overwrite them. No query runs here, so the list stays as it is until a search.
void TfrmF_T_L_RESERVE::cbxDateChange()
{
    const auto period = ReservePeriod(cbxDate->currentIndex());
    const bool custom = period == ReservePeriod::Custom;
    edtFrom->setEnabled(custom);
    edtTo->setEnabled(custom);
    if (custom)
        return;
    const ReserveDates dates = ReservePeriodDates(period, QDate::currentDate());
    for (auto [edit, date] : {std::pair {edtFrom, dates.from}, std::pair {edtTo, dates.to}}) {
        if (date.isValid())
            edit->setValue(date);
        else
            edit->clearValue();
    }
}

void TfrmF_T_L_RESERVE::LoadData()
{
    SysSQLArgs->Clear();
    SysSQLArgs->Insert(QStringLiteral("BEGINDATE"), dateText(edtFrom));
    SysSQLArgs->Insert(QStringLiteral("ENDDATE"), dateText(edtTo));
    SysSQLArgs->Insert(QStringLiteral("STATE"), cbxState->currentText());
    SysSQLArgs->Insert(QStringLiteral("MOBILE"), edtMobile->text());
    SysSQLArgs->Insert(QStringLiteral("SQLCode"), QStringLiteral("PRO_GET_T_L_RESERVER_LIST"));
    const QueryTimeoutNotice notice;
    QString error;
    // A time-out is left to the notice, so the user does not get a second message for the same
    // failure.
    if (!OpenSysSQL(pData, *SysSQLArgs, error) && !QueryTimeoutNotice::speaksFor(pData->LastFailure()))
        ShowError(ReadFailMsg, QStringLiteral("错误"));
}

// The right's name is the module plus the suffix, such as T_L_RESERVE_DELETE. The refusal is
// announced here, so callers simply stop.
bool TfrmF_T_L_RESERVE::allowed(const char *suffix)
{
    if (HasRight(AppInfo->GetString(BagKey::UserID), ModName + QLatin1String(suffix)))
        return true;
    ShowWarn(QString::fromUtf8(NoOperationRightMsg), TipCaption);
    return false;
}

// Empty when the set is closed, has no rows or has no current row; valueAt is reached with a row
// to read.
QString TfrmF_T_L_RESERVE::currentId() const
{
    platform::MemDataSet *rows = pData->qry;
    if (!rows->isActive() || rows->isEmpty() || rows->recNo() < 0)
        return {};
    return rows->valueAt(rows->recNo(), rows->findField(QStringLiteral("ID"))).toString();
}

// The shared Params carries the module and ID out and the modal result back. An empty ID is what
// btnNewClick passes for a new reservation; a cancelled edit leaves the board alone.
void TfrmF_T_L_RESERVE::openEdit(const QString &selId)
{
    Params->Insert(BagKey::ModName, ModName);
    Params->Insert(BagKey::SelID, selId);
    if (ShowModalByName(QStringLiteral("TfrmBaseEdit")) && Params->GetInteger(BagKey::ModalResult) == mrOk)
        btnRefreshClick();
}

void TfrmF_T_L_RESERVE::btnNewClick()
{
    if (allowed("_NEW"))
        openEdit(QString());
}

void TfrmF_T_L_RESERVE::btnEditClick()
{
    if (allowed("_EDIT"))
        openEdit(currentId());
}

// Works on the statement pData already holds, not on the filter row, so changed filters wait for a
// search. With no statement there is nothing to refresh.
void TfrmF_T_L_RESERVE::btnRefreshClick()
{
    const QueryTimeoutNotice notice;
    if (!pData->SelfSQL.isEmpty())
        pData->Refresh();
}

void TfrmF_T_L_RESERVE::btnDeleteClick()
{
    if (!allowed("_DELETE"))
        return;
    const QString id = currentId();
    if (id.isEmpty())
        return;
    const QString module = ParamSelf.GetString(BagKey::ModName);
    // Asked before the confirmation, so the user is not made to confirm a deletion that would then
    // be refused.
    if (!CanDeleteRecord(module, id)) {
        ShowWarn(QStringLiteral("数据有已被使用，不能删除！"), TipCaption);
        return;
    }
    if (!AskYesNo(QStringLiteral("确定要删除此条数据？"), TipCaption, true))
        return;
    // The reservation and its detail rows go together or not at all.
    const QString batch = ListDeleteBatch(module, ModuleValue(module, QStringLiteral("CHILD")), {id});
    // An empty batch counts as a failure and is not sent to the database.
    if (batch.isEmpty() || !QryPkg->doSQL(batch, LastErrMsg)) {
        ShowError(QStringLiteral("数据删除失败，请联系管理员！"), QStringLiteral("错误"));
        return;
    }
    // Reached after a successful batch; on a failure the board keeps its rows.
    btnRefreshClick();
    RefreshFKPkg(module);
    ShowInfo(QStringLiteral("数据删除成功！"), TipCaption);
}
