#pragma once

#include "foundation/BaseFormStyle.h"

class QPushButton;

namespace controls {
class GridView;
}
namespace platform {
class MemDataSet;
}

// Chooses the shops, besides the employee's own, whose data the employee (Params SelID)
// may see: T_L_SHOP_PRI. OK writes the ticked shops and closes with 1.
class TfrmF_SHOPPRI : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_SHOPPRI(QWidget *parent = nullptr);

    controls::GridView *grdData = nullptr;
    QPushButton *btnSelAll = nullptr;
    QPushButton *btnUnSel = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    // SEL (1 / 0), T_L_SHOP_ID, CODE, NAME: one row per shop offered.
    platform::MemDataSet *mdShops = nullptr;
    QString EmployID;

    void btnOKClick();
    // SEL of every row.
    void SelectAll(int sel);

private:
    bool loadShops();
    // Both lists were read: only then may OK replace what is stored.
    bool m_loaded = false;
};

// The statement text that replaces the employee's extra shops by these, in one
// transaction: a failing insert keeps the shops stored before.
QString ShopRightsBatch(const QString &employID, const QStringList &shopIDs);
