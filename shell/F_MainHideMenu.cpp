// The main window's entries hidden by right for cloud accounts that ask for it.
#include "shell/F_Main.h"

#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/Rights.h"
#include "foundation/SqlText.h"
#include "platform/MemDataSet.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

namespace {

// The fixed buttons and navigation items that follow the rights; the others (the
// package charge, the rooms, the shift handover and those without a right) stay.
const char *const EntriesByRight[] = {
    "btnGoodsList",
    "btnJCGOODS",
    "btnJSGOODS",
    "btnJSCOST2",
    "btnICWrite",
    "btnStart",
    "btnYuYue",
    "btnLNewClient1",
    "btnLJFChange",
    "btnLClientList1",
    "btnLFastCost1",
    "btnLGoodsCost1",
    "btnLJCCost1",
    "btnLJFDH1",
    "btnLTfrmF_Charge",
    "btnLTfrmF_ChargeJC",
};

// True only for a cloud account whose registry row has HideMenu at 1. Without bYun the registry is
// not queried, and a failed query or a missing row counts as no, so HideMenu then leaves the
// entries as they are.
bool accountHidesMenu()
{
    if (AppInfo->GetInteger(BagKey::bYun) != 1)
        return false;
    QString error;
    const QString sql = QStringLiteral("select * from VI_DAZUDID.dbo.T_L_DBINFO where CODE=")
        + QuotedStr(AppInfo->GetString(BagKey::AccountID));
    return QryPkg->DBSQL(sql, error) && QryPkg->IsNotNull() && QryPkg->GetInt(QStringLiteral("HideMenu")) == 1;
}

// The silent counterpart of checkRight: it decides what is shown, so a missing right brings no
// warning.
bool userHolds(const QString &right)
{
    return HasRight(AppInfo->GetString(BagKey::UserID), right);
}

// The plain menu items below a menu, submenus searched, separators and submenus left.
void collectMenuItems(const QList<QAction *> &actions, QList<QAction *> &items)
{
    for (QAction *action : actions) {
        if (action->menu())
            collectMenuItems(action->menu()->actions(), items);
        else if (!action->isSeparator())
            items << action;
    }
}

} // namespace

// Sets visibility from the rights of the current UserID. It needs the built menu and pMenu's rows,
// so MakeMenu must have run.
void TfrmF_Main::HideMenu()
{
    ensureBuilt();
    if (accountHidesMenu()) {
        for (const char *name : EntriesByRight) {
            // Searched as QObject because an entry may be an action or a tool button; the casts
            // below pick the matching setVisible.
            for (QObject *entry : findChildren<QObject *>(QLatin1String(name))) {
                const QVariant right = entry->property(EntryRightProperty);
                if (!right.isValid())
                    continue;
                const bool shown = userHolds(right.toString());
                if (auto *action = qobject_cast<QAction *>(entry))
                    action->setVisible(shown);
                else if (auto *button = qobject_cast<QToolButton *>(entry))
                    button->setVisible(shown);
            }
        }

        QList<QAction *> items;
        collectMenuItems(m_barMain->actions(), items);
        platform::MemDataSet *ds = pMenu->GetDS();
        for (QAction *item : items) {
            // Finds the row the way mnuClick does; an item without a row keeps its visibility.
            if (!ds->locate(QStringLiteral("CODE"), item->objectName().mid(3), platform::MemDataSet::CaseInsensitive))
                continue;
            const QString type = ds->fieldByName(QStringLiteral("TYPE")).asString().trimmed().toUpper();
            const QString code = ds->fieldByName(QStringLiteral("CODE")).asString().trimmed();
            // These rows are judged by the fixed right mnuClick checks for them, not by their own
            // CODE.
            if (type == QLatin1String("NEWCLIENT"))
                item->setVisible(userHolds(QStringLiteral("T_L_CLIENT_NEW")));
            else if ((type == QLatin1String("MDILIST") || type == QLatin1String("MODAL")) && !code.isEmpty()
                && code != QLatin1String("-"))
                item->setVisible(userHolds(code));
        }
    }
    // Last, because the loop above may have shown a backup item again to a user who holds its
    // right; with bSingle other than 1 it must end up hidden.
    SetBackupMenu();
}
