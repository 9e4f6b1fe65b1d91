#pragma once

#include "foundation/BaseFormStyle.h"
#include "foundation/DBPackage.h"

#include <QString>

class QCheckBox;
class QPushButton;
class QWidget;

namespace controls {
class DataTreeList;
}

// The pop-up lookup of a module whose rows form a tree (ID, parent PID, CODE, NAME): the
// whole tree expanded with the current value focused. The Params protocol is the lookup
// list's; OK on a node also answers SelIDs, the node's ID and those of all its
// descendants, quoted and joined by ",".
class TfrmBEFindTree : public TfrmBaseFormStyle
{
    Q_OBJECT
public:
    explicit TfrmBEFindTree(QWidget *parent = nullptr);

    DBPkg *pData = nullptr;
    bool bShow = false;

    controls::DataTreeList *lstTree = nullptr;
    QWidget *pnl1 = nullptr;
    QCheckBox *chkClear = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    void btnOKClick();

    // The select the tree is filled from.
    static QString TreeSQL(const QString &ModName, const QString &AddSQL);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_placed = false;
};
