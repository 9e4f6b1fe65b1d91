#pragma once

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QObject>

class QAction;
class QWidget;

// System-wide keys without modifiers. In an X11 session the key is grabbed on the
// root window (through xcb), so it reaches the program whichever window has the
// focus; elsewhere (Wayland, the headless platforms) it is an application-wide
// shortcut of the window, live while one of the program's windows is active.
class GlobalHotKeys : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit GlobalHotKeys(QWidget *window);
    ~GlobalHotKeys() override;

    // True when the keys are grabbed from the X server.
    bool isSystemWide() const { return m_connection != nullptr; }

    // Registers the key (a Qt::Key) under id; false when it cannot be had (another
    // program holds it, or the key has no code on this keyboard).
    bool registerKey(int id, int key);
    void unregisterKey(int id);
    bool isRegistered(int id) const { return m_keys.contains(id); }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

Q_SIGNALS:
    // The registered key was pressed (the Qt::Key it was registered with).
    void activated(int key);

private:
    struct Registered
    {
        int key = 0;
        unsigned keycode = 0; // X11
        QAction *action = nullptr; // application shortcut
    };
    bool grab(unsigned keycode, bool on);
    unsigned keycodeOf(int key) const;

    QWidget *m_window;
    void *m_connection = nullptr; // xcb_connection_t
    unsigned m_root = 0;
    QHash<int, Registered> m_keys;
};
