// The member, the goods lines and their salesmen of the sale window.

#include "sales/F_Sale.h"

#include "controls/GridView.h"
#include "dictionary/LookupSelect.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OrderedID.h"
#include "foundation/ReadCard.h"
#include "foundation/Rights.h"
#include "foundation/ShopLookups.h"
#include "foundation/SqlText.h"
#include "dictionary/SysSQL.h"
#include "members/CardInputRules.h"
#include "sales/LineEditWatch.h"
#include "sales/SaleCheckout.h"
#include "sales/SaleLines.h"
#include "sales/SaleTotal.h"

#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <optional>
#include <vector>

using platform::MemDataSet;

namespace {

// Adding a line and repricing one both go through this procedure, so a line gets its price from
// the same source either way.
const QString GoodsProcedure = QStringLiteral("PRO_USR_GET_T_L_GOODSLIST_FOR_SALE");

} // namespace

// Turns the text of the member box into one member ID. The lookup may match no row, one row or
// several; several are settled by the selection form, which hands its choice back in Params.
// Whichever way the ID was found, it must pass CheckCardState before AcceptClient, and until then
// this method itself changes neither the member nor the lines.
void TfrmF_Sale::ClientKeyDown()
{
    // A bill kept for the member on screen is resolved before another is read.
    if (!KeptBillsBeforeMemberChange(this))
        return;
    const QString text = edtClient->text();
    // Trimming serves only the empty test: the query and the selection form get the text as it was
    // entered.
    if (text.trimmed().isEmpty()) {
        ShowWarnMsg(QStringLiteral("请输入卡号/刷卡！"));
        edtClient->clear();
        edtClient->setFocus();
        return;
    }
    if (AccOpt->GetInteger(QStringLiteral("CardReadOnly")) == 1) {
        const qint64 now = CardTickCount();
        // The time stored is the difference of the two readings: tt 1000 and now 1040 give 40. A
        // negative tt offers nothing to subtract, so now itself is stored.
        ff = tt < 0 ? now : now - tt;
        if (TypedByHand(tt, now)) {
            ShowWarnMsg(QStringLiteral("系统设置值允许刷卡，不允许手动输入卡号！"));
            edtClient->clear();
            edtClient->setFocus();
            return;
        }
    }
    // A failed read leaves the text in the box for another try, while a number that matches nobody
    // is cleared.
    if (!QryPkg->DBSQL(CardInputSql(text), LastErrMsg)) {
        ShowError(ReadFailMsg, QStringLiteral("错误"));
        return;
    }
    const int found = QryPkg->qry->recordCount();
    if (found == 0) {
        ShowWarnMsg(QStringLiteral("会员不存在！"));
        edtClient->clear();
        return;
    }
    QString clientId;
    if (found == 1) {
        clientId = QryPkg->GetStr(QStringLiteral("ID"));
        Params->Insert(BagKey::ModalType, QStringLiteral("GOODSCOST"));
    } else {
        Params->Insert(QStringLiteral("TmpCode"), text);
        if (!ShowModalByName(QStringLiteral("TfrmF_SelClient")) || Params->GetInteger(BagKey::ModalResult) != mrOk)
            return;
        clientId = Params->GetString(QStringLiteral("SelClientID"));
    }
    QString refusal;
    if (!CheckCardState(clientId, refusal)) {
        ShowError(refusal, QStringLiteral("错误"));
        return;
    }
    AcceptClient(clientId);
}

// The box is cleared when the member was taken and also when the repriced bill was too large. Only
// after a failed read does the text stay, ready to be entered again.
void TfrmF_Sale::AcceptClient(const QString &clientId)
{
    if (ChangeClient(
            clientId, QStringLiteral("select * from VIW_T_L_CLIENT with (nolock) where ID=") + QuotedStr(clientId))
        != ClientChange::ReadFailed)
        edtClient->clear();
}

