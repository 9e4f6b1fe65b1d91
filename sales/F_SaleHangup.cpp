// Suspending the sale window's sale and taking a suspended sale back.

#include "sales/F_Sale.h"

#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/FormOpen.h"
#include "foundation/LinkState.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OrderedID.h"
#include "foundation/Rights.h"
#include "foundation/SqlText.h"
#include "sales/SaleHangup.h"

#include <QLabel>
#include <QLineEdit>

using platform::MemDataSet;

namespace {

// Appends the stored lines to the sale's line set, field by field where both have the
// field: the line set keeps the sale's own columns, so that the checkout writes only
// columns the sale's table has. Each line gets a new screen ID, as an added line does.
void appendStoredLines(MemDataSet *stored, MemDataSet *lines)
{
    const QStringList skipped {QStringLiteral("ID"), QStringLiteral("MID")};
    for (int row = 0; row < stored->recordCount(); ++row) {
        QString id;
        NewOrderedID(id);
        lines->append();
        lines->setValue(QStringLiteral("ID"), id);
        for (int col = 0; col < lines->fieldCount(); ++col) {
            const QString name = lines->fieldName(col);
            const int from = stored->findField(name);
            if (from >= 0 && !skipped.contains(name.toUpper()))
                lines->setValue(col, stored->valueAt(row, from));
        }
        lines->post();
    }
}

} // namespace

void TfrmF_Sale::btnHangupClick()
{
    PostLines();
    // A suspension whose answer was lost may be stored all the same: found, the next sale
    // starts. A checkout whose answer was lost may have sold these lines: suspended, they
    // could be sold a second time; it is looked up with every other bill of the window.
    if (!m_keptHangup.pressGoesOn([this](const QString &) { FormInit(); }))
        return;
    if (!MemberForPress())
        return;
    MemDataSet *lines = pDataD->qry;
    if (!lines->isActive() || lines->recordCount() == 0) {
        ShowWarnMsg(QStringLiteral("没有待挂单数据！"));
        return;
    }
    HangupBill bill;
    NewOrderedID(bill.id);
    bill.id = m_keptHangup.idOr(bill.id);
    bill.clientId = ClientID();
    bill.shopId = AppInfo->GetString(BagKey::T_L_SHOP_ID);
    bill.salesmanId = T_L_YEWUYUAN_ID;
    bill.salesmanName = T_L_YEWUYUAN_NAME;
    bill.remark = edtREMARK->text();
    bill.userId = AppInfo->GetString(BagKey::UserID);
    // The sale stays on screen to be suspended again (under the same ID) or sold.
    if (!QryPkg->doSQL(HangupSaveSQL(bill, lines), LastErrMsg)) {
        m_keptHangup.keep(bill.id);
        ShowError(ReadFailMsg, QStringLiteral("错误"));
        return;
    }
    m_keptHangup.drop();
    ShowInfo(QStringLiteral("挂单成功！"), QStringLiteral("提示"));
    FormInit();
}

void TfrmF_Sale::mnuDelAllClick()
{
    // Lines whose checkout may be booked are not dropped before the bill is looked up.
    if (!KeptBillsResolve(this))
        return;
    FormInit();
}

void TfrmF_Sale::btnGetHangupClick()
{
    if (!HasRight(AppInfo->GetString(BagKey::UserID), QStringLiteral("TfrmF_Cost"))) {
        ShowWarnMsg(QString::fromUtf8(NoModuleRightMsg));
        return;
    }
    // The lines on screen may be sold or suspended already: taken back over them, a
    // suspension would replace a bill whose outcome is still unknown.
    if (!KeptBillsResolve(this))
        return;
    Params->Insert(BagKey::ModalType, QStringLiteral("GOODSCOST"));
    if (!ShowModalByName(QStringLiteral("TfrmF_CardInput")) || Params->GetInteger(BagKey::ModalResult) != mrOk)
        return;
    if (!ShowModalByName(QStringLiteral("TfrmF_HangupList")) || Params->GetInteger(BagKey::ModalResult) != mrOk)
        return;
    LoadHangupData();
}

void TfrmF_Sale::LoadHangupData()
{
    const QString hangupId = Params->GetString(QStringLiteral("HangupID"));
    // Everything is read before the sale on screen changes and the suspension is deleted: a
    // read that fails leaves both as they were, so that the suspended sale is not lost.
    const auto unread = [] { ShowError(ReadFailMsg, QStringLiteral("错误")); };
    DBPkg stored;
    stored.SetConn(SQLConn);
    if (!stored.DBSQL(HangupLinesSQL(hangupId), LastErrMsg))
        return unread();
    DBPkg fresh;
    fresh.SetConn(SQLConn);
    if (!fresh.DBSQL(QStringLiteral("select * from T_L_COSTD WITH (NOLOCK) where 1=2"), LastErrMsg))
        return unread();
    if (!QryPkg->DBSQL(HangupHeaderSQL(hangupId), LastErrMsg))
        return unread();
    // A header another counter deleted meanwhile leaves the member, salesman and remark as they are.
    const bool header = QryPkg->IsNotNull();
    const QString clientId = header ? QryPkg->GetStr(QStringLiteral("T_L_CLIENT_ID")) : QString();
    const QString salesmanId = header ? QryPkg->GetStr(QStringLiteral("T_L_YEWUYUAN_ID")) : QString();
    const QString salesmanName = header ? QryPkg->GetStr(QStringLiteral("T_L_YEWUYUAN_NAME")) : QString();
    const QString remark = header ? QryPkg->GetStr(QStringLiteral("REMARK")) : QString();
    // So is its member: lines without him would be sold to nobody at his prices.
    if (header) {
        MemDataSet shown;
        shown.copyFrom(*pClient->qry);
        if (!LoadClient(QStringLiteral("select * from VIW_T_L_CLIENT where ID=") + QuotedStr(clientId))) {
            // A failed select leaves the set empty: the member before is still the sale's.
            pClient->qry->takeContent(shown);
            ShowReadFailure(*pClient);
            return;
        }
    }

    AttachDataChange(false);
    MemDataSet *lines = pDataD->qry;
    lines->takeContent(*fresh.qry);
    // The stored prices are kept: the lines are not priced again for the member.
    appendStoredLines(stored.qry, lines);

    btnClearYWYClick();
    if (header) {
        T_L_YEWUYUAN_ID = salesmanId;
        T_L_YEWUYUAN_NAME = salesmanName;
        lblYEWUYUAN->setText(QStringLiteral("业务员：") + T_L_YEWUYUAN_NAME);
        edtREMARK->setText(remark);
    }
    // Taken back at once, so that no other counter takes the same sale.
    QryPkg->doSQL(HangupDeleteSQL(hangupId), LastErrMsg);
    Params->Insert(QStringLiteral("bHangup"), 0);
    AttachDataChange(true);
    CallSum();
}
