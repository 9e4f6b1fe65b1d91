/*
 * Holds the card dialogs' decisions and statement texts without touching a widget. A dialog takes
 * CardTickCount at the first character and again at OK, and TypedByHand compares the two; both
 * ticks have to come from the same clock.
 */
#include "members/CardInputRules.h"

#include "foundation/IDCardReader.h"
#include "foundation/ReadCard.h"
#include "foundation/SqlText.h"

#include <QStringList>

#include <chrono>

namespace {

CardTickClock tickClock = nullptr;

} // namespace

QString CardInputSql(const QString &code)
{
    return QStringLiteral("exec PRO_GET_CARDINPUT ") + QuotedStr(code);
}

QString CheckCardIdSql(const QString &clientId, const QString &modalType, bool withCardInput)
{
    return QStringLiteral("EXEC PRO_CHECKCARDID ") + QuotedStr(clientId) + QLatin1Char(',') + QuotedStr(modalType)
        + (withCardInput ? QStringLiteral(",1") : QString());
}

QString CheckCardSql(const QString &code, const QString &modalType)
{
    return QStringLiteral("EXEC PRO_CHECKCARD ") + QuotedStr(code) + QLatin1Char(',') + QuotedStr(modalType);
}

bool CardInputOffersWalkIn(const QString &modalType)
{
    // An empty code names no operation (it would occur in any text).
    return !modalType.isEmpty() && QStringLiteral(",FASTCOST,GOODSCOST,JSCOST,").contains(modalType.toUpper());
}

// Unlike the plain dialog's rule, this one compares the whole code and leaves out JSCOST.
bool CardInputPassOffersWalkIn(const QString &modalType)
{
    const QString code = modalType.toUpper();
    return code == QLatin1String("FASTCOST") || code == QLatin1String("GOODSCOST");
}

bool TypedByHand(qint64 startTick, qint64 now)
{
    // The limit itself still passes: begun at 1000, a code is accepted at 1800 and refused at
    // 1801.
    return startTick < 0 || now - startTick > SwipeWindowMs;
}

qint64 CardTickCount()
{
    if (tickClock)
        return tickClock();
    using namespace std::chrono;
    // The steady clock is used because a change of the system time would otherwise stretch or
    // shrink the swipe window.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SetCardTickClock(CardTickClock clock)
{
    tickClock = clock;
}

QString ReadMemberCardCode()
{
    QString code;
    // The ID-card reader is asked only when this one leaves the code empty.
    ReadICCardNo(code);
    if (!code.isEmpty())
        return code;
    QStringList list;
    ReadIDCard(list);
    const QString key = QStringLiteral("CARDNO=");
    // The first line with the key decides, in any letter case: "cardno=123" gives "123".
    for (const QString &line : std::as_const(list))
        if (line.startsWith(key, Qt::CaseInsensitive))
            return line.mid(key.size());
    return QString();
}
