/*
 * Signs an employee in against the SQL Server of this computer over a direct connection.
 * btnOKClick drives the work in a loop: the boxes are checked, LoadDB brings up the service and
 * the database, and a refused connection leads to the password dialog and another round. The
 * stages share SQLConn, which is opened first on master and then reopened on the shop database,
 * and the password held in AppInfo, which connectTo reads each time. m_failureShown tells the loop
 * whether LoadDB has already explained its failure. The employee is checked only after the shop
 * database is open.
 */
#include "shell/F_LoginS.h"

#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/Config.h"
#include "foundation/DBProbe.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/LogFile.h"
#include "foundation/MessageBoxes.h"
#include "foundation/ServiceUtils.h"
#include "foundation/SqlText.h"
#include "platform/ProgramDir.h"
#include "shell/LoginCommon.h"

#include <QEventLoop>
#include <QScopeGuard>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Builds the path of a data file from the database name: a dbType of "ABC" with ".mdf" gives
// Data/ABC.mdf, resolved by ProgramFile.
QString dataFile(const QString &dbType, const char *extension)
{
    return platform::ProgramFile(QStringLiteral("Data/") + dbType + QLatin1String(extension));
}

// Waits without blocking the window (it still repaints).
void waitMs(int ms)
{
    // A ServiceStartWaitMs of zero or less skips the wait, so the connection is tried at once.
    if (ms <= 0)
        return;
    // The nested loop keeps delivering events until the timer ends it, clicks and keys included,
    // which is why btnOKClick needs its m_signingIn guard.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

TfrmF_LoginS::TfrmF_LoginS(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("用户登录"));

    const LoginControls controls = MakeLoginControls(this);
    edtCODE = controls.edtCODE;
    edtPassWord = controls.edtPassWord;
    img1 = controls.img1;
    btnOK = controls.btnOK;
    btnCancel = controls.btnCancel;
    auto *lblCode = new QLabel(QStringLiteral("工  号："), this);
    lblCode->setObjectName(QStringLiteral("lblCode"));
    lblCode->setBuddy(edtCODE);
    auto *lblPassWord = new QLabel(QStringLiteral("密  码："), this);
    lblPassWord->setObjectName(QStringLiteral("lblPassWord"));
    lblPassWord->setBuddy(edtPassWord);

    auto *grid = new QGridLayout;
    grid->addWidget(lblCode, 0, 0);
    grid->addWidget(edtCODE, 0, 1);
    grid->addWidget(img1, 0, 2);
    grid->addWidget(lblPassWord, 1, 0);
    grid->addWidget(edtPassWord, 1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(MakeLoginButtonRow(controls));
    resize(320, 150);
    ConnectLoginControls(this, controls, [this] { btnOKClick(); });

    InitFormControls(this);
    SetDialogBorder(this);
    DBType = QLatin1String(AccountDBType);
    Ini = platform::ProgramFile(ConfigFileName);
    // connectTo takes the password from AppInfo, so the stored one must be there before the first
    // OK. btnOKClick later replaces it with what the user types.
    AppInfo->Insert(BagKey::DBPassword, ReadDBPassword());
    edtCODE->setFocus();
}

// Reopens the shared connection on the given database. A failure goes to the error log without a
// box, because the caller decides whether to ask for another password.
bool TfrmF_LoginS::connectTo(const QString &database)
{
    SQLConn->close();
    SQLConn->setLoginPrompt(false);
    SQLConn->setConnectionName(QStringLiteral("MSSQLConnection"));
    SQLConn->setDriverName(QStringLiteral("MSSQL"));
    // From the start: parameters a server connection left (its port above all) must not
    // reach the direct one.
    SQLConn->params().clear();
    SQLConn->params().setValue(QStringLiteral("HostName"), AppInfo->GetString(BagKey::ServerIP));
    SQLConn->params().setValue(QStringLiteral("User_Name"), AppInfo->GetString(BagKey::DBUserName));
    SQLConn->params().setValue(QStringLiteral("UserName"), AppInfo->GetString(BagKey::DBUserName));
    SQLConn->params().setValue(QStringLiteral("Password"), AppInfo->GetString(BagKey::DBPassword));
    SQLConn->params().setValue(QStringLiteral("DataBase"), database);
    SQLConn->params().setValue(QStringLiteral("CommandTimeout"), QString::number(ReadCommandTimeout()));
    SQLConn->setTag(1);
    QString error;
    if (SQLConn->open(&error))
        return true;
    WriteLogFile(ErrorLogFile, error);
    return false;
}

void TfrmF_LoginS::SetFilePri()
{
    // The database service runs as its own user; a deployment puts that user in the group
    // of the Data folder. Owner and group read and write, nobody else.
    for (const char *ext : {".mdf", ".ldf"}) {
        // Either file may be absent; only those that exist get new permissions.
        const QString path = dataFile(DBType, ext);
        if (QFile::exists(path))
            QFile::setPermissions(path,
                QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup);
    }
}

// True means that LoadDB may go on, not that something was attached. False is returned only after
// a failed attach, once the box has been shown.
bool TfrmF_LoginS::attachIfUnknown()
{
    QryPkg->SetConn(SQLConn);
    QString err;
    // sysdatabases is a view of master, so this relies on LoadDB having connected there first.
    if (!QryPkg->DBSQL(QStringLiteral("Select 1 From sysdatabases where name=") + QuotedStr(DBType), err))
        return true; // the select failed: no attach, the connection to the database itself will tell
    // A row means the server already knows the database. Without an .mdf there is nothing to
    // attach, and the later connection to DBType shows whether it can be used.
    if (QryPkg->IsNotNull() || !QFile::exists(dataFile(DBType, ".mdf")))
        return true;
    // The server opens the files itself during the attach, so the permissions must be in place
    // before the statement runs.
    SetFilePri();
    const QString sql = QStringLiteral("exec sp_attach_db [") + DBType + QStringLiteral("], @filename1 =N")
        + QuotedStr(dataFile(DBType, ".mdf")) + QStringLiteral(",@filename2 =N") + QuotedStr(dataFile(DBType, ".ldf"));
    // Attaching a large database takes as long as it takes.
    const platform::UntimedCalls untimed(SQLConn);
    const bool attached = QryPkg->doSQL(sql, err);
    // Runs before the result is looked at, so it also happens after a failed attach.
    ForgetProbes();
    if (attached)
        return true;
    ShowError(QStringLiteral("附加数据库失败，请确认数据库文件存在并且对其有完全的访问权限！"), QStringLiteral("提示"));
    m_failureShown = true;
    return false;
}

// Goes from service to master to attach to shop database, stopping at the first step that fails.
// When it returns false, m_failureShown separates a problem already explained to the user from a
// refused connection, where another password may help.
bool TfrmF_LoginS::LoadDB()
{
    // A flag left over from an earlier attempt would make btnOKClick give up without offering the
    // password dialog.
    m_failureShown = false;
    const QString service = SqlServerServiceName;
    if (ServiceNotInstalled(QString(), service)) {
        ShowError(QStringLiteral("尚未安装数据库引擎程序MSDE/SQL SERVER，请先安装！"), QStringLiteral("错误"));
        m_failureShown = true;
        return false;
    }
    // A failed start is only logged: the wait and the connection attempt follow anyway, and the
    // connection decides the outcome.
    if (!ServiceRunning(QString(), service)) {
        if (!StartService(QString(), service))
            WriteLogFile(ErrorLogFile, QStringLiteral("cannot start the database service ") + ServiceUnitName(service));
        waitMs(ServiceStartWaitMs);
    }
    if (!connectTo(QStringLiteral("master")))
        return false;
    // Reached only after master opened with this password, so a refused one does not replace the
    // stored one. If saving fails, the sign-in still goes on.
    if (!SaveDBPassword(AppInfo->GetString(BagKey::DBPassword)))
        WriteLogFile(ErrorLogFile, QStringLiteral("cannot save the database password to ") + ConfigFileName);
    if (!attachIfUnknown())
        return false;
    return connectTo(DBType);
}

void TfrmF_LoginS::btnOKClick()
{
    // The wait after a service start runs the event loop: a second OK or Enter must not
    // start a second sign-in inside the first.
    if (m_signingIn)
        return;
    m_signingIn = true;
    // Clears the flag on every way out, the early returns below included; otherwise OK would stay
    // dead after a cancelled attempt.
    const auto done = qScopeGuard([this] { m_signingIn = false; });
    // Each round checks the boxes again before connecting. It ends with an open shop database,
    // with input that was not accepted, with a failure already shown, or with the password dialog
    // cancelled.
    for (;;) {
        if (!CheckLoginInput(edtCODE, edtPassWord))
            return;
        if (LoadDB())
            break;
        if (m_failureShown)
            return;
        ShowModalByName(QStringLiteral("TfrmF_DBPass"));
        if (Params->GetInteger(BagKey::ModalResult) != mrOk)
            return;
        // The next round's connectTo picks the new password up from here; LoadDB saves it once
        // master has accepted it.
        AppInfo->Insert(BagKey::DBPassword, Params->GetString(QStringLiteral("InputDBPass")));
    }
    if (!SignInEmployee(edtCODE, edtPassWord))
        return;
    setModalResult(mrOk);
}
