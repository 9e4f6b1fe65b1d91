#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The WeChat transaction notice of cloud accounts: one HTTP GET to the maker's
// notice service, at the address and with the parameter names that the cloud
// information database keeps per account and message type (KSXF, SPXF, CZCZ ...),
// filled from the transaction's print-view row.

// Sends the notice of message type msgType for the data row that sql selects (the
// caller's print view, restricted to members with an OPENID). True when a request
// was sent, whatever the service answered; false in another mode than the cloud, or
// when the template or the data row is missing. Nothing is shown or logged.
bool SendWeiXinMsg(const QString &msgType, const QString &sql);

// One row as (column name, value as text) in column order.
using WeiXinMsgRow = QList<QPair<QString, QString>>;

// The request address: address + "account=" + accountId, then "&" + N + "=" + value
// for each template column whose name contains "PARAM" and whose value N names a
// column of the data row; N and the value percent-encoded as UTF-8.
QString WeiXinMsgUrl(
    const QString &address, const QString &accountId, const WeiXinMsgRow &templateRow, const WeiXinMsgRow &dataRow);
