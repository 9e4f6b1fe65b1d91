#pragma once

// Registers every form of the member library under its class name, so that the sale,
// checkout and member screens open them by name. Called once by app/main.cpp before
// the main window exists.
void RegisterMembersForms();
