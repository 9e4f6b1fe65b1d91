#include "controls/ToolBarButtons.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace controls {

QToolButton *AddBarButton(QToolBar *bar, const char *name, const char *caption, QAction *before)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(QLatin1String(name));
    button->setText(QString::fromUtf8(caption));
    // A widget on a tool bar does not follow the bar's style by itself.
    button->setToolButtonStyle(bar->toolButtonStyle());
    button->setAutoRaise(true);
    if (before)
        bar->insertWidget(before, button);
    else
        bar->addWidget(button);
    return button;
}

QAction *AddMenuItem(QMenu *menu, const char *name, const char *caption)
{
    QAction *action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(QLatin1String(name));
    return action;
}

} // namespace controls
