/*
 * Books the use of counted goods against a member's remaining uses, either at once or through a
 * room's bill. MemberStep holds the member and the salesman, and both the goods list and the
 * balance line are read for that member, so a new card reload them. The three save buttons run
 * their checks, take an ID, then send one procedure call; a call that fails leaves its bill in a
 * KeptBill, which the next press settles first. Queries share QryPkg, so each result must be read
 * before the next query. Params carries the room in and the pickers' answers back.
 */
#include "sales/F_CostJC.h"

#include "controls/NumberEdit.h"
#include "dictionary/SysSQL.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/ComboUtils.h"
#include "foundation/DBProbe.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OpLog.h"
#include "foundation/OrderedID.h"
#include "foundation/SqlText.h"
#include "members/MemberStep.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shown by both the direct consumption and the room settlement when their save call reports
// failure.
const QString kSaveFailed = QStringLiteral("计次消费失败，请联系管理员！");

// Sets the object name and hands the widget back with its own type, so that creation, naming and
// assignment fit in one expression.
template <typename Widget> Widget *costJcNamed(Widget *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// Auto-default is off because Qt would otherwise let Enter in a dialog press one of these buttons;
// Enter is handled in FormKeyDown, which treats the room bar differently. Captions are read as
// UTF-8, names as Latin-1.
QPushButton *costJcButton(const char *caption, const char *name, QWidget *parent)
{
    auto *b = costJcNamed(new QPushButton(QString::fromUtf8(caption), parent), name);
    b->setAutoDefault(false);
    return b;
}

QLabel *redLabel(const char *name, QWidget *parent)
{
    auto *label = costJcNamed(new QLabel(parent), name);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(p);
    return label;
}

// Only the exact value 1 switches an option on; 0, 2 or any other number counts as off.
bool costJcOptionOn(const char *name)
{
    return AccOpt->GetInteger(QString::fromLatin1(name)) == 1;
}

} // namespace

// With a member, the list holds just the goods he still has uses of (TIMES above 0); without one,
// it holds all goods not stopped. A null ISSTOP counts as not stopped. The trailing space of the
// first form is harmless to the server.
QString CostJCGoodsSql(const QString &clientId, bool hasClient)
{
    if (!hasClient)
        return QStringLiteral("select * from VIW_T_L_GOODS_JC where isnull(ISSTOP,0)=0 ");
    return QStringLiteral("select * from VIW_T_L_GOODS_JC where isnull(ISSTOP,0)=0 and ID IN (select T_L_GOODS_JC_ID "
                          "from T_L_JC_LAST where T_L_CLIENT_ID=")
        + QuotedStr(clientId) + QStringLiteral(" AND TIMES>0)");
}

// An empty end date means the uses never expire: 5 uses without a date read "剩余次数：5，到期日期：永久". When
// no row was found, times and endDate are ignored and 0 is shown.
QString CostJCLastText(bool found, const QString &times, const QString &endDate)
{
    if (!found)
        return QStringLiteral("剩余次数：0");
    return QStringLiteral("剩余次数：") + times + QStringLiteral("，到期日期：")
        + (endDate.isEmpty() ? QStringLiteral("永久") : endDate);
}

// The procedure takes its arguments by position, so the order of this list is part of the call and
// must not change. Texts go through QuotedStr; the count is a bare number, so 3 uses arrive as ,3,
// between the goods ID and the remark.
QString CostJCSaveSql(const QString &id, const QString &clientId, const QString &shopId, const QString &userId,
    const QString &salesmanId, const QString &goodsId, qint64 times, const QString &remark)
{
    return QStringLiteral("exec PRO_SAVECOSTJC ")
        + QStringList {QuotedStr(id), QuotedStr(clientId), QuotedStr(shopId), QuotedStr(userId), QuotedStr(salesmanId),
            QuotedStr(goodsId), QString::number(times), QuotedStr(remark)}
              .join(QLatin1Char(','));
}

