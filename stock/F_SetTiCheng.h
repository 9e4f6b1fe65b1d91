#pragma once

#include "foundation/BaseFormStyle.h"
#include "stock/TiChengRules.h"

#include <QStringList>

class DBPkg;
class QAction;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace controls {
class CheckBox;
class GridView;
class NumberEdit;
} // namespace controls

// "提成模版设置": the rules of one commission template (Params SelID): the per-bill
// settings of T_L_TICHENG_BILL on the first page and the five item lists T_L_TICHENG_1 to
// T_L_TICHENG_5 (an amount or a ratio per good, count good or timed item) on the others;
// the lists of T_L_TICHENG_3 and _5 are loaded and saved but have no visible page. OK saves
// every list and the settings row in one transaction and closes with ModalResult 1.
// Without the template's row the head panel with OK and Cancel stays disabled.
class TfrmF_SetTiCheng : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_SetTiCheng(QWidget *parent = nullptr);
    ~TfrmF_SetTiCheng() override;

    static constexpr int ListCount = 5;

    QString SelID;
    QStringList StrLst; // the IDs a picker returned
    DBPkg *pData1 = nullptr;
    DBPkg *pData2 = nullptr;
    DBPkg *pData3 = nullptr;
    DBPkg *pData4 = nullptr;
    DBPkg *pData5 = nullptr;
    bool bChargeTiCheng = false;
    bool bChargeJCTiCheng = false;

    QWidget *pnlHead = nullptr;
    QLineEdit *edtCODE = nullptr;
    QLineEdit *edtNAME = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPlainTextEdit *mmoHint = nullptr;
    QTabWidget *pgc1 = nullptr;

    // The first page's rows, indexed by TiChengBillRow.
    controls::CheckBox *chkBill[TiChengBillRowCount] = {};
    controls::NumberEdit *edtRate[TiChengBillRowCount] = {};

    // The item lists, index 0 for T_L_TICHENG_1.
    controls::GridView *grdData[ListCount] = {};
    QWidget *tabList[ListCount] = {};
    QPushButton *btnAdd[ListCount] = {};
    QPushButton *btnDelete[ListCount] = {};
    QPushButton *btnBatch[ListCount] = {};
    QAction *mnuDelete[ListCount] = {};
    QAction *mnuBatch[ListCount] = {};

    DBPkg *pData(int list) const;

    void AddItems(int list);
    void DeleteSelected(int list);
    void BatchChange(int list);
    bool CheckSave();
    void btnOKClick();

private:
    QWidget *buildBillPage();
    QWidget *buildListPage(int list);
    void loadTemplate();
    void loadLists();
    bool probeChargeColumns();
    void loadBillSettings();
    TiChengBillSettings billSettings() const;
    bool postLists();
    bool saveAll(QString &error);

    DBPkg *m_lists[ListCount] = {};
    // The read of the per-bill settings, or the probe of their charge columns, failed (with the
    // database's text): OK would write the boxes over a row it could not read, or without the
    // charge columns it holds.
    bool m_billUnread = false;
    QString m_billReadError;
};
