#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

// Time-ordered record IDs: a random GUID whose last six bytes carry the creation time (whole days since
// 2000-01-01 and the fraction of the day in units of 86.4 microseconds), written time first, so that IDs made
// later sort after IDs made earlier and clustered indexes on ID columns stay in insertion order.

// Makes a new ID (36 characters, upper-case hexadecimal, groups 8-4-4-4-12) and stores it in ID. When no GUID
// can be made, ID is left unchanged.
void NewOrderedID(QString &ID);

// Prefix + the five groups of the ordered form of Guid joined by Separator + Suffix.
QString GuidToOrderedStr(const QUuid &Guid, const QString &Prefix, const QString &Suffix, const QString &Separator);

// Bytes 10 to 15 of randomGuid replaced by the time stamp of localTime (days since 2000-01-01 as 16 bits, then the
// day's fraction times 1e9 as 32 bits, both high byte first). Days past 65535 wrap around.
QUuid StampOrderedGuid(const QUuid &randomGuid, const QDateTime &localTime);
