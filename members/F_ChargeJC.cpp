/*
 * Sells a member counted uses of a good. The chosen good fills the rule list, the chosen rule
 * gives a price and uses per unit, and with the quantity these fill the due and the uses, which
 * the operator may overtype. Selects that got no answer are remembered in two flags, so that OK
 * can read them again before charging. OK then checks the boxes, the member and the salesman,
 * takes the payment and builds the procedure call, in that order. The selects written here share
 * QryPkg, so a result must be used before the next select runs.
 */
#include "members/F_ChargeJC.h"

#include "controls/DateEdit.h"
#include "controls/NumberEdit.h"
#include "dictionary/BaseEditRules.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/ComboUtils.h"
#include "foundation/DBProbe.h"
#include "foundation/MessageBoxes.h"
#include "foundation/MoneyBoxes.h"
#include "foundation/SqlText.h"
#include "members/ChargeJCRules.h"
#include "members/CodeNameCombo.h"
#include "members/MemberStep.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

// The text is a narrow literal decoded as UTF-8, so the Chinese captions are right only if the
// compiler keeps such literals in UTF-8.
QLabel *caption(const char *text, QWidget *parent)
{
    auto *label = new QLabel(QString::fromUtf8(text), parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Hands back the same pointer with its own type, so a control can be created, named and stored in
// one expression.
template <typename Widget> Widget *named(Widget *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

void makeRed(QLabel *label)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(p);
}

// The font is copied and only its weight changed, so family and size stay as the widget had them.
void makeBold(QWidget *w)
{
    QFont f = w->font();
    f.setBold(true);
    w->setFont(f);
}

} // namespace

// The order of construction counts. The member step must exist before buildControls, which puts
// its panel into the layout; the salesman label, the salesman button and btnOK exist only after
// buildControls, so they are handed over after it.
TfrmF_ChargeJC::TfrmF_ChargeJC(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("frmF_ChargeJC")); // picks the receipt's print view
    setWindowTitle(QStringLiteral("会员计次充值"));
    step = std::make_unique<MemberStep>(
        this, MemberStep::Setup {QStringLiteral("JCCHARGE"), QStringLiteral("ChargeJCClientID")});
    buildControls();
    step->lblYEWUYUAN = lblYEWUYUAN;
    step->btnSelYeWuYuan = btnSelYeWuYuan;
    m_press = std::make_unique<CountChargePress>(this, *step, m_kept, btnOK,
        CountChargePress::Texts {
            QStringLiteral("恭喜，计次充值成功！"), QStringLiteral("计次充值失败，请联系管理员！")});
    // The lambda reads the boxes when it is called, not now, so the face follows later edits. A
    // due that does not parse counts as 0 here; on the way to a charge it is checkBoxes that
    // refuses such text.
    m_kept.faceBy([this] {
        KeptBillFace face = step->Face();
        face.due = ParseChargeJCDue(edtYingFu->text()).value_or(0);
        QString goodsId, ruleId;
        GetComboCode(cbxGoods, goodsId);
        GetComboCode(cbxRule, ruleId);
        face.booked = {goodsId, ruleId, edtCiShu->text(), QString::number(quantity()), edtRemark->text(),
            step->T_L_YEWUYUAN_ID, edtCHAREENDDATE->isNull() ? QString() : edtCHAREENDDATE->value().toString()};
        return face;
    });
    // The salesman button is made visible after this call, so whatever visibility Begin leaves on
    // it is overridden.
    step->Begin();
    // The salesman may always be chosen here, whether commissions are in use or not.
    btnSelYeWuYuan->setVisible(true);
    LoadGoods();
    ShowLast();
}

TfrmF_ChargeJC::~TfrmF_ChargeJC() = default;

