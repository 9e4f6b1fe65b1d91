// The main window's system-wide keys, its tray icon and its hidden shortcuts.
#include "shell/F_Main.h"

#include "foundation/AppVar.h"
#include "foundation/Config.h"
#include "foundation/FormOpen.h"
#include "foundation/LogFile.h"
#include "shell/GlobalHotKeys.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>

namespace {

// The key of a shortcut text such as "F8"; its modifiers are not part of a hot key.
int keyOfText(const QString &text)
{
    const QKeySequence sequence = QKeySequence::fromString(text.trimmed(), QKeySequence::PortableText);
    if (sequence.isEmpty() || sequence[0].key() == Qt::Key_unknown)
        return 0;
    return int(sequence[0].key());
}

} // namespace

void TfrmF_Main::buildHiddenShortcuts()
{
    // Its icon comes with the window's contents: the first icon read from a file loads the
    // image plug-ins, which the sign-in does not need.
    m_tryMain = new QSystemTrayIcon(this);
    m_tryMain->setObjectName(QStringLiteral("tryMain"));
    connect(m_tryMain, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            tryMainRestoreApp();
    });

    // Never shown: its items are reached through their keys only.
    auto *pmMain = new QMenu(this);
    pmMain->setObjectName(QStringLiteral("pmMain"));
    const struct
    {
        const char *name;
        const char *caption;
        QKeySequence key;
        void (TfrmF_Main::*run)();
    } items[] = {
        {"mnuLock", "锁屏", QKeySequence(Qt::Key_F12), &TfrmF_Main::mnuLock},
        {"mnuCallRptSet", "调报表设置", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R), &TfrmF_Main::mnuCallRptSet},
    };
    for (const auto &item : items) {
        QAction *action = pmMain->addAction(QString::fromUtf8(item.caption));
        action->setObjectName(QString::fromLatin1(item.name));
        action->setShortcut(item.key);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, item.run);
        addAction(action);
    }
}

void TfrmF_Main::mnuLock()
{
    ShowModalByName(QStringLiteral("TfrmF_InputPass"));
}

void TfrmF_Main::mnuCallRptSet()
{
    ShowModalByName(QStringLiteral("TfrmF_ReportSet"));
}

void TfrmF_Main::RegisterHotKeys()
{
    if (!m_hotKeys) {
        m_hotKeys = new GlobalHotKeys(this);
        connect(m_hotKeys, &GlobalHotKeys::activated, this, &TfrmF_Main::HotKeyPressed);
    }
    if (AccOpt->GetInteger(QStringLiteral("FormTop")) == 1) {
        HotKeyStr1 = ReadIniStr(ConfigFileName, QStringLiteral("Login"), QStringLiteral("Key1"), ConfigDefault::HotKey);
        AppInfo->Insert(QStringLiteral("HotKeyStr1"), HotKeyStr1);
        ShortCut1 = keyOfText(HotKeyStr1);
        bHotKey = m_hotKeys->registerKey(HotKey, ShortCut1);
        if (!bHotKey)
            AddLogLine(ErrorLogFile, QStringLiteral("注册热键F8失败！"));
    }
    ShortCut2 = Qt::Key_F11;
    bHotKey1 = m_hotKeys->registerKey(HotKey2, ShortCut2);
}

void TfrmF_Main::UnregisterHotKeys()
{
    if (!m_hotKeys)
        return;
    if (bHotKey)
        m_hotKeys->unregisterKey(HotKey);
    if (bHotKey1)
        m_hotKeys->unregisterKey(HotKey2);
    bHotKey = false;
    bHotKey1 = false;
}

void TfrmF_Main::HotKeyPressed(int key)
{
    ensureBuilt();
    if (bHotKey && key == ShortCut1) {
        if (bHide)
            tryMainRestoreApp();
        else
            HideToTray();
        return;
    }
    if (bHotKey1 && key == ShortCut2) {
        showMaximized();
        // Not on top of a modal form, however it was opened (a timer's included).
        if (ModalFormDepth() == 0) {
            if (auto *goodsCost = findChild<QToolButton *>(QStringLiteral("btnLGoodsCost1")))
                goodsCost->click();
        }
    }
}

void TfrmF_Main::HideToTray()
{
    ensureBuilt();
    // Without a tray (a bare X server, some desktops) the window still hides; the
    // hide/restore key brings it back.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_tryMain->show();
    hide();
    bHide = true;
}

void TfrmF_Main::tryMainRestoreApp()
{
    m_tryMain->hide();
    bHide = false;
    showMaximized();
    QWidget *active = QApplication::activeModalWidget();
    if (!active)
        active = this;
    active->raise();
    active->activateWindow();
    if (AccOpt->GetInteger(QStringLiteral("RestoreNeedPass")) == 1)
        ShowModalByName(QStringLiteral("TfrmF_InputPass"));
}

void TfrmF_Main::changeEvent(QEvent *event)
{
    TfrmBaseFormStyle::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isMinimized() || !AccOpt)
        return;
    // Minimised into the tray only where there is a tray to come back from.
    if (AccOpt->GetInteger(QStringLiteral("MinHide")) == 1 && QSystemTrayIcon::isSystemTrayAvailable())
        QTimer::singleShot(0, this, [this] { HideToTray(); });
}
