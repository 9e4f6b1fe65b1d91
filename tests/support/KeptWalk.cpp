/*
 * Walks a window through random presses, actions and closings while connection faults are
 * injected, and checks after each step that no bill is booked twice, shown wrongly or forgotten.
 * run() calls step(), which draws one move; the move arms a fault, drives the form and disarms it.
 * afterStep() then reads the SQL calls and message boxes added since the move began. settle()
 * keeps a model of its own: m_bills is what the server holds, m_kept the bills whose outcome the
 * window cannot know. The other checks compare against that model, so settle() has to run first.
 */
#include "tests/support/KeptWalk.h"

#include "foundation/AppVar.h"

#include <QApplication>
#include <QDebug>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

using platform::FieldType;
using platform::MessageButton;

namespace kept_walk {

namespace {

const QString kNoCount = QStringLiteral("set nocount on ");

// Strips the optional prefix so that patterns anchored with "^" and whole-text comparisons match a
// call sent with or without it.
QString plain(const QString &sql)
{
    return sql.startsWith(kNoCount) ? sql.mid(kNoCount.size()) : sql;
}

// The bill's ID: the first time-ordered ID of the saving text (its lines' come after it).
QString billIdOf(const QString &text)
{
    static const QRegularExpression id(
        QStringLiteral("'([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})'"));
    const QString ordered = id.match(text).captured(1);
    if (!ordered.isEmpty())
        return ordered;
    // Without such an ID the first quoted argument counts: "exec SaveBill 'A17', 'C1'" gives A17.
    // The anchor requires text that has gone through plain().
    static const QRegularExpression first(QStringLiteral("^exec \\w+ +'([^']+)'"));
    return first.match(text).captured(1);
}

// The member a saving text books for: the first of the members (or the walk-in customer)
// whose quoted ID it carries.
QString memberOf(const QString &text)
{
    // The quotes are part of the match, so a longer value that merely contains C1 is not taken for
    // the member.
    static const QRegularExpression member(QStringLiteral("'(C[123]|-1)'"));
    return member.match(text).captured(1);
}

// Empty for the walk-in customer, who has no card, and for an unknown ID.
QString cardOf(const QString &member)
{
    for (const Member &m : Members()) {
        if (m.id == member)
            return m.card;
    }
    return QString();
}

// A saving text's pattern that captures its bill's ID as billIdOf reads it: the first
// time-ordered ID, else the first argument.
QString withBillId(const QString &saving)
{
    // The branch-reset group "(?|" gives both alternatives the same group number, so the ID is
    // captured in one place whichever form matches.
    return saving
        + QStringLiteral("(?|.*?'([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})'|\\s*'([^']+)')");
}

// Where a saving procedure held in its transaction writes its bill.
const QString kHeldBills = QStringLiteral("KEPT_WALK_BILLS");

// The faults where the saving itself goes through and only its answer fails to arrive.
// SavingHeldUntilCancel is not among them, because there the bill is rolled back.
bool answerLost(Fault f)
{
    return f == Fault::SavingAnswerLost || f == Fault::SavingAnswerHeld || f == Fault::OutageOutlastingTheCall;
}

QString quoted(const QString &id)
{
    return QLatin1Char('\'') + id + QLatin1Char('\'');
}

// The texts begin with a space because they are appended straight to the button's name in the step
// list.
const char *faultName(Fault f)
{
    switch (f) {
    case Fault::SavingAnswerLost:
        return " (its answer lost)";
    case Fault::LookUpAnswerLost:
        return " (the look-up's answer lost)";
    case Fault::Refused:
        return " (refused)";
    case Fault::SavingAnswerHeld:
        return " (its answer held past the time-out)";
    case Fault::SavingHeldUntilCancel:
        return " (held in its transaction until the cancel)";
    case Fault::OutageOutlastingTheCall:
        return " (its answer held, the host quiet past the next reconnect)";
    case Fault::None:
        break;
    }
    return "";
}

} // namespace

const QList<Member> &Members()
{
    static const QList<Member> all {{QStringLiteral("C1"), QStringLiteral("8001")},
        {QStringLiteral("C2"), QStringLiteral("8002")}, {QStringLiteral("C3"), QStringLiteral("8003")},
        {QStringLiteral("-1"), QString()}};
    return all;
}

// A value that does not parse as an unsigned number, or an unset variable, falls back to fixed; 0
// is accepted as a seed.
quint32 SeedOr(quint32 fixed)
{
    bool ok = false;
    const quint32 seed = qEnvironmentVariable("KEPT_WALK_SEED").toUInt(&ok);
    return ok ? seed : fixed;
}

// Unlike the seed, zero and negative counts fall back to fixed, since a walk without steps would
// pass without testing anything.
int StepsOr(int fixed)
{
    bool ok = false;
    const int steps = qEnvironmentVariable("KEPT_WALK_STEPS").toInt(&ok);
    return ok && steps > 0 ? steps : fixed;
}

Walk::Walk(const Window &window, SqlDouble &sql, RelayedConnection &link, MessageRecorder &boxes, quint32 seed)
    : m_window(window)
    , m_sql(sql)
    , m_link(link)
    , m_boxes(boxes)
    , m_random(seed)
    , m_seed(seed)
{
    if (m_window.prepare)
        m_window.prepare(m_sql);
    // Boxes are answered from the same random sequence that draws the steps, so a seed repeats a
    // walk only while the same boxes appear in the same order. About two in three get Yes or OK.
    m_boxes.answerWith([this](const platform::MessageRequest &request) {
        const bool ok = m_random() % 3 != 0;
        const MessageButton yes = request.buttons & int(MessageButton::Yes) ? MessageButton::Yes : MessageButton::Ok;
        const MessageButton no = request.buttons & int(MessageButton::No) ? MessageButton::No : MessageButton::Cancel;
        // closeWindow() reads the trailing "Cancel" of these entries, so the answer has to stay at
        // the end of the text.
        m_answers << QStringLiteral("「%1」%2")
                         .arg(request.text.left(40), ok ? QStringLiteral("OK") : QStringLiteral("Cancel"));
        return ok ? yes : no;
    });
}

// Undoes what the walk set on objects that outlive it. The clock and the answering function both
// capture this walk, so leaving either in place would let a later call reach a destroyed object.
Walk::~Walk()
{
    if (m_quiet)
        m_link.relay().answerAgain();
    if (m_clock && SQLConn)
        SQLConn->setMsClock({});
    m_boxes.answerWith({});
    if (m_form) {
        // Hidden and deleted, not closed, so no close event runs and no close question is asked
        // once the answering function is gone.
        m_form->hide();
        delete m_form.data();
    }
}

// Stops at the first broken rule and returns false with the seed and the steps in report, which is
// written only then and must not be null in that case.
bool Walk::run(int steps, QString *report)
{
    // By hand, KEPT_WALK_ALL=1 goes on after a broken rule and reports every one.
    const bool all = qEnvironmentVariableIsSet("KEPT_WALK_ALL");
    QStringList broken;
    for (int n = 1; n <= steps && m_broken.isEmpty(); ++n) {
        m_steps << QStringLiteral("%1. %2").arg(n).arg(step(n));
        // Clearing m_broken lets the loop go on, and lets broke() record again, as it ignores a
        // second call while a text is set.
        if (all && !m_broken.isEmpty()) {
            broken << QStringLiteral("step %1: %2").arg(n).arg(m_broken);
            m_broken.clear();
        }
    }
    if (!broken.isEmpty())
        m_broken = broken.join(QLatin1Char('\n'));
    if (m_broken.isEmpty()) {
        if (qEnvironmentVariableIsSet("KEPT_WALK_PRINT"))
            qInfo().noquote() << m_window.name << m_seed << '\n' << m_steps.join(QLatin1Char('\n'));
        return true;
    }
    *report = QStringLiteral("window %1, seed %2: %3\nsteps:\n%4")
                  .arg(QLatin1String(m_window.name))
                  .arg(m_seed)
                  .arg(m_broken, m_steps.join(QLatin1Char('\n')));
    return false;
}

// Sets the time-outs to be met, in this order. Call it before run().
void Walk::meetTimeOuts(const QList<Fault> &faults)
{
    m_timeOuts.clear();
    for (const Fault f : faults) {
        // The held saving is left out on any route but Tds.
        if (f != Fault::SavingHeldUntilCancel || m_link.route() == Route::Tds)
            m_timeOuts << f;
    }
    if (!m_clock && SQLConn) {
        // The connection's clock becomes m_nowMs, which step() moves forward, so the spacing
        // between reconnects passes without real waiting.
        SQLConn->setMsClock([this] { return m_nowMs; });
        m_clock = true;
    }
}

// Replaces a window that was closed or hidden. The new one knows nothing of earlier bills, so the
// model's m_kept is emptied with it; m_bills stays, as the server still holds those.
void Walk::ensureOpen()
{
    if (m_form && m_form->isVisible())
        return;
    if (m_form)
        delete m_form.data();
    m_kept.clear();
    m_form = m_window.open();
    // Lets pending events run before the first step touches the form.
    QTest::qWait(0);
}

QString Walk::memberOn() const
{
    return m_form ? m_window.member(m_form) : QString();
}

// Makes one move and returns its description for the report. Rules broken on the way are left in
// m_broken, which run() looks at after the call.
QString Walk::step(int n)
{
    Q_UNUSED(n);
    m_answers.clear();
    // The operator's steps are far enough apart for the reconnect spacing to have run out.
    m_nowMs += platform::SqlConnection::ReconnectSpacingMs + 1000;
    ensureOpen();
    if (!m_form)
        return QStringLiteral("the window did not open");
    QString what;
    if (m_quiet) {
        // The host still quiet: the next press meets it on its reconnect; then it answers.
        const Button &b = m_window.buttons[int(m_random() % m_window.buttons.size())];
        what = pressButton(b, Fault::None) + QStringLiteral(", the host quiet");
        m_link.relay().answerAgain();
        m_quiet = false;
        if (!m_answers.isEmpty())
            what += QStringLiteral("; answered ") + m_answers.join(QStringLiteral(", "));
        return what;
    }
    // Of the 20 values, 0 and 1 close the window, 2 to 10 press a button and 11 to 19 run an
    // action. Without actions, 2 to 19 all press a button.
    const int choice = int(m_random() % 20);
    if (choice < 2) {
        what = closeWindow();
    } else if (choice < 11 || m_window.actions.isEmpty()) {
        const Button &b = m_window.buttons[int(m_random() % m_window.buttons.size())];
        const int f = int(m_random() % 20);
        // Losing a look-up's answer makes sense only if a kept bill has a look-up to send.
        const bool keptLookUp = std::any_of(m_kept.cbegin(), m_kept.cend(), [](const Kept &k) { return k.lookUp; });
        // 0 to 4 lose the saving's answer, 5 to 7 refuse it, and 8 to 10 lose a look-up. So 9
        // gives LookUpAnswerLost with such a bill kept, and no fault otherwise.
        const Fault fault = f < 5  ? Fault::SavingAnswerLost
            : f < 8                ? Fault::Refused
            : f < 11 && keptLookUp ? Fault::LookUpAnswerLost
                                   : Fault::None;
        // A time-out costs its seconds: each of the walk's few is met once, at a press drawn here.
        const bool timeOut = !m_timeOuts.isEmpty() && m_random() % 8 == 0;
        what = pressButton(b, timeOut ? m_timeOuts.first() : fault);
    } else {
        what = doAction(m_window.actions[int(m_random() % m_window.actions.size())]);
    }
    if (!m_answers.isEmpty())
        what += QStringLiteral("; answered ") + m_answers.join(QStringLiteral(", "));
    return what;
}

// Arms the fault, presses the button and finds out whether the fault really struck, since a press
// may stop before it sends anything. The counts and the kept bills are noted first, because the
// checks need the state from before the press.
QString Walk::pressButton(const Button &b, Fault fault)
{
    const int callsBefore = int(m_sql.calls().size());
    const int boxesBefore = m_boxes.count();
    const QString memberBefore = memberOn();
    const QList<Kept> keptBefore = m_kept;
    QByteArray lookUpMarker;
    m_refusal = nullptr;
    switch (fault) {
    case Fault::SavingAnswerLost:
        m_link.relay().resetAfter(b.marker);
        break;
    case Fault::LookUpAnswerLost:
        // Only the first kept bill that has a look-up is aimed at. If none is found the marker
        // stays empty and nothing is armed.
        for (const Kept &k : keptBefore) {
            if (k.lookUp) {
                const Button *kb = nullptr;
                for (const Button &c : m_window.buttons)
                    if (c.name == k.button)
                        kb = &c;
                if (kb)
                    lookUpMarker = (kb->lookUp + quoted(k.id)).toUtf8();
                break;
            }
        }
        if (!lookUpMarker.isEmpty())
            m_link.relay().resetAfter(lookUpMarker);
        break;
    case Fault::SavingAnswerHeld:
    case Fault::OutageOutlastingTheCall:
        // The shop's procedure begins its own transaction and commits; its answer is held.
        m_sql.onPattern(withBillId(b.saving)).beginsTransaction().times(1);
        // Points at the rule just added, so that its remaining count tells after the press whether
        // the rule was used.
        m_refusal = &m_sql.shared().rules->back();
        m_link.relay().holdAnswersAfter(b.marker);
        break;
    case Fault::SavingHeldUntilCancel:
        m_sql.onPattern(withBillId(b.saving)).beginsTransaction().writes(kHeldBills).heldUntilCancel().times(1);
        m_refusal = &m_sql.shared().rules->back();
        break;
    case Fault::Refused:
        if (b.refuse) {
            b.refuse(m_sql);
        } else {
            m_sql.onPattern(b.saving).error(QStringLiteral("余额不足！")).times(1);
        }
        // This takes the last rule, so a button's own refuse must add the refusing rule last and
        // limit its uses, or the count read below means nothing.
        m_refusal = &m_sql.shared().rules->back();
        break;
    case Fault::None:
        break;
    }
    const int droppedBefore = m_link.relay().resets();
    b.press(m_form);
    QTest::qWait(0);
    const bool dropped = m_link.relay().resets() > droppedBefore;
    // Read before disarm(), which ends the armed state.
    const bool held = m_link.relay().holding();
    m_link.relay().disarm();
    const bool refused = m_refusal && m_refusal->remaining == 0;
    // A rule the press did not reach is set to zero uses, so that it does not hit a later step's
    // call.
    if (m_refusal && m_refusal->remaining > 0)
        m_refusal->times(0);
    m_refusal = nullptr;
    // From here on only a fault that struck counts. One that was armed but not met is passed on as
    // None, or settle() would treat a normal saving as one with an unknown outcome.
    Fault happened = Fault::None;
    switch (fault) {
    case Fault::Refused:
    case Fault::SavingHeldUntilCancel:
        happened = refused ? fault : Fault::None;
        break;
    case Fault::SavingAnswerHeld:
    case Fault::OutageOutlastingTheCall:
        happened = held ? fault : Fault::None;
        // The plain held answer ends with this press. In the longer outage the host stays quiet,
        // and m_quiet makes the next step a press that meets it.
        if (fault == Fault::SavingAnswerHeld)
            m_link.relay().answerAgain();
        else
            m_quiet = held;
        break;
    default:
        happened = dropped ? fault : Fault::None;
    }
    // A time-out leaves the list only once it has struck; a missed one stays first and is tried
    // again at a later press.
    if (happened != Fault::None && happened == (m_timeOuts.isEmpty() ? Fault::None : m_timeOuts.first()))
        m_timeOuts.removeFirst();
    afterStep(b.name, happened, callsBefore, boxesBefore, memberBefore, keptBefore);
    return QStringLiteral("[%1] %2%3").arg(memberBefore, b.name, QLatin1String(faultName(happened)));
}

// Runs an action that is not a press, such as taking a member, sometimes with the look-up's answer
// lost. The member is drawn even when the action takes none.
QString Walk::doAction(const Action &a)
{
    const Member &m = Members()[int(m_random() % Members().size())];
    const int callsBefore = int(m_sql.calls().size());
    const int boxesBefore = m_boxes.count();
    const QString memberBefore = memberOn();
    const QList<Kept> keptBefore = m_kept;
    QByteArray lookUpMarker;
    const bool loseLookUp = !keptBefore.isEmpty() && m_random() % 5 == 0;
    if (loseLookUp) {
        for (const Kept &k : keptBefore) {
            // The test for an empty marker keeps the first match, so the look-up of the earliest
            // kept bill that has one is lost.
            for (const Button &c : m_window.buttons)
                if (c.name == k.button && !c.lookUp.isEmpty() && lookUpMarker.isEmpty())
                    lookUpMarker = (c.lookUp + quoted(k.id)).toUtf8();
        }
        if (!lookUpMarker.isEmpty())
            m_link.relay().resetAfter(lookUpMarker);
    }
    const int droppedBefore = m_link.relay().resets();
    a.run(m_form, m);
    QTest::qWait(0);
    const bool dropped = m_link.relay().resets() > droppedBefore;
    m_link.relay().disarm();
    const QString name = a.takesMember
        ? a.name + QLatin1Char(' ') + (m.id == QLatin1String("-1") ? QStringLiteral("散客") : m.id)
        : a.name;
    // The empty press name tells settle() that no saving is allowed in this step.
    afterStep(
        QString(), dropped ? Fault::LookUpAnswerLost : Fault::None, callsBefore, boxesBefore, memberBefore, keptBefore);
    if (m_broken.isEmpty() && m_form && m_form->isVisible()) {
        const QString now = memberOn();
        // These bills cannot be looked up, so the question to the operator is the only thing that
        // protects them when another member is taken.
        const bool noViewKept
            = std::any_of(keptBefore.cbegin(), keptBefore.cend(), [](const Kept &k) { return !k.lookUp; });
        bool asked = false;
        for (int i = boxesBefore; i < m_boxes.count(); ++i)
            asked = asked || m_boxes.messages()[i].text.contains(QStringLiteral("读取其他会员后将无法核对"));
        if (now != memberBefore && noViewKept && !asked)
            broke(QStringLiteral("R3: took member %1 in place of %2 while a bill of %2 was kept, without the question")
                      .arg(now, memberBefore));
        // The bill of a window without a view is out of sight once another member is read; the
        // same member read again keeps it, and its next press must not book it a second time.
        if (now != memberBefore)
            m_kept.erase(
                std::remove_if(m_kept.begin(), m_kept.end(), [](const Kept &k) { return !k.lookUp; }), m_kept.end());
        // An action that takes a member is checked only if the member really changed: cancelling
        // the question leaves the old member and his kept bills on the screen.
        if (now != memberBefore && (a.takesMember || a.resolves))
            checkResolved(
                QStringLiteral("took member %1 in place of %2").arg(now, memberBefore), callsBefore, -1, keptBefore);
        else if (a.resolves)
            checkResolved(a.name, callsBefore, -1, keptBefore);
    }
    return QStringLiteral("[%1] %2%3")
        .arg(memberBefore, name, QLatin1String(dropped ? " (the look-up's answer lost)" : ""));
}

// Closes the window and checks the close question in both directions: it must appear while a bill
// is kept, and Cancel must leave the window open.
QString Walk::closeWindow()
{
    const int boxesBefore = m_boxes.count();
    const QList<Kept> keptBefore = m_kept;
    const QString memberBefore = memberOn();
    m_form->close();
    QTest::qWait(0);
    bool asked = false;
    bool cancelled = false;
    for (int i = boxesBefore; i < m_boxes.count(); ++i) {
        if (m_boxes.messages()[i].text.contains(QStringLiteral("未能确认是否已保存"))) {
            asked = true;
            // The last answer of the step counts as the answer to this question.
            cancelled = m_answers.last().endsWith(QStringLiteral("Cancel"));
        }
    }
    const bool open = m_form && m_form->isVisible();
    if (!keptBefore.isEmpty() && !asked)
        broke(QStringLiteral("R4: the window closed while bill %1 was kept, without the close question")
                  .arg(keptBefore.first().id));
    else if (asked && cancelled && !open)
        broke(QStringLiteral("R4: Cancel on the close question, yet the window closed"));
    else if (!open)
        m_kept.clear();
    return QStringLiteral("[%1] close the window%2").arg(memberBefore, open ? QStringLiteral(", it stays") : QString());
}

// Returns the index of the first call at or after from whose text matches, or -1, so callers can
// compare the order of two calls.
int Walk::firstText(int from, const QRegularExpression &re) const
{
    const QList<SqlDouble::Call> &calls = m_sql.calls();
    for (int i = from; i < calls.size(); ++i) {
        if (re.match(plain(calls[i].sql)).hasMatch())
            return i;
    }
    return -1;
}

void Walk::afterStep(const QString &press, Fault fault, int callsBefore, int boxesBefore, const QString &memberBefore,
    const QList<Kept> &keptBefore)
{
    // Comes first because checkBoxes() reads the bills it enters. The later checks run only while
    // no rule is broken, so the first breach is the one reported.
    settle(callsBefore, press, memberBefore, fault);
    if (m_broken.isEmpty())
        checkBoxes(boxesBefore, callsBefore);
    // Actions are left out here, as doAction() checks them itself once it knows whether the member
    // changed.
    if (m_broken.isEmpty() && !press.isEmpty())
        checkResolved(press, callsBefore, 0, keptBefore);
    // Catches a window that closed during a press or action, without closeWindow().
    if (m_broken.isEmpty() && !m_kept.isEmpty() && !(m_form && m_form->isVisible())) {
        bool asked = false;
        for (int i = boxesBefore; i < m_boxes.count(); ++i)
            asked = asked || m_boxes.messages()[i].text.contains(QStringLiteral("未能确认是否已保存"));
        if (!asked)
            broke(QStringLiteral("R4: the window closed while bill %1 was kept, without the close question")
                      .arg(m_kept.first().id));
    }
}

// Reads what the step sent: the saving calls (booked or refused, each checked against what
// the operator meant) and the look-ups of the kept bills.
void Walk::settle(int callsBefore, const QString &press, const QString &memberBefore, Fault fault)
{
    const QList<SqlDouble::Call> calls = m_sql.calls();
    // A fault strikes one call only; these flags make later calls of the same step count as
    // normal.
    bool refusalSeen = false;
    bool dropSeen = false;
    for (int i = callsBefore; i < calls.size(); ++i) {
        const QString text = plain(calls[i].sql);
        for (Kept &k : m_kept) {
            const Button *kb = nullptr;
            for (const Button &c : m_window.buttons)
                if (c.name == k.button)
                    kb = &c;
            // The whole text must be equal, so a look-up of another bill, or a longer statement
            // containing this one, does not settle the bill.
            if (!kb || kb->lookUp.isEmpty() || text != kb->lookUp + quoted(k.id))
                continue;
            // The window did not get this answer, so the bill stays kept and must be looked up
            // again.
            if (fault == Fault::LookUpAnswerLost && !dropSeen) {
                dropSeen = true;
                continue;
            }
            k.id.clear(); // looked up: booked or dropped, no longer kept
        }
        m_kept.erase(
            std::remove_if(m_kept.begin(), m_kept.end(), [](const Kept &k) { return k.id.isEmpty(); }), m_kept.end());
        const Button *b = nullptr;
        for (const Button &c : m_window.buttons) {
            if (QRegularExpression(c.saving).match(text).hasMatch())
                b = &c;
        }
        if (!b)
            continue;
        // A saving starts out as booked and fresh; the fault branches below change that.
        Bill bill {billIdOf(text), memberOf(text), b->name, true, 0, true};
        bool unknown = false;
        // Here the server holds no bill, yet it is entered as kept, so the window has to settle it
        // before it saves again.
        if ((fault == Fault::Refused || fault == Fault::SavingHeldUntilCancel) && !refusalSeen && b->name == press) {
            refusalSeen = true;
            bill.booked = false;
            unknown = true;
            // Rolled back at the cancel: its look-up reads what the procedure wrote and left open.
            if (fault == Fault::SavingHeldUntilCancel && !b->lookUp.isEmpty())
                m_sql
                    .onPattern(QLatin1Char('^') + QRegularExpression::escape(b->lookUp) + QStringLiteral("'(")
                        + QRegularExpression::escape(bill.id) + QStringLiteral(")'$"))
                    .rows({{"ID", FieldType::String}})
                    .reads(kHeldBills);
        } else if (answerLost(fault) && !dropSeen && b->name == press
            && text.contains(QString::fromLatin1(b->marker))) {
            dropSeen = true;
            unknown = true;
        }
        if (press.isEmpty()) {
            broke(QStringLiteral("R1: %1 sent bill %2 for %3 with no press of it").arg(b->name, bill.id, bill.member));
            return;
        }
        // Compared with the member from before the press, since the window may have cleared the
        // screen after saving.
        if (bill.member != memberBefore) {
            broke(QStringLiteral("R1: %1 sent bill %2 for member %3, the screen showed %4")
                      .arg(b->name, bill.id, bill.member, memberBefore));
            return;
        }
        // The operation the press means: the one kept for this button and member, else a new one.
        bill.intent = 0;
        // Say a press for C1 gets operation 1 and its answer is lost. If the window saves again
        // without a look-up, the bill is still in m_kept, the second saving also gets operation 1,
        // and its count below reaches 2. After a look-up the bill is gone from m_kept and the
        // press opens operation 2.
        for (const Kept &k : m_kept)
            if (k.button == b->name && k.member == bill.member)
                bill.intent = k.intent;
        if (!bill.intent)
            bill.intent = ++m_intents;
        if (bill.booked) {
            // For a button without a look-up, the same ID sent again counts as the same booking
            // and is not counted twice. A new ID for the same operation is still a breach.
            const bool again = b->lookUp.isEmpty() && m_bills.contains(bill.id);
            if (!again && m_bills.contains(bill.id) && m_bills[bill.id].booked) {
                broke(QStringLiteral("R1: bill %1 booked twice").arg(bill.id));
                return;
            }
            if (!again && ++m_bookedPerIntent[bill.intent] > 1) {
                broke(QStringLiteral("R1: %1 for %2 meant once, booked a second time as bill %3")
                          .arg(b->name, bill.member, bill.id));
                return;
            }
            // From now on the look-up of this ID returns a row, so the window finds the bill
            // booked even when the saving's answer was lost.
            if (!b->lookUp.isEmpty())
                m_sql.on(b->lookUp + quoted(bill.id)).rows({{"ID", FieldType::String}}, {{bill.id}});
        }
        m_bills.insert(bill.id, bill);
        // An unknown outcome adds the bill once; a known one takes it off the list.
        auto same = std::find_if(m_kept.begin(), m_kept.end(), [&](const Kept &k) { return k.id == bill.id; });
        if (unknown && same == m_kept.end())
            m_kept.append({bill.id, bill.member, b->name, bill.intent, !b->lookUp.isEmpty()});
        else if (!unknown && same != m_kept.end())
            m_kept.erase(same);
        // A kept bill of the same operation under another ID is no longer the window's.
        if (!unknown)
            m_kept.erase(
                std::remove_if(m_kept.begin(), m_kept.end(), [&](const Kept &k) { return k.intent == bill.intent; }),
                m_kept.end());
    }
}

// R2: a box that says a bill was saved names a bill the server holds, with its member's card;
// an operation log names the member of a bill booked or found in the step.
void Walk::checkBoxes(int boxesBefore, int callsBefore)
{
    // Group 1 is the bill's ID and group 2 the optional card number, which stays empty when the
    // box names no card.
    static const QRegularExpression found(
        QStringLiteral("已成功保存，单据编号：([0-9A-Za-z-]+)(?:，会员卡号：(\\w+))?"));
    QStringList cards;
    bool foundBox = false;
    for (int i = boxesBefore; i < m_boxes.count(); ++i) {
        const QRegularExpressionMatch m = found.match(m_boxes.messages()[i].text);
        if (!m.hasMatch())
            continue;
        foundBox = true;
        const QString id = m.captured(1);
        if (!m_bills.contains(id) || !m_bills[id].booked) {
            broke(QStringLiteral("R2: the box「%1」names bill %2, which the server does not hold")
                      .arg(m_boxes.messages()[i].text, id));
            return;
        }
        const QString card = cardOf(m_bills[id].member);
        if (!m.captured(2).isEmpty() && m.captured(2) != card) {
            broke(QStringLiteral("R2: the box「%1」names card %2; bill %3 is member %4's")
                      .arg(m_boxes.messages()[i].text, m.captured(2), id, m_bills[id].member));
            return;
        }
        cards << card;
    }
    bool bookedNow = false;
    // cards gathers the cards the log may name: those of bills named by a box and of bills booked
    // in this step.
    for (const Bill &b : std::as_const(m_bills)) {
        if (b.booked && b.fresh)
            cards << cardOf(b.member);
    }
    const QList<SqlDouble::Call> calls = m_sql.calls();
    for (int i = callsBefore; i < calls.size(); ++i) {
        const QString text = plain(calls[i].sql);
        for (const Button &b : m_window.buttons) {
            if (QRegularExpression(b.saving).match(text).hasMatch() && m_bills.value(billIdOf(text)).booked)
                bookedNow = true;
        }
    }
    // A box about an earlier bill means the press was answered by that bill, so a booking in the
    // same step would be a second one.
    if (foundBox && bookedNow) {
        broke(QStringLiteral("R2: the press found a booked bill and still booked another"));
        return;
    }
    // The card may be empty, as it is for the walk-in customer; it then matches the empty entry
    // that cardOf() put into cards.
    static const QRegularExpression logged(QStringLiteral("会员卡号为：\\[(\\w*)\\]"));
    for (int i = callsBefore; i < calls.size(); ++i) {
        const QString text = plain(calls[i].sql);
        if (!text.contains(QStringLiteral("T_L_LOG")))
            continue;
        const QRegularExpressionMatch m = logged.match(text);
        if (m.hasMatch() && !cards.contains(m.captured(1))) {
            broke(QStringLiteral("R2: the operation log names card [%1], no bill of it was booked or found: %2")
                      .arg(m.captured(1), text));
            return;
        }
    }
    // Every bill of this step is counted; the next step's log needs its own.
    for (Bill &b : m_bills)
        b.fresh = false;
}

// R3: every bill the window keeps is looked up in the step before its first saving call
// (and before a member is taken or lines are taken back or dropped), unless a look-up
// failed first and the step stopped there.
void Walk::checkResolved(const QString &what, int callsBefore, qsizetype, const QList<Kept> &keptBefore)
{
    // The earliest saving call of any button, or -1 when the step saved nothing.
    int firstSave = -1;
    for (const Button &b : m_window.buttons) {
        const int i = firstText(callsBefore, QRegularExpression(b.saving));
        if (i >= 0 && (firstSave < 0 || i < firstSave))
            firstSave = i;
    }
    // what is a button's name for a press and a description for an action. A press that saved
    // nothing has no order to check, while an action needs its look-ups all the same.
    const bool isPress = std::any_of(
        m_window.buttons.cbegin(), m_window.buttons.cend(), [&](const Button &b) { return b.name == what; });
    if (isPress && firstSave < 0)
        return; // nothing saved
    bool failedLookUp = false;
    // Looks at no more than the last four boxes for the message that a look-up failed.
    for (int i = m_boxes.count() - 1; i >= 0 && i >= m_boxes.count() - 4; --i)
        failedLookUp = failedLookUp || m_boxes.messages()[i].text.startsWith(QStringLiteral("无法确认上次"));
    // Uses the list from before the step, since settle() has already removed the bills that were
    // looked up.
    for (const Kept &k : keptBefore) {
        const Button *kb = nullptr;
        for (const Button &c : m_window.buttons)
            if (c.name == k.button)
                kb = &c;
        // Bills without a look-up are covered by the question that doAction() checks.
        if (!kb || kb->lookUp.isEmpty())
            continue;
        const int at = firstText(callsBefore,
            QRegularExpression(
                QLatin1Char('^') + QRegularExpression::escape(kb->lookUp + quoted(k.id)) + QLatin1Char('$')));
        // With the look-up at call 12 and the first saving at 14 the bill passes; with the look-up
        // at 15 it does not.
        const bool before = at >= 0 && (firstSave < 0 || at < firstSave);
        // A missing look-up is accepted only if an earlier one failed and nothing was saved after
        // it.
        if (!before && !(failedLookUp && firstSave < 0)) {
            broke(QStringLiteral("R3: %1 while bill %2 (%3 of %4) was kept, without looking it up first")
                      .arg(what, k.id, k.button, k.member));
            return;
        }
    }
}

// Keeps the first broken rule only, as later ones may just follow from it, and adds the last boxes
// as context: with six recorded, mid(2) gives the last four.
void Walk::broke(const QString &rule)
{
    if (!m_broken.isEmpty())
        return;
    QStringList boxes;
    for (const platform::MessageRequest &r : m_boxes.messages().mid(std::max(0, m_boxes.count() - 4)))
        boxes << QStringLiteral("「%1」").arg(r.text);
    m_broken = rule + QStringLiteral("\nlast boxes: ") + boxes.join(QStringLiteral(" "));
}

} // namespace kept_walk
