/*
 * Extends the general list form for members: it adds toolbar buttons for text messages, stopping
 * and enabling a member, filters and advanced search, and swaps in its own edit and new handlers.
 * The list is filled in two ways, by the select MakeQueryString puts together from the search
 * panel and tree, or by loadList with a stored or composed condition. Dialogs are driven through
 * the shared Params: values go in before ShowModalByName, and the ModalResult read afterwards
 * decides on a reload. Actions on a member work on the dataset's current record.
 */
#include "members/F_ClientList.h"

#include "controls/GridView.h"
#include "dictionary/ListFilters.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "foundation/Rights.h"
#include "foundation/ShopLookups.h"
#include "foundation/SqlText.h"
#include "members/F_ClientListQuery.h"
#include "platform/FormRegistry.h"
#include "platform/WindowMessages.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

namespace {

const QString ClientSelID = QStringLiteral("ClientSelID");
const QString MemberForm = QStringLiteral("TfrmF_T_L_CLIENT");
const QString SmsForm = QStringLiteral("TfrmF_SmsSend");

QString userId()
{
    // Without AppInfo the user is an empty string, so callers need no null check of their own.
    return AppInfo ? AppInfo->GetString(BagKey::UserID) : QString();
}

} // namespace

TfrmF_ClientList::TfrmF_ClientList(QWidget *parent)
    : TfrmBaseList(parent)
{
    setObjectName(QStringLiteral("frmF_ClientList"));
    ParamSelf.Insert(BagKey::SelfName, objectName());
    // The buttons come first because MakeFilterMenu fills the menu that is created along with
    // them.
    buildClientButtons();
    MakeFilterMenu();

    // Editing and adding members pass the member by its own keys.
    disconnect(btnEdit, &QToolButton::clicked, this, &TfrmBaseList::btnEditClick);
    // If the base slot stayed connected, one click would run both handlers, the base one and the
    // member one.
    disconnect(btnNew, &QToolButton::clicked, this, &TfrmBaseList::btnNewClick);
    disconnect(grdData->table(), &QTableView::doubleClicked, this, &TfrmBaseList::btnEditClick);
    connect(btnEdit, &QToolButton::clicked, this, &TfrmF_ClientList::btnClientEditClick);
    connect(btnNew, &QToolButton::clicked, this, &TfrmF_ClientList::btnClientNewClick);
    connect(grdData->table(), &QTableView::doubleClicked, this, &TfrmF_ClientList::btnClientEditClick);
}

void TfrmF_ClientList::buildClientButtons()
{
    // Finds the toolbar action of the close button. Each new button is inserted before it, so they
    // appear in the order of the calls below with close after them; if it is not found, the null
    // makes insertWidget append at the end.
    QAction *before = nullptr;
    for (QAction *a : barTool->actions()) {
        if (barTool->widgetForAction(a) == btnClose)
            before = a;
    }
    auto button = [this, before](const char *name, const char *caption) {
        auto *b = new QToolButton(barTool);
        b->setObjectName(QLatin1String(name));
        b->setText(QString::fromUtf8(caption));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        barTool->insertWidget(before, b);
        return b;
    };
    btnSMS = button("btnSMS", "短信[&S]");
    btnStop = button("btnStop", "停用[&L]");
    btnUnlock = button("btnUnlock", "启用[&U]");
    btnFilter = button("btnFilter", "过滤[&F]");
    pmuFliter = new QMenu(btnFilter);
    pmuFliter->setObjectName(QStringLiteral("pmuFliter"));
    pmuFliter->setToolTipsVisible(true);
    btnFilter->setMenu(pmuFliter);
    // A click opens the menu at once, which is why this button has no clicked handler.
    btnFilter->setPopupMode(QToolButton::InstantPopup);
    btnSuperFind = button("btnSuperFind", "高级搜索");
    btnMore = button("btnMore", "其它操作[&O]");
    // A widget placed in a toolbar is hidden through its action; hiding the button itself would
    // not take it out of the toolbar's layout.
    for (QAction *a : barTool->actions()) {
        if (barTool->widgetForAction(a) == btnMore)
            a->setVisible(false);
    }
    connect(btnSMS, &QToolButton::clicked, this, &TfrmF_ClientList::btnSMSClick);
    connect(btnStop, &QToolButton::clicked, this, [this] { SetStop(true); });
    connect(btnUnlock, &QToolButton::clicked, this, [this] { SetStop(false); });
    connect(btnSuperFind, &QToolButton::clicked, this, &TfrmF_ClientList::btnSuperFindClick);
    // Connected to the menu rather than to its entries, so it goes on working when MakeFilterMenu
    // clears and refills them.
    connect(pmuFliter, &QMenu::triggered, this, &TfrmF_ClientList::mnuClick);

    pmClient = new QMenu(grdData);
    pmClient->setObjectName(QStringLiteral("pmClient"));
    mnuSMS = pmClient->addAction(QStringLiteral("发送短信[&S]"));
    mnuSMS->setObjectName(QStringLiteral("mnuSMS"));
    mnuCall = pmClient->addAction(QStringLiteral("拨打手机[&C]"));
    mnuCall->setObjectName(QStringLiteral("mnuCall"));
    mnuCall->setVisible(false);
    connect(mnuSMS, &QAction::triggered, this, &TfrmF_ClientList::btnSMSClick);
    connect(mnuCall, &QAction::triggered, this, &TfrmF_ClientList::mnuCallClick);
    // A table reports the position in viewport coordinates, so the viewport has to map it; the
    // table's own mapping would be off by the headers.
    connect(grdData->table(), &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { pmClient->exec(grdData->table()->viewport()->mapToGlobal(at)); });
}

