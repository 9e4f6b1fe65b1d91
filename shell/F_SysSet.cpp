/*
 * Builds the tabbed settings dialog in code and adds the few behaviours that the options form it
 * derives from does not cover. Small helpers create named controls, and one method per tab
 * arranges them; the constructor calls these methods in tab order and then fixes the size. The
 * first show runs prepareShow once, which adapts controls to the configuration and to the member
 * record's column dictionary. OK goes through btnOKSysClick, which saves the options first and the
 * dictionary rule second. Controls that are needed after construction are kept in members; the
 * others are reachable only by object name.
 */
#include "shell/F_SysSet.h"

#include "controls/ColorCombo.h"
#include "controls/NumberEdit.h"
#include "dictionary/DDPackage.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/Config.h"
#include "foundation/FormOpen.h"
#include "foundation/LogFile.h"
#include "foundation/MessageBoxes.h"
#include "foundation/SmsGateway.h"
#include "foundation/UserMessages.h"
#include "platform/FormRegistry.h"
#include "platform/WindowMessages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Key of the member record's column dictionary, used both to load it and to find the cached copy.
// The update statement in btnOKSysClick spells the same module out, so the two have to change
// together.
const QString MemberModule = QStringLiteral("T_L_CLIENT");

// Names a widget and hands it back with its own type, so that creating, naming and storing it fit
// in one expression. The object name ties a control to its option, so renaming one also changes
// which option it stands for.
template <class T> T *sysSetNamed(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QCheckBox *check(QWidget *parent, const char *name, const char *caption)
{
    return sysSetNamed(new QCheckBox(QString::fromUtf8(caption), parent), name);
}

// A number option typed in place: whole numbers only when whole, initial the form's default.
controls::NumberEdit *number(QWidget *parent, const QString &name, const char *initial, bool whole)
{
    auto *edit = new controls::NumberEdit(parent);
    edit->setObjectName(name);
    edit->setIntegerOnly(whole);
    if (whole)
        edit->setDisplayFormat(QStringLiteral("0"));
    // An empty initial text sets no value at all, which differs from "0": the deposit and card
    // price fields start this way.
    if (*initial)
        edit->setValue(platform::Value(QString::fromLatin1(initial)));
    edit->setFixedWidth(64);
    return edit;
}

QLineEdit *settingLineEdit(QWidget *parent, const char *name, const char *initial = "", int width = 0)
{
    auto *edit = sysSetNamed(new QLineEdit(QString::fromUtf8(initial), parent), name);
    if (width > 0)
        edit->setFixedWidth(width);
    return edit;
}

QComboBox *list(QWidget *parent, const char *name, const QStringList &items)
{
    auto *combo = sysSetNamed(new QComboBox(parent), name);
    combo->addItems(items);
    return combo;
}

QLabel *label(QWidget *parent, const char *caption)
{
    return new QLabel(QString::fromUtf8(caption), parent);
}

// A line of an option with its captions around it ("每推荐一位会员，送推荐人" [n] "积分").
QWidget *inlineRow(QWidget *parent, const QList<QWidget *> &parts)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    for (QWidget *part : parts) {
        part->setParent(row);
        layout->addWidget(part);
    }
    layout->addStretch(1);
    return row;
}

// Lays the items out row by row in the given number of columns.
void addInColumns(QGridLayout *grid, const QList<QWidget *> &items, int columns)
{
    for (int i = 0; i < items.size(); ++i)
        grid->addWidget(items.at(i), i / columns, i % columns);
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c, 1);
}

// Makes one check box per name and caption pair, in table order. The boxes are only created here;
// the caller has to put them into a layout or hide them.
QList<QWidget *> checks(QWidget *parent, const QList<std::pair<const char *, const char *>> &table)
{
    QList<QWidget *> made;
    for (const auto &[name, caption] : table)
        made << check(parent, name, caption);
    return made;
}

// Appends a tab, so the order in which the page methods run is the order of the tabs.
QWidget *page(QTabWidget *tabs, const char *name, const char *caption)
{
    auto *w = sysSetNamed(new QWidget(tabs), name);
    tabs->addTab(w, QString::fromUtf8(caption));
    return w;
}

} // namespace

