#pragma once

#include <QString>

class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;
class TfrmBaseFormStyle;

// The parts the cloud sign-up and password-reset dialogs share: labelled boxes of at
// most 30 characters in a grid, and their buttons.

QLineEdit *AddCloudBox(QWidget *form, QGridLayout *grid, int row, const char *name, const char *label,
    const char *hint = "", bool masked = false);

// autoDefault off: Enter belongs to the boxes.
QPushButton *MakeCloudButton(QWidget *form, const char *name, const char *text);

// A check's warning titled "提示", then the focus to its box.
void RefuseBox(const char *text, QLineEdit *box);

// The grid above a row of the OK and Cancel buttons (Cancel closes with 2), laid out on
// the form; the row's start is free for links.
struct CloudDialogButtons
{
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QHBoxLayout *row = nullptr;
};
CloudDialogButtons LayOutCloudDialog(TfrmBaseFormStyle *form, QGridLayout *grid, const char *okText);

// The common control set-up of a single-border dialog whose focus starts in first.
void FinishCloudDialog(TfrmBaseFormStyle *form, QWidget *first);
