/*
 * Switches input widgets between read-only and editable, steered by dynamic properties kept on the
 * widgets themselves. Editors with a read-only state of their own have it set directly; combo
 * boxes and checkable buttons get a property and an event filter that looks it up at each event.
 * The switch for a whole form, the switch for one editor and the marking of lookup combos all end
 * in applyReadOnly, and lookup combos stay locked on each of these paths.
 */
#include "foundation/ReadOnlyControls.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>

namespace {

// Set once the guard below watches a widget, so that switching again adds no second one.
constexpr char GuardedProperty[] = "readOnlyGuarded";

// Swallows the input that would change a check box or a combo box while its read-only
// mark is set; Tab and Shift+Tab still move the focus on.
class ReadOnlyGuard : public QObject
{
public:
    explicit ReadOnlyGuard(QWidget *widget)
        : QObject(widget)
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter stays installed when the widget becomes editable again; clearing the property
        // is enough to let input through.
        if (!watched->property(ReadOnlyProperty).toBool())
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            // Returning true ends the event here, so the widget never sees it.
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            return key != Qt::Key_Tab && key != Qt::Key_Backtab;
        }
        // Painting, focus changes and the rest must pass, or the widget would no longer draw or
        // take the focus.
        default:
            return false;
        }
    }
};

void guard(QWidget *widget, bool readOnly)
{
    widget->setProperty(ReadOnlyProperty, readOnly);
    if (!widget->property(GuardedProperty).toBool()) {
        widget->setProperty(GuardedProperty, true);
        // The widget is the filter's parent and deletes it along with itself.
        widget->installEventFilter(new ReadOnlyGuard(widget));
    }
}

bool isLookupCombo(const QWidget *widget)
{
    return widget->property(LookupComboProperty).toBool();
}

void applyReadOnly(QWidget *widget, bool readOnly)
{
    if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        edit->setReadOnly(readOnly);
    } else if (auto *text = qobject_cast<QTextEdit *>(widget)) {
        text->setReadOnly(readOnly);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
        plain->setReadOnly(readOnly);
    } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(widget)) {
        // Spin boxes, double spin boxes and the date, time and date-time edits.
        spin->setReadOnly(readOnly);
    } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        const bool locked = readOnly || isLookupCombo(combo);
        guard(combo, locked);
        // The filter sits on the combo alone, so events delivered to the inner line edit of an
        // editable combo bypass it; the line edit's own flag blocks changes there.
        if (combo->lineEdit())
            combo->lineEdit()->setReadOnly(locked);
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget); button && button->isCheckable()) {
        // Buttons that are not checkable hold no value and are left working.
        guard(button, readOnly);
    }
}

} // namespace

void SetDataField(QWidget *editor, const QString &fieldName)
{
    if (editor)
        editor->setProperty(DataFieldProperty, fieldName);
}

// An empty answer, for null or an unmarked widget, is what SetControlsReadOnly takes as "not a
// data editor".
QString DataFieldOf(const QWidget *editor)
{
    return editor ? editor->property(DataFieldProperty).toString() : QString();
}

void MarkLookupCombo(QWidget *combo)
{
    if (!combo)
        return;
    combo->setProperty(LookupComboProperty, true);
    // Read-only from the start, not only after the first switch of its window.
    applyReadOnly(combo, true);
}

void SetControlsReadOnly(QWidget *form, bool readOnly)
{
    if (!form)
        return;
    // The search is recursive, so editors inside nested panels are found. It also returns the
    // inner line edits of combo and spin boxes, which are passed over unless they carry a mark of
    // their own.
    const QList<QWidget *> widgets = form->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // Tested before the data field, so a lookup combo is locked even without a column and even
        // when the form becomes editable.
        if (isLookupCombo(widget))
            applyReadOnly(widget, true);
        else if (!DataFieldOf(widget).isEmpty())
            applyReadOnly(widget, readOnly);
    }
}

void SetControlReadOnly(QWidget *editor, bool readOnly)
{
    if (editor)
        applyReadOnly(editor, readOnly || isLookupCombo(editor));
}

bool IsControlReadOnly(const QWidget *editor)
{
    if (!editor)
        return false;
    if (auto *edit = qobject_cast<const QLineEdit *>(editor))
        return edit->isReadOnly();
    if (auto *text = qobject_cast<const QTextEdit *>(editor))
        return text->isReadOnly();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(editor))
        return plain->isReadOnly();
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(editor))
        return spin->isReadOnly();
    // Combo boxes and checkable buttons end here. A property that was never set reads as false, so
    // one not yet switched counts as editable.
    return editor->property(ReadOnlyProperty).toBool();
}
