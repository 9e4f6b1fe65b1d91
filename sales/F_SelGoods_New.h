#pragma once

#include "foundation/BaseFormStyle.h"

class DBPkg;
class QAction;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QResizeEvent;
class QWidget;

namespace controls {
class GridView;
}

// "选择商品": the sale's goods picker. The left grid lists the goods of the chosen type
// matching the keyword (PRO_USR_GET_T_L_GOODSLIST_FOR_SALE, without a member, so list
// prices); goods move to the right grid, where each gets a quantity.
//
// Params in: Input (the first keyword), BARCODE (passed to the first search only),
// MutiSelect (true: several goods and several left rows at once; false: exactly one
// goods may be confirmed). Out on OK (result 1): GoodsID and QTY, the chosen goods
// with a quantity above 0 as two comma-separated lists in the same order.
class TfrmF_SelGoods_New : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_SelGoods_New(QWidget *parent = nullptr);
    ~TfrmF_SelGoods_New() override;

    inline static const QString GoodsModName = QStringLiteral("T_L_GOODS_SEL");
    inline static const QString SelModName = QStringLiteral("T_L_GOODS_SEL_QTY");

    DBPkg *pGoods = nullptr; // the goods found
    DBPkg *pSel = nullptr; // the goods chosen, with QTY
    bool MutiSelect = false;

    QLineEdit *edtInput = nullptr;
    QComboBox *cbxT_L_GOODSTYPE = nullptr;
    QPushButton *btnFind = nullptr;
    controls::GridView *grdGoods = nullptr;
    controls::GridView *grdSel = nullptr;
    QWidget *pnlLeft = nullptr;
    QWidget *pnlButtons = nullptr;
    QPushButton *btnRight = nullptr;
    QPushButton *btnAllR = nullptr;
    QAction *btnDeleteSel = nullptr;
    QAction *btnDeleteAll = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    virtual void btnFindClick();
    void btnRightClick();
    void btnAllRClick();
    void btnDeleteSelClick();
    void btnDeleteAllClick();
    virtual void btnOKClick();

    void FormClose(QObject *sender, bool &freeOnClose) override;
    void FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift) override;

protected:
    // The picker's layout for forms that search and confirm their own way (the member's
    // deposits): they run their first search themselves.
    struct Setup
    {
        QString caption;
        QString goodsMod;
        QString selMod;
        QString goodsTitle;
        bool mutiSelect = true;
    };
    TfrmF_SelGoods_New(QWidget *parent, const Setup &setup);
    QHBoxLayout *bottomBar = nullptr; // the row of OK and Cancel, after a stretch

    void resizeEvent(QResizeEvent *event) override;

private:
    void AddToSel(int goodsRow);
};
