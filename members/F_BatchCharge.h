#pragma once

#include "foundation/BaseFormStyle.h"

class DBPkg;
struct SysSQLCheck;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace controls {
class GridView;
class NumberEdit;
} // namespace controls

// "批量充值": credits one stored-value amount to every ticked member of the list, one
// catalogued PRO_USR_BATCH_CHARGE call per member. No checkout, receipt or notice; the
// form stays open after a run.
class TfrmF_BatchCharge : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_BatchCharge(QWidget *parent = nullptr);
    ~TfrmF_BatchCharge() override;

    DBPkg *pData = nullptr; // the listed members

    QComboBox *cbxTYPE = nullptr;
    QPushButton *btnFind = nullptr;
    controls::GridView *grdData = nullptr;
    QComboBox *cbxPAYTYPE = nullptr;
    controls::NumberEdit *edtAMT = nullptr;
    QLineEdit *edtREMARK = nullptr;
    QPushButton *btnSelAll = nullptr;
    QPushButton *btnSelNotAll = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QProgressBar *proCharge = nullptr;

    void btnFindClick();
    void btnOKClick();

    void FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift) override;

private:
    void buildControls();
    QList<int> tickedRows() const;
    void styleKey(int key);
    void showOutcome(const SysSQLCheck &check);
};
