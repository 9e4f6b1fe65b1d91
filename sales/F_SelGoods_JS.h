#pragma once

#include "foundation/BaseFormStyle.h"

class DBPkg;
class QLineEdit;
class QPushButton;

namespace controls {
class ButtonEdit;
class GridView;
} // namespace controls

// "选择计时项目": at a timed check-in the operator picks the item (stopped items are not
// offered), the salesman and the tag or table handed to the customer. OK (or a double
// click on the item) leaves Params T_L_GOODS_JS_ID, T_L_YEWUYUAN_ID (may be empty),
// T_L_YEWUYUAN_NAME and CARDNO, with ModalResult 1.
class TfrmF_SelGoods_JS : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_SelGoods_JS(QWidget *parent = nullptr);
    ~TfrmF_SelGoods_JS() override;

    DBPkg *pData = nullptr; // the items on offer
    controls::GridView *grdData = nullptr;
    controls::ButtonEdit *edtT_L_YEWUYUAN = nullptr; // the salesman IDs live in its key
    QLineEdit *edtCARDNO = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    void btnOKClick();
};
