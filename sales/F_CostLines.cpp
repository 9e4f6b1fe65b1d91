// The goods lines of the goods consumption window: search, picker, pricing, edits and
// salesmen.

#include "sales/F_Cost.h"

#include "controls/GridView.h"
#include "controls/NumberEdit.h"
#include "dictionary/LookupSelect.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBProbe.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OrderedID.h"
#include "sales/LineEditWatch.h"
#include "sales/SaleCheckout.h"
#include "sales/SaleLines.h"

#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <optional>
#include <vector>

using platform::MemDataSet;

namespace {

// Shown by LinesRated when m_linesUnrated is set. The flag drops again after a pricing pass in
// which no price read failed.
const QString LinesUnratedMsg = QStringLiteral("无法读取会员的商品价格，请检查网络后重新读卡！");

// Writes the re-priced lines (an empty entry keeps its line) unless one of them, or the
// bill they make, is beyond the currency type: then every line keeps its price and the
// refusal is shown.
void writePriced(MemDataSet *lines, const std::vector<std::optional<SaleLineValues>> &priced)
{
    // Holds the bill as it would stand after the write: the new AMT for a re-priced row, the
    // stored one for a row left alone. The vector passed in needs one entry per record, since both
    // are indexed by row.
    std::vector<double> amounts;
    for (int row = 0; row < lines->recordCount(); ++row) {
        const auto &v = priced[std::size_t(row)];
        amounts.push_back(v ? v->AMT : lines->valueAt(row, lines->findField(QStringLiteral("AMT"))).toDouble());
    }
    if (!AmountsFit(amounts)) {
        ShowWarn(AmountOutOfRangeMsg, TipCaption);
        return;
    }
    for (int row = 0; row < lines->recordCount(); ++row) {
        if (!priced[std::size_t(row)])
            continue;
        // WriteLineValues works on the current record, so the cursor has to move along. A caller
        // that needs its old position puts it back itself, as RefreshAllRow does.
        lines->setRecNo(row);
        WriteLineValues(lines, *priced[std::size_t(row)]);
    }
}

QString shopId()
{
    return AppInfo->GetString(BagKey::T_L_SHOP_ID);
}

// Writes the line's values with the edit rule detached, so that they are not taken for an edit.
class Detached
{
public:
    // The earlier state is remembered rather than assumed to be on. A Detached made while the rule
    // is already off therefore leaves it off when its scope ends. Copies are forbidden because
    // each would restore the state once more.
    explicit Detached(LineEditWatch *watch)
        : m_watch(watch)
        , m_was(watch->isAttached())
    {
        watch->setAttached(false);
    }
    ~Detached() { m_watch->setAttached(m_was); }
    Detached(const Detached &) = delete;
    Detached &operator=(const Detached &) = delete;

private:
    LineEditWatch *m_watch;
    bool m_was;
};

} // namespace

// Leaves the priced row open in QryPkg, where ReadGoodsPrice picks it up, so the caller must read
// it before using QryPkg again. Failed means that no answer came, Missing that the query ran and
// found nothing to price; callers treat the two differently.
TfrmF_Cost::GoodsRow TfrmF_Cost::OpenGoodsRow(const QString &goodsId)
{
    if (!ProbeGoodsSources(QryPkg2, &m_rowSources))
        return GoodsRow::Failed;
    const QString sql = GoodsRowSQL(m_rowSources, member.ClientID(), shopId(), goodsId);
    if (!QryPkg->DBSQL(sql, LastErrMsg))
        return GoodsRow::Failed;
    return QryPkg->IsNotNull() ? GoodsRow::Found : GoodsRow::Missing;
}