TfrmF_SysSet::TfrmF_SysSet(QWidget *parent)
    : TfrmF_OPT(parent)
{
    setObjectName(QStringLiteral("frmF_SysSet"));
    setWindowTitle(QStringLiteral("系统设置"));
    pgc1 = sysSetNamed(new QTabWidget(pnl1), "pgc1");
    // Every page caption stays in sight: the dialog is as wide as its tabs.
    pgc1->setUsesScrollButtons(false);
    auto *layout = new QVBoxLayout(pnl1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pgc1);
    systemPage();
    phonePage();
    smsPage();
    passwordPage();
    printPage();
    icPage();
    stockPage();
    hintPage();
    payPage();
    salesmanPage();
    pgc1->setCurrentIndex(0);

    // The inherited OK handling on this object is cut first. Otherwise a click would run it as
    // well as btnOKSysClick, which calls the inherited save itself.
    disconnect(btnOK, &QPushButton::clicked, this, nullptr);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_SysSet::btnOKSysClick);
    connect(btnSMSAMT, &QPushButton::clicked, this, &TfrmF_SysSet::btnSMSAMTClick);
    connect(btnPrintSet, &QPushButton::clicked, this, [] { ShowModalByName(QStringLiteral("TfrmF_PrintSet")); });
    // The clicked signal comes only from the user, not from setChecked. A merchant kind set by
    // code therefore needs its own call to ShowWeChatFields, which prepareShow makes.
    for (QRadioButton *kind : {radSimpleShop, radSpecialShop})
        connect(kind, &QRadioButton::clicked, this, &TfrmF_SysSet::ShowWeChatFields);
    // In a dialog Qt lets Enter press an auto-default button. Turning that off keeps Enter in a
    // text field from triggering one of these four by that route.
    for (QPushButton *b : {btnOK, btnCancel, btnSMSAMT, btnPrintSet})
        b->setAutoDefault(false);
    // The options form fixed its size before these pages existed.
    setFixedSize(sizeHint());
}

