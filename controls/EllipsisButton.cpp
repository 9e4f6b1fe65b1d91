/*
 * Keeps a small button at the right edge inside its parent editor by watching the editor's resize
 * and show events.
 */
#include "controls/EllipsisButton.h"

#include <QEvent>

namespace controls {

EllipsisButton::EllipsisButton(QWidget *editor)
    : QToolButton(editor)
{
    setObjectName(QStringLiteral("ellipsis"));
    setText(QStringLiteral("…"));
    QFont f = font();
    f.setBold(true);
    setFont(f);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    editor->installEventFilter(this);
    align();
}

void EllipsisButton::align()
{
    QWidget *editor = parentWidget();
    // An editor 100 wide and 24 high gives a side of 22 at x 77; the minimum of 1 covers editors
    // too low for a button.
    const int side = qMax(1, editor->height() - 2);
    setGeometry(editor->width() - side - 1, 1, side, side);
}

bool EllipsisButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        align();
    return QToolButton::eventFilter(watched, event);
}

} // namespace controls
