#include "app/ProgramForms.h"
#include "controls/GridView.h"
#include "dictionary/BaseList.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/SqlText.h"
#include "platform/FormRegistry.h"
#include "platform/GbkCodec.h"
#include "shell/F_Main.h"
#include "shell/MainTimers.h"
#include "controls/PanelBoard.h"
#include "sales/F_RoomCost.h"
#include "sales/F_Sale.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/FakeServiceState.h"
#include "tests/support/ListFixture.h"
#include "tests/support/ManualClock.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/RoomFixture.h"
#include "tests/support/SaleFixture.h"
#include "tests/support/ScreenSheet.h"
#include "tests/support/ShopScreen.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"
#include "tests/support/MenuSql.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QTabBar>
#include <QTableView>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QHash>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using platform::FieldType;
using platform::Value;

namespace {

// How a stop of the tour is reached: a menu row of each kind the main window dispatches, a
// button of the fixed bar or an item of the navigation bar.
enum class Way { Page, Mdi, Modal, NewClient, SysInit, Hangup, Bar, Nav };

// One stop of the tour, one row each: a new form is one more row. code is the menu row's CODE
// (its item is "btn" + CODE) or the bar's or navigation bar's control name; shows is the class
// whose window must appear (empty: none, as for the hang-up without a call); rows > 0 says the
// fixture gives its grid that many rows, which must show.
struct Stop
{
    const char *group; // the test case that visits it
    Way way;
    const char *code;
    const char *caption;
    const char *formClass; // the menu row's FormClass
    const char *mod; // the menu row's Mod
    const char *shows;
    int rows = 0;
};

// clang-format off
const Stop Tour[] = {
    // Pages of the tab area.
    {"Pages", Way::Page, "EMPLOYLIST", "员工档案", "TfrmBaseList", "T_L_EMPLOY", "TfrmBaseList", 3},
    {"Pages", Way::Page, "GOODSTYPE", "商品类别", "TfrmBaseTree", "T_L_GOODSTYPE", "TfrmBaseTree", 2},
    {"Pages", Way::Page, "GOODSSALE", "商品销售报表", "TfrmBaseReport", "RPT_GOODSSALE", "TfrmBaseReport"},
    {"Pages", Way::Page, "GOODSSALESUM", "商品销售汇总", "TfrmF_BaseReportSum", "RPT_GOODSSALE", "TfrmF_BaseReportSum"},
    {"Pages", Way::Page, "SBILL", "销售单据", "TfrmF_BillList", "T_B_S_BILL", "TfrmF_BillList", 2},
    {"Pages", Way::Page, "CLIENTLIST", "会员档案", "TfrmF_ClientList", "T_L_CLIENT", "TfrmF_ClientList", 2},
    {"Pages", Way::Page, "MENUSET", "菜单控制器", "TfrmF_MenuSet", "", "TfrmF_MenuSet"},
    {"Pages", Way::Page, "START", "会员期初", "TfrmF_Start", "", "TfrmF_Start"},
    {"Pages", Way::Page, "RESERVE", "预约管理", "TfrmF_T_L_RESERVE", "T_L_RESERVE", "TfrmF_T_L_RESERVE"},
    {"Pages", Way::Page, "JCLAST", "计次余额报表", "TfrmBaseReport_JCLAST", "RPT_GOODSSALE", "TfrmBaseReport_JCLAST"},
    {"Pages", Way::Page, "TCSUM", "套餐销售汇总", "TfrmF_BaseReportSum_TC", "RPT_GOODSSALE", "TfrmF_BaseReportSum_TC"},
    {"Pages", Way::Page, "FLOW", "收支流水", "TfrmF_T_L_FLOW", "T_L_FLOW", "TfrmF_T_L_FLOW"},
    {"Pages", Way::Page, "RPTALIPAY", "支付宝交易", "TfrmF_RPT_Alipay", "RPT_GOODSSALE", "TfrmF_RPT_Alipay"},
    {"Pages", Way::Page, "RPTWXPAY", "微信支付交易", "TfrmF_RPT_WXpay", "RPT_GOODSSALE", "TfrmF_RPT_WXpay"},
    {"Pages", Way::Page, "RPTOSKELPAY", "聚合支付交易", "TfrmF_RPT_OskelPay", "RPT_GOODSSALE", "TfrmF_RPT_OskelPay"},
    {"Pages", Way::Page, "CANCELRECORD", "单据撤销统计表", "TfrmF_CancelRecord", "", "TfrmF_CancelRecord"},
    // The windows that open forms needing Params (see Steps).
    {"Callers", Way::Page, "TICHENG", "提成模版", "TfrmBaseList", "T_L_TICHENG", "TfrmBaseList", 2},
    {"Callers", Way::Page, "ROOMCOST", "房台消费", "TfrmF_RoomCost", "", "TfrmF_RoomCost", 2},
    {"Callers", Way::Modal, "SALE", "前台销售", "TfrmF_Sale", "", "TfrmF_Sale"},
    // Modal windows of the menu (MDI rows open modally too).
    {"Dialogs", Way::Mdi, "SUM", "综合统计报表", "TfrmF_Sum", "", "TfrmF_Sum"},
    {"Dialogs", Way::Mdi, "COUPONLIST", "电子券", "TfrmF_CouponList", "", "TfrmF_CouponList"},
    {"Dialogs", Way::Modal, "SYSSET", "系统设置", "TfrmF_SysSet", "T_F_ACCOPT", "TfrmF_SysSet"},
    {"Dialogs", Way::Modal, "CORP", "企业信息", "TfrmF_Corp", "T_F_CORP", "TfrmF_Corp"},
    {"Dialogs", Way::Modal, "PRINTSET", "打印模板", "TfrmF_PrintSet", "", "TfrmF_PrintSet"},
    {"Dialogs", Way::Modal, "REPORTSET", "报表设置", "TfrmF_ReportSet", "", "TfrmF_ReportSet"},
    {"Dialogs", Way::Modal, "SETBILLCODE", "单据编号规则", "TfrmF_SetBillCode", "", "TfrmF_SetBillCode"},
    {"Dialogs", Way::Modal, "OPLOG", "操作日志", "TfrmF_Log", "", "TfrmF_Log"},
    {"Dialogs", Way::Modal, "SETPASS", "修改密码", "TfrmSetPass", "", "TfrmSetPass"},
    {"Dialogs", Way::Modal, "BACKUP", "数据备份", "TfrmF_DataBackup", "", "TfrmF_DataBackup"},
    {"Dialogs", Way::Modal, "RESTORE", "数据恢复", "TfrmF_DataRestore", "", "TfrmF_DataRestore"},
    {"Dialogs", Way::Modal, "EXCELBACKUP", "Excel备份", "TfrmF_Backup", "", "TfrmF_Backup"},
    {"Dialogs", Way::Modal, "MAILBACKUP", "邮件备份", "TfrmF_BackupDBToMail", "", "TfrmF_BackupDBToMail"},
    {"Dialogs", Way::Modal, "GOODSIMPORT", "商品导入", "TfrmF_ExcelImport", "T_L_GOODS", "TfrmF_ExcelImport"},
    {"Dialogs", Way::Modal, "SMSSEND", "短信发送", "TfrmF_SmsSend", "", "TfrmF_SmsSend"},
    {"Dialogs", Way::Modal, "SMSLOG", "短信记录", "TfrmF_SmsLog", "", "TfrmF_SmsLog"},
    {"Dialogs", Way::Modal, "SMSLOGIN", "短信账号", "TfrmF_SmsLogin", "T_F_ACCOPT", "TfrmF_SmsLogin"},
    {"Dialogs", Way::Modal, "SENDCOUPON", "发送电子券", "TfrmF_SendCoupon", "", "TfrmF_SendCoupon"},
    {"Dialogs", Way::Modal, "WEIXIN", "微信公众号", "TfrmF_WeiXin", "", "TfrmF_WeiXin"},
    {"Dialogs", Way::Modal, "CALLRECORD", "通话记录", "TfrmF_CallRecord", "", "TfrmF_CallRecord"},
    {"Dialogs", Way::Modal, "FASTDAIL", "快速拨号", "TfrmF_FastDail", "", "TfrmF_FastDail"},
    {"Dialogs", Way::Modal, "GOODSCOST", "商品消费", "TfrmF_Cost", "", "TfrmF_Cost"},
    // The tabbed checkouts no transaction form opens: a menu row may, without an amount due.
    {"Dialogs", Way::Modal, "COSTCASH", "结账", "TfrmF_CostCash", "", "TfrmF_CostCash"},
    {"Dialogs", Way::Modal, "COSTCASH1", "收款结账", "TfrmF_CostCash1", "", "TfrmF_CostCash1"},
    {"Dialogs", Way::Modal, "GOODSIN", "寄存", "TfrmF_T_L_GOODS_IN", "", "TfrmF_T_L_GOODS_IN"},
    {"Dialogs", Way::Modal, "GOODSOUT", "取件", "TfrmF_T_L_GOODS_OUT", "", "TfrmF_T_L_GOODS_OUT"},
    // Member counter work: each asks for the member's card first.
    {"Members", Way::Modal, "AMTCHANGE", "余额调整", "TfrmF_AmtChange", "", "TfrmF_AmtChange"},
    {"Members", Way::Modal, "MOVEAMT", "余额转账", "TfrmF_MoveAmt", "", "TfrmF_MoveAmt"},
    {"Members", Way::Modal, "MOVEJF", "积分转赠", "TfrmF_MoveJF", "", "TfrmF_MoveJF"},
    {"Members", Way::Modal, "CLEARJF", "积分清零", "TfrmF_ClearJF", "", "TfrmF_ClearJF"},
    {"Members", Way::Modal, "JCCHANGE", "计次调整", "TfrmF_JCChange", "", "TfrmF_JCChange"},
    {"Members", Way::Modal, "BATCHCHARGE", "批量充值", "TfrmF_BatchCharge", "", "TfrmF_BatchCharge"},
    {"Members", Way::Modal, "CHANGECARD", "挂失补卡", "TfrmF_ChangeCard", "", "TfrmF_ChangeCard"},
    {"Members", Way::Modal, "CARDBACK", "退卡", "TfrmF_T_L_BACK", "", "TfrmF_T_L_BACK"},
    {"Members", Way::Modal, "CHANGESHOP", "更换店面", "TfrmF_ChangeShop", "", "TfrmF_ChangeShop"},
    {"Members", Way::Modal, "CHANGEENDDATE", "更改有效期", "TfrmF_ChangeEndDate", "", "TfrmF_ChangeEndDate"},
    {"Members", Way::Modal, "NEWSTART", "储值期初", "TfrmF_NewStart", "", "TfrmF_NewStart"},
    {"Members", Way::Modal, "NEWSTART1", "计次期初", "TfrmF_NewStart1", "", "TfrmF_NewStart1"},
    {"Members", Way::Modal, "NEWSTART2", "积分期初", "TfrmF_NewStart2", "", "TfrmF_NewStart2"},
    {"Members", Way::Modal, "STARTIMPORT", "储值期初导入", "TfrmF_StartImport", "", "TfrmF_StartImport"},
    {"Members", Way::Modal, "STARTIMPORTJC", "计次期初导入", "TfrmF_StartImport_JC", "", "TfrmF_StartImport_JC"},
    {"Members", Way::Modal, "STARTIMPORTJF", "积分期初导入", "TfrmF_StartImport_JF", "", "TfrmF_StartImport_JF"},
    // The menu kinds that open fixed forms.
    {"Kinds", Way::NewClient, "NEWCLIENT", "新会员", "", "", "TfrmBaseEdit"},
    {"Kinds", Way::SysInit, "SYSINIT", "数据初始化", "", "", "TfrmF_PassCheck"},
    {"Kinds", Way::Hangup, "HANGUP", "挂机", "", "", ""},
    // The fixed bar.
    {"Bars", Way::Bar, "btnGoodsList", "", "", "", "TfrmBaseList"},
    {"Bars", Way::Bar, "btnJCGOODS", "", "", "", "TfrmBaseList"},
    {"Bars", Way::Bar, "btnJSGOODS", "", "", "", "TfrmBaseList"},
    {"Bars", Way::Bar, "btnJSCOST2", "", "", "", "TfrmF_JSCost"},
    {"Bars", Way::Bar, "btnICWrite", "", "", "", "TfrmF_WriteCard"},
    {"Bars", Way::Bar, "btnTodayHint", "", "", "", "TfrmF_Hint"},
    {"Bars", Way::Bar, "btnChangeUser", "", "", "", "TfrmF_CalcSum"},
    {"Bars", Way::Bar, "btnSkin", "", "", "", "TfrmF_SelSkin"},
    {"Bars", Way::Bar, "btnLock", "", "", "", "TfrmF_InputPass"},
    {"Bars", Way::Bar, "btnAbout", "", "", "", "TfrmF_About"},
    {"Bars", Way::Bar, "btnReLogin", "", "", "", "TfrmF_ReLogin"},
    // The navigation bar.
    {"Bars", Way::Nav, "btnLClientList1", "", "", "", "TfrmF_ClientList"},
    {"Bars", Way::Nav, "btnLFastCost1", "", "", "", "TfrmF_FastCost"},
    {"Bars", Way::Nav, "btnLGoodsCost1", "", "", "", "TfrmF_Sale"},
    {"Bars", Way::Nav, "btnLJCCost1", "", "", "", "TfrmF_CostJC"},
    {"Bars", Way::Nav, "btnLJFDH1", "", "", "", "TfrmF_JFDH"},
    {"Bars", Way::Nav, "btnLTfrmF_Charge", "", "", "", "TfrmF_Charge"},
    {"Bars", Way::Nav, "btnLTfrmF_ChargeJC", "", "", "", "TfrmF_ChargeJC"},
    {"Bars", Way::Nav, "btnJCChargeBatch", "", "", "", "TfrmF_ChargeJC_TC"},
    {"Bars", Way::Nav, "btnLJFChange", "", "", "", "TfrmF_JFChange"},
};
// clang-format on

// The operation button of a list, on its second row.
void tourPressListOperation(QWidget *page)
{
    auto *list = page->findChild<TfrmBaseList *>();
    if (!list)
        return;
    list->grdData->selectDataRow(1, false);
    list->pData->qry->setRecNo(1);
    list->btnOpe->click();
}

// A click on a label of a room's panel on the board.
void tourClickRoomLabel(QWidget *page, int row, const char *label)
{
    auto *board = page->findChild<TfrmF_RoomCost *>();
    ASSERT_TRUE(board);
    const QRect at = board->grdData->labelRect(row, QLatin1String(label));
    ASSERT_TRUE(at.isValid()) << label;
    QTest::mouseClick(board->grdData->viewport(), Qt::LeftButton, {}, at.center());
}

void tourOpenTimedRoom(QWidget *page)
{
    tourClickRoomLabel(page, 3, "lblT_L_CLIENT_NAME");
}

void tourOpenGoodsRoom(QWidget *page)
{
    tourClickRoomLabel(page, 1, "lblNAME");
}

// The open bills page by its tab, the timed bill of V2 by its row, then 换台.
void tourMoveOpenBill(QWidget *page)
{
    auto *board = page->findChild<TfrmF_RoomCost *>();
    ASSERT_TRUE(board);
    QTabBar *tabs = board->pgcMain->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    ASSERT_EQ(board->pgcMain->currentIndex(), 1);
    QTableView *table = board->grdList->table();
    int column = 0;
    while (column < table->model()->columnCount() && table->isColumnHidden(column))
        ++column;
    const QRect row = table->visualRect(table->model()->index(1, column));
    ASSERT_TRUE(row.isValid());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_EQ(board->pList->qry->recNo(), 1);
    board->btnChangeRoom->click();
}

// Two goods scanned into the sale for the walk-in customer, then 结账.
void tourScanAndCheckOut(QWidget *window)
{
    auto *sale = qobject_cast<TfrmF_Sale *>(window);
    ASSERT_TRUE(sale);
    // A plain sale, whatever the room board opened before.
    EXPECT_EQ(sale->windowTitle().toStdString(), "前台销售");
    for (const char *goods : {"G1", "G2"}) {
        sale->edtBarcode->setText(QLatin1String(goods));
        QTest::keyClick(sale->edtBarcode, Qt::Key_Return);
    }
    ASSERT_EQ(sale->pDataD->qry->recordCount(), 2);
    sale->btnJieZhang->click();
}

void tourCheckOutSale(QWidget *window)
{
    auto *sale = qobject_cast<TfrmF_Sale *>(window);
    ASSERT_TRUE(sale);
    sale->btnJieZhang->click();
}

// 结账 in the checkout as it opened (what it offers pays the whole bill).
void tourConfirmCheckout(QWidget *window)
{
    auto *checkout = window->findChild<QPushButton *>(QStringLiteral("btnOk"));
    ASSERT_TRUE(checkout);
    ASSERT_TRUE(checkout->isEnabled());
    checkout->click();
}

// A form that needs Params, opened by its real caller: the window of a stop (its page, or
// its modal window while it is open) or the form an earlier step opened, while it is open,
// is driven as a user would. The form must open showing text (a label, an edit, a button, a
// drop-down item, a grid cell or its title holds it) and at least rows in its lists; it is
// left unconfirmed and must have written nothing. Several texts are parted by "|".
struct CallerStep
{
    const char *caller; // the code of the stop, or the what of the step, whose window calls
    const char *what;
    void (*drive)(QWidget *caller);
    const char *opens;
    const char *text;
    int rows = 0;
};

// clang-format off
const CallerStep Steps[] = {
    {"TICHENG", "the operation button on the second template", tourPressListOperation, "TfrmF_SetTiCheng",
        "收银提成"},
    {"ROOMCOST", "a timed room's customer", tourOpenTimedRoom, "TfrmF_JSCost_Room", "30.00"},
    {"ROOMCOST", "a goods room's name", tourOpenGoodsRoom, "TfrmF_Sale", "前台销售，房台信息：大厅-A2|张三|洗车", 2},
    {"a goods room's name", "结账 on the room's bill", tourCheckOutSale, "TfrmF_CostCash_Sale", "会员为：张三|当前会员余额：500"},
    {"结账 on the room's bill", "the checkout confirmed: the member's password", tourConfirmCheckout,
        "TfrmF_CheckClientPass", "8001|张三"},
    {"ROOMCOST", "换台 on the open bills page", tourMoveOpenBill, "TfrmF_ChangeRoom", "V2", 3},
    {"SALE", "two goods scanned, 结账", tourScanAndCheckOut, "TfrmF_CostCash_Sale", "33"},
};
// clang-format on

bool tourHasSteps(const char *caller)
{
    return std::any_of(std::begin(Steps), std::end(Steps),
        [caller](const CallerStep &step) { return qstrcmp(step.caller, caller) == 0; });
}

// The grids of a window, without the lists of its drop-downs.
QList<QAbstractItemView *> tourGrids(QWidget *window)
{
    QList<QAbstractItemView *> grids;
    for (QAbstractItemView *view : window->findChildren<QAbstractItemView *>()) {
        bool inCombo = false;
        for (QWidget *up = view->parentWidget(); up && up != window && !inCombo; up = up->parentWidget())
            inCombo = qobject_cast<QComboBox *>(up) != nullptr;
        if (view->model() && !inCombo)
            grids << view;
    }
    return grids;
}

// The rows the lists of a window show: its grids and the items of its drop-downs.
int tourListRows(QWidget *window)
{
    int rows = 0;
    for (QAbstractItemView *grid : tourGrids(window))
        rows += grid->model()->rowCount();
    for (QComboBox *combo : window->findChildren<QComboBox *>())
        rows += combo->count();
    return rows;
}

// Every text a window shows in its title, labels, edits, buttons, drop-downs and the cells
// of its grids' first rows.
QStringList tourShownTexts(QWidget *window)
{
    QStringList shown {window->windowTitle()};
    for (QAbstractItemView *grid : tourGrids(window)) {
        const QAbstractItemModel *model = grid->model();
        for (int row = 0; row < qMin(model->rowCount(), 20); ++row) {
            for (int column = 0; column < model->columnCount(); ++column)
                shown << model->index(row, column).data().toString();
        }
    }
    for (QLabel *label : window->findChildren<QLabel *>())
        shown << label->text();
    for (QLineEdit *edit : window->findChildren<QLineEdit *>())
        shown << edit->text();
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
        shown << button->text();
    for (QComboBox *combo : window->findChildren<QComboBox *>()) {
        for (int i = 0; i < combo->count(); ++i)
            shown << combo->itemText(i);
    }
    return shown;
}

const char *kindOf(Way way)
{
    switch (way) {
    case Way::Page:
        return "MDILIST";
    case Way::Mdi:
        return "MDI";
    case Way::Modal:
        return "MODAL";
    case Way::NewClient:
        return "NEWCLIENT";
    case Way::SysInit:
        return "SYSINIT";
    case Way::Hangup:
        return "HANGUP";
    default:
        return "";
    }
}

// The level-1 menu of each group of menu rows.
QString groupCaption(const char *group)
{
    static const QHash<QString, QString> captions {{QStringLiteral("Callers"), QStringLiteral("前台业务")},
        {QStringLiteral("Pages"), QStringLiteral("档案与报表")},
        {QStringLiteral("Dialogs"), QStringLiteral("系统与业务")},
        {QStringLiteral("Members"), QStringLiteral("会员业务")}, {QStringLiteral("Kinds"), QStringLiteral("其他")}};
    return captions.value(QString::fromLatin1(group));
}

// T_L_MENU as the database holds it for the tour: one level-1 menu per group, a row per stop.
void answerMenu(SqlDouble &sql)
{
    QList<QList<Value>> rows;
    QStringList groups;
    int seq = 0;
    for (const Stop &stop : Tour) {
        const char *kind = kindOf(stop.way);
        if (!*kind)
            continue;
        const QString group = QString::fromLatin1(stop.group).toUpper();
        if (!groups.contains(group)) {
            groups << group;
            rows.append({group, groupCaption(stop.group), 1, "", ++seq, "", "", "", 1});
        }
        rows.append({QString::fromLatin1(stop.code), QString::fromUtf8(stop.caption), 2, group, ++seq,
            QString::fromLatin1(kind), QString::fromLatin1(stop.formClass), QString::fromLatin1(stop.mod), 0});
    }
    sql.on(MenuSql).rows(
        {{"CODE", FieldType::String}, {"NAME", FieldType::WideString}, {"MENULEVEL", FieldType::Integer},
            {"PARENT", FieldType::String}, {"SEQ", FieldType::Integer}, {"TYPE", FieldType::String},
            {"FormClass", FieldType::String}, {"Mod", FieldType::String}, {"HAVENEXT", FieldType::Integer}},
        rows);
}

// The modal forms the form opener shows, in order, from its log category.
QStringList g_modalForms;
QtMessageHandler g_previousHandler = nullptr;

void noteModalForms(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    static const QRegularExpression modal(QStringLiteral("^modal form (\\S+)$"));
    const QRegularExpressionMatch match = modal.match(message);
    if (context.category && qstrcmp(context.category, "tesmar.forms") == 0 && match.hasMatch()) {
        g_modalForms << match.captured(1);
        return;
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// What a modal window showed once painted.
struct TourSeenWindow
{
    QString form;
    QStringList texts;
    int rows = 0;
};

// Closes, unconfirmed, every modal window that shows while an entry runs (the screen lock
// with the user's password: it refuses every other close), after taking its picture when a
// contact sheet is asked for. A window that is still open 5 s after the first close is a
// hang: it is noted and ended from outside. The first window of a class given to driveFirst
// is handed to its driver before it is closed.
class ModalCloser
{
public:
    ModalCloser(QStringList *titles, QList<QPixmap> *shots)
        : m_titles(titles)
        , m_shots(shots)
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start();
    }
    void driveFirst(const QString &form, std::function<void(QWidget *)> driver)
    {
        m_drivers.insert(form, std::move(driver));
    }
    void forget(const QString &form) { m_drivers.remove(form); }
    QStringList hung;
    QList<TourSeenWindow> seen;
    QStringList unfit; // what of the windows seen does not fit the shop's screen

private:
    void tick()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (modal != m_current) {
            m_current = modal;
            m_since.start();
            return; // painted before its picture is taken
        }
        if (m_since.elapsed() < 60)
            return;
        if (m_shots && !m_shot.contains(modal)) {
            m_shot << modal;
            *m_titles << QString::fromLatin1(modal->metaObject()->className()) + QStringLiteral(" ")
                    + modal->windowTitle();
            *m_shots << modal->grab();
        }
        if (!m_noted.contains(modal)) {
            m_noted << modal;
            const QString form = QString::fromLatin1(modal->metaObject()->className());
            seen.append({form, tourShownTexts(modal), tourListRows(modal)});
            for (const QString &fault : ShopScreenFaults(modal))
                unfit << form + QStringLiteral(": ") + fault;
        }
        if (const QString form = QString::fromLatin1(modal->metaObject()->className()); m_drivers.contains(form)) {
            // Driven outside this tick: what it opens runs its own event loop.
            QTimer::singleShot(0, modal, [this, modal, driver = m_drivers.take(form)] {
                driver(modal);
                m_since.start();
            });
            return;
        }
        if (m_since.elapsed() > 5000) {
            hung << QString::fromLatin1(modal->metaObject()->className());
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->QDialog::done(QDialog::Rejected);
            else
                modal->hide();
            return;
        }
        if (modal->inherits("TfrmF_InputPass")) {
            auto *pass = modal->findChild<QLineEdit *>(QStringLiteral("edtPass"));
            auto *ok = modal->findChild<QPushButton *>(QStringLiteral("btnOK"));
            if (pass && ok) {
                pass->setText(AppInfo->GetString(QStringLiteral("Password")));
                ok->click();
            }
        } else if (auto *dialog = qobject_cast<QDialog *>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
    }

    QStringList *m_titles;
    QList<QPixmap> *m_shots;
    QTimer m_timer;
    QPointer<QWidget> m_current;
    QList<QPointer<QWidget>> m_shot;
    QList<QPointer<QWidget>> m_noted;
    QElapsedTimer m_since;
    QHash<QString, std::function<void(QWidget *)>> m_drivers;
};

// The module table of the tour: the list fixture's modules with the report, the bill list, the
// members and the reservations.
void answerModules(SqlDouble &sql)
{
    // MOD, LBL, VIW, EDITFORM, ORDERBY, BASE, TREEMOD, TREEMODFIELD, CHILD, OPELIST1, OPELIST2, RPTSQL, PRINTMOD,
    // FINDVIEW, PROPERTY, ISTREE, SEQ, ISSYS, ISNOTINSERT, ISNOTEDIT
    const QList<QList<Value>> rows = {
        {"T_L_AREA", "区域", "", "", "order by CODE", "", "", "", "", "", "", "", "", "", "", 0, 0, 0, 0, 0},
        {"T_L_GOODS", "商品档案", "VIW_T_L_GOODS", "TfrmF_T_L_GOODS", "order by CODE", "", "", "", "", "", "", "", "",
            "", "", 0, 0, 0, 0, 0},
        {"T_L_GOODSTYPE", "商品类别", "", "", "order by CODE", "TREE", "", "", "", "", "", "", "", "", "", 1, 0, 0, 0,
            0},
        {"T_L_EMPLOY", "员工档案", "VIW_T_L_EMPLOY", " ", "order by CODE", "", "T_L_DEPT", "T_L_DEPT_ID", "", "", "",
            "", "", "", "CREATEUSER", 0, 0, 0, 0, 0},
        {"T_L_DEPT", "部门", "", "", "order by CODE", "TREE", "", "", "", "", "", "", "", "", "", 1, 0, 0, 0, 0},
        {"RPT_GOODSSALE", "商品销售汇总", "", "", "", "", "", "", "RPT_GOODSSALE_D", "", "",
            "select * from VIW_RPT_GOODSSALE where CREATEDATE>={CREATEDATE_B} and CREATEDATE<{CREATEDATE_E}",
            "VIW_PRINT_RPT_GOODSSALE", "", "", 0, 0, 0, 0, 0},
        {"RPT_GOODSSALE_D", "商品销售明细", "", "", "", "", "", "", "", "", "", "", "", "", "", 0, 0, 0, 0, 0},
        {"T_B_S_BILL", "出库单", "", "", "", "BILL", "", "", "T_B_S_BILLD", "", "", "", "", "", "", 0, 1, 0, 0, 0},
        {"T_B_S_BILLD", "出库单明细", "", "", "", "", "", "", "", "", "", "", "", "", "", 0, 0, 0, 0, 0},
        {"T_L_CLIENT", "会员档案", "VIW_T_L_CLIENT", "TfrmF_T_L_CLIENT", "order by CODE", "", "", "", "", "", "", "",
            "", "", "", 0, 0, 0, 0, 0},
        {"T_L_TICHENG", "提成模版", "T_L_TICHENG", "", "order by CODE", "", "", "", "",
            "Caption=提成设置 Form=TfrmF_SetTiCheng NeedRefresh=0", "", "", "", "", "", 0, 0, 0, 0, 0},
        {"T_L_GOODS_JC", "计次商品", "", "", "order by CODE", "", "", "", "", "", "", "", "", "", "", 0, 0, 0, 0, 0},
        {"T_L_GOODS_JS", "计时项目", "", "", "order by CODE", "", "", "", "", "", "", "", "", "", "", 0, 0, 0, 0, 0},
        {"T_L_RESERVE", "预约管理", "", "", "", "", "", "", "", "", "", "", "", "", "", 0, 0, 0, 0, 0},
    };
    sql.on(QStringLiteral("select * from ") + DictionaryFixture::ModTable)
        .rows(DictionaryFixture::ModuleTableFields(), rows);
}

// The rows the tour's lists show.
void answerListRows(SqlDouble &sql)
{
    const auto texts = [](std::initializer_list<const char *> names) { return DictionaryFixture::TextFields(names); };
    sql.on(QStringLiteral("select * from T_L_GOODSTYPE order by CODE"))
        .rows(texts({"ID", "PID", "CODE", "NAME"}), {{"G1", "-1", "01", "饮料"}, {"G2", "-1", "02", "零食"}});
    sql.onPattern(QStringLiteral("^select \\* from T_B_S_BILL where "))
        .rows(texts({"ID", "BILLCODE", "REMARK"}), {{"B1", "CK20260301001", "门店领用"}, {"B2", "CK20260301002", ""}});
    DictionaryFixture::answerModule(
        sql, QStringLiteral("T_L_CLIENT"), {{"ID", "编号"}, {"CODE", "卡号"}, {"NAME", "姓名"}, {"MOBILE", "手机"}});
    // The member list's page, not a member looked up by ID (the sale's and the room's).
    sql.onPattern(QStringLiteral("^select \\* from VIW_T_L_CLIENT where (?!ID=)"))
        .rows(texts({"ID", "CODE", "NAME", "MOBILE", "T_L_SHOP_ID"}),
            {{"C1", "8001", "王芳", "13800000001", "S1"}, {"C2", "8002", "李强", "13800000002", "S1"}});
    DictionaryFixture::answerModule(
        sql, QStringLiteral("T_L_TICHENG"), {{"ID", "编号"}, {"CODE", "编号"}, {"NAME", "名称"}});
    sql.onPattern(QStringLiteral("^select \\* from T_L_TICHENG where 1=1"))
        .rows(texts({"ID", "CODE", "NAME"}), {{"T1", "01", "店员提成"}, {"T2", "02", "收银提成"}});
    sql.on(QStringLiteral("select * from T_L_TICHENG where ID='T2'"))
        .rows(texts({"ID", "CODE", "NAME"}), {{"T2", "02", "收银提成"}});
    // The labels of the member panel of the counter dialogs.
    QList<QList<Value>> panel;
    int seq = 0;
    for (const auto &[col, lbl] : QList<std::pair<const char *, const char *>> {{"CODE", "卡号"}, {"NAME", "姓名"},
             {"T_L_CLIENTTYPE_NAME", "会员类型"}, {"T_L_CLIENTLEVEL_NAME", "会员级别"}, {"JF", "积分"}, {"AMT", "余额"},
             {"ENDDATE", "有效期"}, {"T_L_SHOP_NAME", "所属门店"}}) {
        panel.append({"VIW_T_L_CLIENT", col, lbl, "", ++seq, "EDIT", 0, 0, 0, 0, 0, "", ""});
    }
    sql.on(DictionaryFixture::BaseEditSQL(QStringLiteral("VIW_T_L_CLIENT")))
        .rows(texts({"MOD", "COL", "LBL", "HINT"}) + DictionaryFixture::IntegerFields({"SEQ"}) + texts({"CONTROL"})
                + DictionaryFixture::IntegerFields({"DISABLE", "X", "Y", "W", "H"}) + texts({"VALUE", "PROPERTY"}),
            panel);
}

const QString EmployeeSelect = QStringLiteral(
    "select * from T_L_EMPLOY where CODE='001' and isnull(PASSWORD,'')='602517' and ISNULL(ISSTOP,0)=0");

// The program as it starts: its own forms, the single-machine sign-in typed in by the
// user against the SQL double, the main window with the tour's menu and its bars shown, on
// the shop's screen of this program (1024 x 768): every page and window the tour opens must
// fit it with its texts whole.
class ProgramTourTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterProgramForms();
        services.setState(QStringLiteral("mssql-server"), platform::ServiceRunningState);
        ListFixture::load(sql);
        // The sale's lines, goods (their dictionary's columns, which name a line's goods) and
        // customers, the room board's procedures and rooms.
        SaleFixture::Load(sql);
        RoomFixture::Load(sql);
        ListFixture::answerRows(sql, 3);
        answerModules(sql);
        answerListRows(sql);
        answerMenu(sql);
        // A goods sale of a member asks the member's password at the checkout.
        sql.on(QStringLiteral("select * from T_F_ACCOPT"))
            .rows({{"NAME", FieldType::String}, {"VALUE", FieldType::String}},
                {{"ShowBar", "1"}, {"GoodsCostPass", "1"}});
        sql.on(QStringLiteral("select * from T_F_CORP"))
            .rows({{"NAME", FieldType::String}, {"VALUE", FieldType::WideString}}, {{"Name", "示例商贸有限公司"}});
        sql.onPattern(QStringLiteral("^exec PRO_GETCALCSUM "))
            .rows({{"NEWCLIENTIN", FieldType::Float}, {"COSTIN", FieldType::Float}, {"CHARGEIN", FieldType::Float},
                      {"NEWCLIENTCOUNT", FieldType::Integer}},
                {{200.0, 300.25, 400.0, 3}});
        sql.on(QStringLiteral("select getdate()"))
            .rows({{"NOW", FieldType::DateTime}}, {{QDateTime(QDate(2026, 3, 1), QTime(9, 0))}});
        sql.on(QStringLiteral("Select 1 From sysdatabases where name='QZ_TESMAR'"))
            .rows({{"X", FieldType::Integer}}, {{1}});
        sql.on(EmployeeSelect)
            .rows({{"ID", FieldType::String}, {"NAME", FieldType::WideString}, {"T_L_SHOP_ID", FieldType::String}},
                {{"0001", "店长", "S1"}});
        sql.on(QStringLiteral("select NAME from T_L_SHOP where ID='S1'"))
            .rows({{"NAME", FieldType::WideString}}, {{"总店"}});
        QLoggingCategory::setFilterRules(QStringLiteral("tesmar.forms.info=true"));
        g_previousHandler = qInstallMessageHandler(noteModalForms);
    }
    void TearDown() override
    {
        qInstallMessageHandler(g_previousHandler);
        QLoggingCategory::setFilterRules(QString());
        g_modalForms.clear();
        if (main) {
            main->close();
            delete main.data();
        }
        platform::SetMainWindow(nullptr);
    }