QWidget *TfrmF_SysSet::systemPage()
{
    QWidget *w = page(pgc1, "tsSystem", "系统选项设置");
    auto *program = sysSetNamed(new QGroupBox(QStringLiteral("程序设置"), w), "grpProgram");
    auto *color = sysSetNamed(new controls::ColorCombo(program), "cbxNotNullColor");
    color->setColorValue(16772313);
    // Made ahead of the list because prepareShow has to reach it later to put the configured key
    // into its caption.
    chkFormTop = check(program, "chkFormTop", "启用F8键呼出窗口并置顶/最小化窗口");
    auto *programGrid = new QGridLayout(program);
    addInColumns(programGrid,
        {check(program, "chkMinHide", "系统最小化时隐藏到托盘"),
            check(program, "chkRestoreNeedPass", "从托盘恢复时需要录入登录用户密码（管理员密码也行）"),
            inlineRow(program,
                {check(program, "chkColorIsNotNull", "必填数据项颜色标识"), label(program, "必填项数据颜色："), color}),
            check(program, "chkShowBar", "显示快捷操作栏"), chkFormTop,
            check(program, "chkBakFile", "程序退出提示备份数据")},
        2);

    auto *sales = sysSetNamed(new QGroupBox(QStringLiteral("商品/消费/积分设置"), w), "grpSales");
    // Kept in a member because its tick is read from and written to the column dictionary by
    // updateMobileRepeat and btnOKSysClick. It is only placed further down, among the other
    // options.
    chkMobileRepeat = check(sales, "chkMobileRepeat", "会员档案手机号码不允许重复");
    // Items are collected in display order and laid out in one go at the end, filling two columns
    // from left to right. Adding one in the middle moves all later ones by a cell.
    QList<QWidget *> items;
    items << inlineRow(sales,
        {check(sales, "chkCANJFDX", "启用积分抵现功能"), number(sales, "edtJFDXNUM", "100", false),
            label(sales, "积分抵一元现金")});
    items << check(sales, "chkCHANGEAMT", "允许修改实收金额（应收金额可实收金额可以不一致）");
    items << inlineRow(
        sales, {check(sales, "chkYAJIN", "办卡缴纳押金"), number(sales, "edtYAJINAMT", "", true), label(sales, "元")});
    items << check(sales, "chkBACKYAJIN", "会员退卡时需要退押金");
    items << inlineRow(sales,
        {check(sales, "chkSALECARD", "售卡缴纳金额"), number(sales, "edtSALECARDAMT", "", true), label(sales, "元")});
    items << checks(sales,
        {{"chkCardReadOnly", "会员操作只允许刷卡，不允许手动录入卡号"}, {"chkTICHENG", "启用业务员提成"},
            {"chkTICHENGAMTAVG", "提成业绩均分"}, {"chkFastZK", "快速消费启用折扣"},
            {"chkQUOTAAMT", "快速消费使用定额（使用定额后数字无法改动）"}, {"chkJFUpgrade", "开启积分自动升级功能"}});
    items << chkMobileRepeat;
    items << check(sales, "chkCanTouZhi", "允许会员卡透支使用");
    items << check(sales, "chkJFJS", "启用推荐人积分功能");
    items << inlineRow(
        sales, {label(sales, "每推荐一位会员，送推荐人"), number(sales, "edtTJJF", "0", false), label(sales, "积分")});
    items << inlineRow(sales,
        {label(sales, "会员（被推荐）每消费"), number(sales, "edtCOSTPERJF", "0", false),
            label(sales, "元，推荐人可获积分1分")});
    items << checks(sales,
        {{"chkGOODSCODE", "商品档案自动编号"}, {"chkCOSTNOTEXIT", "商品消费界面消费后界面不退出"},
            {"chkZERONOCOST", "会员卡余额为0不允许消费"}, {"chkMUTIGOODS", "商品消费明细行同商品不合并"}});
    items << inlineRow(sales,
        {label(sales, "消费小数点设置："),
            list(sales, "cbxCOSTDECIMAL", {QString(), QStringLiteral("抹零到元"), QStringLiteral("四舍五入到元")})});
    items << checks(sales,
        {{"chkCHARGEFUZHI", "储值充值允许负值（退款的情况，业务员将无效）"},
            {"chkGOODSCOSTMINUS", "商品消费允许负数(退款的情况，业务员将无效）"}, {"chkJCCHARGEJF", "计次充值积分"},
            {"chkJCTCCHARGEJF", "计次套餐充值积分"}, {"chkJSDISCRATE", "计时消费启用折扣"},
            {"chkAmtToQty", "消费时金额反算数量"},
            {"chkNotClientAll", "进入会员档案列表默认不查询所有会员信息，采用手动查询方式"},
            {"chkClientLike", "刷卡支持模糊查询"}});
    // Last, so that hiding them leaves no gap between the other options.
    lblClearJF1 = label(sales, "自动清除");
    edtCLEARSPECIALJFDAY = number(sales, "edtCLEARSPECIALJFDAY", "0", true);
    lblClearJF2 = label(sales, "天前积分");
    items << inlineRow(sales, {lblClearJF1, edtCLEARSPECIALJFDAY, lblClearJF2});
    QWidget *payWay = inlineRow(sales,
        {label(sales, "结账时默认结算方式："),
            list(sales, "cbxPAYWAY",
                {QStringLiteral(" "), QStringLiteral("余额"), QStringLiteral("现金"), QStringLiteral("银行卡"),
                    QStringLiteral("其它")})});
    // The row is hidden as a whole, but its combo box still exists under its name and keeps its
    // value. It comes last, so its empty cell is not noticed.
    payWay->setVisible(false);
    items << payWay;
    addInColumns(new QGridLayout(sales), items, 2);

    auto *layout = new QVBoxLayout(w);
    layout->addWidget(program);
    layout->addWidget(sales);
    layout->addStretch(1);
    return w;
}

