#pragma once

#include "members/OpeningBalanceEdit.h"

// "会员计次商品期初": one member's opening count balance of a count good, new or edited.
class TfrmF_NewStart1 : public TfrmOpeningBalanceEdit
{
    Q_OBJECT

public:
    explicit TfrmF_NewStart1(QWidget *parent = nullptr);
};
