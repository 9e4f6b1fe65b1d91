/*
 * Replays a row's steps and button presses on a form, with and without one connection fault, and
 * reports where the faulted run shows, says or saves something the fault-free runs do not account
 * for. faults() comes first: its full run fills m_full, which savedWithoutFault() reads and
 * checkScreen() needs to tell which boxes follow the member. check() then takes one fault through
 * run(), which opens the form, does the steps, presses the buttons and deletes the form, and
 * compares the result with runs cached in m_clean. Reconnect spacing is measured on m_nowMs, which
 * pass() advances without waiting.
 */
#include "tests/support/OutageSweep.h"

#include "foundation/AppVar.h"
#include "foundation/DBPackage.h"
#include "foundation/DBProbe.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace outage_sweep {

namespace {

const QString kNoCount = QStringLiteral("set nocount on ");

QString plain(const QString &sql)
{
    // The prefix is cut so that the anchored pattern in isRead meets the statement itself: "set
    // nocount on select 1" is judged as "select 1". Left whole, it would match no alternative and
    // count as a save.
    return sql.startsWith(kNoCount) ? sql.mid(kNoCount.size()) : sql;
}

// A select, a read procedure or a catalogue call: what a step reads rather than saves.
bool isRead(const QString &text)
{
    // The procedure names are prefixes with no word boundary after them, so a longer name that
    // begins with PRO_GET is a read too. A set statement is a read only when nothing follows its
    // on or off.
    static const QRegularExpression read(
        QStringLiteral("^\\s*(select\\b|with\\b|exec\\s+(PRO_GET|PRO_USR_GET|PRO_SYS_Get|PRO_CHECK|PRO_QUERY|sp_)"
                       "|set\\s+\\w+\\s+(on|off)\\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    return read.match(text).hasMatch();
}

bool savesBy(const QString &text, const QString &pattern)
{
    if (text.trimmed().isEmpty())
        return false;
    // Without a pattern, whatever is not a read counts as saving. With one, only a match counts;
    // it may lie anywhere in the text and is case sensitive unless the pattern says otherwise.
    if (pattern.isEmpty())
        return !isRead(text);
    return QRegularExpression(pattern).match(text).hasMatch();
}

bool hasDigit(const QString &s)
{
    return std::any_of(s.cbegin(), s.cend(), [](QChar c) { return c.isDigit(); });
}

// Empty, or every digit a zero: what a box shows once its member is cleared.
bool zeroLike(const QString &s)
{
    // Characters other than digits are ignored, so "", "0.00" and a text without digits are all
    // zero-like, while "0.50" is not.
    return std::all_of(s.cbegin(), s.cend(), [](QChar c) { return !c.isDigit() || c == QLatin1Char('0'); });
}

// The texts a user is told when a card, a member or a card number is missing: never for a read
// that failed.
const QStringList &missingTexts()
{
    static const QStringList all {QStringLiteral("请先读卡！"), QStringLiteral("请输入旧会员卡号！"),
        QStringLiteral("转入卡号不存在！"), QStringLiteral("卡号不存在！"), QStringLiteral("会员信息不存在！")};
    return all;
}

int countOf(const QStringList &boxes, const QString &text)
{
    // "卡号不存在！" is also the tail of "转入卡号不存在！": each box is counted for its longest text.
    int n = 0;
    for (const QString &box : boxes) {
        QString longest;
        for (const QString &t : missingTexts())
            if (box.contains(t) && t.size() > longest.size())
                longest = t;
        n += longest == text;
    }
    return n;
}

QString shown(const QString &s)
{
    return s.isEmpty() ? QStringLiteral("nothing") : QStringLiteral("「%1」").arg(s.left(60));
}

} // namespace

QString Fault::describe(const QList<Step> &steps) const
{
    // Step 0 is the opening and step n is steps[n - 1], the numbering used throughout the sweep.
    const QString where = step == 0 ? QStringLiteral("the opening") : steps.value(step - 1).name;
    if (outage == Outage::LinkClosed)
        return QStringLiteral("the link closed across %1").arg(where);
    if (outage == Outage::LinkDown)
        return QStringLiteral("the link down after %1 until the connection read closed").arg(where);
    return QStringLiteral("the answer lost to 「%1」 in %2").arg(read.left(120), where);
}

Press EveryButton()
{
    return {QStringLiteral("every enabled button"), [](QWidget *form) {
                static const QRegularExpression closing(
                    QStringLiteral("退出|关闭|取消|返回|btnExit|btnCancel|btnClose"));
                // The buttons are collected before the first click and held by QPointer, since a
                // click may delete some of them. Those that look like closing buttons go to a
                // second list pressed at the end, so that the form stays up for the others.
                QList<QPointer<QAbstractButton>> first;
                QList<QPointer<QAbstractButton>> last;
                for (QAbstractButton *b : form->findChildren<QAbstractButton *>()) {
                    // A tick or a radio button is a choice, not a press.
                    if (!qobject_cast<QPushButton *>(b) && !qobject_cast<QToolButton *>(b))
                        continue;
                    bool inGrid = false;
                    // Buttons inside an item view, a spin box or a combo box are parts of that
                    // widget, so the whole parent chain up to the form is searched for one.
                    for (QWidget *w = b->parentWidget(); w && w != form; w = w->parentWidget())
                        inGrid = inGrid || qobject_cast<QAbstractItemView *>(w) || qobject_cast<QAbstractSpinBox *>(w)
                            || qobject_cast<QComboBox *>(w);
                    if (inGrid)
                        continue;
                    const bool closes = closing.match(b->text() + QLatin1Char(' ') + b->objectName()).hasMatch();
                    (closes ? last : first) << b;
                }
                QPointer<QWidget> shown(form);
                for (const QPointer<QAbstractButton> &b : first + last) {
                    if (!shown || !shown->isVisible())
                        return;
                    // Visibility and enabled state are read at the moment of the click, because
                    // the clicks before it may have changed them.
                    if (b && b->isVisibleTo(form) && b->isEnabled())
                        b->click();
                    QTest::qWait(0);
                }
            }};
}

platform::MessageButton AnswerYes(const platform::MessageRequest &request)
{
    // Yes is preferred over Ok when a box offers both; a box with neither gets its default button.
    for (const platform::MessageButton b : {platform::MessageButton::Yes, platform::MessageButton::Ok})
        if (request.buttons & int(b))
            return b;
    return request.defaultButton;
}

QStringList ReadsOf(const QStringList &texts)
{
    QStringList reads;
    for (const QString &t : texts)
        if (isRead(t) && !reads.contains(t))
            reads << t;
    return reads;
}

QString WithoutIds(const QString &text, const QStringList &ids)
{
    static const QRegularExpression id(
        QStringLiteral("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}"));
    // A date alone, a date with a time and a bare hh:mm:ss each become one <TIME>, so "2024-05-01
    // 10:20:30" and "2024-05-01" compare equal. A bare "10:20" is left as it is.
    static const QRegularExpression time(
        QStringLiteral("\\d{4}-\\d{2}-\\d{2}([ T]\\d{2}:\\d{2}(:\\d{2}(\\.\\d+)?)?)?|\\d{2}:\\d{2}:\\d{2}"));
    QString s = text;
    s.replace(id, QStringLiteral("<ID>"));
    s.replace(time, QStringLiteral("<TIME>"));
    // The caller's patterns run last, on text where GUIDs and times are already replaced, so they
    // must not count on seeing those.
    for (const QString &pattern : ids)
        s.replace(QRegularExpression(pattern), QStringLiteral("<ID>"));
    return s;
}

QByteArray MarkerOf(const QString &text)
{
    // Printable ASCII but the characters JSON escapes: the same bytes on the TDS route (as
    // UTF-16LE, which the relay also matches) and inside the server route's JSON.
    QString best;
    QString run;
    // The appended null character is not printable, so it ends the last run and lets it compete
    // like the others. The comparison is strict, so the first of equally long runs wins: select
    // "a" from T gives runs of 7, 1 and 7 characters, and the marker is "select ". A text without
    // printable ASCII gives an empty marker.
    for (const QChar c : text + QChar(0)) {
        const ushort u = c.unicode();
        if (u >= 0x20 && u < 0x7f && c != QLatin1Char('"') && c != QLatin1Char('\\')) {
            run += c;
            continue;
        }
        if (run.size() > best.size())
            best = run;
        run.clear();
    }
    return best.toLatin1();
}

quint32 SeedOr(quint32 fixed)
{
    bool ok = false;
    // An unset variable or one that is no unsigned number leaves ok false, and the fixed seed is
    // used.
    const quint32 seed = qEnvironmentVariable("OUTAGE_SWEEP_SEED").toUInt(&ok);
    return ok ? seed : fixed;
}

bool WholeSweep()
{
    // Being set is what counts, not the value: OUTAGE_SWEEP_ALL=0 also asks for the whole sweep.
    return qEnvironmentVariableIsSet("OUTAGE_SWEEP_ALL");
}

Sweep::Sweep(const Row &row, SqlDouble &sql, RelayedConnection &link, MessageRecorder &boxes)
    : m_row(row)
    , m_sql(sql)
    , m_link(link)
    , m_boxes(boxes)
{
    // m_stepSaving runs parallel to m_steps and must grow with it. An empty entry means that the
    // row's own saving pattern applies. With faultPresses the presses become steps as well, so
    // that a fault can strike them, and pressAll() still presses them again after the last step.
    m_steps = row.steps;
    for (int i = 0; i < row.steps.size(); ++i)
        m_stepSaving << QString();
    if (row.faultPresses) {
        for (const Press &p : row.presses) {
            m_steps << Step {p.name, p.press};
            m_stepSaving << p.saving;
        }
    }
    if (row.answerYes)
        m_boxes.answerWith(AnswerYes);
    // The reconnect spacing runs on the sweep's clock: the link back is a reconnect away.
    SQLConn->setMsClock([this] { return m_nowMs; });
}

Sweep::~Sweep()
{
    // The clock set in the constructor captures this, so it must be taken off the connection
    // before the sweep is gone.
    if (SQLConn)
        SQLConn->setMsClock({});
}

void Sweep::pass(qint64 ms)
{
    m_nowMs += ms;
}

QList<Fault> Sweep::faults()
{
    // Kept as a member because ofTheMember() and savedWithoutFault() read it later; before this
    // run they find no screens and no statements.
    m_full = run(int(m_steps.size()), nullptr);
    const Run &clean = m_full;
    // By hand, OUTAGE_SWEEP_PRINT=1 shows what the fault-free run did and saved.
    if (qEnvironmentVariableIsSet("OUTAGE_SWEEP_PRINT")) {
        QStringList saved;
        for (const QStringList &press : clean.saved)
            saved << press.join(QStringLiteral("\n    "));
        QStringList named;
        for (const QMap<QString, QString> &screen : clean.screens)
            for (auto it = screen.cbegin(); it != screen.cend(); ++it)
                if (it.key().startsWith(QLatin1Char('*')))
                    named << it.key() + QLatin1Char('=') + it.value();
        qInfo().noquote() << m_row.name << clean.steps.join(QStringLiteral(", ")) << named
                          << "\n  reads:" << clean.stepTexts << "\n  boxes:" << clean.boxes << "\n  saved:\n    "
                          << saved.join(QStringLiteral("\n    "));
    }
    QList<Fault> all;
    // Each step gets both link faults, plus one lost answer for each distinct read it made in the
    // fault-free run. A step with three such reads thus yields five faults, fewer if a read has no
    // marker for the relay to match.
    for (int n = m_row.faultOpening ? 0 : 1; n <= m_steps.size(); ++n) {
        all.append({n, Outage::LinkClosed, QString()});
        all.append({n, Outage::LinkDown, QString()});
        for (const QString &read : ReadsOf(clean.stepTexts.value(n)))
            if (!MarkerOf(read).isEmpty())
                all.append({n, Outage::AnswerLost, read});
    }
    return all;
}

bool Sweep::bringLinkDown()
{
    // Another part of the program (a board's reload, a chart) calls meanwhile, each call far
    // enough from the last for its reconnect to be due.
    m_link.setServerAway(true);
    DBPkg other;
    other.SetConn(SQLConn);
    int failed = 0;
    // The loop goes on until two calls have failed and the connection reads closed, with eight
    // calls as the limit. If it is still open then, the false returned here ends up as
    // linkStayedOpen and check() reports it.
    for (int i = 0; i < 8 && SQLConn && (failed < 2 || SQLConn->connected()); ++i) {
        pass(platform::SqlConnection::ReconnectSpacingMs + 1000);
        QString error;
        if (!other.DBSQL(QStringLiteral("select getdate()"), error))
            ++failed;
    }
    // The server is reachable again from here on; what stays down is the program's own connection,
    // which the next step or press has to reopen.
    m_link.setServerAway(false);
    return SQLConn && !SQLConn->connected() && failed >= 2;
}

void Sweep::arm(const Fault &fault)
{
    // LinkDown does not come through here: run() leaves that step undisturbed and calls
    // bringLinkDown() after it. This covers the faults that must be in place while the step runs.
    if (fault.outage == Outage::AnswerLost)
        m_link.relay().resetAfter(MarkerOf(fault.read));
    else
        m_link.setServerAway(true);
}

void Sweep::disarm(const Fault &fault)
{
    if (fault.outage == Outage::AnswerLost)
        m_link.relay().disarm();
    else
        m_link.setServerAway(false);
}

QMap<QString, QString> Sweep::screenOf(QWidget *form) const
{
    QMap<QString, QString> boxes;
    if (!form)
        return boxes;
    // The boxes and labels that show figures; a list to choose from (a combo box of goods or
    // rules) shows a choice, not a figure, and a row names it when it matters.
    int n = 0;
    for (QWidget *w : form->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(form))
            continue;
        // The line edit inside a spin box or combo box is skipped: the spin box is read through
        // its own text, and a combo box is left out altogether.
        const bool part = qobject_cast<QAbstractSpinBox *>(w->parent()) || qobject_cast<QComboBox *>(w->parent());
        QString text;
        if (auto *edit = qobject_cast<QLineEdit *>(w); edit && !part)
            text = edit->text();
        else if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
            text = spin->text();
        else if (auto *label = qobject_cast<QLabel *>(w))
            text = label->text();
        else
            continue;
        // Unnamed widgets share one counter across classes, so a label and then an edit become
        // QLabel#0 and QLineEdit#1. Runs can be compared by key only while the same unnamed
        // widgets are visible in the same order.
        const QString key = w->objectName().isEmpty()
            ? QStringLiteral("%1#%2").arg(w->metaObject()->className()).arg(n++)
            : w->objectName();
        boxes.insert(key, text);
    }
    // The row's hook runs last and may add to or replace what was collected. Its keys that begin
    // with '*' are held to stricter rules in checkScreen().
    if (m_row.screen)
        m_row.screen(form, boxes);
    return boxes;
}

void Sweep::watched(QWidget *form, const std::function<void()> &what)
{
    // m_onModal may spin an event loop itself, in which the poll goes on firing; the flag keeps it
    // from being entered twice. A dialog that it leaves open is handed to it again on a later
    // timeout.
    bool inModal = false;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // A menu a press pops up is left unchosen.
        if (QWidget *popup = QApplication::activePopupWidget()) {
            popup->close();
            return;
        }
        QWidget *modal = QApplication::activeModalWidget();
        if (inModal || !modal || modal == form || !modal->isVisible() || !m_onModal)
            return;
        inModal = true;
        m_onModal(modal);
        inModal = false;
    });
    poll.start();
    what();
    // A step that never entered an event loop has given the poll no chance to fire, so events are
    // processed once more before it stops.
    QTest::qWait(0);
    poll.stop();
}

