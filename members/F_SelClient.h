#pragma once

#include "foundation/BaseFormStyle.h"

class DBPkg;
class QPushButton;

namespace controls {
class GridView;
}

// "选择会员": the members matching Params TmpCode, one to choose. OK (button, double
// click or Enter in the grid) puts the focused row's ID into Params SelClientID and
// closes with 1.
class TfrmF_SelClient : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_SelClient(QWidget *parent = nullptr);
    ~TfrmF_SelClient() override;

    DBPkg *pData = nullptr;
    QString CODE;
    controls::GridView *grdData = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    void btnOKClick();
    void FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift) override;
};
