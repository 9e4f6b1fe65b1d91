/*
 * Tracks which member a form works on and runs the shared steps of an operation for him. Begin()
 * binds the panel and reads the member by preset ID or by card; both ways end in SelectClient,
 * which fills the data set behind the panel and, beside it, the kept row, ID and card number that
 * the checks and the checkout use. A confirm can then draw on RequireClient, CheckState and
 * RunCheckout, and SendNotices follows once the bill is saved. ReadAgain refreshes the same member
 * and puts the old state back when the link fails.
 */
#include "members/MemberStep.h"

#include "controls/LineEdit.h"
#include "dictionary/DDPackage.h"
#include "dictionary/EditBuilder.h"
#include "dictionary/LookupSelect.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/BaseFormStyle.h"
#include "foundation/DBPackage.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/LinkState.h"
#include "foundation/MessageBoxes.h"
#include "foundation/ShopLookups.h"
#include "foundation/SqlText.h"
#include "foundation/WeiXinMsg.h"
#include "payments/SmsNotice.h"
#include "reports/ParvelReportStyle.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

const QString kSalesmanCaption = QStringLiteral("业务员：");

// The panel's boxes in two columns of four, with room for the dictionary's labels left
// of each box.
constexpr int kLabelRoom = 90;
constexpr int kBoxWidth = 150;
constexpr int kBoxHeight = 22;
constexpr int kRowStep = 28;
// The label room, the box and a gap of 20 make one column: 90 + 150 + 20 = 260.
constexpr int kColumnStep = kLabelRoom + kBoxWidth + 20;

bool optionOn(const char *name)
{
    return AccOpt->GetInteger(QString::fromLatin1(name)) == 1;
}

} // namespace

MemberStep::MemberStep(QWidget *form, const Setup &setup)
    : pClient(std::make_unique<DBPkg>(form))
    , rptPrint(std::make_unique<TParvelReportStyle>())
    , m_form(form)
    , m_setup(setup)
{
    buildPanel();
}

MemberStep::~MemberStep() = default;

void MemberStep::buildPanel()
{
    pnlClient = new QGroupBox(QStringLiteral("会员信息"), m_form);
    pnlClient->setObjectName(QStringLiteral("pnlClient"));
    // The two arrays run in parallel: a box and its name must stand at the same index, because the
    // name decides which column the box is bound to.
    controls::LineEdit **boxes[] = {&edtCODE, &edtNAME, &edtT_L_CLIENTTYPE_NAME, &edtT_L_CLIENTLEVEL_NAME, &edtJF,
        &edtAMT, &edtENDDATE, &edtT_L_SHOP_NAME};
    const char *names[] = {"edtCODE", "edtNAME", "edtT_L_CLIENTTYPE_NAME", "edtT_L_CLIENTLEVEL_NAME", "edtJF", "edtAMT",
        "edtENDDATE", "edtT_L_SHOP_NAME"};
    for (int i = 0; i < 8; ++i) {
        auto *box = new controls::LineEdit(pnlClient);
        box->setObjectName(QString::fromLatin1(names[i]));
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
        // Even indexes fall in the left column, odd ones in the right. Index 5, edtAMT, gets x =
        // 90 + 260 = 350 and y = 24 + 2 * 28 = 80.
        box->setGeometry(kLabelRoom + (i % 2) * kColumnStep, 24 + (i / 2) * kRowStep, kBoxWidth, kBoxHeight);
        *boxes[i] = box;
    }
    pnlClient->setMinimumSize(2 * kColumnStep + 10, 24 + 4 * kRowStep + 6);
}

void MemberStep::bindPanel()
{
    pClient->SetConn(SQLConn);
    BindGroupDataSource(pnlClient, pClient.get());
    BindDataFields(pnlClient);
    AddEditLabels(GetBaseEditPkg(QStringLiteral("VIW_T_L_CLIENT")), m_form, pnlClient);
}

bool MemberStep::Begin()
{
    InitFormControls(m_form);
    SetDialogBorder(m_form);
    SetupBillPrint(m_form, print, *rptPrint);
    Params->Insert(BagKey::ModalType, m_setup.operationCode);
    // Cleared before the member is read, because SelectClient may put the member's own salesman
    // here; clearing later would lose him.
    T_L_YEWUYUAN_ID.clear();
    bindPanel();

    bool read = false;
    // An empty preset means that no caller handed over a member, so the card is asked for.
    const QString preset = Params->GetString(m_setup.presetKey);
    if (!preset.isEmpty())
        read = SelectClient(preset);
    else
        read = ReadCard();
    if (btnSelYeWuYuan)
        btnSelYeWuYuan->setVisible(optionOn("TICHENG"));
    return read;
}

