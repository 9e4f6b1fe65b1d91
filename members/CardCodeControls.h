#pragma once

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TfrmBaseFormStyle;
class QString;

// The controls both card dialogs share, made on the form with their design names:
// the code box with its label, "IC读卡", the hidden walk-in box "散客" with its
// 500 ms timer, OK and Cancel. Made connected: Cancel closes with mrCancel; ticking
// the walk-in box starts the timer (unticking does not stop it), and when the timer
// fires the form accepts the walk-in customer (Params T_L_CLIENT_ID "-1", bSanKe true)
// and closes with mrOk. Each form lays them out and connects OK and IC itself.
struct CardCodeControls
{
    QLabel *lblCODE = nullptr;
    QLineEdit *edtCODE = nullptr;
    QPushButton *btnIC = nullptr;
    QCheckBox *chkSK = nullptr;
    QTimer *tmrOK = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};

CardCodeControls MakeCardCodeControls(TfrmBaseFormStyle *form);

// The bottom row: the walk-in box on the left, OK and Cancel on the right.
QHBoxLayout *MakeCardButtonRow(const CardCodeControls &controls);

// Runs a card-state statement on QryPkg and shows why it refuses: a failed call (error
// box ReadFailMsg), no row ("卡号不存在，请重新输入！", the code box focused when
// focusWhenNoRow) or a non-empty MSG (shown word for word, the code box focused). True
// when the first row accepts; QryPkg then holds it.
bool RunCardCheck(const QString &sql, QLineEdit *edtCODE, bool focusWhenNoRow);

// What the walk-in timer does: the walk-in customer is accepted without a card check.
void AcceptWalkIn(TfrmBaseFormStyle *form);