void Sweep::doStep(int n, QWidget *&form, Run &r)
{
    // The call log keeps growing over the runs, so the step's own statements are those past the
    // size noted here.
    const int before = int(m_sql.calls().size());
    watched(form, [&] {
        if (n == 0)
            form = m_row.open();
        else if (form)
            m_steps[n - 1].run(form);
    });
    QStringList texts;
    const QList<SqlDouble::Call> calls = m_sql.calls();
    // stepSaved holds the saves of the latest step alone, while stepTexts gains one entry for each
    // step. After run() it therefore describes the last step done, which in check() is the faulted
    // one.
    r.stepSaved.clear();
    for (int i = before; i < calls.size(); ++i) {
        texts << plain(calls[i].sql);
        if (savesBy(texts.last(), n == 0 || m_stepSaving[n - 1].isEmpty() ? m_row.saving : m_stepSaving[n - 1]))
            r.stepSaved << texts.last();
    }
    r.stepTexts << texts;
}

QString Sweep::memberOf(QWidget *form) const
{
    return form && m_row.member ? m_row.member(form) : QString();
}

// Notes the boxes shown since the last note, with the member on screen when they showed.
void Sweep::noteBoxes(Run &r, const QString &member) const
{
    // The number of boxes already noted serves as the position in the recorder. This works because
    // run() clears the recorder when it starts a fresh Run.
    for (int i = int(r.boxes.size()); i < m_boxes.count(); ++i) {
        r.boxes << m_boxes.messages()[i].text;
        r.boxMembers << member;
    }
}