void TfrmF_ChargeJC::buildControls()
{
    pnlgrp2 = named(new QGroupBox(QStringLiteral("计次充值信息"), this), "pnlgrp2");
    cbxGoods = named(new QComboBox(pnlgrp2), "cbxGoods");
    cbxRule = named(new QComboBox(pnlgrp2), "cbxRule");
    edtChong = named(new QLineEdit(pnlgrp2), "edtChong");
    edtCi = named(new QLineEdit(pnlgrp2), "edtCi");
    // These boxes also hold the rule's price and uses for the form: the due and the uses are
    // worked out from their text. Hence they take no typing, and Tab passes them by.
    for (QLineEdit *box : {edtChong, edtCi}) {
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
    }
    edtQTY = named(new controls::NumberEdit(pnlgrp2), "edtQTY");
    edtQTY->setIntegerOnly(true);
    edtQTY->setDisplayFormat(QStringLiteral(",0;(,0)"));
    // Matches the starting value of m_quantity, so the box and the last accepted quantity agree
    // from the beginning.
    edtQTY->setValue(1);
    makeBold(edtQTY);
    // A line edit draws its text with the Text role, while makeRed sets WindowText, the role of a
    // label.
    QPalette red = edtQTY->palette();
    red.setColor(QPalette::Text, Qt::red);
    edtQTY->setPalette(red);
    edtYingFu = named(new QLineEdit(pnlgrp2), "edtYingFu");
    edtCiShu = named(new QLineEdit(pnlgrp2), "edtCiShu");
    makeBold(edtYingFu);
    makeBold(edtCiShu);
    cbxENDTYPE = named(new QComboBox(pnlgrp2), "cbxENDTYPE");
    // SetEndDate passes the chosen text itself to LevelEndDate, so a wording changed here changes
    // what that function is asked.
    cbxENDTYPE->addItems({QStringLiteral("永久"), QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("周"),
        QStringLiteral("天")});
    edtDATEQTY = named(new QSpinBox(pnlgrp2), "edtDATEQTY");
    edtDATEQTY->setRange(0, 9999);
    edtCHAREENDDATE = named(new controls::DateEdit(pnlgrp2), "edtCHAREENDDATE");
    edtCHAREENDDATE->setDateOnly(true);
    edtRemark = named(new QLineEdit(pnlgrp2), "edtRemark");
    lblInfo = named(new QLabel(pnlgrp2), "lblInfo");
    lblYEWUYUAN = named(new QLabel(QStringLiteral("业务员："), pnlgrp2), "lblYEWUYUAN");
    makeRed(lblInfo);
    makeRed(lblYEWUYUAN);

    auto *grid = new QGridLayout(pnlgrp2);
    grid->addWidget(caption("商品：", pnlgrp2), 0, 0);
    grid->addWidget(cbxGoods, 0, 1, 1, 5);
    grid->addWidget(caption("充值计次规则：", pnlgrp2), 1, 0);
    grid->addWidget(cbxRule, 1, 1, 1, 5);
    grid->addWidget(caption("冲", pnlgrp2), 2, 0);
    grid->addWidget(edtChong, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("元"), pnlgrp2), 2, 2);
    grid->addWidget(edtCi, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("次"), pnlgrp2), 2, 4);
    grid->addWidget(caption("充值数量：", pnlgrp2), 3, 0);
    grid->addWidget(edtQTY, 3, 1);
    grid->addWidget(caption("应付金额：", pnlgrp2), 4, 0);
    grid->addWidget(edtYingFu, 4, 1);
    grid->addWidget(caption("冲入次数：", pnlgrp2), 4, 2);
    grid->addWidget(edtCiShu, 4, 3, 1, 3);
    grid->addWidget(caption("到期日期：", pnlgrp2), 5, 0);
    grid->addWidget(cbxENDTYPE, 5, 1);
    grid->addWidget(edtDATEQTY, 5, 2);
    grid->addWidget(edtCHAREENDDATE, 5, 3, 1, 3);
    grid->addWidget(caption("备    注：", pnlgrp2), 6, 0);
    grid->addWidget(edtRemark, 6, 1, 1, 5);
    grid->addWidget(lblInfo, 7, 0, 1, 3);
    grid->addWidget(lblYEWUYUAN, 7, 3, 1, 3);

    btnReadCard = named(new QPushButton(QStringLiteral("读卡[&C]"), this), "btnReadCard");
    btnSelYeWuYuan = named(new QPushButton(QStringLiteral("选择业务员[F8]"), this), "btnSelYeWuYuan");
    btnOK = named(new QPushButton(QStringLiteral("确定[&O]"), this), "btnOK");
    btnCancel = named(new QPushButton(QStringLiteral("取消[&C]"), this), "btnCancel");
    // In a dialog an auto-default button can take an Enter typed in another box. FormKeyDown
    // decides here which boxes turn Enter into OK.
    for (QPushButton *b : {btnReadCard, btnSelYeWuYuan, btnOK, btnCancel})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnReadCard);
    buttons->addWidget(btnSelYeWuYuan);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(step->pnlClient);
    layout->addWidget(pnlgrp2, 1);
    layout->addLayout(buttons);

    // Signals are connected after all controls exist. Filling cbxENDTYPE already changes its
    // current text, and SetEndDate would then use edtDATEQTY while it is still null.
    connect(cbxGoods, &QComboBox::currentIndexChanged, this, &TfrmF_ChargeJC::cbxGoodsChange);
    connect(cbxRule, &QComboBox::currentIndexChanged, this, &TfrmF_ChargeJC::cbxRuleChange);
    connect(edtQTY, &QLineEdit::textEdited, this, &TfrmF_ChargeJC::edtQTYChange);
    connect(edtQTY, &controls::NumberEdit::valueEdited, this, &TfrmF_ChargeJC::edtQTYChange);
    // A typed due is shown as it is charged once the box is left: to the fen.
    GuardMoneyLine(edtYingFu);
    // Qt emits textEdited for typing and not for setText, so showFigures can fill these boxes
    // without marking them as typed.
    connect(edtYingFu, &QLineEdit::textEdited, this, [this] { m_dueTyped = true; });
    connect(edtCiShu, &QLineEdit::textEdited, this, [this] { m_usesTyped = true; });
    connect(edtYingFu, &QLineEdit::editingFinished, this, [this] {
        // Text that does not parse stays as typed, for the operator to correct; checkBoxes refuses
        // it at OK.
        if (const auto due = ParseChargeJCDue(edtYingFu->text()))
            edtYingFu->setText(FenToText(*due));
    });
    connect(cbxENDTYPE, &QComboBox::currentTextChanged, this, &TfrmF_ChargeJC::SetEndDate);
    connect(edtDATEQTY, &QSpinBox::valueChanged, this, &TfrmF_ChargeJC::SetEndDate);
    connect(btnReadCard, &QPushButton::clicked, this, &TfrmF_ChargeJC::btnReadCardClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_ChargeJC::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
    connect(btnSelYeWuYuan, &QPushButton::clicked, this, [this] { step->PickSalesman(QString()); });
}

