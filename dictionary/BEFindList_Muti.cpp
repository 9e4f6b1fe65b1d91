/*
 * Adds multiple choice to the lookup list through a 0/1 column that lives in the loaded rows. The
 * base constructor, called with its multi flag, selects that column and leaves the grid editable;
 * this class then adds the menu and the ways to tick. OK collects the ticked rows into two comma
 * lists in Params.
 */
#include "dictionary/BEFindList_Muti.h"

#include "controls/GridView.h"
#include "dictionary/GridStyle.h"
#include "foundation/AppVar.h"
#include "foundation/MessageBoxes.h"
#include "platform/MemDataSet.h"

#include <QCheckBox>
#include <QMenu>
#include <QTableView>

namespace {

const QString SelField = QStringLiteral("SEL");

bool hasRows(DBPkg *pData)
{
    return pData && pData->qry->isActive() && pData->qry->recordCount() > 0;
}

} // namespace

// Both results are overwritten, also with empty text when the table is null, closed or has no SEL.
// Rows are read by number, so the current row does not move while they are collected.
void JoinTickedRows(platform::MemDataSet *Table, QString &IDs, QString &Names)
{
    QStringList ids, names;
    const int sel = Table ? Table->findField(SelField) : -1;
    if (sel >= 0 && Table->isActive()) {
        const int id = Table->findField(QStringLiteral("ID"));
        const int name = Table->findField(QStringLiteral("NAME"));
        for (int row = 0; row < Table->recordCount(); ++row) {
            if (Table->valueAt(row, sel).toInt() != 1)
                continue;
            ids.append(Table->valueAt(row, id).toString());
            names.append(Table->valueAt(row, name).toString());
        }
    }
    IDs = ids.join(QLatin1Char(','));
    Names = names.join(QLatin1Char(','));
    // Only the names are shortened; the IDs stay complete because they are the answer itself. A
    // joined text of 35 characters keeps 30 and gains the two-character ellipsis, so it ends at
    // 32.
    if (Names.size() > 30)
        Names = Names.left(30) + QStringLiteral("……");
}

TfrmBEFindList_Muti::TfrmBEFindList_Muti(QWidget *parent)
    : TfrmBEFindList(parent, true)
{
    SetSelEditable(grdData);
    pmGrid = new QMenu(this);
    pmGrid->setObjectName(QStringLiteral("pmGrid"));
    mnuAllSel = pmGrid->addAction(QStringLiteral("全选"), this, [this] { mnuAllSelClick(1); });
    mnuAllSel->setObjectName(QStringLiteral("mnuAllSel"));
    mnuN1 = pmGrid->addAction(QStringLiteral("全不选"), this, [this] { mnuAllSelClick(0); });
    mnuN1->setObjectName(QStringLiteral("mnuN1"));
    QTableView *table = grdData->table();
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in viewport coordinates of the table, so the viewport does the mapping
    // to the screen.
    connect(table, &QWidget::customContextMenuRequested, this,
        [this, table](const QPoint &at) { pmGrid->popup(table->viewport()->mapToGlobal(at)); });
}

void TfrmBEFindList_Muti::btnOKClick()
{
    const bool clear = chkClear->isChecked();
    Params->Insert(QStringLiteral("bClear"), clear);
    if (!clear) {
        // Tests for loaded rows, not for ticks: a filled list with nothing ticked still ends with
        // OK.
        if (!hasRows(pData)) {
            ShowWarn(QStringLiteral("没有数据可供选择！"), QStringLiteral("提示"));
            return;
        }
        QString ids, names;
        JoinTickedRows(pData->qry, ids, names);
        Params->Insert(QStringLiteral("SelID"), ids);
        Params->Insert(QStringLiteral("SelName"), names);
    }
    setModalResult(mrOk);
}

void TfrmBEFindList_Muti::mnuAllSelClick(int Tag)
{
    if (hasRows(pData) && pData->qry->findField(SelField) >= 0)
        SetAllSel(pData, Tag);
}

void TfrmBEFindList_Muti::gridDoubleClicked()
{
    platform::MemDataSet *ds = pData->qry;
    if (!hasRows(pData) || ds->findField(SelField) < 0)
        return;
    // A value other than 1 counts as unticked, so the first double click sets it to 1 and the next
    // one back to 0.
    const int now = int(ds->value(SelField).toInt());
    // The change is posted at once, so the OK button reads finished rows. When edit or set fails,
    // cancel leaves no half-edited row behind.
    if (ds->edit() && ds->setValue(SelField, platform::Value(now == 1 ? 0 : 1)))
        ds->post();
    else
        ds->cancel();
}
