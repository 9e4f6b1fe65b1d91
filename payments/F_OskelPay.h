#pragma once

#include "payments/PayWindow.h"

// "移动支付收银窗口": one barcode payment, or one refund (Params bAlipayReturn True),
// through the payment relay (Config.ini [Pay] OskelPayURL): exactly one GET per flow,
// never a query. Without a relay address the flow fails at once. A payment goes into
// T_L_OSKELPAY, a refund marks the row Params OskelPayID. The relay's access token
// travels in the URL, so the URL is never logged or shown.
//
// Params in: Title, TradeNo (order number to pay, the relay's transaction number to
// refund), Amt (yuan), UserKey, bAlipayReturn, OskelPayID. Out: ModalResult,
// bAlipayReturn False.
class TfrmF_OskelPay : public TfrmPayWindow
{
    Q_OBJECT

public:
    explicit TfrmF_OskelPay(QWidget *parent = nullptr);

    void CallAllFunc() override;
    void CallAllFunc_Return() override;
    // One request each; false with the reason in LastErrMsg.
    bool CallOskelPay();
    bool CallReturn();
    void SaveDataToDB();
    void UpDataToDB();

private:
    bool send(const QString &url);

    bool m_unknown = false; // the last request's answer was lost or unreadable
};