// Makes no check of the total and does not touch the edit rule. Callers detach the rule first, or
// the values written here would count as the operator's edits.
void TfrmF_Cost::AppendLine(const QString &goodsId, const SaleLineValues &values)
{
    MemDataSet *lines = pDataD->qry;
    QString id;
    NewOrderedID(id);
    lines->append();
    lines->setValue(QStringLiteral("ID"), id);
    lines->setValue(QStringLiteral("T_L_GOODS_ID"), goodsId);
    WriteLineValues(lines, values);
}

// The result tells btnFindClick whether to clear the search text. A failed read shows a box, while
// goods without a row are refused silently.
bool TfrmF_Cost::AddGoods(const QString &goodsId, bool fromPicker)
{
    MemDataSet *lines = pDataD->qry;
    if (!lines->isActive())
        return false;
    switch (OpenGoodsRow(goodsId)) {
    case GoodsRow::Found:
        break;
    case GoodsRow::Failed:
        ShowError(ReadFailMsg, ErrorCaption);
        return false;
    case GoodsRow::Missing:
        return false;
    }
    Detached detached(m_watch);
    // With MUTIGOODS 0, goods already on the bill gain one unit instead of a second line. locate
    // also makes that line current, which ReadLineValues relies on. The line keeps its own price:
    // at 12.5 with quantity 2 it becomes quantity 3 and AMT 37.5.
    if (AccOpt->GetInteger(QStringLiteral("MUTIGOODS")) == 0
        && lines->locate(QStringLiteral("T_L_GOODS_ID"), goodsId)) {
        SaleLineValues v = ReadLineValues(lines);
        v.QTY += 1;
        v.AMT = v.PRICE * v.QTY;
        // The new amount is tried in place of this row's old one before anything is written, so a
        // refusal leaves the line as it was.
        if (!LinesTotalFits(lines, lines->recNo(), v.AMT)) {
            ShowWarn(AmountOutOfRangeMsg, TipCaption);
            return false;
        }
        WriteLineValues(lines, v);
        return true;
    }
    AppendLine(goodsId, PriceNewLine(ReadGoodsPrice(QryPkg), 1, m_rowSources, fromPicker, ClientRate));
    return true;
}

void TfrmF_Cost::btnFindClick()
{
    const QString text = edtGoods->text();
    const QString shop = shopId();
    // For shop "-1" the second test is skipped, so GoodsHaveShopPri is not asked at all.
    const QString clause = GoodsShopClause(shop, shop != QLatin1String("-1") && GoodsHaveShopPri());
    if (!QryPkg->DBSQL(GoodsSearchSQL(text, clause), LastErrMsg))
        return;
    // A single match goes straight onto the bill. No match or several open the picker with the
    // same text.
    if (QryPkg->GetDS()->recordCount() == 1) {
        GoodsID = QryPkg->GetStr(QStringLiteral("ID"));
        if (AddGoods(GoodsID, false))
            edtGoods->clear();
    } else {
        PickGoods();
    }
    // Switches the edit rule on whatever it was before; the Detached in AddGoods only puts back
    // the state it found.
    m_watch->setAttached(true);
    CallSum();
}

void TfrmF_Cost::PickGoods()
{
    const QPoint at = edtGoods->mapToGlobal(QPoint(0, 0));
    Params->Insert(QStringLiteral("Input"), edtGoods->text());
    // Places the picker 3 pixels below the search box: a box at y 400 with height 30 gives 433.
    // Params carries these values in and the chosen GoodsID list back out.
    Params->Insert(QStringLiteral("SelFormTop"), at.y() + edtGoods->height() + 3);
    Params->Insert(QStringLiteral("SelFormLeft"), at.x());
    Params->Insert(QStringLiteral("ClientGoods"), member.ClientID());
    if (!ShowModalByName(QStringLiteral("TfrmF_QueryGoods")) || Params->GetInteger(BagKey::ModalResult) != mrOk)
        return;
    // Empty parts are dropped, so "A,,B," yields A and B. Each ID is added by itself, and one that
    // AddGoods refuses does not stop the rest.
    StrLst = Params->GetString(QStringLiteral("GoodsID")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &id : std::as_const(StrLst)) {
        GoodsID = id;
        AddGoods(id, true);
    }
    edtGoods->clear();
}

