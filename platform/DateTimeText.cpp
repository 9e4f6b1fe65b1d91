#include "platform/DateTimeText.h"

#include <QLocale>

namespace platform {

namespace {

bool isPosixLocale(const QLocale &locale)
{
    return locale.language() == QLocale::C;
}

// Removes the "t" runs (time zone) outside quoted literals, and the blanks they leave.
QString withoutTimeZone(const QString &format)
{
    QString result;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (quoted || c != QLatin1Char('t'))
            result += c;
    }
    return result.simplified();
}

} // namespace

QString ShortDateText(const QDateTime &dateTime)
{
    const QLocale locale = QLocale::system();
    if (isPosixLocale(locale))
        return dateTime.toString(QStringLiteral("yyyy-MM-dd"));
    return locale.toString(dateTime.date(), locale.dateFormat(QLocale::ShortFormat));
}

QString LongTimeText(const QDateTime &dateTime)
{
    const QLocale locale = QLocale::system();
    if (isPosixLocale(locale))
        return dateTime.toString(QStringLiteral("HH:mm:ss"));
    return locale.toString(dateTime.time(), withoutTimeZone(locale.timeFormat(QLocale::LongFormat)));
}

} // namespace platform
