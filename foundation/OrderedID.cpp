#include "foundation/OrderedID.h"

namespace {

// Hexadecimal digits of the GUID in memory order (bytes 0-3, 4-5 and 6-7 are the little-endian Data1, Data2
// and Data3): the registry text without braces and dashes, byte by byte as the numbers print.
struct GuidDigits
{
    QString data1; // 8 digits
    QString data2; // 4 digits
    QString data3; // 4 digits
    QString bytes8To9;
    QString bytes10To15;
};

GuidDigits digitsOf(const QUuid &guid)
{
    const auto hex = [](quint64 value, int width) {
        return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0')).toUpper();
    };
    GuidDigits d;
    d.data1 = hex(guid.data1, 8);
    d.data2 = hex(guid.data2, 4);
    d.data3 = hex(guid.data3, 4);
    d.bytes8To9 = hex(guid.data4[0], 2) + hex(guid.data4[1], 2);
    for (int i = 2; i < 8; ++i)
        d.bytes10To15 += hex(guid.data4[i], 2);
    return d;
}

} // namespace

QString GuidToOrderedStr(const QUuid &Guid, const QString &Prefix, const QString &Suffix, const QString &Separator)
{
    const GuidDigits d = digitsOf(Guid);
    // Time stamp first (day number and high half of the fraction, then its low half), then the random part.
    return Prefix + d.bytes10To15.left(8) + Separator + d.bytes10To15.mid(8, 4) + Separator + d.data3 + Separator
        + d.data1.left(4) + Separator + d.data1.mid(4, 4) + d.data2 + d.bytes8To9 + Suffix;
}

QUuid StampOrderedGuid(const QUuid &randomGuid, const QDateTime &localTime)
{
    static const QDate epoch(2000, 1, 1);
    // Wall-clock arithmetic on the local date and time, as the IDs have always been made; the fraction is exact
    // integer arithmetic: milliseconds * 1e9 / 86,400,000.
    const qint64 days = epoch.daysTo(localTime.date());
    const qint64 msecs = localTime.time().msecsSinceStartOfDay();
    const auto dayNumber = static_cast<quint16>(days);
    const auto fraction = static_cast<quint32>(msecs * 10000 / 864);

    QUuid guid = randomGuid;
    guid.data4[2] = static_cast<uchar>(dayNumber >> 8);
    guid.data4[3] = static_cast<uchar>(dayNumber);
    guid.data4[4] = static_cast<uchar>(fraction >> 24);
    guid.data4[5] = static_cast<uchar>(fraction >> 16);
    guid.data4[6] = static_cast<uchar>(fraction >> 8);
    guid.data4[7] = static_cast<uchar>(fraction);
    return guid;
}

void NewOrderedID(QString &ID)
{
    const QUuid random = QUuid::createUuid();
    if (random.isNull())
        return;
    ID = GuidToOrderedStr(
        StampOrderedGuid(random, QDateTime::currentDateTime()), QString(), QString(), QStringLiteral("-"));
}
