/*
 * Runs the main window from construction through sign-in to daily use. The constructor prepares
 * globals and helpers only; the first show event queues runStartUp, which opens the sign-in and,
 * once it succeeds, fills in the window step by step. The contents are made late by ensureBuilt,
 * called by whichever comes first of PaintGate and the start-up. Afterwards the toolbar and
 * navigation clicks go through runEntry, which reads its tables, checks the right and opens the
 * form. AppInfo carries the session's values between these steps, while Params passes arguments to
 * a form and brings its modal result back.
 */
#include "shell/F_Main.h"

#include "dictionary/DDPackage.h"
#include "foundation/AppError.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/Config.h"
#include "foundation/DBPackage.h"
#include "foundation/DBProbe.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/LinkState.h"
#include "foundation/LogFile.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OpLog.h"
#include "foundation/ReadCard.h"
#include "foundation/Rights.h"
#include "foundation/ShopLookups.h"
#include "foundation/Skin.h"
#include "foundation/SqlText.h"
#include "platform/FormRegistry.h"
#include "platform/Localizer.h"
#include "platform/MemDataSet.h"
#include "platform/ProgramDir.h"
#include "platform/UpdateComponent.h"
#include "platform/WindowMessages.h"
#include "shell/MainTimers.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString NoModuleRight = QStringLiteral("您无权限打开此模块！");
const QString NoOperationRight = QStringLiteral("您无权限执行此操作！");
const QString PrintTemplateFile = QStringLiteral("printtmpfile.rpt");

// What a fixed button or navigation item does.
enum class EntryAction { Page, Modal, NewClient, YuYue, ChangeUser, ReLogin, Help, Exit };

// One row describes one button, and action decides which fields count: Page uses formClass and
// key, Modal and NewClient use formClass, and YuYue uses the key while openReservations picks the
// form. The other actions have their targets written in runEntry. separatorBefore is read for the
// toolbar only.
struct Entry
{
    const char *name;
    const char *caption;
    const char *right; // empty: no right needed
    EntryAction action;
    const char *formClass;
    const char *modName; // Params ModName before opening; empty: left as it is
    const char *key; // page key
    bool separatorBefore = false;
};

// The row order is the order on the toolbar, and a row's position is the index its click hands to
// runEntry. The three goods lists share TfrmBaseList and differ by modName and key: btnJSGOODS,
// for example, opens it for T_L_GOODS_JS under a page key of its own.
const Entry FixedButtons[] = {
    {"btnGoodsList", "商品档案[&G]", "T_L_GOODS", EntryAction::Page, "TfrmBaseList", "T_L_GOODS", "T_L_GOODS"},
    {"btnJCGOODS", "计次商品[&J]", "T_L_GOODS_JC", EntryAction::Page, "TfrmBaseList", "T_L_GOODS_JC", "T_L_GOODS_JC"},
    {"btnJSGOODS", "计时项目[&P]", "T_L_GOODS_JS", EntryAction::Page, "TfrmBaseList", "T_L_GOODS_JS", "T_L_GOODS_JS"},
    {"btnJSCOST2", "计时消费[&C]", "TfrmF_JSCost", EntryAction::Modal, "TfrmF_JSCost", "", ""},
    {"btnICWrite", "IC写卡[I]", "TfrmF_WriteCard", EntryAction::Modal, "TfrmF_WriteCard", "", ""},
    {"btnStart", "会员期初[&S]", "TfrmF_Start", EntryAction::Page, "TfrmF_Start", "", ""},
    {"btnTodayHint", "今日提醒[&H]", "", EntryAction::Modal, "TfrmF_Hint", "", ""},
    {"btnYuYue", "预约管理[&Y]", "T_L_RESERVE", EntryAction::YuYue, "", "T_L_RESERVE", "T_L_RESERVE"},
    {"btnChangeUser", "交班[&J]", "", EntryAction::ChangeUser, "", "", "", true},
    {"btnSkin", "换肤[&K]", "", EntryAction::Modal, "TfrmF_SelSkin", "", ""},
    {"btnLock", "锁屏[F12]", "", EntryAction::Modal, "TfrmF_InputPass", "", ""},
    {"btnHelp", "帮助[&H]", "", EntryAction::Help, "", "", ""},
    {"btnAbout", "关于[&A]", "", EntryAction::Modal, "TfrmF_About", "", ""},
    {"btnReLogin", "切换用户[&R]", "", EntryAction::ReLogin, "", "", "", true},
    {"btnExit1", "退出[&Q]", "", EntryAction::Exit, "", "", ""},
};