void TfrmF_ClientList::MakeFilterMenu()
{
    pmuFliter->clear();
    const QueryTimeoutNotice notice;
    // Adds one entry per row, with NAME as its caption and the condition as both tooltip and data,
    // from which mnuClick takes it. A failed select only leaves out its own group; the other one
    // is still tried.
    auto addEntries = [this](const QString &sql, const char *hintField) {
        if (!QryPkg->DBSQL(sql, LastErrMsg))
            return;
        platform::MemDataSet *rows = QryPkg->GetDS();
        for (rows->first(); !rows->eof(); rows->next()) {
            QAction *entry = pmuFliter->addAction(rows->fieldByName(QStringLiteral("NAME")).asString());
            const QString condition = rows->fieldByName(QLatin1String(hintField)).asString();
            entry->setToolTip(condition);
            entry->setData(condition);
        }
    };
    addEntries(QStringLiteral("select * from T_L_CLIENTFILTER order by seq"), "FILTERRSQL");
    pmuFliter->addSeparator();
    // The second group holds the searches saved under the current user's ID.
    addEntries(
        QStringLiteral("select NAME,QUERYSQL from T_L_SUPERFIND where CREATEUSER=") + QuotedStr(userId()), "QUERYSQL");
}

void TfrmF_ClientList::showEvent(QShowEvent *event)
{
    // With NotClientAll the list opens empty and fills on the first search.
    m_openEmpty = AccOpt && AccOpt->GetInteger(QStringLiteral("NotClientAll")) == 1;
    // MakeQueryString checks the flag, so it holds back only the queries built while the base
    // handler runs. It must be reset right afterwards, or later searches would stay empty too.
    TfrmBaseList::showEvent(event);
    m_openEmpty = false;
}

// Joins the select from its parts: the head for the view, then the shop, tree, search panel and
// stop conditions. The ordering has to come last, as SQL allows no condition after ORDER BY, and
// is left out when the module has no row. An empty result means that there is nothing to run.
QString TfrmF_ClientList::MakeQueryString()
{
    if (m_openEmpty)
        return {};
    QString sql = ListSelectHead(View);
    if (sql.isEmpty())
        return {};
    sql += ClientShopCondition();
    sql += GetTreeSql();
    sql += FindPanelSQL(pnlFind, ModName, true);
    sql += ClientStopCondition(pnlFind, ModName);
    if (ModuleRow(ModName) >= 0)
        sql += OrderByFragment(ModuleValue(ModName, QStringLiteral("ORDERBY")));
    return sql;
}

// Runs the select of a filter entry or an advanced search and then applies the shop filter to the
// rows. An empty text is refused before it reaches the database.
bool TfrmF_ClientList::loadList(const QString &sql)
{
    const QueryTimeoutNotice notice;
    if (sql.isEmpty() || !pData->DBSQL(sql, LastErrMsg))
        return false;
    FilterByShopPri(pData, QStringLiteral("T_L_SHOP_ID"));
    return true;
}

void TfrmF_ClientList::refreshAfterChange()
{
    // The refresh runs first, so that the shop filter is applied to the newly loaded rows.
    btnRefreshClick();
    FilterByShopPri(pData, QStringLiteral("T_L_SHOP_ID"));
}

void TfrmF_ClientList::mnuClick(QAction *entry)
{
    // The chosen condition makes up the select together with the view; what stands in the search
    // panel is not added to it.
    if (entry && !entry->isSeparator())
        loadList(ClientFragmentSelect(View, entry->data().toString()));
}

void TfrmF_ClientList::btnSuperFindClick()
{
    ShowModalByName(QStringLiteral("TfrmF_SuperFind"));
    if (Params->GetInteger(BagKey::ModalResult) == mrOk)
        loadList(ClientFragmentSelect(View, Params->GetString(QStringLiteral("SuperSQL"))));
}

// Shows the refusal itself, so callers simply return on false.
bool TfrmF_ClientList::permitted(const QString &right)
{
    if (HasRight(userId(), right))
        return true;
    ShowWarn(QString::fromUtf8(NoOperationRightMsg), TipCaption);
    return false;
}

bool TfrmF_ClientList::hasMembers()
{
    platform::MemDataSet *ds = pData->GetDS();
    return ds->isActive() && !ds->isEmpty();
}

// Gives the field of the current record as text, or an empty string when no list is loaded or it
// has no rows.
QString TfrmF_ClientList::memberValue(const QString &field)
{
    return hasMembers() ? pData->GetDS()->fieldByName(field).asString() : QString();
}

