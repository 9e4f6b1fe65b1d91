#pragma once

#include "foundation/BaseFormStyle.h"
#include "members/MemberStep.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// "更换店面": moves a member to another shop of the chain through PRO_SAVECHANGESHOP.
// Params ChangeShopClientID names a member chosen beforehand; ModalResult 1 after a
// saved move. Nothing is printed and no notice is sent.
class TfrmF_ChangeShop : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_ChangeShop(QWidget *parent = nullptr);
    ~TfrmF_ChangeShop() override;

    MemberStep member;

    QLineEdit *edtOLD = nullptr;
    QComboBox *cbxNEW = nullptr;
    QLineEdit *edtREMARK = nullptr;
    QPushButton *btnReadCard = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    void btnReadCardClick();
    void btnOKClick();

    void FormClose(QObject *sender, bool &freeOnClose) override;

private:
    void buildControls();
    void showMember();
};
