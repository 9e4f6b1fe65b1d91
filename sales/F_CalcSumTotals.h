#pragma once

#include "foundation/MoneyRound.h"

#include <QHash>
#include <QList>
#include <QString>

// The figures of one shift handover: which exist, how they are captioned and shown, and
// the statements that read and store them. Money is held in fen, counts as whole numbers.

struct ShiftFigure
{
    const char *name; // the result column of PRO_GETCALCSUM and the edit's name without "edt"
    const char *caption;
    bool money;
    bool computed; // filled from PRO_GETCALCSUM
    int panel; // 0 "当班营业额", 1 "其它营业额"
};

// Every figure in the order the form lays them out.
const QList<ShiftFigure> &ShiftFigures();
const ShiftFigure *FindShiftFigure(const QString &name);

// Figure name -> value (fen for money, a count otherwise); a missing name is 0.
using ShiftValues = QHash<QString, qint64>;

// LASTAMT + the six takings of the shift.
Fen ShiftAllAmt(const ShiftValues &values);
// ALLAMT + OTHERIN - UPLOAD: what the next shift starts with.
Fen ShiftNewLast(const ShiftValues &values);

// The shift an employee closes: from the end of the last handover (empty for a first
// shift) to the server's time when the count was made, both "yyyy-MM-dd hh:mm:ss".
struct ShiftWindow
{
    QString start;
    QString end;
    QString userId;

    bool isFirst() const { return start.isEmpty(); }
    // What the procedures receive as the start: a first shift counts from the day the
    // system went into use.
    QString sentStart() const { return isFirst() ? QStringLiteral("2000-01-01") : start; }
};

// The employee's own rows of the shift (" and CREATEDATE>=..." when there was a handover
// before, " and CREATEDATE<... and CREATEUSER=...").
QString ShiftFilter(const ShiftWindow &window);
QString LatestHandoverSQL(const QString &userId);
QString CalcSumSQL(const ShiftWindow &window);
// The two probes of movement after the count: a payment or a handover at or after the end.
QStringList MovementAfterCountSQL(const ShiftWindow &window);
// The stored handover: id, shop, employee, the window and the 26 figures in the order
// the procedure takes them.
QString JbSumSQL(const QString &id, const QString &shopId, const ShiftWindow &window, const ShiftValues &values);
// The history: every employee's handovers for the built-in administrator, else one's own.
QString HandoverHistorySQL(bool superUser, const QString &userId);
