#pragma once

#include "platform/WindowMessages.h"

// The window messages of the main window under the names the program uses
// everywhere (values in platform/WindowMessages.h).
using platform::UM_CALLFORM;
using platform::UM_DIAL;
using platform::UM_MAINCMD;
using platform::UM_PLAYRECORD;
using platform::UM_RELOADOPT;
using platform::UM_SAVEPRINTTEMPLATE;
using platform::UM_SENDSMS;
using platform::UM_TERMINATE;
using platform::UM_USBCOMMAND;
using platform::WM_USER;
