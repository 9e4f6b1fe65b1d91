/*
 * Replaces the account database from a backup file, using the one shared connection SQLConn
 * throughout. btnOKClick unpacks a ZIP if needed, reads the logical file names while still
 * connected, moves the connection to master, runs the restore and then ends the program. Once the
 * connection has been closed, each failure goes through restoreFailed, which tries to get back to
 * the account database. A file unpacked from an archive is temporary and is removed on success and
 * failure alike.
 */
#include "shell/F_DataRestore.h"

#include "controls/ButtonEdit.h"
#include "foundation/AppVar.h"
#include "foundation/DBPackage.h"
#include "foundation/DBProbe.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/LogFile.h"
#include "foundation/MessageBoxes.h"
#include "platform/FormRegistry.h"
#include "platform/MemDataSet.h"
#include "platform/ProgramDir.h"
#include "platform/SQLConn.h"
#include "platform/WindowMessages.h"
#include "platform/ZipFiles.h"
#include "shell/DatabaseBackup.h"
#include "shell/LoginCommon.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Waits in a local event loop, so timers and repaints go on, while clicks and keys are held back
// and cannot start a second restore. Zero or a negative value skips the wait.
void restoreWaitMs(int ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// Asks the main window to end the program; the callers set their modal result before this.
void terminateProgram()
{
    platform::SendMessage(platform::HandleOf(platform::MainWindow()), platform::UM_TERMINATE);
}

} // namespace

TfrmF_DataRestore::TfrmF_DataRestore(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("恢复数据"));
    edtFile = new controls::ButtonEdit(this);
    edtFile->setObjectName(QStringLiteral("edtFile"));
    edtFile->setReadOnly(true);
    edtFile->setMinimumWidth(300);
    auto *note = new QLabel(
        QStringLiteral("    将先前备份的数据替换掉现在的数据库，一般发生在当前数据库发生异常的情况。"), this);
    note->setWordWrap(true);
    btnOK = new QPushButton(QStringLiteral("确定(&0)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *path = new QHBoxLayout;
    path->addWidget(new QLabel(QStringLiteral("恢复文件路径："), this));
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

    connect(edtFile, &controls::ButtonEdit::buttonClicked, this, &TfrmF_DataRestore::edtFileButtonClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_DataRestore::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });

    InitFormControls(this);
    SetDialogBorder(this);
}

