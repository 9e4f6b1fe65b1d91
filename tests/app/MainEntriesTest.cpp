#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBProbe.h"
#include "foundation/FormOpen.h"
#include "foundation/SqlText.h"
#include "platform/FormRegistry.h"
#include "tests/support/ProgramForms.h"
#include "tests/support/SignedInMain.h"
#include "tests/support/TestText.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

// Every entry of the main window that opens a form: the fixed buttons of the tool bar and
// the navigation items, the right each checks, the class it opens (for a page, with its
// key) and what Params ModName holds afterwards.
struct EntryRow
{
    const char *name;
    bool navigation;
    const char *right; // "" when none is needed
    const char *opens;
    bool page;
    const char *key;
    const char *modName; // "" when not set
};

const EntryRow kEntries[] = {
    {"btnGoodsList", false, "T_L_GOODS", "TfrmBaseList", true, "T_L_GOODS", "T_L_GOODS"},
    {"btnJCGOODS", false, "T_L_GOODS_JC", "TfrmBaseList", true, "T_L_GOODS_JC", "T_L_GOODS_JC"},
    {"btnJSGOODS", false, "T_L_GOODS_JS", "TfrmBaseList", true, "T_L_GOODS_JS", "T_L_GOODS_JS"},
    {"btnJSCOST2", false, "TfrmF_JSCost", "TfrmF_JSCost", false, "", ""},
    {"btnICWrite", false, "TfrmF_WriteCard", "TfrmF_WriteCard", false, "", ""},
    {"btnStart", false, "TfrmF_Start", "TfrmF_Start", true, "", ""},
    {"btnTodayHint", false, "", "TfrmF_Hint", false, "", ""},
    // Without the reservation procedure the reservations open as the generic list.
    {"btnYuYue", false, "T_L_RESERVE", "TfrmBaseList", true, "T_L_RESERVE", "T_L_RESERVE"},
    {"btnChangeUser", false, "", "TfrmF_CalcSum", false, "", ""},
    {"btnSkin", false, "", "TfrmF_SelSkin", false, "", ""},
    {"btnLock", false, "", "TfrmF_InputPass", false, "", ""},
    {"btnAbout", false, "", "TfrmF_About", false, "", ""},
    {"btnReLogin", false, "", "TfrmF_ReLogin", false, "", ""},
    {"btnLNewClient1", true, "T_L_CLIENT_NEW", "TfrmBaseEdit", false, "", "T_L_CLIENT"},
    {"btnLClientList1", true, "T_L_CLIENT", "TfrmF_ClientList", true, "T_L_CLIENT", "T_L_CLIENT"},
    {"btnLFastCost1", true, "TfrmF_FastCost", "TfrmF_FastCost", false, "", ""},
    // The goods consumption is governed by TfrmF_Cost but opens the sale.
    {"btnLGoodsCost1", true, "TfrmF_Cost", "TfrmF_Sale", false, "", ""},
    {"btnLJCCost1", true, "TfrmF_CostJC", "TfrmF_CostJC", false, "", ""},
    {"btnLJFDH1", true, "TfrmF_JFDH", "TfrmF_JFDH", false, "", ""},
    {"btnLTfrmF_Charge", true, "TfrmF_Charge", "TfrmF_Charge", false, "", ""},
    {"btnLTfrmF_ChargeJC", true, "TfrmF_ChargeJC", "TfrmF_ChargeJC", false, "", ""},
    {"btnJCChargeBatch", true, "TfrmF_ChargeJC_Batch", "TfrmF_ChargeJC_TC", false, "", ""},
    {"btnRoom", true, "TfrmF_RoomCost", "TfrmF_RoomCost", true, "", ""},
    {"btnLJFChange", true, "TfrmF_JFChange", "TfrmF_JFChange", false, "", ""},
    {"btnChangeUser1", true, "", "TfrmF_CalcSum", false, "", ""},
};

// The modal forms opened while a test runs, as the form opener names them in its log category.
QStringList g_entryModalForms;
QtMessageHandler g_entryPreviousHandler = nullptr;

void noteEntryModalForms(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    static const QRegularExpression modal(QStringLiteral("^modal form (\\S+)$"));
    const QRegularExpressionMatch match = modal.match(message);
    if (context.category && qstrcmp(context.category, "tesmar.forms") == 0 && match.hasMatch()) {
        g_entryModalForms << match.captured(1);
        return;
    }
    if (g_entryPreviousHandler)
        g_entryPreviousHandler(type, context, message);
}

