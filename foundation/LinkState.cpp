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

// The link of pkg's last call was lost: the call was refused or got no answer for it, or the link
// is down now.
bool linkLost(const DBPkg &pkg)
{
    return pkg.LastFailure() == platform::CallFailure::LinkBroken || LinkDown(pkg.Conn);
}

} // namespace

QString ReadFailText(const DBPkg &pkg)
{
    if (linkLost(pkg))
        return LinkDownText(pkg.Conn);
    // A live server ended the select at its command time-out: the read may be tried again.
    if (pkg.LastFailure() == platform::CallFailure::TimedOut)
        return TimedOutSelectText(pkg.Conn->commandTimeout());
    return ReadFailMsg;
}

void ShowReadFailure(const DBPkg &pkg)
{
    // The data layer showed the lost link's box for this very call: one box per press.
    if (pkg.LastCallToldLoss())
        return;
    if (linkLost(pkg) || pkg.LastFailure() == platform::CallFailure::TimedOut)
        ShowError(ReadFailText(pkg), TipCaption);
    else
        ShowError(ReadFailMsg, ErrorCaption);
}