QWidget *TfrmF_SysSet::phonePage()
{
    QWidget *w = page(pgc1, "tsPhone", "智能电话设置");
    auto *note = label(w, "本页只针对有智能语音设备的用户，设备购买请参见软件关于！");
    note->setStyleSheet(QStringLiteral("color: red"));
    auto *grid = new QGridLayout;
    // Each entry holds exactly two widgets, the caption and the row with the field, because the
    // loop below reads elements 0 and 1 without checking.
    const QList<QList<QWidget *>> rows = {
        {label(w, "IP前缀："), inlineRow(w, {settingLineEdit(w, "edtIP", "", 120)})},
        {label(w, "外线加拨："),
            inlineRow(
                w, {settingLineEdit(w, "edtOutNumber", "", 120), label(w, "（如17951，无需加拨留空，仅限外地号码）")})},
        {label(w, "并等待"), inlineRow(w, {settingLineEdit(w, "edtDailWait", "", 120), label(w, "毫秒后拨号")})},
        {label(w, "录音方式："),
            inlineRow(w,
                {list(w, "cbxRecordType",
                    {QStringLiteral("所有通话录音"), QStringLiteral("所有去电录音"),
                        QStringLiteral("所有来电录音")})})},
        {label(w, "通话时长小于"),
            inlineRow(w,
                {settingLineEdit(w, "edtPhoneCallTime", "0", 120),
                    label(w, "秒不记入通话记录（0表示都计入通话记录）")})},
        {label(w, "通话时长小于"),
            inlineRow(w, {settingLineEdit(w, "edtRecordEffCallTime", "0", 120), label(w, "秒不记录录音")})},
    };
    for (int r = 0; r < rows.size(); ++r) {
        grid->addWidget(rows[r][0], r, 0, Qt::AlignRight);
        grid->addWidget(rows[r][1], r, 1);
    }
    // The rows above use indexes 0 to 5, so rows.size(), here 6, is the first free one. It stays
    // right when a row is added to the list.
    grid->addWidget(check(w, "chkMustRecord", "客户端强制录音"), int(rows.size()), 1);
    grid->setColumnStretch(1, 1);
    auto *layout = new QVBoxLayout(w);
    layout->addWidget(note);
    layout->addLayout(grid);
    layout->addStretch(1);
    return w;
}

QWidget *TfrmF_SysSet::smsPage()
{
    QWidget *w = page(pgc1, "tsSms", "短信设置");
    // The account fields are members because btnSMSAMTClick reads what is typed in them at that
    // moment, so an account can be tried before it is saved.
    edtSmsUserName = settingLineEdit(w, "edtSmsUserName", "", 180);
    edtSmsPassWord = settingLineEdit(w, "edtSmsPassWord", "", 180);
    // Only the display is masked; text() still returns what was typed, which the balance query
    // relies on.
    edtSmsPassWord->setEchoMode(QLineEdit::Password);
    btnSMSAMT = sysSetNamed(new QPushButton(QStringLiteral("查询余额"), w), "btnSMSAMT");
    auto *account = new QGridLayout;
    account->addWidget(label(w, "用户名："), 0, 0, Qt::AlignRight);
    account->addWidget(edtSmsUserName, 0, 1);
    account->addWidget(label(w, "密  码："), 1, 0, Qt::AlignRight);
    account->addWidget(edtSmsPassWord, 1, 1);
    account->addWidget(btnSMSAMT, 1, 2);
    account->setColumnStretch(3, 1);
    auto *grid = new QGridLayout;
    addInColumns(grid,
        checks(w,
            {{"chkSMSCHARGE", "会员充值后发送通知短信"}, {"chkSMSCOST", "会员消费后发送通知短信"},
                {"chkSMSJFDH", "会员积分兑换后发送通知短信"}, {"chkSMSJFTZ", "会员积分调整后发送通知短信"},
                {"chkSMSHINT", "短信余额低于50条时提示"}, {"chkCOUPONSMS", "电子券发送短信通知"},
                {"chkGOODSINOUT", "会员寄件取件发送短信"}, {"chkRESERVESMS", "会员预约发送短信通知"}}),
        2);
    auto *layout = new QVBoxLayout(w);
    layout->addLayout(account);
    layout->addLayout(grid);
    layout->addStretch(1);
    return w;
}

QWidget *TfrmF_SysSet::passwordPage()
{
    QWidget *w = page(pgc1, "tsPassword", "密码设置");
    auto *grid = new QGridLayout;
    grid->addWidget(
        inlineRow(w, {label(w, "会员卡初始密码："), settingLineEdit(w, "edtClientPass", "", 120)}), 0, 0, 1, 2);
    const QList<QWidget *> items = checks(w,
        {{"chkFastCostPass", "快速消费需要密码"}, {"chkJCCostPass", "计次消费需要密码"},
            {"chkGoodsCostPass", "商品消费需要密码"}, {"chkJFDHPass", "积分兑换需要密码"},
            {"chkJFDXPass", "积分抵现需要密码"}, {"chkJSCostPass", "计时消费需要密码"}});
    // Row 0 is taken by the initial password across both columns, so the boxes start one row
    // lower: item 3 goes to row 1 + 3 / 2 = 2, column 1.
    for (int i = 0; i < items.size(); ++i)
        grid->addWidget(items.at(i), 1 + i / 2, i % 2);
    // Kept as options, not offered.
    for (QWidget *hidden : checks(w, {{"chkJCCZPass", "计次充值需要密码"}, {"chkCZCZPass", "储值充值需要密码"}}))
        hidden->setVisible(false);
    auto *layout = new QVBoxLayout(w);
    layout->addLayout(grid);
    layout->addStretch(1);
    return w;
}

