/*
 * Ties integer handles to live widgets through one table for the whole process. HandleOf() records
 * a new number both in the table and as a property of the widget, where later calls find it.
 * PostMessage() and SendMessage() look the widget up and hand it a WindowMessageEvent, queued or
 * at once. The table has no lock.
 */
#include "platform/WindowMessages.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QWidget>

namespace platform {

namespace {

const char *const handleProperty = "_tesmar_window_handle";

struct HandleTable
{
    // A QPointer turns null when its widget is destroyed, so a lookup cannot return a dangling
    // pointer.
    QHash<WindowHandle, QPointer<QWidget>> widgets;
    WindowHandle next = 1;
};

HandleTable &table()
{
    static HandleTable t;
    return t;
}

} // namespace

WindowMessageEvent::WindowMessageEvent(int message, WParam wParam, LParam lParam)
    : QEvent(eventType())
    , m_message(message)
    , m_wParam(wParam)
    , m_lParam(lParam)
{ }

QEvent::Type WindowMessageEvent::eventType()
{
    // registerEventType() gives a new number at each call; the static keeps the first one for all
    // events.
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

WindowHandle HandleOf(QWidget *widget)
{
    if (!widget)
        return 0;
    const QVariant stored = widget->property(handleProperty);
    if (stored.isValid())
        return stored.toLongLong();
    HandleTable &t = table();
    const WindowHandle handle = t.next++;
    t.widgets.insert(handle, widget);
    widget->setProperty(handleProperty, handle);
    // Handles are never reused, so dropping the entry is only housekeeping.
    QObject::connect(widget, &QObject::destroyed, [handle] { table().widgets.remove(handle); });
    return handle;
}

QWidget *WidgetOf(WindowHandle handle)
{
    return table().widgets.value(handle).data();
}

bool PostMessage(WindowHandle handle, int message, WParam wParam, LParam lParam)
{
    QWidget *widget = WidgetOf(handle);
    if (!widget)
        return false;
    // On the heap because the event queue takes ownership and deletes it after delivery.
    QCoreApplication::postEvent(widget, new WindowMessageEvent(message, wParam, lParam));
    return true;
}

LResult SendMessage(WindowHandle handle, int message, WParam wParam, LParam lParam)
{
    QWidget *widget = WidgetOf(handle);
    if (!widget)
        return 0;
    WindowMessageEvent event(message, wParam, lParam);
    QCoreApplication::sendEvent(widget, &event);
    return event.result();
}

} // namespace platform