// The member's prices are worked out first and written only once he is read: a price or a
// member that got no answer, or a bill beyond the currency type, keeps the member on screen
// and every line's price, so that no bill of one customer goes out at another's prices.
TfrmF_Sale::ClientChange TfrmF_Sale::ChangeClient(const QString &clientId, const QString &clientSql)
{
    LinePrices priced;
    const ClientChange repriced = RefreshRow(clientId, priced);
    // RefreshRow has already shown its message when it returns anything but Taken, so the result
    // is only passed on.
    if (repriced != ClientChange::Taken)
        return repriced;
    platform::MemDataSet shown;
    // The copy has to be taken before LoadClient, which reads into this same set.
    shown.copyFrom(*pClient->qry);
    if (!LoadClient(clientSql)) {
        // A failed select leaves the set empty: the member before is still the sale's.
        pClient->qry->takeContent(shown);
        ShowError(ReadFailMsg, QStringLiteral("错误"));
        return ClientChange::ReadFailed;
    }
    // Reached only with both the prices and the member read, so the two change together.
    WriteRepriced(priced);
    return ClientChange::Taken;
}

// A card read from the device takes the same path as a typed number: it is put into the member box
// and ClientKeyDown does the rest. An empty number ends the press here.
void TfrmF_Sale::btnClientClick()
{
    if (!KeptBillsBeforeMemberChange(this))
        return;
    QString cardNo;
    ReadICCardNo(cardNo);
    edtClient->setText(cardNo);
    if (edtClient->text().isEmpty())
        return;
    // ClientKeyDown compares tt with its own clock reading, so the stamp is set just before the
    // call. An older one would count time that has nothing to do with this card.
    tt = CardTickCount();
    edtClient->setFocus();
    ClientKeyDown();
}

// The member with ID -1 is taken through ChangeClient like any other, so the lines are repriced
// for him too. The result is not needed: on failure ChangeClient has shown the message and kept
// the member before. The box is cleared either way, since its text plays no part here.
void TfrmF_Sale::btnSanKeClick()
{
    if (!KeptBillsBeforeMemberChange(this))
        return;
    ChangeClient(QStringLiteral("-1"), QStringLiteral("select * from VIW_T_L_CLIENT where ID='-1'"));
    edtClient->clear();
}

// Searches by keyword when goodsId is empty, otherwise by that ID alone, and prices the goods for
// the given member. The rows land in the shared QryPkg, so a caller must take what it needs before
// the next query. Finding nothing is not a failure: callers test IsNull separately from the
// returned bool.
bool TfrmF_Sale::OpenGoodsList(const QString &clientId, const QString &keyword, const QString &goodsId, QString &err)
{
    // The argument set is shared: without clearing, a KEYWORD from a barcode search would go along
    // with a later search by goods ID.
    SysSQLArgs->Clear();
    if (goodsId.isEmpty())
        SysSQLArgs->Insert(QStringLiteral("KEYWORD"), keyword);
    else
        SysSQLArgs->Insert(QStringLiteral("T_L_GOODS_ID"), goodsId);
    SysSQLArgs->Insert(QStringLiteral("T_L_CLIENT_ID"), clientId);
    SysSQLArgs->Insert(QStringLiteral("SQLCode"), GoodsProcedure);
    return OpenSysSQL(QryPkg, *SysSQLArgs, err);
}

