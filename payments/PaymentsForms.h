#pragma once

// Registers every form of the payment library under its class name, so that the
// counter screens open them by name, and hands the main window its SMS duties.
// Called once by app/main.cpp before the main window exists.
void RegisterPaymentsForms();
