/*
 * Sells a member a package of counted uses at one price. Choosing a package reads its price into
 * the due box, which the operator may overtype; m_priceUnread and m_dueTyped record whether that
 * select answered and whose figure the box holds. OK lets an unread price be read again, checks
 * package, due, member and salesman, and then takes the payment. Only after that is the text of
 * the procedure call built, from the checked values and the checkout's result.
 */
#include "members/F_ChargeJC_TC.h"

#include "controls/DateEdit.h"
#include "controls/NumberEdit.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/ComboUtils.h"
#include "foundation/MessageBoxes.h"
#include "foundation/MoneyBoxes.h"
#include "foundation/SqlText.h"
#include "members/ChargeJCRules.h"
#include "members/CodeNameCombo.h"
#include "members/ExpiryControls.h"
#include "members/MemberStep.h"
#include "payments/CheckoutTails.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QVBoxLayout>

namespace {

QLabel *chargeJcCaption(const char *text, QWidget *parent)
{
    auto *label = new QLabel(QString::fromUtf8(text), parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The object name is taken as Latin-1 and must stay plain ASCII, while the caption is decoded as
// UTF-8. Auto-default is off so that Enter in a box of a dialog does not press the button.
QPushButton *chargeJcButton(const char *name, const char *text, QWidget *parent)
{
    auto *b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The arguments go by position, so their order here must be that of the procedure's parameters.
// Text is quoted, the due is written as a plain amount (12345 fen as 123.45), and the payment and
// end date pieces arrive ready made and are not quoted again.
QString ChargeJCTCExecText(const ChargeJCTCArgs &a, const CheckoutResult &r)
{
    const QStringList args {QuotedStr(a.id), QuotedStr(a.clientId), QuotedStr(a.shopId), QuotedStr(a.userId),
        QuotedStr(a.packageId), FenToText(a.due), QuotedStr(a.remark), ChargeJCPaymentArgs(r, a.salesmanId),
        ChargeJCEndDateArg(a.endDate)};
    return QStringLiteral("exec PRO_SAVECHARGEJC_TC ") + args.join(QLatin1Char(','));
}

// The member step comes before buildControls, which lays out its panel. The label, the salesman
// button and btnOK can be handed on only once buildControls has created them.
TfrmF_ChargeJC_TC::TfrmF_ChargeJC_TC(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("frmF_ChargeJC_TC")); // picks the receipt's print view
    setWindowTitle(QStringLiteral("计次套餐充值"));
    // The package charge shares the count-card charge's operation code.
    step = std::make_unique<MemberStep>(
        this, MemberStep::Setup {QStringLiteral("JCCHARGE"), QStringLiteral("ChargeJCClientBatchID")});
    buildControls();
    step->lblYEWUYUAN = lblYEWUYUAN;
    step->btnSelYeWuYuan = btnSelYeWuYuan;
    m_press = std::make_unique<CountChargePress>(this, *step, m_kept, btnOK,
        CountChargePress::Texts {
            QStringLiteral("恭喜，计次套餐充值成功！"), QStringLiteral("计次套餐失败，请联系管理员！")});
    // Evaluated at each call, so the face carries what the boxes hold at that moment. A due that
    // is no number counts as 0 here, while btnOKClick refuses it.
    m_kept.faceBy([this] {
        KeptBillFace face = step->Face();
        bool isNumber = false;
        const double due = edtYingFu->shownValue().toDouble(&isNumber);
        face.due = isNumber ? YuanToFen(due) : 0;
        QString packageId;
        GetComboCode(cbxGoods, packageId);
        face.booked = {packageId, edtRemark->text(), step->T_L_YEWUYUAN_ID,
            edtCHAREENDDATE->isNull() ? QString() : edtCHAREENDDATE->value().toString()};
        return face;
    });
    step->Begin();
    // The salesman may always be chosen here, whether commissions are in use or not.
    btnSelYeWuYuan->setVisible(true);
    LoadPackages();
}

TfrmF_ChargeJC_TC::~TfrmF_ChargeJC_TC() = default;

void TfrmF_ChargeJC_TC::buildControls()
{
    pnlgrp2 = new QGroupBox(QStringLiteral("计次充值信息"), this);
    pnlgrp2->setObjectName(QStringLiteral("pnlgrp2"));
    cbxGoods = new QComboBox(pnlgrp2);
    cbxGoods->setObjectName(QStringLiteral("cbxGoods"));
    edtYingFu = new controls::NumberEdit(pnlgrp2);
    edtYingFu->setObjectName(QStringLiteral("edtYingFu"));
    edtYingFu->setDisplayFormat(QStringLiteral("0.00;-0.00"));
    GuardMoneyBox(edtYingFu);
    QFont bold = edtYingFu->font();
    bold.setBold(true);
    edtYingFu->setFont(bold);
    // The three expiry controls come from a shared helper. They are kept under member names
    // because the layout, the face and the save use them.
    const ExpiryControls expiry = AddExpiryControls(pnlgrp2, "edtCHAREENDDATE", true);
    cbxENDTYPE = expiry.cbxENDTYPE;
    edtDATEQTY = expiry.edtDATEQTY;
    edtCHAREENDDATE = expiry.endDate;
    edtRemark = new QLineEdit(pnlgrp2);
    edtRemark->setObjectName(QStringLiteral("edtRemark"));
    lblYEWUYUAN = new QLabel(QStringLiteral("业务员："), pnlgrp2);
    lblYEWUYUAN->setObjectName(QStringLiteral("lblYEWUYUAN"));
    lblYEWUYUAN->setStyleSheet(QStringLiteral("color: red;"));

    auto *grid = new QGridLayout(pnlgrp2);
    grid->addWidget(chargeJcCaption("商品：", pnlgrp2), 0, 0);
    grid->addWidget(cbxGoods, 0, 1, 1, 3);
    grid->addWidget(chargeJcCaption("应付金额：", pnlgrp2), 1, 0);
    grid->addWidget(edtYingFu, 1, 1);
    grid->addWidget(chargeJcCaption("到期日期：", pnlgrp2), 2, 0);
    grid->addWidget(cbxENDTYPE, 2, 1);
    grid->addWidget(edtDATEQTY, 2, 2);
    grid->addWidget(edtCHAREENDDATE, 2, 3);
    grid->addWidget(chargeJcCaption("备    注：", pnlgrp2), 3, 0);
    grid->addWidget(edtRemark, 3, 1, 1, 3);
    grid->addWidget(lblYEWUYUAN, 4, 1, 1, 3);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(5, 1);

    btnReadCard = chargeJcButton("btnReadCard", "读卡[&C]", this);
    btnSelYeWuYuan = chargeJcButton("btnSelYeWuYuan", "选择业务员[F8]", this);
    btnOK = chargeJcButton("btnOK", "确定[&O]", this);
    btnCancel = chargeJcButton("btnCancel", "取消[&C]", this);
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

    connect(cbxGoods, &QComboBox::currentIndexChanged, this, &TfrmF_ChargeJC_TC::cbxGoodsChange);
    // Set by typing alone, since Qt does not emit textEdited for text set by code; a price filled
    // in by readPrice is not taken for the operator's own.
    connect(edtYingFu, &QLineEdit::textEdited, this, [this] { m_dueTyped = true; });
    connect(btnReadCard, &QPushButton::clicked, this, &TfrmF_ChargeJC_TC::btnReadCardClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_ChargeJC_TC::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
    connect(btnSelYeWuYuan, &QPushButton::clicked, this, [this] { step->PickSalesman(QString()); });
}

void TfrmF_ChargeJC_TC::LoadPackages()
{
    // On false the handler is called directly, so the due and the unread flag still get set to
    // match the package box.
    if (!FillCodeNameCombo(cbxGoods, QStringLiteral("select * from T_L_GOODS_JC_TC ")))
        cbxGoodsChange();
}

void TfrmF_ChargeJC_TC::cbxGoodsChange()
{
    // Another package means another price, so a due typed for the former one is replaced.
    readPrice(false);
}

// The chosen package's price as the due: 0 without one, none while its select got no
// answer. keepTyped leaves a due the operator typed himself as he typed it.
bool TfrmF_ChargeJC_TC::readPrice(bool keepTyped)
{
    // Both are needed: the caller asks to keep, and the operator has in fact typed. Otherwise the
    // box is refilled even at OK.
    const bool keep = keepTyped && m_dueTyped;
    if (!keep)
        edtYingFu->setValue(0.0);
    QString package;
    GetComboCode(cbxGoods, package);
    QString error;
    const bool read = package.isEmpty()
        || QryPkg->DBSQL(QStringLiteral("select * from T_L_GOODS_JC_TC where ID=") + QuotedStr(package), error);
    // Recorded even when the typed due is kept, because the flag tells whether the select
    // answered, not what the box shows.
    m_priceUnread = !read;
    if (keep)
        return read;
    m_dueTyped = false;
    // There are three outcomes. No answer empties the box, which btnOKClick refuses; exactly one
    // row shows its PRICE; no package, or any other number of rows, leaves the 0 set above.
    if (!read)
        edtYingFu->setValue(platform::Value());
    else if (!package.isEmpty() && QryPkg->qry->recordCount() == 1)
        edtYingFu->setValue(QryPkg->GetFloat(QStringLiteral("PRICE")));
    return read;
}

void TfrmF_ChargeJC_TC::btnReadCardClick()
{
    // Nothing else shown here depends on the member, so no figure is refreshed after the card.
    step->ReadCard();
}

void TfrmF_ChargeJC_TC::btnOKClick()
{
    // The due box is settled before begins is handed it, and a refusal here ends the press before
    // any select.
    if (!TakeMoneyBoxes({edtYingFu}))
        return;
    // The package is never sold at a due never read nor shown; a due the operator typed
    // stays his.
    if (!m_press->begins(m_priceUnread, [this] { return readPrice(true); }, {edtYingFu}))
        return;
    // Filled step by step: the package and the due here, the bill's own fields, remark and end
    // date at the save.
    ChargeJCTCArgs args;
    GetComboCode(cbxGoods, args.packageId);
    if (args.packageId.isEmpty()) {
        ShowWarn(QStringLiteral("请选择计次商品！"), TipCaption);
        cbxGoods->setFocus();
        return;
    }
    // The procedure gets the figure the operator sees: a box left empty is refused rather
    // than sent as some other value.
    bool isNumber = false;
    const double due = edtYingFu->shownValue().toDouble(&isNumber);
    // The value and the shown text must both hold a number, so an empty box does not pass as 0.
    if (!edtYingFu->value().hasValue() || !isNumber) {
        ShowWarn(QStringLiteral("应付金额不是有效的数字！"), TipCaption);
        edtYingFu->setFocus();
        return;
    }
    // The package's price comes from the database: one beyond the bound is refused too.
    if (!YuanToFenChecked(due, &args.due)) {
        ShowAmountOutOfRange();
        edtYingFu->setFocus();
        return;
    }
    // The last questions before the payment; the salesman is asked about only if CheckState has
    // passed.
    if (!step->CheckState() || !step->AcceptNoSalesman(QStringLiteral("JCTC_YWY_HINT")))
        return;
    CheckoutResult result;
    KeptBillFace face;
    // Only the tenders the package's procedure has parameters for are offered.
    const auto tenders = [] { TellCheckoutTendersOf(*Params, QStringLiteral("PRO_SAVECHARGEJC_TC")); };
    // Without a completed checkout the method ends here and no save is started.
    if (!m_press->checkout(args.due, tenders, face, result))
        return;
    // args and result are locals held by reference, so the lambda has to run before this method
    // returns.
    m_press->save(result, face, [this, &args, &result](const QString &id) -> std::optional<QString> {
        m_press->fillBill(args, id);
        args.remark = edtRemark->text();
        // An empty date box leaves args.endDate at its default. ChargeJCTCExecText still writes an
        // end date argument, so the list keeps its length.
        if (!edtCHAREENDDATE->isNull())
            args.endDate = edtCHAREENDDATE->value().toDate();
        return ChargeJCTCExecText(args, result);
    });
}

// The object may live on after closing, so the member step and the kept bill are cleared at once
// and not by the destructor.
void TfrmF_ChargeJC_TC::FormClose(QObject *sender, bool &freeOnClose)
{
    TfrmBaseFormStyle::FormClose(sender, freeOnClose);
    step->FormClose();
    m_kept.drop();
}
