// Checkout and saving of the sale window.

#include "sales/F_Sale.h"

#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBProbe.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OpLog.h"
#include "foundation/OrderedID.h"
#include "foundation/ShopLookups.h"
#include "foundation/SqlText.h"
#include "foundation/WeiXinMsg.h"
#include "controls/LineEdit.h"
#include "payments/CheckoutTails.h"
#include "payments/KeptBill.h"
#include "payments/PaidFailure.h"
#include "payments/SmsNotice.h"
#include "sales/SaleCheckout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

using platform::MemDataSet;

void TfrmF_Sale::btnJieZhangClick()
{
    // FormKeyDown makes the same test for the space bar; this one also covers a mouse click and a
    // click already queued.
    if (m_savingStopped)
        return;
    // Has to precede the checkout, which takes the amount due and the saved details from the
    // posted lines.
    PostLines();
    JieZhang();
}

QString TfrmF_Sale::BusinessTitle() const
{
    // With the window title 前台销售 and a member named 张三 this gives 【业务：前台销售 | 会员：张三】. The name
    // comes from the bound box on screen.
    return QStringLiteral("【业务：") + windowTitle() + QStringLiteral(" | 会员：") + lblNAME->text()
        + QStringLiteral("】");
}

// Passes the sale through its checks, then the checkout dialog, then the save. A check that fails
// returns before any money is taken and leaves the sale on screen to be corrected. The room and
// the ordinary sale share everything up to the choice of the saving call.
void TfrmF_Sale::JieZhang()
{
    const bool room = RoomMode();
    if (room && !RoomBillRead())
        return;
    // A bill whose save failed may have been booked all the same: it is looked up first,
    // and saved, when it must, under its own ID, so that no sale is taken twice.
    if (!m_kept.pressGoesOn([this](const QString &id) { AfterBooked(id); }))
        return;
    MemDataSet *lines = pDataD->qry;
    if (!MemberForPress())
        return;
    if (!lines->isActive() || lines->recordCount() == 0) {
        ShowWarnMsg(QStringLiteral("请选择消费商品！"));
        edtBarcode->setFocus();
        return;
    }
    if (AccOpt->GetInteger(QStringLiteral("ZEROOUT")) == 1) {
        // CheckSaleStock reports the refused line through row, and moving to that line shows the
        // cashier which goods are meant. Stock is checked when ZEROOUT is 1.
        int row = -1;
        QString refusal;
        if (!CheckSaleStock(lines, AppInfo->GetString(BagKey::T_L_SHOP_ID), refusal, &row)) {
            LastErrMsg = refusal;
            lines->setRecNo(row);
            ShowWarnMsg(refusal);
            return;
        }
    }
    // The card is checked for this sale, whatever operation a charge or deposit opened
    // from this window left in Params.
    Params->Insert(BagKey::ModalType, QStringLiteral("GOODSCOST"));
    QString refusal;
    if (!CheckCardState(ClientID(), refusal)) {
        ShowWarnMsg(refusal);
        return;
    }
    // The tests run from left to right, so the question appears when the option is on and neither
    // the bill nor a line has a salesman. Cancel returns to the sale.
    if (AccOpt->GetInteger(QStringLiteral("SPXF_YWY_HINT")) == 1 && T_L_YEWUYUAN_ID.isEmpty() && !IsDetailYeWuYuan()
        && !AskOkCancel(QStringLiteral("当前未选择业务员，是否确定不选择业务员？"), QStringLiteral("提示")))
        return;

    // Computed from the lines and not taken from COSTAMT, which CallSum has already rounded for
    // the label.
    const double due = Total4ToDouble(LinesTotal4(lines));
    CheckoutResult result;
    const auto runCheckout = [this, due](CheckoutResult &r) { return RunCheckout(due, r); };
    // Taken before the dialog opens. If the save fails, this same face is stored with the bill, so
    // it describes the sale that was paid.
    const KeptBillFace face = m_kept.face();
    if (!m_kept.checkout(face, runCheckout, result))
        return;

    QString fresh;
    NewOrderedID(fresh);
    // A bill kept from a failed save goes on under the ID it had; the fresh one serves when there
    // is none.
    const QString billId = m_kept.idOr(fresh);
    if (room) {
        // The room's call shows its own boxes.
        if (!JieZhang_Room(billId, result)) {
            // Keeps ID, payment and face together, so that the next press can look the bill up
            // instead of charging again.
            m_kept.keep(billId, result, face);
            return;
        }
        // Dropped as soon as the save has succeeded; otherwise the next press would look up a bill
        // that is already finished.
        m_kept.drop();
        AfterRoomSave(billId, true, pClient->GetStr(QStringLiteral("CODE")));
        return;
    }
    if (!SaveSale(billId, result)) {
        // Kept before the failure box opens, so the payment is already held while the operator
        // reads it.
        m_kept.keep(billId, result, face);
        ShowSaveFailure(QStringLiteral("消费失败，请联系管理员！"), QStringLiteral("错误"), result, LastErrMsg);
        return;
    }
    m_kept.drop();
    AfterSave(billId, true, pClient->GetStr(QStringLiteral("CODE")));
}

void TfrmF_Sale::AfterBooked(const QString &billId)
{
    // The card number comes from the kept bill and not from pClient, because another member may be
    // on screen by now.
    const QString clientCode = m_kept.bookedFace().cardNo;
    if (RoomMode())
        AfterRoomSave(billId, false, clientCode);
    else
        AfterSave(billId, false, clientCode);
}

