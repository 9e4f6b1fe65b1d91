#pragma once

#include "foundation/BaseFormStyle.h"
#include "payments/CouponRules.h"

class QPlainTextEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace controls {
class DateEdit;
class NumberEdit;
} // namespace controls

// "制作电子券": creates a coupon type (Params SelID empty) or edits the type SelID: name,
// amount, limits, validity (for ever, a date range, or a number of days from issue) and
// the SMS text sent with each coupon. ModalResult 1 after a successful save; SelID is
// emptied when the window closes.
class TfrmF_T_L_COUPON_TYPE : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_T_L_COUPON_TYPE(QWidget *parent = nullptr);

    QString SelID;

    QLineEdit *edtNAME = nullptr;
    controls::NumberEdit *edtAMT = nullptr;
    controls::NumberEdit *edtQTY = nullptr;
    controls::NumberEdit *edtDAYGETLIMIT = nullptr;
    controls::NumberEdit *edtDAYUSELIMIT = nullptr;
    controls::NumberEdit *edtGETLIMIT = nullptr;
    controls::NumberEdit *edtAMTLIMIT = nullptr;
    QRadioButton *rdb1 = nullptr;
    QRadioButton *rdb2 = nullptr;
    QRadioButton *rdb3 = nullptr;
    controls::DateEdit *edtBEGINDATE = nullptr;
    controls::DateEdit *edtENDDATE = nullptr;
    controls::NumberEdit *edtINCDAY = nullptr;
    QPlainTextEdit *mmoMSG = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    // The validity mode's controls enabled, the others cleared and disabled.
    void SetValidity(CouponValidity mode);
    CouponTypeValues Values() const;
    void btnOKClick();

    void FormClose(QObject *sender, bool &freeOnClose) override;

private:
    void loadType();
    bool nameTaken(const QString &sql);
    bool quantityBelowIssued(double qty);
};
