#pragma once

#include "foundation/BaseFormStyle.h"
#include "members/OpeningBalanceText.h"

#include <QUrl>

#include <functional>

class DBPkg;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace platform {
class WorkbookSheet;
}

// The dialog of the opening-balance imports: a workbook (.xlsx or .xls, the sheet the
// workbook shows when opened) whose row 1 holds the kind's titles and whose further rows
// hold one member each. Stored value and points are written in one transaction; count
// balances go row by row through PRO_MAKE_STARTJC.
class TfrmStartImport : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    ~TfrmStartImport() override;

    QLineEdit *edtFileName = nullptr;
    QToolButton *btnFile = nullptr;
    QPushButton *btnSEL = nullptr;
    QPushButton *btnSeeSample = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    DBPkg *pData = nullptr;

    // Shows the sample folder; tests put a recorder here.
    std::function<bool(const QUrl &)> openFolder;

    void btnSELClick();
    void btnSeeSampleClick();
    void btnOKClick();

protected:
    TfrmStartImport(OpeningKind kind, const char *caption, const char *formName, QWidget *parent);

private:
    void buildControls();
    void importBalances(const platform::WorkbookSheet &sheet);
    void importCounts(const platform::WorkbookSheet &sheet);

    OpeningKind m_kind;
};
