#pragma once

#include "controls/LookupComboBox.h"

#include <functional>

// The lookup editor of the generated edit forms: a data-bound lookup combo box whose
// drop-down arrow is replaced by a small "…" button of its own. The combo never drops
// its list down; the button raises OnButtonClick, and the form opens its lookup dialog
// for the module kept in the button's hint.
class TMycxDBLookupEdit : public controls::LookupComboBox
{
    Q_OBJECT

public:
    using ButtonHandler = std::function<void(TMycxDBLookupEdit *sender)>;

    explicit TMycxDBLookupEdit(QWidget *AOwner = nullptr);

    // Raises the button handler with this editor as sender, when one is assigned.
    void SelfClick(QObject *Sender = nullptr);
    void setOnButtonClick(ButtonHandler handler) { FOnButtonClick = std::move(handler); }
    bool hasOnButtonClick() const { return bool(FOnButtonClick); }

    // The button's hint: the lookup module. It is never shown as a tooltip.
    QString GetHint() const;
    void SetHint(const QString &Value);

    // Typed text never runs under the button: the right text margin is the editor's
    // height + 2 pixels.
    virtual void SetEditMargins();
    // The button as a square of side (height - 2), 1 pixel from the top and right edges.
    virtual void AlignButton();

    controls::EllipsisButton *FBtnControl() const { return button(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ButtonHandler FOnButtonClick;
};
