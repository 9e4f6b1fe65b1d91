#pragma once

#include <functional>
#include <initializer_list>

// The phone box's line commands that the call windows send themselves: command 0
// answers the ringing call, commands 1 then 12 hang up. Everything else the phone box
// does (dialling, recording) is the main window's.
inline constexpr int PhoneCmdAnswer = 0;
inline constexpr int PhoneCmdHangup = 1;
inline constexpr int PhoneCmdHangupEnd = 12;

// Sends the commands in order, each without data, to the installed sender, else to the
// phone box the main window opened (nowhere when the program has no phone box).
void SendPhoneCommands(std::initializer_list<int> commands);

// Puts a sender in place of the phone box, or goes back to it for an empty one. Answers
// the sender installed before.
using PhoneCommandSender = std::function<void(int command)>;
PhoneCommandSender SetPhoneCommandSender(PhoneCommandSender sender);
