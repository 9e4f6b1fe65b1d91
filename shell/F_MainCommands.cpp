// The main window's menu from T_L_MENU, its entry points and closing.
#include "shell/F_Main.h"

#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/DBProbe.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OpLog.h"
#include "foundation/ReadCard.h"
#include "foundation/Rights.h"
#include "foundation/ShopLookups.h"
#include "foundation/SqlText.h"
#include "platform/MemDataSet.h"
#include "platform/ProgramDir.h"
#include "platform/WindowMessages.h"
#include "shell/MainTimers.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolBar>
#include <QUrl>

namespace {

// Builds the main menu from the rows of T_L_MENU, runs the clicked row, and guards the ways out of
// a page or of the program. MakeMenu leaves the rows it read in pMenu, and mnuClick finds the
// clicked row there again through the action's object name, so the menu must be built before a
// click can do anything. Screens are opened by class name; Params carries their arguments in and
// the modal result back. Closing asks the windows that keep a bill first, and FormClose then shuts
// the phone box, connection, card reader, hot keys and timers.
const QString MenuSql = QStringLiteral(
    "select *,case when code in (select PARENT from T_L_MENU where isnull(PARENT,'')<>'') Then 1 else 0 end as "
    "HAVENEXT from T_L_MENU where isnull(HIDE,0)=0 order by seq");

} // namespace

void TfrmF_Main::MakeMenu()
{
    ensureBuilt();
    m_barMain->clear();
    QString error;
    if (!pMenu->DBSQL(MenuSql, error))
        return;
    platform::MemDataSet *ds = pMenu->GetDS();
    QHash<QString, QMenu *> submenus; // "btn" + CODE, upper-cased
    // One pass over all rows per level, so a parent's submenu is in the hash before its children
    // look for it, whatever their seq. Within a level the order by seq is kept. Rows with a
    // MENULEVEL outside 1 to 3 are not shown.
    for (int level = 1; level <= 3; ++level) {
        for (ds->first(); !ds->eof(); ds->next()) {
            if (ds->fieldByName(QStringLiteral("MENULEVEL")).asInteger() != level)
                continue;
            const QString code = ds->fieldByName(QStringLiteral("CODE")).asString().trimmed();
            const QString name = ds->fieldByName(QStringLiteral("NAME")).asString();
            // HAVENEXT is 1 when any row, hidden ones included, names this CODE as its PARENT;
            // such a row becomes a submenu instead of a plain item.
            const bool hasNext = ds->fieldByName(QStringLiteral("HAVENEXT")).asInteger() == 1;
            const bool hasType = !ds->fieldByName(QStringLiteral("TYPE")).asString().trimmed().isEmpty();
            QMenu *parentMenu = nullptr;
            if (level > 1) {
                // Both sides are trimmed and upper-cased: a PARENT of "sys " gives BTNSYS and so
                // finds the submenu of CODE "Sys".
                parentMenu = submenus.value(
                    (QStringLiteral("btn") + ds->fieldByName(QStringLiteral("PARENT")).asString().trimmed()).toUpper());
                if (!parentMenu)
                    continue; // its parent is hidden or missing
            }
            QAction *action = nullptr;
            if (hasNext) {
                auto *menu = new QMenu(name, this);
                menu->setObjectName(QStringLiteral("btn") + code);
                submenus.insert(menu->objectName().toUpper(), menu);
                action = menu->menuAction();
                // Opening a submenu triggers nothing: its row's action runs each time it opens.
                if (hasType)
                    connect(menu, &QMenu::aboutToShow, this, [this, action] { mnuClick(action); });
            } else if (name != QLatin1String("-")) {
                action = new QAction(name, this);
            } else {
                action = new QAction(this);
                action->setSeparator(true);
            }
            if (!action->isSeparator()) {
                // This name is the only link from the action back to its row: mnuClick and
                // HideMenu cut off the three letters "btn" to get the CODE, and SetBackupMenu
                // searches by the whole name.
                action->setObjectName(QStringLiteral("btn") + code);
                if (hasType && !hasNext)
                    connect(action, &QAction::triggered, this, [this, action] { mnuClick(action); });
            }
            if (parentMenu)
                parentMenu->addAction(action);
            else
                m_barMain->addAction(action);
        }
    }
}

bool TfrmF_Main::checkRight(const QString &code, const QString &refusal)
{
    // A row without a right code, or with "-" for one, is open to everyone; HasRight is not asked.
    if (code.isEmpty() || code == QLatin1String("-"))
        return true;
    if (HasRight(AppInfo->GetString(BagKey::UserID), code))
        return true;
    ShowWarn(refusal, QStringLiteral("提示"));
    return false;
}

