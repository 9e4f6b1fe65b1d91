#pragma once

#include "dictionary/BaseEdit.h"

class DBPkg;
class QPushButton;
class QTabWidget;
class QWidget;

namespace controls {
class CheckBox;
class GridView;
class LineEdit;
} // namespace controls

namespace platform {
class MemDataSet;
}

// The count good editor: the good (code, name, description) with its charge rules
// (price of one unit, uses one unit credits) and, for accounts with several shops, the
// shops that offer it and the points earned there. Saves the good, its rules into
// module + "_DETAIL" and, where the database keeps them, its shop rows.
class TfrmF_T_L_GOODS_JC : public TfrmBaseEdit
{
    Q_OBJECT

public:
    explicit TfrmF_T_L_GOODS_JC(QWidget *parent = nullptr);
    ~TfrmF_T_L_GOODS_JC() override;

    DBPkg *pData1 = nullptr; // the charge rules
    platform::MemDataSet *dxmShop = nullptr; // one row per shop while editing

    QTabWidget *pgcMain = nullptr;
    QWidget *tabBase = nullptr;
    QWidget *tabShop = nullptr;
    controls::LineEdit *edtCODE = nullptr;
    controls::LineEdit *edtNAME = nullptr;
    controls::LineEdit *edtREMARK = nullptr;
    controls::GridView *grdRule = nullptr;
    QPushButton *btnAddRule = nullptr;
    QPushButton *btnDelRule = nullptr;
    QWidget *pnlShopTop = nullptr;
    controls::CheckBox *chkSHOPPRI = nullptr;
    QPushButton *btnSelAll = nullptr;
    QPushButton *btnSelNone = nullptr;
    controls::GridView *grdShop = nullptr;

    void MakeControl() override;
    bool CheckSaveSelf() override;
    void SetValueSelf() override;
    void SetPosition() override;
    void MakeLabel() override;
    void SetPageChangeNotify() override;

    // Rules of the good, first page, shop rows, rights: what showing the form does.
    void FormShow();
    void LoadShops();
    void btnAddRuleClick();
    void btnDelRuleClick();
    void btnSaveClick();

    // False when the shop list could not be read: its rows are then not rewritten.
    bool shopsRead() const { return m_shopsRead; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString masterId() const;
    bool saveAll(bool shopRows);

    bool m_shown = false;
    bool m_shopsRead = false;
};