qint64 TfrmF_ChargeJC::quantity() const
{
    // A quantity no 64-bit count holds makes every amount due beyond the bound.
    const double typed = edtQTY->value().toDouble();
    // The limit lies just under 2^63, about 9.22e18, because casting a double outside the 64-bit
    // range is undefined. A typed 1e19, an infinity or a NaN therefore gives the largest qint64
    // instead of reaching the cast.
    if (!std::isfinite(typed) || std::fabs(typed) >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    return qint64(typed);
}

void TfrmF_ChargeJC::LoadGoods()
{
    // A good whose ISSTOP is null counts as not stopped. When the fill reports false, the handler
    // is called directly, so the rules and figures still get set to match the box.
    if (!FillCodeNameCombo(cbxGoods, QStringLiteral("select * from VIW_T_L_GOODS_JC where isnull(ISSTOP,0)=0")))
        cbxGoodsChange();
}

// listRules chooses the first rule with signals blocked, so cbxRuleChange does not run and the
// price and figures are brought up to date here. A change of good replaces figures the operator
// typed.
void TfrmF_ChargeJC::cbxGoodsChange()
{
    listRules();
    readRule();
    edtQTYChange();
    ShowLast();
}

// The chosen good's rules, the first of them chosen; false when the list got no answer.
bool TfrmF_ChargeJC::listRules()
{
    QString goods;
    GetComboCode(cbxGoods, goods);
    // Adding the first item to an empty combo box makes it current. Unblocked, that would run
    // cbxRuleChange, whose select would replace the rows in QryPkg while the loop below still
    // walks them.
    const bool blocked = cbxRule->blockSignals(true);
    cbxRule->clear();
    QString error;
    // With no good chosen there is nothing to ask, which counts as listed: the rule box is empty,
    // yet not marked unread.
    const bool listed = goods.isEmpty()
        || QryPkg->DBSQL(QStringLiteral("select * from T_L_GOODS_JC_DETAIL where MID=") + QuotedStr(goods), error);
    if (!goods.isEmpty() && listed) {
        platform::MemDataSet *rows = QryPkg->qry;
        for (int row = 0; row < rows->recordCount(); ++row)
            AddComboItem(cbxRule, rows->valueAt(row, rows->findField(QStringLiteral("NAME"))).toString(),
                rows->valueAt(row, rows->findField(QStringLiteral("ID"))).toString());
    }
    cbxRule->setCurrentIndex(cbxRule->count() > 0 ? 0 : -1);
    // Puts back the earlier state rather than plain false, so a block set by a caller survives.
    cbxRule->blockSignals(blocked);
    m_rulesUnread = !listed;
    return listed;
}

// The price must be read before the figures are worked out from it. A due or uses typed for the
// former rule are overwritten.
void TfrmF_ChargeJC::cbxRuleChange()
{
    readRule();
    edtQTYChange();
}

// The chosen rule's price and uses; false when its select got no answer (both boxes empty).
bool TfrmF_ChargeJC::readRule()
{
    QString rule;
    GetComboCode(cbxRule, rule);
    // Emptied before the select, so a failed read cannot leave the former rule's price beside the
    // new rule.
    edtChong->clear();
    edtCi->clear();
    QString error;
    const bool read = rule.isEmpty()
        || QryPkg->DBSQL(QStringLiteral("select * from T_L_GOODS_JC_DETAIL where ID=") + QuotedStr(rule), error);
    m_ruleUnread = !read;
    // An answer that fails IsNotNull leaves both boxes empty but still counts as read; only a
    // select without an answer sets m_ruleUnread.
    if (!rule.isEmpty() && read && QryPkg->IsNotNull()) {
        edtChong->setText(QryPkg->GetStr(QStringLiteral("AMT")));
        edtCi->setText(QryPkg->GetStr(QStringLiteral("NUMBER")));
    }
    return read;
}

void TfrmF_ChargeJC::edtQTYChange()
{
    // Goes first, so the figures are worked out for the quantity that stays in the box and not for
    // one just refused.
    fitQuantity();
    showFigures(false);
}

void TfrmF_ChargeJC::fitQuantity()
{
    // A quantity whose amount due is beyond the bound is refused: the box shows the last
    // quantity again. A rule whose price takes even that beyond it leaves no due to charge.
    if (!ChargeJCDue(quantity(), edtChong->text()) && quantity() != m_quantity) {
        edtQTY->setValue(double(m_quantity));
        ShowAmountOutOfRange();
    }
    // Tested again because the box may just have been put back. With 5 accepted last, a refused
    // entry returns the box to 5 and m_quantity stays 5, while an accepted 7 becomes the new
    // fallback. If even the old quantity is too much at this price, m_quantity is left alone.
    if (ChargeJCDue(quantity(), edtChong->text()))
        m_quantity = quantity();
}

// The due and the uses of the quantity at the rule's price and uses: none while the rule
// is unread. keepTyped leaves a figure the operator typed himself as he typed it.
void TfrmF_ChargeJC::showFigures(bool keepTyped)
{
    const bool unread = m_rulesUnread || m_ruleUnread;
    // The due and the uses are decided separately, so a typed due can stay while the uses are
    // refilled. At 100 yuan for 10 uses, quantity 3 shows a due of 300 yuan and 30 uses. A typed
    // mark is cleared only when its box is refilled, so it outlasts repeated reads at OK.
    if (!keepTyped || !m_dueTyped) {
        edtYingFu->setText(unread ? QString() : ChargeJCDueText(quantity(), edtChong->text()));
        m_dueTyped = false;
    }
    if (!keepTyped || !m_usesTyped) {
        edtCiShu->setText(unread ? QString() : ChargeJCUsesText(quantity(), edtCi->text()));
        m_usesTyped = false;
    }
}

// At the press, what got no answer is read again: the chosen rule, or the good's rule list
// when that was unread itself (its first rule then chosen). The figures the operator typed
// stay his.
bool TfrmF_ChargeJC::readAgain()
{
    if (m_rulesUnread && !listRules())
        return false;
    // The figures are refreshed even if this read fails: those not typed by the operator then go
    // blank.
    const bool read = readRule();
    fitQuantity();
    showFigures(true);
    return read;
}

void TfrmF_ChargeJC::SetEndDate()
{
    const auto end = LevelEndDate(cbxENDTYPE->currentText(), edtDATEQTY->value(), QDate::currentDate(), {});
    // When LevelEndDate gives no date, the date box keeps what it held.
    if (end)
        edtCHAREENDDATE->setValue(*end);
}

void TfrmF_ChargeJC::ShowLast()
{
    // Cleared first, so a blank line means the remaining uses are not known: no good, no member or
    // no answer. A select that answered without a value shows 0 instead.
    lblInfo->clear();
    QString goods;
    GetComboCode(cbxGoods, goods);
    if (goods.isEmpty() || !step->HasClient())
        return;
    QString error;
    const QString sql = QStringLiteral("select * from VIW_T_L_ALL_LAST_JC where T_L_GOODS_JC_ID=") + QuotedStr(goods)
        + QStringLiteral(" and T_L_CLIENT_ID=") + QuotedStr(step->ClientID());
    if (!QryPkg->DBSQL(sql, error))
        return;
    lblInfo->setText(QStringLiteral("此计次商品剩余次数：")
        + (QryPkg->IsNotNull() ? QryPkg->GetStr(QStringLiteral("TIMES")) : QStringLiteral("0")));
}

void TfrmF_ChargeJC::btnReadCardClick()
{
    step->ReadCard();
    // From the quantity box Enter goes straight to OK, see FormKeyDown. The remaining uses are
    // looked up again because the card may have brought another member.
    edtQTY->setFocus();
    ShowLast();
}

// Both results are written after both boxes have passed, so a refusal leaves the caller's values
// untouched. Each refusal puts the focus on the box concerned.
bool TfrmF_ChargeJC::checkBoxes(Fen *due, qint64 *uses)
{
    // The procedure gets the figures the operator sees: a box holding anything but a
    // number is refused rather than sent as some other value.
    // A due typed beyond the bound is refused as the money boxes refuse it.
    if (!TakeMoneyLine(edtYingFu)) {
        edtYingFu->setFocus();
        return false;
    }
    const auto d = ParseChargeJCDue(edtYingFu->text());
    if (!d) {
        ShowWarn(QStringLiteral("应付金额不是有效的数字！"), TipCaption);
        edtYingFu->setFocus();
        return false;
    }
    const auto u = ParseChargeJCUses(edtCiShu->text());
    if (!u) {
        ShowWarn(QStringLiteral("冲入次数不是有效的整数！"), TipCaption);
        edtCiShu->setFocus();
        return false;
    }
    // The box shows what is charged, also when OK came without leaving it.
    edtYingFu->setText(FenToText(*d));
    *due = *d;
    *uses = *u;
    return true;
}

void TfrmF_ChargeJC::btnOKClick()
{
    // A price never read is never charged, and the rule charged is the one chosen.
    if (!m_press->begins(
            m_rulesUnread || m_ruleUnread, [this] { return readAgain(); }, {edtChong, edtCi, edtYingFu, edtCiShu}))
        return;
    // Tested after begins, which may have read the rule again and put a quantity back through
    // fitQuantity.
    if (quantity() < 1) {
        ShowWarn(QStringLiteral("请输入正确的次数！"), TipCaption);
        edtQTY->setFocus();
        return;
    }
    ChargeJCArgs args;
    GetComboCode(cbxGoods, args.goodsId);
    if (args.goodsId.isEmpty()) {
        ShowWarn(QStringLiteral("请选择计次商品！"), TipCaption);
        cbxGoods->setFocus();
        return;
    }
    GetComboCode(cbxRule, args.ruleId);
    if (args.ruleId.isEmpty()) {
        ShowWarn(QStringLiteral("请选择计次商品规则！"), TipCaption);
        cbxRule->setFocus();
        return;
    }
    // The chain stops at the first refusal, so the question about a missing salesman comes after
    // the figures and the member state have passed, and all of it comes before any payment.
    if (!checkBoxes(&args.due, &args.uses) || !step->CheckState()
        || !step->AcceptNoSalesman(QStringLiteral("JCCZ_YWY_HINT")))
        return;
    CheckoutResult result;
    KeptBillFace face;
    if (!m_press->checkout(args.due, {}, face, result))
        return;
    // The lambda holds args and result by reference, so it must run before this method returns.
    m_press->save(result, face, [this, &args, &result](const QString &id) -> std::optional<QString> {
        m_press->fillBill(args, id);
        args.quantity = quantity();
        args.remark = edtRemark->text();
        // Without the answer the end date could be dropped from a procedure that takes it.
        const ProbeResult withEndDate = ProbeColumn(QStringLiteral("PRO_SAVECHARGEJC"), QStringLiteral("@ENDDATE"));
        // A failed probe yields no statement at all. If the parameter is present, the date is
        // passed, or a null date for an empty box; otherwise args.endDate keeps its default.
        if (withEndDate == ProbeResult::Failed)
            return std::nullopt;
        if (withEndDate == ProbeResult::Present)
            args.endDate = edtCHAREENDDATE->isNull() ? QDate() : edtCHAREENDDATE->value().toDate();
        return ChargeJCExecText(args, result);
    });
}

// Closing need not free the form, so the member step and the kept bill are cleared here and not
// left to the destructor.
void TfrmF_ChargeJC::FormClose(QObject *sender, bool &freeOnClose)
{
    TfrmBaseFormStyle::FormClose(sender, freeOnClose);
    step->FormClose();
    m_kept.drop();
}

void TfrmF_ChargeJC::FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift)
{
    TfrmBaseFormStyle::FormKeyDown(sender, Key, Shift);
    // Key is looked at after the base class has run, so an Enter it has already changed is not
    // acted on again. In the due box Enter merely finishes the edit.
    const bool enter = Key == Qt::Key_Return || Key == Qt::Key_Enter;
    if (enter && (sender == edtQTY || sender == edtRemark)) {
        Key = 0;
        btnOKClick();
    }
}
