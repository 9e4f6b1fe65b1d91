#pragma once

#include "foundation/BaseFormStyle.h"

class DBPkg;
class QPushButton;

namespace controls {
class GridView;
}

// "计次套餐商品明细": the count goods and uses of one package sale (Params MID), read-only,
// in the grid of module VIW_T_L_GOODS_JC_TC_DETAIL_DETAIL. F6 designs the grid's styles,
// F5 saves its current layout.
class TfrmF_JCDetail : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_JCDetail(QWidget *parent = nullptr);
    ~TfrmF_JCDetail() override;

    static inline const QString ModName = QStringLiteral("VIW_T_L_GOODS_JC_TC_DETAIL_DETAIL");

    DBPkg *pData = nullptr;
    controls::GridView *grdData = nullptr;
    QPushButton *btnExit = nullptr;

    void FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift) override;
};
