/*
 * Sets the starting caption, size and font, which derived constructors may replace.
 */
#include "foundation/BaseForm.h"

#include <QFont>

TfrmBaseForm::TfrmBaseForm(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("窗口"));
    resize(657, 412);
    setFont(QFont(QStringLiteral("宋体"), 9));
}