bool TfrmF_Cost::CurrentLine()
{
    MemDataSet *lines = pDataD->qry;
    if (!lines->isActive() || lines->recordCount() == 0)
        return false;
    // The grid's selected row is made the dataset's current record, because the callers read and
    // write through the dataset cursor. With no selected row the dataset keeps its own position.
    const int row = grdData->currentDataRow();
    if (row >= 0 && row != lines->recNo())
        lines->setRecNo(row);
    return lines->recNo() >= 0;
}

void TfrmF_Cost::btnEditQtyClick()
{
    // Posts an open cell edit first, so that the values read below already include it.
    PostLines();
    bool ok = false;
    const double qty = edtQty->value().toDouble(&ok);
    // The quantity is checked whole (halves to the even number) but taken as typed.
    if (!ok || !std::isfinite(qty) || std::nearbyint(qty) <= 0) {
        ShowWarn(QStringLiteral("请输入正确的数量！"), QStringLiteral("提示"));
        edtQty->setFocus();
        return;
    }
    if (!CurrentLine())
        return;
    Detached detached(m_watch);
    SaleLineValues v = ReadLineValues(pDataD->qry);
    v.QTY = qty;
    v.AMT = v.PRICE * v.QTY;
    if (!LinesTotalFits(pDataD->qry, pDataD->qry->recNo(), v.AMT)) {
        ShowWarn(AmountOutOfRangeMsg, TipCaption);
        edtQty->setFocus();
        return;
    }
    WriteLineValues(pDataD->qry, v);
}

void TfrmF_Cost::btnPriceClick()
{
    PostLines();
    if (!CurrentLine())
        return;
    MemDataSet *lines = pDataD->qry;
    SaleLineValues v = ReadLineValues(lines);
    Params->Insert(QStringLiteral("SCRPRICE"), v.SCRPRICE);
    Params->Insert(QStringLiteral("DISCRATE"), v.DISCRATE);
    Params->Insert(QStringLiteral("PRICE"), v.PRICE);
    if (!ShowModalByName(QStringLiteral("TfrmF_EditPrice")) || Params->GetInteger(BagKey::ModalResult) != mrOk)
        return;
    Detached detached(m_watch);
    // The three figures are taken as the dialog returned them, and PRICE is not derived again from
    // the other two. With 100, 0.85 and a PRICE of 80, quantity 3 gives AMT 240, not 255.
    v.SCRPRICE = Params->GetFloat(QStringLiteral("SCRPRICE"));
    v.DISCRATE = Params->GetFloat(QStringLiteral("DISCRATE"));
    v.PRICE = Params->GetFloat(QStringLiteral("PRICE"));
    v.AMT = v.PRICE * v.QTY;
    if (!LinesTotalFits(lines, lines->recNo(), v.AMT)) {
        ShowWarn(AmountOutOfRangeMsg, TipCaption);
        return;
    }
    WriteLineValues(lines, v);
}

void TfrmF_Cost::DelGoods()
{
    if (!CurrentLine())
        return;
    Detached detached(m_watch);
    pDataD->qry->remove();
    CallSum();
}

void TfrmF_Cost::dsDataChange(int, const QString &field)
{
    MemDataSet *lines = pDataD->qry;
    SaleLineValues v = ReadLineValues(lines);
    // Works out the figures that depend on the edited field. When it returns false the line is not
    // rewritten and only the total is refreshed.
    if (ApplyLineEditExact(v, field, AccOpt->GetInteger(QStringLiteral("AmtToQty")) == 1)) {
        // A figure the currency type cannot hold would wrap the bill's total: the line
        // keeps what it had.
        if (LinesTotalFits(lines, lines->recNo(), v.AMT)) {
            WriteLineValues(lines, v);
        } else {
            WriteLineValues(lines, m_watch->before());
            ShowWarn(AmountOutOfRangeMsg, TipCaption);
        }
    }
    CallSum();
}

