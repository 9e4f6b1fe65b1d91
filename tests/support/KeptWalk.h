#pragma once

#include "tests/support/MessageRecorder.h"
#include "tests/support/RelayedConnection.h"
#include "tests/support/SqlDouble.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <random>

// A seeded walk of an operator through one counter window that books a transaction, over
// a relay that loses answers, checking after every step what the server holds against
// what the operator meant and what the screen showed. A window is described once by a
// table row (how the program opens it, its saving buttons, how it takes a member, what
// changes its figures); one walk serves every row.
//
// The three members C1, C2, C3 have the cards 8001, 8002, 8003; "-1" is the walk-in
// customer. A saving call names its bill by the first time-ordered ID it carries and its
// member by the member's quoted ID.
namespace kept_walk {

struct Member
{
    QString id;
    QString card;
};
const QList<Member> &Members();

// A button that saves, parks, suspends or settles, and what the server books for it.
struct Button
{
    QString name;
    std::function<void(QWidget *)> press;
    QString saving; // pattern of the saving text as sent
    QByteArray marker; // the relay's marker of that text
    QString lookUp; // the look-up the quoted bill ID is appended to; empty: a window without a view
    // The server refuses the next saving call (an error by default).
    std::function<void(SqlDouble &)> refuse = {};
};

// Something else the operator does in the window: take a member (its argument the member
// chosen), change the lines or figures, take back or drop lines.
struct Action
{
    QString name;
    std::function<void(QWidget *, const Member &)> run;
    bool takesMember = false;
    // Presses that look every kept bill up before they change the window (取单, 删除所有明细).
    bool resolves = false;
};

struct Window
{
    const char *name;
    // The window as the program opens it (by class name), shown; null when it cannot open.
    std::function<QWidget *()> open;
    QList<Button> buttons;
    QList<Action> actions;
    // The member on screen ("-1" the walk-in customer, empty when none).
    std::function<QString(QWidget *)> member;
    // What the server holds for this window alone, set when a walk starts.
    std::function<void(SqlDouble &)> prepare = {};
};

// One fault of a step.
enum class Fault {
    None,
    SavingAnswerLost,
    LookUpAnswerLost,
    Refused,
    // The saving call's answer held past the command time-out by a host gone quiet, the server
    // having run the call (its procedure committed); the host answers again once the call failed.
    SavingAnswerHeld,
    // The direct route: the saving procedure begins a transaction and waits (behind another
    // station's locks) until the driver's cancel, before its commit.
    SavingHeldUntilCancel,
    // As SavingAnswerHeld, the host staying quiet past the next step's reconnect.
    OutageOutlastingTheCall,
};

class Walk
{
public:
    Walk(const Window &window, SqlDouble &sql, RelayedConnection &link, MessageRecorder &boxes, quint32 seed);
    ~Walk();

    // Runs steps; false at the first broken rule, with the rule and every step in report.
    bool run(int steps, QString *report);
    // The time-out faults this walk meets, each once, at presses drawn from the seed. Each
    // waits out the command time-out (Config.ini's [DBLogin] CommandTimeout, set short by the
    // test); the reconnect spacing runs on the walk's clock, ten seconds on at every step.
    void meetTimeOuts(const QList<Fault> &faults);

private:
    struct Bill // a saving call the server received
    {
        QString id;
        QString member;
        QString button;
        bool fresh = true; // sent in the current step
        int intent = 0; // the operation the operator meant by the press that sent it
        bool booked = false;
    };
    struct Kept // a bill whose outcome the screen did not show
    {
        QString id;
        QString member;
        QString button;
        int intent = 0;
        bool lookUp = true;
    };

    void ensureOpen();
    QString step(int n); // the step's description; m_broken set when a rule broke
    QString pressButton(const Button &b, Fault fault);
    QString doAction(const Action &a);
    QString closeWindow();
    void afterStep(const QString &press, Fault fault, int callsBefore, int boxesBefore, const QString &memberBefore,
        const QList<Kept> &keptBefore);
    void settle(int callsBefore, const QString &press, const QString &memberBefore, Fault fault);
    void checkBoxes(int boxesBefore, int callsBefore);
    void checkResolved(const QString &what, int callsBefore, qsizetype before, const QList<Kept> &keptBefore);
    void broke(const QString &rule);
    int firstText(int from, const QRegularExpression &re) const;
    QString memberOn() const;

    const Window &m_window;
    SqlDouble &m_sql;
    RelayedConnection &m_link;
    MessageRecorder &m_boxes;
    std::mt19937 m_random;
    quint32 m_seed;
    QPointer<QWidget> m_form;
    QStringList m_steps;
    QString m_broken;
    QMap<QString, Bill> m_bills; // by bill ID: the booked and refused calls
    QList<Kept> m_kept;
    QMap<int, int> m_bookedPerIntent;
    int m_intents = 0;
    SqlDouble::Rule *m_refusal = nullptr;
    QStringList m_answers; // the questions answered in the current step
    QList<Fault> m_timeOuts; // not yet met
    bool m_clock = false;
    qint64 m_nowMs = 1000000;
    bool m_quiet = false; // the host stays quiet through this step
};

// The seed and step count of a walk: fixed in CI, KEPT_WALK_SEED / KEPT_WALK_STEPS when set.
quint32 SeedOr(quint32 fixed);
int StepsOr(int fixed);

} // namespace kept_walk
