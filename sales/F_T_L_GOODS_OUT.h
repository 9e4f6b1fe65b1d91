#pragma once

#include "sales/F_T_L_GOODS_IN.h"

// "会员取件": goods the member has in the shop's keeping handed back. The left list shows
// only what the member (Params T_L_CLIENT_ID, read at every search and at confirmation)
// has in keeping.
class TfrmF_T_L_GOODS_OUT : public TGoodsDepositForm
{
    Q_OBJECT

public:
    explicit TfrmF_T_L_GOODS_OUT(QWidget *parent = nullptr);

protected:
    QString ClientID() const override;
    void AddListKey(Pkg &args, bool columnsOnly) const override;
};
