#pragma once

#include "foundation/BaseFormStyle.h"

class QLineEdit;
class QPushButton;

// "保存搜索器": asks for the name of a saved search; Params FilterName holds it as typed
// after OK (result 1). A blank name is refused.
class TfrmF_SaveFilter : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_SaveFilter(QWidget *parent = nullptr);

    QLineEdit *edtName = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    void btnOKClick();
};