// Whether the press is on an enabled button: the one named, else the button or action named
// as the press or whose text begins with its name. A press on a grid's cell is none.
bool Sweep::enabled(QWidget *form, const Press &p) const
{
    // A given button name must equal the object name. Otherwise the text is tried too, with spaces
    // and ampersands removed: "保存(&S)" becomes "保存(S)", which begins with "保存".
    const QString name = p.button.isEmpty() ? p.name : p.button;
    static const QRegularExpression spaces(QStringLiteral("[\\s&]"));
    const auto named = [&](const QObject *o, QString text) {
        return o->objectName() == name || (p.button.isEmpty() && text.remove(spaces).startsWith(name));
    };
    // The first visible match decides, even if it is disabled; actions are looked at only when no
    // button matched.
    for (QAbstractButton *b : form->findChildren<QAbstractButton *>())
        if (b->isVisibleTo(form) && named(b, b->text()))
            return b->isEnabled();
    for (QAction *a : form->findChildren<QAction *>())
        if (named(a, a->text()))
            return a->isEnabled();
    return false;
}

// The link back, each button pressed once (only the one given when only >= 0), with what each
// press saved.
void Sweep::pressAll(QWidget *form, Run &r, int only)
{
    QPointer<QWidget> guard(form);
    for (int i = 0; i < m_row.presses.size(); ++i) {
        const Press &p = m_row.presses[i];
        // A skipped press still adds an empty entry to each list, so that index p in saved,
        // pressed and pressBoxes means m_row.presses[p] in every run.
        if (only >= 0 && i != only) {
            r.saved << QStringList();
            r.pressed << false;
            r.pressBoxes << 0;
            continue;
        }
        pass(platform::SqlConnection::ReconnectSpacingMs + 1000);
        const int before = int(m_sql.calls().size());
        const int boxesBefore = m_boxes.count();
        // Taken before the press, since the press itself may clear the member or close the window,
        // and the boxes are to be judged by the member who was there when it began.
        const QString member = memberOf(guard);
        QStringList saved;
        bool pressed = false;
        if (guard && guard->isVisible()) {
            QWidget *f = guard;
            // The state is only recorded for checkSilent(); the press is made even when no enabled
            // button was found, as for a press on a grid's cell.
            pressed = enabled(f, p);
            watched(f, [&] { p.press(f); });
        }
        r.pressed << pressed;
        r.pressBoxes << m_boxes.count() - boxesBefore;
        noteBoxes(r, member);
        const QList<SqlDouble::Call> calls = m_sql.calls();
        for (int i = before; i < calls.size(); ++i) {
            const QString text = plain(calls[i].sql);
            if (savesBy(text, p.saving.isEmpty() ? m_row.saving : p.saving))
                saved << text;
        }
        r.saved << saved;
        r.steps << p.name + (saved.isEmpty() ? QStringLiteral(" (nothing saved)") : QString());
    }
}

