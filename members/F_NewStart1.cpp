/*
 * Sets the shared opening-balance editor to count balances, with Times.
 */
#include "members/F_NewStart1.h"

TfrmF_NewStart1::TfrmF_NewStart1(QWidget *parent)
    : TfrmOpeningBalanceEdit(
        {OpeningKind::Count, "会员计次商品期初", "frmF_NewStart1", "edtTIMES", "期初次数：", "Times"}, parent)
{ }