QWidget *TfrmF_SysSet::printPage()
{
    QWidget *w = page(pgc1, "tsPrint", "打印设置");
    // Each entry yields two controls that share the view's name. FASTCOST gives the box
    // chkVIW_PRINT_FASTCOST and the number edtVIW_PRINT_FASTCOSTTIMES, so a changed entry renames
    // both of them.
    static const std::pair<const char *, const char *> views[] = {
        {"FASTCOST", "会员快速消费后系统自动打印小票"},
        {"GOODSCOST", "会员商品消费后系统自动打印小票"},
        {"JCCOST", "会员计次消费后系统自动打印小票"},
        {"JSCOST", "会员计时消费后系统自动打印小票"},
        {"CHARGE", "会员卡储值充值后系统自动打印小票"},
        {"CHARGEJC", "会员计次充值后系统自动打印小票"},
        {"CHARGEJC_TC", "会员计次套餐充值后系统自动打印小票"},
        {"CHARGEJF", "积分调整后自动打印小票"},
        {"JFDH", "会员积分兑换后系统自动打印小票"},
        {"CHANGECARD", "会员换卡/挂失自动打印小票"},
        {"BACK", "会员退卡自动打印小票"},
        {"JB", "会员交班自动打印小票"},
        {"T_B_P_BILL", "商品入库单保存后自动打印小票"},
        {"T_B_S_BILL", "商品出库单保存后自动打印小票"},
        {"T_B_I_MOVE", "商品调拨单保存后自动打印小票"},
        {"T_B_I_CHANGE", "库存调整单保存后自动打印小票"},
        {"T_L_GOODS_IN", "商品寄存取件自动打印小票"},
    };
    auto *grid = new QGridLayout;
    int r = 0;
    for (const auto &[view, caption] : views) {
        const QString option = QStringLiteral("VIW_PRINT_") + QLatin1String(view);
        auto *box = new QCheckBox(QString::fromUtf8(caption), w);
        box->setObjectName(QStringLiteral("chk") + option);
        // Two entries share a grid row and each takes three cells: box, caption and number. Entry
        // 3 lands in row 3 / 2 = 1 and starts at column (3 % 2) * 3 = 3, so it fills columns 3 to
        // 5.
        grid->addWidget(box, r / 2, (r % 2) * 3);
        grid->addWidget(label(w, "打印次数："), r / 2, (r % 2) * 3 + 1);
        grid->addWidget(
            number(w, QStringLiteral("edt") + option + QStringLiteral("TIMES"), "1", true), r / 2, (r % 2) * 3 + 2);
        ++r;
    }
    grid->setColumnMinimumWidth(3, 24);
    btnPrintSet = sysSetNamed(new QPushButton(QStringLiteral("打印样式设计"), w), "btnPrintSet");
    auto *layout = new QVBoxLayout(w);
    layout->addLayout(grid);
    layout->addWidget(inlineRow(w, {check(w, "chkPrintDialog", "打印前先弹出打印设置对话框")}));
    // A button placed straight into the vertical layout would stretch across the page; the row
    // keeps it at its natural width.
    layout->addWidget(inlineRow(w, {btnPrintSet}));
    layout->addStretch(1);
    return w;
}

QWidget *TfrmF_SysSet::icPage()
{
    QWidget *w = page(pgc1, "tsIC", "IC读卡器设置");
    // A member because prepareShow ticks and locks it when the program is set to work with IC
    // cards only.
    chkUseIC = check(w, "chkUseIC", "启用非接触式IC卡（M1芯片）");
    auto *notes = sysSetNamed(new QGroupBox(QStringLiteral("设置说明"), w), "grpICNote");
    auto *noteText = label(notes,
        "1、M1卡需先经本程序写卡后才能使用；\n"
        "2、目前只支持URF-R330型号的读卡器。");
    (new QVBoxLayout(notes))->addWidget(noteText);
    auto *layout = new QVBoxLayout(w);
    layout->addWidget(chkUseIC);
    layout->addWidget(inlineRow(w, {label(w, "固定长度："), number(w, "edtICLENGTH", "10", true), label(w, "位")}));
    layout->addWidget(notes);
    layout->addStretch(1);
    return w;
}

