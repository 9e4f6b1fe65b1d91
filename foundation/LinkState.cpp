#include "foundation/LinkState.h"

#include "foundation/AppVar.h"
#include "foundation/DBPackage.h"
#include "foundation/MessageBoxes.h"
#include "platform/SQLConn.h"

bool LinkDown(const platform::SqlConnection *conn)
{
    return !conn || !conn->connected() || conn->link() == platform::SqlConnection::Link::Lost;
}

QString LinkDownText(const platform::SqlConnection *conn)
{
    return conn && conn->tag() != 0 ? QStringLiteral("与数据库的连接已断开，请检查网络后重试！")
                                    : QStringLiteral("与服务器连接失败，请检查网络！");
}

namespace {

bool unanswered(const DBPkg &pkg)
{
    return pkg.LastCallUnanswered() || LinkDown(pkg.Conn);
}

} // namespace

QString ReadFailText(const DBPkg &pkg)
{
    return unanswered(pkg) ? LinkDownText(pkg.Conn) : ReadFailMsg;
}

void ShowReadFailure(const DBPkg &pkg)
{
    if (unanswered(pkg))
        ShowError(LinkDownText(pkg.Conn), TipCaption);
    else
        ShowError(ReadFailMsg, ErrorCaption);
}

QString ReadFailureText(const platform::SqlConnection *conn)
{
    return LinkDown(conn) ? LinkDownText(conn) : ReadFailMsg;
}
