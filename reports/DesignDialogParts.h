#pragma once

#include <QString>

class QBoxLayout;
class QDialog;
class QPushButton;
class QSpinBox;
class QWidget;

// Building blocks the designer's small dialogs share.

// Caption, a single border and the dialog's frame; call once its controls are laid out.
void SetupDesignDialog(QDialog *dialog, const QString &caption);
// A spin box named name, kept within [min, max].
QSpinBox *DesignSpin(QWidget *parent, const char *name, int min, int max, int value);
// A row with "确定" (accepts) and "取消" (rejects), named btnOK and btnCancel.
void AddOkCancelRow(QDialog *dialog, QBoxLayout *layout, QPushButton **ok = nullptr, QPushButton **cancel = nullptr);