// The order matters: step must exist before buildControls, which lays out its member panel, and it
// must hold the salesman label and button before Begin. LoadCbx and SetLast come last because they
// ask step for the member.
TfrmF_CostJC::TfrmF_CostJC(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("frmF_CostJC")); // picks the receipt's print view
    setWindowTitle(QStringLiteral("计次会员消费"));
    step = std::make_unique<MemberStep>(
        this, MemberStep::Setup {QStringLiteral("JCCOST"), QStringLiteral("CostJCClientID")});
    buildControls();
    step->lblYEWUYUAN = lblYEWUYUAN;
    step->btnSelYeWuYuan = btnSelYeWuYuan;
    // All three kept bills describe the screen alike: the member's part from step, plus goods,
    // count, remark and salesman. The lambda reads the controls when it is called, so a face is a
    // snapshot of that moment. An entry added to the save calls belongs in booked too.
    for (KeptBill *kept : {&m_kept, &m_keptSettle, &m_keptRoom})
        kept->faceBy([this] {
            KeptBillFace face = step->Face();
            face.booked = {goodsId(), QString::number(quantity()), edtRemark->text(), step->T_L_YEWUYUAN_ID};
            return face;
        });
    step->Begin();
    btnYWY->setVisible(costJcOptionOn("TICHENG"));
    LoadCbx();
    SetLast();
}

TfrmF_CostJC::~TfrmF_CostJC() = default;

// Builds both button bars, one for the plain consumption and one for a room; SetRoom later hides
// one of them. The signals are connected at the end, after every control they touch has been
// created.
void TfrmF_CostJC::buildControls()
{
    auto *body = new QFrame(this);
    cbxGoods = costJcNamed(new QComboBox(body), "cbxGoods");
    btnPop = costJcButton("…[&F3]", "btnPop", body);
    btnPop->setToolTip(QStringLiteral("弹窗选择"));
    edtQTY = costJcNamed(new controls::NumberEdit(body), "edtQTY");
    edtQTY->setIntegerOnly(true);
    edtQTY->setDisplayFormat(QStringLiteral(",0;(,0)"));
    edtQTY->setValue(1);
    edtRemark = costJcNamed(new QLineEdit(body), "edtRemark");
    lblInfo = redLabel("lblInfo", body);
    lblYEWUYUAN = redLabel("lblYEWUYUAN", body);
    lblYEWUYUAN->setText(QStringLiteral("业务员："));
    auto *grid = new QGridLayout(body);
    grid->addWidget(new QLabel(QStringLiteral("计次商品："), body), 0, 0);
    grid->addWidget(cbxGoods, 0, 1);
    grid->addWidget(btnPop, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("消费次数："), body), 1, 0);
    grid->addWidget(edtQTY, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("备    注："), body), 2, 0);
    grid->addWidget(edtRemark, 2, 1, 1, 2);
    grid->addWidget(lblInfo, 3, 0, 1, 2);
    grid->addWidget(lblYEWUYUAN, 3, 2);
    // The boxes take the width, the captions and the picker button keep theirs.
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(4, 1);
    btnPop->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    grpSave = costJcNamed(new QFrame(this), "grpSave");
    btnReadCard = costJcButton("读卡[&C]", "btnReadCard", grpSave);
    btnSelYeWuYuan = costJcButton("选择业务员[F8]", "btnSelYeWuYuan", grpSave);
    btnOK = costJcButton("确定[&O]", "btnOK", grpSave);
    btnCancel = costJcButton("取消[&C]", "btnCancel", grpSave);
    auto *save = new QHBoxLayout(grpSave);
    save->addWidget(btnReadCard);
    save->addWidget(btnSelYeWuYuan);
    save->addStretch(1);
    save->addWidget(btnOK);
    save->addWidget(btnCancel);

    grpRoom = costJcNamed(new QFrame(this), "grpRoom");
    cxButton1 = costJcButton("读卡[F9]", "cxButton1", grpRoom);
    btnYWY = costJcButton("选择业务员", "btnYWY", grpRoom);
    btnSaveRoom = costJcButton("保存", "btnSaveRoom", grpRoom);
    btnJieZhange = costJcButton("结账", "btnJieZhange", grpRoom);
    cxButton3 = costJcButton("取消[&C]", "cxButton3", grpRoom);
    auto *room = new QHBoxLayout(grpRoom);
    room->addWidget(cxButton1);
    room->addWidget(btnYWY);
    room->addStretch(1);
    room->addWidget(btnSaveRoom);
    room->addWidget(btnJieZhange);
    room->addWidget(cxButton3);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(step->pnlClient);
    layout->addWidget(body, 1);
    layout->addWidget(grpSave);
    layout->addWidget(grpRoom);

    // Any change of the selected goods refreshes the balance line, including changes made by code.
    // LoadCbx blocks this signal while it fills the box.
    connect(cbxGoods, &QComboBox::currentIndexChanged, this, &TfrmF_CostJC::SetLast);
    connect(btnPop, &QPushButton::clicked, this, &TfrmF_CostJC::btnPopClick);
    for (QPushButton *b : {btnReadCard, cxButton1})
        connect(b, &QPushButton::clicked, this, &TfrmF_CostJC::btnReadCardClick);
    for (QPushButton *b : {btnSelYeWuYuan, btnYWY})
        connect(b, &QPushButton::clicked, this, &TfrmF_CostJC::btnSelYeWuYuanClick);
    for (QPushButton *b : {btnCancel, cxButton3})
        connect(b, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_CostJC::btnOKClick);
    connect(btnSaveRoom, &QPushButton::clicked, this, &TfrmF_CostJC::btnSaveRoomClick);
    connect(btnJieZhange, &QPushButton::clicked, this, &TfrmF_CostJC::btnJieZhangeClick);
}

