#pragma once

#include <QDialog>

class QLineEdit;
class TParvelReport;
class TReportCell;

// "条形码设置": the bar step in millimetres. The edit takes the digits 0 to 9, Backspace,
// Enter and Esc only; every other key is dropped.
class TBarCodeFrm : public QDialog
{
public:
    explicit TBarCodeFrm(QWidget *parent = nullptr);

    // "1" for a step of 0.
    void setStep(int step);
    // Empty when nothing is entered.
    QString stepText() const;

    // Fills from the selected cell; OK makes the current cell a bar code with the step
    // (an empty step changes nothing). True when applied.
    static bool Execute(TParvelReport &surface, TReportCell &current, const TReportCell &selected, QWidget *parent);

    QLineEdit *edtBarCodeStepHE = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Whether the step edit takes the key (the digits, Backspace, Enter, Esc).
bool BarCodeStepKeyAllowed(int key, const QString &text);
