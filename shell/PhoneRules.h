#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The number and time rules of the phone box, apart from the window that drives it.

// The name of the phone key with this index (0 to 47), empty outside the table.
QString PhoneKeyName(int index);
// The kind of device with this index (0 to 5), empty outside the table.
QString PhoneDeviceKindName(int index);

// The caller's number in the device's caller-ID text: the text from its ninth
// character on, up to length bytes of buffer (or its first NUL).
QString CallerIdText(const QByteArray &buffer, int length);

// A mobile number dialled with a trunk zero: twelve characters beginning "01" lose
// the first. Any other number stays as it is.
QString WithoutTrunkZero(const QString &number);

// The number of an incoming call, or empty when it is to be ignored (four characters
// or fewer: the box reports line noise and internal extensions so).
QString IncomingNumber(const QString &callerId);

// The number of a call dialled on the phone's own keys: empty with two digits or fewer;
// a one-character outside-line prefix (outNumber, trimmed) at the start is removed.
QString KeyedNumber(const QString &outKey, const QString &outNumber);

// The length of a call in whole seconds, the nearest to the exact length (a half goes
// to the even neighbour).
qint64 CallSeconds(const QDateTime &begin, const QDateTime &end);

// The recording's file name for a call that began at this moment.
QString RecordFileName(const QDateTime &begin);
