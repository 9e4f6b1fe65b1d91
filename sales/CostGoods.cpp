/*
 * Builds the SQL text that lists, searches and reads goods, and works out the price of a new sale
 * line. ProbeGoodsSources comes first: its answer picks the source in the statement builders and
 * the pricing rule in PriceNewLine, so one GoodsSources should serve a whole sale line. A goods
 * row passes through ReadGoodsPrice into PriceNewLine, with the member's rate from CostClientRate
 * beside it. The builders only return text; the probes and CostClientRate do query the database.
 */
#include "sales/CostGoods.h"

#include "dictionary/DDPackage.h"
#include "foundation/AppVar.h"
#include "foundation/DBProbe.h"
#include "foundation/ShopLookups.h"
#include "foundation/SqlText.h"
#include "platform/MemDataSet.h"
#include "sales/SaleCheckout.h"

#include <algorithm>

namespace {

// t as it goes between '%...%': every single quote doubled.
QString likeText(const QString &text)
{
    // The caller adds the outer quotes and the percent signs, so only quotes are handled here:
    // O'Neil becomes O''Neil. A % or _ in the text keeps its meaning as a LIKE wildcard.
    QString t = text;
    return t.replace(QLatin1Char('\''), QStringLiteral("''"));
}

// A rate column of the current row; a missing or null rate is no discount, not a rate of
// 0 (which would make the goods free).
double rateOf(DBPkg *row, const QString &field)
{
    platform::MemDataSet *ds = row->GetDS();
    if (!ds || ds->findField(field) < 0 || ds->value(field).isNull())
        return 1;
    return row->GetFloat(field);
}

} // namespace

bool ProbeGoodsSources(DBPkg *pkg, GoodsSources *sources)
{
    *sources = GoodsSources();
    // The result stays all false until both probes have answered, so a failure never leaves one
    // flag set and the other unknown.
    const ProbeResult all = ProbeObject(pkg, QStringLiteral("FUN_VIW_SELGOODS_ALL"));
    if (all == ProbeResult::Failed)
        return false;
    const ProbeResult shop = ProbeObject(pkg, QStringLiteral("FUN_VIW_SELGOODS"));
    if (shop == ProbeResult::Failed)
        return false;
    sources->selGoodsAll = all == ProbeResult::Present;
    sources->selGoods = shop == ProbeResult::Present;
    return true;
}

QString GoodsShopClause(const QString &shopId, bool hasShopPri)
{
    // The clause begins with " and", so it must follow an existing where. Goods with SHOPPRI 0 or
    // null pass in every shop; those with 1 pass only if T_L_GOODS_SHOP has a row for this shop
    // with SHOW = 1.
    if (shopId == QLatin1String("-1") || !hasShopPri)
        return QString();
    return QStringLiteral(" and (ISNULL(SHOPPRI,0)=0 OR (ISNULL(SHOPPRI,0)=1 AND ID IN(SELECT T_L_GOODS_ID FROM "
                          "T_L_GOODS_SHOP WHERE T_L_SHOP_ID=")
        + QuotedStr(shopId) + QStringLiteral(" AND ISNULL(SHOW,0)=1))) ");
}

