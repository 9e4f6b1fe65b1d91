/*
 * Replays a window's actions while the answer to one chosen select is held back, and checks that
 * the user sees one box with a fitting text. clean() must run first: it records the selects and
 * boxes of a fault-free pass, from which holds() lists the selects to hold, and check() replays
 * the actions up to the held one and compares the boxes. Step 0 is the opening and step n the
 * row's action n - 1, an index that the texts, boxes and selects share. PressEveryButton() is a
 * separate survey of what each button sends.
 */
#include "tests/support/TimeoutSweep.h"

#include "foundation/AppVar.h"
#include "foundation/BaseFormStyle.h"
#include "foundation/DBPackage.h"
#include "foundation/DBProbe.h"
#include "foundation/LinkState.h"
#include "platform/FormRegistry.h"
#include "tests/support/OutageSweep.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace timeout_sweep {

namespace {

const QString kNoCount = QStringLiteral("set nocount on ");

// Removes the prefix so that texts compare alike with or without it.
QString plain(const QString &sql)
{
    return sql.startsWith(kNoCount) ? sql.mid(kNoCount.size()) : sql;
}

// The texts of the calls made since before, without the leading "set nocount on ".
QStringList sentSince(const SqlDouble &sql, qsizetype before)
{
    QStringList texts;
    const QList<SqlDouble::Call> &calls = sql.calls();
    for (qsizetype i = before; i < calls.size(); ++i)
        texts << plain(calls[i].sql);
    return texts;
}

// Runs what; each modal window that shows meanwhile is handed to onModal (rejected when unset).
void answeringModals(QWidget *form, const std::function<void(QWidget *)> &onModal, const std::function<void()> &what)
{
    // The timer keeps firing in any event loop that answering a window starts; the flag stops a
    // second answer to the same window.
    bool inModal = false;
    QTimer poll;
    // Interval 0 fires on each pass of the event loop, including the nested loop of a dialog's
    // exec(). That is how a dialog gets answered while what() is still blocked in it.
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // A button's menu is left unchosen.
        if (QWidget *popup = QApplication::activePopupWidget(); popup && !inModal) {
            popup->close();
            return;
        }
        QWidget *modal = QApplication::activeModalWidget();
        // The form under test may be modal itself and must stay open.
        if (inModal || !modal || modal == form || !modal->isVisible())
            return;
        inModal = true;
        if (onModal) {
            onModal(modal);
        } else if (auto *dialog = qobject_cast<QDialog *>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
        inModal = false;
    });
    poll.start();
    what();
    QTest::qWait(0);
    poll.stop();
}

void release(QPointer<QWidget> &form)
{
    // The pointer is null when the window has already deleted itself.
    if (!form)
        return;
    form->hide();
    delete form.data();
    QTest::qWait(0);
}

const char *holdName(Hold hold, Route route)
{
    if (hold == Hold::UntilCancel)
        return "held until the cancel";
    return route == Route::Tds ? "the direct host quiet" : "the application server's host quiet";
}

} // namespace

QString Held::describe(const Row &row) const
{
    // Actions count from 1 here because 0 is the opening.
    const QString where = action == 0 ? QStringLiteral("the opening") : row.actions.value(action - 1).name;
    return QStringLiteral("%1 in %2 (%3)").arg(select.left(140), where, QLatin1String(list ? "its list" : "a read"));
}

QStringList SelectsOf(const QStringList &texts)
{
    // Matches bare switches such as "set nocount on", which are no selects.
    static const QRegularExpression option(
        QStringLiteral("^\\s*set\\s+\\w+\\s+(on|off)\\s*$"), QRegularExpression::CaseInsensitiveOption);
    QStringList selects;
    for (const QString &t : outage_sweep::ReadsOf(texts))
        if (!option.match(t).hasMatch())
            selects << t;
    return selects;
}

