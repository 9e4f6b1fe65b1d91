// Saving, suspending and the room bill of the goods consumption window.

#include "sales/F_Cost.h"

#include "controls/NumberEdit.h"
#include "dictionary/SysSQL.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBProbe.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OpLog.h"
#include "foundation/OrderedID.h"
#include "foundation/SqlText.h"
#include "payments/CheckoutTails.h"
#include "payments/PaidFailure.h"
#include "sales/LineEditWatch.h"
#include "sales/SaleCheckout.h"
#include "sales/SaleHangup.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

using platform::MemDataSet;

namespace {

QString newId()
{
    QString id;
    NewOrderedID(id);
    return id;
}

} // namespace

// Lines with their own salesman make the whole-bill salesman void for the save.
QString TfrmF_Cost::BillSalesman()
{
    return IsDetailYeWuYuan() ? QString() : T_L_YEWUYUAN_ID;
}

namespace {

double totalOf(controls::NumberEdit *edit)
{
    bool ok = false;
    const double v = edit->value().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

} // namespace

void TfrmF_Cost::btnOKClick()
{
    if (m_savingStopped)
        return;
    PostLines();
    if ((RoomMode() && !RoomBillRead()) || !LinesRated())
        return;
    // A bill whose save failed may have been booked all the same: it is looked up first,
    // and saved, when it must, under its own ID.
    if (!m_kept.pressGoesOn(
            [this](const QString &id) { AfterSave(id, RoomMode(), false, m_kept.bookedFace().cardNo); }))
        return;
    MemDataSet *lines = pDataD->qry;
    if (!member.RequireClient())
        return;
    if (!lines->isActive() || lines->recordCount() == 0) {
        ShowWarn(QStringLiteral("请选择消费商品！"), TipCaption);
        edtGoods->setFocus();
        return;
    }
    if (AccOpt->GetInteger(QStringLiteral("ZEROOUT")) == 1) {
        int row = -1;
        QString refusal;
        if (!CheckSaleStock(lines, AppInfo->GetString(BagKey::T_L_SHOP_ID), refusal, &row)) {
            LastErrMsg = refusal;
            lines->setRecNo(row);
            ShowWarn(refusal, TipCaption);
            return;
        }
    }
    if (!member.CheckState())
        return;
    CallSum();
    const bool room = RoomMode();
    CheckoutResult result;
    const auto runCheckout = [this, room](CheckoutResult &r) {
        TellCheckoutTendersOf(
            *Params, room ? QStringLiteral("PRO_SAVECOSTGOODSAMT_ROOM") : QStringLiteral("PRO_SAVECOSTGOODSAMT"));
        return member.RunCheckout(QStringLiteral("SPXF"), totalOf(edtCOSTAMT), windowTitle(), r);
    };
    const KeptBillFace face = m_kept.face();
    if (!m_kept.checkout(face, runCheckout, result))
        return;
    const QString billId = m_kept.idOr(newId());
    bool saved = false;
    if (room) {
        SysSQLArgs->Clear();
        SysSQLArgs->Insert(QStringLiteral("SQLCode"), QStringLiteral("PRO_SAVECOSTGOODSAMT_ROOM"));
        SysSQLArgs->Insert(QStringLiteral("GUID"), billId);
        SysSQLArgs->Insert(QStringLiteral("T_L_CLIENT_ID"), member.ClientID());
        SysSQLArgs->Insert(QStringLiteral("T_L_SHOP_ID"), AppInfo->GetString(BagKey::T_L_SHOP_ID));
        SysSQLArgs->Insert(QStringLiteral("CREATEUSER"), AppInfo->GetString(BagKey::UserID));
        SysSQLArgs->Insert(QStringLiteral("T_L_YEWUYUAN_ID"), BillSalesman());
        SysSQLArgs->Insert(QStringLiteral("SQL"), MakeDetailSQL(lines, billId, newId));
        SysSQLArgs->Insert(QStringLiteral("AMT"), totalOf(edtCOSTAMT));
        SysSQLArgs->Insert(QStringLiteral("REMARK"), edtREMARK->text());
        // The result of this press's checkout, or the kept one a wallet paid.
        result.writeTo(*SysSQLArgs);
        SysSQLArgs->Insert(QStringLiteral("ROOMID"), Params->GetString(QStringLiteral("RoomID")));
        // The call shows its own boxes.
        saved = RunCheckoutSysSQL(this, *SysSQLArgs, result);
        if (!saved)
            m_kept.keep(billId, result, face);
    } else {
        SaleBill bill;
        bill.billId = billId;
        bill.clientId = member.ClientID();
        bill.shopId = AppInfo->GetString(BagKey::T_L_SHOP_ID);
        bill.userId = AppInfo->GetString(BagKey::UserID);
        bill.salesmanId = BillSalesman();
        bill.detailSql = MakeDetailSQL(lines, billId, newId);
        bill.total = totalOf(edtCOSTAMT);
        bill.remark = edtREMARK->text();
        QString exec;
        saved = SaleExecText(bill, result, &exec, LastErrMsg) && QryPkg->doSQL(exec, LastErrMsg);
        if (!saved) {
            m_kept.keep(billId, result, face);
            ShowSaveFailure(QStringLiteral("消费失败，请联系管理员！"), QStringLiteral("错误"), result, LastErrMsg);
        }
    }
    if (!saved)
        return;
    m_kept.drop();
    AfterSave(billId, room, true, member.ClientCode());
}

KeptBillFace TfrmF_Cost::Face()
{
    KeptBillFace face = member.Face();
    face.due = YuanToFen(totalOf(edtCOSTAMT));
    face.lines = FaceLines(pDataD->qry);
    face.booked = {edtREMARK->text(), T_L_YEWUYUAN_ID};
    return face;
}

void TfrmF_Cost::StopSaving()
{
    m_savingStopped = true;
    for (QPushButton *button : {btnOK, btnJieZhange, btnSaveRoom})
        if (button)
            button->setEnabled(false);
}

void TfrmF_Cost::btnJieZhangeClick()
{
    if (RoomMode())
        btnOKClick();
}

void TfrmF_Cost::AfterSave(const QString &billId, bool room, bool announce, const QString &code)
{
    if (room)
        StopSaving();
    if (announce)
        ShowInfo(QStringLiteral("恭喜，消费成功！"), TipCaption);
    AddOpLog(OpLogBusiness,
        QStringLiteral("用户进行了[") + windowTitle() + QStringLiteral("]操作，会员卡号为：[") + code
            + QStringLiteral("]"));
    // A room bill always closes the window; an ordinary one may stay for the next member.
    const bool stay = !room && AccOpt->GetInteger(QStringLiteral("COSTNOTEXIT")) != 0;
    if (stay) {
        // The next consumption starts with the walk-in customer; the salesman stays.
        const QString salesman = T_L_YEWUYUAN_ID;
        member.SelectClient(QStringLiteral("-1"));
        T_L_YEWUYUAN_ID = salesman;
        AfterClientLoaded();
        m_watch->setAttached(false);
        pDataD->DBSQL(QStringLiteral("select * from T_L_COSTD where 1=2"), LastErrMsg);
        m_watch->setAttached(true);
        CallSum();
    } else {
        btnOK->setEnabled(false);
        btnJieZhange->setEnabled(false);
    }
    member.SendNotices(billId, QStringLiteral("SPXF"));
    // The window closes once the receipt and the notices are out.
    if (!stay)
        setModalResult(mrOk);
}

void TfrmF_Cost::btnHangupClick()
{
    PostLines();
    // A suspension stores the lines' prices as a checkout would: none that got no answer.
    if (!LinesRated())
        return;
    // A suspension whose answer was lost may be stored all the same: found, the window
    // closes as after a suspension. A checkout whose answer was lost may have sold these
    // lines: it is looked up with every other bill of the window.
    if (!m_keptHangup.pressGoesOn([this](const QString &) { setModalResult(mrOk); }))
        return;
    MemDataSet *lines = pDataD->qry;
    if (!member.RequireClient())
        return;
    if (!lines->isActive() || lines->recordCount() == 0) {
        ShowWarn(QStringLiteral("没有待挂单数据！"), TipCaption);
        return;
    }
    // The sale's own suspension tables, so that either window can take the bill back.
    HangupBill header;
    header.id = m_keptHangup.idOr(newId());
    header.clientId = member.ClientID();
    header.shopId = AppInfo->GetString(BagKey::T_L_SHOP_ID);
    header.salesmanId = T_L_YEWUYUAN_ID;
    header.salesmanName = T_L_YEWUYUAN_NAME;
    header.remark = edtREMARK->text();
    header.userId = AppInfo->GetString(BagKey::UserID);
    if (!QryPkg->doSQL(HangupSaveSQL(header, lines), LastErrMsg)) {
        m_keptHangup.keep(header.id);
        ShowError(ReadFailMsg, QStringLiteral("错误"));
        return;
    }
    m_keptHangup.drop();
    ShowInfo(QStringLiteral("挂单成功！"), TipCaption);
    setModalResult(mrOk);
}

// Takes back a suspended consumption: the remark and the goods with their quantities,
// priced anew for the member in this window (goods no longer priced are left out); the
// suspension is then gone. A read that fails keeps the suspension whole and loads none
// of it, so that no line is lost and none is sold while it can still be taken back.
void TfrmF_Cost::LoadHangup(const QString &hangupId)
{
    if (!LogPkg->DBSQL(HangupLinesSQL(hangupId), LastErrMsg)) {
        ShowError(ReadFailMsg, ErrorCaption);
        return;
    }
    QList<QPair<QString, double>> goods;
    MemDataSet *stored = LogPkg->GetDS();
    for (int row = 0; row < stored->recordCount(); ++row)
        goods.append({stored->valueAt(row, stored->findField(QStringLiteral("T_L_GOODS_ID"))).toString(),
            stored->valueAt(row, stored->findField(QStringLiteral("QTY"))).toDouble()});
    QList<QPair<QString, SaleLineValues>> priced;
    for (const auto &[goodsId, qty] : goods) {
        const GoodsRow row = OpenGoodsRow(goodsId);
        if (row == GoodsRow::Failed) {
            ShowError(ReadFailMsg, ErrorCaption);
            return;
        }
        if (row == GoodsRow::Found)
            priced.append({goodsId, PriceNewLine(ReadGoodsPrice(QryPkg), qty, m_rowSources, false, ClientRate)});
    }
    if (QryPkg->DBSQL(HangupHeaderSQL(hangupId), LastErrMsg) && QryPkg->IsNotNull()
        && QryPkg->GetDS()->findField(QStringLiteral("REMARK")) >= 0)
        edtREMARK->setText(QryPkg->GetStr(QStringLiteral("REMARK")));
    m_watch->setAttached(false);
    for (const auto &[goodsId, values] : std::as_const(priced))
        AppendLine(goodsId, values);
    m_watch->setAttached(true);
    RefreshAllRow();
    // Params bHangup stays set while the suspension is still there: it cannot be taken
    // a second time without the cashier having been told.
    if (!QryPkg->doSQL(HangupDeleteSQL(hangupId), LastErrMsg)) {
        ShowError(ReadFailMsg, ErrorCaption);
        return;
    }
    Params->Insert(QStringLiteral("bHangup"), 0);
}

void TfrmF_Cost::SetRoom()
{
    if (!RoomMode()) {
        grpSave->show();
        grpRoom->hide();
        return;
    }
    grpSave->hide();
    grpRoom->show();
    const QString room = Params->GetString(QStringLiteral("AreaName")) + QLatin1Char('-')
        + Params->GetString(QStringLiteral("RoomName"));
    if (!Params->GetString(QStringLiteral("LINKID")).isEmpty()) {
        btnSaveRoom->setText(QStringLiteral("保存"));
        setWindowTitle(windowTitle() + QStringLiteral("，房台信息：") + room);
    } else {
        btnSaveRoom->setText(QStringLiteral("房台开单"));
        setWindowTitle(windowTitle() + QStringLiteral("，房台开单：") + room);
    }
    LoadRoomData();
}

// The room's open bill: remark, salesman and goods with their quantities and salesmen,
// priced anew for the member in this window (goods no longer priced are left out).
void TfrmF_Cost::LoadRoomData()
{
    const QString link = QuotedStr(Params->GetString(QStringLiteral("LINKID")));
    const auto unread = [this] {
        m_roomBillUnread = true;
        ShowError(ReadFailMsg, ErrorCaption);
    };
    if (!QryPkg->DBSQL(QStringLiteral("select * from T_L_COST_HANGUP where ID=") + link, LastErrMsg))
        return unread();
    // No stored bill: the room starts empty, and the procedure decides what a save means.
    if (QryPkg->IsNull())
        return;
    edtREMARK->setText(QryPkg->GetStr(QStringLiteral("REMARK")));
    T_L_YEWUYUAN_ID = QryPkg->GetStr(QStringLiteral("T_L_YEWUYUAN_ID"));
    T_L_YEWUYUAN_NAME = QryPkg->GetStr(QStringLiteral("T_L_YEWUYUAN_NAME"));
    lblYEWUYUAN->setText(T_L_YEWUYUAN_NAME);
    if (!LogPkg->DBSQL(QStringLiteral("select * from T_L_COSTD_HANGUP where MID=") + link, LastErrMsg))
        return unread();
    MemDataSet *stored = LogPkg->GetDS();
    struct Stored
    {
        QString goodsId, salesmanId, salesmanName;
        double qty;
    };
    QList<Stored> rows;
    const auto text = [stored](int row, const char *name) {
        const int col = stored->findField(QString::fromLatin1(name));
        return col < 0 ? QString() : stored->valueAt(row, col).toString();
    };
    for (int row = 0; row < stored->recordCount(); ++row)
        rows.append({text(row, "T_L_GOODS_ID"), text(row, "T_L_YEWUYUAN_ID"), text(row, "T_L_YEWUYUAN_NAME"),
            text(row, "QTY").toDouble()});
    MemDataSet *lines = pDataD->qry;
    const bool salesmanColumns = lines->findField(QStringLiteral("T_L_YEWUYUAN_ID")) >= 0;
    const bool salesmanName = lines->findField(QStringLiteral("T_L_YEWUYUAN_NAME")) >= 0;
    m_watch->setAttached(false);
    bool priced = true;
    for (const Stored &s : std::as_const(rows)) {
        // A goods no longer priced is left out; one whose price could not be read is not lost.
        if (!QryPkg->DBSQL(
                MemberGoodsRowSQL(member.ClientID(), AppInfo->GetString(BagKey::T_L_SHOP_ID), s.goodsId), LastErrMsg)) {
            priced = false;
            continue;
        }
        if (QryPkg->IsNull())
            continue;
        const GoodsPrice p = ReadGoodsPrice(QryPkg);
        SaleLineValues v;
        v.QTY = s.qty;
        v.SCRPRICE = p.SPRICE;
        v.DISCRATE = p.DISCRATE;
        v.PRICE = v.SCRPRICE * v.DISCRATE;
        v.AMT = v.PRICE * v.QTY;
        AppendLine(s.goodsId, v);
        if (salesmanColumns) {
            lines->edit();
            lines->setValue(QStringLiteral("T_L_YEWUYUAN_ID"), s.salesmanId);
            if (salesmanName)
                lines->setValue(QStringLiteral("T_L_YEWUYUAN_NAME"), s.salesmanName);
            lines->post();
        }
    }
    m_watch->setAttached(true);
    CallSum();
    RefreshAllRow();
    if (!priced)
        unread();
}

bool TfrmF_Cost::RoomBillRead()
{
    if (m_roomBillUnread)
        ShowError(ReadFailMsg, ErrorCaption);
    return !m_roomBillUnread;
}

void TfrmF_Cost::btnSaveRoomClick()
{
    if (m_savingStopped)
        return;
    PostLines();
    if (!RoomBillRead() || !LinesRated())
        return;
    // A room bill whose save failed may be parked all the same: found, the window closes as
    // after a save, and the bill is not parked a second time.
    if (!m_keptRoom.pressGoesOn([this](const QString &) {
            StopSaving();
            setModalResult(mrOk);
        }))
        return;
    if (!member.RequireClient())
        return;
    const QString billId = m_keptRoom.idOr(newId());
    SysSQLArgs->Clear();
    SysSQLArgs->Insert(QStringLiteral("SQLCode"), QStringLiteral("PRO_USR_ROOM_GOODSCOST"));
    SysSQLArgs->Insert(QStringLiteral("ID"), billId);
    SysSQLArgs->Insert(QStringLiteral("T_L_CLIENT_ID"), member.ClientID());
    SysSQLArgs->Insert(QStringLiteral("REMARK"), edtREMARK->text());
    SysSQLArgs->Insert(QStringLiteral("RoomID"), Params->GetString(QStringLiteral("RoomID")));
    SysSQLArgs->Insert(QStringLiteral("LINKID"), Params->GetString(QStringLiteral("LINKID")));
    SysSQLArgs->Insert(QStringLiteral("T_L_YEWUYUAN_ID"), T_L_YEWUYUAN_ID);
    SysSQLArgs->Insert(QStringLiteral("T_L_YEWUYUAN_NAME"), T_L_YEWUYUAN_NAME);
    SysSQLArgs->Insert(QStringLiteral("SQL"), RoomGoodsLinesSQL(pDataD->qry, billId));
    if (!RunSysSQLCheck(this, *SysSQLArgs, false)) {
        m_keptRoom.keep(billId);
        return;
    }
    m_keptRoom.drop();
    StopSaving();
    setModalResult(mrOk);
}
