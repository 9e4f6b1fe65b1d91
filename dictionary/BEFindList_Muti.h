#pragma once

#include "dictionary/BEFindList.h"

#include <QString>

class QAction;
class QMenu;

namespace platform {
class MemDataSet;
}

// The ticked rows of a lookup in row order: their IDs and their NAMEs joined by ","; the
// names are cut to their first 30 characters followed by "……" when longer.
void JoinTickedRows(platform::MemDataSet *Table, QString &IDs, QString &Names);

// The lookup list with a tick column SEL: OK answers every ticked row (SelID and SelName
// as comma lists; nothing ticked answers two empty lists). A double click ticks or
// unticks a row; the grid's menu ticks or unticks them all.
class TfrmBEFindList_Muti : public TfrmBEFindList
{
    Q_OBJECT
public:
    explicit TfrmBEFindList_Muti(QWidget *parent = nullptr);

    QMenu *pmGrid = nullptr;
    QAction *mnuAllSel = nullptr;
    QAction *mnuN1 = nullptr;

    void btnOKClick() override;
    // Sets SEL of every row to the menu entry's tag (1 "全选", 0 "全不选").
    void mnuAllSelClick(int Tag);

protected:
    void gridDoubleClicked() override;
};
