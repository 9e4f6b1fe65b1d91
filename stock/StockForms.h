#pragma once

// Registers every form of the stock library under its class name, so that the main
// window's menu rows open them by name. Called once by app/main.cpp before the main
// window exists.
void RegisterStockForms();
