/*
 * Keeps an ellipsis button inside a lookup combo box and passes its clicks to the assigned
 * handler. Each resize places the button again and then renews the text margin, which depends on
 * the editor's height.
 */
#include "dictionary/MycxDBLookupEdit.h"

#include "controls/EllipsisButton.h"

#include <QLineEdit>
#include <QResizeEvent>

TMycxDBLookupEdit::TMycxDBLookupEdit(QWidget *AOwner)
    : controls::LookupComboBox(AOwner)
{
    // The ellipsis button stands in for the drop-down arrow, which the combo then never shows.
    setButtonVisible(true);
    setStyleSheet(QStringLiteral("QComboBox::drop-down { width: 0px; border: none; }"));
    connect(this, &controls::LookupComboBox::buttonClicked, this, [this] { SelfClick(this); });
    AlignButton();
}

void TMycxDBLookupEdit::SelfClick(QObject *)
{
    if (FOnButtonClick)
        FOnButtonClick(this);
}

QString TMycxDBLookupEdit::GetHint() const
{
    return buttonHint();
}

void TMycxDBLookupEdit::SetHint(const QString &Value)
{
    setButtonHint(Value);
    // The hint holds a module name meant for the program, so the tooltip is emptied after each
    // change.
    if (button())
        button()->setToolTip(QString());
}

void TMycxDBLookupEdit::SetEditMargins()
{
    // QComboBox has a line edit only while it is editable.
    if (lineEdit())
        lineEdit()->setTextMargins(0, 0, height() + 2, 0);
}

void TMycxDBLookupEdit::AlignButton()
{
    if (button())
        button()->align();
    update();
}

void TMycxDBLookupEdit::resizeEvent(QResizeEvent *event)
{
    controls::LookupComboBox::resizeEvent(event);
    AlignButton();
    SetEditMargins();
}
