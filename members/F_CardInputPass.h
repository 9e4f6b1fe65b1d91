#pragma once

#include "foundation/BaseFormStyle.h"
#include "members/CardCodeControls.h"

// "请刷卡" with the member's password: one call of PRO_CHECKCARD finds the member for
// the code, checks the card for Params ModalType and gives the stored password, which
// is compared here in memory (exactly, letter case counting). A member who still has
// the initial password (option ClientPass) needs none. Params T_L_CLIENT_ID is emptied
// at creation and holds the member as soon as the card is accepted; ModalResult 1 once
// the password (or the walk-in customer) is accepted.
class TfrmF_CardInputPass : public TfrmBaseFormStyle, public CardCodeControls
{
    Q_OBJECT

public:
    explicit TfrmF_CardInputPass(QWidget *parent = nullptr);

    // The code box, IC button, walk-in box and timer, OK and Cancel: CardCodeControls.
    QLineEdit *edtPassword = nullptr;
    QLabel *lblInfo = nullptr;

    void btnOKClick();
    void btnICClick();
};
