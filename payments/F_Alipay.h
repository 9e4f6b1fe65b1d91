#pragma once

#include "payments/AlipayRequest.h"
#include "payments/PayWindow.h"

#include <QJsonObject>

// "支付宝收银台": one barcode payment from the customer's Alipay payment code, or the
// refund of one recorded Alipay payment (Params bAlipayReturn True), through the open
// platform's gateway (Config.ini [Pay] AlipayGateway). Requests are signed with the
// merchant's key from the key store. A payment goes into T_L_ALIPAY, a refund marks
// the row Params AlipayID.
//
// Params in: Title, TradeNo (out_trade_no to pay, trade_no to refund), Amt (yuan),
// UserKey, bAlipayReturn, refund_amount and AlipayID (refund). Out: ModalResult 1
// when paid or refunded, 2 otherwise with the reason in LastErrMsg; bAlipayReturn
// False.
class TfrmF_Alipay : public TfrmPayWindow
{
    Q_OBJECT

public:
    explicit TfrmF_Alipay(QWidget *parent = nullptr);

    QString AppID;

    void CallAllFunc() override;
    void CallAllFunc_Return() override;
    // One request each; its outcome, the failure text in LastErrMsg.
    AlipayOutcome::Kind CallAlipay();
    AlipayOutcome::Kind CallQuery();
    AlipayOutcome::Kind CallReturn();
    void SaveDataToDB();
    void UpDataToDB();

private:
    AlipayOutcome::Kind send(AlipayMethod method, const AlipayOrder &order);

    QJsonObject m_response;
};
