#pragma once

// Hands the main window its SMS duties (the single SMS of UM_SENDSMS and the balance
// warning after sign-in); run once at start-up, before the main window exists.
void InstallSmsHooks();