class MainEntriesTest : public SignedInMain
{
protected:
    void SetUp() override
    {
        // Before the sign-ins' stand-ins, which must stay in place of the real sign-in forms.
        RegisterProgramForms();
        SignedInMain::SetUp();
        QLoggingCategory::setFilterRules(QStringLiteral("tesmar.forms.info=true"));
        g_entryPreviousHandler = qInstallMessageHandler(noteEntryModalForms);
    }
    void TearDown() override
    {
        qInstallMessageHandler(g_entryPreviousHandler);
        QLoggingCategory::setFilterRules(QString());
        g_entryModalForms.clear();
        SignedInMain::TearDown();
    }
    // Closes, unconfirmed, every modal window that shows while the entry runs: a form opened
    // for real, and whatever it opens itself.
    void closeModalsWhileRunning(const std::function<void()> &run)
    {
        QTimer closer;
        closer.setInterval(10);
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                // The screen lock refuses every close: it is left the way a user leaves it.
                if (modal->inherits("TfrmF_InputPass")) {
                    auto *pass = modal->findChild<QLineEdit *>(QStringLiteral("edtPass"));
                    auto *ok = modal->findChild<QPushButton *>(QStringLiteral("btnOK"));
                    if (pass && ok) {
                        pass->setText(AppInfo->GetString(QStringLiteral("Password")));
                        ok->click();
                    }
                } else if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
                else
                    modal->close();
            }
        });
        closer.start();
        run();
    }
    int errorLogLines() const { return int(errorLog().count(QLatin1Char('\n'))); }
    void press(const EntryRow &row)
    {
        closeModalsWhileRunning([&] {
            if (row.navigation) {
                auto *button = main->findChild<QToolButton *>(QString::fromUtf8(row.name));
                ASSERT_TRUE(button);
                button->click();
            } else {
                auto *action = main->findChild<QAction *>(QString::fromUtf8(row.name));
                ASSERT_TRUE(action);
                action->trigger();
            }
        });
    }
    // The right is controlled (a row of T_L_PRI); granted or not to employee 0001.
    void right(const QString &name, bool granted)
    {
        sql.on(QStringLiteral("select * from T_L_PRI where PRI=") + QuotedStr(name))
            .rows({{"PRI", platform::FieldType::String}}, {{name}});
        sql.on(QStringLiteral("select * from T_L_USERPRI where USERID='0001' and PRI=") + QuotedStr(name))
            .rows({{"PRI", platform::FieldType::String}},
                granted ? QList<QList<platform::Value>> {{name}} : QList<QList<platform::Value>> {});
    }
};

