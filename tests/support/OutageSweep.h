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
#include <optional>

// The outage sweep: a window opened by its class name, a few things the operator does in it,
// and its buttons. Every read the window makes on the way (its opening, a card dialog, a
// look-up, a re-pricing, a probe) is run once with the link closed across it and once with its
// own answer lost; after each step the link also goes down until the connection reads closed
// (another part of the program failing its calls meanwhile, the member or bill on screen);
// then the link comes back and every button is pressed. The same steps run without a fault
// give what the screen and the server must see. After the faulted step:
//  - every figure and member box shows what it showed before the step (for the member then
//    named), what the fault-free step shows (for the member it names), or nothing once the
//    member is cleared;
//  - no box says that a card, a member or an old card number is missing more often than the
//    fault-free run says it;
//  - each press sends nothing that saves, or what the fault-free press sends, IDs and times
//    aside; a press on an enabled button whose fault-free twin saves either saves or shows a
//    box, never nothing at all.
// The probe answers the program keeps are forgotten before every opening, so each run sends
// its probes.
namespace outage_sweep {

// Something the operator does after the opening; its reads are faulted like the opening's.
struct Step
{
    QString name;
    std::function<void(QWidget *)> run;
};

// A button the operator presses once the link is back.
struct Press
{
    QString name;
    std::function<void(QWidget *)> press;
    // What it sends that saves (a pattern on the text as sent); empty: anything but a select
    // or a read procedure.
    QString saving = {};
    // The button's object name, to tell whether it is enabled; empty: the button or action
    // named as the press or whose text begins with its name (none: a press on a grid).
    QString button = {};
};

struct Row
{
    QString className; // the registered class the row stands for
    QString name;
    // The window as the program opens it, shown; null when it cannot open.
    std::function<QWidget *()> open;
    QList<Step> steps = {};
    QList<Press> presses = {};
    // The member on screen (empty when none).
    std::function<QString(QWidget *)> member = {};
    // What else the screen shows that a read gave (a page opened, a rate), by a name that
    // begins with "*"; each is checked whether or not it holds a figure.
    std::function<void(QWidget *, QMap<QString, QString> &)> screen = {};
    // Patterns of the row's own bill IDs besides the time-ordered ones (a visit, a room's bill),
    // masked like them: each run settles another.
    QStringList ids = {};
    // Boxes that hold what the operator typed, whatever a read answered.
    QStringList typed = {};
    // What the server holds for this row alone, set before its first run.
    std::function<void(SqlDouble &)> prepare = {};
    // False when the opening's reads are not the row's to fault (they have a row of their own).
    bool faultOpening = true;
    // The presses are also steps before the link goes back, their own reads faulted.
    bool faultPresses = true;
    // What saves where a step or press names nothing (a pattern); empty: anything but a select
    // or a read procedure.
    QString saving = {};
    // Every question answered yes (else each gets its default button).
    bool answerYes = false;
};

// LinkClosed: the server gone across the step. AnswerLost: one read's answer lost in the step.
// LinkDown: the step done, then the server gone until the connection reads closed (at least
// two failed calls), the member or bill of the step on screen.
enum class Outage { LinkClosed, AnswerLost, LinkDown };

struct Fault
{
    int step = 0; // 0 the opening, n the row's step n
    Outage outage = Outage::LinkClosed;
    QString read; // AnswerLost: the read whose answer is lost
    QString describe(const QList<Step> &steps) const;
};

class Sweep
{
public:
    Sweep(const Row &row, SqlDouble &sql, RelayedConnection &link, MessageRecorder &boxes);
    ~Sweep();

    // Runs while a modal window shows during a step or a press (the card dialog, answered as
    // the operator would): called again at each turn of its loop until it closes.
    void onModal(std::function<void(QWidget *modal)> handler) { m_onModal = std::move(handler); }

