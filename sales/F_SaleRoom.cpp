// Room mode of the sale window: the goods bill a room keeps open while its guests stay,
// saved back to the room or settled at the room's check-out.

#include "sales/F_Sale.h"

#include "dictionary/SysSQL.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OpLog.h"
#include "foundation/OrderedID.h"
#include "foundation/SqlText.h"
#include "foundation/WeiXinMsg.h"
#include "payments/CheckoutTails.h"
#include "payments/PaidFailure.h"
#include "payments/SmsNotice.h"
#include "platform/MemDataSet.h"
#include "sales/SaleCheckout.h"
#include "sales/SaleLines.h"
#include "sales/SaleRoom.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using platform::MemDataSet;

namespace {

QString param(const char *key)
{
    return Params->GetString(QLatin1String(key));
}

const QString RoomPrintView = QStringLiteral("VIW_PRINT_GOODSCOST");

} // namespace

bool TfrmF_Sale::RoomMode() const
{
    return !param("RoomID").isEmpty();
}

void TfrmF_Sale::SetRoom()
{
    stbRoom->clear();
    if (!RoomMode()) {
        btnSaveRoom->hide();
        return;
    }
    const QString room = param("AreaName") + QLatin1Char('-') + param("RoomName");
    const bool occupied = !param("LINKID").isEmpty();
    btnSaveRoom->setText(occupied ? QStringLiteral("保存") : QStringLiteral("房台开单"));
    setWindowTitle(windowTitle() + (occupied ? QStringLiteral("，房台信息：") : QStringLiteral("，房台开单：")) + room);
    stbRoom->setText(QStringLiteral("房台：") + room);
    btnSaveRoom->show();
    LoadRoomData();
}

void TfrmF_Sale::LoadRoomData()
{
    // A bill that cannot be read whole is not shown in part: its saves would write over it.
    const auto unread = [this] {
        m_roomBillUnread = true;
        ShowError(ReadFailMsg, ErrorCaption);
    };
    const QString linkId = param("LINKID");
    // Without the lines' columns no stored line could be held.
    if (m_linesUnread || !QryPkg->DBSQL(RoomBillHeaderSQL(linkId), LastErrMsg))
        return unread();
    // No stored bill: the room starts empty, and the procedure decides what a save means.
    if (QryPkg->IsNull())
        return;
    edtREMARK->setText(QryPkg->GetStr(QStringLiteral("REMARK")));
    T_L_YEWUYUAN_ID = QryPkg->GetStr(QStringLiteral("T_L_YEWUYUAN_ID"));
    T_L_YEWUYUAN_NAME = QryPkg->GetStr(QStringLiteral("T_L_YEWUYUAN_NAME"));
    lblYEWUYUAN->setText(T_L_YEWUYUAN_NAME);
    // The bill's member unread is never the walk-in: the bill is not shown under another's name.
    if (!LoadClient(QStringLiteral("select * from VIW_T_L_CLIENT where ID=")
            + QuotedStr(QryPkg->GetStr(QStringLiteral("T_L_CLIENT_ID"))))
        || !LogPkg->DBSQL(RoomBillLinesSQL(linkId), LastErrMsg))
        return unread();
    MemDataSet *stored = LogPkg->qry;
    MemDataSet *lines = pDataD->qry;
    // The guests pay what they were charged when the goods were served: no re-pricing.
    AttachDataChange(false);
    for (int row = 0; row < stored->recordCount(); ++row) {
        QString id;
        NewOrderedID(id);
        lines->append();
        lines->setValue(QStringLiteral("ID"), id);
        for (const char *field :
            {"T_L_GOODS_ID", "QTY", "SCRPRICE", "DISCRATE", "PRICE", "AMT", "T_L_YEWUYUAN_ID", "T_L_YEWUYUAN_NAME"}) {
            const QString name = QLatin1String(field);
            const int from = stored->findField(name);
            if (from >= 0 && lines->findField(name) >= 0)
                lines->setValue(name, stored->valueAt(row, from));
        }
        lines->post();
    }
    AttachDataChange(true);
    CallSum();
}

bool TfrmF_Sale::RoomBillRead()
{
    if (m_roomBillUnread)
        ShowError(ReadFailMsg, ErrorCaption);
    return !m_roomBillUnread;
}