// With the forms the program has and no stand-in for any other: each entry first checks its
// right, then opens its form as a page or a modal window, or, for a form not built yet, shows
// nothing and writes one ErrorLog line naming the class. No box of either path speaks English.
TEST_F(MainEntriesTest, EveryEntryChecksItsRightThenOpensItsFormOrShowsNothingAndLogsOneLine)
{
    sql.on(QStringLiteral("select * from T_F_ACCOPT"))
        .rows({{"NAME", platform::FieldType::String}, {"VALUE", platform::FieldType::String}}, {{"ShowBar", "1"}});
    start();
    AppInfo->Insert(BagKey::UserID, QStringLiteral("0001"));
    auto *pages = main->findChild<QTabWidget *>(QStringLiteral("pgcMain"));
    ASSERT_TRUE(pages);
    static const QRegularExpression english(QStringLiteral("[A-Za-z]{3,} [A-Za-z]{3,}"));
    for (const EntryRow &row : kEntries) {
        SCOPED_TRACE(row.name);
        const QString form = QString::fromUtf8(row.opens);
        const QString rightName = QString::fromUtf8(row.right);
        const QString pageName = TabPageName(platform::RegisteredFormClass(form), QString::fromUtf8(row.key));
        Params->Insert(BagKey::ModName, QString());
        if (!rightName.isEmpty()) {
            // A known right the user lacks: refused with the box, nothing opens.
            right(rightName, false);
            g_entryModalForms.clear();
            boxes.clear();
            const int pagesBefore = pages->count();
            press(row);
            EXPECT_TRUE(g_entryModalForms.isEmpty());
            EXPECT_EQ(pages->count(), pagesBefore);
            EXPECT_EQ(boxes.last().text,
                rightName == QLatin1String("T_L_CLIENT_NEW") ? QStringLiteral("您无权限执行此操作！")
                                                             : QStringLiteral("您无权限打开此模块！"));
            right(rightName, true);
        }
        g_entryModalForms.clear();
        boxes.clear();
        const int pagesBefore = pages->count();
        const int logBefore = errorLogLines();
        press(row);
        for (const auto &box : boxes.messages())
            EXPECT_FALSE(english.match(box.text).hasMatch()) << box.text.toStdString();
        EXPECT_EQ(Params->GetString(BagKey::ModName), QString::fromUtf8(row.modName));
        if (platform::IsFormClassRegistered(form)) {
            if (row.page) {
                EXPECT_TRUE(pages->findChild<QWidget *>(pageName)) << pageName.toStdString();
            } else {
                // A form may ask for the member first: its card dialog then opens before it.
                EXPECT_TRUE(g_entryModalForms.contains(form, Qt::CaseInsensitive))
                    << g_entryModalForms.join(QLatin1Char(' ')).toStdString();
            }
            continue;
        }
        EXPECT_TRUE(g_entryModalForms.isEmpty()) << g_entryModalForms.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(pages->count(), pagesBefore);
        EXPECT_EQ(boxes.count(), 0);
        EXPECT_EQ(errorLogLines(), logBefore + 1);
        const QStringList lines = errorLog().trimmed().split(QLatin1Char('\n'));
        EXPECT_TRUE(lines.last().contains(form, Qt::CaseInsensitive)) << lines.last().toStdString();
    }
}

// 预约管理 opens the reservation board where the database has its procedure (the plain list
// where it has not, as above). A probe without an answer opens neither and says the read failed,
// in the route's words while the link is down; the next press probes again.
TEST_F(MainEntriesTest, ReservationsOpenNoPageWhileTheirProbeGetsNoAnswer)
{
    start();
    auto *pages = main->findChild<QTabWidget *>(QStringLiteral("pgcMain"));
    ASSERT_TRUE(pages);
    const EntryRow &yuYue = *std::find_if(
        std::begin(kEntries), std::end(kEntries), [](const EntryRow &r) { return qstrcmp(r.name, "btnYuYue") == 0; });
    const QString probe = QStringLiteral("select 1 from [sysobjects] where name='PRO_GET_T_L_RESERVER_LIST'");
    const QString board = TabPageName(
        platform::RegisteredFormClass(QStringLiteral("TfrmF_T_L_RESERVE")), QStringLiteral("T_L_RESERVE"));
    sql.onPattern(QStringLiteral("^exec PRO_GET_T_L_RESERVER_LIST")).rows({{"ID", platform::FieldType::String}});
    const struct
    {
        const char *why;
        int downOnTag; // -1: the link stays up, the server refuses the probe
        const char *text;
    } rows[] = {
        {"the server's error", -1, "数据读取失败，请联系管理员！"},
        {"the direct link down", 1, "与数据库的连接已断开，请检查网络后重试！"},
        {"the application server's link down", 0, "与服务器连接失败，请检查网络！"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.why);
        ForgetProbes(); // as a new link would
        if (row.downOnTag >= 0) {
            SQLConn->close();
            SQLConn->setTag(row.downOnTag);
        } else {
            sql.on(probe).error(QStringLiteral("连接中断")).times(1);
        }
        pages->setCurrentIndex(0);
        const int pagesBefore = pages->count();
        boxes.clear();
        press(yuYue);
        EXPECT_EQ(pages->count(), pagesBefore);
        EXPECT_EQ(pages->currentIndex(), 0);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().kind, platform::MessageKind::Error);
        EXPECT_EQ(s(boxes.last().text), row.text);

        if (row.downOnTag >= 0)
            SqlDouble::connect(SQLConn);
        sql.on(probe).rows({{"X", platform::FieldType::Integer}}, {{1}});
        sql.clearTexts();
        press(yuYue);
        EXPECT_TRUE(sent(probe)) << "probed again";
        QWidget *opened = pages->findChild<QWidget *>(board);
        ASSERT_TRUE(opened);
        QWidget *current = pages->currentWidget();
        EXPECT_TRUE(current == opened || current->isAncestorOf(opened));
    }
}

} // namespace
