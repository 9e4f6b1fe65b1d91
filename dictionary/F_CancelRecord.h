#pragma once

#include "foundation/BaseFormStyle.h"
#include "foundation/DBPackage.h"

#include <QList>

class QAction;
class QMenu;
class QTabWidget;

namespace controls {
class GridView;
}

// "单据撤销统计表": one page per row of VIW_T_DD_CANCEL (LBL the caption, MMOD the
// module whose dictionary and styles shape the grid, MSQL the select that fills it), so
// a new kind of cancelled bill needs only a new row. The pages are built when the form
// is first shown.
class TfrmF_CancelRecord : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_CancelRecord(QWidget *parent = nullptr);

    DBPkg *pData = nullptr;

    QTabWidget *pgcMain = nullptr;
    QMenu *pmExport = nullptr;
    QAction *mnuE1 = nullptr;

    void FormShow();
    void mnuE1Click();

    // The grid of a page; null when there is none.
    controls::GridView *pageGrid(int page) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Page
    {
        QString module;
        controls::GridView *grid = nullptr;
        DBPkg *rows = nullptr;
    };
    QList<Page> m_pages;
    bool m_shown = false;
};
