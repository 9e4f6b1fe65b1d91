#pragma once

#include "foundation/BaseFormStyle.h"

#include <QDateTime>

class QLabel;
class QTimer;

// What the three mobile payment windows (Alipay, WeChat Pay, the relay) share: the
// layout (the payment item, order number, amount and a status line, a wait animation,
// a success and a failure mark), the Params they read, a flow started by the first
// tick of tmrCall, no close box and no closing until the flow is finished, and the
// ending of a flow: the mark, the status for 2 seconds, ModalResult 1 or 2.
//
// A payment taken by the gateway whose record then fails is still money received:
// the whole reply goes to ErrorLog.txt as one line, a warning names the order number,
// and the window closes with ModalResult 1 all the same.
class TfrmPayWindow : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    ~TfrmPayWindow() override;

    QString Title;
    QString TradeNo;
    QString UserKey;
    double Amt = 0;
    QString ResponseString;
    bool bCanClose = false;

    QLabel *lbl1 = nullptr;
    QLabel *lbl2 = nullptr;
    QLabel *lbl3 = nullptr;
    QLabel *lbl4 = nullptr;
    QLabel *lbl5 = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblTradeNo = nullptr;
    QLabel *lblAMT = nullptr;
    QLabel *lblInfo = nullptr;
    QLabel *imgWait = nullptr;
    QLabel *imgR = nullptr;
    QLabel *imgW = nullptr;
    QTimer *tmrCall = nullptr;

    void FormShow();
    void tmrCallTimer();
    // The window may close only when its flow is over.
    bool FormCloseQuery() const { return bCanClose; }
    void FormClose(QObject *sender, bool &freeOnClose) override;
    void done(int result) override;
    // The animation wait01.gif beside the program, when it is there.
    void LoadGif();

    virtual void CallAllFunc() = 0;
    virtual void CallAllFunc_Return() = 0;

protected:
    // caption: the window's title; heading: the text of lbl1.
    TfrmPayWindow(const QString &caption, const QString &heading, QWidget *parent);

    void showEvent(QShowEvent *event) override;

    // Whether the 60 seconds a flow may take, counted from start, are not yet over.
    static bool stillRunning(const QDateTime &start);

    // The status line, then a paint.
    void setStatus(const QString &text);
    // The success mark, before the record is written.
    void showDoneMark();
    // After recording, the success text for 2 seconds; then
    // ModalResult 1.
    void finishDone(const QString &text);
    // The failure mark and LastErrMsg for 2 seconds; then ModalResult 2.
    void finishFailed();
    // The flow ended without learning whether the customer paid (the minute ran out
    // while querying, or the answer was lost): the failure says so with the order
    // number, so the operator looks before taking the money again, and the same text
    // goes to ErrorLog.txt under the window's caption. Params PayResultUnknown tells the
    // opener (False for every other ending), so that the checkout resolves that order
    // before it takes the money again.
    void finishUnknown();
    // Runs the statement that records a payment or a refund. When it fails, the
    // reply goes to ErrorLog.txt under what, and a warning names the trade number.
    void record(const QString &sql, const QString &what, const QString &tradeNo, const QString &reply);

private:
    bool m_started = false;
};
