#pragma once

#include "foundation/BaseFormStyle.h"
#include "foundation/MoneyRound.h"
#include "members/ChargePress.h"
#include "payments/CheckoutTails.h"
#include "payments/KeptBill.h"

#include <QDate>
#include <QString>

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

// The arguments of PRO_SAVECHARGEJC_TC before the checkout result, in their order, and
// the end date that closes the list.
struct ChargeJCTCArgs
{
    QString id;
    QString clientId;
    QString shopId;
    QString userId;
    QString packageId;
    Fen due = 0;
    QString remark;
    QString salesmanId;
    QDate endDate; // invalid: no expiry ('')
};

// "exec PRO_SAVECHARGEJC_TC " and its 22 arguments: the leading seven, the checkout
// result as the count-card charge passes it (salesman and OSKELCOST included) and the end
// date as an ISO literal. The database is not probed: every version takes all of them.
QString ChargeJCTCExecText(const ChargeJCTCArgs &args, const CheckoutResult &result);

// "计次套餐充值": sells a member a package that credits fixed uses of several count goods
// at once, at the package's price or the amount the operator types, with an optional
// expiry; the payment goes through the checkout and the sale is saved by
// PRO_SAVECHARGEJC_TC. Params ChargeJCClientBatchID presets the member (cleared when the
// form closes, so that the next opening from the menu asks for a card).
class TfrmF_ChargeJC_TC : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_ChargeJC_TC(QWidget *parent = nullptr);
    ~TfrmF_ChargeJC_TC() override;

    std::unique_ptr<MemberStep> step;

    QGroupBox *pnlgrp2 = nullptr;
    QComboBox *cbxGoods = nullptr;
    controls::NumberEdit *edtYingFu = nullptr;
    QComboBox *cbxENDTYPE = nullptr;
    QSpinBox *edtDATEQTY = nullptr;
    controls::DateEdit *edtCHAREENDDATE = nullptr;
    QLineEdit *edtRemark = nullptr;
    QLabel *lblYEWUYUAN = nullptr;
    QPushButton *btnReadCard = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnSelYeWuYuan = nullptr;

    void LoadPackages();
    void cbxGoodsChange();
    void btnReadCardClick();
    void btnOKClick();

    void FormClose(QObject *sender, bool &freeOnClose) override;

private:
    void buildControls();
    bool readPrice(bool keepTyped);

    // The chosen package's price got no answer: the due box shows none of it.
    bool m_priceUnread = false;
    // The operator typed the due himself since the form last filled it.
    bool m_dueTyped = false;
    KeptBill m_kept {this, {QStringLiteral("select * from VIW_PRINT_CHARGEJC_TC where ID="), true}};
    std::unique_ptr<CountChargePress> m_press;
};