void TfrmF_Cost::PostLines()
{
    // The order matters: the cell editor hands its text to the dataset, the record is posted, and
    // only then is the total taken.
    grdData->commitEdit();
    MemDataSet *lines = pDataD->qry;
    if (lines->state() == platform::DataSetState::Edit || lines->state() == platform::DataSetState::Insert)
        lines->post();
    CallSum();
}

void TfrmF_Cost::CallSum()
{
    if (edtCOSTAMT)
        edtCOSTAMT->setValue(Total4ToDouble(LinesTotal4(pDataD ? pDataD->qry : nullptr)));
}

void TfrmF_Cost::RefreshAllRow()
{
    MemDataSet *lines = pDataD->qry;
    if (!lines->isActive())
        return;
    Detached detached(m_watch);
    const int keep = lines->recNo();
    // Results are gathered first and written together by writePriced. A row that is Missing or
    // Failed leaves its entry empty.
    std::vector<std::optional<SaleLineValues>> priced(std::size_t(lines->recordCount()));
    bool unrated = false;
    for (int row = 0; row < lines->recordCount(); ++row) {
        lines->setRecNo(row);
        const GoodsRow found = OpenGoodsRow(lines->value(QStringLiteral("T_L_GOODS_ID")).toString());
        // A line whose price could not be asked for keeps a price that may not be the member's.
        unrated = unrated || found == GoodsRow::Failed;
        if (found != GoodsRow::Found)
            continue;
        const GoodsPrice p = ReadGoodsPrice(QryPkg);
        SaleLineValues v = ReadLineValues(lines);
        // Both list price and rate are replaced, so a price set by hand is lost here. With SPRICE
        // 200, DISCRATE 0.9 and quantity 2, PRICE becomes 180 and AMT 360.
        v.SCRPRICE = p.SPRICE;
        v.DISCRATE = p.DISCRATE;
        v.PRICE = v.SCRPRICE * v.DISCRATE;
        v.AMT = v.PRICE * v.QTY;
        priced[std::size_t(row)] = v;
    }
    writePriced(lines, priced);
    // Every line asked for anew: what the member read could not answer is answered now.
    m_linesUnrated = unrated;
    // The loop and writePriced both moved the cursor, so the operator's line is made current
    // again.
    if (keep >= 0 && lines->recordCount() > 0)
        lines->setRecNo(qMin(keep, lines->recordCount() - 1));
    CallSum();
}

// A member read re-rates every line from the member's goods prices, where the database
// prices goods per member at all.
void TfrmF_Cost::cdsAfterOpen()
{
    MemDataSet *lines = pDataD ? pDataD->qry : nullptr;
    if (!lines || !lines->isActive() || lines->recordCount() == 0) {
        // Lines added from now on are priced as they come.
        m_linesUnrated = false;
        return;
    }
    // The member just read: the member step takes his ID only once this read is done. Without
    // him nothing is saved (RequireClient), and nothing is rated for him.
    const QString clientId = pClient->IsNotNull() ? pClient->GetStr(QStringLiteral("ID")) : QString();
    if (clientId.isEmpty())
        return;
    // Failed marks the lines unrated, which blocks saving; an absent function leaves both prices
    // and flag clear of the member; only Present goes on to re-rate.
    const ProbeResult perMember = ProbeObject(QryPkg2, QStringLiteral("FUN_VIW_SELGOODS_ALL"));
    // Told when a press would save them (LinesRated).
    m_linesUnrated = perMember == ProbeResult::Failed;
    if (perMember != ProbeResult::Present)
        return;
    Detached detached(m_watch);
    std::vector<std::optional<SaleLineValues>> priced(std::size_t(lines->recordCount()));
    for (int row = 0; row < lines->recordCount(); ++row) {
        lines->setRecNo(row);
        const QString goodsId = lines->value(QStringLiteral("T_L_GOODS_ID")).toString();
        // A line whose price got no answer keeps the rate of the member read before; goods the
        // function does not price for him keep theirs.
        if (!QryPkg->DBSQL(MemberGoodsRowSQL(clientId, shopId(), goodsId), LastErrMsg)) {
            m_linesUnrated = true;
            continue;
        }
        if (QryPkg->IsNull())
            continue;
        SaleLineValues v = ReadLineValues(lines);
        v.DISCRATE = ReadGoodsPrice(QryPkg).DISCRATE;
        // Treats the member's rate like one typed into the line, so the dependent figures follow
        // the same rule as in dsDataChange. Unlike RefreshAllRow, SPRICE is not taken over from
        // the row read.
        ApplyLineEditExact(v, QStringLiteral("DISCRATE"), false);
        priced[std::size_t(row)] = v;
    }
    writePriced(lines, priced);
    CallSum();
}

