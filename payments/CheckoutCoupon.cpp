/*
 * Puts the coupon question to the database in a single select and shows the message itself when
 * the answer is no, so a caller just stops on false.
 */
#include "payments/CheckoutCoupon.h"

#include "foundation/AppVar.h"
#include "foundation/DBPackage.h"
#include "foundation/MessageBoxes.h"
#include "foundation/SqlText.h"
#include "platform/MemDataSet.h"

bool CheckoutCouponAccepted(const QString &code, const QString &clientId, Fen due)
{
    if (code.trimmed().isEmpty())
        return true;
    const QString sql = QStringLiteral("select dbo.FUN_CHECKCOUPON(") + QuotedStr(code) + QLatin1Char(',')
        + QuotedStr(clientId) + QLatin1Char(',') + FenToText(due) + QLatin1Char(')');
    QString error;
    if (!QryPkg->DBSQL(sql, error) || QryPkg->IsNull()) {
        ShowError(ReadFailMsg, QStringLiteral("错误"));
        return false;
    }
    const platform::MemDataSet *rows = QryPkg->qry;
    // The answer is the first cell of the first row; IsNull has already ruled out a result without
    // rows.
    const QString refusal = rows->fieldCount() > 0 ? rows->valueAt(0, 0).toString() : QString();
    if (!refusal.isEmpty()) {
        ShowWarn(refusal, QStringLiteral("提示"));
        return false;
    }
    return true;
}
