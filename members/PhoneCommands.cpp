#include "members/PhoneCommands.h"

// The phone box's interface comes with the main window's phone box; a build without it
// has no phone box to command.
#if __has_include("platform/PhoneBoxDevice.h")
#include "platform/PhoneBoxDevice.h"
#define TESMAR_PHONE_BOX
#endif

#include <utility>

namespace {

PhoneCommandSender &installedSender()
{
    static PhoneCommandSender sender;
    return sender;
}

void sendToPhoneBox(int command)
{
#ifdef TESMAR_PHONE_BOX
    platform::PhoneBox().SendCmd(command);
#else
    (void)command;
#endif
}

} // namespace

void SendPhoneCommands(std::initializer_list<int> commands)
{
    const PhoneCommandSender &send = installedSender();
    for (int command : commands) {
        if (send)
            send(command);
        else
            sendToPhoneBox(command);
    }
}

PhoneCommandSender SetPhoneCommandSender(PhoneCommandSender sender)
{
    return std::exchange(installedSender(), std::move(sender));
}