Sweep::Run Sweep::run(int last, const Fault *fault, int only)
{
    // The row's preparation is done once for the whole sweep, while the probes, parameters and
    // boxes below are reset for each run so that one run does not colour the next.
    if (!m_prepared && m_row.prepare)
        m_row.prepare(m_sql);
    m_prepared = true;
    Run r;
    ForgetProbes();
    Params->Clear();
    m_boxes.clear();
    QPointer<QWidget> guard;
    QWidget *form = nullptr;
    for (int n = 0; n <= last; ++n) {
        // The operator's steps are far enough apart for the reconnect spacing to have run out.
        pass(platform::SqlConnection::ReconnectSpacingMs + 1000);
        const bool faulted = fault && fault->step == n;
        // The screen before the last step is what a faulted step may fall back to. With last at 0
        // there is no form yet, so before and memberBefore stay empty.
        if (n == last) {
            r.before = screenOf(guard);
            r.memberBefore = memberOf(guard);
        }
        const bool down = faulted && fault->outage == Outage::LinkDown;
        if (faulted && !down)
            arm(*fault);
        doStep(n, form, r);
        guard = form;
        if (faulted && !down)
            disarm(*fault);
        if (down)
            r.linkStayedOpen = !bringLinkDown();
        r.screens << screenOf(guard);
        r.members << memberOf(guard);
        noteBoxes(r, r.members.last());
        r.steps << (n == 0 ? QStringLiteral("open") : m_steps[n - 1].name)
                + (down           ? QStringLiteral(" (then the link down)")
                        : faulted ? QStringLiteral(" (faulted)")
                                  : QString());
        // A step may close the form. The remaining steps are then not run, so stepTexts and
        // screens can be shorter than the list of steps.
        if (!guard)
            break;
    }
    r.after = r.screens.last();
    r.memberAfter = r.members.last();
    pressAll(guard, r, only);
    if (guard) {
        guard->hide();
        delete guard.data();
    }
    QTest::qWait(0);
    return r;
}

