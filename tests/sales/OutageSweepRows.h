#pragma once

#include "tests/support/OutageSweep.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

class SqlDouble;

// The rows of the outage sweep: the counter windows as the kept-bill walk drives them, and the
// other windows that read a member, goods, a price or a look-up and save.
const QList<outage_sweep::Row> &SweepRows();
// The classes that are no row, each with its reason: the window reads no member, goods, price
// or look-up, or saves nothing.
const QMap<QString, QString> &ExemptClasses();
// An exempt class as the program opens it (its Params), every enabled button pressed once.
outage_sweep::Row ExemptRow(const QString &className);
// The same, opened with the Params given.
outage_sweep::Row ExemptRow(const QString &className, const QList<std::pair<const char *, QVariant>> &params);
// A row of a window opened with the Params given, steps and presses clicking the buttons named.
outage_sweep::Row ClickingRow(const char *className, const QList<std::pair<const char *, QVariant>> &params,
    const QList<const char *> &steps, const QList<const char *> &presses);
// Whether an exemption's reason holds for what its window sent: "saves nothing" sends nothing
// that saves; "reads no member, goods, price or look-up" sends, after its opening's reads
// failed, nothing but what it sends without the fault. Empty when it holds, else what broke.
// savedClean: without a fault; savedFaulted: the opening's reads failed, the link back.
QString ExemptionBreak(
    const QString &className, const QString &reason, const QStringList &savedClean, const QStringList &savedFaulted);
// The module table the report classes are opened from (read at the sign-in).
void ScriptExemptOpenings(SqlDouble &sql);
// What the rows beyond the counter's read, on the server (before the link opens).
void ScriptSweepRows(SqlDouble &sql);
