/*
 * Sets the shared opening-balance editor to money amounts, with AMT.
 */
#include "members/F_NewStart.h"

TfrmF_NewStart::TfrmF_NewStart(QWidget *parent)
    : TfrmOpeningBalanceEdit(
        {OpeningKind::Amount, "会员金额期初", "frmF_NewStart", "edtAMT", "期初金额：", "AMT"}, parent)
{ }