// The goods-consumption item checks the right TfrmF_Cost and opens TfrmF_Sale.
const Entry NavigationItems[] = {
    {"btnLNewClient1", "新会员登记", "T_L_CLIENT_NEW", EntryAction::NewClient, "TfrmBaseEdit", "T_L_CLIENT", ""},
    {"btnLClientList1", "会员档案列表", "T_L_CLIENT", EntryAction::Page, "TfrmF_ClientList", "T_L_CLIENT",
        "T_L_CLIENT"},
    {"btnLFastCost1", "会员快速消费", "TfrmF_FastCost", EntryAction::Modal, "TfrmF_FastCost", "", ""},
    {"btnLGoodsCost1", "商品消费", "TfrmF_Cost", EntryAction::Modal, "TfrmF_Sale", "", ""},
    {"btnLJCCost1", "会员计次消费", "TfrmF_CostJC", EntryAction::Modal, "TfrmF_CostJC", "", ""},
    {"btnLJFDH1", "会员积分兑换", "TfrmF_JFDH", EntryAction::Modal, "TfrmF_JFDH", "", ""},
    {"btnLTfrmF_Charge", "会员储值充值", "TfrmF_Charge", EntryAction::Modal, "TfrmF_Charge", "", ""},
    {"btnLTfrmF_ChargeJC", "会员计次充值", "TfrmF_ChargeJC", EntryAction::Modal, "TfrmF_ChargeJC", "", ""},
    {"btnJCChargeBatch", "计次套餐充值", "TfrmF_ChargeJC_Batch", EntryAction::Modal, "TfrmF_ChargeJC_TC", "", ""},
    {"btnRoom", "房台消费", "TfrmF_RoomCost", EntryAction::Page, "TfrmF_RoomCost", "", ""},
    {"btnLJFChange", "积分调整", "TfrmF_JFChange", EntryAction::Modal, "TfrmF_JFChange", "", ""},
    {"btnChangeUser1", "交班结账", "", EntryAction::ChangeUser, "", "", ""},
};

// The tables hold Chinese captions as narrow literals, so the conversion must be from UTF-8, not
// from the local code page.
QString text(const char *s)
{
    return QString::fromUtf8(s);
}

// Holds the main window's contents and first paint back until another window (the
// splash or the sign-in) has painted: the user waits for the sign-in, and the main
// window's first paint covers its whole maximised area. The main window makes its
// contents and paints two turns of the loop after that window reached the screen (the
// first finishes what its paint queued), or when the start-up's modal windows are done,
// whichever comes first.
class PaintGate : public QObject
{
public:
    // The filter sits on the application because the window to wait for is another top-level
    // window, not a child of this one.
    explicit PaintGate(TfrmF_Main *window)
        : QObject(window)
        , m_window(window)
    {
        m_window->setUpdatesEnabled(false);
        qApp->installEventFilter(this);
    }

