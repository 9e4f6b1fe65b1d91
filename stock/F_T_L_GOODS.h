#pragma once

#include "dictionary/BaseEdit.h"

class QGroupBox;
class QTabWidget;

namespace controls {
class CheckBox;
class GridView;
} // namespace controls

// The goods record: the generic edit form with the dictionary's editors on a first tab
// and, on a second, whether the good is offered in each shop and at which own price.
// The shop rows are rewritten whole in one transaction at every save, and only when they
// could be read: a failed read leaves the stored rows as they are.
class TfrmF_T_L_GOODS : public TfrmBaseEdit
{
    Q_OBJECT

public:
    explicit TfrmF_T_L_GOODS(QWidget *parent = nullptr);

    QTabWidget *pgc1 = nullptr;
    QWidget *tabBase = nullptr;
    QWidget *tab2 = nullptr;
    QGroupBox *grpShop = nullptr;
    controls::CheckBox *chkSHOPPRI = nullptr;
    QPushButton *btnSelAll = nullptr;
    QPushButton *btnUnSel = nullptr;
    controls::GridView *grdData = nullptr;
    platform::MemDataSet *dxmData = nullptr;

    void MakeControl() override;
    void SetPosition() override;
    void MakeLabel() override;
    void SetPageChangeNotify() override;

    // Fills the shop rows: every shop, with the stored settings of an existing good.
    void LoadGoodsShop(bool bNew);
    // The batch that rewrites the good's shop rows; empty when they were not read.
    QString GetSQL() const;
    bool shopRowsLoaded() const { return m_shopsLoaded; }

    void FormShow();
    void btnOKClick();
    void btnSelAllClick() { setAllShow(1); }
    void btnUnSelClick() { setAllShow(0); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildShopTab();
    void newCode();
    void setAllShow(int value);
    QString goodsID() const;

    bool m_shown = false;
    bool m_shopsLoaded = false;
};
