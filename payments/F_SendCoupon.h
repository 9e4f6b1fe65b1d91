#pragma once

#include "foundation/BaseFormStyle.h"
#include "payments/SmsMemberPage.h"

#include <QHash>
#include <QList>
#include <QPair>

class DBPkg;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QShowEvent;
class QTabWidget;

// "发送电子券": issues coupons of the chosen type to the ticked members of the member
// page (the SMS form's filters, then the operator's shops): per member the database's
// rule (FUN_GETCOUPON), a new code (FUN_GETCOUPONCODE), the T_L_COUPON row and, with
// option COUPONSMS 1, the SMS of the type's text. The members served lose their tick.
// Params CouponID preselects the type; it is emptied when the window closes.
class TfrmF_SendCoupon : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_SendCoupon(QWidget *parent = nullptr);
    ~TfrmF_SendCoupon() override;

    DBPkg *pData = nullptr; // the members
    DBPkg *pCoupon = nullptr; // every coupon type, from the list view
    QString ModName = QStringLiteral("VIW_T_L_CLIENT_SMS");
    QString SmsContent;

    QComboBox *cbxCoupon = nullptr;
    QLabel *lblInfo1 = nullptr;
    QLabel *lblInfo2 = nullptr;
    QTabWidget *pgcMain = nullptr;
    SmsMemberPage members;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QProgressBar *pro1 = nullptr;

    void cbxCouponChange();
    void btnFindClick();
    void btnOKClick();

    void FormClose(QObject *sender, bool &freeOnClose) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    // What became of one ticked member: a coupon issued; none, as the type's rule refused
    // it or the server refused its row (shown at once); none, as no code could be made (a
    // select failed or no code came back: named in the summary); not known, as his row's
    // insert or the look-up of it got no answer (named in the summary, his tick kept).
    enum class Outcome { Issued, NotIssued, NotMade, Unknown };
    Outcome issue(int row, int &smsSent, int &smsFailed);
    // Takes the tick off these rows of the member page.
    void untick(const QList<int> &rows);
    // Every coupon type into pCoupon; false (the set empty) when the read failed.
    bool readCouponTypes();
    QString couponText(const char *field) const;
    // A coupon row of this type whose insert got no answer, looked up before the member is
    // sent another: stored (its code in *code), absent (none kept, or not stored), or unknown
    // (the look-up failed too; the code stays kept).
    enum class Doubt { Absent, Stored, Unknown };
    Doubt resolveInDoubt(const QString &typeId, const QString &client, QString *code);
    void sendCouponSms(int row, const QString &code, int &smsSent, int &smsFailed);
    bool m_shown = false;
    bool m_typesRead = false; // the coupon types' last read answered
    // The codes of coupon rows whose insert got no answer, by type and member, while the window is open.
    QHash<QPair<QString, QString>, QString> m_inDoubt;
};