    // Can be reached both from the queued timers and from runStartUp, hence the guard. The
    // contents are built before updates are enabled again, so that the first paint shows a
    // finished window and not an empty frame.
    void open()
    {
        if (m_open)
            return;
        m_open = true;
        qApp->removeEventFilter(this);
        m_window->ensureBuilt();
        m_window->setUpdatesEnabled(true);
        // The expose that came while closed was dropped: paint now, not at the next one.
        m_window->repaint();
        // Deferred, because the call may come from a timer callback that belongs to this object.
        deleteLater();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only a top-level widget counts: a child's paint, or the main window's own, says nothing
        // about the splash or sign-in being visible.
        if (event->type() == QEvent::Paint && watched != m_window && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->isWindow()) {
            // Removed at the first match, so that later paints do not queue further openings.
            qApp->removeEventFilter(this);
            // Both timers have the gate as context, so they are dropped if it is deleted before
            // they fire.
            QTimer::singleShot(0, this, [this] { QTimer::singleShot(0, this, [this] { open(); }); });
        }
        // The filter only watches; the event still reaches its receiver.
        return false;
    }

private:
    TfrmF_Main *m_window;
    bool m_open = false;
};

} // namespace

// Sets up what the sign-in and the later steps rely on, but makes no menu bar, pages or status
// bar; those wait for ensureBuilt.
TfrmF_Main::TfrmF_Main(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowFlags(Qt::Window);
    setWindowTitle(QStringLiteral("OskelTesmar V2.0"));
    InitGlobalObjects();
    LoadConfig();
    // The translation of Qt's texts from DevLocal.ini: the control defaults load it (or
    // log its absence) when they reach it.
    new platform::Localizer(this);
    InitFormControls(this);
    ApplySkin(this, AppInfo->GetString(BagKey::SkinName));
    AppInfo->Insert(QStringLiteral("DBType"), QStringLiteral("QZ_TESMAR"));

    // The hidden command "刷新缓存": the dictionary caches, then the options.
    auto *refresh = new QAction(QStringLiteral("刷新缓存"), this);
    refresh->setObjectName(QStringLiteral("mnuRefreshCache"));
    refresh->setShortcut(Qt::Key_F10);
    refresh->setShortcutContext(Qt::WindowShortcut);
    connect(refresh, &QAction::triggered, this, [this] {
        RefreshDDCache();
        LoadAccopt();
    });
    addAction(refresh);

    pMenu = new DBPkg(this);
    pMenu->SetConn(SQLConn);
    m_timers = new MainTimers(this);
    buildHiddenShortcuts();

    // Uncaught errors go to the error log, without a box.
    SetAppErrorHandler([](const QString &message) { AddLogLine(ErrorLogFile, message); });
}

// Centres a window of at most 1000 x 700 in the available area. With 1366 x 728 at the origin the
// result is 1000 x 700 at (183, 14); with 800 x 600 the size shrinks to fill the area exactly.
QRect MainNormalGeometry(const QRect &available)
{
    QRect normal(QPoint(), QSize(1000, 700).boundedTo(available.size()));
    normal.moveCenter(available.center());
    return normal;
}

TfrmF_Main::~TfrmF_Main()
{
    // The error handler was installed by this window's constructor, so it is taken out again when
    // the window goes.
    SetAppErrorHandler({});
    delete m_ugdApp;
}

