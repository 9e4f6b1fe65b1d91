// The controls of the checkout dialog and their places: the amount due on top, the
// tender rows in the middle with the keypad on the right, the change and the two
// buttons at the bottom. Made for a touch screen: large fonts and buttons.
#include "payments/F_CostCash_Sale.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One tender row as data: its place in the enum, the object names of its controls, its caption and
// the hint of its second box. second and hint are null together where the tender has no second
// box. The grid line is not stored; it follows from the order in kRows.
struct RowSpec
{
    Tender tender;
    const char *img;
    const char *amount;
    const char *label;
    const char *second;
    const char *hint;
};

// The rows from top to bottom.
const RowSpec kRows[] = {
    {Tender::Card, "imgCARD", "edtECARD", "会员卡：", nullptr, nullptr},
    {Tender::Cash, "imgCASH", "edtECASH", "现金：", nullptr, nullptr},
    {Tender::Bank, "imgBANK", "edtEBANK", "银行卡：", nullptr, nullptr},
    {Tender::JF, "imgJF", "edtEJF", "积分抵：", nullptr, nullptr},
    {Tender::Coupon, "imgCOUPON", "edtECOUPON", "电子券：", "edtECOUPONCODE", " 输入电子券号后回车"},
    {Tender::Other, "imgOTHER", "edtEOTHER", "其它：", "edtEREMARK", "请输入备注信息"},
    {Tender::Alipay, "imgAlipay", "edtEALIPAY", "支付宝：", "edtAlipayText", " 扫描支付宝付款码"},
    {Tender::WeiXin, "imgWeixin", "edtEWEIXIN", "微信：", "edtWexinText", " 扫描微信付款码"},
    {Tender::Oskel, "imgOSKEL", "edtEOSKELPAY", "移动支付：", "edtOskelText", " 扫描移动支付付款码"},
};

// Sizes are in pixels, like the minimum sizes of the boxes and keys, so text and controls keep
// their proportion.
QFont pixelFont(int pixels, bool bold)
{
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Makes a box owned by its parent; validators and placeholder texts are added by the caller, since
// they differ from box to box.
QLineEdit *lineEdit(QWidget *parent, const QString &name, int pixels)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setFont(pixelFont(pixels, false));
    edit->setMinimumHeight(34);
    return edit;
}

// Makes a key that grows with the keypad but does not shrink below 70 by 70 pixels.
QPushButton *keyButton(QWidget *parent, const QString &name, const QString &caption, int pixels)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setFont(pixelFont(pixels, true));
    button->setMinimumSize(70, 70);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then click
    // one. Here Enter belongs to FormKeyDown(), which acts on the box it was pressed in.
    button->setAutoDefault(false);
    return button;
}

} // namespace

// Returns a layout without a parent; buildControls() adds it to the dialog's layout, which then
// owns it.
QLayout *TfrmF_CostCash_Sale::buildTop()
{
    auto *top = new QHBoxLayout;
    auto *dueLabel = new QLabel(QStringLiteral("应付金额："), this);
    dueLabel->setFont(pixelFont(21, true));
    edtCOSTAMT = lineEdit(this, QStringLiteral("edtCOSTAMT"), 21);
    edtCOSTAMT->setFont(pixelFont(21, true));
    edtCOSTAMT->setStyleSheet(QStringLiteral("color: red;"));
    // Digits and commas with at most two decimals: "1,234.5" passes, "1.234" does not. Commas are
    // allowed because the amounts are shown grouped. An empty text passes too.
    edtCOSTAMT->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9,]*(\\.[0-9]{0,2})?$")), edtCOSTAMT));
    lblClient = new QLabel(this);
    lblClient->setObjectName(QStringLiteral("lblClient"));
    lblClient->setFont(pixelFont(21, true));
    lblClient->setStyleSheet(QStringLiteral("color: red;"));
    top->addWidget(dueLabel);
    top->addWidget(edtCOSTAMT, 1);
    top->addSpacing(24);
    top->addWidget(lblClient, 2);
    return top;
}

