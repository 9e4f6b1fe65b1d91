#pragma once

#include "foundation/BaseFormStyle.h"

class QPushButton;

namespace controls {
class ButtonEdit;
}

// "恢复数据" (single-machine mode): replaces the account database with a backup file, or
// with the backup inside a ZIP archive named like it, then ends the program. A failed
// restore returns to the account database and names the file to restore again.
class TfrmF_DataRestore : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_DataRestore(QWidget *parent = nullptr);

    controls::ButtonEdit *edtFile = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    // The pause between closing the connection and opening it on master.
    int ReconnectDelayMs = 2000;

    void edtFileButtonClick();
    void btnOKClick();

private:
    // The .bak inside a chosen ZIP; false (told) when the archive cannot be extracted.
    bool extractArchive(QString *path, QString *extracted);
    bool readLogicalNames(const QString &path, QString *data, QString *log);
    void restoreFailed(const QString &chosen);
};