// Makes the contents once. PaintGate, runStartUp and SetStatusBar all call it, so none of them
// depends on which came first.
void TfrmF_Main::ensureBuilt()
{
    if (m_built)
        return;
    // Set before building, so that a call arriving during the build does not make everything
    // twice.
    m_built = true;
    buildWindow();
    // While the window is hidden, Qt shows the children together with it later, so nothing more is
    // needed.
    if (!isVisible())
        return;
    // Children added to a shown window would show a turn of the loop later: show them
    // and lay them out now, so the first paint and every reader see the finished window.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // Separate windows are left alone, and so are children hidden on purpose: the toolbar was
        // given setVisible(false) and must not appear here. A child that was merely never shown
        // lacks the explicit mark and is shown.
        if (!child->isWindow() && !(child->isHidden() && child->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            child->show();
    }
    layout()->activate();
    // Read after the layout was activated; before that the tab widget would still have a
    // provisional width.
    if (AppInfo)
        AppInfo->Insert(BagKey::PgcWidth, m_pgcMain->width());
}

void TfrmF_Main::buildWindow()
{
    m_tryMain->setIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_barMain = new QMenuBar(this);
    m_barMain->setObjectName(QStringLiteral("barMain"));
    layout->setMenuBar(m_barMain);

    // Creates both the toolbar and the left-hand bar, so it must run before either is put into a
    // layout.
    buildButtonBars();
    layout->addWidget(m_barMainBar1);

    auto *body = new QHBoxLayout;
    body->addWidget(m_barLeft);
    m_pgcMain = new QTabWidget(this);
    m_pgcMain->setObjectName(QStringLiteral("pgcMain"));
    auto *tabMain = new QWidget;
    tabMain->setObjectName(QStringLiteral("tabMain"));
    buildWelcomePage(tabMain);
    // The welcome page has to be the first tab: the removal of its close button and the check in
    // the close handler both rely on index 0.
    m_pgcMain->addTab(tabMain, QStringLiteral("欢迎页"));
    m_pgcMain->setTabsClosable(true);
    // The style decides on which side the close button sits, so both sides are cleared.
    m_pgcMain->tabBar()->setTabButton(0, QTabBar::RightSide, nullptr);
    m_pgcMain->tabBar()->setTabButton(0, QTabBar::LeftSide, nullptr);
    connect(m_pgcMain, &QTabWidget::tabCloseRequested, this, [this](int index) {
        if (index <= 0)
            return;
        // ClosePage takes no index, so the tab whose mark was clicked is made current first; the
        // mark can be clicked on a tab in the background.
        m_pgcMain->setCurrentIndex(index);
        ClosePage();
    });
    connect(m_pgcMain, &QTabWidget::tabBarDoubleClicked, this, [this](int) { ClosePage(); });
    body->addWidget(m_pgcMain, 1);
    layout->addLayout(body, 1);

    m_stbMain = new QStatusBar(this);
    m_stbMain->setObjectName(QStringLiteral("stbMain"));
    // The minimums add up to 200 + 160 + 160 + 220 + 200 = 940 pixels, or 968 with the glyph and
    // before spacing, which a narrow screen cannot hold.
    const int widths[5] = {200, 160, 160, 220, 200};
    for (int i = 0; i < 5; ++i) {
        m_panels[i] = new QLabel(m_stbMain);
        // Object names count from 1 while the array counts from 0: m_panels[0] is stbPanel1.
        m_panels[i]->setObjectName(QStringLiteral("stbPanel%1").arg(i + 1));
        m_panels[i]->setMinimumWidth(widths[i]);
        m_stbMain->addWidget(m_panels[i]);
    }
    // The phone box's glyph: empty until the box is opened (Config.ini [Version] Phone).
    m_gls1 = new QLabel(m_stbMain);
    m_gls1->setObjectName(QStringLiteral("gls1"));
    m_gls1->setFixedWidth(28);
    m_gls1->setAlignment(Qt::AlignCenter);
    m_stbMain->addWidget(m_gls1);
    // The panels keep their widths; on a narrow screen the bar is cut at the window's right
    // edge rather than widening the window beyond the screen.
    m_stbMain->setSizePolicy(QSizePolicy::Ignored, m_stbMain->sizePolicy().verticalPolicy());
    layout->addWidget(m_stbMain);
}

// Makes the toolbar from FixedButtons and the left-hand bar from NavigationItems. Each action or
// button carries its right as a property, while the click passes just the row index and a flag for
// the table, so a row can be changed without touching the handlers.
void TfrmF_Main::buildButtonBars()
{
    m_barMainBar1 = new QToolBar(QStringLiteral("导航条"), this);
    m_barMainBar1->setObjectName(QStringLiteral("barMainBar1"));
    m_barMainBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (int i = 0; i < int(std::size(FixedButtons)); ++i) {
        if (FixedButtons[i].separatorBefore)
            m_barMainBar1->addSeparator();
        QAction *action = m_barMainBar1->addAction(text(FixedButtons[i].caption));
        action->setObjectName(text(FixedButtons[i].name));
        action->setProperty(EntryRightProperty, text(FixedButtons[i].right));
        connect(action, &QAction::triggered, this, [this, i] { runEntry(i, false); });
    }
    m_barMainBar1->setVisible(false); // shown when option ShowBar is 1

    m_barLeft = new QWidget(this);
    m_barLeft->setObjectName(QStringLiteral("barLeft"));
    auto *nav = new QVBoxLayout(m_barLeft);
    auto *group = new QLabel(QStringLiteral("业务中心"), m_barLeft);
    group->setObjectName(QStringLiteral("grpMain"));
    group->setFont(QFont(QStringLiteral("微软雅黑"), 12));
    nav->addWidget(group);
    for (int i = 0; i < int(std::size(NavigationItems)); ++i) {
        auto *button = new QToolButton(m_barLeft);
        button->setObjectName(text(NavigationItems[i].name));
        button->setProperty(EntryRightProperty, text(NavigationItems[i].right));
        button->setText(text(NavigationItems[i].caption));
        button->setFont(QFont(QStringLiteral("微软雅黑"), 9));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(button, &QToolButton::clicked, this, [this, i] { runEntry(i, true); });
        nav->addWidget(button);
        // Kept so that runStartUp can hide the button when the database has no room table.
        if (text(NavigationItems[i].name) == QLatin1String("btnRoom"))
            m_btnRoom = button;
    }
    nav->addStretch(1);
}

// Only the first show starts the program; later ones, such as after hiding and showing the window
// again, stop at m_started.
void TfrmF_Main::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    // Created before control returns to the event loop, so updates are already off when the first
    // paint is due.
    m_paintGate = new PaintGate(this);
    // The sign-in is a modal dialog of its own: open it once the window is on screen.
    QTimer::singleShot(0, this, [this] { runStartUp(); });
}

