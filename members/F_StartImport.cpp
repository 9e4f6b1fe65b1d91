/*
 * Sets the shared workbook import form up for opening stored-value balances.
 */
#include "members/F_StartImport.h"

TfrmF_StartImport::TfrmF_StartImport(QWidget *parent)
    : TfrmStartImport(OpeningKind::Amount, "期初余额导入", "frmF_StartImport", parent)
{ }
