/*
 * Issues coupons of one chosen type to the members ticked in a grid and, if the option is on,
 * texts them. The first show creates both data packages: pData for the members that btnFindClick
 * loads, pCoupon for the types from which cbxCouponChange takes the figures and SMS text.
 * btnOKClick confirms, then calls issue for each ticked row, which checks the limit, gets a code,
 * inserts the coupon and sends the SMS, in that order. A code whose insert got no answer waits in
 * m_inDoubt until resolveInDoubt looks it up on a later send.
 */
#include "payments/F_SendCoupon.h"

#include "controls/GridView.h"
#include "dictionary/GridStyle.h"
#include "foundation/AppVar.h"
#include "foundation/ComboUtils.h"
#include "foundation/DBPackage.h"
#include "foundation/FormControls.h"
#include "foundation/LinkState.h"
#include "foundation/MessageBoxes.h"
#include "foundation/ShopLookups.h"
#include "payments/CouponRules.h"
#include "payments/SmsSend.h"
#include "platform/MessagePresenter.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using platform::MemDataSet;

namespace {

// The coupon list writes the same key before it opens this form.
const QString CouponID = QStringLiteral("CouponID");

QLabel *RedLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setStyleSheet(QStringLiteral("color: red;"));
    return label;
}

// Needs a current row; issue makes sure of one by testing isEmpty first.
QString FirstColumn(const DBPkg *pkg)
{
    return pkg->qry->value(0).toString();
}

} // namespace

