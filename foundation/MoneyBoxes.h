#pragma once

#include <QString>

#include <initializer_list>

class QLineEdit;

namespace controls {
class NumberEdit;
}

// The money boxes of the counter windows refuse a figure beyond MoneyLimitFen where it is
// typed: when the box is left, Enter is pressed in it or a command reads it, the box shows
// "金额超出允许范围！" and keeps its value. Until then the box reads as that value. A refusal
// on leaving the box also stops the next command that reads it (the click on OK that took
// the focus away), unless the box is typed into again.

// A number box holding money.
void GuardMoneyBox(controls::NumberEdit *box);
// Takes what is typed into each box (controls::NumberEdit::takeTyped); false at the first
// one refused, whose box was shown.
bool TakeMoneyBoxes(std::initializer_list<controls::NumberEdit *> boxes);

// A plain line box holding money: after a refusal it shows again the text it had when the
// operator entered it (a box the window fills keeps what the window last set).
void GuardMoneyLine(QLineEdit *box);
// The same check as leaving the box, for a command that reads it: false when refused.
bool TakeMoneyLine(QLineEdit *box);

// The refusal box of a figure beyond the bound, typed or computed.
void ShowAmountOutOfRange();