QWidget *TfrmF_SysSet::stockPage()
{
    QWidget *w = page(pgc1, "tsStock", "库存设置");
    auto *layout = new QVBoxLayout(w);
    // The warning quantity accepts fractions, unlike the card length on the previous tab, which is
    // limited to whole numbers.
    layout->addWidget(inlineRow(
        w, {label(w, "当单件商品库存低于"), number(w, "edtWarnQty", "10", false), label(w, "出现在库存预警报表")}));
    layout->addWidget(check(w, "chkZEROOUT", "库存为0不允许出库"));
    layout->addStretch(1);
    return w;
}

QWidget *TfrmF_SysSet::hintPage()
{
    QWidget *w = page(pgc1, "tsHint", "提醒设置");
    auto *grid = new QGridLayout;
    grid->addWidget(check(w, "chkPopHint", "开启弹屏提醒"), 0, 0, 1, 2);
    static const std::pair<const char *, const char *> days[] = {
        {"speBeforeBirth", "提前多少天提醒会员生日："},
        {"speBeforeEnd", "提前多少天提醒会员到期："},
        {"speBeforeJCEnd", "提前多少天提醒计次到期："},
        {"speBeforeSelfEnd", "提前多少天提醒自定义到期："},
        {"speBeforeReserveEnd", "提前多少天提醒预约到期："},
    };
    int r = 1;
    for (const auto &[name, caption] : days) {
        auto *spin = sysSetNamed(new QSpinBox(w), name);
        // The spin box clamps to this range, so a larger value set by code, such as 120, becomes
        // 100.
        spin->setRange(0, 100);
        spin->setFixedWidth(80);
        grid->addWidget(label(w, caption), r, 0, Qt::AlignRight);
        // The row advances only here, after the caption has used it, so caption and spin box share
        // a line. Counting starts at 1 because the pop-up option fills row 0.
        grid->addWidget(spin, r++, 1);
    }
    grid->setColumnStretch(2, 1);
    auto *layout = new QVBoxLayout(w);
    layout->addLayout(grid);
    layout->addStretch(1);
    return w;
}

QWidget *TfrmF_SysSet::payPage()
{
    QWidget *w = page(pgc1, "tsPay", "支付接口设置");
    // Lays out caption and field pairs and returns them flat and alternating: row r gives its
    // caption at index 2r and its field at 2r + 1. The WeChat group relies on this order to pick
    // out the fields of each merchant kind.
    auto form = [](QGroupBox *group, const QList<std::pair<const char *, QWidget *>> &rows) {
        auto *grid = new QGridLayout(group);
        QList<QWidget *> made;
        for (int r = 0; r < rows.size(); ++r) {
            QLabel *caption = label(group, rows[r].first);
            grid->addWidget(caption, r, 0, Qt::AlignRight);
            grid->addWidget(rows[r].second, r, 1);
            made << caption << rows[r].second;
        }
        grid->setColumnStretch(1, 1);
        return made;
    };
    auto *alipay = sysSetNamed(new QGroupBox(QStringLiteral("支付宝接口设置"), w), "grpAlipay");
    // The private key is pasted into a masked box: its lines are kept, never shown.
    form(alipay,
        {{"支付宝APPID：", settingLineEdit(alipay, "edtAPAppID")},
            {"支付宝应用私钥：", settingLineEdit(alipay, "edtAPPKey")}});

    auto *wechat = sysSetNamed(new QGroupBox(QStringLiteral("微信接口设置"), w), "grpWeChat");
    // Radio buttons with the same parent exclude each other, so this widget of their own makes the
    // two merchant kinds one choice.
    auto *kinds = new QWidget(wechat);
    radSimpleShop = sysSetNamed(new QRadioButton(QStringLiteral("普通商户"), kinds), "radSimpleShop");
    radSpecialShop = sysSetNamed(new QRadioButton(QStringLiteral("特约商户"), kinds), "radSpecialShop");
    radSimpleShop->setChecked(true);
    auto *kindRow = new QHBoxLayout(kinds);
    kindRow->setContentsMargins(0, 0, 0, 0);
    kindRow->addWidget(radSimpleShop);
    kindRow->addWidget(radSpecialShop);
    kindRow->addStretch(1);
    const QList<QWidget *> fields = form(wechat,
        {{"商户类型：", kinds}, {"公共账号AppId：", settingLineEdit(wechat, "edtWXAppID")},
            {"微信商户号：", settingLineEdit(wechat, "edtWXSHOPID")},
            {"API密钥：", settingLineEdit(wechat, "edtWXSecret")},
            {"微信子商户号：", settingLineEdit(wechat, "edtWXSubShop")}});
    // Indexes 0 and 1 are the merchant kind itself and stay visible. The next three rows are
    // indexes 2 to 7, shown for an ordinary merchant, and the sub-merchant row is 8 and 9. A row
    // inserted or moved above means these numbers must change too.
    m_simpleShopFields = fields.mid(2, 6);
    m_specialShopFields = fields.mid(8, 2);

    auto *relay = sysSetNamed(
        new QGroupBox(QStringLiteral("专用综合移动支付接口（支付宝,微信等同时支持，可通过销售商获取，方便快捷）"), w),
        "grpRelay");
    form(relay,
        {{"商户号：", settingLineEdit(relay, "edtShopID")}, {"终端号：", settingLineEdit(relay, "edtterminal_id")},
            {"Access Token：", settingLineEdit(relay, "edtaccess_token")}});

    auto *layout = new QVBoxLayout(w);
    layout->addWidget(alipay);
    layout->addWidget(wechat);
    layout->addWidget(relay);
    layout->addStretch(1);
    return w;
}

