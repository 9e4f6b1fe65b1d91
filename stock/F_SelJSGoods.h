#pragma once

#include "stock/ItemPicker.h"

// "计时项目选择": picks timed-billing items (T_L_GOODS_JS) for a commission template.
class TfrmF_SelJSGoods : public TfrmItemPicker
{
    Q_OBJECT

public:
    explicit TfrmF_SelJSGoods(QWidget *parent = nullptr);
};