void TfrmF_ClientList::btnClientEditClick()
{
    // The right is checked before the rows, so a user without it is told so even on an empty list,
    // while an empty list alone ends silently.
    if (!permitted(ModName + QStringLiteral("_EDIT")) || !hasMembers())
        return;
    // Emptied first, so that a refused edit does not leave the member of an earlier one in Params.
    Params->Insert(ClientSelID, QString());
    const QString id = memberValue(QStringLiteral("ID"));
    if (id == QLatin1String("-1")) {
        ShowWarn(QStringLiteral("系统数据，不允许编辑！"), TipCaption);
        return;
    }
    Params->Insert(BagKey::ModName, ModName);
    Params->Insert(ClientSelID, id);
    // A form named in EditForm takes precedence over the standard member form.
    ShowModalByName(EditForm.isEmpty() ? MemberForm : EditForm);
    if (Params->GetInteger(BagKey::ModalResult) == mrOk)
        refreshAfterChange();
}

void TfrmF_ClientList::btnClientNewClick()
{
    if (!permitted(ModName + QStringLiteral("_NEW")))
        return;
    Params->Insert(BagKey::ModName, ModName);
    // Emptied so that an ID left by an earlier selection does not reach the edit form.
    Params->Insert(BagKey::SelID, QString());
    ShowModalByName(QStringLiteral("TfrmBaseEdit"));
    if (Params->GetInteger(BagKey::ModalResult) == mrOk)
        refreshAfterChange();
}

// Serves both buttons: stopping writes ISSTOP=1 and enabling writes ISSTOP=0, each under its own
// right. The change applies to the current record alone, even when several rows are selected, and
// needs the user's confirmation with the card number shown.
void TfrmF_ClientList::SetStop(bool stop)
{
    if (!permitted(stop ? QStringLiteral("T_L_CLIENT_STOP") : QStringLiteral("T_L_CLIENT_START")) || !hasMembers())
        return;
    const QString verb = stop ? QStringLiteral("停用") : QStringLiteral("启用");
    const QString code = memberValue(QStringLiteral("CODE"));
    if (!AskOkCancel(QStringLiteral("确定要") + verb + QStringLiteral("卡号为[") + code + QStringLiteral("]的会员？"),
            TipCaption))
        return;
    const QString sql = QStringLiteral("update T_L_CLIENT set ISSTOP=") + (stop ? QLatin1Char('1') : QLatin1Char('0'))
        + QStringLiteral(" where ID=") + QuotedStr(memberValue(QStringLiteral("ID")));
    // Built once as the opening of both the success and the failure message, from the card number
    // read before the list is loaded again.
    const QString member = QStringLiteral("卡号为[") + code + QStringLiteral("]的会员") + verb;
    if (!QryPkg->doSQL(sql, LastErrMsg)) {
        ShowError(member + QStringLiteral("失败，请联系管理员！"), QStringLiteral("错误"));
        return;
    }
    ShowInfo(member + QStringLiteral("成功！"), TipCaption);
    refreshAfterChange();
}

void TfrmF_ClientList::btnSMSClick()
{
    if (!permitted(SmsForm) || !hasMembers())
        return;
    platform::MemDataSet *ds = pData->GetDS();
    const QList<int> rows = grdData->selectedDataRows();
    QString mobiles;
    // Several rows give a list with a comma after each number, so two accepted mobiles A and B
    // become "A,B,". Numbers that fail the check are left out. The loop moves the current record
    // along, so it ends on the last row it could reach.
    if (rows.size() > 1) {
        for (int row : rows) {
            // Repaints between the rows; input waits until the list is done.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (!ds->setRecNo(row))
                continue;
            const QString mobile = ds->fieldByName(QStringLiteral("MOBILE")).asString();
            if (IsSmsMobile(mobile))
                mobiles += mobile + QLatin1Char(',');
        }
    } else {
        // One selected row becomes the current record first; with none selected the current record
        // is used as it stands. A single number carries no comma, and one that fails the check
        // ends the action without a message.
        if (rows.size() == 1)
            ds->setRecNo(rows.first());
        mobiles = ds->fieldByName(QStringLiteral("MOBILE")).asString();
        if (!IsSmsMobile(mobiles))
            return;
    }
    Params->Insert(QStringLiteral("SmsFlag"), 1);
    Params->Insert(QStringLiteral("SmsMobile"), mobiles);
    ShowModalByName(SmsForm);
}

void TfrmF_ClientList::mnuCallClick()
{
    const QString mobile = memberValue(QStringLiteral("MOBILE"));
    if (mobile.isEmpty())
        return;
    // The number and the member's ID are put into Params before the message goes to the main
    // window, since the message itself carries neither.
    Params->Insert(QStringLiteral("CallNumber"), mobile);
    Params->Insert(QStringLiteral("CallClient"), memberValue(QStringLiteral("ID")));
    platform::SendMessage(platform::HandleOf(platform::MainWindow()), platform::UM_DIAL);
}