bool GoodsHaveShopPri()
{
    // Asks the loaded column dictionary, not the table itself. A dictionary that is missing or not
    // open counts as no SHOPPRI column, and GoodsShopClause then restricts nothing.
    DBPkg *cols = GetDDColPkg(QStringLiteral("T_L_GOODS"));
    platform::MemDataSet *ds = cols ? cols->GetDS() : nullptr;
    if (!ds || !ds->isActive())
        return false;
    const int col = ds->findField(QStringLiteral("COL"));
    for (int row = 0; col >= 0 && row < ds->recordCount(); ++row) {
        if (ds->valueAt(row, col).toString().trimmed().compare(QLatin1String("SHOPPRI"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString QueryGoodsSQL(const GoodsSources &sources, const QueryGoodsArgs &args)
{
    // The member function wins when it exists and a member is given, then the shop function, then
    // the plain view. GoodsRowSQL keeps the same order, so a picked goods is read back from the
    // source that listed it.
    QString sql;
    if (sources.selGoodsAll && !args.clientGoods.isEmpty())
        sql = QStringLiteral("select * from DBO.FUN_VIW_SELGOODS_ALL(") + QuotedStr(args.clientGoods) + QLatin1Char(',')
            + QuotedStr(args.shopId) + QLatin1Char(')');
    else if (sources.selGoods)
        sql = QStringLiteral("select * from DBO.FUN_VIW_SELGOODS(") + QuotedStr(args.shopId) + QLatin1Char(')');
    else
        sql = QStringLiteral("select * from VIW_SELGOODS");
    // The where 1=1 gives the " and" conditions below something to attach to. Trimming only
    // decides whether the input is blank; the search uses the text as typed.
    if (args.input.trimmed().isEmpty()) {
        sql += QStringLiteral(" where 1=1");
    } else {
        const QString t = likeText(args.input);
        sql += QStringLiteral(" where (CODE LIKE '%") + t + QStringLiteral("%' or NAME LIKE '%") + t
            + QStringLiteral("%' OR BARCODE LIKE '%") + t + QStringLiteral("%' or (dbo.FUN_F_GETHZPY(NAME)  like '%")
            + t + QStringLiteral("%'))");
    }
    sql += GoodsShopClause(args.shopId, args.hasShopPri);
    if (args.points)
        sql += QStringLiteral(" and ISNULL(CANJF,0)=1");
    return sql;
}

QString MemberGoodsRowSQL(const QString &clientId, const QString &shopId, const QString &goodsId)
{
    return QStringLiteral("select * from DBO.FUN_VIW_SELGOODS_ALL(")
        + QuotedStr(clientId.isEmpty() ? QStringLiteral("-1") : clientId) + QLatin1Char(',') + QuotedStr(shopId)
        + QStringLiteral(") where ID=") + QuotedStr(goodsId);
}

QString GoodsRowSQL(const GoodsSources &sources, const QString &clientId, const QString &shopId, const QString &goodsId)
{
    if (sources.selGoodsAll && !clientId.isEmpty())
        return MemberGoodsRowSQL(clientId, shopId, goodsId);
    if (sources.selGoods)
        return QStringLiteral("select * from DBO.FUN_VIW_SELGOODS(") + QuotedStr(shopId) + QStringLiteral(") where ID=")
            + QuotedStr(goodsId);
    return QStringLiteral("select * from VIW_SELGOODS where ID=") + QuotedStr(goodsId);
}

QString GoodsSearchSQL(const QString &text, const QString &shopClause)
{
    const QString t = likeText(text);
    // The alternatives are bracketed so that the shop clause restricts every one of them,
    // not only the last.
    return QStringLiteral("select ID from T_L_GOODS where ([CODE] like '%") + t + QStringLiteral("%' or [NAME] like '%")
        + t + QStringLiteral("%' or [BARCODE] like '%") + t + QStringLiteral("%' or (dbo.FUN_F_GETHZPY(NAME) like '%")
        + t + QStringLiteral("%'))") + shopClause;
}

GoodsPrice ReadGoodsPrice(DBPkg *row)
{
    GoodsPrice p;
    platform::MemDataSet *ds = row->GetDS();
    // A source may lack the member price columns. Without BTEJIA no member price is in use, and
    // without TEJIA it reads as 0.
    const auto has = [ds](const char *name) { return ds->findField(QString::fromLatin1(name)) >= 0; };
    p.SPRICE = row->GetFloat(QStringLiteral("SPRICE"));
    p.DISCRATE = rateOf(row, QStringLiteral("DISCRATE"));
    p.BTEJIA = has("BTEJIA") && row->GetInt(QStringLiteral("BTEJIA")) == 1;
    p.TEJIA = has("TEJIA") ? row->GetFloat(QStringLiteral("TEJIA")) : 0;
    return p;
}

SaleLineValues PriceNewLine(
    const GoodsPrice &row, double qty, const GoodsSources &sources, bool fromPicker, double clientRate)
{
    SaleLineValues v;
    v.QTY = qty;
    // With SPRICE 100, DISCRATE 0.9, TEJIA 80 in use and 2 units, the line costs 80 each and 160
    // in all. If FUN_VIW_SELGOODS_ALL exists, TEJIA is ignored and the same row gives 100 * 0.9 =
    // 90 each and 180 in all.
    if (row.BTEJIA && !sources.selGoodsAll) {
        v.SCRPRICE = row.TEJIA;
        v.DISCRATE = 1;
    } else {
        v.SCRPRICE = row.SPRICE;
        v.DISCRATE = row.DISCRATE;
        // The larger rate is the smaller discount: a member rate of 0.95 against a row rate of 0.9
        // gives 0.95, while a member rate of 0.8 leaves 0.9.
        if (fromPicker && sources.selGoods && !sources.selGoodsAll)
            v.DISCRATE = std::max(clientRate, row.DISCRATE);
    }
    v.PRICE = v.SCRPRICE * v.DISCRATE;
    v.AMT = v.PRICE * v.QTY;
    return v;
}

std::optional<double> CostClientRate(DBPkg *client, const QString &shopId)
{
    // The queries below run on QryPkg and replace its rows while client is still being read, so
    // client must be another package.
    if (!client || client->IsNull())
        return 1;
    // Only a definite Absent falls through to the member's level. Treating Failed the same way
    // could charge the level's rate where the function would have given another.
    switch (ProbeObject(QryPkg, QStringLiteral("FUN_GETDISCRATE"))) {
    case ProbeResult::Failed:
        return std::nullopt;
    case ProbeResult::Present:
        return GetDiscRate(client->GetStr(QStringLiteral("ID")), shopId);
    case ProbeResult::Absent:
        break;
    }
    const QString level = client->GetDS()->findField(QStringLiteral("T_L_CLIENTLEVEL_ID")) >= 0
        ? client->GetStr(QStringLiteral("T_L_CLIENTLEVEL_ID"))
        : QString();
    if (level.isEmpty())
        return 1;
    // As for the shop's rate: a level rate that could not be read is not "no discount".
    if (!QryPkg->DBSQL(QStringLiteral("select DISCRATE from T_L_CLIENTLEVEL where ID=") + QuotedStr(level), LastErrMsg))
        return std::nullopt;
    // A level ID that matches no row is a known answer and gives 1, unlike the failed select
    // above.
    if (QryPkg->IsNull())
        return 1;
    return rateOf(QryPkg, QStringLiteral("DISCRATE"));
}

namespace {

QString lineText(platform::MemDataSet *lines, int row, const char *field)
{
    // A missing column gives an empty text, which is still written as a quoted value, so the
    // insert keeps its five values.
    const int col = lines->findField(QString::fromLatin1(field));
    return col < 0 ? QString() : lines->valueAt(row, col).toString();
}

QString lineNumber(platform::MemDataSet *lines, int row, const char *field)
{
    const int col = lines->findField(QString::fromLatin1(field));
    return SqlNumberText(col < 0 ? 0 : lines->valueAt(row, col).toDouble());
}

} // namespace

QString RoomGoodsLinesSQL(platform::MemDataSet *lines, const QString &billId)
{
    // The values follow the order of the column list, so a new column needs its value at the same
    // place. Null or empty lines give an empty string, with no statement to run.
    QStringList statements;
    for (int row = 0; lines && row < lines->recordCount(); ++row)
        statements
            << QStringLiteral(
                   "insert into T_L_COSTD_HANGUP(MID, T_L_GOODS_ID, QTY, T_L_YEWUYUAN_ID, T_L_YEWUYUAN_NAME) values(")
                + QStringList {QuotedStr(billId), QuotedStr(lineText(lines, row, "T_L_GOODS_ID")),
                    lineNumber(lines, row, "QTY"), QuotedStr(lineText(lines, row, "T_L_YEWUYUAN_ID")),
                    QuotedStr(lineText(lines, row, "T_L_YEWUYUAN_NAME"))}
                      .join(QLatin1Char(','))
                + QLatin1Char(')');
    return statements.join(QLatin1Char(' '));
}
