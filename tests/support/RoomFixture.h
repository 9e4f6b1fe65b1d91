#pragma once

#include "platform/FieldValue.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/SaleFixture.h"
#include "tests/support/SqlDouble.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the room board and its bill windows read from the database, served by the SQL double:
// the room procedures in the catalogue (with the sale's goods procedure), the five rooms of
// shop S1, the two bills in use and the columns of their page, the goods bill parked on A2, the
// timed bill running on V2 and the free rooms a bill can move to. The procedures that write
// answer success.
namespace RoomFixture {

using platform::FieldType;
using platform::Value;

inline const QList<platform::FieldDef> RoomFields {{"ID", FieldType::String}, {"NAME", FieldType::WideString},
    {"T_L_AREA_NAME", FieldType::WideString}, {"STATUS", FieldType::WideString}, {"REMARK", FieldType::WideString},
    {"T_L_CLIENT_NAME", FieldType::WideString}, {"COSTTYPE", FieldType::WideString}, {"LINKID", FieldType::String},
    {"T_L_CLIENT_ID", FieldType::String}};

// The rooms of the shop: one free, one per bill type and one whose bill type the board
// does not know.
inline const QList<QList<Value>> Rooms {
    {"R1", "A1", QStringLiteral("大厅"), QStringLiteral("开单"), QStringLiteral("靠窗四人桌"), "", "", "", ""},
    {"R2", "A2", QStringLiteral("大厅"), QStringLiteral("使用中"), QStringLiteral("生日聚会，需要蛋糕刀和蜡烛"),
        QStringLiteral("张三"), QStringLiteral("商品消费"), "L2", "C1"},
    {"R3", "V1", QStringLiteral("包厢"), QStringLiteral("使用中"), "", QStringLiteral("张三"),
        QStringLiteral("计次消费"), "L3", "C1"},
    {"R4", "V2", QStringLiteral("包厢"), QStringLiteral("使用中"), "", QStringLiteral("张三"),
        QStringLiteral("计时消费"), "L4", "C1"},
    {"R5", "V3", QStringLiteral("包厢"), QStringLiteral("使用中"), "", QStringLiteral("张三"), "", "L5", "C1"},
};

// The board's rooms as PRO_USR_GET_T_L_ROOM_ONLINE answers them.
inline void AnswerRooms(SqlDouble &sql, const QList<QList<Value>> &rows)
{
    sql.onPattern(QStringLiteral("^exec PRO_USR_GET_T_L_ROOM_ONLINE")).rows(RoomFields, rows);
}

// The result row a writing room procedure answers.
inline void AnswerResult(SqlDouble &sql, const char *procedure, int code, const char *message)
{
    sql.onPattern(QStringLiteral("^exec ") + QLatin1String(procedure) + QLatin1Char(' '))
        .rows({{"ERRCODE", FieldType::Integer}, {"ERRMSG", FieldType::WideString}, {"CONTROL", FieldType::String}},
            {{code, QString::fromUtf8(message), ""}});
}

inline void Load(SqlDouble &sql)
{
    struct Proc
    {
        const char *name;
        QStringList params;
    };
    const QList<Proc> procs {
        {"PRO_USR_GET_T_L_ROOM_ONLINE", {}},
        {"PRO_USR_GET_T_L_ROOM_INUSE", {}},
        {"PRO_USR_ROOM_GOODSCOST",
            {"@ID", "@T_L_CLIENT_ID", "@REMARK", "@RoomID", "@LINKID", "@T_L_YEWUYUAN_ID", "@T_L_YEWUYUAN_NAME",
                "@SQL"}},
        {"PRO_SAVECOSTGOODSAMT_ROOM",
            {"@GUID", "@T_L_CLIENT_ID", "@T_L_SHOP_ID", "@CREATEUSER", "@T_L_YEWUYUAN_ID", "@SQL", "@AMT", "@REMARK",
                "@ACTUALAMT", "@CASHCOST", "@ROOMID"}},
        {"PRO_USR_ROOM_JSCOST", {"@ID", "@T_L_CLIENT_ID", "@T_L_GOODS_JS_ID", "@ROOMID"}},
        {"PRO_SAVECOSTJS_ROOM",
            {"@T_L_COST_JS_ID", "@T_L_CLIENT_ID", "@T_L_SHOP_ID", "@CREATEUSER", "@AMT", "@ACTUALAMT", "@CASHCOST"}},
        {"PRO_USR_ROOM_DELETE", {"@RoomID"}},
        {"PRO_USR_GET_T_L_AREA_USEFUL", {}},
        {"PRO_USR_GET_T_L_ROOM_USEFUL", {"@AreaID", "@RoomID"}},
        {"PRO_USR_ROOM_CHANGEROOM", {"@OLDID", "@NEWID"}},
        {"PRO_GET_T_L_RESERVER_LIST", {"@BEGINDATE", "@ENDDATE", "@STATE", "@MOBILE"}},
    };
    QList<QList<Value>> catalogue {{SaleFixture::GoodsProc, "P", ""}};
    for (const Proc &p : procs) {
        catalogue.append({QString::fromLatin1(p.name), "P", ""});
        QList<QList<Value>> info;
        for (const QString &param : p.params)
            info.append({param,
                param.endsWith(QLatin1String("AMT")) || param.endsWith(QLatin1String("COST"))
                    ? QStringLiteral("decimal")
                    : QStringLiteral("nvarchar")});
        sql.on(QStringLiteral("EXEC PRO_SYS_GetProcInfo '%1'").arg(QLatin1String(p.name)))
            .rows({{"参数名", FieldType::WideString}, {"参数类型", FieldType::String}}, info);
    }
    sql.on(QStringLiteral("select * from VIW_TBL_SYS_SQL"))
        .rows({{"CODE", FieldType::String}, {"SQLTYPE", FieldType::String}, {"TVPF", FieldType::String}}, catalogue);
    sql.on(QStringLiteral("select 1 from [sysobjects] where name='T_L_ROOM'"))
        .rows({{"COLUMN1", FieldType::Integer}}, {{1}});
    for (const char *p : {"PRO_USR_ROOM_GOODSCOST", "PRO_SAVECOSTGOODSAMT_ROOM", "PRO_USR_ROOM_JSCOST",
             "PRO_SAVECOSTJS_ROOM", "PRO_USR_ROOM_DELETE", "PRO_USR_ROOM_CHANGEROOM"})
        AnswerResult(sql, p, 0, "");

    AnswerRooms(sql, Rooms);
    // The open bills page: the bills in use by area and room.
    DictionaryFixture::answerModule(
        sql, QStringLiteral("T_L_ROOM_IN_USE"), {{"T_L_AREA_NAME", "区域"}, {"NAME", "房台"}});
    sql.onPattern(QStringLiteral("^exec PRO_USR_GET_T_L_ROOM_INUSE"))
        .rows({{"ID", FieldType::String}, {"NAME", FieldType::WideString}, {"T_L_AREA_NAME", FieldType::WideString},
                  {"LINKID", FieldType::String}, {"T_L_CLIENT_ID", FieldType::String}},
            {{"R2", "A2", QStringLiteral("大厅"), "L2", "C1"}, {"R4", "V2", QStringLiteral("包厢"), "L4", "C1"}});
    // The goods bill parked on A2: two goods at the prices they were served at.
    sql.on(QStringLiteral("select * from T_L_COST_HANGUP where ID='L2'"))
        .rows({{"ID", FieldType::String}, {"T_L_CLIENT_ID", FieldType::String}, {"T_L_YEWUYUAN_ID", FieldType::String},
                  {"T_L_YEWUYUAN_NAME", FieldType::WideString}, {"REMARK", FieldType::WideString}},
            {{"L2", "C1", "Y1", QStringLiteral("李四"), QStringLiteral("生日")}});
    sql.on(QStringLiteral("select * from T_L_COSTD_HANGUP where MID='L2'"))
        .rows({{"MID", FieldType::String}, {"T_L_GOODS_ID", FieldType::String}, {"QTY", FieldType::Float},
                  {"SCRPRICE", FieldType::Float}, {"DISCRATE", FieldType::Float}, {"PRICE", FieldType::Float},
                  {"AMT", FieldType::Float}, {"T_L_YEWUYUAN_ID", FieldType::String},
                  {"T_L_YEWUYUAN_NAME", FieldType::WideString}},
            {{"L2", "G1", 2.0, 3.0, 1.0, 3.0, 6.0, "", ""}, {"L2", "G2", 1.0, 30.0, 0.8, 24.0, 24.0, "", ""}});
    // The timed bill on V2: an hour of billiards since 8:00, 30 yuan so far.
    sql.on(QStringLiteral("select * from VIW_T_L_COST_JS_NOW_ROOM where ID='L4'"))
        .rows({{"ID", FieldType::String}, {"T_L_CLIENT_ID", FieldType::String}, {"CODE", FieldType::String},
                  {"NAME", FieldType::WideString}, {"T_L_GOODS_JS_NAME", FieldType::WideString},
                  {"BEGINDATE", FieldType::DateTime}, {"TIMELENGTH", FieldType::Integer},
                  {"CHAOSHI", FieldType::Integer}, {"COST", FieldType::Float}, {"REMARK", FieldType::WideString}},
            {{"L4", "C1", "8001", QStringLiteral("张三"), QStringLiteral("台球"),
                QDateTime(QDate(2026, 3, 1), QTime(8, 0)), 60, 0, 30.0, ""}});
    // Where a bill can move: A1 is free in the hall, nothing in the private rooms.
    sql.onPattern(QStringLiteral("^exec PRO_USR_GET_T_L_AREA_USEFUL *$"))
        .rows({{"ID", FieldType::String}, {"NAME", FieldType::WideString}},
            {{"AR1", QStringLiteral("大厅")}, {"AR2", QStringLiteral("包厢")}});
    sql.onPattern(QStringLiteral("^exec PRO_USR_GET_T_L_ROOM_USEFUL  'AR1'"))
        .rows({{"ID", FieldType::String}, {"NAME", FieldType::WideString}}, {{"R1", "A1"}});
    sql.onPattern(QStringLiteral("^exec PRO_USR_GET_T_L_ROOM_USEFUL  'AR2'"))
        .rows({{"ID", FieldType::String}, {"NAME", FieldType::WideString}});
}

} // namespace RoomFixture
