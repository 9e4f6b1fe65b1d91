/*
 * Holds the phone box's rules as functions without state: two name tables read by index, the
 * clean-up of incoming and dialled numbers, and the length and file name of a call. IncomingNumber
 * and KeyedNumber both finish with WithoutTrunkZero.
 */
#include "shell/PhoneRules.h"

#include "platform/GbkCodec.h"

#include <cmath>
#include <cstddef>

namespace {

// The position is the key's index, so entries must not be reordered or removed.
const char *const KeyNames[]
    = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", " *号", " #号", " p", "上翻", "下翻", "重拨", "免提", "删除/R",
        "拨出记录", "闪断", "暂停", "VOIP", "录音", "未接来电", "回拨", "亮度", "M1", "M2", "M3", "M4", "M5", "M6",
        "M7", "M8", "M9", "M10", "MUTE", "VOL", "设置", "铃声", "*", "#", "A", "B", "C", "D", "P", "无效按键"};

const char *const DeviceKinds[] = {"未知设备", "来电盒子", "电话机", "录音电话机", "录音盒", "网络电话机"};

template <std::size_t N> QString nameAt(const char *const (&table)[N], int index)
{
    return index >= 0 && index < int(N) ? QString::fromUtf8(table[index]) : QString();
}

} // namespace

QString PhoneKeyName(int index)
{
    return nameAt(KeyNames, index);
}

QString PhoneDeviceKindName(int index)
{
    return nameAt(DeviceKinds, index);
}

QString CallerIdText(const QByteArray &buffer, int length)
{
    // The bounds turn a negative length into an empty text and keep a too large one within the
    // buffer.
    QByteArray text = buffer.left(qBound(0, length, int(buffer.size())));
    const qsizetype nul = text.indexOf('\0');
    if (nul >= 0)
        text.truncate(nul);
    // The eight characters are skipped after decoding, so a two-byte GBK character counts as one.
    return platform::FromGbk(text).mid(8);
}

QString WithoutTrunkZero(const QString &number)
{
    if (number.size() == 12 && number.startsWith(QLatin1String("01")))
        return number.mid(1);
    return number;
}

QString IncomingNumber(const QString &callerId)
{
    if (callerId.size() <= 4)
        return {};
    return WithoutTrunkZero(callerId);
}

// The prefix goes first, or the trunk zero would not be seen: with outNumber "9", "9012345678901"
// becomes "012345678901" and then "12345678901". A longer prefix cannot equal one character, so it
// removes nothing.
QString KeyedNumber(const QString &outKey, const QString &outNumber)
{
    if (outKey.size() <= 2)
        return {};
    QString number = outKey;
    const QString prefix = outNumber.trimmed();
    if (!prefix.isEmpty() && prefix == number.left(1))
        number.remove(0, 1);
    return WithoutTrunkZero(number);
}

// 2.5 seconds give 2 and 3.5 give 4. An invalid begin or end gives 0.
qint64 CallSeconds(const QDateTime &begin, const QDateTime &end)
{
    if (!begin.isValid() || !end.isValid())
        return 0;
    const double seconds = double(begin.msecsTo(end)) / 1000.0;
    // The default rounding mode rounds a half to the even neighbour.
    return qint64(std::nearbyint(seconds));
}

QString RecordFileName(const QDateTime &begin)
{
    // Without an AM/PM mark, hh counts 24 hours: 23:00:00 on 5 January 2026 gives
    // 20260105230000.mp3.
    return begin.toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".mp3");
}
