#pragma once

#include "foundation/BaseFormStyle.h"
#include "members/MemberStep.h"
#include "payments/KeptBill.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace controls {
class NumberEdit;
}

// The values of a quick consumption that PRO_SAVECOSTAMT receives ahead of the checkout's.
struct FastCostBill
{
    QString id;
    QString clientId;
    QString shopId;
    QString userId;
    QString salesmanId;
    Fen amount = 0; // as typed, never discounted
    QString remark;
};

// "exec PRO_SAVECOSTAMT " with the bill's values, the payment tail of the checkout and
// the optional tails the database offers; false with ErrMsg when their probes cannot be
// read (SavingExecText).
bool FastCostExecText(const FastCostBill &bill, const CheckoutResult &r, QString *text, QString &ErrMsg);

// What the checkout collects: the amount, or with option FastZK the amount times the
// member's rate (rate as given, the product unrounded).
double FastCostDue(Fen amount, bool discounted, double rate);

// "快速消费": a consumption by amount alone, no goods lines. The operator reads the
// member (or the walk-in customer), types the amount and a remark, collects it through
// the checkout, and PRO_SAVECOSTAMT books it. Params FastCostClientID names a member
// chosen beforehand; ModalResult 1 after a saved consumption.
class TfrmF_FastCost : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_FastCost(QWidget *parent = nullptr);
    ~TfrmF_FastCost() override;

    MemberStep member;

    controls::NumberEdit *edtCOSTAMT = nullptr;
    QPlainTextEdit *mmoCOSTREMARK = nullptr;
    QLabel *lblInfo = nullptr;
    QLabel *lblYEWUYUAN = nullptr;
    QPushButton *btnReadCard = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnSelYeWuYuan = nullptr;

    void btnReadCardClick();
    void btnOKClick();
    void btnSelYeWuYuanClick();

    void FormClose(QObject *sender, bool &freeOnClose) override;
    void FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    void showRate(bool fromFunction);
    void applyQuota();
    Fen amount() const;
    double memberRate();
    void afterSave(const QString &billId, const QString &cardNo);

    KeptBill m_kept {this, {QStringLiteral("select * from VIW_PRINT_FASTCOST where ID="), true}};
};
