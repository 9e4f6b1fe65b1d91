// A seeded walk of the operator through the stored-value charge and the sale, each shown as
// pages of the signed-in main window as their menu rows open them: the saving button (确定,
// 结账) pressed with its answer lost (the server booked it, the window was told it failed)
// or not, the member read again, a page closed, the program closed (the close box, 退出) and
// the user switched (切换用户), every close question answered OK or Cancel at random. After
// each step the walk checks that the server holds each operation the operator meant at most
// once, that no page whose window keeps a bill closed and the program did not close without
// that window's close question, and that Cancel left every page open and the operator
// signed in.
//
// CI runs fixed seeds. By hand: KEPT_WALK_SEED=<n> KEPT_WALK_STEPS=<n>; a failing walk prints
// its seed, the rule and every step. KEPT_WALK_PRINT=1 prints the steps of a walk that
// passed; KEPT_WALK_PAGES=1 adds the pages open after each step.
#include "controls/NumberEdit.h"
#include "members/F_Charge.h"
#include "members/MembersForms.h"
#include "sales/F_Sale.h"
#include "sales/SalesForms.h"
#include "tests/members/MemberRows.h"
#include "tests/support/CheckoutAtOnce.h"
#include "tests/support/CounterFixture.h"
#include "tests/support/KeptWalk.h"
#include "tests/support/MenuSql.h"
#include "tests/support/SaleFixture.h"
#include "tests/support/SignedInMain.h"
#include "tests/support/TypeText.h"

#include <QAction>
#include <QDebug>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>

#include <random>

using platform::FieldType;
using platform::MessageButton;

namespace kept_page_walk {

const QString Question = QStringLiteral("未能确认是否已保存，关闭窗口后将无法核对");

// A counter window the walk opens as a page: its saving button, the saving call it sends,
// the view it looks a kept bill up in, and how the operator fills it and reads a member.
struct Counter
{
    const char *className;
    QString saving;
    QString lookUp;
    std::function<void(QWidget *)> fillAndSave;
    std::function<void(QWidget *)> readMember;
};

const Counter Charge {"TfrmF_Charge", QStringLiteral("exec PRO_SAVECHARGEAMT "),
    QStringLiteral("select * from VIW_PRINT_CHARGE where ID="),
    [](QWidget *f) {
        auto *charge = static_cast<TfrmF_Charge *>(f);
        charge->edtActualAmt->setFocus();
        charge->edtActualAmt->selectAll();
        TypeText(charge->edtActualAmt, QStringLiteral("100"));
        charge->btnOK->click();
    },
    [](QWidget *f) { static_cast<TfrmF_Charge *>(f)->btnReadCard->click(); }};

const Counter Sale {"TfrmF_Sale", QStringLiteral("exec PRO_SAVECOSTGOODSAMT "),
    QStringLiteral("select * from VIW_PRINT_GOODSCOST where ID="),
    [](QWidget *f) {
        auto *sale = static_cast<TfrmF_Sale *>(f);
        sale->edtBarcode->setText(QStringLiteral("G1"));
        QTest::keyClick(sale->edtBarcode, Qt::Key_Return);
        sale->btnJieZhang->click();
    },
    [](QWidget *f) {
        auto *sale = static_cast<TfrmF_Sale *>(f);
        sale->edtClient->setText(QStringLiteral("8001"));
        QTest::keyClick(sale->edtClient, Qt::Key_Return);
    }};

struct Row
{
    const char *action;
    const Counter *counter;
};
const Row Rows[] = {{"btnCHARGEA", &Charge}, {"btnCHARGEB", &Charge}, {"btnSALEA", &Sale}, {"btnSALEB", &Sale}};

// The bill a saving text books: its first time-ordered ID.
QString billOf(const QString &text)
{
    static const QRegularExpression id(
        QStringLiteral("'([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})'"));
    const QString ordered = id.match(text).captured(1);
    if (!ordered.isEmpty())
        return ordered;
    static const QRegularExpression first(QStringLiteral("^exec \\w+ '([^']+)'"));
    return first.match(text).captured(1);
}

class KeptBillPageWalk : public SignedInMain
{
protected:
    void SetUp() override
    {
        SignedInMain::SetUp();
        RegisterMembersForms();
        RegisterSalesForms();
        for (const char *form : {"TfrmF_CostCash_Sale", "TfrmF_CardInput", "TfrmF_CalcSum", "TfrmF_ReLogin"})
            forms.add(QString::fromLatin1(form));
        forms.whileOpen(QStringLiteral("TfrmF_CostCash_Sale"), [] { CompleteCheckoutAtOnce(false); });
        forms.whileOpen(QStringLiteral("TfrmF_CardInput"),
            [] { Params->Insert(QStringLiteral("T_L_CLIENT_ID"), QStringLiteral("C1")); });
        sql.on(MenuSql).rows(MenuFields,
            {{"MEMBERS", "会员", 1, "", 1, "", "", "", 1},
                {"CHARGEA", "充值A", 2, "MEMBERS", 2, "MDILIST", "TfrmF_Charge", "A", 0},
                {"CHARGEB", "充值B", 2, "MEMBERS", 3, "MDILIST", "TfrmF_Charge", "B", 0},
                {"SALEA", "销售A", 2, "MEMBERS", 4, "MDILIST", "TfrmF_Sale", "A", 0},
                {"SALEB", "销售B", 2, "MEMBERS", 5, "MDILIST", "TfrmF_Sale", "B", 0}});
        CounterFixture::Load(sql);
        sql.on(QStringLiteral("EXEC PRO_CHECKCARDID 'C1','CHARGE'"))
            .rows({{"MSG", FieldType::WideString}}, {{QString()}});
    }
    void TearDown() override
    {
        boxes.answerWith({});
        SignedInMain::TearDown();
    }

