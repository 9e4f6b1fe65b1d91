// The controls of the tabbed checkouts and their places: the amount due on top, the
// three tender tabs, the password panel and the two buttons at the bottom. The form
// takes the size its contents ask for, so it shrinks when the password panel hides.
#include "payments/CostCashTabs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Describes one row of the first tab. The names become Qt object names, while caption and hint are
// UTF-8 bytes and need fromUtf8. A null second means the row has no second box, and hint is then
// not read.
struct CashSpec
{
    CashBox box;
    const char *chk;
    const char *caption;
    const char *amount;
    const char *second;
    const char *hint;
};

// The rows of the first tab from top to bottom.
const CashSpec kCashRows[] = {
    {CashBox::Card, "chkCARD", "储值支付", "edtECARD", nullptr, nullptr},
    {CashBox::Cash, "chkCASH", "现金支付", "edtECASH", nullptr, nullptr},
    {CashBox::JF, "chkJF", "积分抵现", "edtEJF", nullptr, nullptr},
    {CashBox::Bank, "chkBANK", "银行卡", "edtEBANK", "edtBANKNO", "请输入银行卡号……"},
    {CashBox::Other, "chkOTHER", "其它", "edtEOTHER", "edtEREMARK", "请输入备注信息"},
    {CashBox::Coupon, "chkCOUPON", "电子券", "edtECOUPON", "edtECOUPONCODE", "请输入电子券号后回车"},
};

// Object names and captions of one wallet tab, so that buildWalletTab can build both tabs with the
// same code.
struct WalletSpec
{
    const char *tab;
    const char *caption;
    const char *chk;
    const char *chkCaption;
    const char *amount;
    const char *scan;
    const char *personal;
    const char *personalCaption;
    const char *tradeNo;
    const char *info;
    const char *query;
};

// Indexed by int(Wallet), so the entries must stand in the order of the enum values: Alipay at 0,
// WeiXin at 1. Swapping them would put one wallet's captions and object names on the other's
// controls.
const WalletSpec kWalletTabs[] = {
    {"tab2", "支付宝支付[F2]", "chkAlipay", "支付宝", "edtEAlipay", "edtAlipayInput", "chkAlipayPersonal",
        "支付宝个人账户收款", "lblTradeNo", "lblInfo", "btnQueryResult"},
    {"tab3", "微信支付[F3]", "chkWXPay", "微信", "edtEWXPay", "edtWXPayInput", "chkWeixinPersonal", "微信个人账户收款",
        "lblTradeNoWX", "lblInfoWX", "btnQueryResultWX"},
};

QLineEdit *tabLineEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

// Amounts as typed: digits with at most two decimals, so that the figure shown is the
// figure charged.
void moneyBox(QLineEdit *edit)
{
    // Accepts "12", "12.", "12.34", ".5", a lone "." and an empty box, and blocks the keystroke
    // that would make "12.345" or "-1". Code that reads the amount must therefore cope with empty
    // text and ".". A validator limits typing only: setText from code is not checked.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]*(\\.[0-9]{0,2})?$")), edit));
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setMaximumWidth(130);
}

// A null name leaves the label without an object name, which is how the fixed captions are made.
QLabel *tabLabel(QWidget *parent, const char *name, const QString &text = QString())
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QLatin1String(name));
    return l;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Enter is handled by the form: it presses OK only while OK is the default button.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Creates the rows the model offers and stores their widgets in m_rows, so m_model must be set
