#pragma once

class QAction;
class QMenu;
class QToolBar;
class QToolButton;

namespace controls {

// A flat button at the end of a tool bar, drawn in the bar's button style. The object
// name lets rights, tests and the bar's hide-and-show find it; the caption is UTF-8 and
// may carry its "&" key. With before, the button goes in front of that item instead.
QToolButton *AddBarButton(QToolBar *bar, const char *name, const char *caption, QAction *before = nullptr);

// A named entry at the end of a drop-down menu (UTF-8 caption).
QAction *AddMenuItem(QMenu *menu, const char *name, const char *caption);

} // namespace controls
