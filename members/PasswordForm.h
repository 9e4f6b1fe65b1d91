#pragma once

#include <QString>

class QFormLayout;
class QLineEdit;
class QPushButton;
class TfrmBaseFormStyle;

// The layout the member password dialogs share: rows of labelled boxes above a
// right-aligned OK / Cancel pair. Cancel closes with mrCancel.
struct PasswordFormParts
{
    QFormLayout *rows = nullptr;
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
};

PasswordFormParts MakePasswordForm(TfrmBaseFormStyle *form, const QString &okText, const QString &cancelText);

// A box echoing "*", named and added as a row with its label.
QLineEdit *AddPasswordRow(PasswordFormParts &parts, const QString &name, const QString &label);

// The member password comparison of the counter dialogs: letter case ignored.
bool SamePasswordIgnoringCase(const QString &stored, const QString &typed);
