#pragma once

#include "foundation/BaseFormStyle.h"

class QPushButton;

namespace controls {
class ButtonEdit;
}

// "备份数据" (single-machine mode): a full backup of the account database to a file the
// user chooses; an existing file is replaced. Closes with 1 after a backup.
class TfrmF_DataBackup : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_DataBackup(QWidget *parent = nullptr);

    controls::ButtonEdit *edtFile = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    void edtFileButtonClick();
    void btnOKClick();
};
