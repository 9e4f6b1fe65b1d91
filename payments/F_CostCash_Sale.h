#pragma once

#include "foundation/BaseFormStyle.h"
#include "payments/CheckoutModel.h"
#include "payments/UnknownPayment.h"

#include <QList>
#include <QPointer>

#include <array>
#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QToolButton;

// "结账": the checkout every counter transaction opens before it saves. The operator
// splits the amount due (Params CostAmt) over the tenders; OK or a successful scanned
// payment hands the checkout result back in Params and closes with ModalResult 1.
// Nothing is saved here: the caller saves its transaction with the result.
class TfrmF_CostCash_Sale : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_CostCash_Sale(QWidget *parent = nullptr);
    ~TfrmF_CostCash_Sale() override;

    // One tender row: the picture clicked to choose it, its amount box and the second
    // box (coupon code, remark or scan) where it has one.
    struct TenderRow
    {
        QToolButton *img = nullptr;
        QLabel *label = nullptr;
        QLineEdit *amount = nullptr;
        QLineEdit *second = nullptr;
    };

    qint64 JF = 0;
    double AMT = 0;
    QString TradeNo;
    // The keypad's target: the box its buttons type into; none at first.
    QPointer<QLineEdit> Handle;

    QLineEdit *edtCOSTAMT = nullptr;
    QLabel *lblClient = nullptr;
    QLabel *lblAMT = nullptr;
    QLabel *lblJF = nullptr;
    QLabel *lblCouponClient = nullptr;
    QFrame *grpClient = nullptr;
    QFrame *grpKbd = nullptr;
    std::array<TenderRow, TenderCount> rows;
    QCheckBox *chkPersonalAlipay = nullptr;
    QCheckBox *chkPersonalWXpay = nullptr;
    QPushButton *btnBack = nullptr;
    QPushButton *btnClear = nullptr;
    QPushButton *btnDian = nullptr;
    QPushButton *btnReturn = nullptr;
    QPushButton *btnPayHelp = nullptr;
    QLabel *lblZhaoLing = nullptr;
    // Beside the change: says so while a gateway is asked about a kept order.
    QLabel *lblQuerying = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

    const CheckoutModel &model() const { return *m_model; }
    const TenderRow &row(Tender t) const { return rows[int(t)]; }

    // Selects (Flag 1) or unselects (Flag 0) a tender, as a click on its picture.
    void SetChkEnable(Tender t, int Flag);
    double GetLastCost(Tender t) const;
    double GetAllAmt() const;
    double CostAMT() const;
    void SetZHaoLing();
    void SetTradeNo();
    void SetBtnOk();
    void LoadCoupon();

    void btnOkClick();
    void btnReturnClick();
    void btnPayHelpClick();
    void lblCouponClientClick();
    // Enter in the coupon code box: the amount of the typed coupon.
    void LookUpCoupon();
    // Enter in a scan box: the payment window of that tender.
    void StartScan(Tender t);

    void FormClose(QObject *sender, bool &freeOnClose) override;
    void FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift) override;
    // Closing without a result while a payment's outcome is unknown, or after a kept
    // order was found paid and recorded, asks first.
    void done(int result) override;

    // The scanned payment whose outcome is not known, kept until it is resolved.
    const std::optional<UnknownPayment> &unknownPayment() const { return m_unknown; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Takes what is typed into the due and the amount boxes; false when one refused it.
    bool takeTypedAmounts();
    void buildControls();
    QLayout *buildTop();
    void buildTenders();
    void buildKeypad();
    QLayout *buildBottom();
    void connectControls();
    void keypadType(const QString &caption);
    void keypadKey(int key, const QString &text);
    void amountEdited(Tender t, const QString &text);
    void dueEdited(const QString &text);
    void applyFocus(Tender t, CheckoutModel::Focus focus);
    // editing: the box the operator is typing in, whose text is left as typed.
    void refresh(std::optional<Tender> editing = std::nullopt);
    bool couponAccepted();
    bool passwordAccepted();
    void finish(const QString &tradeNo);
    // OK's checks on the boxes as they stand, then the result handed back.
    void acceptAmounts();
    // What settling the kept payment of unknown outcome left.
    enum class Resolution {
        None, // nothing is kept (any more): the press goes on
        Collected, // the gateway found it paid: its wallet holds the amount paid
        // Found paid while other tenders hold money: the figures changed under the
        // cashier's eyes, who checks the change before the next press goes on.
        Recomputed,
        Kept, // still unknown, or the operator kept it: the press ends here
    };
    // Before a new scan and before OK: the payment whose outcome is unknown is settled
    // first, so that the customer is never charged twice.
    Resolution resolveUnknown();
    std::optional<Tender> tenderOfAmountBox(const QObject *box) const;
    std::optional<Tender> tenderOfSecondBox(const QObject *box) const;

    std::unique_ptr<CheckoutModel> m_model;
    std::optional<UnknownPayment> m_unknown;
    QString m_collectedTradeNo; // the order number of a wallet the gateway found paid
    Fen m_collectedAmount = 0; // and what it took
    QString m_clientId;
    bool m_syncing = false;
};