// before. A box that is not offered gets no widgets: its CashRow keeps null pointers, and code
// using row() has to test them. The widget is made without a parent, and addTab in buildControls
// takes ownership.
QWidget *TfrmCostCashTabs::buildFirstTab()
{
    tab1 = new QWidget;
    tab1->setObjectName(QStringLiteral("tab1"));
    auto *grid = new QGridLayout(tab1);
    grid->setColumnStretch(2, 1);
    grid->setVerticalSpacing(8);
    const bool charge = m_model->kind() == CostCashKind::Charge;
    // Counts only the rows really placed, so a tender that is not offered leaves no gap in the
    // grid.
    int line = 0;
    for (const CashSpec &spec : kCashRows) {
        if (!m_model->box(spec.box).offered)
            continue;
        CashRow &r = m_rows[int(spec.box)];
        r.chk = new QCheckBox(QString::fromUtf8(spec.caption), tab1);
        r.chk->setObjectName(QLatin1String(spec.chk));
        r.amount = tabLineEdit(tab1, spec.amount);
        moneyBox(r.amount);
        grid->addWidget(r.chk, line, 0);
        grid->addWidget(r.amount, line, 1);
        if (spec.second) {
            r.second = tabLineEdit(tab1, spec.second);
            r.second->setPlaceholderText(
                spec.box == CashBox::Other && charge ? QStringLiteral("请输入备注……") : QString::fromUtf8(spec.hint));
            grid->addWidget(r.second, line, 2);
        }
        ++line;
    }
    // Everything but the charge has these extras. The coupon row must be offered here because its
    // amount box is used without a null test; the box is disabled since its figure comes from the
    // looked-up coupon.
    if (!charge) {
        m_rows[int(CashBox::Coupon)].amount->setEnabled(false);
        lblAMT = tabLabel(tab1, "lblAMT");
        // The grid row is the enum value, not line. It meets the right check box only while
        // kCashRows follows the enum order and no earlier row is left out; keep this in mind when
        // adding or moving a tender.
        grid->addWidget(lblAMT, int(CashBox::Card), 2);
        lblJF = tabLabel(tab1, "lblJF");
        grid->addWidget(lblJF, int(CashBox::JF), 2);
    }
    // line is now the first free row. With all six tenders shown it is 6, so the change stands in
    // row 6, the query notice in row 7, and row 8 takes the spare height.
    grid->addWidget(tabLabel(tab1, nullptr, QStringLiteral("找零：")), line, 0, Qt::AlignRight);
    lblZhaoLing = tabLabel(tab1, "lblZhaoLing");
    QFont bold = lblZhaoLing->font();
    bold.setBold(true);
    lblZhaoLing->setFont(bold);
    lblZhaoLing->setStyleSheet(QStringLiteral("color: red;"));
    grid->addWidget(lblZhaoLing, line, 1, 1, 2);
    lblQuerying = tabLabel(tab1, "lblQuerying");
    lblQuerying->setFont(bold);
    lblQuerying->setStyleSheet(QStringLiteral("color: red;"));
    lblQuerying->hide();
    grid->addWidget(lblQuerying, line + 1, 0, 1, 3);
    grid->setRowStretch(line + 2, 1);
    return tab1;
}

