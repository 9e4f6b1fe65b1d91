#pragma once

#include "foundation/BaseFormStyle.h"

class DBPkg;
class QLineEdit;
class QPushButton;

namespace controls {
class GridView;
}

// "可用电子券": the e-coupons the member in SysSQLArgs T_L_CLIENT_ID can use now; OK
// (or a double click on a row) hands the picked row's CODE back in Params CouponCode.
// The grid's columns and styles are those of the module VIW_T_L_COUPON_CLIENT: F5 saves
// the grid's layout as its style, F6 opens the style dialog.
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
    controls::GridView *grdData = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    // The member's usable coupons whose code matches the search box (all when empty).
    void Load();
    void btnOKClick();

    void FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift) override;
};