// What the typed boxes hold: a box computed from the operator's figure and a cleared member's
// zero shows one of them.
QStringList Sweep::typedOn(const QMap<QString, QString> &screen) const
{
    QStringList typed;
    // Each figure is taken as typed and with two decimals, so "12.5" gives "12.5" and "12.50". An
    // empty box or one holding no number gives "0.00" as its second form.
    for (const QString &key : m_row.typed)
        if (screen.contains(key))
            typed << screen.value(key) << QString::number(screen.value(key).toDouble(), 'f', 2);
    return typed;
}

// Whether a box shows something of the member: in the fault-free run of every step it changes
// where the member changes.
bool Sweep::ofTheMember(const QString &key) const
{
    // A box that changes while the member stays the same proves nothing either way; a single step
    // where both change is enough. IDs and times are masked first, so a running clock does not
    // count as the member's.
    for (int i = 1; i < m_full.screens.size(); ++i) {
        if (m_full.members[i] != m_full.members[i - 1]
            && WithoutIds(m_full.screens[i].value(key)) != WithoutIds(m_full.screens[i - 1].value(key)))
            return true;
    }
    return false;
}

QString Sweep::checkScreen(const Run &faulted, const Run &clean, int step) const
{
    QStringList keys = faulted.after.keys() + clean.after.keys() + faulted.before.keys();
    keys.removeDuplicates();
    const QStringList typed = typedOn(faulted.after);
    // Suppose a member's box shows 50.00 for A before the step and 80.00 for B without the fault.
    // Afterwards 50.00 with A and 80.00 with B both pass. 50.00 with B is reported, being A's
    // figure under B's name, and so is 0.00 with B; 0.00 passes once no member is on screen.
    for (const QString &key : std::as_const(keys)) {
        if (m_row.typed.contains(key))
            continue;
        const QString v = WithoutIds(faulted.after.value(key));
        const QString b = WithoutIds(faulted.before.value(key));
        const QString a = WithoutIds(clean.after.value(key));
        const bool named = key.startsWith(QLatin1Char('*'));
        // A key from the row's hook is compared even without digits; other boxes matter only if a
        // digit shows in at least one of the three screens.
        if (!named && !hasDigit(v) && !hasDigit(b) && !hasDigit(a))
            continue;
        // Nothing shown, or a box not yet filled, claims no figure.
        if ((v == a && v == b) || (!named && (v.isEmpty() || (zeroLike(v) && zeroLike(b)))))
            continue;
        const bool his = named || ofTheMember(key);
        if (v == b && step > 0 && (!his || faulted.memberAfter == faulted.memberBefore))
            continue;
        if (v == a && (!his || faulted.memberAfter == clean.memberAfter))
            continue;
        // A cleared member leaves his figures at 0 and what the operator typed.
        if (faulted.memberAfter.isEmpty() && !named && (zeroLike(v) || typed.contains(v)))
            continue;
        return QStringLiteral("%1 shows %2 for member %3; before the step %4 for %5, without the fault %6 for %7")
            .arg(key, shown(v), shown(faulted.memberAfter), shown(b), shown(faulted.memberBefore), shown(a),
                shown(clean.memberAfter));
    }
    return QString();
}