// The ID stored with the selected entry, not its caption. It stays empty unless GetComboCode fills
// it, and checkEntries refuses an empty one.
QString TfrmF_CostJC::goodsId() const
{
    QString code;
    GetComboCode(cbxGoods, code);
    return code;
}

// The fraction is cut off, not rounded: 2.9 would give 2. A value that is no number gives 0, which
// checkEntries refuses.
qint64 TfrmF_CostJC::quantity() const
{
    return qint64(edtQTY->value().toDouble());
}

// A non-empty RoomID in Params is the only sign of a room bill. It is read anew on each call, so
// the answer changes once FormClose has emptied the key.
bool TfrmF_CostJC::roomMode() const
{
    return !Params->GetString(QStringLiteral("RoomID")).isEmpty();
}

// Refills the goods box for the current member and selects the first entry. If the query fails or
// finds nothing, the box stays empty with index -1, and no save passes checkEntries.
void TfrmF_CostJC::LoadCbx()
{
    // Without the block, clearing and filling would run SetLast, whose query reuses QryPkg while
    // its rows are still being read here. Callers therefore call SetLast themselves afterwards.
    const bool blocked = cbxGoods->blockSignals(true);
    cbxGoods->clear();
    QString error;
    if (QryPkg->DBSQL(CostJCGoodsSql(step->ClientID(), step->HasClient()), error)) {
        platform::MemDataSet *rows = QryPkg->qry;
        for (int row = 0; row < rows->recordCount(); ++row) {
            const auto cell
                = [&](const char *f) { return rows->valueAt(row, rows->findField(QLatin1String(f))).toString(); };
            const QString code = cell("CODE");
            // The code precedes the name in brackets when there is one: code J01 and name ABC give
            // "[J01]ABC", no code gives "ABC".
            AddComboItem(cbxGoods,
                code.isEmpty() ? cell("NAME") : QStringLiteral("[") + code + QStringLiteral("]") + cell("NAME"),
                cell("ID"));
        }
    }
    cbxGoods->setCurrentIndex(cbxGoods->count() > 0 ? 0 : -1);
    cbxGoods->blockSignals(blocked);
}

// Shows the uses left and the end date of the selected goods. The label is cleared first, so with
// no goods, no member or a failed query it stays blank instead of showing the previous balance. It
// overwrites the result held in QryPkg.
void TfrmF_CostJC::SetLast()
{
    lblInfo->clear();
    const QString goods = goodsId();
    if (goods.isEmpty() || !step->HasClient())
        return;
    QString error;
    const QString sql = QStringLiteral("select * from VIW_T_L_JC_LAST_USE where T_L_GOODS_JC_ID=") + QuotedStr(goods)
        + QStringLiteral(" and T_L_CLIENT_ID=") + QuotedStr(step->ClientID());
    if (!QryPkg->DBSQL(sql, error))
        return;
    const bool found = QryPkg->IsNotNull();
    lblInfo->setText(CostJCLastText(found, found ? QryPkg->GetStr(QStringLiteral("TIMES")) : QString(),
        found ? QryPkg->GetStr(QStringLiteral("ENDDATE")) : QString()));
}

