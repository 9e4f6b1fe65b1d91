/*
 * Lists the flow records of a period and expense item, and opens the edit form for them. The
 * period box fills the two date edits, LoadData passes these and the chosen item to a stored
 * query, and the rows land in the base list's dataset. The base class's handlers for find, new,
 * edit and double click are replaced, so loading goes through LoadData and editing through
 * openEdit. The first showing sets the dates before it loads.
 */
#include "stock/F_T_L_FLOW.h"

#include "controls/ButtonEdit.h"
#include "controls/DateEdit.h"
#include "controls/GridView.h"
#include "dictionary/SysSQL.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "foundation/Rights.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

FlowDates FlowPeriodDates(FlowPeriod period, const QDate &today)
{
    // dayOfWeek runs from 1 for Monday to 7 for Sunday: on a Wednesday 1 - 3 goes back two days,
    // on a Sunday 1 - 7 goes back six, so Sunday still belongs to the week that began before it.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    switch (period) {
    case FlowPeriod::Today:
        return {today, today};
    case FlowPeriod::Yesterday:
        return {today.addDays(-1), today.addDays(-1)};
    case FlowPeriod::ThisWeek:
        return {monday, monday.addDays(6)};
    case FlowPeriod::LastWeek:
        return {monday.addDays(-7), monday.addDays(-1)};
    case FlowPeriod::Any:
    case FlowPeriod::Custom:
        break;
    }
    // Both dates are invalid here, which DateChange turns into empty edits.
    return {};
}

TfrmF_T_L_FLOW::TfrmF_T_L_FLOW(QWidget *parent)
    : TfrmBaseList(parent)
{
    cbxDate = new QComboBox(pnlFind);
    cbxDate->setObjectName(QStringLiteral("cbxDate"));
    // The order must match FlowPeriod, because DateChange casts the index straight to that enum.
    cbxDate->addItems({QStringLiteral("不限"), QStringLiteral("今日"), QStringLiteral("昨日"), QStringLiteral("本周"),
        QStringLiteral("上周"), QStringLiteral("自定义日期")});
    edtFrom = new controls::DateEdit(pnlFind);
    edtFrom->setObjectName(QStringLiteral("edtFrom"));
    edtTo = new controls::DateEdit(pnlFind);
    edtTo->setObjectName(QStringLiteral("edtTo"));
    edtT_L_FLOWTYPE_ID = new controls::ButtonEdit(pnlFind);
    edtT_L_FLOWTYPE_ID->setObjectName(QStringLiteral("edtT_L_FLOWTYPE_ID"));
    edtT_L_FLOWTYPE_ID->setModule(QStringLiteral("T_L_FLOWTYPE"));
    edtT_L_FLOWTYPE_ID->setReadOnly(true);
    for (controls::DateEdit *d : {edtFrom, edtTo}) {
        d->setDateOnly(true);
        d->clearValue();
    }

    auto *row = new QHBoxLayout(pnlFind);
    row->addWidget(new QLabel(QStringLiteral("日期："), pnlFind));
    row->addWidget(cbxDate);
    row->addWidget(new QLabel(QStringLiteral("从："), pnlFind));
    row->addWidget(edtFrom);
    row->addWidget(new QLabel(QStringLiteral("至："), pnlFind));
    row->addWidget(edtTo);
    row->addWidget(new QLabel(QStringLiteral("费用项目："), pnlFind));
    row->addWidget(edtT_L_FLOWTYPE_ID, 1);
    row->addWidget(btnFind);
    row->addStretch(1);

    connect(cbxDate, &QComboBox::currentIndexChanged, this, &TfrmF_T_L_FLOW::DateChange);
    // The rows come only from the procedure: the list's own query is not run.
    disconnect(btnFind, &QPushButton::clicked, this, &TfrmBaseList::btnFindClick);
    connect(btnFind, &QPushButton::clicked, this, &TfrmF_T_L_FLOW::LoadData);
    // Without these disconnects one click would run the base handler as well as openEdit.
    disconnect(btnNew, &QToolButton::clicked, this, &TfrmBaseList::btnNewClick);
    disconnect(btnEdit, &QToolButton::clicked, this, &TfrmBaseList::btnEditClick);
    disconnect(grdData->table(), &QTableView::doubleClicked, this, &TfrmBaseList::btnEditClick);
    connect(btnNew, &QToolButton::clicked, this, [this] { openEdit(true); });
    connect(btnEdit, &QToolButton::clicked, this, [this] { openEdit(false); });
    connect(grdData->table(), &QTableView::doubleClicked, this, [this] { openEdit(false); });
}

