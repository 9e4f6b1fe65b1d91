#pragma once

#include "foundation/BaseFormStyle.h"
#include "members/AdjustmentRow.h"
#include "members/BalanceChangeText.h"
#include "members/MemberStep.h"
#include "payments/KeptBill.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace controls {
class NumberEdit;
}

// What sets one transfer form apart from the other.
struct BalanceTransferSetup
{
    const char *caption;
    const char *formName;
    const char *presetKey;
    AdjustmentFigures::Unit unit;
    const char *column; // the member's column shown in lblInfo
    const char *infoCaption; // "当前会员余额："
    const char *infoUnit; // "元"
    const char *amountName; // edtINAMT
    const char *amountCaption; // "转入金额："
    const char *badAmount;
    const char *question;
    const char *success;
    const char *failure;
    // The question's end when the last transfer's save failed: "确定再次执行储值转账操作？".
    const char *retryQuestion;
};

// The form of the transfers: value moves from the member read to the member whose card
// code the operator types; one exec of the form's procedure moves it.
class TfrmBalanceTransfer : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    ~TfrmBalanceTransfer() override;

    MemberStep member;

    QLineEdit *edtIN = nullptr;
    QLineEdit *edtINNAME = nullptr;
    controls::NumberEdit *edtAmount = nullptr;
    QLineEdit *edtREMARK = nullptr;
    QLabel *lblInfo = nullptr;
    QPushButton *btnReadCard = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    // The receiving member found by the last lookup of the code box.
    QString targetId() const { return m_targetId; }

    void btnReadCardClick();
    void btnOKClick();
    // The receiving member by the code in edtIN (the code box lost the focus). A select that
    // failed says so and leaves the code not looked up (false).
    bool LookUpTarget();

    void FormClose(QObject *sender, bool &freeOnClose) override;

protected:
    TfrmBalanceTransfer(const BalanceTransferSetup &setup, QWidget *parent);
    void begin();
    // The amount typed, in fen or whole points.
    qint64 amount() const;
    virtual QString execText(const BalanceBill &bill) const = 0;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void showInfo();
    QString figureText() const;
    bool readAgain();
    bool passesChecks();

    BalanceTransferSetup m_setup;
    QString m_targetId;
    QString m_lookedUpCode;
    bool m_lookedUp = false;
    // A transfer whose save failed: the form has no view of its bills to tell whether it
    // was booked, so the next press says so and saves under the same ID.
    KeptBill m_kept {this, {}};
};
