#include "members/BalanceAdjustForm.h"

#include "controls/LineEdit.h"
#include "controls/NumberEdit.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/LinkState.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OpLog.h"
#include "foundation/OrderedID.h"
#include "members/CardInputRules.h"
#include "members/CardOpButtons.h"
#include "members/CardOpsText.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

QLabel *adjustSignLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    return label;
}

} // namespace

TfrmBalanceAdjust::TfrmBalanceAdjust(const BalanceAdjustSetup &setup, QWidget *parent)
    : TfrmBaseFormStyle(parent)
    , member(this, {QString::fromLatin1(setup.operationCode), QString::fromLatin1(setup.presetKey), false})
    , m_setup(setup)
    , m_kept(this, {QString::fromLatin1(setup.lookup)})
{
    setWindowTitle(QString::fromUtf8(setup.caption));
    setObjectName(QString::fromLatin1(setup.formName));
    buildControls();
    // The result the operator set is what the adjustment books, not the change computed
    // from the figure read.
    m_kept.faceBy([this] {
        KeptBillFace face = member.Face();
        face.booked = {QString::number(figures().result()), edtREMARK->text()};
        return face;
    });
}

TfrmBalanceAdjust::~TfrmBalanceAdjust() = default;

void TfrmBalanceAdjust::buildControls()
{
    grpChange = new QGroupBox(this);
    grpChange->setObjectName(QStringLiteral("grpChange"));
    m_grid = new QGridLayout(grpChange);
    controls::NumberEdit **boxes[] = {&edtNow, &edtChange, &edtLast};
    for (int i = 0; i < 3; ++i) {
        auto *box = new controls::NumberEdit(grpChange);
        box->setObjectName(QString::fromLatin1(m_setup.boxNames[i]));
        box->setDisplayFormat(QStringLiteral("0.##;-0.##"));
        box->setMinimumWidth(120);
        *boxes[i] = box;
        m_grid->addWidget(new QLabel(QString::fromUtf8(m_setup.boxCaptions[i]), grpChange), 1, 1 + 2 * i);
        m_grid->addWidget(box, 2, 1 + 2 * i);
    }
    m_grid->addWidget(new QLabel(QString::fromUtf8(m_setup.rowCaption), grpChange), 2, 0);
    m_grid->addWidget(adjustSignLabel(QStringLiteral(" + "), grpChange), 2, 2);
    m_grid->addWidget(adjustSignLabel(QStringLiteral(" = "), grpChange), 2, 4);
    edtREMARK = new QLineEdit(grpChange);
    edtREMARK->setObjectName(QStringLiteral("edtREMARK"));
    m_grid->addWidget(new QLabel(QStringLiteral("备    注："), grpChange), 3, 0);
    m_grid->addWidget(edtREMARK, 3, 1, 1, 5);
    m_row = new AdjustmentRow(m_setup.unit, edtNow, edtChange, edtLast, this);

    const CardOpButtons buttons = MakeCardOpButtons(this);
    btnReadCard = buttons.btnReadCard;
    btnOK = buttons.btnOK;
    btnCancel = buttons.btnCancel;
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(member.pnlClient);
    layout->addWidget(grpChange);
    layout->addLayout(buttons.row);
    connect(btnReadCard, &QPushButton::clicked, this, &TfrmBalanceAdjust::btnReadCardClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmBalanceAdjust::btnOKClick);
}

void TfrmBalanceAdjust::begin()
{
    // The dialog border fixes the size the window has by then.
    adjustSize();
    member.Begin();
    refreshCurrent();
}

bool TfrmBalanceAdjust::readCurrent(qint64 *figure) const
{
    *figure = 0;
    // On screen while his read again got no answer: his figure is unread, not 0.
    if (member.RowUnread())
        return false;
    if (!member.HasClient())
        return true;
    const double value = member.RowFloat(QString::fromLatin1(m_setup.column));
    if (m_setup.unit == AdjustmentFigures::Money)
        return YuanToFenChecked(value, figure);
    *figure = std::llround(value);
    return true;
}

QString TfrmBalanceAdjust::currentFailText() const
{
    return member.RowUnread() ? LinkDownText(member.pClient->Conn) : ReadFailText(*QryPkg);
}

void TfrmBalanceAdjust::refreshCurrent()
{
    qint64 current = 0;
    m_currentUnread = !readCurrent(&current);
    m_unreadText = m_currentUnread ? currentFailText() : QString();
    // An unread figure shows blank: no number of another read stands for his.
    if (m_currentUnread)
        m_row->setUnread();
    else
        m_row->setCurrent(current);
}

