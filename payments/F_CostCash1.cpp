/*
 * Runs the shared tabbed checkout in its charge kind, adding nothing.
 */
#include "payments/F_CostCash1.h"

TfrmF_CostCash1::TfrmF_CostCash1(QWidget *parent)
    : TfrmCostCashTabs(CostCashKind::Charge, parent)
{ }