// The text is escaped first, so the masks are looked for in their escaped form. Each becomes a
// wildcard that cannot cross a quote, so another run's id or time matches; the anchors keep longer
// statements out.
QString PatternOf(const QString &text)
{
    QString pattern = QRegularExpression::escape(outage_sweep::WithoutIds(text));
    for (const QString &masked : {QStringLiteral("<ID>"), QStringLiteral("<TIME>")})
        pattern.replace(QRegularExpression::escape(masked), QStringLiteral("[^']*?"));
    return QStringLiteral("^") + pattern + QStringLiteral("$");
}

// Returns an opener that can run many times. It holds its own copy of the list and inserts the
// parameters at each call, because run() clears Params first. The keys are bare pointers, so they
// must outlive it, as string literals do.
std::function<QWidget *()> Opened(const char *className, const QList<QPair<const char *, QVariant>> &params)
{
    return [=]() -> QWidget * {
        for (const auto &[key, value] : params)
            Params->Insert(QLatin1String(key), value);
        QString error;
        QWidget *w = platform::CreateFormByName(QLatin1String(className), nullptr, &error);
        if (!w)
            return nullptr;
        if (auto *form = qobject_cast<TfrmBaseFormStyle *>(w))
            form->setReleasedByCaller(true);
        w->show();
        QApplication::setActiveWindow(w);
        QTest::qWait(0);
        return w;
    };
}

// A window without such a button is left alone, and click() does nothing on a disabled one.
std::function<void(QWidget *)> Clicking(const char *button)
{
    return [=](QWidget *f) {
        if (auto *b = f->findChild<QAbstractButton *>(QLatin1String(button)))
            b->click();
    };
}

// The first entry, with an empty name, holds the selects of the opening; each button pressed adds
// one more.
QList<QPair<QString, QStringList>> PressEveryButton(const std::function<QWidget *()> &open, SqlDouble &sql)
{
    QList<QPair<QString, QStringList>> sent;
    ForgetProbes();
    Params->Clear();
    qsizetype before = sql.calls().size();
    QPointer<QWidget> form;
    answeringModals(nullptr, {}, [&] { form = open(); });
    sent.append({QString(), SelectsOf(sentSince(sql, before))});
    if (!form)
        return sent;
    // The buttons that leave the window go last: the others are pressed while it is open.
    static const QRegularExpression leaving(
        QStringLiteral("close|exit|cancel|quit|退出|关闭|取消|返回"), QRegularExpression::CaseInsensitiveOption);
    // Names are kept rather than pointers, as a press may delete or rebuild buttons. Buttons
    // without a name are skipped, and a repeated name counts once.
    QStringList names;
    QStringList last;
    for (QAbstractButton *b : form->findChildren<QAbstractButton *>()) {
        if (b->objectName().isEmpty() || names.contains(b->objectName()) || last.contains(b->objectName()))
            continue;
        if (leaving.match(b->objectName()).hasMatch() || leaving.match(b->text()).hasMatch())
            last << b->objectName();
        else
            names << b->objectName();
    }
    for (const QString &name : names + last) {
        if (!form || !form->isVisible())
            break;
        auto *b = form->findChild<QAbstractButton *>(name);
        // Read just before the press, since earlier presses can hide or disable a button.
        if (!b || !b->isVisibleTo(form) || !b->isEnabled())
            continue;
        before = sql.calls().size();
        answeringModals(form, {}, [&] { b->click(); });
        sent.append({name, SelectsOf(sentSince(sql, before))});
    }
    release(form);
    return sent;
}

// An unset variable, or one that is not a number, gives the fixed seed.
quint32 SeedOr(quint32 fixed)
{
    bool ok = false;
    const quint32 seed = qEnvironmentVariable("TIMEOUT_SWEEP_SEED").toUInt(&ok);
    return ok ? seed : fixed;
}

bool WholeSweep()
{
    return qEnvironmentVariableIsSet("TIMEOUT_SWEEP_ALL");
}

Sweep::Sweep(const Row &row, SqlDouble &sql, RelayedConnection &link, MessageRecorder &boxes)
    : m_row(row)
    , m_sql(sql)
    , m_link(link)
    , m_boxes(boxes)
{
    // The reconnect spacing runs on the sweep's clock: each run begins a reconnect away.
    SQLConn->setMsClock([this] { return m_nowMs; });
}