QWidget *TfrmF_SysSet::salesmanPage()
{
    QWidget *w = page(pgc1, "tsSalesman", "业务员提醒");
    auto *grid = new QGridLayout;
    addInColumns(grid,
        checks(w,
            {{"chkCZCZ_YWY_HINT", "储值充值提醒选择业务员"}, {"chkKSXF_YWY_HINT", "快速消费提醒选择业务员"},
                {"chkJCCZ_YWY_HINT", "计次充值提醒选择业务员"}, {"chkJCTC_YWY_HINT", "计次套餐提醒选择业务员"},
                {"chkJCXF_YWY_HINT", "计次消费提醒选择业务员"}, {"chkSPXF_YWY_HINT", "商品消费提醒选择业务员"},
                {"chkJSXF_YWY_HINT", "计时消费提醒选择业务员"}}),
        2);
    auto *layout = new QVBoxLayout(w);
    layout->addLayout(grid);
    layout->addStretch(1);
    return w;
}

void TfrmF_SysSet::showEvent(QShowEvent *event)
{
    // The base class goes first, so that anything it sets while handling the event is in place
    // before prepareShow reads the merchant kind or overrides a tick. The flag limits the
    // preparation to the first show, so a later show does not undo what the user changed.
    TfrmF_OPT::showEvent(event);
    if (!m_prepared)
        prepareShow();
}

void TfrmF_SysSet::prepareShow()
{
    m_prepared = true;
    // Only the exact text 1 shows the points-clearing fields; a missing entry falls back to 0 and
    // hides them.
    const bool clearing
        = ReadIniStr(ConfigFileName, QStringLiteral("Login"), QStringLiteral("CLEARSPECIALJFDAY"), QStringLiteral("0"))
        == QLatin1String("1");
    for (QWidget *part : {static_cast<QWidget *>(lblClearJF1), static_cast<QWidget *>(edtCLEARSPECIALJFDAY),
             static_cast<QWidget *>(lblClearJF2)})
        part->setVisible(clearing);
    if (AppInfo->GetInteger(QStringLiteral("OnlyIC")) == 1) {
        // Ticked as well as disabled, so the option counts as switched on and the user cannot take
        // it off.
        chkUseIC->setChecked(true);
        chkUseIC->setEnabled(false);
    }
    const QString hotKey = AppInfo->GetString(QStringLiteral("HotKeyStr1"));
    // The caption was built with F8. With F9 configured it reads "启用F9键..." instead, and with no
    // key configured it stays as it was.
    if (!hotKey.isEmpty())
        chkFormTop->setText(chkFormTop->text().replace(QStringLiteral("F8"), hotKey));
    ShowWeChatFields();
    updateMobileRepeat();
}

