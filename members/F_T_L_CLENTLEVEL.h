#pragma once

#include "dictionary/BaseEdit.h"

class DBPkg;
class QPushButton;
class QTabWidget;
class QWidget;

namespace controls {
class ButtonEdit;
class CheckBox;
class ComboBox;
class DateEdit;
class GridView;
class LineEdit;
class NumberEdit;
} // namespace controls

// The member level editor: code, name, discount rate, points rule and validity of a
// level, with the exceptions per shop (discount and points rule) and per goods type
// (discount). The exceptions are edited in memory and rewritten when the level is saved;
// each exception page is offered only when the database keeps its table.
class TfrmF_T_L_CLENTLEVEL : public TfrmBaseEdit
{
    Q_OBJECT

public:
    explicit TfrmF_T_L_CLENTLEVEL(QWidget *parent = nullptr);
    ~TfrmF_T_L_CLENTLEVEL() override;

    DBPkg *pSet = nullptr; // shop exceptions
    DBPkg *pSetGoodsType = nullptr; // goods-type exceptions

    QTabWidget *pgcMain = nullptr;
    QWidget *tabBase = nullptr;
    QWidget *tabShop = nullptr;
    QWidget *tabGoodsType = nullptr;
    controls::LineEdit *edtCODE = nullptr;
    controls::LineEdit *edtNAME = nullptr;
    controls::NumberEdit *edtDISCRATE = nullptr;
    controls::NumberEdit *edtJFCOST = nullptr;
    controls::NumberEdit *edtJFGET = nullptr;
    controls::ComboBox *cbxENDTYPE = nullptr;
    controls::NumberEdit *edtENDQTY = nullptr;
    controls::DateEdit *edtENDDATE = nullptr;
    controls::CheckBox *chkNOTCHARGE = nullptr; // only when the level table has NOTCHARGE

    controls::ButtonEdit *edtT_L_SHOP = nullptr;
    controls::NumberEdit *edtDISCRATES = nullptr;
    controls::NumberEdit *edtJFCOSTS = nullptr;
    controls::NumberEdit *edtJFGETS = nullptr;
    QPushButton *btnAddShop = nullptr;
    controls::GridView *grdData = nullptr;

    controls::ButtonEdit *edtT_L_GOODSTYPE = nullptr;
    controls::NumberEdit *edtDISCRATES_G = nullptr;
    QPushButton *btnAddGoodsType = nullptr;
    controls::GridView *grdGoodsType = nullptr;

    void MakeControl() override;
    void SetPosition() override;
    void MakeLabel() override;
    void SetPageChangeNotify() override;
    QStringList SaveStatementsSelf() override;

    void FormShow();
    void SetEndEnabled();
    void LoadSets();
    void btnAddShopClick();
    void btnAddGoodsTypeClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString levelId() const;
    // The delete and inserts that rewrite one exception table for the level; none (and an
    // ErrorLog.txt line) when its list could not be read.
    QStringList setStatements(DBPkg *set, bool read, const QString &table, const QString &keyField, bool points);

    bool m_shown = false;
    bool m_hasShopTable = false;
    bool m_hasTypeTable = false;
    bool m_shopsRead = false;
    bool m_typesRead = false;
};
