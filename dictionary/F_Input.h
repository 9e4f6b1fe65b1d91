#pragma once

#include "foundation/BaseFormStyle.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace controls {
class NumberEdit;
}

// Asks for one value under the caller's caption (Params Caption) and label (Lbl): a text,
// or with bNumber a number (bInteger: whole numbers only). Params Text is the starting
// value and, after OK, the entered one: the text as typed, a 64-bit integer or a double.
// MustInput refuses a blank text or a zero number; Cancel leaves Text as it was.
class TfrmF_Input : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_Input(QWidget *parent = nullptr);

    QWidget *pnl1 = nullptr;
    QWidget *pnlv = nullptr;
    QLabel *lblInput = nullptr;
    QLineEdit *edtInput = nullptr;
    controls::NumberEdit *edtInput1 = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

    void btnOkClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_number = false;
    bool m_integer = false;
    bool m_mustInput = false;
};
