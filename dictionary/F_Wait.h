#pragma once

#include "foundation/BaseFormStyle.h"

class QLabel;

// The wait window shown while a workbook is written: borderless, 617 × 106, in the
// middle of the desktop, a red line of text. At most one exists at a time.
class TfrmF_Wait : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_Wait(QWidget *parent = nullptr);

    QLabel *lblInfo = nullptr;
};

// Creates the wait window when there is none (owned by the application), shows it,
// puts Text into its label when Text is not empty, and lets pending events run.
void ShowWaitForm(const QString &Text);
// Closes and frees the wait window when there is one, then lets pending events run.
void CloseWaitForm();
// The wait window, or null.
TfrmF_Wait *WaitForm();
