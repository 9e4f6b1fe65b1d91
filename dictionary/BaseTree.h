#pragma once

#include "foundation/BaseFormStyle.h"
#include "foundation/DBPackage.h"

#include <QString>

class QAction;
class QLabel;
class QMenu;
class QPushButton;

namespace controls {
class ButtonEdit;
class DataTreeList;
class LineEdit;
} // namespace controls

namespace platform {
class MemDataSet;
}

// Whether Candidate is Id itself or lies below it, following PID from Candidate upwards
// through the rows of Table (a loop of parents ends the walk).
bool IsSelfOrDescendant(platform::MemDataSet *Table, const QString &Id, const QString &Candidate);

// A module whose rows form a tree (ID, PID, CODE, NAME) kept in one window: the tree on
// the left, the focused node's fields on the right. The tool bar switches between the
// states "view", "new" and "edit"; rows are saved in place through SaveData. Reads Params
// ModName.
class TfrmBaseTree : public TfrmBaseFormStyle
{
    Q_OBJECT
public:
    explicit TfrmBaseTree(QWidget *parent = nullptr);

    DBPkg *pData = nullptr;
    QString ModName;
    QString state;
    bool IsDirty = false;

    QPushButton *btnNew = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnRefresh = nullptr;
    QPushButton *btnImport = nullptr;
    QPushButton *btnExport = nullptr;
    QPushButton *btnClose = nullptr;
    controls::DataTreeList *lstTree = nullptr;
    QMenu *pmTree = nullptr;
    QAction *btnExpand = nullptr;
    QAction *btnCollasp = nullptr;
    controls::LineEdit *edtCODE = nullptr;
    controls::LineEdit *edtName = nullptr;
    controls::ButtonEdit *edtFATHERID = nullptr;

    void SetControlState();
    void SetDisableControl();
    bool CheckSave();
    void DoSave(bool SaveAndNew);
    void SetValue();
    // Shows the focused row's parent as "[CODE]NAME" and keeps its ID in the editor.
    void qryAfterScroll();
    void dsDataChange();

    void btnNewClick();
    void btnEditClick();
    void btnSaveClick();
    void btnCancelClick();
    void btnDeleteClick();
    void btnRefreshClick();
    void btnImportClick();
    void btnExportClick();
    void edtFATHERIDButtonClick();

private:
    void build();
    QPushButton *toolButton(const char *name, const QString &text);
    bool editing() const;
    void runSelect();
    void showEditedRow();
    bool refuseParent(const QString &message);

    QString m_select;
    bool m_scrollAttached = true;
    QString m_idBeforeNew; // the row in focus when a new row was begun; a cancel goes back to it
};
