#include "members/F_ChangeCard.h"

#include "controls/NumberEdit.h"
#include "dictionary/BaseEditRules.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/DBProbe.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/LinkState.h"
#include "foundation/MessageBoxes.h"
#include "foundation/MoneyBoxes.h"
#include "foundation/OpLog.h"
#include "foundation/OrderedID.h"
#include "foundation/ReadCard.h"
#include "foundation/SqlText.h"
#include "members/CardOpsText.h"
#include "reports/ParvelReportStyle.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kPresetKey = QStringLiteral("ChangeCardClientCode");

} // namespace

TfrmF_ChangeCard::TfrmF_ChangeCard(QWidget *parent)
    : TfrmBaseFormStyle(parent)
    , pClient(std::make_unique<DBPkg>(this))
    , rptPrint(std::make_unique<TParvelReportStyle>())
{
    setWindowTitle(QStringLiteral("会员挂失/换卡"));
    // The bill set-up picks the print view by this name, before the registry sets it.
    setObjectName(QStringLiteral("frmF_ChangeCard"));
    buildControls();
    m_kept.faceBy([this] { return face(); });
    SetDialogBorder(this);
    InitFormControls(this);
    SetupBillPrint(this, print, *rptPrint);
    m_read = std::make_unique<DBPkg>(this);
    pClient->SetConn(SQLConn);
    m_read->SetConn(SQLConn);
}

TfrmF_ChangeCard::~TfrmF_ChangeCard() = default;

