#include "payments/PaidFailure.h"

#include "foundation/LogFile.h"
#include "foundation/MessageBoxes.h"
#include "payments/CheckoutTails.h"

#include <QStringList>

namespace {

QString fenWithTwoDecimals(Fen fen)
{
    const Fen whole = fen < 0 ? -fen : fen;
    return QStringLiteral("%1%2.%3")
        .arg(fen < 0 ? QStringLiteral("-") : QString())
        .arg(whole / 100)
        .arg(whole % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

QString MobilePaidLine(const CheckoutResult &r)
{
    const struct
    {
        const char *wallet;
        Fen amount;
    } wallets[] = {{"支付宝", r.ALIPAYCOST}, {"微信", r.WXPAYCOST}, {"云POS", r.OSKELCOST}};
    QStringList paid;
    for (const auto &w : wallets) {
        if (w.amount > 0)
            paid << QString::fromUtf8(w.wallet) + QLatin1Char(' ') + fenWithTwoDecimals(w.amount)
                    + QStringLiteral("元");
    }
    if (paid.isEmpty())
        return {};
    QString line = QStringLiteral("顾客已付款：") + paid.join(QStringLiteral("、"));
    if (!r.TRADENO.isEmpty())
        line += QStringLiteral("，订单号：") + r.TRADENO;
    return line + QStringLiteral("。请勿重复收款，此笔款项可在支付记录中查到。");
}

void ShowSaveFailure(
    const QString &failText, const QString &caption, const CheckoutResult &r, const QString &serverText)
{
    const QString paid = MobilePaidLine(r);
    if (paid.isEmpty()) {
        ShowError(failText, caption);
        return;
    }
    WriteLogFile(ErrorLogFile, paid + QLatin1Char(' ') + serverText);
    ShowError(failText + QLatin1Char('\n') + paid, caption);
}
