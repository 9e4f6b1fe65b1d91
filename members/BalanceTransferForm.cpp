#include "members/BalanceTransferForm.h"

#include "controls/LineEdit.h"
#include "controls/NumberEdit.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/LinkState.h"
#include "foundation/MessageBoxes.h"
#include "foundation/MoneyBoxes.h"
#include "foundation/OpLog.h"
#include "foundation/OrderedID.h"
#include "members/CardOpButtons.h"
#include "members/CardOpsText.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

TfrmBalanceTransfer::TfrmBalanceTransfer(const BalanceTransferSetup &setup, QWidget *parent)
    : TfrmBaseFormStyle(parent)
    , member(this, {QStringLiteral("MOVEAMT"), QString::fromLatin1(setup.presetKey), false})
    , m_setup(setup)
{
    setWindowTitle(QString::fromUtf8(setup.caption));
    setObjectName(QString::fromLatin1(setup.formName));
    buildControls();
    m_kept.faceBy([this] {
        KeptBillFace face = member.Face();
        face.booked = {edtIN->text(), QString::number(amount()), edtREMARK->text()};
        return face;
    });
}

TfrmBalanceTransfer::~TfrmBalanceTransfer() = default;

void TfrmBalanceTransfer::buildControls()
{
    auto *grpMove = new QGroupBox(this);
    grpMove->setObjectName(QStringLiteral("grpMove"));
    auto *grid = new QGridLayout(grpMove);
    edtIN = new QLineEdit(grpMove);
    edtIN->setObjectName(QStringLiteral("edtIN"));
    edtIN->installEventFilter(this);
    edtINNAME = new QLineEdit(grpMove);
    edtINNAME->setObjectName(QStringLiteral("edtINNAME"));
    edtINNAME->setReadOnly(true);
    edtINNAME->setFocusPolicy(Qt::NoFocus);
    edtAmount = new controls::NumberEdit(grpMove);
    edtAmount->setObjectName(QString::fromLatin1(m_setup.amountName));
    edtAmount->setDisplayFormat(QStringLiteral("0.##;-0.##"));
    edtAmount->setIntegerOnly(m_setup.unit == AdjustmentFigures::Whole);
    if (m_setup.unit == AdjustmentFigures::Money)
        GuardMoneyBox(edtAmount);
    edtREMARK = new QLineEdit(grpMove);
    edtREMARK->setObjectName(QStringLiteral("edtREMARK"));
    lblInfo = new QLabel(grpMove);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setStyleSheet(QStringLiteral("color: red;"));
    const std::pair<const char *, QWidget *> rows[] = {
        {"转入卡号：", edtIN}, {"转入姓名：", edtINNAME}, {m_setup.amountCaption, edtAmount}, {"备  注：", edtREMARK}};
    int row = 0;
    for (const auto &[caption, box] : rows) {
        auto *label = new QLabel(QString::fromUtf8(caption), grpMove);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row++, 1);
    }
    grid->addWidget(lblInfo, 0, 2, 3, 1);
    grid->setColumnStretch(2, 1);

    const CardOpButtons buttons = MakeCardOpButtons(this);
    btnReadCard = buttons.btnReadCard;
    btnOK = buttons.btnOK;
    btnCancel = buttons.btnCancel;
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(member.pnlClient);
    layout->addWidget(grpMove);
    layout->addLayout(buttons.row);
    connect(btnReadCard, &QPushButton::clicked, this, &TfrmBalanceTransfer::btnReadCardClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmBalanceTransfer::btnOKClick);
}

void TfrmBalanceTransfer::begin()
{
    // The dialog border fixes the size the window has by then.
    adjustSize();
    member.Begin();
    showInfo();
}

void TfrmBalanceTransfer::showInfo()
{
    // A card read that found no member shows nothing of the one read before.
    if (!member.HasClient()) {
        lblInfo->clear();
        return;
    }
    lblInfo->setText(QString::fromUtf8(m_setup.infoCaption) + figureText() + QString::fromUtf8(m_setup.infoUnit));
}

// The member's balance or points as the form shows them.
QString TfrmBalanceTransfer::figureText() const
{
    const AdjustmentFigures figures(m_setup.unit);
    const double value = member.RowFloat(QString::fromLatin1(m_setup.column));
    const qint64 figure = m_setup.unit == AdjustmentFigures::Money ? YuanToFen(value) : qint64(std::llround(value));
    return figures.text(figure);
}

qint64 TfrmBalanceTransfer::amount() const
{
    return AdjustmentFigures(m_setup.unit).parse(edtAmount->text());
}