void TfrmBalanceAdjust::btnReadCardClick()
{
    // A dialog that returned no member leaves him and his figures as they are; a card whose
    // member could not be read leaves none, and no figure of the one before.
    if (member.ReadCard() || !member.HasMember())
        refreshCurrent();
}

bool TfrmBalanceAdjust::passesCardCheck() const
{
    const QString sql = CheckCardSql(member.edtCODE->text(), QString::fromLatin1(m_setup.operationCode));
    if (!QryPkg->DBSQL(sql, LastErrMsg)) {
        ShowError(QStringLiteral("数据读取失败，请联系管理员！"), QStringLiteral("错误"));
        return true;
    }
    const QString msg = QryPkg->IsNull() ? QString() : QryPkg->GetStr(QStringLiteral("MSG"));
    if (msg.isEmpty())
        return true;
    ShowWarn(msg, TipCaption);
    return false;
}

// A form without a view of its bills cannot tell whether the kept bill was booked: the
// member is read again and the result the operator set stays, so that the change sent is
// measured from the figure just read (0 when the first press was booked).
bool TfrmBalanceAdjust::readAgain()
{
    if (!member.HasMember())
        return true; // the press refuses: no member
    const MemberStep::ReadAgainResult read = member.ReadAgain();
    if (read == MemberStep::ReadAgainResult::LinkDown) {
        // He stays on screen with his bill: the next press reads him again.
        ShowError(LinkDownText(SQLConn), TipCaption);
        return false;
    }
    qint64 current = 0;
    if (read != MemberStep::ReadAgainResult::Read || !readCurrent(&current)) {
        ShowError(ReadFailMsg, QStringLiteral("错误"));
        return false;
    }
    m_currentUnread = false;
    m_row->setCurrentKeepingResult(current);
    return true;
}

// A current figure whose read failed is not his: the press is refused with that read's
// failure rather than saved over 0. Another read (a card, another good) lets it go on.
bool TfrmBalanceAdjust::refuseUnreadCurrent() const
{
    if (!m_currentUnread)
        return true;
    ShowError(m_unreadText, m_unreadText == ReadFailMsg ? ErrorCaption : TipCaption);
    return false;
}

void TfrmBalanceAdjust::btnOKClick()
{
    if (!m_row->takeTyped())
        return;
    // An adjustment whose save failed may have been booked all the same. With a view of its
    // bills every press names its after-save steps, also the first one: a bill it keeps and
    // a later card read finds booked runs them (its log, receipt and close).
    if (m_setup.lookup[0]) {
        if (!m_kept.pressGoesOn([this](const QString &id) { afterSave(id, m_kept.bookedFace().cardNo); }))
            return;
    } else if (m_kept.isKept() && !readAgain()) {
        return;
    }
    if (!member.RequireClient() || !refuseUnreadCurrent() || !checkBeforeState() || !member.CheckState()
        || !checkAfterState())
        return;
    if (!AskOkCancel(QString::fromUtf8(m_setup.question), TipCaption))
        return;
    BalanceBill bill = NewBalanceBill(member.ClientID(), edtREMARK->text());
    bill.id = m_kept.idOr(bill.id);
    // The face of the press before its save: a save that lost its link leaves a screen that
    // reads nothing.
    const KeptBillFace face = m_kept.face();
    if (!QryPkg->doSQL(execText(bill), LastErrMsg)) {
        m_kept.keep(bill.id, {}, face);
        ShowError(QString::fromUtf8(m_setup.failure), QStringLiteral("错误"));
        return;
    }
    m_kept.drop();
    ShowInfo(QString::fromUtf8(m_setup.success), TipCaption);
    afterSave(bill.id, member.ClientCode());
}

void TfrmBalanceAdjust::afterSave(const QString &billId, const QString &cardNo)
{
    AddOpLog(OpLogBusiness, CardOpLogText(windowTitle(), cardNo));
    // The receipt and notices of a points adjustment go out before the form returns, as
    // they would once its result is set.
    afterSaved(billId);
    setModalResult(mrOk);
}

void TfrmBalanceAdjust::FormClose(QObject *sender, bool &freeOnClose)
{
    TfrmBaseFormStyle::FormClose(sender, freeOnClose);
    member.FormClose();
    m_kept.drop();
}
