/*
 * Makes single keys work as hot keys and reports them through the activated signal, which carries
 * the key and not the id. On X11 it grabs the key on the root window and picks the presses out in
 * a native event filter, so they arrive even when another program has the focus. Elsewhere it
 * falls back to a QAction shortcut that works only inside the application. The constructor settles
 * which way is used: a null m_connection means the fallback. m_keys holds what each id has
 * registered, so it can be released again.
 */
#include "shell/GlobalHotKeys.h"

#include <QAction>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// The X keysym of a key without modifiers: the function keys, letters and digits.
unsigned keysymOf(int key)
{
    // Function key keysyms run in sequence from F1, so F5 becomes 0xFFBE + 4 = 0xFFC2. Letters use
    // the lower-case keysym, the one without Shift, and digits have the same code in Qt and X. Any
    // other key gives 0, which makes registerKey refuse it on X11.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return 0xFFBE + unsigned(key - Qt::Key_F1);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return unsigned('a' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return unsigned(key);
    return 0;
}

// A key without modifiers still counts with Caps Lock or Num Lock on (lock and mod2).
constexpr uint16_t LockMasks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

xcb_connection_t *x11Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

} // namespace

GlobalHotKeys::GlobalHotKeys(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    if (xcb_connection_t *connection = x11Connection()) {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        if (screen) {
            m_connection = connection;
            m_root = screen->root;
            qApp->installNativeEventFilter(this);
        }
    }
}

GlobalHotKeys::~GlobalHotKeys()
{
    // Works on a copy of the ids, because unregisterKey removes entries from m_keys.
    const QList<int> ids = m_keys.keys();
    for (int id : ids)
        unregisterKey(id);
    if (m_connection)
        qApp->removeNativeEventFilter(this);
}

unsigned GlobalHotKeys::keycodeOf(int key) const
{
    const unsigned keysym = keysymOf(key);
    auto *connection = static_cast<xcb_connection_t *>(m_connection);
    if (!keysym || !connection)
        return 0;
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t *mapping = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, uint8_t(count)), nullptr);
    if (!mapping)
        return 0;
    const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
    const int perCode = mapping->keysyms_per_keycode;
    unsigned found = 0;
    for (int i = 0; i < count && !found; ++i) {
        for (int j = 0; j < perCode; ++j) {
            if (keysyms[i * perCode + j] == keysym) {
                // The table starts at the lowest keycode and not at 0: with a minimum of 8, index
                // 30 is keycode 38.
                found = unsigned(setup->min_keycode + i);
                break;
            }
        }
    }
    // The keysyms lie inside the reply, so it may only be freed after the search.
    std::free(mapping);
    return found;
}

bool GlobalHotKeys::grab(unsigned keycode, bool on)
{
    auto *connection = static_cast<xcb_connection_t *>(m_connection);
    bool ok = true;
    // X compares the modifiers of a grab exactly, so each combination of the lock keys needs a
    // grab of its own, four per key.
    for (uint16_t mask : LockMasks) {
        if (!on) {
            xcb_ungrab_key(connection, xcb_keycode_t(keycode), m_root, mask);
            continue;
        }
        // Reported to the root window even while one of our own windows has the focus.
        xcb_generic_error_t *error = xcb_request_check(connection,
            xcb_grab_key_checked(
                connection, 0, m_root, mask, xcb_keycode_t(keycode), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        if (error) {
            ok = false; // another client holds the key
            std::free(error);
        }
    }
    xcb_flush(connection);
    // All or nothing: if one of the four grabs fails, the others are released too. The inner call
    // has on set to false, so it cannot recurse further.
    if (on && !ok)
        grab(keycode, false);
    return ok;
}

bool GlobalHotKeys::registerKey(int id, int key)
{
    // The id's old key goes first, so if the new one cannot be registered the id ends up with no
    // key.
    unregisterKey(id);
    Registered registered;
    registered.key = key;
    if (m_connection) {
        registered.keycode = keycodeOf(key);
        if (!registered.keycode || !grab(registered.keycode, true))
            return false;
    } else {
        if (!key)
            return false;
        registered.action = new QAction(m_window);
        registered.action->setObjectName(QStringLiteral("actHotKey%1").arg(id));
        registered.action->setShortcut(QKeySequence(key));
        registered.action->setShortcutContext(Qt::ApplicationShortcut);
        connect(registered.action, &QAction::triggered, this, [this, key] { Q_EMIT activated(key); });
        m_window->addAction(registered.action);
    }
    m_keys.insert(id, registered);
    return true;
}

void GlobalHotKeys::unregisterKey(int id)
{
    if (!m_keys.contains(id))
        return;
    // The entry leaves the map before the search below, otherwise it would find itself and the
    // grab would never be released.
    const Registered registered = m_keys.take(id);
    if (registered.keycode && m_connection) {
        bool stillGrabbed = false; // two ids may share one key: keep the grab for the other
        for (const Registered &other : std::as_const(m_keys))
            stillGrabbed = stillGrabbed || other.keycode == registered.keycode;
        if (!stillGrabbed)
            grab(registered.keycode, false);
    }
    delete registered.action;
}

bool GlobalHotKeys::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result)
{
    Q_UNUSED(result);
    if (eventType != "xcb_generic_event_t")
        return false;
    auto *event = static_cast<xcb_generic_event_t *>(message);
    // The top bit only marks events sent by another client, so it is masked off before the type is
    // compared.
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
        return false;
    auto *press = reinterpret_cast<xcb_key_press_event_t *>(event);
    // Grabbed keys are reported on the root window; ordinary typing in our own windows is left to
    // Qt.
    if (press->event != m_root)
        return false;
    for (const Registered &registered : std::as_const(m_keys)) {
        if (registered.keycode == press->detail) {
            const int key = registered.key;
            // Queued, so that receivers run after the filter has returned and may change
            // registrations without disturbing this loop. The key is copied for the same reason.
            QMetaObject::invokeMethod(
                this, [this, key] { Q_EMIT activated(key); }, Qt::QueuedConnection);
            return true;
        }
    }
    return false;
}
