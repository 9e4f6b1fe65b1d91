#pragma once

#include "foundation/BaseFormStyle.h"

#include <QStringList>

class QProgressBar;
class QPushButton;
class QRadioButton;

namespace controls {
class GridView;
}

// "退出保存提示": the built-in administrator's exit asks whether to leave at once or to
// save the members and their count-card balances to workbooks in the BakFile folder
// first. OK closes with 1 either way (a failed backup is told first); Cancel gives 2
// and writes nothing.
class TfrmF_CloseSave : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_CloseSave(QWidget *parent = nullptr);

    QRadioButton *rdb2 = nullptr;
    QRadioButton *rdb3 = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QProgressBar *pro1 = nullptr;
    controls::GridView *grd1 = nullptr; // the members' backup view
    controls::GridView *grd2 = nullptr; // the count balances' backup view
    controls::GridView *grdData = nullptr; // the members by their module, without that view
    controls::GridView *grdJC = nullptr; // the count balances by their module, without that view

    void btnOKClick();
    // Writes both workbooks; one line for each that could not be written (which file and
    // why), empty when both were saved.
    QStringList Backup();

private:
    struct Step;
    QString backupStep(const Step &step);
    void showProgress(int value);
};