// The clock function captures this object, so it must be taken out before the object goes.
Sweep::~Sweep()
{
    if (SQLConn)
        SQLConn->setMsClock({});
}

QString Sweep::actionName(int n) const
{
    return n == 0 ? QStringLiteral("the opening") : m_row.actions[n - 1].name;
}

QString Sweep::listOf(int n) const
{
    return n == 0 ? m_row.openingList : m_row.actions[n - 1].list;
}

void Sweep::watched(QWidget *form, const std::function<void()> &what)
{
    answeringModals(form, m_onModal, what);
}

// Appends one entry to r.texts and one to r.boxes, even when nothing was sent or shown, so that
// the index stays the action's number.
void Sweep::doAction(int n, QWidget *&form, Run &r)
{
    const qsizetype before = m_sql.calls().size();
    const int shown = m_boxes.count();
    watched(form, [&] {
        if (n == 0)
            form = m_row.open();
        else if (form)
            m_row.actions[n - 1].run(form);
    });
    r.texts << sentSince(m_sql, before);
    QStringList boxes;
    for (int i = shown; i < m_boxes.count(); ++i)
        boxes << m_boxes.messages()[i].text;
    r.boxes << boxes;
}

// Sets up the fault for the next action: a rule in the SQL double that holds one matching call, or
// a relay that holds answers once the marker has passed. False means there is no marker to wait
// for; the action then runs without a fault.
bool Sweep::arm(const Held &held)
{
    if (held.hold == Hold::UntilCancel) {
        m_heldPattern = PatternOf(held.select);
        m_sql.onPattern(m_heldPattern).heldUntilCancel().times(1);
        return true;
    }
    const QByteArray marker = outage_sweep::MarkerOf(held.select);
    if (marker.isEmpty())
        return false;
    m_link.relay().holdAnswersAfter(marker);
    return true;
}

void Sweep::disarm(const Held &held, Run &r)
{
    if (held.hold == Hold::UntilCancel) {
        // Met when the held text was sent; a rule not met is used up here, so that no later run
        // meets it.
        const QRegularExpression pattern(m_heldPattern);
        // The last entry belongs to the held action, because disarm() follows its doAction()
        // directly.
        for (const QString &t : r.texts.last())
            r.met = r.met || pattern.match(t).hasMatch();
        if (!r.met) {
            SqlDouble::Shared shared = m_sql.shared();
            for (SqlDouble::Rule &rule : *shared.rules)
                if (rule.isPattern && rule.pattern.pattern() == m_heldPattern && rule.held)
                    rule.remaining = 0;
        }
        return;
    }
    // Asked before the relay is released, while it still shows whether the marker was met.
    r.met = m_link.relay().holding();
    m_link.relay().answerAgain();
    m_link.relay().disarm();
}

// Runs the opening and the actions up to last, with the fault armed around the held one alone. The
// row's preparation happens once per sweep, while probes, parameters and boxes are cleared for
// each run.
Sweep::Run Sweep::run(int last, const Held *held)
{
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
        // The operator's actions are far enough apart for the reconnect spacing to have run out.
        pass(platform::SqlConnection::ReconnectSpacingMs + 1000);
        const bool holding = held && held->action == n && arm(*held);
        doAction(n, form, r);
        guard = form;
        if (holding)
            disarm(*held, r);
        // Without a window the rest is skipped, so texts has fewer than last + 1 entries; clean()
        // and check() judge by that count.
        if (!guard)
            break;
    }
    release(guard);
    // The link back before the next run, and the loss forgotten with it.
    pass(platform::SqlConnection::ReconnectSpacingMs + 1000);
    return r;
}

