#include "members/AdjustmentRow.h"

#include "controls/NumberEdit.h"
#include "foundation/MoneyBoxes.h"
#include "foundation/MoneyRound.h"

void AdjustmentFigures::setCurrent(qint64 current)
{
    m_current = current;
    m_result = m_current + m_change;
}

void AdjustmentFigures::setCurrentKeepingResult(qint64 current)
{
    m_current = current;
    m_change = m_result - m_current;
}

bool AdjustmentFigures::setChange(qint64 change)
{
    if (change == m_change)
        return false;
    m_change = change;
    m_result = m_current + m_change;
    return true;
}

bool AdjustmentFigures::setResult(qint64 result)
{
    if (result == m_result)
        return false;
    m_result = result;
    m_change = m_result - m_current;
    return true;
}

QString AdjustmentFigures::text(qint64 figure) const
{
    return m_unit == Money ? FenToText(figure) : QString::number(figure);
}

qint64 AdjustmentFigures::parse(const QString &text) const
{
    Fen fen = 0;
    if (!TextToFen(text, &fen))
        return 0;
    // A whole-number box refuses the decimal point, so only whole figures reach here.
    return m_unit == Money ? fen : fen / 100;
}

double AdjustmentFigures::boxValue(qint64 figure) const
{
    return m_unit == Money ? FenToYuan(figure) : double(figure);
}

AdjustmentRow::AdjustmentRow(AdjustmentFigures::Unit unit, controls::NumberEdit *now, controls::NumberEdit *change,
    controls::NumberEdit *last, QObject *parent)
    : QObject(parent)
    , m_figures(unit)
    , m_now(now)
    , m_change(change)
    , m_last(last)
    , m_typed(change)
{
    for (controls::NumberEdit *box : {m_now, m_change, m_last}) {
        box->setIntegerOnly(unit == AdjustmentFigures::Whole);
        box->setValue(0.0);
    }
    m_now->setReadOnly(true);
    if (unit == AdjustmentFigures::Money) {
        GuardMoneyBox(m_change);
        GuardMoneyBox(m_last);
    }
    connect(m_change, &QLineEdit::textChanged, this, [this] { edited(m_change); });
    connect(m_last, &QLineEdit::textChanged, this, [this] { edited(m_last); });
}

void AdjustmentRow::setCurrent(qint64 current)
{
    // While the current figure was unread the operator's result was measured from nothing.
    if (m_unread && m_typed == m_last)
        m_figures.setCurrentKeepingResult(current);
    else
        m_figures.setCurrent(current);
    m_unread = false;
    show();
}

void AdjustmentRow::setCurrentKeepingResult(qint64 current)
{
    // After an unread figure the result shown was measured from nothing: a change the operator
    // typed stays his, as with setCurrent.
    if (m_unread && m_typed == m_change)
        m_figures.setCurrent(current);
    else
        m_figures.setCurrentKeepingResult(current);
    m_unread = false;
    show();
}

void AdjustmentRow::setUnread()
{
    m_figures.setCurrent(0);
    m_unread = true;
    show();
}

void AdjustmentRow::edited(controls::NumberEdit *box)
{
    if (m_syncing)
        return;
    // A money figure typed beyond the bound is not read: the box refuses it when left.
    if (m_figures.unit() == AdjustmentFigures::Money && TextBeyondMoneyLimit(box->text()))
        return;
    m_typed = box;
    const AdjustmentFigures before = m_figures;
    const qint64 figure = m_figures.parse(box->text());
    const bool changed = box == m_change ? m_figures.setChange(figure) : m_figures.setResult(figure);
    // A result or change beyond the bound refuses the figure that computes it.
    if (changed && m_figures.unit() == AdjustmentFigures::Money
        && !(FenFits(m_figures.change()) && FenFits(m_figures.result()))) {
        m_figures = before;
        show();
        ShowAmountOutOfRange();
        return;
    }
    if (changed)
        show();
}

bool AdjustmentRow::takeTyped()
{
    return TakeMoneyBoxes({m_change, m_last});
}

void AdjustmentRow::show()
{
    // The box being typed in keeps the operator's text; the others show the new figures, or
    // blank while they come from an unread current figure.
    m_syncing = true;
    const std::pair<controls::NumberEdit *, qint64> values[]
        = {{m_now, m_figures.current()}, {m_change, m_figures.change()}, {m_last, m_figures.result()}};
    for (const auto &[box, figure] : values) {
        const bool computed = box != m_typed;
        if (m_unread && computed)
            box->setValue(platform::Value::null());
        else if (m_figures.parse(box->text()) != figure || (computed && box->text().isEmpty()))
            box->setValue(m_figures.boxValue(figure));
    }
    m_syncing = false;
}