void TfrmF_Sale::btnSaveRoomClick()
{
    if (m_savingStopped)
        return;
    PostLines();
    if (!RoomBillRead())
        return;
    // A room bill whose save failed may be parked all the same: found, the room closes as
    // after a save, and the bill is not parked a second time.
    if (!m_keptRoom.pressGoesOn([this](const QString &) {
            StopSaving();
            setModalResult(mrOk);
        }))
        return;
    if (!MemberForPress())
        return;
    QString fresh;
    NewOrderedID(fresh);
    const QString billId = m_keptRoom.idOr(fresh);
    if (!SaveRoomBill(billId)) {
        m_keptRoom.keep(billId);
        return;
    }
    m_keptRoom.drop();
    StopSaving();
    ShowHintMsg(QStringLiteral("房台开单成功！"));
    setModalResult(mrOk);
}

void TfrmF_Sale::StopSaving()
{
    m_savingStopped = true;
    for (QPushButton *button : {btnJieZhang, btnSaveRoom})
        if (button)
            button->setEnabled(false);
}

bool TfrmF_Sale::SaveRoomBill(const QString &billId)
{
    SysSQLArgs->Clear();
    SysSQLArgs->Insert(QStringLiteral("SQLCode"), QStringLiteral("PRO_USR_ROOM_GOODSCOST"));
    SysSQLArgs->Insert(QStringLiteral("ID"), billId);
    SysSQLArgs->Insert(QStringLiteral("T_L_CLIENT_ID"), ClientID());
    SysSQLArgs->Insert(QStringLiteral("REMARK"), edtREMARK->text());
    SysSQLArgs->Insert(QStringLiteral("RoomID"), param("RoomID"));
    SysSQLArgs->Insert(QStringLiteral("LINKID"), param("LINKID"));
    SysSQLArgs->Insert(QStringLiteral("T_L_YEWUYUAN_ID"), T_L_YEWUYUAN_ID);
    SysSQLArgs->Insert(QStringLiteral("T_L_YEWUYUAN_NAME"), T_L_YEWUYUAN_NAME);
    SysSQLArgs->Insert(QStringLiteral("SQL"), RoomSaleLinesSQL(pDataD->qry, billId));
    // A refusal stays silent: the procedure moves the focus to the box it names.
    return RunSysSQLCheck(this, *SysSQLArgs, true);
}

bool TfrmF_Sale::JieZhang_Room(const QString &billId, const CheckoutResult &result)
{
    MemDataSet *lines = pDataD->qry;
    SysSQLArgs->Clear();
    SysSQLArgs->Insert(QStringLiteral("SQLCode"), QStringLiteral("PRO_SAVECOSTGOODSAMT_ROOM"));
    SysSQLArgs->Insert(QStringLiteral("GUID"), billId);
    SysSQLArgs->Insert(QStringLiteral("T_L_CLIENT_ID"), ClientID());
    SysSQLArgs->Insert(QStringLiteral("T_L_SHOP_ID"), AppInfo->GetString(BagKey::T_L_SHOP_ID));
    SysSQLArgs->Insert(QStringLiteral("CREATEUSER"), AppInfo->GetString(BagKey::UserID));
    SysSQLArgs->Insert(QStringLiteral("T_L_YEWUYUAN_ID"), IsDetailYeWuYuan() ? QString() : T_L_YEWUYUAN_ID);
    SysSQLArgs->Insert(QStringLiteral("SQL"), MakeDetailSQL(lines, billId, [] {
        QString id;
        NewOrderedID(id);
        return id;
    }));
    SysSQLArgs->Insert(QStringLiteral("AMT"), Total4ToDouble(LinesTotal4(lines)));
    SysSQLArgs->Insert(QStringLiteral("REMARK"), edtREMARK->text());
    // The result of this press's checkout, or the kept one a wallet paid.
    result.writeTo(*SysSQLArgs);
    SysSQLArgs->Insert(QStringLiteral("ROOMID"), param("RoomID"));
    return RunCheckoutSysSQL(this, *SysSQLArgs, result);
}

void TfrmF_Sale::AfterRoomSave(const QString &billId, bool announce, const QString &clientCode)
{
    StopSaving();
    if (announce)
        ShowHintMsg(QStringLiteral("恭喜，消费成功！！"));
    AddOpLog(OpLogBusiness,
        QStringLiteral("用户进行了[") + windowTitle() + QStringLiteral("]操作，会员卡号为：[") + clientCode
            + QStringLiteral("]"));
    // The receipt goes before the notices here; the room always closes after its check-out.
    AutoPrintBill(billId, PrintMod, *m_report, m_print, ReceiptPrinter);
    SendNoticeSms(billId, RoomPrintView);
    SendWeiXinMsg(QStringLiteral("SPXF"),
        QStringLiteral("select * from [VIW_PRINT_GOODSCOST] where ISNULL(OPENID,'')<>'' and ID=") + QuotedStr(billId));
    setModalResult(mrOk);
}