// Each early return comes before SelectClient, so the member already on screen is untouched. Only
// the last step can replace or lose him.
bool MemberStep::ReadCard()
{
    if (!KeptBillsBeforeMemberChange(m_form))
        return false;
    ShowModalByName(QStringLiteral("TfrmF_CardInput"));
    if (Params->GetInteger(BagKey::ModalResult) != mrOk)
        return false;
    // The member the card answers, not its number, tells whether a bill kept without a view
    // is his: his own card read again keeps it.
    const QString clientId = Params->GetString(QStringLiteral("T_L_CLIENT_ID"));
    if (!KeptBillsBeforeOtherMember(m_form, clientId))
        return false;
    return SelectClient(clientId);
}

bool MemberStep::SelectClient(const QString &clientId)
{
    // Reset before the select, so that the flag from an earlier ReadAgain does not block a member
    // who is read now. ReadAgain sets it again itself when needed.
    m_rowUnread = false;
    const QString sql = QStringLiteral("select * from VIW_T_L_CLIENT where ID=") + QuotedStr(clientId);
    if (!pClient->DBSQL(sql, LastErrMsg)) {
        // The direct back end keeps the rows of the last select when one fails: the
        // member read before must not stay and take this card's operation.
        if (platform::MemDataSet *ds = pClient->GetDS())
            ds->clear();
        forgetMember();
        return false;
    }
    // A select that succeeds without a row is treated like a failed one: the ID, card number and
    // kept row go together, so HasMember and HasClient both turn false.
    const platform::MemDataSet *ds = pClient->GetDS();
    if (!ds || !ds->isActive() || ds->isEmpty()) {
        forgetMember();
        return false;
    }
    // The row must be kept before the lines below, since RowStr reads the kept copy and not the
    // data set.
    m_row.keep(*ds);
    m_clientId = RowStr(QStringLiteral("ID"));
    m_clientCode = RowStr(QStringLiteral("CODE"));
    // The salesman is replaced even by an empty value, so a member without one clears the earlier
    // choice.
    if (m_setup.salesman && optionOn("TICHENG"))
        T_L_YEWUYUAN_ID = RowStr(QStringLiteral("T_L_YEWUYUAN_ID"));
    return true;
}

MemberStep::ReadAgainResult MemberStep::ReadAgain()
{
    // Copies of the ID, card number, panel rows and kept row are taken first, because a failing
    // SelectClient clears them all and the link-down path below has to restore them.
    const QString clientId = m_clientId;
    const QString clientCode = m_clientCode;
    platform::MemDataSet shown;
    shown.copyFrom(*pClient->qry);
    platform::MemDataSet held;
    held.copyFrom(m_row.set());
    if (SelectClient(clientId))
        return ReadAgainResult::Read;
    // A server that answered without giving the member is a real failure, and he stays forgotten.
    // Only an unanswered call or a broken link brings him back.
    if (!pClient->LastCallUnanswered() && !LinkDown(pClient->Conn))
        return ReadAgainResult::Failed;
    // Nothing was read: he stays on screen as last read, his row not there to act on until a
    // later press reads him again.
    m_clientId = clientId;
    m_clientCode = clientCode;
    m_row.keep(held);
    pClient->qry->takeContent(shown);
    m_rowUnread = true;
    return ReadAgainResult::LinkDown;
}

void MemberStep::forgetMember()
{
    m_clientId.clear();
    m_clientCode.clear();
    m_row.forget();
}

bool MemberStep::HasClient() const
{
    // After a ReadAgain that lost the link the kept row is filled again, so isHeld() alone would
    // answer true; the flag is what stops an operation on old figures.
    return !m_rowUnread && m_row.isHeld();
}

KeptBillFace MemberStep::Face() const
{
    KeptBillFace face;
    face.clientId = ClientID();
    face.cardNo = ClientCode();
    face.shopId = AppInfo->GetString(BagKey::T_L_SHOP_ID);
    return face;
}

