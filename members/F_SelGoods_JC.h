#pragma once

#include "foundation/BaseFormStyle.h"

#include <QString>

class DBPkg;
class QLineEdit;
class QPushButton;

namespace controls {
class GridView;
}

// The member's count balances with code and name filters, as PRO_GETGOODSJCTIMES
// gives them: member, code filter, name filter, each quoted (empty filters as '').
QString GoodsJCTimesSql(const QString &clientId, const QString &code, const QString &name);

// "选择计次商品": the count goods the member in Params T_L_CLIENT_ID_JC still holds
// uses of, with what is left. OK (or a double click on a row) puts the focused row's
// T_L_GOODS_JC_ID into Params and closes with 1; with no rows OK does nothing. The grid
// takes its columns and styles from the module T_L_LAST_JC.
class TfrmF_SelGoods_JC : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_SelGoods_JC(QWidget *parent = nullptr);
    ~TfrmF_SelGoods_JC() override;

    inline static const QString ModName = QStringLiteral("T_L_LAST_JC");

    DBPkg *pData = nullptr;
    QString ClientID;
    QLineEdit *edtCODE = nullptr;
    QLineEdit *edtNAME = nullptr;
    QPushButton *btnFind = nullptr;
    controls::GridView *grdData = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    void btnFindClick();
    void btnOKClick();
};
