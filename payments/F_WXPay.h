#pragma once

#include "payments/PayWindow.h"
#include "payments/WXPayRequest.h"

#include <QMap>

// "微信收银台": one barcode payment from the customer's WeChat payment code (micropay),
// or the refund of one recorded WeChat payment (Params bAlipayReturn True), through
// the merchant API (Config.ini [Pay] WXPayHost). Each request is also written to its
// file beside the program (weixinpay.xml, weixinquery.xml, weixinrefund.xml), which
// holds the signature but never the key. A refund needs the merchant's TLS client
// certificate (Config.ini [Pay] WXCertFile, WXCertPassword) and is refused without it.
// A payment goes into T_L_WXPAY, a refund marks the row Params AlipayID.
//
// Params as the Alipay window; Amt is also the refund amount.
class TfrmF_WXPay : public TfrmPayWindow
{
    Q_OBJECT

public:
    explicit TfrmF_WXPay(QWidget *parent = nullptr);

    QString appid;
    QString mch_id;
    QString key;
    QString sub_mch_id;

    void SetVar();
    void CallAllFunc() override;
    void CallAllFunc_Return() override;
    WXOutcome::Kind CallWXPay();
    WXOutcome::Kind CallQuery();
    WXOutcome::Kind CallReturn();
    void SaveDataToDB();
    void UpDataToDB();

private:
    WXOutcome::Kind send(WXPayCall call);
    // False with LastErrMsg when the refund cannot go out for want of the certificate.
    bool certificateReady();

    QMap<QString, QString> m_reply;
    bool m_neverSent = false; // the last request did not leave the shop
};