// Builds the rows from kRows and then adds the extra labels and check boxes beside some of them.
// The two parts place things differently: the loop counts lines, while the extras use the enum
// value as the line. kRows must therefore list the tenders in enum order, or a label lands beside
// another tender.
void TfrmF_CostCash_Sale::buildTenders()
{
    grpClient = new QFrame(this);
    grpClient->setObjectName(QStringLiteral("grpClient"));
    grpClient->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(grpClient);
    grid->setColumnStretch(2, 2);
    grid->setColumnStretch(3, 3);
    const auto amountValidator = QRegularExpression(QStringLiteral("^[0-9,]*(\\.[0-9]{0,2})?$"));
    int line = 0;
    for (const RowSpec &spec : kRows) {
        // Stored by enum value, as row() and the handlers look it up, not by position in the
        // table.
        TenderRow &r = rows[int(spec.tender)];
        r.img = new QToolButton(grpClient);
        r.img->setObjectName(QString::fromLatin1(spec.img));
        r.img->setFixedSize(34, 34);
        r.img->setFont(pixelFont(20, true));
        // A click on the picture leaves the focus where it is; applyFocus() then moves it to the
        // box the model names.
        r.img->setFocusPolicy(Qt::NoFocus);
        r.label = new QLabel(QString::fromUtf8(spec.label), grpClient);
        r.label->setFont(pixelFont(18, true));
        r.amount = lineEdit(grpClient, QString::fromLatin1(spec.amount), 18);
        // The pattern is shared, but each box gets its own validator as a child, which is deleted
        // with the box.
        r.amount->setValidator(new QRegularExpressionValidator(amountValidator, r.amount));
        grid->addWidget(r.img, line, 0);
        grid->addWidget(r.label, line, 1);
        grid->addWidget(r.amount, line, 2);
        // Without a second box r.second stays null, and connectControls(), refresh() and the tab
        // order all test for that.
        if (spec.second) {
            r.second = lineEdit(grpClient, QString::fromLatin1(spec.second), 16);
            r.second->setPlaceholderText(QString::fromUtf8(spec.hint));
            grid->addWidget(r.second, line, 3);
        }
        ++line;
    }
    // A coupon's amount comes from LookUpCoupon(), not from typing. Read-only stops the keyboard
    // and the keypad, while refresh() can still set the text.
    rows[int(Tender::Coupon)].amount->setReadOnly(true);
    lblAMT = new QLabel(grpClient);
    lblAMT->setObjectName(QStringLiteral("lblAMT"));
    // Card and points have no second box, so their labels use column 3. The coupon and wallet
    // extras go into column 4, since column 3 holds the code or scan box there.
    grid->addWidget(lblAMT, int(Tender::Card), 3);
    lblJF = new QLabel(grpClient);
    lblJF->setObjectName(QStringLiteral("lblJF"));
    grid->addWidget(lblJF, int(Tender::JF), 3);
    lblCouponClient = new QLabel(QStringLiteral("无可用券"), grpClient);
    lblCouponClient->setObjectName(QStringLiteral("lblCouponClient"));
    lblCouponClient->setProperty("Tag", 0);
    grid->addWidget(lblCouponClient, int(Tender::Coupon), 4);
    chkPersonalAlipay = new QCheckBox(QStringLiteral("个人支付宝"), grpClient);
    chkPersonalAlipay->setObjectName(QStringLiteral("chkPersonalAlipay"));
    grid->addWidget(chkPersonalAlipay, int(Tender::Alipay), 4);
    chkPersonalWXpay = new QCheckBox(QStringLiteral("个人微信"), grpClient);
    chkPersonalWXpay->setObjectName(QStringLiteral("chkPersonalWXpay"));
    grid->addWidget(chkPersonalWXpay, int(Tender::WeiXin), 4);
}

void TfrmF_CostCash_Sale::buildKeypad()
{
    grpKbd = new QFrame(this);
    grpKbd->setObjectName(QStringLiteral("grpKbd"));
    auto *keys = new QGridLayout(grpKbd);
    keys->setSpacing(4);
    // The caption is also what the key types: connectControls() sends it character by character,
    // so "btn11" with the caption "20" types 2 and 0. The object names do not matter for that.
    const struct
    {
        const char *name;
        const char *caption;
        int row;
        int col;
    } keySpecs[] = {
        {"btn1", "1", 0, 0},
        {"btn2", "2", 0, 1},
        {"btn3", "3", 0, 2},
        {"btn4", "4", 1, 0},
        {"btn5", "5", 1, 1},
        {"btn6", "6", 1, 2},
        {"btn7", "7", 2, 0},
        {"btn8", "8", 2, 1},
        {"btn9", "9", 2, 2},
        {"btn10", "10", 2, 3},
        {"btn0", "0", 3, 0},
        {"btnDian", ".", 3, 1},
        {"btn00", "00", 3, 2},
        {"btn11", "20", 4, 0},
        {"btn12", "50", 4, 1},
        {"btn100", "100", 4, 2},
    };
    for (const auto &k : keySpecs) {
        QPushButton *b = keyButton(grpKbd, QString::fromLatin1(k.name), QString::fromLatin1(k.caption), 29);
        keys->addWidget(b, k.row, k.col);
        // The other typing keys need no member, as connectControls() finds them as children of
        // grpKbd. The point is kept because it has its own handler.
        if (b->objectName() == QLatin1String("btnDian"))
            btnDian = b;
    }
    // These three act instead of typing, so connectControls() leaves them out of the typing keys
    // by pointer. Another key of this sort has to be left out there too.
    btnBack = keyButton(grpKbd, QStringLiteral("btnBack"), QStringLiteral("←"), 24);
    btnClear = keyButton(grpKbd, QStringLiteral("btnClear"), QStringLiteral("清除"), 20);
    btnReturn = keyButton(grpKbd, QStringLiteral("btnReturn"), QStringLiteral("确认"), 20);
    keys->addWidget(btnBack, 0, 3);
    keys->addWidget(btnClear, 1, 3);
    // Spans two lines, beside the rows of "0" and "20"; the "10" key takes the place above it in
    // the same column.
    keys->addWidget(btnReturn, 3, 3, 2, 1);
}