    // Every fault of the row: the link closed across each step, each read's answer lost.
    QList<Fault> faults();
    // Runs the fault and its fault-free twin; false with what broke in report.
    bool check(const Fault &fault, QString *report);
    // After faults(): the presses whose fault-free run sends nothing that saves (each pressed
    // alone after the steps when an earlier press closed the window first). A row names only
    // presses that save, or its comparisons compare nothing.
    QStringList pressesSavingNothing();
    // After faults(): every saving statement the fault-free run sent, in its steps and presses.
    QStringList savedWithoutFault() const;
    // Every saving statement a run of every step sends with the fault.
    QStringList savedWithFault(const Fault &fault);

private:
    struct Run
    {
        QMap<QString, QString> before;
        QMap<QString, QString> after;
        QString memberBefore;
        QString memberAfter;
        QList<QStringList> stepTexts; // what each step sent
        QStringList stepSaved; // what the last step sent that saves
        QList<QStringList> saved; // what each press sent that saves
        QList<bool> pressed; // each press was made on an enabled button of a shown window
        QList<int> pressBoxes; // the boxes each press showed
        bool linkStayedOpen = false; // LinkDown: the connection never read closed
        QList<QMap<QString, QString>> screens; // after each step
        QStringList members; // after each step
        QStringList boxes;
        QStringList boxMembers; // the member on screen as each box showed
        QStringList steps; // what was done and shown, for the report
    };
    // only: the one press to make (-1 every press).
    Run run(int last, const Fault *fault, int only = -1);
    void doStep(int n, QWidget *&form, Run &r);
    void pressAll(QWidget *form, Run &r, int only);
    bool enabled(QWidget *form, const Press &p) const;
    // The server gone until the connection reads closed; false when it never did.
    bool bringLinkDown();
    // Runs what, answering the modal windows it opens over form.
    void watched(QWidget *form, const std::function<void()> &what);
    void arm(const Fault &fault);
    void disarm(const Fault &fault);
    QMap<QString, QString> screenOf(QWidget *form) const;
    QString memberOf(QWidget *form) const;
    void noteBoxes(Run &r, const QString &member) const;
    bool ofTheMember(const QString &key) const;
    QStringList typedOn(const QMap<QString, QString> &screen) const;
    QString checkScreen(const Run &faulted, const Run &clean, int step) const;
    QString checkBoxes(const Run &faulted, const Run &clean) const;
    // sameStep: clean ran the faulted step too (else it stopped before it).
    QString checkSaved(const Run &faulted, const Run &clean, bool sameStep) const;
    QString checkSilent(const Run &faulted, const Run &clean) const;
    QStringList savedOf(const Run &r) const;
    void pass(qint64 ms);

    const Row &m_row;
    QList<Step> m_steps; // the row's steps, then its presses when they are faulted too
    QStringList m_stepSaving; // each step's saving pattern
    SqlDouble &m_sql;
    RelayedConnection &m_link;
    MessageRecorder &m_boxes;
    std::function<void(QWidget *)> m_onModal;
    QMap<int, Run> m_clean; // the fault-free runs by their last step
    Run m_full; // the fault-free run of every step
    qint64 m_nowMs = 1000000;
    bool m_prepared = false;
};

// Every enabled button of the window pressed once, those that close it (退出, 关闭, 取消, 返回)
// last; a grid's own presses (its cells, its buttons) aside.
Press EveryButton();
// Answers every question yes, as the operator who goes on with each press.
platform::MessageButton AnswerYes(const platform::MessageRequest &request);

// The reads of a step: what it sent that is not a saving text, each text once.
QStringList ReadsOf(const QStringList &texts);
// A statement with its IDs and times masked, for comparing the saving texts of two runs.
QString WithoutIds(const QString &text, const QStringList &ids = {});
// The longest stretch of the text that travels as is on both routes, for the relay's marker.
QByteArray MarkerOf(const QString &text);

// The sweep's seed: fixed in CI, OUTAGE_SWEEP_SEED when set; OUTAGE_SWEEP_ALL runs every fault.
quint32 SeedOr(quint32 fixed);
bool WholeSweep();

} // namespace outage_sweep
