#pragma once

#include "tests/support/MessageRecorder.h"
#include "tests/support/RelayedConnection.h"
#include "tests/support/SqlDouble.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>

// The time-out sweep: a window opened by its class name and the things the operator does in
// it. Run once without a fault, each action (the opening too) sends its selects; then each of
// them is held past the command time-out in turn (the TDS peer running it until the driver's
// cancel, or the host going quiet once the select reached it, on either route) and the same
// action is done again. The user is told once, and in words that name the wait:
//  - the select that fills a list, grid, tree or board says the time-out notice
//    (QueryTimeoutNotice::text) or the select's own time-out text, however it was held;
//  - any other select says the time-out notice or the select's own time-out text
//    (TimedOutSelectText), or, when the host went quiet and the link is lost, the route's
//    lost-link text; never the lost-link text while the server still answers;
//  - one such box for the action, beside the boxes the fault-free action shows, and never none.
// The link comes back before the next run: the reconnect spacing runs on the sweep's clock.
namespace timeout_sweep {

// How the select is kept from answering past the time-out.
enum class Hold {
    UntilCancel, // the TDS peer runs it until the driver's cancel: the server still answers
    QuietHost, // the host goes quiet once the select reached it (the relay holds every byte)
};

// Something the operator does in the window: a press, a choice, a few typed figures.
struct Action
{
    QString name;
    std::function<void(QWidget *)> run;
    // The select that fills the action's list, grid, tree or board (a pattern on the text as
    // sent); empty when the action fills none.
    QString list = {};
};

struct Row
{
    QString className; // the registered class the row stands for
    QString name;
    // The window as the program opens it, shown; null when it cannot open.
    std::function<QWidget *()> open;
    // The select that fills the opening's list (a pattern); empty when the opening fills none.
    QString openingList = {};
    // The actions after the opening, in order; each is listed because it selects.
    QList<Action> actions = {};
    // What the server holds for this row alone, set before its first run.
    std::function<void(SqlDouble &)> prepare = {};
    // False when the opening is the program's start-up or the phone box's (it opens no notice
    // and is not held).
    bool holdOpening = true;
    // False when some actions are listed for what they save, not for a select: those that send
    // none are not held.
    bool everyActionSelects = true;
};

// One select of one action, held one way.
struct Held
{
    int action = 0; // 0 the opening, n the row's action n
    QString select; // the text the fault-free run sent
    Hold hold = Hold::UntilCancel;
    bool list = false; // the select fills the action's list
    QString describe(const Row &row) const;
};

class Sweep
{
public:
    Sweep(const Row &row, SqlDouble &sql, RelayedConnection &link, MessageRecorder &boxes);
    ~Sweep();

    // Runs while a modal window shows during an action (a picker, a dialog the press opens):
    // called again at each turn of its loop until it closes. Unset: the modal window is
    // rejected.
    void onModal(std::function<void(QWidget *modal)> handler) { m_onModal = std::move(handler); }

    // The fault-free run of every action; empty, or the actions listed that sent no select.
    QString clean();
    // The distinct selects each action sent in the fault-free run (index 0 the opening).
    const QList<QStringList> &selects() const { return m_selects; }
    // Every select of every action that is held, on each hold of the route.
    QList<Held> holds() const;
    // Runs the row up to the held action with its select held; false with what broke in report.
    bool check(const Held &held, QString *report);

private:
    struct Run
    {
        QList<QStringList> texts; // what each action sent
        QList<QStringList> boxes; // the boxes each action showed
        bool met = false; // the hold was met
    };
    Run run(int last, const Held *held);
    void doAction(int n, QWidget *&form, Run &r);
    void watched(QWidget *form, const std::function<void()> &what);
    bool arm(const Held &held);
    void disarm(const Held &held, Run &r);
    QString actionName(int n) const;
    QString listOf(int n) const;
    void pass(qint64 ms) { m_nowMs += ms; }

    const Row &m_row;
    SqlDouble &m_sql;
    RelayedConnection &m_link;
    MessageRecorder &m_boxes;
    std::function<void(QWidget *)> m_onModal;
    Run m_clean;
    QList<QStringList> m_selects;
    QString m_heldPattern; // UntilCancel: the rule armed for the held select
    qint64 m_nowMs = 1000000;
    bool m_prepared = false;
};

// The selects and read procedures among what was sent, each text once (no SET options).
QStringList SelectsOf(const QStringList &texts);
// A pattern that matches the text as sent again, its IDs and times whatever they are then.
QString PatternOf(const QString &text);

// A window opened by its class name as the program opens it, its Params set first, shown.
std::function<QWidget *()> Opened(const char *className, const QList<QPair<const char *, QVariant>> &params = {});
// Clicks the window's button of that object name (nothing when there is none).
std::function<void(QWidget *)> Clicking(const char *button);

// What each press sent: the window's visible, enabled buttons pressed once each without a
// fault, those that close it last, its modal windows rejected; empty names for the opening.
QList<QPair<QString, QStringList>> PressEveryButton(const std::function<QWidget *()> &open, SqlDouble &sql);

// The sweep's seed: fixed in CI, TIMEOUT_SWEEP_SEED when set; TIMEOUT_SWEEP_ALL holds every
// select of every row on every hold.
quint32 SeedOr(quint32 fixed);
bool WholeSweep();

} // namespace timeout_sweep
