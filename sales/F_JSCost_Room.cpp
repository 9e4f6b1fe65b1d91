/*
 * Shows one parked bill of a timed service in a room, lets its remark be edited and settles its
 * charge. The bill is picked by LINKID in Params; LoadData reads it into pData and its member into
 * pClient, and both queries then feed the checkout. A settling press checks bill, charge and
 * member, runs the checkout dialog over the shared Params bag, then hands the result to settle,
 * which saves it and goes on to the log, receipt and notices. When the save fails, the checkout
 * result and the press are kept under the bill's ID, so the next press can finish the same
 * settling.
 */
#include "sales/F_JSCost_Room.h"

#include "dictionary/SysSQL.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/LinkState.h"
#include "foundation/MessageBoxes.h"
#include "foundation/MoneyRound.h"
#include "foundation/OpLog.h"
#include "foundation/SqlText.h"
#include "foundation/WeiXinMsg.h"
#include "payments/CheckoutTails.h"
#include "payments/PaidFailure.h"
#include "payments/SmsNotice.h"
#include "reports/ParvelReportStyle.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A read-only box with its unit after it ("分钟", "元").
QWidget *withUnit(QWidget *parent, QLineEdit *box, const char *unit)
{
    if (!unit)
        return box;
    // The box was created with the form as parent; adding it to this layout moves it under row, so
    // the form layout gets a single widget holding both box and unit.
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box, 1);
    layout->addWidget(new QLabel(QString::fromUtf8(unit), row));
    return row;
}

} // namespace