// Gate for checkout, suspension and room save alike. If both flags are set, only the message about
// the lines is shown.
bool TfrmF_Cost::LinesRated()
{
    if (m_linesUnrated)
        ShowError(LinesUnratedMsg, ErrorCaption);
    else if (m_rateUnread)
        ShowError(ReadFailMsg, ErrorCaption);
    return !m_linesUnrated && !m_rateUnread;
}

bool TfrmF_Cost::IsDetailYeWuYuan()
{
    MemDataSet *lines = pDataD->qry;
    // A dataset without this column gives a negative index, the loop does not run, and the bill
    // counts as having no line salesmen. BillSalesman depends on this answer to decide whether the
    // whole-bill salesman is sent.
    const int col = lines->findField(QStringLiteral("T_L_YEWUYUAN_ID"));
    for (int row = 0; lines->isActive() && col >= 0 && row < lines->recordCount(); ++row) {
        if (!lines->valueAt(row, col).toString().isEmpty())
            return true;
    }
    return false;
}

void TfrmF_Cost::btnSelYeWuYuanClick()
{
    if (IsDetailYeWuYuan()
        && !AskYesNo(
            QStringLiteral("明细中已存在业务员数据，此处选择将视为无效，确认选择？"), QStringLiteral("提示"), true))
        return;
    QPushButton *anchor = RoomMode() ? btnYWY : btnSelYeWuYuan;
    const auto choice = SelectSalesmen(anchor->mapToGlobal(QPoint(0, anchor->height())), T_L_YEWUYUAN_ID);
    // No choice at all keeps the present salesman. An explicit clearing arrives as a choice with
    // cleared set and empties both ID and name.
    if (!choice)
        return;
    T_L_YEWUYUAN_ID = choice->cleared ? QString() : choice->ids;
    T_L_YEWUYUAN_NAME = choice->cleared ? QString() : choice->names;
    lblYEWUYUAN->setText(T_L_YEWUYUAN_NAME);
}

void TfrmF_Cost::mnuYEWUYUANClick()
{
    if (!CurrentLine())
        return;
    MemDataSet *lines = pDataD->qry;
    const auto choice = SelectSalesmen(QCursor::pos(), lines->value(QStringLiteral("T_L_YEWUYUAN_ID")).toString());
    if (!choice)
        return;
    // Detached before edit and post, so that storing a salesman does not set off the price rule.
    // The name is written only where the dataset has that column.
    Detached detached(m_watch);
    lines->edit();
    lines->setValue(QStringLiteral("T_L_YEWUYUAN_ID"), choice->cleared ? QString() : choice->ids);
    if (lines->findField(QStringLiteral("T_L_YEWUYUAN_NAME")) >= 0)
        lines->setValue(QStringLiteral("T_L_YEWUYUAN_NAME"), choice->cleared ? QString() : choice->names);
    lines->post();
}
