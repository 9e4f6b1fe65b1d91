#include "foundation/MoneyBoxes.h"

#include "controls/NumberEdit.h"
#include "foundation/MessageBoxes.h"
#include "foundation/MoneyRound.h"

#include <QEvent>
#include <QLineEdit>
#include <QVariant>

namespace {

const char *const RefusedProperty = "moneyRefused";

// A refusal on leaving the box (a click on OK takes the focus first) also stops the press
// that follows it, once: the press would otherwise go on with the value kept, which the
// operator never meant to send. Typing into the box again forgets it.
void markRefused(QLineEdit *box, bool refused)
{
    box->setProperty(RefusedProperty, refused);
}

bool takeRefusal(QLineEdit *box)
{
    if (!box->property(RefusedProperty).toBool())
        return false;
    markRefused(box, false);
    return true;
}

// The guard of a plain line box lives as its child, so that it goes with the box. It keeps
// the text the box had when the operator entered it (or as the window last set it), which
// the box shows again after a refusal.
class MoneyLineGuard : public QObject
{
public:
    explicit MoneyLineGuard(QLineEdit *box)
        : QObject(box)
        , m_box(box)
        , m_kept(box->text())
    {
        setObjectName(QStringLiteral("MoneyLineGuard"));
        box->installEventFilter(this);
        connect(box, &QLineEdit::editingFinished, this, [this] {
            if (!refuse())
                markRefused(m_box, true);
        });
        connect(box, &QLineEdit::textEdited, this, [this] { markRefused(m_box, false); });
        connect(box, &QLineEdit::textChanged, this, [this](const QString &text) {
            if (!m_box->hasFocus() && !TextBeyondMoneyLimit(text))
                m_kept = text;
        });
    }

    // False when the box holds a figure beyond the bound: it shows its value again.
    bool refuse()
    {
        if (!TextBeyondMoneyLimit(m_box->text()))
            return true;
        m_box->setText(m_kept);
        ShowAmountOutOfRange();
        return false;
    }

    bool take() { return !takeRefusal(m_box) && refuse(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_box && event->type() == QEvent::FocusIn)
            m_kept = m_box->text();
        return QObject::eventFilter(watched, event);
    }

private:
    QLineEdit *m_box;
    QString m_kept;
};

} // namespace

void ShowAmountOutOfRange()
{
    ShowWarn(AmountOutOfRangeMsg, TipCaption);
}

void GuardMoneyBox(controls::NumberEdit *box)
{
    box->setRefusal(&TextBeyondMoneyLimit);
    QObject::connect(box, &controls::NumberEdit::refused, box, [box] {
        markRefused(box, true);
        ShowAmountOutOfRange();
    });
    QObject::connect(box, &QLineEdit::textEdited, box, [box] { markRefused(box, false); });
}

bool TakeMoneyBoxes(std::initializer_list<controls::NumberEdit *> boxes)
{
    for (controls::NumberEdit *box : boxes) {
        if (!box)
            continue;
        // Refused on leaving it just now, or now: either way this press stops here.
        if (takeRefusal(box) || !box->takeTyped()) {
            markRefused(box, false);
            box->setFocus();
            return false;
        }
    }
    return true;
}

void GuardMoneyLine(QLineEdit *box)
{
    new MoneyLineGuard(box);
}

bool TakeMoneyLine(QLineEdit *box)
{
    QObject *guard
        = box ? box->findChild<QObject *>(QStringLiteral("MoneyLineGuard"), Qt::FindDirectChildrenOnly) : nullptr;
    return !guard || static_cast<MoneyLineGuard *>(guard)->take();
}