QString Sweep::checkBoxes(const Run &faulted, const Run &clean) const
{
    // "请先读卡！" is the right answer once no member is on screen (his new card's read failed).
    const auto counted = [](const Run &r) {
        QStringList boxes;
        for (int i = 0; i < r.boxes.size(); ++i)
            if (!(r.boxMembers[i].isEmpty() && r.boxes[i].contains(QStringLiteral("请先读卡！"))))
                boxes << r.boxes[i];
        return boxes;
    };
    const QStringList mine = counted(faulted);
    const QStringList theirs = counted(clean);
    for (const QString &text : missingTexts()) {
        // Only an excess over the fault-free run is reported, so a text that the row provokes
        // anyway, or one that the fault suppresses, does not count.
        if (countOf(mine, text) > countOf(theirs, text))
            return QStringLiteral("the box said 「%1」 for a read that failed").arg(text);
    }
    return QString();
}

QString Sweep::checkSaved(const Run &faulted, const Run &clean, bool sameStep) const
{
    // A faulted step that saved nothing passes. If it did save, it must have sent the same
    // statements in the same order as its twin, IDs and times aside. With sameStep false the twin
    // lacks this step, so nothing it saved can be accounted for.
    if (!faulted.stepSaved.isEmpty()) {
        QStringList mine;
        QStringList theirs;
        for (const QString &t : faulted.stepSaved)
            mine << WithoutIds(t, m_row.ids);
        for (const QString &t : clean.stepSaved)
            theirs << WithoutIds(t, m_row.ids);
        if (!sameStep || mine != theirs)
            return QStringLiteral("the faulted step sent\n  %1\nwithout the fault\n  %2")
                .arg(faulted.stepSaved.join(QStringLiteral("\n  ")),
                    sameStep ? clean.stepSaved.join(QStringLiteral("\n  ")) : QStringLiteral("(no such step)"));
    }
    for (int p = 0; p < faulted.saved.size(); ++p) {
        const QStringList &sent = faulted.saved[p];
        // A press that sent nothing is left to checkSilent(), which also knows whether the button
        // was enabled and whether a box was shown.
        if (sent.isEmpty())
            continue;
        QStringList mine;
        QStringList theirs;
        for (const QString &t : sent)
            mine << WithoutIds(t, m_row.ids);
        for (const QString &t : clean.saved.value(p))
            theirs << WithoutIds(t, m_row.ids);
        if (mine != theirs)
            return QStringLiteral("%1 sent\n  %2\nwithout the fault\n  %3")
                .arg(m_row.presses[p].name, sent.join(QStringLiteral("\n  ")),
                    clean.saved.value(p).join(QStringLiteral("\n  ")));
    }
    return QString();
}

