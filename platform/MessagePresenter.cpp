/*
 * Shows a message request through whichever presenter is installed, or through a QMessageBox when
 * none is. PresentMessage reads the pointer held by currentPresenter, which SetMessagePresenter
 * replaces, and null selects the static BoxPresenter. That one turns the request's button bits
 * into standard buttons and the box's answer back into a MessageButton through one table,
 * buttonMap.
 */
#include "platform/MessagePresenter.h"

#include <QApplication>
#include <QMessageBox>

namespace platform {

namespace {

struct ButtonMap
{
    MessageButton button;
    QMessageBox::StandardButton standard;
};

constexpr ButtonMap buttonMap[] = {
    {MessageButton::Ok, QMessageBox::Ok},
    {MessageButton::Cancel, QMessageBox::Cancel},
    {MessageButton::Yes, QMessageBox::Yes},
    {MessageButton::No, QMessageBox::No},
};

QMessageBox::Icon iconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

class BoxPresenter : public MessagePresenter
{
public:
    MessageButton present(const MessageRequest &request) override
    {
        // Modal to the application's active window, as the boxes of the design are.
        QMessageBox box(
            iconOf(request.kind), request.caption, request.text, QMessageBox::NoButton, QApplication::activeWindow());
        // An empty set (0) becomes OkOnly, so the box has a button and the fallback below finds
        // Ok.
        const MessageButtons buttons = request.buttons ? request.buttons : OkOnly;
        for (const ButtonMap &m : buttonMap) {
            if (buttons & int(m.button))
                box.addButton(m.standard);
        }
        // Runs after the buttons are added, since QMessageBox takes as default only a button it
        // already holds; None matches no row.
        for (const ButtonMap &m : buttonMap) {
            if (m.button == request.defaultButton)
                box.setDefaultButton(m.standard);
        }
        const int answer = box.exec();
        for (const ButtonMap &m : buttonMap) {
            if (answer == m.standard)
                return m.button;
        }
        // Reached when the answer matches no row: for YesNo (0x4 | 0x8 = 0xC) Cancel's 0x2 is not
        // in the set, No's 0x8 is.
        for (MessageButton fallback : {MessageButton::Cancel, MessageButton::No, MessageButton::Ok}) {
            if (buttons & int(fallback))
                return fallback;
        }
        return MessageButton::None;
    }
};

BoxPresenter &boxPresenter()
{
    static BoxPresenter presenter;
    return presenter;
}

MessagePresenter *&currentPresenter()
{
    static MessagePresenter *presenter = nullptr;
    return presenter;
}

} // namespace

// Only the pointer is stored, so the presenter must outlive its installation.
MessagePresenter *SetMessagePresenter(MessagePresenter *presenter)
{
    MessagePresenter *previous = currentPresenter();
    currentPresenter() = presenter;
    return previous;
}

MessageButton PresentMessage(const MessageRequest &request)
{
    MessagePresenter *presenter = currentPresenter();
    return presenter ? presenter->present(request) : boxPresenter().present(request);
}

} // namespace platform
