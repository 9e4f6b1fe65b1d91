#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The texts and checks of the e-coupon forms that need no widget.

// The validity modes of a coupon type (T_L_COUPON_TYPE.TIMELIMIT); None = no mode chosen.
enum class CouponValidity { None = 0, Forever = 1, DateRange = 2, DaysFromIssue = 3 };

// What the type form holds. Numbers as typed; the statements take each up to the next
// whole number.
struct CouponTypeValues
{
    QString name;
    double amt = 0;
    double qty = 0;
    double dayGetLimit = 0;
    double dayUseLimit = 0;
    double getLimit = 0;
    double amtLimit = 0;
    CouponValidity validity = CouponValidity::None;
    QDate beginDate; // mode 2 only
    QDate endDate;
    double incDay = 0; // mode 3 only
    QString msg;
};

// The first check the values fail: the warning and the name of the control to focus;
// an empty message when they pass.
struct CouponTypeCheck
{
    QString message;
    QString control;
    bool ok() const { return message.isEmpty(); }
};
CouponTypeCheck CheckCouponType(const CouponTypeValues &values);

// The update of an edited type and the insert of a new one (CreateUser: the employee).
QString CouponTypeUpdateSQL(const CouponTypeValues &values, const QString &SelID);
QString CouponTypeInsertSQL(const CouponTypeValues &values, const QString &CreateUser);

// The delete of a type together with the issued coupons left without a type, as one batch.
QString CouponTypeDeleteSQL(const QString &ID);

// The SMS of one issued coupon: every "{券号}" replaced by the code, then every "{有效期}"
// by the type's validity text, exactly as written.
QString CouponSmsText(const QString &Msg, const QString &Code, const QString &Validity);

// The statements of issuing one coupon.
QString CouponCheckSQL(const QString &TypeID, const QString &ClientID);
QString CouponCodeSQL();
QString CouponInsertSQL(const QString &TypeID, const QString &Code, const QString &ClientID);
// Whether the coupon of this code was stored for the member (a row when it was).
QString CouponStoredSQL(const QString &Code, const QString &ClientID);

// The closing message of a send: coupons issued, SMS sent and failed, and when some
// members' coupons could not be made (a failed select or no code), how many and their
// card numbers; then the cards of the members whose coupon may or may not be stored.
QString CouponSendResultText(
    int issued, int smsSent, int smsFailed, const QStringList &failedCards, const QStringList &unknownCards = {});