// Picks the sign-in form by mode. The cloud flag is tested first and wins if both flags are set;
// with neither, the multi-user form is used. The form is opened by name, so its result comes back
// through Params.
bool TfrmF_Main::signIn()
{
    QString formClass = QStringLiteral("TfrmF_LoginM");
    if (AppInfo->GetInteger(BagKey::bYun) == 1)
        formClass = QStringLiteral("TfrmF_Login");
    else if (AppInfo->GetInteger(BagKey::bSingle) == 1)
        formClass = QStringLiteral("TfrmF_LoginS");
    ShowModalByName(formClass);
    return Params->GetInteger(BagKey::ModalResult) == mrOk;
}

// Runs once, from the timer of the first show event. The steps after the sign-in rely on an open
// SQLConn and on what the sign-in put into AppInfo, so they must stay behind the signedIn check.
void TfrmF_Main::runStartUp()
{
    // The splash is optional: without the picture the sign-in comes up directly.
    if (QFileInfo::exists(platform::ProgramFile(QStringLiteral("splash.jpg"))))
        ShowModalByName(QStringLiteral("TfrmF_Spash"));
    const bool signedIn = signIn();
    // The gate deletes itself after opening, so it may already be gone here. If it is still there,
    // this call opens it, even when no other window has painted.
    if (m_paintGate)
        static_cast<PaintGate *>(m_paintGate.data())->open();
    if (!signedIn) {
        exitProgram();
        return;
    }
    ensureBuilt();
    FormInit();
    SetSelfInfo();
    SetCaption();
    SetStatusBar();
    MakeMenu();
    LoadDDMod();
    LoadAccopt();
    MakeChartView();
    SetBackupMenu();
    CheckUpdate();
    // Only the single-machine mode starts this timer.
    if (AppInfo->GetInteger(BagKey::bSingle) == 1)
        m_timers->start(MainTimer::CallBackupToMail);
    bShow = true;
    openPhoneBox();
    LoadReader();
    m_timers->start(MainTimer::Hint);
    // The shop rights belong to the signed-in user, so runEntry repeats these lines after a change
    // of user.
    QString shopPri;
    GetShopPriList(shopPri);
    AppInfo->Insert(BagKey::ShopPri, shopPri);
    RegisterHotKeys();
    HideMenu();
    for (MainTimer timer : {MainTimer::Link, MainTimer::Reserve, MainTimer::Sms})
        m_timers->start(timer);
    // A probe without an answer only hides the room button.
    if (m_btnRoom)
        m_btnRoom->setVisible(TableExists(QStringLiteral("T_L_ROOM")));
}

