#pragma once

#include "foundation/BaseFormStyle.h"
#include "foundation/DBPackage.h"

#include <QList>
#include <QString>

#include <memory>

class QPushButton;
class QToolBar;
class TFieldVarItem;
class TParvelReportStyle;

namespace controls {
class GridView;
}

// The designer's field lists of a print view: one entry per column-dictionary row with
// ISSYS 0, in dictionary order; master fields of MOD ("主表|" + LBL, "M." + COL), detail
// fields of MOD + "D" ("明细|" + LBL, "D." + COL). The caller owns the entries.
QList<TFieldVarItem *> PrintMasterFields(const QString &mod);
QList<TFieldVarItem *> PrintDetailFields(const QString &mod);
// The company settings of T_F_CORP as designer variables (LBL, upper-cased NAME).
QList<TFieldVarItem *> PrintDesignVars();

// "打印模版设置": every print template of T_F_PRINT, with New, Edit, Delete, Design,
// Preview and Exit.
class TfrmF_PrintSet : public TfrmBaseFormStyle
{
    Q_OBJECT
public:
    explicit TfrmF_PrintSet(QWidget *parent = nullptr);
    ~TfrmF_PrintSet() override;

    DBPkg *pData = nullptr;
    DBPkg *pPrint = nullptr;
    DBPkg *pPrintD = nullptr;
    QString ModName;

    controls::GridView *grdData = nullptr;
    QToolBar *mng1 = nullptr;
    QPushButton *btnNew = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnDesign = nullptr;
    QPushButton *btnPreview = nullptr;
    QPushButton *btnExit = nullptr;
    std::unique_ptr<TParvelReportStyle> rptPrint;

    void btnNewClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnDesignClick();
    void btnPreviewClick();
    void btnExitClick();

    // Opens the designer on the template of row ID, modally.
    void PrintDesign(const QString &ID);
    void AddVarList();

private:
    // The current row's value; false when the list is not open or has no rows.
    bool currentRow(QString *id, QString *mod, QString *name);
    void refresh();
    void showPreview();
};