// Works out the lines' prices for a member without writing them. The entry in priced at a row's
// index holds that line's new values, or nothing where the line keeps its own; WriteRepriced
// relies on this matching. One query runs per line, and the first failed one ends the loop.
TfrmF_Sale::ClientChange TfrmF_Sale::RefreshRow(const QString &clientId, LinePrices &priced)
{
    MemDataSet *lines = pDataD->qry;
    priced.assign(std::size_t(lines->isActive() ? lines->recordCount() : 0), std::nullopt);
    if (!lines->isActive())
        return ClientChange::Taken;
    // The loop moves the cursor through the lines, so the watch is off meanwhile and the
    // operator's row is put back afterwards.
    AttachDataChange(false);
    const int keep = lines->recNo();
    std::vector<double> amounts;
    bool read = true;
    for (int row = 0; read && row < lines->recordCount(); ++row) {
        lines->setRecNo(row);
        const QString goodsId = lines->value(QStringLiteral("T_L_GOODS_ID")).toString();
        // Starting from the line's present values keeps its quantity, and keeps its old amount if
        // the goods are not returned.
        SaleLineValues v = ReadLineValues(lines);
        QString err;
        read = OpenGoodsList(clientId, QString(), goodsId, err);
        // Goods the procedure no longer returns keep their prices.
        if (read && !QryPkg->IsNull()) {
            v.SCRPRICE = QryPkg->GetFloat(QStringLiteral("SPRICE"));
            v.DISCRATE = QryPkg->GetFloat(QStringLiteral("DISCRATE"));
            v.PRICE = QryPkg->GetFloat(QStringLiteral("PRICE"));
            // The amount follows from the new price and the old quantity: 8.5 times 3 gives 25.5.
            v.AMT = v.PRICE * v.QTY;
            priced[std::size_t(row)] = v;
        }
        // Unchanged amounts are collected as well, because the range check below is about the
        // whole bill.
        amounts.push_back(v.AMT);
    }
    if (keep >= 0)
        lines->setRecNo(qMin(keep, lines->recordCount() - 1));
    // Attached again before the results are judged, so that the error returns below also leave the
    // watch on.
    AttachDataChange(true);
    if (!read) {
        ShowError(ReadFailMsg, QStringLiteral("错误"));
        return ClientChange::ReadFailed;
    }
    if (!AmountsFit(amounts)) {
        ShowWarn(AmountOutOfRangeMsg, TipCaption);
        return ClientChange::TooLarge;
    }
    return ClientChange::Taken;
}

// Second half of the repricing begun by RefreshRow. Values are matched to lines by row number, so
// no line may be added, removed or moved between the two calls. With entries for rows 0 and 2 and
// none for row 1, row 1 is left as it is.
void TfrmF_Sale::WriteRepriced(const LinePrices &priced)
{
    MemDataSet *lines = pDataD->qry;
    if (!lines->isActive())
        return;
    // These values are complete and are not an operator's edit, so they are written with the watch
    // off.
    AttachDataChange(false);
    const int keep = lines->recNo();
    for (int row = 0; row < lines->recordCount() && std::size_t(row) < priced.size(); ++row) {
        if (!priced[std::size_t(row)])
            continue;
        lines->setRecNo(row);
        WriteLineValues(lines, *priced[std::size_t(row)]);
    }
    if (keep >= 0)
        lines->setRecNo(qMin(keep, lines->recordCount() - 1));
    AttachDataChange(true);
}

// Looks up the entered code for the member on screen. A single match is added at once with
// quantity 1; several go to the goods selection form with the code as its input.
void TfrmF_Sale::BarcodeKeyDown()
{
    // White space is removed inside the code too: "69 01 23" is searched as "690123".
    const QString keyword = edtBarcode->text().remove(QRegularExpression(QStringLiteral("\\s")));
    edtBarcode->clear();
    QString err;
    if (!OpenGoodsList(ClientID(), keyword, QString(), err) || QryPkg->IsNull()) {
        ShowError(QStringLiteral("条码不存在！"), QStringLiteral("错误"));
        return;
    }
    if (QryPkg->qry->recordCount() == 1) {
        // MakeRow queries the goods again by ID, which replaces the search result in QryPkg.
        MakeRow(ClientID(), QryPkg->GetStr(QStringLiteral("ID")), 1);
        return;
    }
    Params->Insert(QStringLiteral("MutiSelect"), true);
    Params->Insert(QStringLiteral("Input"), keyword);
    Params->Insert(QStringLiteral("BARCODE"), QString());
    ApplyPickedGoods();
}

void TfrmF_Sale::btnSelGoodsClick()
{
    Params->Insert(QStringLiteral("MutiSelect"), true);
    ApplyPickedGoods();
}