void TfrmF_T_L_FLOW::showEvent(QShowEvent *event)
{
    // In place of the generic list's showing step, which would build the dictionary's
    // find fields and run the list's own select.
    TfrmBaseFormStyle::showEvent(event);
    // A form gets a show event each time it reappears; the setup and the first load must run only
    // once.
    if (m_flowShown)
        return;
    m_flowShown = true;
    if (isWindow())
        setWindowState(windowState() | Qt::WindowMaximized);
    SetAllFKEdit();
    SetKeyDown();
    // Fills the date edits from the period box first, because LoadData reads its range from them.
    DateChange();
    LoadData();
}

void TfrmF_T_L_FLOW::DateChange()
{
    const auto period = FlowPeriod(cbxDate->currentIndex());
    const bool custom = period == FlowPeriod::Custom;
    edtFrom->setEnabled(custom);
    edtTo->setEnabled(custom);
    // The edits keep the dates of the period chosen before, as a starting point for typing.
    if (custom)
        return;
    const FlowDates dates = FlowPeriodDates(period, QDate::currentDate());
    for (auto [edit, date] : {std::pair {edtFrom, dates.from}, std::pair {edtTo, dates.to}}) {
        if (date.isValid())
            edit->setValue(date);
        else
            edit->clearValue();
    }
}

// Runs the stored query with the current filters. A cleared date is sent as an empty string, a set
// one in ISO form such as 2000-01-31, independent of the display format.
void TfrmF_T_L_FLOW::LoadData()
{
    auto dateText
        = [](controls::DateEdit *edit) { return edit->isNull() ? QString() : edit->date().toString(Qt::ISODate); };
    // The argument bag is shared, so entries left by an earlier query are dropped first.
    SysSQLArgs->Clear();
    SysSQLArgs->Insert(QStringLiteral("BEGINDATE"), dateText(edtFrom));
    SysSQLArgs->Insert(QStringLiteral("ENDDATE"), dateText(edtTo));
    SysSQLArgs->Insert(QStringLiteral("T_L_FLOWTYPE_ID"), edtT_L_FLOWTYPE_ID->keyValue().toString());
    SysSQLArgs->Insert(QStringLiteral("SQLCode"), QStringLiteral("PRO_GET_T_L_FLOW_LIST"));
    QString error;
    if (!OpenSysSQL(pData, *SysSQLArgs, error))
        ShowError(ReadFailMsg, QStringLiteral("错误"));
}

// Serves new, edit and double click alike. The right checked is the module name plus _NEW or
// _EDIT; without it a warning appears and no form opens.
void TfrmF_T_L_FLOW::openEdit(bool isNew)
{
    if (!HasRight(AppInfo->GetString(BagKey::UserID), ModName + QLatin1String(isNew ? "_NEW" : "_EDIT"))) {
        ShowWarn(QString::fromUtf8(NoOperationRightMsg), QStringLiteral("提示"));
        return;
    }
    platform::MemDataSet *ds = pData->GetDS();
    // The ID is read only when a row exists; otherwise SelID is written as empty, which also
    // replaces the value of an earlier call.
    const bool onRow = ds->isActive() && !ds->isEmpty();
    Params->Insert(BagKey::ModName, ModName);
    Params->Insert(BagKey::SelID, isNew || !onRow ? QString() : ds->fieldByName(QStringLiteral("ID")).asString());
    // Falls back to the generic edit form when the list names none of its own.
    ShowModalByName(EditForm.isEmpty() ? QStringLiteral("TfrmBaseEdit") : EditForm);
    // Whatever the edit form answered: another operator may have changed the flow meanwhile.
    LoadData();
}