// Fills m_wallets[w] and returns the page, still without a parent until addTab adopts it. The
// fixed captions are not kept in WalletRow, as nothing has to reach them later.
QWidget *TfrmCostCashTabs::buildWalletTab(Wallet w)
{
    const WalletSpec &spec = kWalletTabs[int(w)];
    WalletRow &r = m_wallets[int(w)];
    r.tab = new QWidget;
    r.tab->setObjectName(QLatin1String(spec.tab));
    auto *grid = new QGridLayout(r.tab);
    grid->setColumnStretch(1, 1);
    r.chk = new QCheckBox(QString::fromUtf8(spec.chkCaption), r.tab);
    r.chk->setObjectName(QLatin1String(spec.chk));
    r.amount = tabLineEdit(r.tab, spec.amount);
    // The operator cannot type here; the figure is set from code. moneyBox then matters for its
    // alignment and width only.
    r.amount->setReadOnly(true);
    moneyBox(r.amount);
    r.scan = tabLineEdit(r.tab, spec.scan);
    // Starts disabled, so that no authorization code can be scanned before code enables the box.
    r.scan->setEnabled(false);
    r.personal = new QCheckBox(QString::fromUtf8(spec.personalCaption), r.tab);
    r.personal->setObjectName(QLatin1String(spec.personal));
    r.tradeNo = tabLabel(r.tab, spec.tradeNo);
    r.info = tabLabel(r.tab, spec.info);
    // Without wrapping, a long gateway message would widen the whole dialog, because the form is
    // fixed to the size its contents ask for.
    r.info->setWordWrap(true);
    r.info->setStyleSheet(QStringLiteral("color: red;"));
    r.query = button(r.tab, spec.query, QStringLiteral("手动查询支付结果"));
    r.query->hide();
    grid->addWidget(r.chk, 0, 0);
    grid->addWidget(r.amount, 0, 1, Qt::AlignLeft);
    grid->addWidget(tabLabel(r.tab, nullptr, QStringLiteral("请在以下框中扫描客户授权码")), 1, 0, 1, 2);
    grid->addWidget(r.scan, 2, 0, 1, 2);
    grid->addWidget(r.personal, 3, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(r.tradeNo, 4, 0, 1, 2);
    grid->addWidget(tabLabel(r.tab, nullptr, QStringLiteral("支付结果：")), 5, 0, Qt::AlignTop);
    grid->addWidget(r.info, 5, 1);
    grid->addWidget(r.query, 6, 0, 1, 2, Qt::AlignLeft);
    // The empty last row takes the spare height and keeps the controls together at the top of the
    // page.
    grid->setRowStretch(7, 1);
    return r.tab;
}

// The password box sits in a panel of its own, so that hiding pnlPassword removes caption and box
// together while the buttons stay.
QWidget *TfrmCostCashTabs::buildBottom()
{
    auto *bottom = new QWidget(this);
    auto *layout = new QVBoxLayout(bottom);
    layout->setContentsMargins(0, 0, 0, 0);
    pnlPassword = new QGroupBox(QStringLiteral("会员密码验证"), bottom);
    pnlPassword->setObjectName(QStringLiteral("pnlPassword"));
    auto *password = new QHBoxLayout(pnlPassword);
    password->addWidget(tabLabel(pnlPassword, nullptr, QStringLiteral("会员密码：")));
    edtPassword = tabLineEdit(pnlPassword, "edtPassword");
    edtPassword->setEchoMode(QLineEdit::Password);
    password->addWidget(edtPassword, 1);
    btnOK = button(bottom, "btnOK", QStringLiteral("确定(&O)"));
    btnCancel = button(bottom, "btnCancel", QStringLiteral("取消(&C)"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addWidget(pnlPassword);
    layout->addLayout(buttons);
    return bottom;
}

// Puts the parts together. Pages are added in the order first tab, Alipay, WeChat Pay, giving tab
// indexes 0, 1 and 2 to match F1, F2 and F3; code working with a tab index depends on this order.
void TfrmCostCashTabs::buildControls()
{
    setWindowTitle(QStringLiteral("结账"));
    auto *top = new QHBoxLayout;
    QLabel *dueLabel = tabLabel(this, nullptr, QStringLiteral("应付金额："));
    edtCOSTAMT = tabLineEdit(this, "edtCOSTAMT");
    moneyBox(edtCOSTAMT);
    QFont large = edtCOSTAMT->font();
    large.setPointSize(14);
    large.setBold(true);
    dueLabel->setFont(large);
    edtCOSTAMT->setFont(large);
    // Must come after moneyBox, which limits the width to 130; the larger font needs more room.
    edtCOSTAMT->setMaximumWidth(180);
    edtCOSTAMT->setStyleSheet(QStringLiteral("color: red;"));
    top->addWidget(dueLabel);
    top->addWidget(edtCOSTAMT);
    top->addStretch(1);

    pgcCost = new QTabWidget(this);
    pgcCost->setObjectName(QStringLiteral("pgcCost"));
    pgcCost->setMinimumWidth(480);
    pgcCost->addTab(buildFirstTab(), QStringLiteral("常规支付[F1]"));
    for (Wallet w : {Wallet::Alipay, Wallet::WeiXin})
        pgcCost->addTab(buildWalletTab(w), QString::fromUtf8(kWalletTabs[int(w)].caption));

    auto *layout = new QVBoxLayout(this);
    // The layout sets the form to its size hint again whenever the contents change, so a resize
    // call from elsewhere does not last.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(top);
    layout->addWidget(pgcCost);
    layout->addWidget(buildBottom());
}
