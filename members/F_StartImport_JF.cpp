/*
 * Sets the shared workbook import form up for opening points.
 */
#include "members/F_StartImport_JF.h"

TfrmF_StartImport_JF::TfrmF_StartImport_JF(QWidget *parent)
    : TfrmStartImport(OpeningKind::Points, "期初积分导入", "frmF_StartImport_JF", parent)
{ }
