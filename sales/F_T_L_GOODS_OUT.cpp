#include "sales/F_T_L_GOODS_OUT.h"

#include "foundation/AppVar.h"
#include "foundation/Pkg.h"

#include <QLineEdit>

TfrmF_T_L_GOODS_OUT::TfrmF_T_L_GOODS_OUT(QWidget *parent)
    : TGoodsDepositForm(parent,
        // Both lists of the take-back use the chosen-list module.
        Setup {QStringLiteral("会员取件"), TfrmF_T_L_GOODS_IN::SelModName, TfrmF_T_L_GOODS_IN::SelModName,
            QStringLiteral("待取件商品")},
        Calls {QStringLiteral("frmF_T_L_GOODS_OUT"), QStringLiteral("PRO_USR_GET_T_L_GOODS_OUT_SUM"),
            QStringLiteral("PRO_USR_MAKE_GOODS_OUT")})
{
    // The search box starts empty: the caller's Input is the deposit's.
    edtInput->clear();
    btnFindClick();
}

QString TfrmF_T_L_GOODS_OUT::ClientID() const
{
    return Params->GetString(QStringLiteral("T_L_CLIENT_ID"));
}

void TfrmF_T_L_GOODS_OUT::AddListKey(Pkg &args, bool columnsOnly) const
{
    args.Insert(QStringLiteral("T_L_CLIENT_ID"), columnsOnly ? QStringLiteral("xxxx") : ClientID());
}
