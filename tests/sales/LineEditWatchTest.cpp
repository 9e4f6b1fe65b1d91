/*
 * Posts edits to an in-memory table of sale lines and compares what LineEditWatch reports with an
 * expected list. Each case gets an empty table with the watch attached, runs its steps, and the
 * callback records every report as "ID:field" text. Posts made while detached go unreported, and
 * attaching again takes the values of that moment as the ones later posts are compared with. Where
 * a step stands between detaching and attaching therefore decides what is expected of it.
 */
#include "platform/MemDataSet.h"
#include "sales/LineEditWatch.h"

#include <gtest/gtest.h>

#include <functional>

using platform::FieldType;
using platform::MemDataSet;

namespace {

// Sale lines under a watch that records what it reports; a report fills in the
// amount (a write of its own, which must not come back as an edit).
struct WatchedLines
{
    MemDataSet lines;
    QStringList reports;
    // Declared last because it is given the address of lines and its callback uses lines and
    // reports: members are destroyed in reverse order, so the watch goes before both.
    LineEditWatch watch {&lines, [this](int row, const QString &field) {
                             // Column 0 is ID, the first field in setFields. The row is passed in,
                             // but the edit() below works on the current record, which set() has
                             // just moved to that row.
                             reports << QStringLiteral("%1:%2").arg(lines.valueAt(row, 0).toString(), field);
                             lines.edit();
                             lines.setValue(QStringLiteral("AMT"), lines.value(QStringLiteral("QTY")).toDouble() * 10);
                             lines.post();
                         }};

    WatchedLines()
    {
        lines.setFields({{QStringLiteral("ID"), FieldType::String, 10}, {QStringLiteral("SCRPRICE"), FieldType::Float},
            {QStringLiteral("DISCRATE"), FieldType::Float}, {QStringLiteral("PRICE"), FieldType::Float},
            {QStringLiteral("QTY"), FieldType::Float}, {QStringLiteral("AMT"), FieldType::Float}});
        lines.open();
    }
    // Only ID and QTY are filled, so a first value written to PRICE, DISCRATE or SCRPRICE already
    // counts as a change.
    void add(const QString &id, double qty = 1)
    {
        lines.append();
        lines.setValue(QStringLiteral("ID"), id);
        lines.setValue(QStringLiteral("QTY"), qty);
        lines.post();
    }
    void set(int row, const char *field, double value)
    {
        // Rows count from 0 in the order the lines were added.
        lines.setRecNo(row);
        lines.edit();
        lines.setValue(QString::fromLatin1(field), value);
        lines.post();
    }
    // A scan as the sale makes it: detached, one line added.
    void scan(const QString &id)
    {
        watch.setAttached(false);
        add(id);
        watch.setAttached(true);
    }
};

struct WatchCase
{
    const char *why;
    std::function<void(WatchedLines &)> steps;
    QStringList reports;
};

TEST(LineEditWatch, ReportsEachPostedEditOnceAgainstTheValuesLastSeen)
{
    const WatchCase cases[] = {
        {"the first field that differs, in rule order; the callback's write is not an edit",
            [](WatchedLines &w) {
                w.scan("A");
                w.set(0, "QTY", 3);
                // Posts the quantity already seen, 3, so it adds no report.
                w.set(0, "QTY", 3);
                w.set(0, "PRICE", 2);
            },
            {"A:QTY", "A:PRICE"}},
        {"nothing while detached; after attaching, the values then are the ones seen",
            [](WatchedLines &w) {
                w.scan("A");
                w.watch.setAttached(false);
                w.set(0, "QTY", 5);
                w.watch.setAttached(true);
                // The 5 written while detached became the value seen on attaching, so posting 5
                // again is silent.
                w.set(0, "QTY", 5);
                w.set(0, "DISCRATE", 0.5);
            },
            {"A:DISCRATE"}},
        {"an edit typed but not posted is judged at its post",
            [](WatchedLines &w) {
                w.scan("A");
                w.lines.setRecNo(0);
                w.lines.edit();
                w.lines.setValue(QStringLiteral("QTY"), 4);
                w.lines.setValue(QStringLiteral("PRICE"), 9);
                // Two fields differ at this one post, yet one report is expected: PRICE comes
                // before QTY in the rule order, although QTY was written first.
                w.lines.post();
            },
            {"A:PRICE"}},
        {"a line added while attached is taken as it stands at its first post",
            [](WatchedLines &w) {
                w.scan("A");
                w.add("B");
                w.set(1, "QTY", 2);
                // The quantity runs 1, 2, 6 with a single report expected: the edit to 2 gives the
                // values seen and the edit to 6 is reported.
                w.set(1, "QTY", 6);
            },
            {"B:QTY"}},
        {"lines scanned and removed while detached, others edited after",
            [](WatchedLines &w) {
                for (const char *id : {"A", "B", "C"})
                    w.scan(id);
                w.watch.setAttached(false);
                w.lines.setRecNo(1);
                w.lines.remove();
                w.watch.setAttached(true);
                // With B removed, C has moved up from row 2 to row 1; its edit must be compared
                // with C's own values, not with those B had there.
                w.set(1, "QTY", 7);
                w.scan("B");
                w.set(2, "SCRPRICE", 8);
            },
            {"C:QTY", "B:SCRPRICE"}},
        {"a reload while detached: the new lines are the ones seen",
            [](WatchedLines &w) {
                w.scan("A");
                w.watch.setAttached(false);
                MemDataSet other;
                other.copyFrom(w.lines);
                other.open();
                other.setRecNo(0);
                other.edit();
                other.setValue(QStringLiteral("QTY"), 9);
                other.post();
                w.lines.takeContent(other);
                w.watch.setAttached(true);
                w.set(0, "QTY", 9);
                w.set(0, "QTY", 2);
            },
            {"A:QTY"}},
        {"lines sharing an ID: the last of them is the one seen",
            [](WatchedLines &w) {
                w.watch.setAttached(false);
                w.add("A", 1);
                w.add("A", 2);
                w.watch.setAttached(true);
                // The first A goes from 1 to 2, but the value seen under that ID is the last
                // line's 2, so nothing differs.
                w.set(0, "QTY", 2);
                w.set(1, "QTY", 2);
            },
            {}},
    };
    for (const WatchCase &c : cases) {
        WatchedLines w;
        w.watch.setAttached(true);
        c.steps(w);
        // The whole list is compared, so a repeated, missing or reordered report fails the case;
        // the loop still goes on to the next one.
        EXPECT_EQ(w.reports, c.reports) << c.why;
    }
}

} // namespace
