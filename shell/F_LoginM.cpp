#include "shell/F_LoginM.h"

#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/Config.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "platform/ProgramDir.h"
#include "shell/LoginCommon.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel *makeLabel(const QString &name, const QString &text, QLineEdit *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setBuddy(buddy);
    return label;
}

QLineEdit *makeEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

} // namespace

TfrmF_LoginM::TfrmF_LoginM(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("用户登录"));

    edtServerIP = makeEdit(QStringLiteral("edtServerIP"), this); // first in the tab order
    const LoginControls controls = MakeLoginControls(this);
    edtCODE = controls.edtCODE;
    edtPassWord = controls.edtPassWord;
    img1 = controls.img1;
    btnOK = controls.btnOK;
    btnCancel = controls.btnCancel;

    auto *grid = new QGridLayout;
    grid->addWidget(makeLabel(QStringLiteral("lblServerIP"), QStringLiteral("服务器："), edtServerIP, this), 0, 0);
    grid->addWidget(edtServerIP, 0, 1);
    grid->addWidget(makeLabel(QStringLiteral("lblCode"), QStringLiteral("工  号："), edtCODE, this), 1, 0);
    grid->addWidget(edtCODE, 1, 1);
    grid->addWidget(img1, 1, 2);
    grid->addWidget(makeLabel(QStringLiteral("lblPassWord"), QStringLiteral("密  码："), edtPassWord, this), 2, 0);
    grid->addWidget(edtPassWord, 2, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(MakeLoginButtonRow(controls));
    resize(320, 180);

    connect(edtServerIP, &QLineEdit::returnPressed, this, [this] { edtCODE->setFocus(); });
    ConnectLoginControls(this, controls, [this] { btnOKClick(); });

    InitFormControls(this);
    SetDialogBorder(this);
    DBType = QLatin1String(AccountDBType);
    Ini = platform::ProgramFile(ConfigFileName);
    edtServerIP->setText(
        ReadIniStr(ConfigFileName, QStringLiteral("Login"), QStringLiteral("ServerIP"), ConfigDefault::ServerIP));
    setFocusProxy(edtCODE);
    edtCODE->setFocus();
}

bool TfrmF_LoginM::LoadDB()
{
    if (SQLConn->connected())
        return true;
    SQLConn->close();
    SQLConn->setDriverName(QStringLiteral("DataSnap"));
    SQLConn->setLoginPrompt(false);
    auto &params = SQLConn->params();
    params.setValue(QStringLiteral("HostName"), edtServerIP->text());
    params.setValue(QStringLiteral("User_Name"), DBType);
    params.setValue(QStringLiteral("Port"),
        ReadIniStr(ConfigFileName, QStringLiteral("Login"), QStringLiteral("ServerPort"), ConfigDefault::ServerPort));
    params.setValue(QStringLiteral("Password"), edtCODE->text());
    params.setValue(QStringLiteral("Database"), DBType);
    // The sign-in's calls wait as long as the server works on them.
    params.setValue(QStringLiteral("CommandTimeout"), QStringLiteral("0"));
    SQLConn->setTag(0);
    // The server's own text is not shown nor logged here: the dialog says the connection
    // failed, and nothing is logged before the employee matched.
    return SQLConn->open();
}

void TfrmF_LoginM::btnOKClick()
{
    if (edtServerIP->text().trimmed().isEmpty()) {
        ShowWarn(QStringLiteral("服务器不能为空，请输入！"), QStringLiteral("提示"));
        edtServerIP->setFocus();
        return;
    }
    if (!CheckLoginInput(edtCODE, edtPassWord))
        return;
    if (!LoadDB()) {
        ShowError(QStringLiteral("数据库连接失败，请联系管理员！"), QStringLiteral("错误"));
        return;
    }
    if (!SignInEmployee(edtCODE, edtPassWord))
        return;
    // The address the connection was opened on: a further attempt reuses the connection,
    // so an address typed since then was never used and must not be kept.
    const QString used = SQLConn->params().value(QStringLiteral("HostName"));
    AppInfo->Insert(BagKey::ServerIP, used);
    WriteIniStr(ConfigFileName, QStringLiteral("Login"), QStringLiteral("ServerIP"), used);
    // Every call after the sign-in has the command time-out.
    SQLConn->setCommandTimeout(ReadCommandTimeout());
    setModalResult(mrOk);
}