// Returns an empty string on success, otherwise the reason. It also fills m_clean and m_selects,
// which holds() and check() read.
QString Sweep::clean()
{
    m_clean = run(int(m_row.actions.size()), nullptr);
    m_selects.clear();
    QStringList silent;
    for (int n = 0; n < m_clean.texts.size(); ++n) {
        m_selects << SelectsOf(m_clean.texts[n]);
        if (n > 0 && m_selects.last().isEmpty() && m_row.everyActionSelects)
            silent << m_row.actions[n - 1].name;
    }
    if (m_clean.texts.size() < m_row.actions.size() + 1)
        return QStringLiteral("%1: the window did not open").arg(m_row.name);
    if (!silent.isEmpty())
        return QStringLiteral("%1: no select sent by %2").arg(m_row.name, silent.join(QStringLiteral(", ")));
    if (qEnvironmentVariableIsSet("TIMEOUT_SWEEP_PRINT"))
        for (int n = 0; n < m_selects.size(); ++n)
            qInfo().noquote() << m_row.name << "/" << actionName(n) << ":" << m_selects[n]
                              << "boxes:" << m_clean.boxes[n];
    return QString();
}

// On the direct route each select gives two holds, otherwise one: three selects make six holds or
// three.
QList<Held> Sweep::holds() const
{
    QList<Held> all;
    for (int n = m_row.holdOpening ? 0 : 1; n < m_selects.size(); ++n) {
        const QRegularExpression list(listOf(n));
        for (const QString &select : m_selects[n]) {
            // An empty pattern would match any select, so an action without a list is ruled out
            // first.
            const bool isList = !listOf(n).isEmpty() && list.match(select).hasMatch();
            if (m_link.route() == Route::Tds)
                all.append({n, select, Hold::UntilCancel, isList});
            all.append({n, select, Hold::QuietHost, isList});
        }
    }
    return all;
}

bool Sweep::check(const Held &held, QString *report)
{
    const Run r = run(held.action, &held);
    const QString where
        = QStringLiteral("%1, %2, %3")
              .arg(m_row.name, QLatin1String(holdName(held.hold, m_link.route())), held.describe(m_row));
    if (!r.met) {
        // The select was not sent again the same way (a stretch of its text met earlier, a
        // reply that another held select decided): the hold says nothing of it.
        if (qEnvironmentVariableIsSet("TIMEOUT_SWEEP_PRINT"))
            qInfo().noquote() << where << ": not met";
        return true;
    }
    if (r.texts.size() <= held.action) {
        *report = where + QStringLiteral(": the window did not open");
        return false;
    }
    // The boxes the held action showed beyond those of the fault-free action.
    QStringList extra = r.boxes[held.action];
    // removeOne() takes one copy per clean box: if the clean run showed a text once and this run
    // twice, one stays as extra.
    for (const QString &box : m_clean.boxes.value(held.action))
        extra.removeOne(box);
    const QString notice = QueryTimeoutNotice::text(SQLConn->commandTimeout());
    const QString own = TimedOutSelectText(SQLConn->commandTimeout());
    const QString lost = LinkDownText(SQLConn);
    // Exactly one extra box is right. It must be one of the two time-out texts; the lost-link text
    // passes as well when the host was quiet and the select is not a list.
    QString broken;
    if (extra.isEmpty()) {
        broken = QStringLiteral("no box");
    } else if (extra.size() > 1) {
        broken = QStringLiteral("%1 boxes").arg(extra.size());
    } else if (held.list && extra.first() != notice && extra.first() != own) {
        broken = QStringLiteral("a box that names no time-out for a list");
    } else if (extra.first() != notice && extra.first() != own
        && !(held.hold == Hold::QuietHost && extra.first() == lost)) {
        broken = held.hold == Hold::UntilCancel && extra.first() == lost
            ? QStringLiteral("the lost-link text while the server answers")
            : QStringLiteral("a box that names no time-out");
    }
    if (broken.isEmpty())
        return true;
    QStringList shown;
    for (const QString &b : r.boxes[held.action])
        shown << QStringLiteral("「%1」").arg(b.left(70));
    *report = QStringLiteral("%1: %2\n  boxes: %3")
                  .arg(where, broken, shown.isEmpty() ? QStringLiteral("none") : shown.join(QLatin1Char(' ')));
    return false;
}

} // namespace timeout_sweep
