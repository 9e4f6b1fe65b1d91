#pragma once

#include "foundation/BaseFormStyle.h"

class DBPkg;
class QLabel;
class QProgressBar;
class QTimer;

// "正在备份数据库至邮箱……": one scheduled run, in a small window at the bottom right:
// the database backed up into the Data folder, zipped when option ZIP is 1, mailed to
// option ACCEPT, and the files removed. No message box interrupts it; the status line
// tells the outcome. After a sent mail it closes itself with 1.
class TfrmF_CallBackupToMail : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_CallBackupToMail(QWidget *parent = nullptr);

    DBPkg *pData = nullptr;
    QProgressBar *pro1 = nullptr;
    QLabel *lblInfo = nullptr;
    QTimer *tmr1 = nullptr; // closes the window after a sent mail
    QTimer *tmr2 = nullptr; // starts the run once the window is up

    void tmr2Timer();
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void status(const QString &text, int progress = -1);
    bool m_sliding = false;
};