// Params must already hold LINKID, AreaName and RoomName. The window title built here is used
// again in the checkout's title and in the operation log, so a change of wording shows there too.
TfrmF_JSCost_Room::TfrmF_JSCost_Room(QWidget *parent)
    : TfrmBaseFormStyle(parent)
    , m_report(std::make_unique<TParvelReportStyle>())
{
    setObjectName(QStringLiteral("frmF_JSCost_Room"));
    ParamSelf.Insert(BagKey::SelfName, objectName());
    setWindowTitle(QStringLiteral("计时消费明细，房台信息：") + Params->GetString(QStringLiteral("AreaName"))
        + QLatin1Char('-') + Params->GetString(QStringLiteral("RoomName")));
    PrintMod = QStringLiteral("VIW_PRINT_JSCOST");
    m_print.PrintMod = PrintMod;
    SetupBillPrint(this, m_print, *m_report);

    auto *boxes = new QFormLayout;
    // The first entry fixes the tuple type for the whole list. Its null unit is cast to const char
    // * because a bare nullptr would give that slot the type nullptr_t, which the entries with a
    // unit text could not convert to.
    for (const auto &[box, name, caption, unit] : {
             std::tuple {&lblCODE, "lblCODE", "卡号：", static_cast<const char *>(nullptr)},
             {&lblNAME, "lblNAME", "姓名：", nullptr},
             {&lblT_L_GOODS_JS_NAME, "lblT_L_GOODS_JS_NAME", "计时项目：", nullptr},
             {&lblBEGINDATE, "lblBEGINDATE", "开始时间：", nullptr},
             {&lblTIMELENGTH, "lblTIMELENGTH", "总时长：", "分钟"},
             {&lblCHAOSHI, "lblCHAOSHI", "超时：", "分钟"},
             {&lblCOST, "lblCOST", "计费：", "元"},
             {&edtREMARK, "edtREMARK", "备注：", nullptr},
         }) {
        *box = new QLineEdit(this);
        (*box)->setObjectName(QLatin1String(name));
        (*box)->setReadOnly(*box != edtREMARK);
        boxes->addRow(QString::fromUtf8(caption), withUnit(this, *box, unit));
    }
    btnREMARK = new QPushButton(QStringLiteral("保存备注"), this);
    btnREMARK->setObjectName(QStringLiteral("btnREMARK"));
    btnJieZhange = new QPushButton(QStringLiteral("结账"), this);
    btnJieZhange->setObjectName(QStringLiteral("btnJieZhange"));
    cxButton3 = new QPushButton(QStringLiteral("取消[&C]"), this);
    cxButton3->setObjectName(QStringLiteral("cxButton3"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {btnREMARK, btnJieZhange, cxButton3}) {
        // Qt makes push buttons in a dialog auto-default, so Enter typed in the remark box could
        // otherwise press one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(420, 340);

    connect(btnREMARK, &QPushButton::clicked, this, &TfrmF_JSCost_Room::btnREMARKClick);
    connect(btnJieZhange, &QPushButton::clicked, this, &TfrmF_JSCost_Room::btnJieZhangeClick);
    connect(cxButton3, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });

    InitFormControls(this);
    pData = new DBPkg(this);
    pData->SetConn(SQLConn);
    pClient = new DBPkg(this);
    pClient->SetConn(SQLConn);
    // Needs the boxes and both packages created above. A failed read does not stop the form from
    // opening: the boxes stay empty and the settling press reads the bill again.
    LoadData();
    SetupBillPrint(this, m_print, *m_report);
    PrintMod = m_print.PrintMod;
    // Plain pointers to objects that m_print owns; they must not be deleted here.
    pPrint = m_print.pPrint.get();
    pPrintD = m_print.pPrintD.get();
}

// Defined here because deleting the report held by m_report needs its complete type, which this
// file includes.
TfrmF_JSCost_Room::~TfrmF_JSCost_Room() = default;

// False means only that the bill's read failed, and the boxes then keep what they showed. A bill
// that no longer exists empties them and still gives true, and so does a failed member read, which
// is recorded in m_clientRead instead.
bool TfrmF_JSCost_Room::LoadData()
{
    if (!pData->DBSQL(QStringLiteral("select * from VIW_T_L_COST_JS_NOW_ROOM where ID=")
                + QuotedStr(Params->GetString(QStringLiteral("LINKID"))),
            LastErrMsg)) {
        ShowError(ReadFailMsg, QStringLiteral("错误"));
        return false;
    }
    const bool row = pData->IsNotNull();
    const auto text = [this, row](const char *field) { return row ? pData->GetStr(QLatin1String(field)) : QString(); };
    lblCODE->setText(text("CODE"));
    lblNAME->setText(text("NAME"));
    lblT_L_GOODS_JS_NAME->setText(text("T_L_GOODS_JS_NAME"));
    lblBEGINDATE->setText(row ? pData->qry->value(QStringLiteral("BEGINDATE"))
                                    .toDateTime()
                                    .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                              : QString());
    lblTIMELENGTH->setText(text("TIMELENGTH"));
    lblCHAOSHI->setText(text("CHAOSHI"));
    // The charge goes through whole fen so that the box shows the figure that will be settled:
    // 12.5 yuan becomes 1250 fen and shows as 12.50.
    lblCOST->setText(row
            ? QString::number(FenToYuan(YuanToFenHalfAway(pData->GetFloat(QStringLiteral("COST")))), 'f', 2)
            : QString());
    edtREMARK->setText(text("REMARK"));
    if (row) {
        readClient();
    } else {
        // Without a bill there is no member to look up, so the previous one is cleared and nothing
        // counts as a failed read.
        pClient->qry->clear();
        m_clientRead = true;
    }
    return true;
}

// pData must stand on a bill, since the member's ID is taken from its row.
bool TfrmF_JSCost_Room::readClient()
{
    m_clientRead = pClient->DBSQL(QStringLiteral("select * from VIW_T_L_CLIENT where ID=")
            + QuotedStr(pData->GetStr(QStringLiteral("T_L_CLIENT_ID"))),
        LastErrMsg);
    return m_clientRead;
}

void TfrmF_JSCost_Room::btnREMARKClick()
{
    // On failure the press ends before the reload, which would overwrite the typed remark with the
    // stored one.
    if (!QryPkg->doSQL(QStringLiteral("update dbo.T_L_COST_JS_HANGUP set REMARK=") + QuotedStr(edtREMARK->text())
                + QStringLiteral(" where ID=") + QuotedStr(Params->GetString(QStringLiteral("LINKID"))),
            LastErrMsg)) {
        ShowError(ReadFailMsg, QStringLiteral("错误"));
        return;
    }
    LoadData();
    ShowInfo(QStringLiteral("保存成功！"), TipCaption);
}

void TfrmF_JSCost_Room::btnJieZhangeClick()
{
    // A bill whose read failed is read again; while it fails the press says so, nothing settled.
    if (!pData->qry->isActive() && !LoadData())
        return;
    // Reached with an answered read; a bill that is gone ends the press silently.
    if (!pData->qry->isActive() || pData->IsNull())
        return;
    // The receipt and notices name the parked bill: the procedure settles it under its own ID.
    const QString billId = pData->GetStr(QStringLiteral("ID"));
    // A settling whose save failed may have been booked all the same: the bill is looked up
    // first, and settled, when it must, under its own ID.
    if (!m_kept.pressGoesOn(billId, [this](const QString &id) { afterSettle(id, m_keptPresses.take(id).code); }))
        return;
    // The charge as loaded is the charge settled: the same figure goes to the checkout and the save.
    const Fen cost = YuanToFenHalfAway(pData->GetFloat(QStringLiteral("COST")));
    // The test is on rounded fen: 0.004 yuan becomes 0 and is refused, while 0.01 yuan is 1 fen
    // and passes.
    if (cost <= 0) {
        ShowWarn(QStringLiteral("待结算金额必须大于0，不能出场，您可以右键取消进场！"), TipCaption);
        return;
    }
    // A member whose read got no answer, or is out of reach with the link down, is read again:
    // a failed read is never "no such member".
    if ((!m_clientRead || LinkDown(pClient->Conn)) && !readClient()) {
        ShowReadFailure(*pClient);
        return;
    }
    if (!pClient->qry->isActive() || pClient->IsNull()) {
        ShowWarn(QStringLiteral("会员信息不存在！"), TipCaption);
        return;
    }
    // A wallet took the money of the kept press: that result is saved again with the charge
    // that press settled, whatever the bill shows since, and only for the same bill.
    if (m_kept.reusesResult(billId)) {
        // If the kept press settled 3000 fen and the bill now shows 35.00, 30.00 is saved. The
        // callback returns false and the cashier dialog is not opened on this path, so no second
        // payment is asked for.
        const SettlePress kept = m_keptPresses.value(billId);
        CheckoutResult result;
        if (m_kept.checkout(
                billId, faceOf(kept.amt), [](CheckoutResult &) { return false; }, result))
            settle(billId, kept, result);
        return;
    }
    const QString code = pClient->GetStr(QStringLiteral("CODE"));
    const QString name = pClient->GetStr(QStringLiteral("NAME"));
    Params->Insert(BagKey::ClientID, pClient->GetStr(QStringLiteral("ID")));
    Params->Insert(QStringLiteral("ClientCode"), code);
    Params->Insert(BagKey::ClientName, name);
    // The cast drops any fraction: 120.9 points are passed as 120.
    Params->Insert(QStringLiteral("JF"), qint64(pClient->GetFloat(QStringLiteral("JF"))));
    Params->Insert(QStringLiteral("AMT"), pClient->GetFloat(QStringLiteral("AMT")));
    Params->Insert(QStringLiteral("ClientPassword"), pClient->GetStr(QStringLiteral("Password")));
    // The bag carries yuan, while cost stays in fen for settle.
    Params->Insert(QStringLiteral("CostAmt"), FenToYuan(cost));
    Params->Insert(QStringLiteral("CallType"), QStringLiteral("JSXF"));
    Params->Insert(QStringLiteral("Title"),
        QStringLiteral("【业务：") + windowTitle() + QStringLiteral(" | 会员：") + name + QStringLiteral("】"));
    // Must come before the dialog opens, and must name the same procedure that settle runs.
    TellCheckoutTendersOf(*Params, QStringLiteral("PRO_SAVECOSTJS_ROOM"));
    if (!ShowModalByName(QStringLiteral("TfrmF_CostCash_Sale")) || Params->GetInteger(BagKey::ModalResult) != mrOk)
        return;

    settle(billId, SettlePress {cost, code}, CheckoutResult::readFrom(*Params));
}

// The amount is a parameter, not read from pData, so that a retry presents the kept press's charge
// even after the bill has run on.
KeptBillFace TfrmF_JSCost_Room::faceOf(Fen amt) const
{
    return {pData->GetStr(QStringLiteral("T_L_CLIENT_ID")), AppInfo->GetString(BagKey::T_L_SHOP_ID), amt, {}, {}, {}};
}

void TfrmF_JSCost_Room::settle(const QString &billId, const SettlePress &press, const CheckoutResult &result)
{
    // SysSQLArgs is shared, so arguments left by an earlier call are cleared first.
    SysSQLArgs->Clear();
    SysSQLArgs->Insert(QStringLiteral("T_L_COST_JS_ID"), billId);
    SysSQLArgs->Insert(QStringLiteral("T_L_CLIENT_ID"), pData->GetStr(QStringLiteral("T_L_CLIENT_ID")));
    SysSQLArgs->Insert(QStringLiteral("T_L_SHOP_ID"), AppInfo->GetString(BagKey::T_L_SHOP_ID));
    SysSQLArgs->Insert(QStringLiteral("CREATEUSER"), AppInfo->GetString(BagKey::UserID));
    SysSQLArgs->Insert(QStringLiteral("AMT"), FenToYuan(press.amt));
    result.writeTo(*SysSQLArgs);
    SysSQLArgs->Insert(QStringLiteral("SQLCode"), QStringLiteral("PRO_SAVECOSTJS_ROOM"));
    if (!RunCheckoutSysSQL(this, *SysSQLArgs, result)) {
        // The result and the press are stored under the same ID: the retry needs the first for the
        // payment and the second for the charge and card number.
        m_kept.keepBeside(billId, result, faceOf(press.amt));
        m_keptPresses.insert(billId, press);
        return;
    }
    // Both are dropped before the follow-up, so a booked bill leaves nothing to be saved again.
    m_kept.drop(billId);
    m_keptPresses.remove(billId);
    ShowInfo(QStringLiteral("恭喜，消费成功！"), TipCaption);
    afterSettle(billId, press.code);
}

// Runs once a bill is booked, either straight from settle or when a later press finds the earlier
// save went through. The card number is passed in because in the second case it comes from the
// kept press.
void TfrmF_JSCost_Room::afterSettle(const QString &billId, const QString &code)
{
    AddOpLog(OpLogBusiness,
        QStringLiteral("用户进行了[") + windowTitle() + QStringLiteral("]操作，会员卡号为：[") + code
            + QStringLiteral("]"));
    AutoPrintBill(billId, PrintMod, *m_report, m_print);
    SendNoticeSms(billId, PrintMod);
    // ISNULL turns a null OPENID into an empty one, so one test leaves out both.
    SendWeiXinMsg(QStringLiteral("JSXF"),
        QStringLiteral("select * from VIW_PRINT_JSCOST where ISNULL(OPENID,'')<>'' and ID=") + QuotedStr(billId));
    // Comes last, as the result tells the opener that the bill is settled.
    setModalResult(mrOk);
}
