#pragma once

#include <QToolButton>

namespace controls {

// The small "…" button of the button and lookup editors: a child of its editor, kept
// square (side = the editor's height - 2) and 1 pixel from its top and right edges
// whenever the editor is resized.
class EllipsisButton : public QToolButton
{
    Q_OBJECT
public:
    explicit EllipsisButton(QWidget *editor);
    void align();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace controls
