#pragma once

#include "stock/ItemPicker.h"

// "计次商品/服务项目选择": picks count goods (T_L_GOODS_JC) for a commission template.
class TfrmF_SelJCGoods : public TfrmItemPicker
{
    Q_OBJECT

public:
    explicit TfrmF_SelJCGoods(QWidget *parent = nullptr);
};