// Adds the goods chosen in the selection form, which returns two comma-separated lists in Params,
// matched by position.
void TfrmF_Sale::ApplyPickedGoods()
{
    if (!ShowModalByName(QStringLiteral("TfrmF_SelGoods_New")) || Params->GetInteger(BagKey::ModalResult) != mrOk)
        return;
    const QStringList goods = Params->GetString(QStringLiteral("GoodsID")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Empty parts are kept here so that later quantities stay in place: goods "7,9,12" with "2,,3"
    // give quantities 2, 1 and 3.
    const QStringList qtys = Params->GetString(QStringLiteral("QTY")).split(QLatin1Char(','));
    const QString clientId = ClientID();
    for (int i = 0; i < goods.size(); ++i) {
        bool ok = false;
        double qty = qtys.value(i).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(qty))
            qty = 1;
        MakeRow(clientId, goods[i], qty);
    }
}

// Adds goods to the sale, either by raising the quantity of a line that has them or as a new line
// priced for the member. In both cases the amount is tested against the bill's total before
// anything is written, so a refusal leaves the lines as they were.
void TfrmF_Sale::MakeRow(const QString &T_L_CLIENT_ID, const QString &T_L_GOODS_ID, double Qty)
{
    MemDataSet *lines = pDataD->qry;
    if (!lines->isActive())
        return;
    AttachDataChange(false);
    const bool oneLinePerGoods = AccOpt->GetInteger(QStringLiteral("MUTIGOODS")) == 0;
    // A successful locate also moves the cursor to the line found, which the reads and writes
    // below depend on. The line's own price is kept: 2 pieces at 8.5 plus 1 more become 3 pieces
    // and 25.5.
    if (oneLinePerGoods && lines->locate(QStringLiteral("T_L_GOODS_ID"), T_L_GOODS_ID, MemDataSet::CaseInsensitive)) {
        SaleLineValues v = ReadLineValues(lines);
        v.QTY += Qty;
        v.AMT = v.PRICE * v.QTY;
        // The row number says whose amount is being replaced; a line not yet in the set passes -1
        // instead.
        if (m_total->fitsWith(lines->recNo(), v.AMT))
            WriteLineValues(lines, v);
        else
            ShowWarn(AmountOutOfRangeMsg, TipCaption);
    } else {
        QString err;
        if (!OpenGoodsList(T_L_CLIENT_ID, QString(), T_L_GOODS_ID, err)) {
            ShowError(ReadFailMsg, QStringLiteral("错误"));
        } else if (QryPkg->IsNull()) {
            ShowError(QStringLiteral("商品不存在！"), QStringLiteral("错误"));
        } else {
            QString id;
            NewOrderedID(id);
            SaleLineValues v;
            v.QTY = Qty;
            v.SCRPRICE = QryPkg->GetFloat(QStringLiteral("SPRICE"));
            v.DISCRATE = QryPkg->GetFloat(QStringLiteral("DISCRATE"));
            v.PRICE = QryPkg->GetFloat(QStringLiteral("PRICE"));
            v.AMT = v.PRICE * v.QTY;
            // Tested before the append, so there is no half-filled line to take out again. This
            // early return must do the same clearing and attaching as the end of the method.
            if (!m_total->fitsWith(-1, v.AMT)) {
                ShowWarn(AmountOutOfRangeMsg, TipCaption);
                edtBarcode->clear();
                AttachDataChange(true);
                return;
            }
            lines->append();
            lines->setValue(QStringLiteral("ID"), id);
            lines->setValue(QStringLiteral("T_L_GOODS_ID"), QryPkg->GetStr(QStringLiteral("ID")));
            WriteLineValues(lines, v);
        }
    }
    edtBarcode->clear();
    AttachDataChange(true);
}

// Code that moves through or fills the lines turns the watch off first. Each way out must turn it
// on again, or the operator's later edits would go unwatched.
void TfrmF_Sale::AttachDataChange(bool attach)
{
    m_watch->setAttached(attach);
}

