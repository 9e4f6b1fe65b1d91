#pragma once

#include "tests/support/OutageSweep.h"

#include <QList>
#include <QMap>
#include <QString>

class SqlDouble;

// The rows of the outage sweep: the counter windows as the kept-bill walk drives them, and the
// other windows that read a member, goods, a price or a look-up and save.
const QList<outage_sweep::Row> &SweepRows();
// The classes that are no row, each with its reason: the window reads no member, goods, price
// or look-up, or saves nothing.
const QMap<QString, QString> &ExemptClasses();
// What the rows beyond the counter's read, on the server (before the link opens).
void ScriptSweepRows(SqlDouble &sql);