    QTabWidget *pages() const { return main->findChild<QTabWidget *>(QStringLiteral("pgcMain")); }
    QStringList pageNames() const
    {
        QStringList names;
        for (int i = 0; i < pages()->count(); ++i)
            names << pages()->widget(i)->objectName();
        return names;
    }
    // The counter window shown on the page; null once it closed.
    QWidget *formOn(const QString &page) const
    {
        for (int i = 0; i < pages()->count(); ++i) {
            if (pages()->widget(i)->objectName() != page)
                continue;
            for (const Row &row : Rows) {
                if (QWidget *form = pages()->widget(i)->findChild<QWidget *>(QLatin1String(row.counter->className)))
                    return form;
                for (QWidget *w : pages()->widget(i)->findChildren<QWidget *>()) {
                    if (w->inherits(row.counter->className))
                        return w;
                }
            }
        }
        return nullptr;
    }
    // Signs in (the catalogue the sale reads comes with the connection).
    void signIn()
    {
        start();
        SaleFixture::Prepare();
    }
    void showPage(const QString &page)
    {
        for (int i = 0; i < pages()->count(); ++i) {
            if (pages()->widget(i)->objectName() == page)
                pages()->setCurrentIndex(i);
        }
    }
    void trigger(const QString &action)
    {
        if (QAction *item = main->findChild<QAction *>(action))
            item->trigger();
        QTest::qWait(0);
    }

    // One walk; false with the seed, the broken rule and every step in report.
    bool walk(quint32 seed, int steps, QString *report);
    // Closes the program as a forced exit and opens it signed in again.
    void restart();

private:
    struct Page
    {
        const Counter *counter = nullptr;
        int intent = 0; // the charge the operator meant by his last press
        bool kept = false; // its last charge's outcome not shown
    };

    QString step();
    QString openPage();
    QString press(const QString &page);
    QString readCard(const QString &page);
    QString closePage(const QString &page);
    QString leave(const char *how);
    QString switchUser(const char *how);
    void settleCalls(int from, const QString &page, bool lost);
    void closedItself(const QString &page, QString *what);
    int asked(int from) const;
    bool cancelled() const { return m_answers.contains(QStringLiteral("Cancel")); }
    void broke(const QString &rule)
    {
        if (m_broken.isEmpty())
            m_broken = rule;
    }

