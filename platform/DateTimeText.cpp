/*
 * Formats dates and times in the system locale's short date and long time patterns, replacing them
 * with fixed ones for the C locale. The locale is fetched anew at each call.
 */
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
    // Each quote flips the state, so a "t" inside a literal survives: "HH:mm:ss t" becomes
    // "HH:mm:ss ", and the final simplification trims the blank.
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (quoted || c != QLatin1Char('t'))
            result += c;
    }
    return result.simplified();
}

} // namespace

QString ShortDateFormat(const QLocale &locale)
{
    if (isPosixLocale(locale))
        return QStringLiteral("yyyy-MM-dd");
    return locale.dateFormat(QLocale::ShortFormat);
}

QString LongTimeFormat(const QLocale &locale)
{
    if (isPosixLocale(locale))
        return QStringLiteral("HH:mm:ss");
    return withoutTimeZone(locale.timeFormat(QLocale::LongFormat));
}

QString ShortDateText(const QDateTime &dateTime)
{
    const QLocale locale = QLocale::system();
    return locale.toString(dateTime.date(), ShortDateFormat(locale));
}

QString LongTimeText(const QDateTime &dateTime)
{
    const QLocale locale = QLocale::system();
    return locale.toString(dateTime.time(), LongTimeFormat(locale));
}

} // namespace platform
