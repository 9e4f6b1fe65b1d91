#pragma once

#include "foundation/BaseFormStyle.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The statements that store a print template: for a new one (id empty) an insert with
// newId, otherwise an update of the name and the default flag. A default template first
// clears the flag on every other template of its module. All of it goes as one batch in
// one transaction, so that a failure leaves the old default in place.
QString PrintTemplateSaveBatch(const QString &id, const QString &newId, const QString &modCaption,
    const QString &modValue, const QString &name, bool isDefault);

// "打印样式": name, module and default flag of one print template. Reads Params
// PrintSetID (empty: a new template).
class TfrmF_PrintSetEdit : public TfrmBaseFormStyle
{
    Q_OBJECT
public:
    explicit TfrmF_PrintSetEdit(QWidget *parent = nullptr);

    QString PrintSetID;

    QLabel *Lb1 = nullptr;
    QComboBox *cbxMod = nullptr;
    QLabel *lbl2 = nullptr;
    QLineEdit *edtName = nullptr;
    QCheckBox *chkBDEFAULT = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    void SetCbxValue();
    void btnOKClick();
};