    std::mt19937 m_random;
    QMap<QString, Page> m_pages; // by page name, the pages that hold a charge
    QMap<QString, int> m_bookedBills;
    QMap<int, int> m_bookedPerIntent;
    int m_intents = 0;
    QStringList m_answers; // the answers to the close questions of the current step
    QString m_broken;
};

bool KeptBillPageWalk::walk(quint32 seed, int steps, QString *report)
{
    m_random.seed(seed);
    boxes.answerWith([this](const platform::MessageRequest &request) {
        if (!request.text.contains(Question))
            return MessageButton::Ok;
        const bool ok = m_random() % 3 != 0;
        m_answers << (ok ? QStringLiteral("OK") : QStringLiteral("Cancel"));
        return ok ? MessageButton::Ok : MessageButton::Cancel;
    });
    QStringList done;
    for (int n = 1; n <= steps && m_broken.isEmpty(); ++n) {
        m_answers.clear();
        QString what = step();
        if (!m_answers.isEmpty())
            what += QStringLiteral("; answered ") + m_answers.join(QStringLiteral(", "));
        if (qEnvironmentVariableIsSet("KEPT_WALK_PAGES")) {
            QStringList shown;
            for (const QString &name : pageNames())
                shown << name
                        + (name == QLatin1String("tabMain") || formOn(name) ? QString() : QStringLiteral("(empty)"));
            what += QStringLiteral(" [") + shown.join(QLatin1Char(' ')) + QLatin1Char(']');
        }
        done << QStringLiteral("%1. %2").arg(n).arg(what);
    }
    if (m_broken.isEmpty()) {
        if (qEnvironmentVariableIsSet("KEPT_WALK_PRINT"))
            qInfo().noquote() << "seed" << seed << '\n' << done.join(QLatin1Char('\n'));
        return true;
    }
    *report = QStringLiteral("seed %1: %2\nsteps:\n%3").arg(seed).arg(m_broken, done.join(QLatin1Char('\n')));
    return false;
}

QString KeptBillPageWalk::step()
{
    const QStringList open = m_pages.keys();
    const int choice = int(m_random() % 20);
    if (open.isEmpty() || (choice < 3 && open.size() < 3))
        return openPage();
    const QString page = open[int(m_random() % open.size())];
    if (choice < 11)
        return press(page);
    if (choice < 13)
        return readCard(page);
    if (choice < 16)
        return closePage(page);
    if (choice < 18)
        return leave(m_random() % 2 ? "btnExit1" : nullptr);
    return switchUser(m_random() % 2 ? "btnChangeUser" : "btnReLogin");
}

QString KeptBillPageWalk::openPage()
{
    const QStringList before = pageNames();
    const int first = int(m_random() % std::size(Rows));
    for (int i = 0; i < int(std::size(Rows)); ++i) {
        const Row &row = Rows[(first + i) % std::size(Rows)];
        Params->Insert(QStringLiteral("ChargeClientID"), QStringLiteral("C1"));
        trigger(QString::fromLatin1(row.action));
        const QStringList now = pageNames();
        if (now.size() == before.size() + 1) {
            const QString page = pages()->currentWidget()->objectName();
            m_pages.insert(page, {row.counter});
            return QStringLiteral("open %1 as page %2").arg(QLatin1String(row.action + 3), page);
        }
    }
    return QStringLiteral("no row opened a page");
}

QString KeptBillPageWalk::press(const QString &page)
{
    QWidget *form = formOn(page);
    if (!form) {
        broke(QStringLiteral("page %1 is gone without being closed").arg(page));
        return QStringLiteral("save on %1").arg(page);
    }
    const Counter &counter = *m_pages[page].counter;
    SqlDouble::Rule *loss = nullptr;
    if (m_random() % 2 == 0) {
        sql.onPattern(QLatin1Char('^') + counter.saving).error(QStringLiteral("连接已断开")).times(1);
        loss = &sql.shared().rules->back();
    }
    const int from = int(sql.calls().size());
    showPage(page);
    counter.fillAndSave(form);
    QTest::qWait(0);
    // A loss the press did not reach (the window sent no charge) is taken back.
    const bool lost = loss && loss->remaining == 0;
    if (loss && loss->remaining > 0)
        loss->times(0);
    settleCalls(from, page, lost);
    QString what = QStringLiteral("save on %1%2").arg(page, lost ? QStringLiteral(" (its answer lost)") : QString());
    closedItself(page, &what);
    return what;
}

// Every saving call the server received books its bill; the look-up then finds it.
void KeptBillPageWalk::settleCalls(int from, const QString &page, bool lost)
{
    Page &p = m_pages[page];
    bool saved = false;
    bool looked = false;
    const QList<SqlDouble::Call> &calls = sql.calls();
    for (int i = from; i < calls.size(); ++i) {
        const QString text = calls[i].sql;
        if (text.contains(p.counter->lookUp))
            looked = true;
        if (!text.contains(p.counter->saving))
            continue;
        const QString bill = billOf(text.mid(text.indexOf(p.counter->saving)));
        if (!p.kept || p.intent == 0)
            p.intent = ++m_intents;
        if (++m_bookedBills[bill] > 1)
            broke(QStringLiteral("bill %1 booked twice").arg(bill));
        if (++m_bookedPerIntent[p.intent] > 1)
            broke(QStringLiteral("the charge meant on page %1 booked twice (the second as %2)").arg(page, bill));
        sql.on(p.counter->lookUp + QLatin1Char('\'') + bill + QLatin1Char('\''))
            .rows({{"ID", FieldType::String}}, {{bill}});
        saved = true;
        p.kept = lost;
    }
    if (looked && !saved)
        p.kept = false;
    if (!p.kept && !saved && looked)
        p.intent = 0;
    if (saved && !lost)
        p.intent = 0;
}

// A charge shown as booked ends its window; one whose outcome is not known keeps it.
void KeptBillPageWalk::closedItself(const QString &page, QString *what)
{
    if (formOn(page))
        return;
    if (m_pages[page].kept)
        broke(QStringLiteral("page %1 closed itself while its window kept a bill").arg(page));
    m_pages.remove(page);
    *what += QStringLiteral(", its window closes");
    // The window's page stays behind empty, and its menu row then opens nothing:
    // the operator closes that page by hand.
    if (pageNames().contains(page)) {
        showPage(page);
        main->ClosePage();
        QTest::qWait(0);
        *what += pageNames().contains(page) ? QStringLiteral(", its empty page will not close")
                                            : QStringLiteral(", its empty page closed by hand");
    }
}

QString KeptBillPageWalk::readCard(const QString &page)
{
    QWidget *form = formOn(page);
    if (!form)
        return QStringLiteral("read C1 on %1 (gone)").arg(page);
    const int from = int(sql.calls().size());
    showPage(page);
    m_pages[page].counter->readMember(form);
    QTest::qWait(0);
    settleCalls(from, page, false);
    QString what = QStringLiteral("read C1 on %1").arg(page);
    closedItself(page, &what);
    return what;
}

int KeptBillPageWalk::asked(int from) const
{
    int n = 0;
    for (int i = from; i < boxes.count(); ++i)
        n += boxes.messages()[i].text.contains(Question);
    return n;
}

QString KeptBillPageWalk::closePage(const QString &page)
{
    const int from = boxes.count();
    const bool kept = m_pages[page].kept;
    showPage(page);
    main->ClosePage();
    QTest::qWait(0);
    const bool closed = !pageNames().contains(page);
    if (closed && kept && asked(from) == 0)
        broke(QStringLiteral("page %1 closed while its window kept a bill, without the close question").arg(page));
    if (closed && cancelled())
        broke(QStringLiteral("Cancel on the close question, yet page %1 closed").arg(page));
    if (closed)
        m_pages.remove(page);
    return QStringLiteral("close page %1%2").arg(page, closed ? QString() : QStringLiteral(", it stays"));
}

QString KeptBillPageWalk::leave(const char *how)
{
    const int from = boxes.count();
    const QStringList before = pageNames();
    int kept = 0;
    for (const Page &p : m_pages)
        kept += p.kept;
    if (how)
        trigger(QString::fromLatin1(how));
    else
        main->close();
    QTest::qWait(0);
    const bool closed = !main || !main->isVisible();
    const QString what
        = QStringLiteral("close the program by %1").arg(how ? QLatin1String(how + 3) : QLatin1String("the close box"));
    if (closed && asked(from) < kept)
        broke(QStringLiteral("the program closed with %1 windows keeping a bill after %2 close questions")
                  .arg(kept)
                  .arg(asked(from)));
    if (cancelled() && (closed || pageNames() != before))
        broke(QStringLiteral("Cancel on a close question, yet the program or a page closed"));
    if (!closed)
        return what + QStringLiteral(", it stays");
    restart();
    return what + QStringLiteral(", started again");
}

QString KeptBillPageWalk::switchUser(const char *how)
{
    const int from = boxes.count();
    const int formsBefore = forms.opened().size();
    const QStringList before = pageNames();
    trigger(QString::fromLatin1(how));
    QTest::qWait(0);
    const QStringList after = pageNames();
    for (const QString &page : before) {
        if (after.contains(page) || !m_pages.contains(page))
            continue;
        if (m_pages[page].kept && asked(from) == 0)
            broke(QStringLiteral("switching user closed page %1 while its window kept a bill, without the question")
                      .arg(page));
        if (!m_pages[page].kept)
            broke(QStringLiteral("switching user closed page %1, whose window keeps no bill").arg(page));
        m_pages.remove(page);
    }
    if (cancelled()) {
        if (after != before)
            broke(QStringLiteral("Cancel on a close question, yet switching user closed a page"));
        if (forms.opened().size() != formsBefore)
            broke(QStringLiteral("Cancel on a close question, yet the sign-in window opened"));
        if (AppInfo->GetString(QStringLiteral("UserID")) != QLatin1String("-1"))
            broke(QStringLiteral("Cancel on a close question, yet the operator was signed out"));
    }
    return QStringLiteral("switch user by %1").arg(QLatin1String(how + 3));
}

void KeptBillPageWalk::restart()
{
    if (main)
        delete main.data();
    platform::SetMainWindow(nullptr);
    m_pages.clear();
    signIn();
}

// The fixed seeds CI walks, and the steps of each.
constexpr quint32 kSeeds[] = {84101, 84102, 84103};
constexpr int kSteps = 60;

TEST_F(KeptBillPageWalk, EachOperationIsBookedOnceAndNoKeptPageClosesWithoutItsQuestion)
{
    const bool byHand = qEnvironmentVariableIsSet("KEPT_WALK_SEED");
    signIn();
    for (const quint32 fixed : kSeeds) {
        QString report;
        EXPECT_TRUE(walk(kept_walk::SeedOr(fixed), kept_walk::StepsOr(kSteps), &report)) << qPrintable(report);
        if (byHand)
            break;
        restart();
    }
}

} // namespace kept_page_walk
