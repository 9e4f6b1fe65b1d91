#pragma once

#include "foundation/BaseFormStyle.h"

class QCheckBox;
class QPushButton;

namespace controls {
class ButtonEdit;
}

// "更换业务员": change or clear the salesman of an open visit. Starts with Params
// T_L_YEWUYUAN_NAME as the text and T_L_YEWUYUAN_ID as the box's key; OK writes both
// back with ModalResult 1, so a cleared salesman goes back as two empty texts.
class TfrmF_ChangeYeWuYuan : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_ChangeYeWuYuan(QWidget *parent = nullptr);

    controls::ButtonEdit *edtT_L_YEWUYUAN = nullptr;
    QCheckBox *chkClear = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    void chkClearClick();
    void btnOKClick();
};
