/*
 * Runs the shared tabbed checkout in its consumption kind, adding nothing.
 */
#include "payments/F_CostCash.h"

TfrmF_CostCash::TfrmF_CostCash(QWidget *parent)
    : TfrmCostCashTabs(CostCashKind::Consumption, parent)
{ }
