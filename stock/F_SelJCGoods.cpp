/*
 * Sets up the base item picker with the count goods table and texts.
 */
#include "stock/F_SelJCGoods.h"

TfrmF_SelJCGoods::TfrmF_SelJCGoods(QWidget *parent)
    : TfrmItemPicker(parent, QStringLiteral("T_L_GOODS_JC"), QStringLiteral("计次商品/服务项目选择"),
        QStringLiteral("无待选计次商品！"))
{
    setObjectName(QStringLiteral("frmF_SelJCGoods"));
}
