#include "members/PhoneCommands.h"

#include <utility>

namespace {

PhoneCommandSender &currentSender()
{
    static PhoneCommandSender sender;
    return sender;
}

} // namespace

void SendPhoneCommands(std::initializer_list<int> commands)
{
    const PhoneCommandSender &send = currentSender();
    if (!send)
        return;
    for (int command : commands)
        send(command);
}

PhoneCommandSender SetPhoneCommandSender(PhoneCommandSender sender)
{
    return std::exchange(currentSender(), std::move(sender));
}