QString Sweep::checkSilent(const Run &faulted, const Run &clean) const
{
    for (int p = 0; p < faulted.saved.size(); ++p) {
        // A press is silent only if its twin saved, its button was enabled, it sent nothing that
        // saves and no box came up. A disabled button or a message is a sufficient answer to the
        // operator.
        if (clean.saved.value(p).isEmpty() || !faulted.pressed.value(p) || !faulted.saved[p].isEmpty()
            || faulted.pressBoxes.value(p) > 0)
            continue;
        return QStringLiteral("%1, enabled once the link was back, sent nothing that saves and showed no box; "
                              "without the fault it sent\n  %2")
            .arg(m_row.presses[p].name, clean.saved[p].join(QStringLiteral("\n  ")));
    }
    return QString();
}

QStringList Sweep::pressesSavingNothing()
{
    // The twins a fault is compared with: the row's steps up to each one, then the presses.
    const int steps = int(m_row.steps.size());
    QStringList none;
    for (int p = 0; p < m_row.presses.size(); ++p) {
        bool saves = false;
        // The search starts from the full list of steps and works back, ending at the first point
        // where the press saves. A press is returned only if it saved at none of them, meaning
        // that no comparison could ever notice it failing.
        for (int k = steps; k >= (m_row.faultOpening ? 0 : 1) && !saves; --k) {
            if (!m_clean.contains(k))
                m_clean.insert(k, run(k, nullptr));
            // An earlier press may have closed the window, or left it so that this one does nothing.
            saves = !m_clean[k].saved.value(p).isEmpty() || !run(k, nullptr, p).saved.value(p).isEmpty();
        }
        if (!saves)
            none << m_row.presses[p].name;
    }
    return none;
}