void TfrmF_Main::exitProgram()
{
    // Nothing after a refused sign-in: no log row, no further step.
    m_closing = true;
    QApplication::exit(0);
    // Queued, so that this method and runStartUp return before the window is finished as a dialog.
    QTimer::singleShot(0, this, [this] { done(mrCancel); });
}

void TfrmF_Main::FormInit()
{
    // The loop goes over the addresses of the members, so that the new object is stored in the
    // member itself. Existing packages are kept, which makes a second call harmless, and the
    // window owns them as their parent.
    for (DBPkg **pkg : {&pCall, &pData, &pData1, &pPrint}) {
        if (!*pkg) {
            *pkg = new DBPkg(this);
            (*pkg)->SetConn(SQLConn);
        }
    }
    AppInfo->Insert(QStringLiteral("AppType"), QStringLiteral("QZ_TESMAR"));
}

void TfrmF_Main::SetSelfInfo()
{
    AppInfo->Insert(BagKey::DD_MOD, QStringLiteral("T_DD_MOD_TABLE"));
    AppInfo->Insert(BagKey::DD_COL, QStringLiteral("T_DD_COL_TABLE"));
    // Exactly "1" switches the option on; a missing key gives an empty string and therefore 0.
    const QString onlyIc = ReadIniStr(ConfigFileName, QStringLiteral("Login"), QStringLiteral("OnlyIC"), QString());
    AppInfo->Insert(QStringLiteral("OnlyIC"), onlyIc == QLatin1String("1") ? 1 : 0);
}

void TfrmF_Main::SetCaption()
{
    setWindowTitle(ReadIniStr(
        ConfigFileName, QStringLiteral("App"), QStringLiteral("Caption"), QStringLiteral("OskelTesmar V2.0")));
}

