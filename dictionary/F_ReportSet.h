#pragma once

#include "foundation/BaseFormStyle.h"
#include "foundation/DBPackage.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace controls {
class GridView;
}

// "报表设置": the find rows (T_DD_LISTFIND) of a report module beside its report SQL
// (T_DD_MOD_TABLE.RPTSQL), whose placeholders are the find controls' names. "保存SQL"
// stores the SQL and the edited find rows. The SQL runs in every user's reports, so
// only the super user or a user granted "TfrmF_ReportSet" may open the dialog.
class TfrmF_ReportSet : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_ReportSet(QWidget *parent = nullptr);

    DBPkg *pFind = nullptr;

    QLineEdit *edtMOD = nullptr;
    QLineEdit *edtLBL = nullptr;
    QPushButton *btnFind = nullptr;
    QPushButton *btnSave = nullptr;
    controls::GridView *grdFind = nullptr;
    QTabWidget *pgc1 = nullptr;
    QPlainTextEdit *mmo1 = nullptr;
    QPlainTextEdit *mmo2 = nullptr;

    // Whether the signed-in user may open the dialog.
    static bool MayOpen();

    void btnFindClick();
    void btnSaveClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_refused = false;
    DBPkg *pSql = nullptr; // the module's row of T_DD_MOD_TABLE, its SQL
    bool m_sqlUnread = false; // the last find's read of the SQL failed
};