void TfrmF_CostJC::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    // A window can be shown more than once, but SetRoom appends to the title and reloads the
    // entries, so it runs on the first show only.
    if (!m_shown) {
        m_shown = true;
        SetRoom();
    }
}

// Picks the button bar and, for a room, extends the title and loads the parked bill. A room with a
// LINKID is shown as existing, one without as being opened, which also renames the save button.
// Area A and room 8 give "A-8" in the title.
void TfrmF_CostJC::SetRoom()
{
    const bool room = roomMode();
    grpSave->setVisible(!room);
    grpRoom->setVisible(room);
    // Only one bar shows: the fixed dialog size, taken while both were laid out, loses the
    // other bar's height (and the slack around the boxes).
    layout()->activate();
    // The width never shrinks below the present one: 640 wide with a hint of 500 stays 640, while
    // the height follows the hint.
    setFixedSize(qMax(width(), sizeHint().width()), sizeHint().height());
    if (!room)
        return;
    const QString place = Params->GetString(QStringLiteral("AreaName")) + QStringLiteral("-")
        + Params->GetString(QStringLiteral("RoomName"));
    const QString linkId = Params->GetString(QStringLiteral("LINKID"));
    if (!linkId.isEmpty()) {
        btnSaveRoom->setText(QStringLiteral("保存"));
        setWindowTitle(windowTitle() + QStringLiteral("，房台信息：") + place);
    } else {
        setWindowTitle(windowTitle() + QStringLiteral("，房台开单：") + place);
        btnSaveRoom->setText(QStringLiteral("房台开单"));
    }
    QString error;
    if (!QryPkg->DBSQL(QStringLiteral("select * from T_L_COST_JC_HANGUP where ID=") + QuotedStr(linkId), error)) {
        // The defaults on screen are not the parked bill: nothing may be saved over it.
        m_roomBillUnread = true;
        ShowError(ReadFailMsg, ErrorCaption);
        return;
    }
    // No row leaves the entries as they were. The goods must be selected last: changing the
    // selection runs SetLast, which replaces the row in QryPkg that the remark and count are read
    // from.
    if (QryPkg->IsNotNull()) {
        edtRemark->setText(QryPkg->GetStr(QStringLiteral("REMARK")));
        edtQTY->setValue(QryPkg->qry->value(QStringLiteral("TIMES")));
        SelectComboCode(cbxGoods, QryPkg->GetStr(QStringLiteral("T_L_GOODS_JC_ID")));
    }
}

// The goods on offer depend on the member, so the list is rebuilt after the card step and the
// selection returns to the first entry.
void TfrmF_CostJC::btnReadCardClick()
{
    step->ReadCard();
    LoadCbx();
    SetLast();
}

// The member goes to the picker and the chosen goods come back through Params. Unless the picker
// ends with mrOk the selection is left alone, since the key could still hold an earlier choice.
void TfrmF_CostJC::btnPopClick()
{
    Params->Insert(QStringLiteral("T_L_CLIENT_ID_JC"), step->ClientID());
    ShowModalByName(QStringLiteral("TfrmF_SelGoods_JC"));
    if (Params->GetInteger(BagKey::ModalResult) != mrOk)
        return;
    SelectComboCode(cbxGoods, Params->GetString(QStringLiteral("T_L_GOODS_JC_ID")));
}

void TfrmF_CostJC::btnSelYeWuYuanClick()
{
    step->PickSalesman(step->T_L_YEWUYUAN_ID);
}

