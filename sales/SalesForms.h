#pragma once

// Registers every form of the sales library under its class name, so that the main
// window, the member record and the counter screens open them by name. Called once by
// app/main.cpp before the main window exists.
void RegisterSalesForms();
