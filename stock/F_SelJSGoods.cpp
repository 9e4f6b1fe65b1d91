/*
 * Sets up the base item picker with the timed items table and texts.
 */
#include "stock/F_SelJSGoods.h"

TfrmF_SelJSGoods::TfrmF_SelJSGoods(QWidget *parent)
    : TfrmItemPicker(
        parent, QStringLiteral("T_L_GOODS_JS"), QStringLiteral("计时项目选择"), QStringLiteral("无待选计时项目！"))
{
    setObjectName(QStringLiteral("frmF_SelJSGoods"));
}
