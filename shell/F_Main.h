#pragma once

#include "foundation/BaseFormStyle.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>

class DBPkg;
class GlobalHotKeys;
class MainTimers;
class QAction;
class QMenu;
class QMenuBar;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QToolButton;
class QLabel;
class QSystemTrayIcon;

namespace controls {
class ChartView;
}

namespace platform {
class UpdateComponent;
class WindowMessageEvent;
} // namespace platform

// The dynamic property of each fixed button and navigation item naming the right its
// click checks (empty: none).
inline constexpr char EntryRightProperty[] = "entryRight";

// The main window's normal (restored) geometry on a screen of this available area: 1000 x 700,
// or the area itself where it is smaller, centred on it.
QRect MainNormalGeometry(const QRect &available);

// The program's main window: the only window made at start-up and the frame of all
// work between sign-in and exit. Its first show runs the sign-in of the configured
// mode and then prepares the signed-in work; menus, buttons and navigation items open
// every other screen by class name. Its contents (menu bar, navigation, pages, status
// bar) are made once the sign-in has painted, so the sign-in reaches the screen sooner;
// anything that reads them first calls ensureBuilt().
class TfrmF_Main : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_Main(QWidget *parent = nullptr);
    ~TfrmF_Main() override;

    bool bShow = false; // the start-up after sign-in has run: the sign-out log is due
    DBPkg *pMenu = nullptr;
    DBPkg *pPrint = nullptr;
    DBPkg *pData = nullptr;
    DBPkg *pData1 = nullptr;
    DBPkg *pCall = nullptr;
    qint64 hCallForm = 0; // the open incoming-call window (UM_CALLFORM)
    qint64 playhand = 0; // the audio library's handle of the running recording
    int playerrorcode = 0; // what the audio library answered when the recording started
    QString OutKey; // digits keyed on the phone since the last reset
    // The number and member of the call on the line, as they were when it rang or was
    // dialled. Params CallNumber and CallClient are the call windows' and the dialling
    // windows' to write; the call's row is written from this copy.
    QString m_callNumber;
    QString m_callClient;
    // A caller ID that came while a dialled or an answered call was on: a waiting call, kept apart so that
    // it neither ends nor takes over the call on the line. It has no member.
    QString m_waitingNumber;
    QDateTime m_waitingSince;

    // The two system-wide keys: the hide/restore key of Config.ini [Login] Key1
    // (only with option FormTop 1) and F11, the goods consumption.
    int HotKey = 1;
    int HotKey2 = 2;
    bool bHotKey = false;
    bool bHotKey1 = false;
    QString HotKeyStr1;
    int ShortCut1 = 0; // Qt::Key
    int ShortCut2 = 0;
    bool bHide = false; // hidden into the tray by the hide/restore key

    // Makes the window's contents now if they are not made yet; a no-op after the first call.
    void ensureBuilt();

    void FormInit();
    void SetSelfInfo();
    void SetCaption();
    void SetStatusBar();
    void MakeMenu();
    void mnuClick(QAction *item);
    void LoadAccopt();
    // The welcome page's two charts of recent business (F_MainWelcome.cpp).
    void MakeChartView();
    void SetBackupMenu();
    // Asks the update component whether a newer version is published at the address
    // the sign-in found; the component offers, downloads and replaces by itself.
    void CheckUpdate();
    // After the start-up and after every user switch: a cloud account whose registry row
    // asks for it shows only the entries the signed-in user has the right to (set both
    // ways, so a user with more rights sees them again); then the backup items of
    // SetBackupMenu.
    void HideMenu();
    // A SYSINIT menu row: the data clearing, for the built-in administrator only and after
    // his password.
    void CallSysInit();
    void LoadReader();
    void ClosePage(); // the active page unless it is the welcome page
    // 1 stored, 2 the store failed (and said so), 0 nothing stored: no file or no row.
    int SavePrintTemplate();

    // Messages, timers, hot keys and tray (F_MainMessages.cpp, F_MainHotKeys.cpp).
    void SendSingleSMS();
    void PlayRecord();
    void CheckSMSLast();
    void CallHintForm();
    void OutCall();
    void RegisterHotKeys();
    void UnregisterHotKeys();
    void HotKeyPressed(int key); // what the system's hot-key message does
    void HideToTray();
    void tryMainRestoreApp();
    void mnuLock();
    void mnuCallRptSet();
    MainTimers *timers() const { return m_timers; }
    GlobalHotKeys *hotKeys() const { return m_hotKeys; }
    QSystemTrayIcon *tray() const { return m_tryMain; }

    // The phone box (F_MainPhone.cpp). Its state lives in Params, where the call windows
    // read it; the moments come from the timers' clock.
    void DeviceOpen();
    void DeviceClose();
    void InitTXJUsb();
    QString GetDailNumber(const QString &Number);
    void DeviceDailNumber(const QString &Number);
    void DailNumber_TXJ(const QString &Number);
    void WMusbCommand(platform::WindowMessageEvent *message);
    void Ph_OnCallIn(const QString &szCid);
    void Ph_OnCallInStop();
    void Ph_OnHangup();
    void Tk_OnTalkBegin();
    void StartRecord();
    void StopRecord();
    void MakePhoneData();
    void ResetPhoneState();
    void Dev_OnAvailableChanged(int bIsAvailable);
    void MenuHangup(); // a menu row of kind HANGUP
    void tmrTXJTimer();
    void tmrRingTimeOutTimer();
    void tmrDialTimeOutTimer();
    QLabel *deviceGlyph()
    {
        ensureBuilt();
        return m_gls1;
    }

    controls::ChartView *grdChart = nullptr;
    controls::ChartView *grdChart1 = nullptr;
    platform::UpdateComponent *updater()
    {
        ensureBuilt();
        return m_ugdApp;
    }

    QTabWidget *pages()
    {
        ensureBuilt();
        return m_pgcMain;
    }
    QMenuBar *mainMenu()
    {
        ensureBuilt();
        return m_barMain;
    }

    void FormClose(QObject *sender, bool &freeOnClose) override;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindow();
    void buildButtonBars();
    void buildWelcomePage(QWidget *tabMain);
    void runStartUp();
    bool signIn();
    void runEntry(int index, bool navigation);
    void openReservations(const QString &key, const QString &caption);
    bool checkRight(const QString &code, const QString &refusal);
    void exitProgram();
    void removePage(QWidget *page);
    // Before the program closes or the counter passes to another operator: the close
    // question of every window on the pages that keeps a bill, one each, in page order.
    // False as soon as one is answered Cancel; otherwise true, with those pages in kept.
    bool mayLeavePages(QList<QWidget *> *kept = nullptr);
    // The user switch: asks the pages' windows that keep a bill, then closes their pages.
    bool closeKeptPages();
    void buildHiddenShortcuts();
    void handleMessage(platform::WindowMessageEvent *message);
    void terminateProgram();
    void openPhoneBox();
    void openCallHint();
    // OutCall's dial; false when nothing was dialled.
    bool dialRequested();
    // Keeps the number and member of the call that starts now.
    void takeCall(const QString &number);
    // Writes the waiting call's row as a missed call ending now, and forgets it.
    void endWaitingCall();
    QDateTime phoneNow() const;

    QMenuBar *m_barMain = nullptr;
    QToolBar *m_barMainBar1 = nullptr;
    QWidget *m_barLeft = nullptr;
    QToolButton *m_btnRoom = nullptr;
    QTabWidget *m_pgcMain = nullptr;
    QStatusBar *m_stbMain = nullptr;
    QLabel *m_panels[5] = {};
    QLabel *m_gls1 = nullptr;
    bool m_built = false;
    bool m_started = false;
    QPointer<QObject> m_paintGate; // holds the first paint back until the sign-in has painted
    bool m_closing = false;
    MainTimers *m_timers = nullptr;
    GlobalHotKeys *m_hotKeys = nullptr;
    QSystemTrayIcon *m_tryMain = nullptr;
    platform::UpdateComponent *m_ugdApp = nullptr;
};
