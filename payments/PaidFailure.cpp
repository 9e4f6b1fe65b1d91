/*
 * Builds the words shown when a bill cannot be saved although mobile money was taken.
 * MobilePaidLine turns the wallet amounts of a checkout result into one sentence; PaidFailureText
 * puts it under the failure text and logs it; ShowSaveFailure and RunCheckoutSysSQL put the result
 * in a box. Building the text writes the log line, so calling PaidFailureText twice for one
 * failure logs the payment twice.
 */
#include "payments/PaidFailure.h"

#include "dictionary/SysSQLCheck.h"
#include "foundation/AppVar.h"
#include "foundation/LogFile.h"
#include "foundation/MessageBoxes.h"
#include "payments/CheckoutTails.h"

#include <QStringList>

namespace {

QString fenWithTwoDecimals(Fen fen)
{
    // The sign is taken off first because integer division loses it on small amounts: -5 / 100 is
    // 0, yet -5 fen must read "-0.05". 8880 gives "88.80".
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

QString PaidFailureText(const QString &failText, const CheckoutResult &r, const QString &serverText)
{
    const QString paid = MobilePaidLine(r);
    if (paid.isEmpty())
        return failText;
    // One line per event in the log, whatever the server's text holds.
    QString server = serverText;
    // CRLF goes first so that it becomes one space; the single-character replacements would make
    // two of it.
    server.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    server.replace(QLatin1Char('\r'), QLatin1Char(' '));
    WriteLogFile(ErrorLogFile, paid + QLatin1Char(' ') + server);
    return failText + QLatin1Char('\n') + paid;
}

void ShowSaveFailure(
    const QString &failText, const QString &caption, const CheckoutResult &r, const QString &serverText)
{
    ShowError(PaidFailureText(failText, r, serverText), caption);
}

bool RunCheckoutSysSQL(QWidget *form, const Pkg &args, const CheckoutResult &r)
{
    const SysSQLCheck check = RunSysSQLChecked(args);
    switch (check.kind) {
    case SysSQLCheck::Done:
        if (!check.message.isEmpty())
            ShowInfo(check.message, QStringLiteral("提示"));
        return true;
    case SysSQLCheck::Failed:
        ShowSaveFailure(ReadFailMsg, QStringLiteral("错误"), r, LastErrMsg);
        return false;
    case SysSQLCheck::Refused:
        break;
    }
    // Only a refusal gets here: the procedure's message is both the box text and the server text
    // in the log.
    ShowWarn(PaidFailureText(check.message, r, check.message), QStringLiteral("提示"));
    FocusSysSQLControl(form, check.control);
    return false;
}
