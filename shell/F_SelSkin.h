#pragma once

#include "foundation/BaseFormStyle.h"

class QComboBox;
class QPushButton;

// "皮肤选择": the skins of AllSkins.skinres beside the program. Choosing one applies it at
// once; OK remembers it (Params and Config.ini [Version] SkinName, for the next start)
// and closes with 1; Cancel closes with 2 and writes nothing, the skin already applied
// staying on for this run.
class TfrmF_SelSkin : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_SelSkin(QWidget *parent = nullptr);

    QComboBox *cbxSkin = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    bool bShow = false; // false while the list is being filled

    void btnOKClick();
};