bool TfrmBalanceTransfer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtIN && event->type() == QEvent::FocusOut)
        LookUpTarget();
    return TfrmBaseFormStyle::eventFilter(watched, event);
}

bool TfrmBalanceTransfer::LookUpTarget()
{
    m_targetId.clear();
    edtINNAME->clear();
    m_lookedUp = false;
    if (!QryPkg->DBSQL(TransferTargetSql(edtIN->text()), LastErrMsg)) {
        // Not looked up, which is not "nobody": the next press looks the code up again.
        ShowReadFailure(*QryPkg);
        return false;
    }
    m_lookedUp = true;
    m_lookedUpCode = edtIN->text();
    if (QryPkg->IsNull())
        return true;
    edtINNAME->setText(QryPkg->GetStr(QStringLiteral("NAME")));
    m_targetId = QryPkg->GetStr(QStringLiteral("ID"));
    return true;
}

void TfrmBalanceTransfer::btnReadCardClick()
{
    // A dialog that returned no member leaves his line as it is.
    if (member.ReadCard() || !member.HasMember())
        showInfo();
}

// After a failed save the member and the receiving code are read again, so that the
// question shows the balance as it stands now.
bool TfrmBalanceTransfer::readAgain()
{
    if (!member.HasMember())
        return true; // the press refuses: no member
    const MemberStep::ReadAgainResult read = member.ReadAgain();
    showInfo();
    if (read == MemberStep::ReadAgainResult::LinkDown) {
        // He stays on screen with his bill: the next press reads him again.
        ShowError(LinkDownText(SQLConn), TipCaption);
        return false;
    }
    if (read != MemberStep::ReadAgainResult::Read) {
        ShowError(ReadFailMsg, QStringLiteral("错误"));
        return false;
    }
    return LookUpTarget();
}

bool TfrmBalanceTransfer::passesChecks()
{
    if (!member.RequireClient())
        return false;
    // A confirm reached while the code box still has the focus (a keyboard accelerator)
    // looks the code up first: the money goes to the member whose code the box shows.
    if ((!m_lookedUp || m_lookedUpCode != edtIN->text()) && !LookUpTarget())
        return false;
    // The code box may name the member himself in another spelling ("8001 " finds 8001):
    // the member found decides as well as the code typed.
    if (member.ClientCode().toUpper() == edtIN->text().toUpper()
        || (!m_targetId.isEmpty() && m_targetId.compare(member.ClientID(), Qt::CaseInsensitive) == 0)) {
        ShowWarn(QStringLiteral("转入转出卡号不能相同！"), TipCaption);
        edtIN->setFocus();
        return false;
    }
    if (m_targetId.isEmpty()) {
        ShowWarn(QStringLiteral("转入卡号不存在！"), TipCaption);
        edtIN->setFocus();
        return false;
    }
    if (amount() <= 0) {
        ShowWarn(QString::fromUtf8(m_setup.badAmount), TipCaption);
        edtAmount->setFocus();
        return false;
    }
    if (!member.CheckState())
        return false;
    const QString question = m_kept.isKept()
        ? QStringLiteral("上次转账未能确认是否成功，") + QString::fromUtf8(m_setup.infoCaption) + figureText()
            + QString::fromUtf8(m_setup.infoUnit) + QStringLiteral("，") + QString::fromUtf8(m_setup.retryQuestion)
        : QString::fromUtf8(m_setup.question);
    return AskOkCancel(question, TipCaption);
}

void TfrmBalanceTransfer::btnOKClick()
{
    if (!TakeMoneyBoxes({edtAmount}))
        return;
    if (m_kept.isKept() && !readAgain())
        return;
    if (!passesChecks())
        return;
    BalanceBill bill = NewBalanceBill(member.ClientID(), edtREMARK->text());
    bill.id = m_kept.idOr(bill.id);
    const KeptBillFace face = m_kept.face();
    if (!QryPkg->doSQL(execText(bill), LastErrMsg)) {
        m_kept.keep(bill.id, {}, face);
        ShowError(QString::fromUtf8(m_setup.failure), QStringLiteral("错误"));
        return;
    }
    m_kept.drop();
    ShowInfo(QString::fromUtf8(m_setup.success), TipCaption);
    AddOpLog(OpLogBusiness, CardOpLogText(windowTitle(), member.ClientCode()));
    setModalResult(mrOk);
}

void TfrmBalanceTransfer::FormClose(QObject *sender, bool &freeOnClose)
{
    TfrmBaseFormStyle::FormClose(sender, freeOnClose);
    member.FormClose();
    m_kept.drop();
}
