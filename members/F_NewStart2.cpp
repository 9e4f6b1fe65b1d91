/*
 * Sets the shared opening-balance editor to member points, with JF.
 */
#include "members/F_NewStart2.h"

TfrmF_NewStart2::TfrmF_NewStart2(QWidget *parent)
    : TfrmOpeningBalanceEdit(
        {OpeningKind::Points, "会员积分期初", "frmF_NewStart2", "edtJF", "期初积分：", "JF"}, parent)
{ }
