#pragma once

#include <QString>

class QGridLayout;
class QLineEdit;
class QPushButton;
class QWidget;

// The parts the cloud sign-up and password-reset dialogs share: labelled boxes of at
// most 30 characters in a grid, and their buttons.

QLineEdit *AddCloudBox(QWidget *form, QGridLayout *grid, int row, const char *name, const char *label,
    const char *hint = "", bool masked = false);

// autoDefault off: Enter belongs to the boxes.
QPushButton *MakeCloudButton(QWidget *form, const char *name, const char *text);

// A check's warning titled "提示", then the focus to its box.
void RefuseBox(const char *text, QLineEdit *box);