// Runs the menu row behind an action. A CODE no longer among pMenu's rows, or a TYPE not handled
// below, does nothing.
void TfrmF_Main::mnuClick(QAction *item)
{
    const QString code = item->objectName().mid(3);
    platform::MemDataSet *ds = pMenu->GetDS();
    if (!ds->locate(QStringLiteral("CODE"), code, platform::MemDataSet::CaseInsensitive))
        return;
    // The fields are copied out before any branch runs, because the data set's current row is
    // shared: HideMenu moves it too.
    const QString type = ds->fieldByName(QStringLiteral("TYPE")).asString().trimmed().toUpper();
    const QString formClass = ds->fieldByName(QStringLiteral("FormClass")).asString().trimmed().toUpper();
    const QString mod = ds->fieldByName(QStringLiteral("Mod")).asString().trimmed().toUpper();
    const QString rowCode = ds->fieldByName(QStringLiteral("CODE")).asString().trimmed();
    // The row's own name for its screen, for a form the dictionary gives no caption.
    const QString caption = ds->fieldByName(QStringLiteral("NAME")).asString();

    if (type == QLatin1String("EXIT")) {
        // Goes through closeEvent, so the questions asked there can still keep the program open.
        close();
    } else if (type == QLatin1String("HELP")) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(platform::ProgramFile(QStringLiteral("帮助.chm"))));
    } else if (type == QLatin1String("SYSINIT")) {
        CallSysInit();
    } else if (type == QLatin1String("HANGUP")) {
        MenuHangup();
    } else if (type == QLatin1String("NEWCLIENT")) {
        if (!checkRight(QStringLiteral("T_L_CLIENT_NEW"), QStringLiteral("您无权限执行此操作！")))
            return;
        // The edit form is opened by name and takes no arguments here, so they go through Params.
        // SelID is overwritten so that no earlier selection is left in it.
        Params->Insert(BagKey::ModName, QStringLiteral("T_L_CLIENT"));
        Params->Insert(BagKey::SelID, QString());
        ShowModalByName(QStringLiteral("TfrmBaseEdit"));
    } else if (type == QLatin1String("MDILIST") || type == QLatin1String("MDI") || type == QLatin1String("MODAL")) {
        if (!checkRight(rowCode, QStringLiteral("您无权限打开此模块！")))
            return;
        if (!mod.isEmpty())
            Params->Insert(BagKey::ModName, mod);
        // Only MDILIST opens as a page of the tab widget; MDI and MODAL rows both open as modal
        // windows.
        if (type == QLatin1String("MDILIST"))
            ShowFormInTab(formClass, mod, this, m_pgcMain, caption);
        else
            ShowModalByName(formClass, caption);
    }
}

void TfrmF_Main::LoadAccopt()
{
    ensureBuilt();
    QString error;
    if (QryPkg->DBSQL(QStringLiteral("select * from T_F_ACCOPT"), error)) {
        platform::MemDataSet *ds = QryPkg->GetDS();
        for (ds->first(); !ds->eof(); ds->next())
            AccOpt->Insert(ds->fieldByName(QStringLiteral("NAME")).asString(),
                ds->fieldByName(QStringLiteral("VALUE")).value().toVariant());
    }
    // Set even when the query failed, from whatever AccOpt then holds.
    m_barMainBar1->setVisible(AccOpt->GetInteger(QStringLiteral("ShowBar")) == 1);
}

// Only ever hides, so it must run after MakeMenu has made the items and after anything that may
// show them again.
void TfrmF_Main::SetBackupMenu()
{
    ensureBuilt();
    if (AppInfo->GetInteger(BagKey::bSingle) == 1)
        return;
    for (const char *name : {"btnTfrmF_DataBackup", "btnTfrmF_DataRestore", "btnTfrmF_BackupDBToMail"}) {
        for (QAction *action : findChildren<QAction *>(QString::fromLatin1(name)))
            action->setVisible(false);
    }
}

void TfrmF_Main::CallSysInit()
{
    if (AppInfo->GetString(BagKey::UserID) != QLatin1String("-1")) {
        ShowWarn(QStringLiteral("仅系统管理员可执行此操作！"), QStringLiteral("提示"));
        return;
    }
    ShowModalByName(QStringLiteral("TfrmF_PassCheck"));
    // ModalResult is a shared entry in Params, so it is read right after the password window
    // returns, before another modal window can replace it.
    if (Params->GetInteger(BagKey::ModalResult) == mrOk)
        ShowModalByName(QStringLiteral("TfrmF_ClearData"));
}

void TfrmF_Main::LoadReader()
{
    // FormClose reads this entry to decide whether there is a reader to close.
    AppInfo->Insert(QStringLiteral("bICCard"), OpenCardReader());
}

void TfrmF_Main::ClosePage()
{
    ensureBuilt();
    const int index = m_pgcMain->currentIndex();
    // Index 0 is the welcome page and -1 means no current page; neither is closed.
    if (m_pgcMain->count() == 0 || index <= 0)
        return;
    QWidget *page = m_pgcMain->widget(index);
    // The window on the page may hold a bill whose save is not known to be booked.
    for (const auto *form : page->findChildren<TfrmBaseFormStyle *>())
        if (!form->MayClose())
            return;
    removePage(page);
}

