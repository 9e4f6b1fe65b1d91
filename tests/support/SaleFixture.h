#pragma once

#include "foundation/AppVar.h"
#include "foundation/Pkg.h"
#include "dictionary/SysSQL.h"
#include "platform/FieldValue.h"
#include "sales/F_Sale.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/SqlDouble.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the sale window reads from the database, served by the SQL double: the line
// module T_L_COSTD (columns, styles and its empty line set), the walk-in customer and
// two members, the goods procedure in the catalogue and three goods priced per member.
namespace SaleFixture {

using platform::FieldType;
using platform::Value;

inline const QString GoodsProc = QStringLiteral("PRO_USR_GET_T_L_GOODSLIST_FOR_SALE");

// The goods procedure as the catalogue composes it (type, keyword, barcode, goods, member),
// as the sale calls it: by keyword or by goods, for a member.
inline QString GoodsCall(const QString &client, const QString &keyword, const QString &goods)
{
    return QStringLiteral("exec %1  '', '%2', '', '%3', '%4'").arg(GoodsProc, keyword, goods, client);
}

inline QList<platform::FieldDef> GoodsFields()
{
    return {{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString},
        {"SPRICE", FieldType::Float}, {"DISCRATE", FieldType::Float}, {"PRICE", FieldType::Float}};
}

// A goods row priced for a member: list price and rate, the price as the database gives it.
inline QList<Value> GoodsRow(const char *id, const char *name, double sprice, double rate)
{
    return {QString::fromLatin1(id), QString::fromLatin1(id), QString::fromUtf8(name), sprice, rate, sprice * rate};
}

inline QList<platform::FieldDef> ClientFields()
{
    return {{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString},
        {"JF", FieldType::Float}, {"AMT", FieldType::Float}, {"Password", FieldType::String},
        {"T_L_CLIENTLEVEL_NAME", FieldType::WideString}, {"MOBILE", FieldType::String}};
}

inline void AnswerClient(SqlDouble &sql, const QString &id, const QList<Value> &row)
{
    for (const char *form : {"select * from VIW_T_L_CLIENT with (nolock) where ID='%1'",
             "select * from VIW_T_L_CLIENT WITH (NOLOCK) where ID='%1'", "select * from VIW_T_L_CLIENT where ID='%1'"})
        sql.on(QString::fromLatin1(form).arg(id)).rows(ClientFields(), {row});
}

inline QList<Value> WalkIn()
{
    return {"-1", "", QStringLiteral("散客"), 0.0, 0.0, "", "", ""};
}
inline QList<Value> Member()
{
    return {"C1", "8001", QStringLiteral("张三"), 120.0, 500.0, "", QStringLiteral("金卡"), "13900000001"};
}

// lineSalesman: the line set has T_L_YEWUYUAN_ID and T_L_YEWUYUAN_NAME.
inline void Load(SqlDouble &sql, bool lineSalesman = true)
{
    DictionaryFixture::load(sql);

    // The line module: goods shown by name, the five values editable by the rule.
    QList<platform::FieldDef> colFields;
    for (const char *name :
        {"ID", "MOD", "COL", "LBL", "TYPE", "FKMOD", "FKKEYFIELD", "KIND", "DEFVAL", "P1", "P3", "HINT"})
        colFields.append({name, FieldType::WideString});
    for (const char *name :
        {"SEQ", "ISSYS", "HIDE", "READONLY", "ISNOTNULL", "ISNOTREPEAT", "ISCMB", "SUMTYPE", "FINDFIELD", "ISPK"})
        colFields.append({name, FieldType::Integer});
    struct Col
    {
        const char *col, *lbl, *type, *fk;
        int isSys, sum;
    };
    const Col cols[] = {{"ID", "编号", "STR(36)", "", 1, 0}, {"T_L_GOODS_ID", "商品", "STR(36)", "T_L_GOODS", 0, 0},
        {"SCRPRICE", "原价", "FLOAT", "", 0, 0}, {"DISCRATE", "折扣", "FLOAT", "", 0, 0},
        {"QTY", "数量", "FLOAT", "", 0, 1}, {"PRICE", "单价", "FLOAT", "", 0, 0}, {"AMT", "金额", "FLOAT", "", 0, 1},
        {"T_L_YEWUYUAN_NAME", "业务员", "STR(50)", "", 0, 0}};
    QList<QList<Value>> colRows, styleRows;
    int seq = 0;
    for (const Col &c : cols) {
        ++seq;
        colRows.append({QStringLiteral("T_L_COSTD_") + QLatin1String(c.col), "T_L_COSTD", c.col, c.lbl, c.type, c.fk,
            "", "", "", "", "", "", seq, c.isSys, 0, 0, 0, 0, 0, c.sum, 0, seq == 1 ? 1 : 0});
        if (!c.isSys)
            styleRows.append({QStringLiteral("S%1").arg(seq), "T_L_COSTD",
                QString::fromLatin1(c.col) == QLatin1String("T_L_GOODS_ID")
                    ? QStringLiteral("T_L_GOODS_ID_T_L_GOODS_NAME")
                    : QString::fromLatin1(c.col),
                c.lbl, 110, 0, seq, 0, 0});
    }
    sql.on(DictionaryFixture::ColumnsSQL(QStringLiteral("T_L_COSTD"))).rows(colFields, colRows);
    sql.on(DictionaryFixture::StyleSQL(QStringLiteral("T_L_COSTD")))
        .rows({{"ID", FieldType::WideString}, {"MOD", FieldType::WideString}, {"COL", FieldType::WideString},
                  {"LBL", FieldType::WideString}, {"WIDTH", FieldType::Integer}, {"HIDE", FieldType::Integer},
                  {"SEQ", FieldType::Integer}, {"FIX", FieldType::Integer}, {"FINDFIELD", FieldType::Integer}},
            styleRows);
    sql.on(DictionaryFixture::LookupRowsSQL(QStringLiteral("T_L_GOODS")))
        .rows({{"ID", FieldType::WideString}, {"CODE", FieldType::WideString}, {"NAME", FieldType::WideString},
                  {"PRICE", FieldType::Float}},
            {{"G1", "G1", QStringLiteral("可乐"), 3.0}, {"G2", "G2", QStringLiteral("洗车"), 30.0},
                {"G3", "G3", QStringLiteral("毛巾"), 12.0}});

    QList<platform::FieldDef> lineFields {{"ID", FieldType::String}, {"MID", FieldType::String},
        {"T_L_GOODS_ID", FieldType::String}, {"SCRPRICE", FieldType::Float}, {"DISCRATE", FieldType::Float},
        {"QTY", FieldType::Float}, {"PRICE", FieldType::Float}, {"AMT", FieldType::Float}};
    if (lineSalesman)
        lineFields << platform::FieldDef {"T_L_YEWUYUAN_ID", FieldType::String}
                   << platform::FieldDef {"T_L_YEWUYUAN_NAME", FieldType::WideString};
    sql.on(QStringLiteral("select * from T_L_COSTD WITH (NOLOCK) where 1=2")).rows(lineFields);

    AnswerClient(sql, QStringLiteral("-1"), WalkIn());
    AnswerClient(sql, QStringLiteral("C1"), Member());

    // The goods procedure in the catalogue, with its parameters.
    sql.on(QStringLiteral("select * from VIW_TBL_SYS_SQL"))
        .rows({{"CODE", FieldType::String}, {"SQLTYPE", FieldType::String}, {"TVPF", FieldType::String}},
            {{GoodsProc, "P", ""}});
    sql.on(QStringLiteral("EXEC PRO_SYS_GetProcInfo '") + GoodsProc + QLatin1Char('\''))
        .rows({{"参数名", FieldType::WideString}, {"参数类型", FieldType::String}},
            {{"@T_L_GOODSTYPE_ID", "nvarchar"}, {"@KEYWORD", "nvarchar"}, {"@BARCODE", "nvarchar"},
                {"@T_L_GOODS_ID", "nvarchar"}, {"@T_L_CLIENT_ID", "nvarchar"}});
    // The picker searches without a member; its chosen set opens empty with the same columns.
    QList<platform::FieldDef> pickFields = GoodsFields();
    pickFields.append({"QTY", FieldType::Float});
    sql.on(GoodsCall(QString(), QString(), QString())).rows(pickFields, {GoodsRow("G2", "洗车", 30, 1) << 0.0});
    sql.on(GoodsCall(QString(), QString(), QStringLiteral("xxxx"))).rows(pickFields);

    // List prices for the walk-in customer, 10 % off for the member.
    for (const auto &[client, rate] : {std::pair {"-1", 1.0}, std::pair {"C1", 0.9}}) {
        const QString c = QString::fromLatin1(client);
        sql.on(GoodsCall(c, QStringLiteral("G1"), QString())).rows(GoodsFields(), {GoodsRow("G1", "可乐", 3, rate)});
        sql.on(GoodsCall(c, QStringLiteral("G2"), QString())).rows(GoodsFields(), {GoodsRow("G2", "洗车", 30, rate)});
        sql.on(GoodsCall(c, QString(), QStringLiteral("G1"))).rows(GoodsFields(), {GoodsRow("G1", "可乐", 3, rate)});
        sql.on(GoodsCall(c, QString(), QStringLiteral("G2"))).rows(GoodsFields(), {GoodsRow("G2", "洗车", 30, rate)});
        sql.on(GoodsCall(c, QString(), QStringLiteral("G3"))).rows(GoodsFields(), {GoodsRow("G3", "毛巾", 12, rate)});
        sql.on(GoodsCall(c, QStringLiteral("毛"), QString()))
            .rows(GoodsFields(), {GoodsRow("G2", "洗车毛巾", 30, rate), GoodsRow("G3", "毛巾", 12, rate)});
    }
    sql.onPattern(QStringLiteral("^EXEC PRO_CHECKCARDID ")).rows({{"MSG", FieldType::WideString}}, {{""}});
}

// The signed-in shop and the catalogue, once the shared objects exist.
inline void Prepare()
{
    DictionaryFixture::setDictionaryNames(AppInfo);
    AppInfo->Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("S1"));
    AppInfo->Insert(QStringLiteral("T_L_SHOP_NAME"), QStringLiteral("总店"));
    QString error;
    LoadSysSQLCatalog(error);
}

} // namespace SaleFixture
