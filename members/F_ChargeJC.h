#pragma once

#include "foundation/BaseFormStyle.h"
#include "foundation/MoneyRound.h"
#include "members/ChargePress.h"
#include "payments/KeptBill.h"

#include <memory>

class MemberStep;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace controls {
class DateEdit;
class NumberEdit;
} // namespace controls

// "会员计次充值": sells a member uses of a count good by one of its charge rules (price
// of one unit, uses per unit) and a quantity, with an optional expiry; the payment goes
// through the checkout and the charge is saved by PRO_SAVECHARGEJC. Params
// ChargeJCClientID presets the member (cleared when the form closes).
class TfrmF_ChargeJC : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_ChargeJC(QWidget *parent = nullptr);
    ~TfrmF_ChargeJC() override;

    std::unique_ptr<MemberStep> step;

    QGroupBox *pnlgrp2 = nullptr;
    QComboBox *cbxGoods = nullptr;
    QComboBox *cbxRule = nullptr;
    QLineEdit *edtChong = nullptr;
    QLineEdit *edtCi = nullptr;
    controls::NumberEdit *edtQTY = nullptr;
    QLineEdit *edtYingFu = nullptr;
    QLineEdit *edtCiShu = nullptr;
    QComboBox *cbxENDTYPE = nullptr;
    QSpinBox *edtDATEQTY = nullptr;
    controls::DateEdit *edtCHAREENDDATE = nullptr;
    QLineEdit *edtRemark = nullptr;
    QLabel *lblInfo = nullptr;
    QLabel *lblYEWUYUAN = nullptr;
    QPushButton *btnReadCard = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnSelYeWuYuan = nullptr;

    void LoadGoods();
    void cbxGoodsChange();
    void cbxRuleChange();
    void edtQTYChange();
    void SetEndDate();
    void ShowLast();
    void btnReadCardClick();
    void btnOKClick();

    void FormClose(QObject *sender, bool &freeOnClose) override;
    void FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift) override;

private:
    void buildControls();
    qint64 quantity() const;
    bool checkBoxes(Fen *due, qint64 *uses);
    bool listRules();
    bool readRule();
    void fitQuantity();
    void showFigures(bool keepTyped);
    bool readAgain();

    qint64 m_quantity = 1; // the last quantity whose amount due is within the bound
    // The goods' rule list got no answer: no rule was offered to choose.
    bool m_rulesUnread = false;
    // The chosen rule's price and uses got no answer: the boxes show none.
    bool m_ruleUnread = false;
    // The operator typed the due or the uses himself since the form last filled them.
    bool m_dueTyped = false;
    bool m_usesTyped = false;
    KeptBill m_kept {this, {QStringLiteral("select * from VIW_PRINT_CHARGEJC where ID="), true}};
    std::unique_ptr<CountChargePress> m_press;
};