QLayout *TfrmF_CostCash_Sale::buildBottom()
{
    auto *bottom = new QVBoxLayout;
    btnPayHelp = new QPushButton(QStringLiteral("移动支付帮助"), this);
    btnPayHelp->setObjectName(QStringLiteral("btnPayHelp"));
    btnPayHelp->setAutoDefault(false);
    auto *changeLabel = new QLabel(QStringLiteral("找零："), this);
    changeLabel->setFont(pixelFont(29, true));
    lblZhaoLing = new QLabel(this);
    lblZhaoLing->setObjectName(QStringLiteral("lblZhaoLing"));
    lblZhaoLing->setFont(pixelFont(29, true));
    // Starts empty; resolveUnknown() hands it to the querying object while a gateway is asked.
    lblQuerying = new QLabel(this);
    lblQuerying->setObjectName(QStringLiteral("lblQuerying"));
    lblQuerying->setFont(pixelFont(16, true));
    // Room for its text from the start, so that showing it moves nothing.
    lblQuerying->setMinimumWidth(
        lblQuerying->fontMetrics().horizontalAdvance(QString::fromUtf16(UnknownPaymentQueryingText)));
    // The letter after the ampersand is the shortcut: Alt+O for OK, Alt+C for cancel.
    btnOk = new QPushButton(QStringLiteral("结账[&O]"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("取消[&C]"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *b : {btnOk, btnCancel}) {
        b->setFont(pixelFont(20, true));
        b->setMinimumSize(130, 50);
        b->setAutoDefault(false);
    }
    // The change line has a row of its own: with five- and six-digit totals it is wider than
    // what the buttons beside it would leave.
    auto *change = new QHBoxLayout;
    change->addWidget(changeLabel);
    // The stretch gives the change all the width the other two labels leave.
    change->addWidget(lblZhaoLing, 1);
    change->addWidget(lblQuerying);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnPayHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    bottom->addLayout(change);
    bottom->addLayout(buttons);
    return bottom;
}

// Builds the parts before placing them: grpClient and grpKbd exist only after buildTenders() and
// buildKeypad(), and the tab order at the end needs every box.
void TfrmF_CostCash_Sale::buildControls()
{
    setWindowTitle(QStringLiteral("结账"));
    resize(990, 631);
    QLayout *top = buildTop();
    buildTenders();
    buildKeypad();
    auto *middle = new QHBoxLayout;
    middle->addWidget(grpClient, 3);
    middle->addWidget(grpKbd, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    // Only the middle stretches, so extra height goes to the tender rows and the keypad.
    layout->addLayout(middle, 1);
    layout->addLayout(buildBottom());

    // Tab runs through the rows from top to bottom.
    QWidget *previous = edtCOSTAMT;
    for (const RowSpec &spec : kRows) {
        const TenderRow &r = rows[int(spec.tender)];
        // Amount first, then the second box where there is one: Tab goes from the coupon's amount
        // to its code and on to the next row. previous carries the end of the chain from row to
        // row, and the two buttons close it.
        for (QWidget *w : {static_cast<QWidget *>(r.amount), static_cast<QWidget *>(r.second)}) {
            if (!w)
                continue;
            setTabOrder(previous, w);
            previous = w;
        }
    }
    setTabOrder(previous, btnOk);
    setTabOrder(btnOk, btnCancel);
}
