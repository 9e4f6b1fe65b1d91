#pragma once

#include "foundation/BaseFormStyle.h"

class DBPkg;
class QLineEdit;
class QPushButton;
class QTableView;

// "可用电子券": the e-coupons the member in SysSQLArgs T_L_CLIENT_ID can use now; OK
// (or a double click on a row) hands the picked row's CODE back in Params CouponCode.
class TfrmF_CouponClient : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_CouponClient(QWidget *parent = nullptr);
    ~TfrmF_CouponClient() override;

    inline static const QString ModName = QStringLiteral("VIW_T_L_COUPON_CLIENT");

    DBPkg *pData = nullptr;
    QLineEdit *edtCoupon = nullptr;
    QPushButton *btnFind = nullptr;
    QTableView *grdData = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    // The member's usable coupons whose code matches the search box (all when empty).
    void Load();
    void btnOKClick();

    void FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift) override;
};
