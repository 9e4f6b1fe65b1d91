#pragma once

#include <QString>

namespace platform {

// Every message box and question of the program goes through one presenter:
// QMessageBox in the program, a recorder in tests.
enum class MessageKind { Information, Warning, Error, Question };

enum class MessageButton { None = 0, Ok = 0x1, Cancel = 0x2, Yes = 0x4, No = 0x8 };

// A set of MessageButton values.
using MessageButtons = int;
inline constexpr MessageButtons OkOnly = int(MessageButton::Ok);
inline constexpr MessageButtons OkCancel = int(MessageButton::Ok) | int(MessageButton::Cancel);
inline constexpr MessageButtons YesNo = int(MessageButton::Yes) | int(MessageButton::No);

struct MessageRequest
{
    MessageKind kind = MessageKind::Information;
    QString caption;
    QString text;
    MessageButtons buttons = OkOnly;
    // The button that Enter presses; None means the first of the set.
    MessageButton defaultButton = MessageButton::None;
};

class MessagePresenter
{
public:
    virtual ~MessagePresenter() = default;
    // Shows the request modally and answers the button pressed; a box closed without
    // a button answers Cancel, No or Ok, whichever the set holds first.
    virtual MessageButton present(const MessageRequest &request) = 0;
};

// Installs a presenter (null restores the QMessageBox one) and returns the previous
// one (null when that was the QMessageBox one). The caller keeps ownership.
MessagePresenter *SetMessagePresenter(MessagePresenter *presenter);

MessageButton PresentMessage(const MessageRequest &request);

} // namespace platform
