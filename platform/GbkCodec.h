#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The Windows "ANSI code page" of a Chinese installation (936, GBK). Config.ini,
// ErrorLog.txt and the other files beside the program are kept in it so that they
// stay readable by the tools of the shop's other machines.

// Characters GBK cannot represent become "?", as the Windows conversion does.
QByteArray ToGbk(const QString &text);

// Byte sequences that are not GBK become U+FFFD; nothing else is lost.
QString FromGbk(const QByteArray &bytes);
QString FromGbk(const char *bytes, qsizetype size);

} // namespace platform
