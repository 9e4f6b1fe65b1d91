#pragma once

// Registers every form of the shell under its class name, so that menus and other
// screens open them by name. Called once by app/main.cpp before the main window exists.
void RegisterShellForms();