// The operator changed one rule field of a posted line: the others follow.
void TfrmF_Sale::LineEdited(const QString &field)
{
    MemDataSet *lines = pDataD->qry;
    SaleLineValues v = ReadLineValues(lines);
    // The rule works on the copy v; the line gets the resulting figures in one write, after the
    // total has been checked. False means there is nothing to write.
    if (!ApplyLineEdit(v, field, AccOpt->GetInteger(QStringLiteral("AmtToQty")) == 1))
        return;
    // A figure the currency type cannot hold would wrap the bill's total: the line keeps
    // what it had.
    if (!m_total->fitsWith(lines->recNo(), v.AMT)) {
        WriteLineValues(lines, m_watch->before());
        ShowWarn(AmountOutOfRangeMsg, TipCaption);
        return;
    }
    WriteLineValues(lines, v);
}

void TfrmF_Sale::DelGoods()
{
    MemDataSet *lines = pDataD->qry;
    if (!lines->isActive() || lines->recordCount() == 0)
        return;
    const int row = grdData->currentDataRow();
    // The grid's current row decides which line goes, so the set's cursor is moved there first.
    // With no current row in the grid, the set's own position is used.
    if (row >= 0)
        lines->setRecNo(row);
    AttachDataChange(false);
    lines->remove();
    AttachDataChange(true);
}

// True as soon as one line names a salesman. The room check-out then sends no salesman for the
// bill as a whole. Reading by row and column leaves the cursor where it is, so the watch can stay
// on.
bool TfrmF_Sale::IsDetailYeWuYuan()
{
    MemDataSet *lines = pDataD->qry;
    const int col = lines->findField(QStringLiteral("T_L_YEWUYUAN_ID"));
    if (!lines->isActive() || col < 0)
        return false;
    for (int row = 0; row < lines->recordCount(); ++row) {
        if (!lines->valueAt(row, col).toString().isEmpty())
            return true;
    }
    return false;
}

// False means that no choice was made, and the output arguments are then untouched. Clearing the
// salesman is a choice too: it returns true with cleared set.
bool TfrmF_Sale::SelectSalesman(const QPoint &at, const QString &current, QString &id, QString &name, bool &cleared)
{
    const auto choice = SelectSalesmen(at, current);
    if (!choice)
        return false;
    cleared = choice->cleared;
    id = choice->ids;
    name = choice->names;
    return true;
}

void TfrmF_Sale::btnYeWuYuanClick()
{
    // The bill's salesman gives way to those of the lines, so the operator confirms before
    // choosing one that will have no effect.
    if (IsDetailYeWuYuan()
        && !AskYesNo(
            QStringLiteral("明细中已存在业务员数据，此处选择将视为无效，确认选择？"), QStringLiteral("提示"), true))
        return;
    // The point is the button's lower left corner, so the list opens beneath it.
    const QPoint at = btnYeWuYuan->mapToGlobal(QPoint(0, btnYeWuYuan->height()));
    QString id, name;
    bool cleared = false;
    if (!SelectSalesman(at, T_L_YEWUYUAN_ID, id, name, cleared))
        return;
    if (cleared) {
        btnClearYWYClick();
        return;
    }
    T_L_YEWUYUAN_ID = id;
    T_L_YEWUYUAN_NAME = name;
    lblYEWUYUAN->setText(QStringLiteral("业务员：") + name);
}

void TfrmF_Sale::btnClearYWYClick()
{
    T_L_YEWUYUAN_ID.clear();
    T_L_YEWUYUAN_NAME.clear();
    lblYEWUYUAN->clear();
}

// Sets the salesman of the current line only, leaving the bill's own salesman alone.
void TfrmF_Sale::mnuSelYWYClick()
{
    MemDataSet *lines = pDataD->qry;
    if (!lines->isActive() || lines->recNo() < 0)
        return;
    QString id, name;
    bool cleared = false;
    if (!SelectSalesman(QCursor::pos(), lines->value(QStringLiteral("T_L_YEWUYUAN_ID")).toString(), id, name, cleared))
        return;
    lines->edit();
    lines->setValue(QStringLiteral("T_L_YEWUYUAN_ID"), id);
    // The name column is optional in the line set; IsDetailYeWuYuan looks at the ID alone.
    if (lines->findField(QStringLiteral("T_L_YEWUYUAN_NAME")) >= 0)
        lines->setValue(QStringLiteral("T_L_YEWUYUAN_NAME"), name);
    lines->post();
}

