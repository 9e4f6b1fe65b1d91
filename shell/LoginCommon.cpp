#include "shell/LoginCommon.h"

#include "dictionary/SysSQL.h"
#include "foundation/AppVar.h"
#include "foundation/LogFile.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OpLog.h"
#include "foundation/SqlText.h"
#include "foundation/TextUtils.h"

#include <QLineEdit>

namespace {

const QString Caption = QStringLiteral("提示");
const QString ErrorCaption = QStringLiteral("错误");

void focusBox(QLineEdit *box)
{
    box->setFocus();
}

} // namespace

QString LoginHintText()
{
    return QStringLiteral("系统初始工号：001，初始密码：602517，进入系统后请自行修改密码！");
}

bool CheckLoginInput(QLineEdit *edtCode, QLineEdit *edtPassWord)
{
    if (edtCode->text().trimmed().isEmpty()) {
        ShowWarn(QStringLiteral("工号不能为空，请输入！"), Caption);
        focusBox(edtCode);
        return false;
    }
    if (edtPassWord->text().trimmed().isEmpty()) {
        ShowWarn(QStringLiteral("密码不能为空，请输入！"), Caption);
        focusBox(edtPassWord);
        return false;
    }
    if (!CheckSqlWords(edtCode->text()) || !CheckSqlWords(edtPassWord->text())) {
        ShowWarn(QStringLiteral("工号、密码中含由非法字符！"), Caption);
        return false;
    }
    edtCode->setText(QString(edtCode->text()).remove(QLatin1Char('\'')));
    edtPassWord->setText(QString(edtPassWord->text()).remove(QLatin1Char('\'')));
    return true;
}

void LoadCallCatalogue()
{
    QString err;
    if (!LoadSysSQLCatalog(err))
        WriteLogFile(QStringLiteral("ErrorLog.txt"), err);
}

bool SignInEmployee(QLineEdit *edtCode, QLineEdit *edtPassWord)
{
    QryPkg->SetConn(SQLConn);
    if (QryPkg->DBSQL(QStringLiteral("select * from T_L_DBINFO"), LastErrMsg) && QryPkg->IsNotNull()) {
        AppInfo->Insert(QStringLiteral("UPDATEURL"), QryPkg->GetStr(QStringLiteral("UPDATEURL")));
        AppInfo->Insert(QStringLiteral("UPDATEFILE"), QryPkg->GetStr(QStringLiteral("UPDATEFILE")));
    }

    LoadCallCatalogue();

    const QString code = edtCode->text();
    const QString password = edtPassWord->text();
    const QString sql = QStringLiteral("select * from T_L_EMPLOY where CODE=") + QuotedStr(code)
        + QStringLiteral(" and isnull(PASSWORD,'')=") + QuotedStr(password) + QStringLiteral(" and ISNULL(ISSTOP,0)=0");
    if (!QryPkg->DBSQL(sql, LastErrMsg)) {
        ShowError(QStringLiteral("读取用户数据失败，请联系管理员！"), ErrorCaption);
        return false;
    }
    if (QryPkg->IsNull()) {
        ShowWarn(QStringLiteral("用户名或者密码错误！"), Caption);
        edtPassWord->selectAll();
        edtPassWord->setFocus();
        return false;
    }
    const QString shopId = QryPkg->GetStr(QStringLiteral("T_L_SHOP_ID"));
    AppInfo->Insert(QStringLiteral("UserID"), QryPkg->GetStr(QStringLiteral("ID")));
    AppInfo->Insert(QStringLiteral("CODE"), code);
    AppInfo->Insert(QStringLiteral("Password"), password);
    AppInfo->Insert(QStringLiteral("UserName"), QryPkg->GetStr(QStringLiteral("NAME")));
    AppInfo->Insert(QStringLiteral("T_L_SHOP_ID"), shopId);
    AppInfo->Insert(QStringLiteral("T_L_SHOP_NAME"), QString());
    if (QryPkg->DBSQL(QStringLiteral("select NAME from T_L_SHOP where ID=") + QuotedStr(shopId), LastErrMsg)
        && QryPkg->IsNotNull())
        AppInfo->Insert(QStringLiteral("T_L_SHOP_NAME"), QryPkg->GetStr(QStringLiteral("NAME")));
    AddOpLog(OpLogSignIn, QStringLiteral("登陆系统"));
    return true;
}
