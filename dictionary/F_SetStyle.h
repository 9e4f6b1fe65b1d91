#pragma once

#include "foundation/BaseForm.h"
#include "foundation/DBPackage.h"

#include <QString>

class QPushButton;
class QTabWidget;

namespace controls {
class GridView;
}

// Appends the statements of the edited style rows of one module: for each row of edited
// (COL, LBL, NEWLBL, HIDE, WIDTH, SEQ) that differs from its stored row (COL without
// regard to case), the style row and the two dictionary captions. False with the refusal
// text when a changed row's width is not a whole number.
bool AppendStyleChanges(const QString &module, platform::MemDataSet *edited, platform::MemDataSet *stored,
    QStringList *statements, QString *refusal);

// "样式设计": every saved column style of a module and of its detail module (module + "D")
// in two editable lists. Reads Params ModName.
class TfrmF_SetStyle : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmF_SetStyle(QWidget *parent = nullptr);

    QString ModName;
    DBPkg *pDataM = nullptr;
    DBPkg *pDataD = nullptr;

    QTabWidget *pgcStyle = nullptr;
    QWidget *tab1 = nullptr;
    QWidget *tab2 = nullptr;
    controls::GridView *grdDataM = nullptr;
    controls::GridView *grdDataD = nullptr;
    platform::MemDataSet *dxmM = nullptr;
    platform::MemDataSet *dxmD = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    void btnOKClick();
};
