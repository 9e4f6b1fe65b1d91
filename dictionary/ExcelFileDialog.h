#pragma once

#include <QString>

class QLineEdit;
class QWidget;

// The open dialog of the import forms (dlgOpenExcel): .xls and .xlsx files that exist,
// starting on the file named in the editor when it exists; a chosen file goes into the
// editor. The editor also gets the dialog as its ellipsis button.
void ChooseExcelFile(QWidget *parent, QLineEdit *edtFileName);
void AddExcelFileButton(QWidget *form, QLineEdit *edtFileName);
