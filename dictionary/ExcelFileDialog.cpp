/*
 * Lets the user pick an existing workbook for a line edit; the editor's text is both the starting
 * point of the dialog and the place for its result, so a cancelled dialog leaves it unchanged.
 */
#include "dictionary/ExcelFileDialog.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QStyle>

void ChooseExcelFile(QWidget *parent, QLineEdit *edtFileName)
{
    QFileDialog dlgOpenExcel(parent);
    dlgOpenExcel.setObjectName(QStringLiteral("dlgOpenExcel"));
    dlgOpenExcel.setOption(QFileDialog::DontUseNativeDialog);
    dlgOpenExcel.setFileMode(QFileDialog::ExistingFile);
    dlgOpenExcel.setNameFilter(QStringLiteral("EXCEL文件(*.xls *.xlsx)"));
    const QFileInfo current(edtFileName->text());
    // An empty or outdated path is no file: the dialog then opens without a preset folder or
    // selection.
    if (current.isFile()) {
        dlgOpenExcel.setDirectory(current.absolutePath());
        dlgOpenExcel.selectFile(current.absoluteFilePath());
    }
    if (dlgOpenExcel.exec() == QDialog::Accepted && !dlgOpenExcel.selectedFiles().isEmpty())
        edtFileName->setText(dlgOpenExcel.selectedFiles().constFirst());
}

void AddExcelFileButton(QWidget *form, QLineEdit *edtFileName)
{
    QAction *ellipsis
        = edtFileName->addAction(form->style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    ellipsis->setText(QStringLiteral("..."));
    QObject::connect(ellipsis, &QAction::triggered, form, [form, edtFileName] { ChooseExcelFile(form, edtFileName); });
}
