#pragma once

#include "members/BalanceChangeText.h"
#include "members/JFDHText.h"
#include "sales/F_CostJC.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/members/MemberRows.h"
#include "tests/support/RoomFixture.h"
#include "tests/support/RunTimeReport.h"
#include "tests/support/SaleFixture.h"
#include "tests/support/SqlDouble.h"

// What the account database holds for the counter windows (the sale, the goods, quick and
// count consumption, the stored-value and count charges, the room bills): the sale's
// fixture, member C1 (card 8001) on the member panel, goods G1 and count good J1 (ten
// uses of C1, one parked on room V1), the receipts' templates and the room procedures.
namespace CounterFixture {

using platform::FieldType;

// The print views whose receipts the windows read.
inline const char *const ReceiptViews[] {
    "VIW_PRINT_GOODSCOST", "VIW_PRINT_FASTCOST", "VIW_PRINT_CHARGE", "VIW_PRINT_CHARGEJC", "VIW_PRINT_JCCOST"};

// C1 holds ten uses of count good J1; the count bill parked on V1 takes one.
inline void CountConsumption(SqlDouble &sql)
{
    sql.on(CostJCGoodsSql(QStringLiteral("C1"), true))
        .rows({{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString}},
            {{"J1", "01", "洗车"}});
    const QList<platform::FieldDef> balance {{"TIMES", FieldType::LargeInt}, {"ENDDATE", FieldType::TimeStamp}};
    sql.on(QStringLiteral("select * from VIW_T_L_JC_LAST_USE where T_L_GOODS_JC_ID='J1' and T_L_CLIENT_ID='C1'"))
        .rows(balance, {{10, platform::Value::null()}});
    sql.on(QStringLiteral("select * from VIW_T_L_JC_LAST_USE WHERE T_L_CLIENT_ID='C1' AND T_L_GOODS_JC_ID='J1'"))
        .rows(balance, {{10, platform::Value::null()}});
    sql.on(QStringLiteral("select * from T_L_COST_JC_HANGUP where ID='L3'"))
        .rows(
            {{"REMARK", FieldType::WideString}, {"TIMES", FieldType::Integer}, {"T_L_GOODS_JC_ID", FieldType::String}},
            {{"", 1, "J1"}});
}

// The room procedures in the catalogue, the count bill's two with the goods bill's.
inline void Rooms(SqlDouble &sql)
{
    RoomFixture::Load(sql);
    const QList<std::pair<const char *, QStringList>> count {
        {"PRO_USR_ROOM_JCCOST",
            {"@ID", "@T_L_CLIENT_ID", "@REMARK", "@RoomID", "@LINKID", "@T_L_GOODS_JC_ID", "@TIMES"}},
        {"PRO_SAVECOSTJC_ROOM",
            {"@GUID", "@T_L_CLIENT_ID", "@T_L_SHOP_ID", "@CREATEUSER", "@T_L_YEWUYUAN_ID", "@T_L_GOODS_JC_ID", "@TIMES",
                "@REMARK", "@ROOMID"}},
    };
    // The goods deposit and take-out (listing the goods offered by the sale's goods procedure):
    // the member's goods listed, the movement recorded; the room board.
    const QStringList movement {"@GUID", "@T_L_CLIENT_ID", "@T_L_GOODS_STR", "@REMARK", "@QTYSTR"};
    const QList<std::pair<const char *, QStringList>> goods {
        {"PRO_USR_GET_T_L_GOODS_OUT_SUM", {"@T_L_GOODSTYPE_ID", "@KEYWORD", "@T_L_CLIENT_ID"}},
        {"PRO_USR_MAKE_GOODS_IN", movement}, {"PRO_USR_MAKE_GOODS_OUT", movement},
        // The room board and its timed opening.
        {"PRO_USR_GET_T_L_ROOM_ONLINE", {}}, {"PRO_USR_GET_T_L_ROOM_INUSE", {}},
        {"PRO_USR_ROOM_JSCOST", {"@ID", "@T_L_CLIENT_ID", "@T_L_GOODS_JS_ID", "@ROOMID"}},
        {"PRO_SAVECOSTJS_ROOM",
            {"@T_L_COST_JS_ID", "@T_L_CLIENT_ID", "@T_L_SHOP_ID", "@CREATEUSER", "@AMT", "@ACTUALAMT", "@CASHCOST",
                "@TRADENO", "@ALIPAYCOST", "@WXPAYCOST"}}};
    QList<QList<platform::Value>> catalogue {
        {SaleFixture::GoodsProc, "P", ""}, {"PRO_USR_ROOM_GOODSCOST", "P", ""}, {"PRO_SAVECOSTGOODSAMT_ROOM", "P", ""}};
    for (const auto &[name, params] : count + goods) {
        catalogue.append({QString::fromLatin1(name), "P", ""});
        QList<QList<platform::Value>> info;
        for (const QString &param : params)
            info.append({param,
                param == QLatin1String("@TIMES") ? QStringLiteral("int")
                    : param.endsWith(QLatin1String("AMT")) || param.endsWith(QLatin1String("COST"))
                    ? QStringLiteral("decimal")
                    : QStringLiteral("nvarchar")});
        sql.on(QStringLiteral("EXEC PRO_SYS_GetProcInfo '%1'").arg(QLatin1String(name)))
            .rows({{"参数名", FieldType::WideString}, {"参数类型", FieldType::String}}, info);
        if (!QByteArray(name).startsWith("PRO_USR_GET_"))
            RoomFixture::AnswerResult(sql, name, 0, "");
    }
    sql.on(QStringLiteral("select * from VIW_TBL_SYS_SQL"))
        .rows({{"CODE", FieldType::String}, {"SQLTYPE", FieldType::String}, {"TVPF", FieldType::String}}, catalogue);
}

// The timed board: one visit of member C1, 30 yuan at 10:00; each later reading of the
// board lists the next visit (V<first>, V<first + 1>, ... for the readings given, then V0),
// so a visit the board was reloaded after is never offered again.
inline void TimedBoard(SqlDouble &sql, int readings = 1, int first = 1)
{
    const QDateTime at(QDate(2026, 3, 1), QTime(10, 0));
    // The rule added last answers first: V0 for good, then each visit once, the first last.
    for (int n = 0; n <= readings; ++n) {
        const int visit = n == 0 ? 0 : first + readings - n;
        SqlDouble::Rule &board
            = sql.on(QStringLiteral("select * from VIW_T_L_COST_JS_NOW where T_L_SHOP_ID='S1' order by BEGINDATE"))
                  .rows({{"ID", FieldType::String}, {"T_L_CLIENT_ID", FieldType::String}, {"CARDNO", FieldType::String},
                            {"BEGINDATE", FieldType::DateTime}, {"NOWDATE", FieldType::DateTime},
                            {"COST", FieldType::Float}},
                      {{QStringLiteral("V%1").arg(visit), "C1", "A01", at.addSecs(-3600), at, 30.0}});
        if (visit > 0)
            board.times(1);
    }
}

// The goods offered for deposit and in C1's keeping, the chosen list's columns; the handover's
// first shift counted at 18:00; the timed board and C1's account there.
inline void Services(SqlDouble &sql)
{
    TimedBoard(sql);
    sql.on(QStringLiteral("select * from T_L_CLIENT where ID='C1'"))
        .rows({{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString},
                  {"JF", FieldType::Float}, {"AMT", FieldType::Float}, {"Password", FieldType::String}},
            {{"C1", "8001", QStringLiteral("王小明"), 120.0, 350.5, ""}});
    // The check-in names its kept visit by the member's card.
    sql.on(QStringLiteral("select CODE from T_L_CLIENT where ID='C1'")).rows({{"CODE", FieldType::String}}, {{"8001"}});
    sql.on(QStringLiteral("select 1 from [syscolumns] where id=object_id('PRO_SAVECOSTJS') and name='@TRADENO'"))
        .rows({{"X", FieldType::Integer}}, {{1}});
    const QList<platform::FieldDef> goods {{"ID", FieldType::String}, {"CODE", FieldType::String},
        {"NAME", FieldType::WideString}, {"QTY", FieldType::Float}};
    sql.onPattern(QStringLiteral("^exec PRO_USR_GET_T_L_GOODSLIST_FOR_SALE"))
        .rows(goods, {{"G1", "001", QStringLiteral("可乐"), 0.0}});
    sql.onPattern(QStringLiteral("^exec PRO_USR_GET_T_L_GOODS_OUT_SUM")).rows(goods, {{"G1", "001", "可乐", 4.0}});
    sql.onPattern(QStringLiteral("'xxxx'")).rows(goods);
    sql.on(QStringLiteral("select getdate()"))
        .rows({{"COLUMN1", FieldType::DateTime}}, {{QDateTime(QDate(2026, 3, 1), QTime(18, 0))}});
    sql.onPattern(QStringLiteral("^exec PRO_GETCALCSUM ")).rows({{"COSTIN", FieldType::Float}}, {{320.5}});
}

// What the counter windows read, whichever peer carries it.
inline void Load(SqlDouble &sql)
{
    SaleFixture::Load(sql);
    MemberRow().script(sql);
    MemberRow::scriptLabels(sql);
    sql.on(QStringLiteral("select * from T_L_COSTD where 1=2"))
        .rows({{"ID", FieldType::String}, {"MID", FieldType::String}, {"T_L_GOODS_ID", FieldType::String},
            {"SCRPRICE", FieldType::Float}, {"DISCRATE", FieldType::Float}, {"QTY", FieldType::Float},
            {"PRICE", FieldType::Float}, {"AMT", FieldType::Float}});
    sql.on(QStringLiteral("select ID from T_L_GOODS where ([CODE] like '%G1%' or [NAME] like '%G1%' or [BARCODE] "
                          "like '%G1%' or (dbo.FUN_F_GETHZPY(NAME) like '%G1%'))"))
        .rows({{"ID", FieldType::String}}, {{"G1"}});
    sql.on(QStringLiteral("select * from VIW_SELGOODS where ID='G1'"))
        .rows({{"ID", FieldType::String}, {"SPRICE", FieldType::Float}, {"DISCRATE", FieldType::Float}},
            {{"G1", 10.0, 0.85}});
    const QList<platform::FieldDef> rules = {{"ID", FieldType::String}, {"MID", FieldType::String},
        {"NAME", FieldType::WideString}, {"AMT", FieldType::Float}, {"NUMBER", FieldType::Integer}};
    sql.on(QStringLiteral("select * from VIW_T_L_GOODS_JC where isnull(ISSTOP,0)=0"))
        .rows({{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString}},
            {{"J1", "01", "洗车"}});
    sql.on(QStringLiteral("select * from T_L_GOODS_JC_DETAIL where MID='J1'"))
        .rows(rules, {{"R1", "J1", "十次", 50.0, 10}});
    sql.on(QStringLiteral("select * from T_L_GOODS_JC_DETAIL where ID='R1'"))
        .rows(rules, {{"R1", "J1", "十次", 50.0, 10}});
    RunTimeTemplate receipt;
    receipt.line("表头", {"M:ID"});
    for (const char *view : ReceiptViews)
        sql.on(QStringLiteral("select * from T_F_PRINT where BDEFAULT=1 and MOD='%1'").arg(QLatin1String(view)))
            .rows({{"MOD", FieldType::String}, {"BDEFAULT", FieldType::Integer}, {"data", FieldType::Blob}},
                {{QString::fromLatin1(view), 1, receipt.bytes()}});
    sql.onPattern(QStringLiteral("FUN_T_L_WEIXIN_MSG"))
        .rows({{"ADDRESS", FieldType::String}, {"TYPE", FieldType::String}}, {{"http://127.0.0.1:9/", "X"}});
    // The goods consumption suspends into the sale's tables.
    sql.on(QStringLiteral("select 1 from [sysobjects] where name='T_L_HANGUP_NEW'"))
        .rows({{"COLUMN1", FieldType::Integer}}, {{1}});
    CountConsumption(sql);
    Rooms(sql);
}

// The member account windows beyond the member: C1 found by card 8001, transfer target C2
// (8002), count good J1 (five uses of C1), package P1, goods G1 for 40 points (code
// 690001), the receipt's template and the notice's address.
inline void MemberAccounts(SqlDouble &sql)
{
    sql.on(QStringLiteral("select * from VIW_T_L_CLIENT where CODE='8001'"))
        .rows({{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString}},
            {{"C1", "8001", "王小明"}});
    sql.onPattern(QStringLiteral("^EXEC PRO_CHECKCARDID ")).rows({{"MSG", FieldType::WideString}}, {{""}});
    sql.on(TransferTargetSql(QStringLiteral("8002")))
        .rows({{"ID", FieldType::String}, {"NAME", FieldType::WideString}}, {{"C2", "李四"}});
    const QList<platform::FieldDef> codeName {
        {"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString}};
    sql.on(QStringLiteral("select * from T_L_GOODS_JC where isnull(ISSTOP,0)=0"))
        .rows(codeName, {{"J1", "01", "洗车"}});
    sql.on(JCLastSql(QStringLiteral("C1"), QStringLiteral("J1"))).rows({{"TIMES", FieldType::Integer}}, {{5}});
    sql.on(QStringLiteral("select * from T_L_GOODS_JC_TC "))
        .rows({{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString},
                  {"PRICE", FieldType::Float}},
            {{"P1", "01", "洗车套餐", 300.0}});
    sql.on(QStringLiteral("select * from T_L_GOODS_JC_TC where ID='P1'"))
        .rows({{"ID", FieldType::String}, {"PRICE", FieldType::Float}}, {{"P1", 300.0}});
    const QString mod = QStringLiteral("T_L_COSTJFD");
    sql.on(DictionaryFixture::ColumnsSQL(mod))
        .rows({{"MOD", FieldType::WideString}, {"COL", FieldType::WideString}, {"LBL", FieldType::WideString},
                  {"TYPE", FieldType::WideString}},
            {{mod, "T_L_GOODS_ID", "商品", "STR(36)"}, {mod, "DHJF", "兑换积分", "INT"}, {mod, "QTY", "数量", "INT"},
                {mod, "JF", "积分小计", "INT"}});
    sql.on(QStringLiteral("select * from T_L_COSTJFD where 1=2"))
        .rows({{"ID", FieldType::String}, {"MID", FieldType::String}, {"T_L_GOODS_ID", FieldType::String},
            {"DHJF", FieldType::Integer}, {"QTY", FieldType::Integer}, {"JF", FieldType::Integer}});
    sql.on(JFDHGoodsSearchSql(QStringLiteral("690001"))).rows({{"ID", FieldType::String}}, {{"G1"}});
    sql.on(JFDHGoodsRowSql(QStringLiteral("G1")))
        .rows({{"ID", FieldType::String}, {"DHJF", FieldType::Integer}}, {{"G1", 40}});
    // The receipt's template (the bill's ID in its head) and the notice's address.
    RunTimeTemplate receipt;
    receipt.line("表头", {"M:ID"});
    sql.onPattern(QStringLiteral("^select \\* from T_F_PRINT where BDEFAULT=1"))
        .rows({{"MOD", FieldType::String, 40}, {"BDEFAULT", FieldType::Integer, 0}, {"data", FieldType::Blob, 0}},
            {{"X", 1, receipt.bytes()}});
    sql.onPattern(QStringLiteral("FUN_T_L_WEIXIN_MSG"))
        .rows({{"ADDRESS", FieldType::String}, {"TYPE", FieldType::String}}, {{"http://127.0.0.1:9/", "X"}});
}

} // namespace CounterFixture