void TfrmF_SysSet::ShowWeChatFields()
{
    // The kinds exclude each other, so one list appears as the other disappears. Captions are in
    // the lists too, which keeps a label from staying behind without its field.
    for (QWidget *field : std::as_const(m_simpleShopFields))
        field->setVisible(radSimpleShop->isChecked());
    for (QWidget *field : std::as_const(m_specialShopFields))
        field->setVisible(radSpecialShop->isChecked());
}

// Takes the tick from the ISNOTREPEAT value in the dictionary row whose COL is MOBILE, ignoring
// case and outer spaces. Without a dictionary the tick is left alone; without either field or such
// a row it is cleared. If several rows match, the last one counts.
void TfrmF_SysSet::updateMobileRepeat()
{
    DBPkg *columns = GetDDColPkg(MemberModule);
    if (!columns)
        return;
    platform::MemDataSet *ds = columns->GetDS();
    const int col = ds->findField(QStringLiteral("COL"));
    const int unique = ds->findField(QStringLiteral("ISNOTREPEAT"));
    bool ticked = false;
    for (int row = 0; col >= 0 && unique >= 0 && row < ds->recordCount(); ++row) {
        if (ds->valueAt(row, col).toString().trimmed().compare(QLatin1String("MOBILE"), Qt::CaseInsensitive) == 0)
            ticked = ds->valueAt(row, unique).toInt() == 1;
    }
    chkMobileRepeat->setChecked(ticked);
}

void TfrmF_SysSet::btnOKSysClick()
{
    // The result is kept rather than tested at once, because the main window is told to reload the
    // options whether or not the save succeeded.
    const bool saved = btnOKClick();
    platform::SendMessage(platform::HandleOf(platform::MainWindow()), platform::UM_RELOADOPT);
    // A failed save leaves every option as it was: the member record's rule stays too.
    if (!saved)
        return;
    const QString sql
        = QStringLiteral("update T_DD_COL_TABLE set ISNOTREPEAT=%1 where MOD='T_L_CLIENT' and COL='MOBILE'")
              .arg(chkMobileRepeat->isChecked() ? 1 : 0);
    QString error;
    // The options are already saved by now. If this update fails, the error goes to the log, and
    // the cached dictionary is not refreshed.
    if (!QryPkg->doSQL(sql, error)) {
        WriteLogFile(ErrorLogFile, error);
        return;
    }
    // Only a dictionary that is already cached needs refreshing, so that forms using it see the
    // new rule; nothing is loaded just for this.
    if (DBPkg *cached = FindCachedPkg(DDColPkgList, MemberModule))
        cached->Refresh();
}

void TfrmF_SysSet::btnSMSAMTClick()
{
    const QString caption = QStringLiteral("提示");
    // Checks run from top to bottom, and the first empty field gets the focus before anything is
    // sent. A user name of spaces counts as empty, while a password of spaces does not.
    if (edtSmsUserName->text().trimmed().isEmpty()) {
        ShowWarn(QStringLiteral("短信账户不能为空，请输入！"), caption);
        edtSmsUserName->setFocus();
        return;
    }
    if (edtSmsPassWord->text().isEmpty()) {
        ShowWarn(QStringLiteral("短信账户密码不能为空，请输入！"), caption);
        edtSmsPassWord->setFocus();
        return;
    }
    const QString reply
        = SmsGatewayGet(SmsBalanceUrl(SmsBalanceAddress(), edtSmsUserName->text(), edtSmsPassWord->text()));
    // The first three characters are the status, and the count is read from the sixth on: after
    // 100 and two more characters, a remaining "25" is shown as 25. Any reply that starts with
    // neither code, including an empty one, ends in the network message.
    if (reply.startsWith(QLatin1String("100")))
        ShowInfo(QStringLiteral("剩余短信：") + reply.mid(5) + QStringLiteral("条！"), caption);
    else if (reply.startsWith(QLatin1String("101")))
        ShowError(QStringLiteral("验证失败，请检查帐号或者密码是否正确！"), QStringLiteral("错误"));
    else
        ShowError(QStringLiteral("验证失败，请检查网络是否正常！"), QStringLiteral("错误"));
}
