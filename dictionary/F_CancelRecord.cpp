/*
 * Builds a tabbed report on the form's first show: one query supplies a caption, a module and a
 * select per page, and each select then fills its own read-only grid. Tabs and m_pages are filled
 * in step, so a tab index also finds the page's module and grid when the right-click menu exports
 * it. The constructor must set up the connection, tab widget and menu before FormShow uses them.
 */
#include "dictionary/F_CancelRecord.h"

#include "controls/GridView.h"
#include "dictionary/GridStyle.h"
#include "dictionary/GridViewExport.h"
#include "foundation/BagKeys.h"
#include "foundation/AppVar.h"
#include "foundation/MessageBoxes.h"
#include "foundation/Rights.h"

#include <QAction>
#include <QGroupBox>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmF_CancelRecord::TfrmF_CancelRecord(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("单据撤销统计表"));
    pData = new DBPkg(this);
    pData->SetConn(SQLConn);
    pgcMain = new QTabWidget(this);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    pmExport = new QMenu(this);
    pmExport->setObjectName(QStringLiteral("pmExport"));
    mnuE1 = pmExport->addAction(QStringLiteral("导出[&E]"));
    mnuE1->setObjectName(QStringLiteral("mnuE1"));
    connect(mnuE1, &QAction::triggered, this, &TfrmF_CancelRecord::mnuE1Click);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pgcMain);
}

void TfrmF_CancelRecord::showEvent(QShowEvent *event)
{
    if (!m_shown) {
        // Set before loading, so hiding and showing the form again does not append the same pages
        // a second time.
        m_shown = true;
        FormShow();
    }
    TfrmBaseFormStyle::showEvent(event);
}

void TfrmF_CancelRecord::FormShow()
{
    const QueryTimeoutNotice notice;
    QString err;
    // On failure no tab is added, so pageGrid answers null for any index and the export handler
    // returns early.
    if (!pData->DBSQL(QStringLiteral("select * from VIW_T_DD_CANCEL"), err))
        return;
    platform::MemDataSet *ds = pData->qry;
    const int lbl = ds->findField(QStringLiteral("LBL"));
    const int mod = ds->findField(QStringLiteral("MMOD"));
    const int msql = ds->findField(QStringLiteral("MSQL"));
    for (int row = 0; row < ds->recordCount(); ++row) {
        auto *page = new QWidget;
        auto *box = new QGroupBox(QStringLiteral("主数据"), page);
        box->setMinimumHeight(100);
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->addWidget(box);
        Page p;
        p.module = ds->valueAt(row, mod).toString();
        p.grid = new controls::GridView(box);
        p.grid->setObjectName(QStringLiteral("grdMain%1").arg(row + 1));
        p.grid->setReadOnly(true);
        p.grid->setContextMenuPolicy(Qt::CustomContextMenu);
        // The grid pointer is captured by value because p is a loop local; the one shared menu
        // then opens over the grid that was clicked.
        connect(p.grid, &QWidget::customContextMenuRequested, this,
            [this, grid = p.grid](const QPoint &at) { pmExport->popup(grid->mapToGlobal(at)); });
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->addWidget(p.grid);
        pgcMain->addTab(page, ds->valueAt(row, lbl).toString());
        p.rows = CreateGridPkg(this, p.module, p.grid);
        // A select that fails leaves the page with its columns and no rows.
        QString selectErr;
        p.rows->DBSQL(ds->valueAt(row, msql).toString(), selectErr);
        // Appended once per addTab call, in the same order; inserting or removing a tab alone
        // would make exports use the wrong module.
        m_pages.append(p);
    }
}

controls::GridView *TfrmF_CancelRecord::pageGrid(int page) const
{
    return page >= 0 && page < m_pages.size() ? m_pages[page].grid : nullptr;
}

void TfrmF_CancelRecord::mnuE1Click()
{
    const int page = pgcMain->currentIndex();
    // currentIndex is -1 when there are no tabs.
    if (page < 0 || page >= m_pages.size())
        return;
    // Exporting hands the rows out of the program: the module's export right decides it.
    if (!HasRight(AppInfo->GetString(BagKey::UserID), m_pages[page].module + QStringLiteral("_EXPORT"))) {
        ShowWarn(QString::fromUtf8(NoOperationRightMsg), QStringLiteral("提示"));
        return;
    }
    ExportGrid(GridViewExport(m_pages[page].grid), pgcMain->tabText(page));
}
