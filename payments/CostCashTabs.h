#pragma once

#include "foundation/BaseFormStyle.h"
#include "payments/CostCashModel.h"
#include "payments/UnknownPayment.h"

#include <QJsonObject>
#include <QMap>

#include <array>
#include <memory>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

// What the two tabbed checkouts share ("结账", opened by class name from a menu row):
// the tenders as check boxes on "常规支付[F1]", the scanned or personal-account Alipay
// and WeChat Pay receipts on "支付宝支付[F2]" and "微信支付[F3]", the member's password
// typed on the dialog itself, a question before every OK, and the manual order query
// of a scan that failed. One order number is made when the dialog opens and every
// scan and query of it uses that number, so a payment the customer completed after
// the payment window gave up can still be found. A scan whose outcome is unknown is
// kept, as in the single checkout: both wallet tabs name it, and the next scan in either
// tab, OK and closing settle it by an order query (or ask) first. The dialog writes the
// database only to record the payment such a query finds; the caller saves the
// transaction.
class TfrmCostCashTabs : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    ~TfrmCostCashTabs() override;

    // One tender of the first tab: its check box, amount box and second box (bank-card
    // number, remark or coupon code) where it has one.
    struct CashRow
    {
        QCheckBox *chk = nullptr;
        QLineEdit *amount = nullptr;
        QLineEdit *second = nullptr;
    };
    // One mobile tab.
    struct WalletRow
    {
        QWidget *tab = nullptr;
        QCheckBox *chk = nullptr;
        QLineEdit *amount = nullptr;
        QLineEdit *scan = nullptr;
        QCheckBox *personal = nullptr;
        QLabel *tradeNo = nullptr;
        QLabel *info = nullptr;
        QPushButton *query = nullptr;
    };

    double CostAMT = 0;
    qint64 JF = 0;
    double AMT = 0;
    int FormHeight = 0;
    QString TradeNo;
    QString ResponseString;
    QString appid;
    QString mch_id;
    QString key;
    QString sub_mch_id;

    QLineEdit *edtCOSTAMT = nullptr;
    QTabWidget *pgcCost = nullptr;
    QWidget *tab1 = nullptr;
    QLabel *lblAMT = nullptr;
    QLabel *lblJF = nullptr;
    QLabel *lblZhaoLing = nullptr;
    // One line at the foot of the first tab, above OK: "正在查询支付状态，请稍候……" while a
    // kept order is asked about from that tab; hidden otherwise.
    QLabel *lblQuerying = nullptr;
    QGroupBox *pnlPassword = nullptr;
    QLineEdit *edtPassword = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    const CostCashModel &model() const { return *m_model; }
    const CashRow &row(CashBox b) const { return m_rows[int(b)]; }
    const WalletRow &walletRow(Wallet w) const { return m_wallets[int(w)]; }

    void btnOKClick();
    // Enter in a scan box: the payment window of that wallet.
    void StartScan(Wallet w);
    // Enter in the coupon code box: the amount of the typed coupon.
    void LookUpCoupon();
    // The manual order query of the wallet's tab.
    void btnQueryResultClick(Wallet w);
    // One order query each for TradeNo; true when the order is paid (the reply then in
    // ResponseString), else false with the reason in LastErrMsg.
    bool CallQuery();
    bool CallWXQuery();
    void SetZHaoLing();
    // Shows or hides the password panel by the rule of the dialog; the form's height
    // follows.
    void ShowPassPanel();

    void FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift) override;
    // Closing without a result while a payment's outcome is unknown, or after a kept
    // order was found paid and recorded, asks first.
    void done(int result) override;

    // The scanned payment whose outcome is not known, kept until it is resolved.
    const std::optional<UnknownPayment> &unknownPayment() const { return m_unknown; }

protected:
    TfrmCostCashTabs(CostCashKind kind, QWidget *parent);

    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    QWidget *buildFirstTab();
    QWidget *buildWalletTab(Wallet w);
    QWidget *buildBottom();
    void connectControls();
    void FormShow();
    void showTab(int index);
    // A mobile tab shown (clicked or by its key) takes its wallet.
    void tabShown(int index);
    void cashClicked(CashBox b, bool on);
    void amountEdited(CashBox b, const QString &text);
    void dueEdited(const QString &text);
    void walletClicked(Wallet w, bool personalBox, bool on);
    // editing: the amount box the operator is typing in, whose text is left as typed.
    void refresh(std::optional<CashBox> editing = std::nullopt);
    bool couponAccepted();
    void finish(const QString &tradeNo);
    // Closes with the figures of the wallet's scan and the amount the gateway reports paid.
    void finishQueried(Wallet w, const QString &paidFen);
    // What settling the kept payment of unknown outcome left.
    enum class Resolution {
        None, // nothing is kept (any more): the press goes on
        Collected, // found paid and nothing else holds money: the checkout may close
        Recomputed, // found paid while other tenders hold money: the cashier checks first
        Kept, // still unknown: the press ends here
    };
    // Before a scan in either tab and before OK: a payment the customer may already have
    // made is settled first, so that nobody is charged twice.
    // answer, when given, gets what the query found (its status stays Open when nothing
    // was asked).
    Resolution resolveUnknown(UnknownPaymentAnswer *answer = nullptr);
    // Closes with the wallet found paid, after the checks of OK on the amounts.
    void acceptCollected();
    std::optional<CashBox> boxOfAmount(const QObject *box) const;
    std::optional<Wallet> walletOfScan(const QObject *box) const;

    std::unique_ptr<CostCashModel> m_model;
    std::array<CashRow, CashBoxCount> m_rows;
    std::array<WalletRow, 2> m_wallets;
    QString m_clientId;
    // The figures of each wallet's last scan, as sent: a manual query that finds the
    // order paid hands them back, whatever was edited since.
    std::array<std::optional<CheckoutResult>, 2> m_scanned;
    QJsonObject m_alipayResponse; // the response object of a paid Alipay query
    QMap<QString, QString> m_wxReply; // the elements of a paid WeChat Pay query
    std::optional<UnknownPayment> m_unknown;
    QString m_collectedTradeNo; // the kept order the gateway found paid
    Fen m_collectedAmount = 0; // and what it took
    bool m_syncing = false;
    bool m_shown = false;
    // Until the operator first changes a tender (the charge only).
    bool m_wxScanOpenAtStart = false;
};
