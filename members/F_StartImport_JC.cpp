/*
 * Sets the shared workbook import form up for opening count balances.
 */
#include "members/F_StartImport_JC.h"

TfrmF_StartImport_JC::TfrmF_StartImport_JC(QWidget *parent)
    : TfrmStartImport(OpeningKind::Count, "期初计次余额导入", "frmF_StartImport_JC", parent)
{ }