void TfrmF_Main::removePage(QWidget *page)
{
    // removeTab only takes the page out of the tab widget and does not delete it, hence the
    // deleteLater, which waits for the event loop in case the page's own code is still running.
    // The last remaining page becomes current.
    m_pgcMain->removeTab(m_pgcMain->indexOf(page));
    page->deleteLater();
    if (m_pgcMain->count() > 0)
        m_pgcMain->setCurrentIndex(m_pgcMain->count() - 1);
}

bool TfrmF_Main::mayLeavePages(QList<QWidget *> *kept)
{
    ensureBuilt();
    QList<QWidget *> asked;
    for (int i = 0; i < m_pgcMain->count(); ++i) {
        QWidget *page = m_pgcMain->widget(i);
        bool keeps = false;
        for (const auto *form : page->findChildren<TfrmBaseFormStyle *>()) {
            if (form->CloseQuestion().isEmpty())
                continue;
            keeps = true;
            // The first refusal ends the round: later pages are not asked, and kept is left
            // untouched.
            if (!form->MayClose())
                return false;
        }
        if (keeps)
            asked.append(page);
    }
    if (kept)
        *kept = asked;
    return true;
}

bool TfrmF_Main::closeKeptPages()
{
    // A bill kept on a page would be saved under the next operator, or summed in the
    // shift that follows the handover: its page closes with the operator's consent.
    QList<QWidget *> kept;
    // Nothing is removed until every question is answered, so a Cancel on the second page leaves
    // the first one open as well. Removing pages during the round would also shift the indexes it
    // counts by.
    if (!mayLeavePages(&kept))
        return false;
    for (QWidget *page : kept)
        removePage(page);
    return true;
}

// Stores the template file in the T_F_PRINT row chosen by PrintID. Whatever stops it before the
// row is edited, an unreadable file included, returns 0 without a message; from the edit on, the
// user is told the outcome.
int TfrmF_Main::SavePrintTemplate()
{
    QFile file(platform::ProgramFile(QStringLiteral("printtmpfile.rpt")));
    if (!file.exists() || !pPrint)
        return 0;
    QString error;
    const QString sql
        = QStringLiteral("select * from T_F_PRINT where ID=") + QuotedStr(Params->GetString(QStringLiteral("PrintID")));
    if (!pPrint->DBSQL(sql, error) || pPrint->IsNull())
        return 0;
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    platform::MemDataSet *ds = pPrint->GetDS();
    // Each step runs only if the one before succeeded, so SaveData is not reached with a row that
    // was not posted.
    const bool stored = ds->edit() && ds->setValue(QStringLiteral("data"), platform::Value(file.readAll()))
        && ds->post() && pPrint->SaveData(QStringLiteral("T_F_PRINT"), QStringLiteral("ID"), error);
    if (stored)
        ShowInfo(QStringLiteral("保存成功"), QStringLiteral("提示"));
    else
        ShowError(QStringLiteral("数据保存失败，请联系管理员！"), QStringLiteral("错误"));
    return stored ? 1 : 2;
}

void TfrmF_Main::resizeEvent(QResizeEvent *event)
{
    TfrmBaseFormStyle::resizeEvent(event);
    // A resize can arrive before ensureBuilt has made the pages; there is no width to record then.
    if (AppInfo && m_pgcMain)
        AppInfo->Insert(BagKey::PgcWidth, m_pgcMain->width());
}

void TfrmF_Main::closeEvent(QCloseEvent *event)
{
    // The pages' windows that keep a bill ask before anything else; the forced exits,
    // which set m_closing, ask nothing.
    if (!m_closing && !mayLeavePages()) {
        // m_closing is still false here, so a cancelled close asks everything again next time.
        event->ignore();
        return;
    }
    // The exit prompt of the built-in administrator with member backup.
    if (!m_closing && AppInfo->GetString(BagKey::UserID) == QLatin1String("-1")
        && AccOpt->GetInteger(QStringLiteral("BakFile")) == 1) {
        ShowModalByName(QStringLiteral("TfrmF_CloseSave"));
        if (Params->GetInteger(BagKey::ModalResult) != mrOk) {
            event->ignore();
            return;
        }
    }
    // Asked once: a later close request of the closing window does not ask again.
    m_closing = true;
    TfrmBaseFormStyle::closeEvent(event);
}

void TfrmF_Main::FormClose(QObject *sender, bool &freeOnClose)
{
    TfrmBaseFormStyle::FormClose(sender, freeOnClose);
    if (Params->GetBool(QStringLiteral("bDeviceOpen")))
        DeviceClose();
    // bShow is set once the start-up after sign-in has run, so leaving at the sign-in writes no
    // sign-out entry. The entry is written before the connection is closed below.
    if (bShow)
        AddOpLog(2, QStringLiteral("退出系统"));
    // Closed on purpose, also after a loss: no data set answers the rows of a read any more.
    if (SQLConn)
        SQLConn->close();
    if (AppInfo->GetBool(QStringLiteral("bICCard")))
        CloseCardReader();
    UnregisterHotKeys();
    m_timers->stopAll();
}
