#pragma once

#include "foundation/BaseFormStyle.h"

class DBPkg;
class QMenu;
class QProgressBar;
class QPushButton;
class QWidget;

namespace controls {
class GridView;
class LineEdit;
class NumberEdit;
} // namespace controls

// Sets the points of the ticked members to one figure (0 clears them): members are
// searched by card, name, mobile and a points range, ticked, and PRO_SAVECLEARJF books
// the change member by member. The form stays open after a run.
class TfrmF_ClearJF : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_ClearJF(QWidget *parent = nullptr);
    ~TfrmF_ClearJF() override;

    DBPkg *pData = nullptr; // the listed members
    QString ModName;

    QWidget *pnlFind = nullptr;
    controls::LineEdit *edtCODE = nullptr;
    controls::LineEdit *edtName = nullptr;
    controls::LineEdit *edtMOBILE = nullptr;
    controls::NumberEdit *edtBEGIN = nullptr;
    controls::NumberEdit *edtEND = nullptr;
    QPushButton *btnFind = nullptr;
    controls::GridView *grdData = nullptr;
    QMenu *pmGrid = nullptr;
    controls::NumberEdit *edtJF = nullptr;
    QPushButton *btnSelAll = nullptr;
    QPushButton *btnClear = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QProgressBar *barStatus = nullptr;

    // The member select the search fields make.
    QString FindSQL() const;
    void btnFindClick();
    void btnOKClick();
    // Ticks (1) or unticks (0) the rows selected in the grid.
    void SetSelectedRows(int Value);

private:
    void runSearch(const QString &sql);

    QString m_lastSQL;
};