// Checks that need no goods query, each with its own message and, for an entry, the focus put on
// it. Only btnSaveRoomClick passes true for room, which adds the refusal of client ID -1; the
// other two saves pass false.
bool TfrmF_CostJC::checkEntries(bool room)
{
    if (!step->RequireClient())
        return false;
    if (room && step->ClientID() == QLatin1String("-1")) {
        ShowWarn(QStringLiteral("散客不能进行计次消费！"), TipCaption);
        return false;
    }
    if (goodsId().isEmpty()) {
        ShowWarn(QStringLiteral("请选择计次商品！"), TipCaption);
        cbxGoods->setFocus();
        return false;
    }
    if (quantity() <= 0) {
        ShowWarn(QStringLiteral("请输入正确的数量！"), TipCaption);
        edtQTY->setFocus();
        return false;
    }
    return step->CheckState();
}

// Asks the database whether this member may use these goods. The first column of the first row is
// the answer: empty allows it, any text is the refusal shown to the operator. No row or no column
// counts as a failed read and blocks the save.
bool TfrmF_CostJC::checkCostAllowed(const QString &goods)
{
    // The check is skipped only where the database has none.
    switch (ProbeObject(QryPkg, QStringLiteral("PRO_CHECK_JCCOST"))) {
    case ProbeResult::Absent:
        return true;
    case ProbeResult::Failed:
        ShowError(ReadFailMsg, QStringLiteral("错误"));
        return false;
    case ProbeResult::Present:
        break;
    }
    QString error;
    const QString sql
        = QStringLiteral("exec PRO_CHECK_JCCOST ") + QuotedStr(goods) + QLatin1Char(',') + QuotedStr(step->ClientID());
    if (!QryPkg->DBSQL(sql, error) || QryPkg->IsNull() || QryPkg->qry->fieldCount() == 0) {
        ShowError(ReadFailMsg, QStringLiteral("错误"));
        return false;
    }
    QryPkg->qry->first();
    const QString refusal = QryPkg->qry->value(0).toString();
    if (refusal.isEmpty())
        return true;
    ShowWarn(refusal, TipCaption);
    return false;
}

// Reads the balance afresh instead of relying on the label, which may be out of date. Using up
// everything is allowed: 5 left and 5 wanted passes, 3 left and 5 wanted is refused, as is a
// missing row.
bool TfrmF_CostJC::checkBalance(const QString &goods)
{
    QString error;
    const QString sql = QStringLiteral("select * from VIW_T_L_JC_LAST_USE WHERE T_L_CLIENT_ID=")
        + QuotedStr(step->ClientID()) + QStringLiteral(" AND T_L_GOODS_JC_ID=") + QuotedStr(goods);
    if (!QryPkg->DBSQL(sql, error)) {
        ShowError(QStringLiteral("读取数据失败，请联系管理员！"), QStringLiteral("错误"));
        return false;
    }
    if (QryPkg->IsNull() || QryPkg->qry->value(QStringLiteral("TIMES")).toInt() < quantity()) {
        ShowWarn(QStringLiteral("计次商品余额不足，请先充值！"), TipCaption);
        return false;
    }
    return true;
}

// With the JCCostPass option off there is nothing to ask. Otherwise the card number, name and
// password go to the dialog through Params, and only mrOk lets the save go on.
bool TfrmF_CostJC::checkPassword()
{
    if (!costJcOptionOn("JCCostPass"))
        return true;
    const QString password = QStringLiteral("ClientPassword");
    Params->Insert(QStringLiteral("ClientCode"), step->ClientCode());
    Params->Insert(BagKey::ClientName, step->RowStr(QStringLiteral("NAME")));
    Params->Insert(password, step->RowStr(QStringLiteral("Password")));
    ShowModalByName(QStringLiteral("TfrmF_InputClientPass"));
    // The member's password does not stay in the shared bag.
    Params->Insert(password, QVariant());
    return Params->GetInteger(BagKey::ModalResult) == mrOk;
}

// Guards both room saves, repeating the read error on each press. This window never resets the
// flag, so the room has to be opened again.
bool TfrmF_CostJC::roomBillRead()
{
    if (m_roomBillUnread)
        ShowError(ReadFailMsg, ErrorCaption);
    return !m_roomBillUnread;
}

// The flag is needed besides the disabled buttons, because Enter in FormKeyDown calls btnOKClick
// directly without going through the button.
void TfrmF_CostJC::stopSaving()
{
    m_savingStopped = true;
    for (QPushButton *button : {btnOK, btnSaveRoom, btnJieZhange})
        button->setEnabled(false);
}

