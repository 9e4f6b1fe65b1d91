#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace platform {

// The user's short date and long time formats, as the log files write them.
// They come from QLocale::system() (LC_TIME and friends) with two adjustments:
// - time-zone designators are dropped from the long time format, since the logs
//   carry local wall-clock time as the Windows long time format does;
// - the C/POSIX locale, which is no user choice, gives ISO texts: yyyy-MM-dd and HH:mm:ss.
QString ShortDateText(const QDateTime &dateTime);
QString LongTimeText(const QDateTime &dateTime);

// The format texts (QDateTime::toString syntax) those two use for a given locale.
QString ShortDateFormat(const QLocale &locale);
QString LongTimeFormat(const QLocale &locale);

} // namespace platform
