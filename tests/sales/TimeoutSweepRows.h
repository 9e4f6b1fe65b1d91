#pragma once

#include "tests/support/TimeoutSweep.h"

#include <QList>
#include <QMap>
#include <QString>

class SqlDouble;

// The rows of the time-out sweep: every window the program opens by class name that selects
// on its opening or on a press, with the presses that select.
const QList<timeout_sweep::Row> &TimeoutSweepRows();

// Why a class is no row of the time-out sweep.
enum class Exempt {
    NoSelect, // opened and every button pressed, it sends no select
    Unasked, // it selects only on its timer, a message or the phone box
    SignIn, // a sign-in or start-up window
};
struct ExemptClass
{
    Exempt why;
    QString reason;
    // The window as the program opens it, for the classes that send no select (null: by its
    // class name without Params).
    std::function<QWidget *()> open = {};
};
const QMap<QString, ExemptClass> &TimeoutExemptClasses();

// What the rows read beyond the counter windows' and the outage sweep's rows (before the link
// opens).
void ScriptTimeoutRows(SqlDouble &sql);

// Whether the row is one of the counter windows the kept-bill walk drives: its dialogs are
// stood in for while it runs.
bool OfTheCounterWalk(const timeout_sweep::Row &row);