// Called at start-up and again after a change of user, so the time shown is that of the latest
// sign-in. The server panel tests the modes in the same order as signIn: cloud, single machine,
// then multi-user.
void TfrmF_Main::SetStatusBar()
{
    // The panels do not exist until the contents are built.
    ensureBuilt();
    QString server;
    if (AppInfo->GetInteger(BagKey::bYun) == 1)
        server = QStringLiteral("云端账号：") + AppInfo->GetString(BagKey::AccountID);
    else if (AppInfo->GetInteger(BagKey::bSingle) == 1)
        server = QStringLiteral("服务器：本机");
    else
        server = QStringLiteral("服务器：") + AppInfo->GetString(BagKey::ServerIP);
    m_panels[0]->setText(server);
    m_panels[1]->setText(QStringLiteral("登陆店面：") + AppInfo->GetString(QStringLiteral("T_L_SHOP_NAME")));
    m_panels[2]->setText(QStringLiteral("登录用户：") + AppInfo->GetString(QStringLiteral("UserName")));
    // Digits, never the machine locale's month names: the shop reads the same text on any machine.
    m_panels[3]->setText(
        QStringLiteral("登录时间：") + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    m_panels[4]->setText(AppInfo->GetString(BagKey::Link));
    // The right depends on the user, so it is worked out again whenever the panels are refreshed.
    AppInfo->Insert(QStringLiteral("bSense"), HasRight(AppInfo->GetString(BagKey::UserID), QStringLiteral("SENSE")));
}

// The reservation board where the database has its procedure, the plain list where it has not.
// A probe without an answer opens neither: the operator would work on the wrong page.
void TfrmF_Main::openReservations(const QString &key, const QString &caption)
{
    // The probe has three outcomes, and a failed one must not be taken for a missing procedure.
    const ProbeResult board = ProbeObject(QryPkg, QStringLiteral("PRO_GET_T_L_RESERVER_LIST"));
    if (board == ProbeResult::Failed) {
        ShowReadFailure(*QryPkg);
        return;
    }
    // Either form is opened under the key and caption of the table row, so the rest of the window
    // sees the same page whichever was chosen.
    ShowFormInTab(board == ProbeResult::Present ? QStringLiteral("TfrmF_T_L_RESERVE") : QStringLiteral("TfrmBaseList"),
        key, this, m_pgcMain, caption);
}

// Handles clicks from both bars: finds the row, checks the right, sets ModName and then carries
// out the action. For a new client the right checked is T_L_CLIENT_NEW while the form works on
// module T_L_CLIENT, so the two fields are not interchangeable.
void TfrmF_Main::runEntry(int index, bool navigation)
{
    const Entry *table = navigation ? NavigationItems : FixedButtons;
    const int count = navigation ? int(std::size(NavigationItems)) : int(std::size(FixedButtons));
    if (index < 0 || index >= count)
        return;
    const Entry &e = table[index];
    const QString right = text(e.right);
    // Checked before Params is touched, so a refused click leaves the former ModName in place. A
    // new client gets the wording for an operation, the rest the wording for a module.
    if (!right.isEmpty() && !checkRight(right, e.action == EntryAction::NewClient ? NoOperationRight : NoModuleRight))
        return;
    if (*e.modName)
        Params->Insert(BagKey::ModName, text(e.modName));
    switch (e.action) {
    case EntryAction::Page:
        ShowFormInTab(text(e.formClass), text(e.key), this, m_pgcMain, text(e.caption));
        break;
    case EntryAction::Modal:
        ShowModalByName(text(e.formClass), text(e.caption));
        break;
    case EntryAction::NewClient:
        // Cleared because Params outlives the single call: an id left by an earlier selection
        // would otherwise reach the edit form.
        Params->Insert(BagKey::SelID, QString());
        ShowModalByName(text(e.formClass));
        break;
    case EntryAction::YuYue:
        openReservations(text(e.key), text(e.caption));
        break;
    case EntryAction::ChangeUser:
        // The handover does not begin while closeKeptPages reports that it could not finish.
        if (!closeKeptPages())
            break;
        // The user switch follows only a confirmed shift handover.
        ShowModalByName(QStringLiteral("TfrmF_CalcSum"));
        if (Params->GetInteger(BagKey::ModalResult) != mrOk)
            break;
        [[fallthrough]];
    case EntryAction::ReLogin:
        // Coming from ChangeUser the pages were already dealt with above, so only a direct ReLogin
        // asks here.
        if (e.action == EntryAction::ReLogin && !closeKeptPages())
            break;
        ShowModalByName(QStringLiteral("TfrmF_ReLogin"));
        // A cancelled dialog leaves everything as it was. After a change of user the shop rights
        // come first, then the status bar and the menu, which would otherwise still reflect the
        // former user.
        if (Params->GetInteger(BagKey::ModalResult) == mrOk) {
            QString shopPri;
            GetShopPriList(shopPri);
            AppInfo->Insert(BagKey::ShopPri, shopPri);
            SetStatusBar();
            HideMenu();
        }
        break;
    case EntryAction::Help:
        QDesktopServices::openUrl(QUrl::fromLocalFile(platform::ProgramFile(QStringLiteral("帮助.chm"))));
        break;
    case EntryAction::Exit:
        // Goes through the normal close event, which a window can refuse, unlike exitProgram,
        // which ends the event loop outright.
        close();
        break;
    }
}
