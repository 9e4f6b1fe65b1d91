/*
 * Lets the user pick a target file and runs one backup statement for it over the shared connection
 * SQLConn. The path travels from the file dialog into the read-only box, and btnOKClick reads it
 * from there. The dialog closes only after a successful backup or on Cancel; an empty path or a
 * failed statement is reported and leaves it open for another try.
 */
#include "shell/F_DataBackup.h"

#include "controls/ButtonEdit.h"
#include "foundation/AppVar.h"
#include "foundation/DBPackage.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "shell/DatabaseBackup.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmF_DataBackup::TfrmF_DataBackup(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("备份数据"));
    edtFile = new controls::ButtonEdit(this);
    edtFile->setObjectName(QStringLiteral("edtFile"));
    // The path can only come from the file dialog, so btnOKClick has no typed text to check, only
    // an empty box.
    edtFile->setReadOnly(true);
    edtFile->setMinimumWidth(300);
    auto *note = new QLabel(QStringLiteral("    将当前数据库完整备份到所选文件，同名文件将被覆盖。"), this);
    note->setWordWrap(true);
    btnOK = new QPushButton(QStringLiteral("确定(&0)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *path = new QHBoxLayout;
    path->addWidget(new QLabel(QStringLiteral("备份路径："), this));
    path->addWidget(edtFile, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(path);
    layout->addWidget(note);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(420, 150);

    connect(edtFile, &controls::ButtonEdit::buttonClicked, this, &TfrmF_DataBackup::edtFileButtonClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_DataBackup::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });

    InitFormControls(this);
    SetDialogBorder(this);
}

void TfrmF_DataBackup::edtFileButtonClick()
{
    QFileDialog dialog(this, QStringLiteral("备份数据"));
    dialog.setObjectName(QStringLiteral("dlgBackupFile"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("bak文件(*.bak)"));
    // Cancelling the file dialog keeps whatever path was chosen before.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    edtFile->setText(QDir::toNativeSeparators(WithDefaultExtension(dialog.selectedFiles().first(), {".BAK"})));
}

void TfrmF_DataBackup::btnOKClick()
{
    // The statement is carried out by the database server, so this path is opened by the server's
    // process, under its account and on its machine. That is why the failure message speaks of
    // folder permissions.
    const QString path = edtFile->text();
    if (path.isEmpty()) {
        ShowWarn(QStringLiteral("请选择文件路径！"), QStringLiteral("提示"));
        return;
    }
    DBPkg pkg;
    pkg.SetConn(SQLConn);
    QString error;
    // A backup of a large database runs for as long as the server needs.
    const platform::UntimedCalls untimed(SQLConn);
    // Returns without a modal result on failure, so the user can pick another folder and press OK
    // again.
    if (!pkg.doSQL(BackupDatabaseSql(path), error)) {
        ShowError(
            QStringLiteral("备份失败，请检查文件夹是否存在或者用户对文件夹有完全的读写权限！"), QStringLiteral("错误"));
        return;
    }
    ShowInfo(QStringLiteral("备份成功，备份文件为：") + path, QStringLiteral("提示"));
    setModalResult(mrOk);
}
