/*
 * Asks for the bar step of a bar code cell. Execute shows the step of the selected cell and, on
 * OK, applies the entered one to the current cell through the report surface. Input is limited
 * twice: the event filter judges each key press, and the validator covers text that arrives
 * otherwise.
 */
#include "reports/BarCodeForm.h"

#include "reports/DesignDialogParts.h"
#include "reports/ParvelReport.h"
#include "reports/ReportCell.h"

#include <QEvent>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

bool BarCodeStepKeyAllowed(int key, const QString &text)
{
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return true;
    default:
        // Judged by the text, not the key code, so keypad digits pass too. Keys without text, such
        // as the arrows, are refused, and so are digits of other scripts.
        return text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9');
    }
}

TBarCodeFrm::TBarCodeFrm(QWidget *parent)
    : QDialog(parent)
{
    edtBarCodeStepHE = new QLineEdit(this);
    edtBarCodeStepHE->setObjectName(QStringLiteral("edtBarCodeStepHE"));
    // Pasted text passes no key filter: the validator keeps it to a whole number that fits.
    edtBarCodeStepHE->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), edtBarCodeStepHE));
    edtBarCodeStepHE->installEventFilter(this);
    auto *note = new QLabel(QStringLiteral("注：步长为条与条之间的距离"), this);
    note->setObjectName(QStringLiteral("lblNote"));
    note->setStyleSheet(QStringLiteral("color: red"));
    auto *row = new QHBoxLayout;
    row->addWidget(edtBarCodeStepHE);
    row->addWidget(new QLabel(QStringLiteral("毫米"), this));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("步长"), row);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    AddOkCancelRow(this, layout);
    SetupDesignDialog(this, QStringLiteral("条形码设置"));
}

bool TBarCodeFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtBarCodeStepHE && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Returning true swallows the key press before the edit sees it.
        if (!BarCodeStepKeyAllowed(key->key(), key->text()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TBarCodeFrm::setStep(int step)
{
    // A cell whose step is 0 opens showing 1, so OK without typing applies 1.
    edtBarCodeStepHE->setText(QString::number(step == 0 ? 1 : step));
}

QString TBarCodeFrm::stepText() const
{
    return edtBarCodeStepHE->text().trimmed();
}

bool TBarCodeFrm::Execute(TParvelReport &surface, TReportCell &current, const TReportCell &selected, QWidget *parent)
{
    TBarCodeFrm dialog(parent);
    dialog.setStep(selected.BarCodeStep());
    // The validator accepts an empty edit, so that case is caught here.
    if (dialog.exec() != QDialog::Accepted || dialog.stepText().isEmpty())
        return false;
    // Typed or pasted text has at most nine digits, so the largest value, 999999999, fits an int.
    surface.SetIsBarCode(&current, dialog.stepText().toInt());
    return true;
}