void TfrmF_DataRestore::edtFileButtonClick()
{
    QFileDialog dialog(this, QStringLiteral("恢复数据"));
    dialog.setObjectName(QStringLiteral("dlgRestoreFile"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("BAK/ZIP文件(*.bak *.zip)"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    edtFile->setText(QDir::toNativeSeparators(WithDefaultExtension(dialog.selectedFiles().first(), {".BAK", ".ZIP"})));
}

void TfrmF_DataRestore::btnOKClick()
{
    const QString chosen = edtFile->text();
    if (chosen.isEmpty()) {
        ShowWarn(QStringLiteral("请选择恢复文件文件路径！"), QStringLiteral("提示"));
        return;
    }
    QString path = chosen;
    // Stays empty for a plain .bak, so the guard below never removes a file the user chose. It
    // must be declared before that guard, which holds a reference to it.
    QString extracted;
    // The ending is compared without regard to case, and only archives are unpacked. On false
    // extractArchive has already told the user, so nothing is said here.
    if (path.endsWith(QLatin1String(".ZIP"), Qt::CaseInsensitive) && !extractArchive(&path, &extracted))
        return;
    // The extracted copy was made for this restore only: it goes whatever the outcome.
    const auto dropExtracted = qScopeGuard([&extracted] {
        if (!extracted.isEmpty())
            QFile::remove(extracted);
    });
    QString dataName;
    QString logName;
    // Has to come before the connection is closed, as it queries the server. A failure here leaves
    // the connection and the database as they were, so restoreFailed is not needed.
    if (!readLogicalNames(path, &dataName, &logName)) {
        ShowError(QStringLiteral("读取数据失败，请联系管理员！（WIN7以上版本操作系统可能是由于权限不足导致）"),
            QStringLiteral("错误"));
        return;
    }
    const QString sql = RestoreDatabaseSql(path, dataName, logName, platform::ProgramFile(QStringLiteral("Data")));
    // SQL Server refuses to restore a database that is in use, and this program's own connection
    // counts as a use. It is therefore closed, given ReconnectDelayMs to go away, and opened again
    // on master.
    SQLConn->close();
    restoreWaitMs(ReconnectDelayMs);
    QString error;
    if (!ReopenOn(SQLConn, QStringLiteral("master"), &error)) {
        AddLogLine(ErrorLogFile, error);
        restoreFailed(chosen);
        return;
    }
    // A restore runs for as long as the server needs.
    const platform::UntimedCalls untimed(SQLConn);
    DBPkg pkg;
    pkg.SetConn(SQLConn);
    const bool restored = pkg.doSQL(sql, error);
    // Whatever the batch got to, the database may no longer be the one probed.
    ForgetProbes();
    if (!restored) {
        // The batch may have stopped after taking the database offline; the sign-in needs it online.
        QString onlineError;
        // Still sent over the connection to master. Its own failure is only logged, because
        // restoreFailed then finds out whether the account database can be opened.
        if (!pkg.doSQL(
                QStringLiteral("ALTER DATABASE [") + QLatin1String(AccountDBType) + QStringLiteral("] SET ONLINE"),
                onlineError))
            AddLogLine(ErrorLogFile, onlineError);
        restoreFailed(chosen);
        return;
    }
    ShowInfo(QStringLiteral("恢复数据库成功！程序将会自动关闭，请手动重启程序"), QStringLiteral("提示"));
    // The guard runs only when this function returns, which is after terminateProgram, so the copy
    // is removed here first. The guard's second attempt finds no file and does nothing.
    if (!extracted.isEmpty())
        QFile::remove(extracted);
    setModalResult(mrOk);
    terminateProgram();
}

// Unpacks the member named like the archive into the Data folder, then points path at the copy and
// records it in extracted. For shop.zip it looks for shop.bak. True with extracted still empty
// means that the archive has no such member.
bool TfrmF_DataRestore::extractArchive(QString *path, QString *extracted)
{
    const QString folder = platform::ProgramFile(QStringLiteral("Data"));
    const QString name = QFileInfo(*path).fileName();
    // Cuts the four characters of ".zip"; the caller has checked that the path ends so.
    const QString base = name.left(name.size() - 4);
    // A name no file in Data has: the live database files there are never written over.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    QString target = QDir(folder).filePath(base + QLatin1Char('-') + stamp + QStringLiteral(".bak"));
    // The stamp is exact to the second, so a second copy within that second would clash. If
    // shop-STAMP.bak exists, shop-STAMP-1.bak is tried, then shop-STAMP-2.bak, until a name is
    // free.
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = QDir(folder).filePath(QStringLiteral("%1-%2-%3.bak").arg(base, stamp).arg(n));
    bool found = false;
    QString error;
    if (!platform::ExtractZipMember(*path, base + QStringLiteral(".bak"), target, &found, &error)) {
        AddLogLine(ErrorLogFile, QDir::toNativeSeparators(*path) + QStringLiteral("：") + error);
        ShowError(QStringLiteral("解压缩文件失败，请确认文件是否损坏！"), QStringLiteral("错误"));
        return false;
    }
    // Without that member the archive's own path stays, and the file list then fails.
    if (found) {
        // The database service reads the file as a member of the Data folder's group.
        QFile::setPermissions(target,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup);
        *path = QDir::toNativeSeparators(target);
        *extracted = target;
    }
    return true;
}

// Gets the logical names of the data and log files from the server's list of the files in the
// backup. The outputs are set only when it returns true.
bool TfrmF_DataRestore::readLogicalNames(const QString &path, QString *data, QString *log)
{
    // The server reads the backup file's header, which on a slow disk may take long.
    const platform::UntimedCalls untimed(SQLConn);
    DBPkg pkg;
    pkg.SetConn(SQLConn);
    QString error;
    if (!pkg.DBSQL(RestoreFileListSql(path), error))
        return false;
    platform::MemDataSet *ds = pkg.GetDS();
    // A database has at least one data file and one log file, so a shorter list cannot supply both
    // names.
    if (ds->recordCount() < 2) {
        AddLogLine(ErrorLogFile, QStringLiteral("备份文件的文件列表少于两行：") + path);
        return false;
    }
    // The first row is taken as the data file and the second as the log, so the order of these
    // reads matters.
    ds->first();
    *data = ds->fieldByName(QStringLiteral("LogicalName")).asString();
    ds->next();
    *log = ds->fieldByName(QStringLiteral("LogicalName")).asString();
    return true;
}

// Takes the path the user chose, not the unpacked copy, since that copy is gone once btnOKClick
// returns. If the account database opens again, no modal result is set and the dialog stays open
// for another attempt.
void TfrmF_DataRestore::restoreFailed(const QString &chosen)
{
    // Back to the account database, so that the program goes on working on it.
    QString error;
    if (!ReopenOn(SQLConn, QLatin1String(AccountDBType), &error)) {
        AddLogLine(ErrorLogFile, error);
        ShowError(QStringLiteral("恢复失败，且无法重新连接账套数据库，程序将关闭。请重新运行程序后再次恢复备份文件：")
                + chosen,
            QStringLiteral("错误"));
        // With no account database to work on the program cannot go on, so the dialog is closed as
        // cancelled and the program ended.
        setModalResult(mrCancel);
        terminateProgram();
        return;
    }
    ShowError(QStringLiteral("恢复失败，请联系管理员！\n请重新恢复备份文件：") + chosen, QStringLiteral("错误"));
}
