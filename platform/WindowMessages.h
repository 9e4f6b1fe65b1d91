#pragma once

#include <QEvent>
#include <QtGlobal>

class QWidget;

namespace platform {

// Window handles and messages: every widget can be given an integer handle that
// other code keeps instead of a pointer (a form keeps its main window's handle in
// its Tag). A handle of a widget that has since been destroyed is simply dead:
// messages to it are dropped. Messages arrive as a WindowMessageEvent in the
// widget's event() on the user-interface thread.
using WindowHandle = qint64;
using WParam = qint64;
using LParam = qint64;
using LResult = qint64;

inline constexpr int WM_USER = 0x0400;

// Messages the main window handles (values kept from the original design).
inline constexpr int UM_CALLFORM = WM_USER;
inline constexpr int UM_MAINCMD = WM_USER + 1; // WParam 1 close the active page, 2 reload options, 3 status bar
inline constexpr int UM_TERMINATE = WM_USER + 2;
inline constexpr int UM_PLAYRECORD = WM_USER + 3;
inline constexpr int UM_DIAL = WM_USER + 100;
inline constexpr int UM_RELOADOPT = WM_USER + 200;
inline constexpr int UM_SENDSMS = WM_USER + 300;
inline constexpr int UM_USBCOMMAND = 0x70B;
inline constexpr int UM_SAVEPRINTTEMPLATE = WM_USER + 1000;

// Messages the call windows handle (sent by the main window's phone box).
inline constexpr int UM_TALKSTATE = WM_USER;
inline constexpr int UM_CALLRECORDID = WM_USER + 1;
inline constexpr int UM_TALKBEGIN = WM_USER;

class WindowMessageEvent : public QEvent
{
public:
    WindowMessageEvent(int message, WParam wParam, LParam lParam);

    // The event type of every window message (registered once).
    static QEvent::Type eventType();

    int message() const { return m_message; }
    WParam wParam() const { return m_wParam; }
    LParam lParam() const { return m_lParam; }

    // What SendMessage returns; 0 unless the receiver sets it.
    LResult result() const { return m_result; }
    void setResult(LResult result) { m_result = result; }

private:
    int m_message;
    WParam m_wParam;
    LParam m_lParam;
    LResult m_result = 0;
};

// The handle of the widget, made on first request and the same for its whole life;
// 0 for null.
WindowHandle HandleOf(QWidget *widget);
// The live widget of a handle, or null when it is dead or unknown.
QWidget *WidgetOf(WindowHandle handle);

// Queues the message for the widget of the handle; false (and nothing queued) when
// the handle is dead. A widget destroyed before delivery never sees it.
bool PostMessage(WindowHandle handle, int message, WParam wParam = 0, LParam lParam = 0);
// Delivers the message at once and returns the receiver's result; 0 when dead.
LResult SendMessage(WindowHandle handle, int message, WParam wParam = 0, LParam lParam = 0);

} // namespace platform
