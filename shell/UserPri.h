#pragma once

#include "foundation/BaseFormStyle.h"

class DBPkg;
class QAction;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// Grants and withdraws the rights of one employee (Params SelID): the rights catalogue
// T_L_PRI as a check tree, the grants T_L_USERPRI. OK writes only the differences and
// closes with 1.
class TfrmUserPri : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmUserPri(QWidget *parent = nullptr);

    QTreeWidget *trvPri = nullptr;
    QMenu *pmTree = nullptr;
    QAction *mnuExpand = nullptr;
    QAction *mnuCollaspe = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCANCEL = nullptr;
    DBPkg *pData = nullptr;
    QString UserID;

    void btnOKClick();
    // A tick set or taken away: the node's rights below it follow, its groups are granted
    // with a ticked right.
    void trvPriItemChanged(QTreeWidgetItem *item, int column);
    // The statements that bring T_L_USERPRI in line with the tree, as one text in one
    // transaction; empty when nothing changed.
    QString ChangeBatch();

private:
    void loadTree();
    bool m_updating = false; // the tree is being filled or a tick is being carried through
};