void TfrmF_Sale::mnuClearYWYClick()
{
    MemDataSet *lines = pDataD->qry;
    if (!lines->isActive() || lines->recNo() < 0)
        return;
    lines->edit();
    lines->setValue(QStringLiteral("T_L_YEWUYUAN_ID"), QString());
    if (lines->findField(QStringLiteral("T_L_YEWUYUAN_NAME")) >= 0)
        lines->setValue(QStringLiteral("T_L_YEWUYUAN_NAME"), QString());
    lines->post();
}

void TfrmF_Sale::btnChargeClick()
{
    PostLines();
    if (!HasRight(AppInfo->GetString(BagKey::UserID), QStringLiteral("TfrmF_Charge"))) {
        ShowWarnMsg(QStringLiteral("您没有权限执行此操作！"));
        return;
    }
    Params->Insert(BagKey::ModName, QStringLiteral("CZCZ"));
    Params->Insert(BagKey::ClientID, QString());
    ShowModalByName(QStringLiteral("TfrmF_Charge"));
    // The member is read again however the form was closed, so that the sale shows what is stored
    // for him now.
    pClient->Refresh();
}

void TfrmF_Sale::btnNewClientClick()
{
    if (!HasRight(AppInfo->GetString(BagKey::UserID), QStringLiteral("T_L_CLIENT_NEW"))) {
        ShowWarnMsg(QString::fromUtf8(NoOperationRightMsg));
        return;
    }
    Params->Insert(BagKey::ModName, QStringLiteral("T_L_CLIENT"));
    // Params is shared between forms, so an ID left by an earlier use is overwritten with an empty
    // one.
    Params->Insert(BagKey::SelID, QString());
    ShowModalByName(QStringLiteral("TfrmBaseEdit"));
    pClient->Refresh();
}

void TfrmF_Sale::OpenDeposit(const QString &modalType, const QString &formClass)
{
    PostLines();
    Params->Insert(BagKey::ModalType, modalType);
    // ModalResult is looked at only if the card form was shown; otherwise it could still be the
    // result of an earlier form. The second form opens only after mrOk.
    if (ShowModalByName(QStringLiteral("TfrmF_CardInput")) && Params->GetInteger(BagKey::ModalResult) == mrOk)
        ShowModalByName(formClass);
}

void TfrmF_Sale::btnJJClick()
{
    OpenDeposit(QStringLiteral("T_L_GOODS_IN"), QStringLiteral("TfrmF_T_L_GOODS_IN"));
}

void TfrmF_Sale::btnQJClick()
{
    OpenDeposit(QStringLiteral("T_L_GOODS_OUT"), QStringLiteral("TfrmF_T_L_GOODS_OUT"));
}

void TfrmF_Sale::btnJBClick()
{
    // A checkout whose answer was lost belongs to this shift: the handover sums it only if it
    // is booked before the handover reads the shift. A bill found booked runs its own steps
    // and the handover counts it; one still in doubt, or not booked and to be sold again
    // after the handover, is the operator's to drop, as when the page is closed.
    const QString question = CloseQuestion();
    if (!question.isEmpty()) {
        const bool notFound = KeptBillsResolve(this);
        const QString stillKept = CloseQuestion();
        // If the lookup found the bills booked and nothing is kept any more, the handover opens
        // without asking. Otherwise the operator is asked, with the current question if there is
        // one and else with the one fetched earlier.
        if (notFound || !stillKept.isEmpty()) {
            if (!AskOkCancel(stillKept.isEmpty() ? question : stillKept, TipCaption))
                return;
            // Reached only after the operator agreed; cancelling returns above with the kept bills
            // intact and no handover.
            for (KeptBill *kept : {&m_kept, &m_keptRoom, &m_keptHangup})
                kept->drop();
        }
    }
    ShowModalByName(QStringLiteral("TfrmF_CalcSum"));
}
