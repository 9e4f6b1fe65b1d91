#pragma once

#include "foundation/BaseFormStyle.h"

class QPushButton;

namespace controls {
class GridView;
}

// "数据备份": the members with their stored-value and points balances, and the
// count-card balances, each exported to a workbook the user names.
class TfrmF_Backup : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_Backup(QWidget *parent = nullptr);

    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    controls::GridView *grdClient = nullptr; // module T_L_CLIENT
    controls::GridView *grdJC = nullptr; // module RPT_GOODSJC_DETAIL

    void btnOKClick();
};