KeptBillFace TfrmF_Sale::Face()
{
    KeptBillFace face;
    face.clientId = ClientID();
    face.cardNo = pClient->IsNotNull() ? pClient->GetStr(QStringLiteral("CODE")) : QString();
    face.shopId = AppInfo->GetString(BagKey::T_L_SHOP_ID);
    face.due = YuanToFen(Total4ToDouble(LinesTotal4(pDataD->qry)));
    face.lines = FaceLines(pDataD->qry);
    // The whole-bill salesman is recorded as chosen, even where SaveSale leaves him out because
    // the lines have their own.
    face.booked = {edtREMARK->text(), T_L_YEWUYUAN_ID};
    return face;
}

bool TfrmF_Sale::RunCheckout(double due, CheckoutResult &result)
{
    Params->Insert(BagKey::ClientID, ClientID());
    Params->Insert(QStringLiteral("ClientCode"), pClient->GetStr(QStringLiteral("CODE")));
    Params->Insert(BagKey::ClientName, pClient->GetStr(QStringLiteral("NAME")));
    // Passes whole points by cutting the fraction off: 99.7 points are passed as 99, so the member
    // isn't credited with a point he hasn't fully earned.
    Params->Insert(QStringLiteral("JF"), qint64(std::trunc(pClient->GetFloat(QStringLiteral("JF")))));
    Params->Insert(QStringLiteral("AMT"), pClient->GetFloat(QStringLiteral("AMT")));
    Params->Insert(QStringLiteral("ClientPassword"), pClient->GetStr(QStringLiteral("Password")));
    Params->Insert(QStringLiteral("CostAmt"), due);
    Params->Insert(QStringLiteral("CallType"), QStringLiteral("SPXF"));
    Params->Insert(QStringLiteral("Title"), BusinessTitle());
    // Names the procedure that will save this bill, which differs between a room and an ordinary
    // sale, before the dialog opens.
    TellCheckoutTendersOf(*Params, RoomMode() ? QStringLiteral("PRO_SAVECOSTGOODSAMT_ROOM") : SaleSaveProcedure);
    // ModalResult is read when the dialog did open. On false, result stays untouched and the
    // caller ends the press.
    if (!ShowModalByName(QStringLiteral("TfrmF_CostCash_Sale")) || Params->GetInteger(BagKey::ModalResult) != mrOk)
        return false;
    // The dialog's answer lies in the shared Params, so it is copied out at once, before another
    // window writes there.
    result = CheckoutResult::readFrom(*Params);
    return true;
}

bool TfrmF_Sale::SaveSale(const QString &billId, const CheckoutResult &result)
{
    SaleBill bill;
    bill.billId = billId;
    bill.clientId = ClientID();
    bill.shopId = AppInfo->GetString(BagKey::T_L_SHOP_ID);
    bill.userId = AppInfo->GetString(BagKey::UserID);
    // Lines with their own salesman make the whole-bill salesman void for this save only.
    bill.salesmanId = IsDetailYeWuYuan() ? QString() : T_L_YEWUYUAN_ID;
    // The callback gives each detail row an ID of its own, while billId ties the rows to the bill.
    bill.detailSql = MakeDetailSQL(pDataD->qry, billId, [] {
        QString id;
        NewOrderedID(id);
        return id;
    });
    bill.total = Total4ToDouble(LinesTotal4(pDataD->qry));
    bill.remark = edtREMARK->text();
    QString sql;
    // If the text can't be built, && keeps doSQL from running, and LastErrMsg holds the reason for
    // the caller's box.
    return SaleExecText(bill, result, &sql, LastErrMsg) && QryPkg->doSQL(sql, LastErrMsg);
}

void TfrmF_Sale::AfterSave(const QString &billId, bool announce, const QString &clientCode)
{
    if (announce)
        ShowHintMsg(QStringLiteral("恭喜，消费成功！"));
    AddOpLog(OpLogBusiness,
        QStringLiteral("用户进行了[") + windowTitle() + QStringLiteral("]操作，会员卡号为：[") + clientCode
            + QStringLiteral("]"));
    SendNoticeSms(billId, PrintMod);
    // ISNULL turns a missing OPENID into an empty string, so one condition leaves out both cases
    // and the query returns no row for such a bill.
    SendWeiXinMsg(QStringLiteral("SPXF"),
        QStringLiteral("select * from [VIW_PRINT_GOODSCOST] where ISNULL(OPENID,'')<>'' and ID=") + QuotedStr(billId));
    // A nonzero COSTNOTEXIT keeps the window open for the next sale. Otherwise the button is
    // disabled, which also stops the space bar, so the bill can't be checked out again while the
    // receipt prints.
    const bool stay = AccOpt->GetInteger(QStringLiteral("COSTNOTEXIT")) != 0;
    if (stay)
        FormInit();
    else
        btnJieZhang->setEnabled(false);
    // Printing goes by the bill's ID and not by the screen, so it still works after FormInit has
    // emptied the lines.
    AutoPrintBill(billId, PrintMod, *m_report, m_print, ReceiptPrinter);
    // The window closes once the receipt is out, as it would when the handler returns.
    if (!stay)
        setModalResult(mrOk);
}
