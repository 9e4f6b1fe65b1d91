#pragma once

#include "foundation/BaseFormStyle.h"
#include "members/F_ChargeRules.h"
#include "members/MemberStep.h"
#include "payments/KeptBill.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace controls {
class NumberEdit;
}

// "会员储值充值": credits money to a member's stored value. The operator reads the
// member, types what he pays, sees the gift of the charge rules (and may change the gift
// or the credited total), collects the payment through the checkout and the charge is
// saved by PRO_SAVECHARGEAMT, which changes the balance. Params ChargeClientID names a
// member chosen beforehand; ModalResult 1 after a saved charge.
class TfrmF_Charge : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_Charge(QWidget *parent = nullptr);
    ~TfrmF_Charge() override;

    // The member, his panel, the salesman and the receipt.
    MemberStep member;

    QGroupBox *pnlgrp2 = nullptr;
    controls::NumberEdit *edtActualAmt = nullptr;
    controls::NumberEdit *edtGiftAMT = nullptr;
    controls::NumberEdit *edtChargeAMT = nullptr;
    QLineEdit *edtRemark = nullptr;
    QLabel *lblYEWUYUAN = nullptr;
    QPushButton *btnReadCard = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnSelYeWuYuan = nullptr;

    const ChargeAmounts &amounts() const { return m_amounts; }

    void btnReadCardClick();
    void btnOKClick();
    void btnSelYeWuYuanClick();

    void FormClose(QObject *sender, bool &freeOnClose) override;
    void FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    void boxEdited(controls::NumberEdit *box);
    void showAmounts();
    bool passesChecks();
    void save(const CheckoutResult &result, const KeptBillFace &face);
    void afterSave(const QString &billId);

    ChargeAmounts m_amounts;
    bool m_syncing = false;
    KeptBill m_kept {this, {QStringLiteral("select * from VIW_PRINT_CHARGE where ID="), true}};
};