void MemberStep::PickSalesman(const QString &selId)
{
    const QWidget *anchor = btnSelYeWuYuan ? static_cast<QWidget *>(btnSelYeWuYuan) : m_form;
    // The list opens at the lower left corner of the button, or of the form when no button was
    // handed over. Closing it without a choice keeps the salesman as he was.
    const auto choice = SelectSalesmen(anchor->mapToGlobal(QPoint(0, anchor->height())), selId);
    if (!choice)
        return;
    if (choice->cleared) {
        T_L_YEWUYUAN_ID.clear();
        if (lblYEWUYUAN)
            lblYEWUYUAN->setText(kSalesmanCaption);
        return;
    }
    T_L_YEWUYUAN_ID = choice->ids;
    if (lblYEWUYUAN)
        lblYEWUYUAN->setText(kSalesmanCaption + choice->names);
}

// The order matters: without a member the operator is told to read a card, and only a member on
// screen leads to the messages about an unread row or a broken link.
bool MemberStep::RequireClient() const
{
    if (!HasMember()) {
        ShowWarn(QStringLiteral("请先读卡！"), TipCaption);
        return false;
    }
    if (!HasClient()) {
        ShowError(m_rowUnread ? LinkDownText(pClient->Conn) : ReadFailMsg, m_rowUnread ? TipCaption : ErrorCaption);
        return false;
    }
    // His row answered; a link that broke since is tried again here, so that a press once the
    // network is back goes on instead of refusing until some other call reconnects.
    QString error;
    if (LinkDown(pClient->Conn) && !pClient->LinkReady(error)) {
        ShowError(LinkDownText(pClient->Conn), TipCaption);
        return false;
    }
    return true;
}

bool MemberStep::CheckState() const
{
    Params->Insert(BagKey::ModalType, m_setup.operationCode);
    QString errMsg;
    if (CheckCardState(ClientID(), errMsg))
        return true;
    // A check that got no answer also comes back false, so the link is looked at first; otherwise
    // a network failure would be shown as a refusal of the card.
    if (QryPkg && (QryPkg->LastCallUnanswered() || LinkDown(QryPkg->Conn)))
        ShowError(LinkDownText(QryPkg->Conn), TipCaption);
    else
        ShowWarn(errMsg, TipCaption);
    return false;
}

bool MemberStep::AcceptNoSalesman(const QString &hintOption) const
{
    // The question is put only when the option is 1 and no salesman is chosen; in other cases the
    // confirm goes on silently.
    if (AccOpt->GetInteger(hintOption) != 1 || !T_L_YEWUYUAN_ID.isEmpty())
        return true;
    return AskOkCancel(QStringLiteral("当前未选择业务员，是否确定不选择业务员？"), TipCaption);
}

bool MemberStep::RunCheckout(
    const QString &callType, double costAmt, const QString &caption, CheckoutResult &result) const
{
    const QString password = QStringLiteral("ClientPassword");
    Params->Insert(BagKey::ClientID, ClientID());
    Params->Insert(QStringLiteral("ClientCode"), ClientCode());
    Params->Insert(BagKey::ClientName, RowStr(QStringLiteral("NAME")));
    Params->Insert(QStringLiteral("JF"), RowInt(QStringLiteral("JF")));
    Params->Insert(QStringLiteral("AMT"), RowFloat(QStringLiteral("AMT")));
    Params->Insert(password, RowStr(QStringLiteral("Password")));
    Params->Insert(QStringLiteral("CallType"), callType);
    Params->Insert(QStringLiteral("CostAmt"), costAmt);
    Params->Insert(QStringLiteral("Title"),
        QStringLiteral("【业务：") + caption + QStringLiteral(" | 会员：") + edtNAME->text() + QStringLiteral("】"));
    ShowModalByName(QStringLiteral("TfrmF_CostCash_Sale"));
    // No later dialog needs the member's password: it does not stay in the shared bag.
    Params->Insert(password, QVariant());
    if (Params->GetInteger(BagKey::ModalResult) != mrOk)
        return false;
    // Reached only after OK; on a cancel the caller's result keeps what it held.
    result = CheckoutResult::readFrom(*Params);
    return true;
}

void MemberStep::SendNotices(const QString &billId, const QString &wxType)
{
    const QString view = print.PrintMod;
    AutoPrintBill(billId, view, *rptPrint, print, printer);
    SendNoticeSms(billId, view);
    // The filter drops a bill whose OPENID is null or empty, so the select gives no row for a
    // member without one.
    SendWeiXinMsg(wxType,
        QStringLiteral("select * from [") + view + QStringLiteral("] where ISNULL(OPENID,'')<>'' and ID=")
            + QuotedStr(billId));
}

void MemberStep::FormClose()
{
    // With the preset emptied, the next Begin() under this key asks for a card instead of taking
    // the same member again.
    Params->Insert(m_setup.presetKey, QString());
}