// Common end of a booked consumption, new or found again. Saving stops before the box opens, so no
// second press can book meanwhile. cardNo is passed in because a bill found again may belong to
// another member than the one now on screen; announce is false for such a bill.
void TfrmF_CostJC::finishSaved(const QString &billId, bool announce, const QString &cardNo)
{
    stopSaving();
    if (announce)
        ShowInfo(QStringLiteral("恭喜，计次消费成功！"), TipCaption);
    AddOpLog(OpLogBusiness,
        QStringLiteral("用户进行了[") + windowTitle() + QStringLiteral("]操作，会员卡号为：[") + cardNo
            + QStringLiteral("]"));
    step->SendNotices(billId, QStringLiteral("JCXF"));
    setModalResult(mrOk);
}

void TfrmF_CostJC::btnOKClick()
{
    // A consumption whose save failed may have been booked all the same: it is looked up
    // first, and saved, when it must, under its own ID, so that no uses are taken twice.
    if (m_savingStopped
        || !m_kept.pressGoesOn([this](const QString &id) { finishSaved(id, false, m_kept.bookedFace().cardNo); }))
        return;
    // The checks run left to right and stop at the first refusal, so the password is asked for
    // last, when nothing else stands in the way. goods is read once, so the checks and the save
    // use the same ID.
    const QString goods = goodsId();
    if (!checkEntries(false) || !checkCostAllowed(goods) || !checkBalance(goods)
        || !step->AcceptNoSalesman(QStringLiteral("JCXF_YWY_HINT")) || !checkPassword())
        return;
    QString fresh;
    NewOrderedID(fresh);
    // The fresh ID is used only when no failed bill is being kept; otherwise the kept ID is sent
    // again.
    const QString id = m_kept.idOr(fresh);
    const QString sql = CostJCSaveSql(id, step->ClientID(), AppInfo->GetString(BagKey::T_L_SHOP_ID),
        AppInfo->GetString(BagKey::UserID), step->T_L_YEWUYUAN_ID, goods, quantity(), edtRemark->text());
    // Taken before the save: a save that lost its link leaves a screen that reads nothing.
    const KeptBillFace face = m_kept.face();
    QString error;
    if (!QryPkg->doSQL(sql, error)) {
        // A reported failure does not prove that nothing was booked, so ID and face are stored for
        // the next press to look up.
        m_kept.keep(id, {}, face);
        ShowError(kSaveFailed, QStringLiteral("错误"));
        return;
    }
    m_kept.drop();
    finishSaved(id, true, step->ClientCode());
}

// Parks the entries as the room's bill without taking uses, so the balance, permission and
// password checks are left to the settlement. Success closes the window directly, with no
// operation log entry and no notices.
void TfrmF_CostJC::btnSaveRoomClick()
{
    if (m_savingStopped || !roomBillRead())
        return;
    // A count bill whose save failed may be parked all the same: found, the window closes
    // as after a save, and the bill is not parked a second time.
    if (!m_keptRoom.pressGoesOn([this](const QString &) {
            stopSaving();
            setModalResult(mrOk);
        }))
        return;
    if (!checkEntries(true))
        return;
    QString fresh;
    NewOrderedID(fresh);
    const QString id = m_keptRoom.idOr(fresh);
    // SysSQLArgs is shared, so it is emptied first; otherwise values from an earlier call would
    // travel along. SQLCode names the statement to run.
    SysSQLArgs->Clear();
    SysSQLArgs->Insert(QStringLiteral("ID"), id);
    SysSQLArgs->Insert(QStringLiteral("T_L_CLIENT_ID"), step->ClientID());
    SysSQLArgs->Insert(QStringLiteral("REMARK"), edtRemark->text());
    SysSQLArgs->Insert(QStringLiteral("RoomID"), Params->GetString(QStringLiteral("RoomID")));
    SysSQLArgs->Insert(QStringLiteral("LINKID"), Params->GetString(QStringLiteral("LINKID")));
    SysSQLArgs->Insert(QStringLiteral("T_L_GOODS_JC_ID"), goodsId());
    SysSQLArgs->Insert(QStringLiteral("TIMES"), quantity());
    SysSQLArgs->Insert(QStringLiteral("SQLCode"), QStringLiteral("PRO_USR_ROOM_JCCOST"));
    const KeptBillFace face = m_keptRoom.face();
    if (!RunSysSQLCheck(this, *SysSQLArgs, false)) {
        m_keptRoom.keep(id, {}, face);
        return;
    }
    m_keptRoom.drop();
    stopSaving();
    setModalResult(mrOk);
}