void TfrmF_ChangeCard::buildControls()
{
    auto *grid = new QGridLayout;
    const auto box = [this](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        return edit;
    };
    const auto label = [this](const char *text) { return new QLabel(QString::fromUtf8(text), this); };
    edtO = box("edtO");
    edtO->setToolTip(QStringLiteral("直接刷卡或者输入卡号后按键盘回车键！"));
    auto *note = label("请在卡号输入后回车确认");
    note->setStyleSheet(QStringLiteral("color: red;"));
    grid->addWidget(label("旧卡号："), 0, 0);
    grid->addWidget(edtO, 0, 1);
    grid->addWidget(note, 0, 2, 1, 2);

    const struct
    {
        const char *name;
        const char *caption;
    } shown[] = {{"edtName", "姓名："}, {"edtMOBILE", "手机："}, {"edtT_L_CLIENTTYPE_NAME", "卡类型："},
        {"edtT_L_CLIENTLEVEL_NAME", "会员级别："}, {"edtENDDATE", "到期日期："}, {"edtT_L_SHOP_NAME", "所属门店："},
        {"edtAMT", "储值余额："}, {"edtJF", "积分："}};
    int row = 1;
    for (const auto &s : shown) {
        QLineEdit *edit = box(s.name);
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        displayBoxes.append(edit);
        const int column = (displayBoxes.size() - 1) % 2 * 2;
        grid->addWidget(label(s.caption), row, column);
        grid->addWidget(edit, row, column + 1);
        if (column == 2)
            ++row;
    }

    edtN = box("edtN");
    btnReadCard = new QPushButton(QStringLiteral("读卡"), this);
    btnReadCard->setObjectName(QStringLiteral("btnReadCard"));
    edtCARDBACKNO = box("edtCARDBACKNO");
    edtA = new controls::NumberEdit(this);
    edtA->setObjectName(QStringLiteral("edtA"));
    edtA->setDisplayFormat(QStringLiteral("0.##;-0.##"));
    GuardMoneyBox(edtA);
    edtREMARK = box("edtREMARK");
    chkLIMIT = new QCheckBox(QStringLiteral("挂失的卡号/卡面号禁用"), this);
    chkLIMIT->setObjectName(QStringLiteral("chkLIMIT"));
    chkLIMIT->setChecked(true);
    chkLIMIT->setToolTip(QStringLiteral("在新增会员的时候，挂失的卡号或者卡面号将不能再次使用"));
    grid->addWidget(label("新卡号："), row, 0);
    grid->addWidget(edtN, row, 1);
    grid->addWidget(btnReadCard, row, 2);
    grid->addWidget(label("新卡面号："), ++row, 0);
    grid->addWidget(edtCARDBACKNO, row, 1);
    grid->addWidget(label("换卡费用："), ++row, 0);
    grid->addWidget(edtA, row, 1);
    grid->addWidget(label("元"), row, 2);
    grid->addWidget(label("备注："), ++row, 0);
    grid->addWidget(edtREMARK, row, 1, 1, 3);
    grid->addWidget(chkLIMIT, ++row, 1, 1, 3);

    btnOK = new QPushButton(QStringLiteral("确定[&O]"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消[&C]"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    for (QPushButton *b : {btnReadCard, btnOK, btnCancel})
        b->setAutoDefault(false);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(edtO, &QLineEdit::textChanged, this, &TfrmF_ChangeCard::oldNumberEdited);
    connect(btnReadCard, &QPushButton::clicked, this, &TfrmF_ChangeCard::btnReadCardClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_ChangeCard::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
}

void TfrmF_ChangeCard::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    const QString preset = Params->GetString(kPresetKey);
    if (!preset.isEmpty()) {
        edtO->setText(preset);
        LookupClient();
    } else {
        edtO->setFocus();
    }
}

bool TfrmF_ChangeCard::hasClient() const
{
    return m_client.isHeld();
}

void TfrmF_ChangeCard::LookupClient()
{
    // The member on screen stays until another is read: a look-up that fails (the kept
    // change's or the member's own) reads nothing, and his number and boxes come back.
    const QString number = edtO->text();
    if (!KeptBillsBeforeMemberChange(this)) {
        showHeldClient();
        keepUnread(number);
        return;
    }
    // Read beside the held member: a failed select leaves no rows in the set it reads into.
    if (!m_read->DBSQL(QStringLiteral("select * from VIW_T_L_CLIENT where CODE=") + QuotedStr(number), LastErrMsg)) {
        ShowReadFailure(*m_read);
        showHeldClient();
        keepUnread(number);
        return;
    }
    m_unreadNumber.clear();
    std::swap(pClient, m_read);
    m_client.keep(*pClient->qry);
    m_clientNumber = number;
    if (!hasClient()) {
        ShowWarn(QStringLiteral("卡号不存在！"), TipCaption);
        edtO->setFocus();
        return;
    }
    fillClientBoxes();
    edtN->setFocus();
}

void TfrmF_ChangeCard::fillClientBoxes()
{
    for (QLineEdit *edit : std::as_const(displayBoxes))
        edit->setText(m_client.text(edit->objectName().mid(3)));
}

void TfrmF_ChangeCard::showHeldClient()
{
    if (!hasClient())
        return;
    edtO->setText(m_clientNumber);
    fillClientBoxes();
}

void TfrmF_ChangeCard::keepUnread(const QString &number)
{
    // Without a member to put back the number stays in its box, not looked up; a number typed
    // again over his is the operator's typing.
    if (edtO->text() == number && !showsHeldClient())
        m_unreadNumber = number;
}

bool TfrmF_ChangeCard::showsHeldClient() const
{
    return hasClient() && edtO->text() == m_clientNumber;
}

void TfrmF_ChangeCard::oldNumberEdited()
{
    // The member found for the previous number stays held until the next look-up, but OK
    // refuses while the box shows another number than the one he was found by.
    m_unreadNumber.clear();
    for (QLineEdit *edit : std::as_const(displayBoxes))
        edit->clear();
}

void TfrmF_ChangeCard::btnReadCardClick()
{
    QString cardNo;
    ReadICCardNo(cardNo);
    if (!cardNo.isEmpty())
        edtN->setText(cardNo);
}

bool TfrmF_ChangeCard::passesChecks()
{
    // A number whose look-up failed was not looked up: the press looks it up now, and a
    // look-up that fails again says so rather than asking for the number.
    if (!showsHeldClient() && !m_unreadNumber.isEmpty() && edtO->text() == m_unreadNumber) {
        LookupClient();
        if (!showsHeldClient())
            return false;
    }
    if (!showsHeldClient()) {
        ShowWarn(QStringLiteral("请输入旧会员卡号！"), TipCaption);
        edtO->setFocus();
        return false;
    }
    const QString newCode = edtN->text();
    const QString newBackNo = edtCARDBACKNO->text();
    if (newCode.isEmpty()) {
        ShowWarn(QStringLiteral("请输入新会员卡号！"), TipCaption);
        edtN->setFocus();
        return false;
    }
    if (LostCardRefuses(newCode, newBackNo)) {
        ShowWarn(LastErrMsg, TipCaption);
        if (LastErrMsg.contains(QStringLiteral("卡面号")))
            edtCARDBACKNO->setFocus();
        else
            edtN->setFocus();
        return false;
    }
    if (!QryPkg->DBSQL(QStringLiteral("select 1 from T_L_CLIENT where CODE=") + QuotedStr(newCode), LastErrMsg))
        return false;
    if (QryPkg->IsNotNull()) {
        ShowWarn(QStringLiteral("新卡号已被其他人使用！"), TipCaption);
        edtN->setFocus();
        return false;
    }
    if (!newBackNo.isEmpty()
        && QryPkg->DBSQL(
            QStringLiteral("select 1 from T_L_CLIENT where CARDBACKNO=") + QuotedStr(newBackNo), LastErrMsg)
        && QryPkg->IsNotNull()) {
        ShowWarn(QStringLiteral("新卡面号已被其他人使用！"), TipCaption);
        edtCARDBACKNO->setFocus();
        return false;
    }
    return true;
}

void TfrmF_ChangeCard::btnOKClick()
{
    if (!btnOK->isEnabled() || !TakeMoneyBoxes({edtA}))
        return;
    // A change whose save failed may have been booked all the same: it is looked up before
    // the checks, whose new-number check would find the member's own new card.
    if (!m_kept.pressGoesOn([this](const QString &id) { afterSave(id, m_kept.bookedFace().cardNo); })
        || !passesChecks())
        return;
    if (!AskOkCancel(QStringLiteral("确定执行换卡操作？"), TipCaption))
        return;
    ChangeCardBill bill;
    bill.id = m_kept.idOr(QString());
    if (bill.id.isEmpty())
        NewOrderedID(bill.id);
    bill.clientId = m_client.text(QStringLiteral("ID"));
    // Taken before the save: a save that lost its link leaves a screen that reads nothing.
    const KeptBillFace face = m_kept.face();
    bill.shopId = AppInfo->GetString(BagKey::T_L_SHOP_ID);
    bill.userId = AppInfo->GetString(BagKey::UserID);
    bill.oldCode = edtO->text();
    bill.newCode = edtN->text();
    bool ok = false;
    const double fee = edtA->shownValue().toDouble(&ok);
    bill.fee = 0;
    if (ok)
        YuanToFenChecked(fee, &bill.fee);
    bill.remark = edtREMARK->text();
    bill.limit = chkLIMIT->isChecked();
    bill.newCardBackNo = edtCARDBACKNO->text();
    // Without the answer the new card's back number could be dropped from the record.
    const ProbeResult withCardBackNo
        = ProbeColumn(QStringLiteral("PRO_SAVECHANGERECORD"), QStringLiteral("@CARDBACKNO"));
    if (withCardBackNo == ProbeResult::Failed
        || !QryPkg->doSQL(ChangeCardExecText(bill, withCardBackNo == ProbeResult::Present), LastErrMsg)) {
        m_kept.keep(bill.id, {}, face);
        ShowError(QStringLiteral("换卡失败，请联系管理员！"), QStringLiteral("错误"));
        return;
    }
    m_kept.drop();
    ShowInfo(QStringLiteral("恭喜，换卡成功！"), TipCaption);
    afterSave(bill.id, edtO->text());
}

// The change on screen: the member found for the old number and what the change sets.
KeptBillFace TfrmF_ChangeCard::face() const
{
    KeptBillFace face;
    face.clientId = m_client.text(QStringLiteral("ID"));
    face.cardNo = edtO->text();
    face.shopId = AppInfo->GetString(BagKey::T_L_SHOP_ID);
    face.booked = {edtN->text(), edtA->shownValue().toString(), edtREMARK->text(),
        chkLIMIT->isChecked() ? QStringLiteral("1") : QStringLiteral("0"), edtCARDBACKNO->text()};
    return face;
}

// After the booked change: the operation log and the change bill, then the form closes.
void TfrmF_ChangeCard::afterSave(const QString &billId, const QString &cardNo)
{
    AddOpLog(OpLogBusiness, CardOpLogText(windowTitle(), cardNo));
    btnOK->setEnabled(false);
    AutoPrintBill(billId, print.PrintMod, *rptPrint, print, printer);
    setModalResult(mrOk);
}

void TfrmF_ChangeCard::FormClose(QObject *sender, bool &freeOnClose)
{
    TfrmBaseFormStyle::FormClose(sender, freeOnClose);
    Params->Insert(kPresetKey, QString());
    m_kept.drop();
}

void TfrmF_ChangeCard::FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift)
{
    TfrmBaseFormStyle::FormKeyDown(sender, Key, Shift);
    if (sender == edtO && (Key == Qt::Key_Return || Key == Qt::Key_Enter)) {
        Key = 0;
        LookupClient();
    }
}