    void start()
    {
        dir.writeFile(QStringLiteral("Config.ini"), "[Version]\r\nbSingle=1\r\n");
        RunOnNextModal([](QWidget *signIn) {
            signIn->findChild<QLineEdit *>(QStringLiteral("edtCODE"))->setText(QStringLiteral("001"));
            signIn->findChild<QLineEdit *>(QStringLiteral("edtPassWord"))->setText(QStringLiteral("602517"));
            signIn->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
        });
        main = qobject_cast<TfrmF_Main *>(platform::CreateFormByName(QStringLiteral("TfrmF_Main"), nullptr));
        ASSERT_TRUE(main);
        main->timers()->setClock(&clock);
        platform::SetMainWindow(main);
        // As the program shows it, on the shop's screen this program has.
        main->showMaximized();
        QTRY_VERIFY_WITH_TIMEOUT(main->bShow, 5000);
        ASSERT_EQ(AppInfo->GetString(BagKey::UserID), QStringLiteral("0001"));
    }

    QStringList errorLogLines() const
    {
        return platform::FromGbk(dir.readFile(QStringLiteral("ErrorLog.txt")))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // A right the database knows; granted or refused to the signed-in employee.
    void right(const QString &code, bool granted)
    {
        sql.on(QStringLiteral("select * from T_L_PRI where PRI=") + QuotedStr(code))
            .rows({{"PRI", FieldType::String}}, {{code}});
        sql.on(QStringLiteral("select * from T_L_USERPRI where USERID='0001' and PRI=") + QuotedStr(code))
            .rows({{"PRI", FieldType::String}}, granted ? QList<QList<Value>> {{code}} : QList<QList<Value>> {});
    }

    void press(const Stop &stop)
    {
        const QString name = QString::fromLatin1(stop.code);
        if (stop.way == Way::Nav) {
            auto *button = main->findChild<QToolButton *>(name);
            ASSERT_TRUE(button) << stop.code;
            button->click();
            return;
        }
        auto *action = main->findChild<QAction *>(stop.way == Way::Bar ? name : QStringLiteral("btn") + name);
        ASSERT_TRUE(action) << stop.code;
        action->trigger();
    }

    // Opens each stop of the group in turn and closes it again.
    void tour(const char *group, QStringList *titles = nullptr, QList<QPixmap> *shots = nullptr)
    {
        QTabWidget *pages = main->pages();
        for (const Stop &stop : Tour) {
            if (group && qstrcmp(stop.group, group) != 0)
                continue;
            SCOPED_TRACE(stop.code);
            const QString shows = QString::fromLatin1(stop.shows);
            const int logBefore = int(errorLogLines().size());
            const int pagesBefore = pages->count();
            const int textsBefore = int(sql.plainTexts().size());
            g_modalForms.clear();
            boxes.clear();
            // The system initialisation is the built-in administrator's alone.
            if (stop.way == Way::SysInit)
                AppInfo->Insert(BagKey::UserID, QStringLiteral("-1"));
            {
                ModalCloser closer(titles, shots);
                // A modal window that calls forms needing Params is driven while it is open.
                bool driven = false;
                if (stop.way != Way::Page && tourHasSteps(stop.code)) {
                    closer.driveFirst(shows, [&](QWidget *window) {
                        driven = true;
                        runSteps(stop.code, window, closer);
                    });
                }
                press(stop);
                EXPECT_TRUE(closer.hung.isEmpty()) << closer.hung.join(QLatin1Char(' ')).toStdString();
                EXPECT_TRUE(closer.unfit.isEmpty()) << closer.unfit.join(QLatin1Char('\n')).toStdString();
                if (stop.way != Way::Page && tourHasSteps(stop.code)) {
                    EXPECT_TRUE(driven) << "the caller did not show";
                }
            }
            AppInfo->Insert(BagKey::UserID, QStringLiteral("0001"));
            checkBoxes(0, textsBefore);
            if (pages->count() > pagesBefore) {
                QWidget *page = pages->currentWidget();
                EXPECT_TRUE(page->objectName().startsWith(QStringLiteral("tab_") + shows))
                    << page->objectName().toStdString();
                if (stop.rows > 0) {
                    EXPECT_GE(tourListRows(page), stop.rows)
                        << "the fixture's rows do not show\n"
                        << sql.plainTexts().mid(textsBefore).join(QLatin1Char('\n')).toStdString();
                }
                const QStringList unfit = ShopScreenFaults(main);
                EXPECT_TRUE(unfit.isEmpty()) << unfit.join(QLatin1Char('\n')).toStdString();
                if (shots) {
                    *titles << shows + QStringLiteral(" ") + pages->tabText(pages->currentIndex());
                    // Let the page's layout settle first, as a user would see it.
                    QTest::qWait(50);
                    *shots << main->grab();
                }
                if (tourHasSteps(stop.code)) {
                    ModalCloser closer(titles, shots);
                    runSteps(stop.code, page, closer);
                    EXPECT_TRUE(closer.hung.isEmpty()) << closer.hung.join(QLatin1Char(' ')).toStdString();
                    EXPECT_TRUE(closer.unfit.isEmpty()) << closer.unfit.join(QLatin1Char('\n')).toStdString();
                }
                main->ClosePage();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                EXPECT_EQ(pages->count(), pagesBefore);
            } else if (!shows.isEmpty()) {
                EXPECT_TRUE(g_modalForms.contains(shows, Qt::CaseInsensitive))
                    << "opened: " << g_modalForms.join(QLatin1Char(' ')).toStdString();
            } else {
                EXPECT_TRUE(g_modalForms.isEmpty()) << g_modalForms.join(QLatin1Char(' ')).toStdString();
            }
            const QStringList log = errorLogLines().mid(logBefore);
            EXPECT_TRUE(log.filter(QStringLiteral("not found")).isEmpty()) << log.join(QLatin1Char('\n')).toStdString();
        }
    }

    // No error box and no English in a box since the first boxes and SQL texts.
    void checkBoxes(int boxesBefore, int textsBefore)
    {
        static const QRegularExpression english(QStringLiteral("[A-Za-z]{3,} [A-Za-z]{3,}"));
        for (const auto &box : boxes.messages().mid(boxesBefore)) {
            EXPECT_NE(box.kind, platform::MessageKind::Error)
                << box.text.toStdString() << "\n"
                << sql.plainTexts().mid(textsBefore).join(QLatin1Char('\n')).toStdString();
            EXPECT_FALSE(english.match(box.text).hasMatch()) << box.text.toStdString();
        }
    }

    // Each step of the caller on its window, in turn; a form a step opens is driven by the
    // steps it calls in turn while it is open.
    void runSteps(const char *caller, QWidget *window, ModalCloser &closer)
    {
        // What leaving a form unconfirmed must not send.
        static const QRegularExpression writes(
            QStringLiteral("^\\s*(insert|update|delete)\\b|^exec PRO_SAVE|^exec PRO_USR_ROOM_|begin tran"),
            QRegularExpression::CaseInsensitiveOption);
        for (const CallerStep &step : Steps) {
            if (qstrcmp(step.caller, caller) != 0)
                continue;
            SCOPED_TRACE(step.what);
            const QString opens = QString::fromLatin1(step.opens);
            if (tourHasSteps(step.what))
                closer.driveFirst(opens, [this, &step, &closer](QWidget *form) { runSteps(step.what, form, closer); });
            const int modalBefore = int(g_modalForms.size());
            const int seenBefore = int(closer.seen.size());
            const int boxesBefore = int(boxes.messages().size());
            const int textsBefore = int(sql.plainTexts().size());
            step.drive(window);
            closer.forget(opens);
            EXPECT_TRUE(g_modalForms.mid(modalBefore).contains(opens, Qt::CaseInsensitive))
                << "opened: " << g_modalForms.mid(modalBefore).join(QLatin1Char(' ')).toStdString();
            const QList<TourSeenWindow> seen = closer.seen.mid(seenBefore);
            const auto form
                = std::find_if(seen.begin(), seen.end(), [&opens](const TourSeenWindow &w) { return w.form == opens; });
            if (form == seen.end()) {
                ADD_FAILURE() << step.opens << " did not show";
            } else {
                for (const QString &text : QString::fromUtf8(step.text).split(QLatin1Char('|'))) {
                    EXPECT_TRUE(std::any_of(form->texts.begin(), form->texts.end(),
                        [&text](const QString &shown) { return shown.contains(text); }))
                        << "no " << text.toStdString()
                        << " among: " << form->texts.join(QLatin1Char('|')).toStdString();
                }
                EXPECT_GE(form->rows, step.rows) << "the fixture's rows do not show";
            }
            checkBoxes(boxesBefore, textsBefore);
            const QStringList sent = sql.plainTexts().mid(textsBefore);
            EXPECT_TRUE(sent.filter(writes).isEmpty()) << sent.filter(writes).join(QLatin1Char('\n')).toStdString();
        }
    }

    TempProgramDir dir;
    SqlDouble sql;
    FakeServiceState services;
    MessageRecorder boxes;
    ManualClock clock {QDateTime(QDate(2026, 3, 1), QTime(9, 0))};
    QPointer<TfrmF_Main> main;
};

TEST_F(ProgramTourTest, MenuPagesOpenWithTheirRows)
{
    start();
    tour("Pages");
}

// The list's operation button, the room board and a sale open the forms that need Params.
TEST_F(ProgramTourTest, FormsNeedingParamsOpenFromTheirCallers)
{
    start();
    tour("Callers");
}

TEST_F(ProgramTourTest, MenuDialogsOpenAndClose)
{
    start();
    tour("Dialogs");
}

TEST_F(ProgramTourTest, MemberCounterDialogsOpenAndClose)
{
    start();
    tour("Members");
}

TEST_F(ProgramTourTest, FixedMenuKindsOpenTheirForms)
{
    start();
    tour("Kinds");
}

TEST_F(ProgramTourTest, BarButtonsAndNavigationItemsOpenTheirForms)
{
    start();
    tour("Bars");
}

// A menu row whose right the employee lacks is refused with the box and opens nothing.
TEST_F(ProgramTourTest, RefusedRightOpensNothing)
{
    right(QStringLiteral("SYSSET"), false);
    start();
    g_modalForms.clear();
    const Stop sysSet = *std::find_if(
        std::begin(Tour), std::end(Tour), [](const Stop &stop) { return qstrcmp(stop.code, "SYSSET") == 0; });
    ModalCloser closer(nullptr, nullptr);
    press(sysSet);
    EXPECT_TRUE(g_modalForms.isEmpty()) << g_modalForms.join(QLatin1Char(' ')).toStdString();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("您无权限打开此模块！"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));
}

// With TESMAR_SCREENSHOT set (run under xvfb-run with QT_QPA_PLATFORM=xcb): the whole tour in
// one run, every screen on one contact sheet saved there, to be looked at.
TEST_F(ProgramTourTest, ContactSheetWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    start();
    QStringList titles {QStringLiteral("TfrmF_Main")};
    QList<QPixmap> shots {main->grab()};
    tour(nullptr, &titles, &shots);
    EXPECT_TRUE(SaveContactSheet(titles, shots, target));
}

} // namespace