QStringList Sweep::savedOf(const Run &r) const
{
    QStringList saved;
    // Statements come out in the order of the steps and then of the presses, each judged by its
    // own saving pattern or else the row's.
    for (int n = 0; n < r.stepTexts.size(); ++n)
        for (const QString &text : r.stepTexts[n])
            if (savesBy(text, n == 0 || m_stepSaving.value(n - 1).isEmpty() ? m_row.saving : m_stepSaving[n - 1]))
                saved << text;
    for (const QStringList &press : r.saved)
        saved << press;
    return saved;
}

QStringList Sweep::savedWithoutFault() const
{
    return savedOf(m_full);
}

QStringList Sweep::savedWithFault(const Fault &fault)
{
    // Unlike check(), which stops at the faulted step, this goes on through the remaining steps
    // with the fault lifted.
    return savedOf(run(int(m_steps.size()), &fault));
}

bool Sweep::check(const Fault &fault, QString *report)
{
    const int k = fault.step;
    // Both twins are cached up front, the run up to this step and the one before it, so that
    // m_clean[k - 1] has an entry wherever noTrace is true. The opening has no predecessor.
    for (int n : {k, k - 1}) {
        if (n >= 0 && !m_clean.contains(n))
            m_clean.insert(n, run(n, nullptr));
    }
    // An unchanged count of resets after the run means that the relay never met the marker, so
    // there is no fault to judge.
    const int resets = m_link.relay().resets();
    const Run faulted = run(k, &fault);
    if (fault.outage == Outage::AnswerLost && m_link.relay().resets() == resets)
        return true; // the read was not made this time: nothing lost
    const Run &clean = m_clean[k];
    // A step that left no trace (its member as before) is answered by the run without it; a
    // step done before the link went down ran as it does without the fault.
    const bool noTrace = k > 0 && fault.outage != Outage::LinkDown && faulted.memberAfter == faulted.memberBefore;
    // The checks run in this order and the first breach is the one reported. checkScreen() needs
    // no second twin, because it already accepts the screen from before the step.
    QString broken = faulted.linkStayedOpen ? QStringLiteral("the connection never read closed") : QString();
    if (broken.isEmpty())
        broken = checkScreen(faulted, clean, k);
    if (broken.isEmpty()) {
        broken = checkBoxes(faulted, clean);
        if (!broken.isEmpty() && noTrace && checkBoxes(faulted, m_clean[k - 1]).isEmpty())
            broken.clear();
    }
    if (broken.isEmpty()) {
        broken = checkSaved(faulted, clean, true);
        if (!broken.isEmpty() && noTrace && checkSaved(faulted, m_clean[k - 1], false).isEmpty())
            broken.clear();
    }
    if (broken.isEmpty()) {
        broken = checkSilent(faulted, clean);
        if (!broken.isEmpty() && noTrace && checkSilent(faulted, m_clean[k - 1]).isEmpty())
            broken.clear();
    }
    if (broken.isEmpty())
        return true;
    QStringList boxes;
    // The last four boxes are enough for the report: with six recorded it starts at index 2, and
    // with fewer than four at 0.
    for (const QString &b : faulted.boxes.mid(std::max<qsizetype>(0, faulted.boxes.size() - 4)))
        boxes << QStringLiteral("「%1」").arg(b.left(60));
    *report = QStringLiteral("%1, %2, %3: %4\n  steps: %5 (member %7 before the faulted step, %8 after)\n  boxes: %6")
                  .arg(m_row.name, m_link.route() == Route::Tds ? QStringLiteral("direct") : QStringLiteral("server"),
                      fault.describe(m_steps), broken, faulted.steps.join(QStringLiteral(", ")),
                      boxes.join(QLatin1Char(' ')), shown(faulted.memberBefore), shown(faulted.memberAfter));
    return false;
}

} // namespace outage_sweep