// Books the consumption and passes the room along in the same call. It has a KeptBill of its own,
// so a failed settlement is never mixed up with a failed parking or a plain consumption.
void TfrmF_CostJC::btnJieZhangeClick()
{
    if (m_savingStopped || !roomBillRead())
        return;
    if (!m_keptSettle.pressGoesOn(
            [this](const QString &id) { finishSaved(id, false, m_keptSettle.bookedFace().cardNo); }))
        return;
    const QString goods = goodsId();
    if (!checkEntries(false) || !checkCostAllowed(goods) || !step->AcceptNoSalesman(QStringLiteral("JCXF_YWY_HINT"))
        || !checkBalance(goods) || !checkPassword())
        return;
    QString fresh;
    NewOrderedID(fresh);
    const QString id = m_keptSettle.idOr(fresh);
    SysSQLArgs->Clear();
    SysSQLArgs->Insert(QStringLiteral("GUID"), id);
    SysSQLArgs->Insert(QStringLiteral("T_L_CLIENT_ID"), step->ClientID());
    SysSQLArgs->Insert(QStringLiteral("T_L_SHOP_ID"), AppInfo->GetString(BagKey::T_L_SHOP_ID));
    SysSQLArgs->Insert(QStringLiteral("CREATEUSER"), AppInfo->GetString(BagKey::UserID));
    SysSQLArgs->Insert(QStringLiteral("T_L_YEWUYUAN_ID"), step->T_L_YEWUYUAN_ID);
    SysSQLArgs->Insert(QStringLiteral("T_L_GOODS_JC_ID"), goods);
    SysSQLArgs->Insert(QStringLiteral("TIMES"), quantity());
    SysSQLArgs->Insert(QStringLiteral("REMARK"), edtRemark->text());
    SysSQLArgs->Insert(QStringLiteral("ROOMID"), Params->GetString(QStringLiteral("RoomID")));
    SysSQLArgs->Insert(QStringLiteral("SQLCode"), QStringLiteral("PRO_SAVECOSTJC_ROOM"));
    const KeptBillFace face = m_keptSettle.face();
    if (!RunSysSQLCheck(this, *SysSQLArgs, false)) {
        m_keptSettle.keep(id, {}, face);
        ShowError(kSaveFailed, QStringLiteral("错误"));
        return;
    }
    m_keptSettle.drop();
    finishSaved(id, true, step->ClientCode());
}

void TfrmF_CostJC::FormClose(QObject *sender, bool &freeOnClose)
{
    TfrmBaseFormStyle::FormClose(sender, freeOnClose);
    step->FormClose();
    // Params outlives the window: a RoomID left behind would make the next opening start in room
    // mode.
    for (const char *key : {"RoomID", "LinkID", "RoomName", "AreaName", "RoomBillID"})
        Params->Insert(QLatin1String(key), QString());
}

// Setting Key to 0 marks the key as used. F8 obeys the same TICHENG option that shows the salesman
// button on the room bar, and Enter counts only in the count and remark boxes.
void TfrmF_CostJC::FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift)
{
    TfrmBaseFormStyle::FormKeyDown(sender, Key, Shift);
    if (Key == Qt::Key_F3) {
        Key = 0;
        btnPopClick();
    } else if (Key == Qt::Key_F8) {
        Key = 0;
        if (costJcOptionOn("TICHENG"))
            btnSelYeWuYuanClick();
    } else if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && (sender == edtQTY || sender == edtRemark)) {
        Key = 0;
        // On the room bar the operator chooses between saving the room's bill and settling it.
        if (!roomMode())
            btnOKClick();
    }
}
