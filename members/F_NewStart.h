#pragma once

#include "members/OpeningBalanceEdit.h"

// "会员金额期初": one member's opening stored-value balance, new or edited.
class TfrmF_NewStart : public TfrmOpeningBalanceEdit
{
    Q_OBJECT

public:
    explicit TfrmF_NewStart(QWidget *parent = nullptr);
};
