#pragma once

#include "foundation/BaseFormStyle.h"

class QPushButton;
class QRadioButton;

// "数据初始化": the built-in administrator empties the database through PRO_CLEARDATA,
// either everything back to the initial state or only the members and the business
// documents (the choice it opens with). After a clearing the program ends at once.
class TfrmF_ClearData : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_ClearData(QWidget *parent = nullptr);

    QRadioButton *rdb1 = nullptr;
    QRadioButton *rdb2 = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    void btnOKClick();
};
