#include "payments/F_WXPay.h"

#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/TextUtils.h"
#include "payments/PayClock.h"
#include "payments/PaySettings.h"
#include "platform/HttpClient.h"
#include "platform/ProgramDir.h"

#include <QFile>

namespace {

constexpr int PauseMs = 4000;

// The request as its file holds it, read back: the file's bytes are the body sent.
bool writeRequestFile(const QString &fileName, const QString &xml, QByteArray *body)
{
    QFile file(platform::ProgramFile(fileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray bytes = xml.toUtf8() + "\r\n";
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    if (!written || !file.open(QIODevice::ReadOnly))
        return false;
    *body = file.readAll();
    return !body->isEmpty();
}

} // namespace

TfrmF_WXPay::TfrmF_WXPay(QWidget *parent)
    : TfrmPayWindow(QStringLiteral("微信收银台"), QStringLiteral("微信收银台正在为您进行收款操作，请稍后……"), parent)
{
    SetVar();
}

void TfrmF_WXPay::SetVar()
{
    const WXMerchant merchant = WXMerchantFromOptions();
    appid = merchant.appid;
    mch_id = merchant.mch_id;
    key = merchant.key;
    sub_mch_id = merchant.sub_mch_id;
}

WXOutcome::Kind TfrmF_WXPay::send(WXPayCall call)
{
    WXOrder order;
    order.tradeNo = TradeNo;
    order.authCode = UserKey;
    order.amount = Amt;
    if (call == WXPayCall::Pay)
        order.createIp = GetLocalIP();
    if (call == WXPayCall::Refund)
        order.opUserId = AppInfo->GetString(QStringLiteral("CODE"));
    const WXFields fields = WXPayFields(call, {appid, mch_id, key, sub_mch_id}, order,
        CurrentPayClock().now().toString(QStringLiteral("yyyyMMddHHmmss")));
    platform::HttpRequest request;
    request.method = "POST";
    request.url = (WXPayHostUrl() + WXPayPath(call)).toUtf8();
    request.caFile = PayCaFile();
    request.timeoutMs = PayTimeoutMs();
    request.headers.emplaceBack("Content-Type", "text/xml; charset=utf-8");
    if (call == WXPayCall::Refund) {
        request.clientCertFile = WXCertFile();
        request.clientCertPassword = WXCertPassword();
    }
    WXOutcome outcome;
    if (writeRequestFile(WXPayFileName(call), WXPayXml(fields, WXPaySign(fields, key)), &request.body)) {
        const platform::HttpReply reply = platform::HttpSend(request);
        outcome = ReadWXReply(call, reply.ok, reply.body);
        if (outcome.kind == WXOutcome::Done) {
            m_reply = outcome.reply;
            ResponseString = QString::fromUtf8(reply.body);
        }
    } else {
        outcome.error = QString::fromUtf16(WXNetworkError);
    }
    if (!outcome.error.isEmpty())
        LastErrMsg = outcome.error;
    return outcome.kind;
}

WXOutcome::Kind TfrmF_WXPay::CallWXPay()
{
    return send(WXPayCall::Pay);
}

WXOutcome::Kind TfrmF_WXPay::CallQuery()
{
    return send(WXPayCall::Query);
}

WXOutcome::Kind TfrmF_WXPay::CallReturn()
{
    return send(WXPayCall::Refund);
}

void TfrmF_WXPay::CallAllFunc()
{
    enum class State { SendPay, Query, Paid, Failed };
    const auto next = [](WXOutcome::Kind kind) {
        return kind == WXOutcome::Done ? State::Paid : kind == WXOutcome::Again ? State::Query : State::Failed;
    };
    setStatus(QStringLiteral("正在进行支付操作，请稍后……"));
    const QDateTime start = CurrentPayClock().now();
    State state = State::SendPay;
    while (stillRunning(start)) {
        CurrentPayClock().pump();
        if (state == State::SendPay) {
            const WXOutcome::Kind kind = CallWXPay();
            setStatus(QStringLiteral("正在进行支付请求……"));
            CurrentPayClock().wait(PauseMs);
            state = next(kind);
        } else if (state == State::Query) {
            setStatus(QStringLiteral("支付异常，正在查询支付状态……"));
            const WXOutcome::Kind kind = CallQuery();
            CurrentPayClock().pump();
            CurrentPayClock().wait(PauseMs);
            state = next(kind);
        } else {
            break;
        }
    }
    if (state != State::Paid) {
        finishFailed();
        return;
    }
    showDoneMark();
    SaveDataToDB();
    finishDone(QStringLiteral("恭喜，支付成功！"));
}

bool TfrmF_WXPay::certificateReady()
{
    const QString file = WXCertFile();
    if (file.isEmpty()) {
        LastErrMsg = QStringLiteral("未设置微信支付商户证书（Config.ini [Pay] WXCertFile），不能申请微信退款！");
        return false;
    }
    if (!QFile::exists(file)) {
        LastErrMsg = QStringLiteral("找不到微信支付商户证书文件：") + file + QStringLiteral("，不能申请微信退款！");
        return false;
    }
    return true;
}

void TfrmF_WXPay::CallAllFunc_Return()
{
    enum class State { SendRefund, Refunded, Failed };
    setStatus(QStringLiteral("正在进行退款申请操作，请稍后……"));
    if (!certificateReady()) {
        finishFailed();
        return;
    }
    const QDateTime start = CurrentPayClock().now();
    State state = State::SendRefund;
    while (stillRunning(start) && state == State::SendRefund) {
        CurrentPayClock().pump();
        const WXOutcome::Kind kind = CallReturn();
        setStatus(QStringLiteral("正在进行微信退款请求……"));
        state = kind == WXOutcome::Done ? State::Refunded
            : kind == WXOutcome::Again  ? State::SendRefund
                                        : State::Failed;
    }
    if (state != State::Refunded) {
        finishFailed();
        return;
    }
    showDoneMark();
    UpDataToDB();
    finishDone(QStringLiteral("恭喜，微信申请退款成功！"));
}

void TfrmF_WXPay::SaveDataToDB()
{
    const QString transactionId = m_reply.value(QStringLiteral("transaction_id"));
    record(WXInsertSql(m_reply, AppInfo->GetString(BagKey::UserID), AppInfo->GetString(BagKey::T_L_SHOP_ID)),
        QStringLiteral("微信已收款"),
        TradeNo + (transactionId.isEmpty() ? QString() : QLatin1String("/") + transactionId), ResponseString);
}

void TfrmF_WXPay::UpDataToDB()
{
    record(WXRefundSql(AppInfo->GetString(BagKey::UserID), Params->GetString(QStringLiteral("AlipayID"))),
        QStringLiteral("微信退款已成功"), TradeNo, ResponseString);
}
