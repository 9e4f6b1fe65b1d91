#pragma once

#include "members/OpeningBalanceEdit.h"

// "会员积分期初": one member's opening points, new or edited.
class TfrmF_NewStart2 : public TfrmOpeningBalanceEdit
{
    Q_OBJECT

public:
    explicit TfrmF_NewStart2(QWidget *parent = nullptr);
};