TfrmF_SendCoupon::TfrmF_SendCoupon(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setObjectName(QStringLiteral("frmF_SendCoupon"));
    setWindowTitle(QStringLiteral("发送电子券"));

    auto *about = new QGroupBox(QStringLiteral("电子券发送说明"), this);
    auto *aboutLayout = new QVBoxLayout(about);
    aboutLayout->addWidget(new QLabel(
        QStringLiteral("    1.电子券以短信通知会员，要求：有短信余额，系统设置-短信设置-电子券发送自动通知打钩 \n    "
                       "2.电子券推送完毕，会员也可在微信公众平台-会员卡-我的电子券查看优惠券。"),
        about));

    auto *choose = new QGroupBox(QStringLiteral("选择电子券"), this);
    cbxCoupon = new QComboBox(choose);
    cbxCoupon->setObjectName(QStringLiteral("cbxCoupon"));
    cbxCoupon->setMinimumWidth(200);
    lblInfo1 = RedLabel(choose, "lblInfo1");
    lblInfo2 = RedLabel(choose, "lblInfo2");
    auto *chooseLayout = new QHBoxLayout(choose);
    chooseLayout->addWidget(new QLabel(QStringLiteral("券类型："), choose));
    chooseLayout->addWidget(cbxCoupon);
    auto *infos = new QVBoxLayout;
    infos->addWidget(lblInfo1);
    infos->addWidget(lblInfo2);
    chooseLayout->addLayout(infos, 1);

    pgcMain = new QTabWidget(this);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    auto *tab1 = new QWidget;
    tab1->setObjectName(QStringLiteral("tab1"));
    // Passes a function instead of the pointer, because pData is still null here and is set only
    // in FormShow.
    members.build(tab1, this, [this] { return pData; });
    pgcMain->addTab(tab1, QStringLiteral("会员发送"));

    btnOK = new QPushButton(QStringLiteral("确定(&0)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    pro1 = new QProgressBar(this);
    pro1->setObjectName(QStringLiteral("pro1"));
    pro1->setValue(0);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(pro1, 1);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(about);
    layout->addWidget(choose);
    layout->addWidget(pgcMain, 1);
    layout->addLayout(bottom);
    resize(900, 600);

    connect(cbxCoupon, &QComboBox::currentIndexChanged, this, &TfrmF_SendCoupon::cbxCouponChange);
    connect(members.btnFind, &QPushButton::clicked, this, &TfrmF_SendCoupon::btnFindClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_SendCoupon::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { close(); });
}

TfrmF_SendCoupon::~TfrmF_SendCoupon()
{
    delete pCoupon;
}

void TfrmF_SendCoupon::showEvent(QShowEvent *event)
{
    // A second FormShow would create new packages over the old pointers, so it runs for the first
    // show only.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
    TfrmBaseFormStyle::showEvent(event);
}

void TfrmF_SendCoupon::FormShow()
{
    lblInfo1->clear();
    lblInfo2->clear();
    InitFormControls(this);
    pData = CreateGridPkg(this, ModName, members.grdData);
    SetSelEditable(members.grdData);
    pCoupon = new DBPkg(this);
    pCoupon->SetConn(SQLConn);
    // The types are read before the combo is set, because a selection fires cbxCouponChange, which
    // looks the type up in pCoupon.
    readCouponTypes();
    FillComboBySQL(QStringLiteral("select ID,NAME from T_L_COUPON_TYPE"), QStringLiteral("ID"), QStringLiteral("NAME"),
        false, cbxCoupon);
    const QString wanted = Params->GetString(CouponID);
    // A QComboBox selects its first item when filled from empty. Going back to -1 leaves no type
    // chosen unless the caller named one.
    cbxCoupon->setCurrentIndex(-1);
    if (!wanted.isEmpty())
        SelectComboCode(cbxCoupon, wanted);
    pgcMain->setCurrentIndex(0);
}

bool TfrmF_SendCoupon::readCouponTypes()
{
    // The result is remembered so that btnOKClick can try a failed read again before any SMS goes
    // out.
    m_typesRead = pCoupon->DBSQL(QStringLiteral("select * from VIW_T_L_COUPON_TYPE"), LastErrMsg);
    return m_typesRead;
}

QString TfrmF_SendCoupon::couponText(const char *field) const
{
    return pCoupon ? pCoupon->GetStr(QLatin1String(field)) : QString();
}

void TfrmF_SendCoupon::cbxCouponChange()
{
    QString id;
    GetComboCode(cbxCoupon, id);
    // The combo can change before FormShow has created pCoupon, hence the null test. A successful
    // locate also moves pCoupon to the chosen type, and couponText relies on that position here
    // and later in sendCouponSms.
    if (!pCoupon || id.isEmpty() || !pCoupon->qry->locate(QStringLiteral("ID"), id)) {
        // No type chosen: no type's figures either.
        lblInfo1->clear();
        lblInfo2->clear();
        SmsContent.clear();
        return;
    }
    lblInfo2->setText(
        QStringLiteral("已发：") + couponText("SENDCOUNT") + QStringLiteral("，已用：") + couponText("USECOUNT"));
    lblInfo1->setText(QStringLiteral("券金额：") + couponText("AMT") + QStringLiteral("，最低消费额：")
        + couponText("AMTLIMIT") + QStringLiteral("，时间：") + couponText("TIMELIMIT"));
    SmsContent = couponText("MSG");
}

void TfrmF_SendCoupon::btnFindClick()
{
    if (!pData)
        return;
    QString error;
    if (!pData->DBSQL(members.memberSql(), error)) {
        ShowError(error, QStringLiteral("错误"));
        return;
    }
    // Works on the rows just loaded, so it has to follow each successful query.
    FilterByShopPri(pData, QStringLiteral("T_L_SHOP_ID"));
}

void TfrmF_SendCoupon::sendCouponSms(int row, const QString &code, int &smsSent, int &smsFailed)
{
    // With the option off neither counter moves, so together they count only the messages tried.
    if (AccOpt->GetInteger(QStringLiteral("COUPONSMS")) != 1)
        return;
    MemDataSet *ds = pData->qry;
    // Reads by row index, leaving the current row where it is; a missing column gives empty text.
    const auto text = [ds, row](const char *field) {
        const int col = ds->findField(QLatin1String(field));
        return col >= 0 ? ds->valueAt(row, col).toString() : QString();
    };
    const QString sms = CouponSmsText(SmsContent, code, couponText("TIMELIMIT"));
    // The conditional yields one of the two counters itself, so the single ++ raises exactly one
    // of them.
    ++(SmsReplyIsSent(SendOneSms(text("NAME"), true, text("MOBILE"), sms)) ? smsSent : smsFailed);
}

// Settles a coupon whose insert got no answer. Absent means either that nothing was in doubt or
// that the lookup found no row; in both cases issue goes on to a new coupon. Only when an entry
// exists is code filled.
TfrmF_SendCoupon::Doubt TfrmF_SendCoupon::resolveInDoubt(const QString &typeId, const QString &client, QString *code)
{
    // Type and member together form the key, so a doubtful coupon of one type doesn't hold up
    // another type for the same member.
    const auto key = qMakePair(typeId, client);
    const auto kept = m_inDoubt.constFind(key);
    if (kept == m_inDoubt.cend())
        return Doubt::Absent;
    *code = kept.value();
    QString error;
    if (!QryPkg->DBSQL(CouponStoredSQL(*code, client), error))
        return Doubt::Unknown;
    // Dropped only once the database has answered. After a failed lookup the entry must stay, or
    // the next send could give the member a second coupon.
    m_inDoubt.remove(key);
    return QryPkg->qry->isEmpty() ? Doubt::Absent : Doubt::Stored;
}

// The outcome decides what btnOKClick does with the row: Issued loses its tick, NotMade and
// Unknown go into the two card lists of the closing message, and NotIssued keeps its tick without
// being listed.
TfrmF_SendCoupon::Outcome TfrmF_SendCoupon::issue(int row, int &smsSent, int &smsFailed)
{
    MemDataSet *ds = pData->qry;
    QString typeId;
    GetComboCode(cbxCoupon, typeId);
    const int idField = ds->findField(QStringLiteral("ID"));
    const QString client = idField >= 0 ? ds->valueAt(row, idField).toString() : QString();
    // A coupon whose row may have been stored before is looked up first: found, he has it
    // (and his SMS, never sent for it, goes now); not found, he is sent one as anyone else.
    QString kept;
    switch (resolveInDoubt(typeId, client, &kept)) {
    case Doubt::Unknown:
        return Outcome::Unknown;
    case Doubt::Stored:
        sendCouponSms(row, kept, smsSent, smsFailed);
        return Outcome::Issued;
    case Doubt::Absent:
        break;
    }
    QString error;
    if (!QryPkg->DBSQL(CouponCheckSQL(typeId, client), error))
        return Outcome::NotMade;
    // Only an answer of exactly 0 lets the member have one. Any other answer, NULL or no
    // row at all is the type's limit at work: no coupon, and nothing to report.
    bool isNumber = false;
    const platform::Value answer = QryPkg->qry->isEmpty() ? platform::Value() : QryPkg->qry->value(0);
    if (!answer.hasValue() || answer.toDouble(&isNumber) != 0 || !isNumber)
        return Outcome::NotIssued;
    if (!QryPkg->DBSQL(CouponCodeSQL(), error) || QryPkg->qry->isEmpty())
        return Outcome::NotMade;
    // A NULL or empty code is no coupon: nothing is issued and the member is reported.
    const QString code = FirstColumn(QryPkg);
    // Only the test trims: a code of three blanks is refused, while a code with a leading blank is
    // stored as read.
    if (code.trimmed().isEmpty())
        return Outcome::NotMade;
    if (!QryPkg->doSQL(CouponInsertSQL(typeId, code, client), error)) {
        // No answer: the server may have stored the row. Its code is kept, so that the next
        // send looks it up instead of giving him a second coupon.
        if (QryPkg->LastCallUnanswered()) {
            m_inDoubt.insert(qMakePair(typeId, client), code);
            return Outcome::Unknown;
        }
        // An answered refusal leaves nothing in doubt. The reason is shown at once, so NotIssued
        // keeps the card out of the closing lists.
        ShowError(QStringLiteral("保存券号失败，原因是：") + error, QStringLiteral("错误"));
        return Outcome::NotIssued;
    }
    sendCouponSms(row, code, smsSent, smsFailed);
    return Outcome::Issued;
}

// The row numbers come from the sending loop, so the set must not be reloaded or sorted in
// between. A row that can't be reached or edited keeps its tick, and the former current row is
// restored at the end.
void TfrmF_SendCoupon::untick(const QList<int> &rows)
{
    MemDataSet *ds = pData->qry;
    const int sel = ds->findField(QStringLiteral("SEL"));
    const int current = ds->recNo();
    for (int row : rows) {
        if (!ds->setRecNo(row) || !ds->edit())
            continue;
        ds->setValue(sel, 0);
        ds->post();
    }
    ds->setRecNo(current);
}

void TfrmF_SendCoupon::btnOKClick()
{
    QString typeId;
    GetComboCode(cbxCoupon, typeId);
    if (cbxCoupon->currentIndex() < 0 || typeId.isEmpty()) {
        ShowWarn(QStringLiteral("请选择优惠券类别！"), TipCaption);
        return;
    }
    MemDataSet *ds = pData ? pData->qry : nullptr;
    // Posts an edit still open in the grid, so that a tick just made is stored before the count.
    if (ds && ds->isActive() && (ds->state() == platform::DataSetState::Edit))
        ds->post();
    // With no open member list or no SEL column this is -1. The count then stays 0 and the warning
    // ends the method, so ds is not null further down.
    const int sel = ds && ds->isActive() ? ds->findField(QStringLiteral("SEL")) : -1;
    int ticked = 0;
    // SEL values of 1, 0 and 1 give 2, which is both the number in the question and the range of
    // the progress bar.
    for (int row = 0; sel >= 0 && row < ds->recordCount(); ++row)
        ticked += ds->valueAt(row, sel).toInt() == 1 ? 1 : 0;
    if (ticked == 0) {
        ShowWarn(QStringLiteral("没有待发送会员信息！"), TipCaption);
        return;
    }
    // The SMS is the type's own text: with the types unread it would go out empty.
    if (AccOpt->GetInteger(QStringLiteral("COUPONSMS")) == 1 && !m_typesRead) {
        if (!readCouponTypes()) {
            ShowReadFailure(*pCoupon);
            return;
        }
        // Reading the types again loses the position in pCoupon, so the chosen type is located
        // anew and SmsContent refilled.
        cbxCouponChange();
    }
    platform::MessageRequest ask;
    ask.kind = platform::MessageKind::Warning;
    ask.caption = TipCaption;
    ask.text = QStringLiteral("即将发送券名称为[") + cbxCoupon->currentText() + QStringLiteral("]，发送条数为：")
        + QString::number(ticked) + QStringLiteral("，确认发送？");
    ask.buttons = platform::OkCancel;
    ask.defaultButton = platform::MessageButton::Cancel;
    if (platform::PresentMessage(ask) != platform::MessageButton::Ok)
        return;

    // The loop lets events through, so the form is disabled to keep the user from starting a
    // second send or a new search while rows are walked by index.
    setEnabled(false);
    pro1->setRange(0, ticked);
    pro1->setValue(0);
    int smsSent = 0, smsFailed = 0;
    QStringList failedCards, unknownCards;
    QList<int> served;
    const int card = ds->findField(QStringLiteral("CODE"));
    for (int row = 0; row < ds->recordCount(); ++row) {
        // Gives the progress bar a chance to repaint, as the loop otherwise holds up the event
        // loop.
        QCoreApplication::processEvents();
        if (ds->valueAt(row, sel).toInt() != 1)
            continue;
        const Outcome outcome = issue(row, smsSent, smsFailed);
        if (outcome == Outcome::Issued)
            served << row;
        else if (outcome == Outcome::NotMade)
            failedCards << (card >= 0 ? ds->valueAt(row, card).toString() : QString());
        else if (outcome == Outcome::Unknown)
            unknownCards << (card >= 0 ? ds->valueAt(row, card).toString() : QString());
        // Moves on for each ticked row whatever its outcome, so 3 ticked rows end at 3 even if one
        // got no coupon.
        pro1->setValue(pro1->value() + 1);
    }
    // The members served lose their tick, so that sending again reaches only those who got none.
    untick(served);
    setEnabled(true);
    pro1->setValue(0);
    ShowInfo(CouponSendResultText(int(served.size()), smsSent, smsFailed, failedCards, unknownCards), TipCaption);
}

void TfrmF_SendCoupon::FormClose(QObject *sender, bool &freeOnClose)
{
    TfrmBaseFormStyle::FormClose(sender, freeOnClose);
    // Empties the ID the coupon list left in the bag, so a later opening without one preselects
    // nothing.
    Params->Insert(CouponID, QString());
}
