#pragma once

#include "foundation/BaseFormStyle.h"
#include "members/MemberStep.h"
#include "payments/KeptBill.h"

class DBPkg;
class QCheckBox;
class QLineEdit;
class QPushButton;

namespace controls {
class GridView;
class NumberEdit;
} // namespace controls

// "会员退卡": closes a member's card. Shows the member and his remaining count balances,
// proposes to refund the stored value and the card deposit (paid out in cash, no
// checkout) and calls PRO_SAVERETURNCARD. Params BackClientID names a member chosen
// beforehand; ModalResult 1 after a saved return.
class TfrmF_T_L_BACK : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_T_L_BACK(QWidget *parent = nullptr);
    ~TfrmF_T_L_BACK() override;

    MemberStep member;
    // Remaining count balances of the member (grid module T_L_LAST_JC).
    DBPkg *pDataJC = nullptr;

    controls::GridView *grdJC = nullptr;
    controls::NumberEdit *edtBACK = nullptr;
    QCheckBox *chkYAJIN = nullptr;
    controls::NumberEdit *edtYAJIN = nullptr;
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
    void showDeposit();
    void afterSave(const QString &billId, const QString &cardNo);

    // The member's deposit (column YAJIN, whole yuan), put into edtYAJIN while ticked.
    int m_deposit = 0;
    KeptBill m_kept {this, {QStringLiteral("select * from VIW_PRINT_BACK where ID=")}};
};
