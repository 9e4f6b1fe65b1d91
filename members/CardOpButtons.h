#pragma once

class QHBoxLayout;
class QPushButton;
class TfrmBaseFormStyle;

// The button row of the member card operations: "读卡[&C]" on the left, "确定[&O]" and
// "取消[&C]" on the right. None is a default button (Enter belongs to the boxes);
// Cancel closes the form with mrCancel. The form connects the other two itself.
struct CardOpButtons
{
    QPushButton *btnReadCard = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QHBoxLayout *row = nullptr;
};
CardOpButtons MakeCardOpButtons(TfrmBaseFormStyle *form);
