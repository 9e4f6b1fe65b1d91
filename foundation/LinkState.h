#pragma once

#include <QString>

class DBPkg;

namespace platform {
class SqlConnection;
}

// Whether the shared connection can reach its server now: false once its link broke and was
// not opened again (closed after a failed reconnect, or lost until the next one is due). A
// read made then got no answer: it is a failure, never an empty answer.
bool LinkDown(const platform::SqlConnection *conn);
// What a window says when a call could not reach the server: the route's own text of a lost
// link (the direct back end's, or the application server's).
QString LinkDownText(const platform::SqlConnection *conn);
// What a window says when a read of pkg failed: the link's text when the link was lost (the read
// refused or unanswered for it, or the link down now); the time-out's (TimedOutSelectText) when a
// server that still answers ended the select at its command time-out; else the read failure
// ("数据读取失败，请联系管理员！").
QString ReadFailText(const DBPkg &pkg);
// The same in its box: the link's and the time-out's text as a tip, the read failure as an error.
// None when the data layer showed the lost link's box for that very read: one box per press.
void ShowReadFailure(const DBPkg &pkg);
