#pragma once

#include <QSize>
#include <QStringList>

class QWidget;

// The smallest screen a shop runs the program on, and the largest minimum size a window may
// ask for on it, so that it fits with a window manager's frame and task bar.
inline constexpr QSize ShopScreenSize {1024, 768};
inline constexpr QSize LargestMinimumSize {1000, 720};
// A wide screen of an office desk, beside the shop's screen on its right.
inline constexpr QSize WideScreenSize {1920, 1080};

// Makes the headless platform of this test program show one screen of the shop's size, the
// primary one, with a wide screen beside it that a window reaches only when put there. It
// must run before the application object is made (from a static initialiser); under another
// platform (a screenshot run under xcb) it does nothing.
void UseShopScreen();

// What of a shown window does not fit the shop's screen, a line each: the window's frame
// beyond the screen's available area (unless maximised), a minimum size beyond
// LargestMinimumSize and, with texts, a label or button (shown, with text) with less room
// than its text needs or reaching out of the widget it sits on. Empty when all fits.
QStringList ShopScreenFaults(QWidget *window, bool texts = true);
