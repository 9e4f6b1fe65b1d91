/*
 * Carries one payment or refund over the relay and sorts the answer into done, failed or unknown.
 * CallAllFunc and CallAllFunc_Return drive the two flows; their requests both pass through send,
 * which sets LastErrMsg, m_unknown and, on success, ResponseString. The database step uses
 * ResponseString, so it runs only after a request that returned true.
 */
#include "payments/F_OskelPay.h"

#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/HttpUtils.h"
#include "foundation/MoneyRound.h"
#include "payments/OskelPayRequest.h"
#include "payments/PayClock.h"
#include "payments/PayRecord.h"
#include "payments/PaySettings.h"

namespace {

QString noRelay()
{
    return QStringLiteral("未设置移动支付服务地址（Config.ini [Pay] OskelPayURL），请联系管理员！");
}

} // namespace

TfrmF_OskelPay::TfrmF_OskelPay(QWidget *parent)
    : TfrmPayWindow(
        QStringLiteral("移动支付收银窗口"), QStringLiteral("移动支付收银台正在为您进行收款操作，请稍后……"), parent)
{ }

bool TfrmF_OskelPay::send(const QString &url)
{
    QString reply;
    // Starts as false, so an unclear reply counts as unknown unless HttpGetForm reports that
    // nothing was sent.
    bool neverSent = false;
    HttpGetForm(url, reply, &neverSent);
    const OskelOutcome outcome = ReadOskelReply(reply);
    LastErrMsg = outcome.error;
    // A request that never reached the relay has moved no money.
    m_unknown = outcome.unknown && !neverSent;
    if (outcome.ok)
        ResponseString = outcome.responseData;
    return outcome.ok;
}

bool TfrmF_OskelPay::CallOskelPay()
{
    LastErrMsg = QString::fromUtf16(OskelPresetError);
    const QString relay = OskelPayUrl();
    // No request is made here, and m_unknown is still false from the reset in CallAllFunc, so this
    // ends as a plain failure.
    if (relay.isEmpty()) {
        LastErrMsg = noRelay();
        return false;
    }
    return send(OskelPayUrlFor(relay, OskelAccountFromOptions(), Amt, UserKey));
}

bool TfrmF_OskelPay::CallReturn()
{
    LastErrMsg = QString::fromUtf16(OskelPresetError);
    const QString relay = OskelPayUrl();
    if (relay.isEmpty()) {
        LastErrMsg = noRelay();
        return false;
    }
    return send(OskelRefundUrlFor(relay, OskelAccountFromOptions(), Amt, TradeNo));
}

void TfrmF_OskelPay::CallAllFunc()
{
    setStatus(QStringLiteral("正在进行支付操作，请稍后……"));
    m_unknown = false;
    if (!CallOskelPay()) {
        // The relay has no query: an answer that was lost leaves the payment open.
        if (m_unknown)
            finishUnknown();
        else
            finishFailed();
        return;
    }
    showDoneMark();
    SaveDataToDB();
    finishDone(QStringLiteral("恭喜，支付成功！"));
}

void TfrmF_OskelPay::CallAllFunc_Return()
{
    setStatus(QStringLiteral("正在进行退款申请操作，请稍后……"));
    m_unknown = false;
    if (!CallReturn()) {
        if (m_unknown) {
            LastErrMsg = QString::fromUtf16(RefundUnknownText);
            // An unanswered refund may have gone through, so it is kept with its row, transaction
            // number and amount before the window ends as failed. A definite failure keeps
            // nothing.
            KeepUnknownRefund(windowTitle(), QStringLiteral("T_L_OSKELPAY"),
                Params->GetString(QStringLiteral("OskelPayID")), TradeNo, FenToText(YuanToFenHalfAway(Amt)));
        }
        finishFailed();
        return;
    }
    showDoneMark();
    UpDataToDB();
    finishDone(QStringLiteral("恭喜，移动支付申请退款成功！"));
}

void TfrmF_OskelPay::SaveDataToDB()
{
    // ResponseString must be the one from the payment just made.
    record(OskelInsertSql(TradeNo, ResponseString, Amt, AppInfo->GetString(BagKey::UserID),
               AppInfo->GetString(BagKey::T_L_SHOP_ID)),
        QStringLiteral("移动支付已收款"), TradeNo + QLatin1String("/") + ResponseString, ResponseString);
}

void TfrmF_OskelPay::UpDataToDB()
{
    RecordRelayRefund(Params->GetString(QStringLiteral("OskelPayID")), TradeNo, ResponseString);
}
