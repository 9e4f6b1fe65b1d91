#pragma once

#include "tests/members/MembersFixture.h"

#include <QRegularExpression>

// The member tests of the count-card screens: probes of optional database objects and
// the statements with their new IDs masked.
class CountCardTest : public MembersTest
{
protected:
    // The database has (or, with present false, lacks) the table, view or procedure.
    void exists(const QString &name, bool present = true)
    {
        auto &rule = session.sql.on(QStringLiteral("select 1 from [sysobjects] where name='") + name + "'");
        if (present)
            rule.rows({{"X", platform::FieldType::Integer}}, {{1}});
        else
            rule.rows({{"X", platform::FieldType::Integer}});
    }
    // The procedure has the parameter (with its "@").
    void parameter(const QString &procedure, const QString &name)
    {
        session.sql
            .on(QStringLiteral("select 1 from [syscolumns] where id=object_id('") + procedure + "') and name='" + name
                + "'")
            .rows({{"X", platform::FieldType::Integer}}, {{1}});
    }
    // Member C1 (card 8001, salesman Y9) in VIW_T_L_CLIENT; the count goods G1 "[01]洗车" with
    // its rule R1 (50 a unit, 10 uses) and G2 "理发" without rules; C1 holds 7 uses of G1.
    void countCardData()
    {
        using platform::FieldType;
        SqlDouble &sql = session.sql;
        sql.on("select * from VIW_T_L_CLIENT where ID='C1'")
            .rows({{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString},
                      {"JF", FieldType::Integer}, {"AMT", FieldType::Float}, {"Password", FieldType::String},
                      {"T_L_YEWUYUAN_ID", FieldType::String}},
                {{"C1", "8001", "王小明", 120, 350.5, "pw1", "Y9"}});
        const QList<platform::FieldDef> goods
            = {{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString}};
        sql.on("select * from VIW_T_L_GOODS_JC where isnull(ISSTOP,0)=0")
            .rows(goods, {{"G1", "01", "洗车"}, {"G2", "", "理发"}});
        const QList<platform::FieldDef> rules = {{"ID", FieldType::String}, {"MID", FieldType::String},
            {"NAME", FieldType::WideString}, {"AMT", FieldType::Float}, {"NUMBER", FieldType::Integer}};
        sql.on("select * from T_L_GOODS_JC_DETAIL where MID='G1'").rows(rules, {{"R1", "G1", "十次", 50.0, 10}});
        sql.on("select * from T_L_GOODS_JC_DETAIL where ID='R1'").rows(rules, {{"R1", "G1", "十次", 50.0, 10}});
        sql.on("select * from T_L_GOODS_JC_DETAIL where MID='G2'").rows(rules);
        sql.on("select * from VIW_T_L_ALL_LAST_JC where T_L_GOODS_JC_ID='G1' and T_L_CLIENT_ID='C1'")
            .rows({{"TIMES", FieldType::Integer}}, {{7}});
    }
    // The catalogue as its editors read it: the count good G1 (rule R1, shop row of S1),
    // the shops S1 to S3 and the package P1 with one line of G1.
    void countGoodsCatalogue()
    {
        using platform::FieldType;
        using platform::Value;
        SqlDouble &sql = session.sql;
        const QList<platform::FieldDef> goods
            = {{"ID", FieldType::String, 36}, {"CODE", FieldType::WideString, 20}, {"NAME", FieldType::WideString, 50},
                {"REMARK", FieldType::WideString, 200}, {"SHOPPRI", FieldType::Integer},
                {"CREATEDATE", FieldType::TimeStamp}, {"CREATEUSER", FieldType::String, 20}};
        sql.on("select * from T_L_GOODS_JC where 1=2").rows(goods);
        sql.on("select * from T_L_GOODS_JC where ID='G1'")
            .rows(goods, {{"G1", "01", "洗车", "", 1, Value::null(), "0007"}});
        sql.columns("T_L_GOODS_JC", {"ID", "CODE", "NAME", "REMARK", "SHOPPRI", "CREATEDATE", "CREATEUSER"});
        const QList<platform::FieldDef> rules = {{"ID", FieldType::String, 36}, {"MID", FieldType::String, 36},
            {"NAME", FieldType::WideString, 50}, {"AMT", FieldType::Float}, {"NUMBER", FieldType::Integer}};
        sql.on("select * from T_L_GOODS_JC_DETAIL where MID='-1'").rows(rules);
        sql.on("select * from T_L_GOODS_JC_DETAIL where MID='G1'").rows(rules, {{"R1", "G1", "十次", 100.0, 10}});
        sql.columns("T_L_GOODS_JC_DETAIL", {"ID", "MID", "NAME", "AMT", "NUMBER"});
        sql.on("select * from T_L_SHOP")
            .rows({{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString}},
                {{"S1", "01", "总店"}, {"S2", "02", "东店"}, {"S3", "03", "西店"}});
        sql.on("select * from T_L_GOODS_JC_SHOP where T_L_GOODS_JC_ID='G1'")
            .rows({{"T_L_SHOP_ID", FieldType::String}, {"SHOW", FieldType::Integer}, {"JF", FieldType::Integer}},
                {{"S1", 1, 5}});
        exists("T_L_GOODS_JC_SHOP");

        const QList<platform::FieldDef> package = {{"ID", FieldType::String, 36}, {"CODE", FieldType::WideString, 20},
            {"NAME", FieldType::WideString, 50}, {"PRICE", FieldType::Float}, {"CREATEDATE", FieldType::TimeStamp},
            {"CREATEUSER", FieldType::String, 20}};
        sql.on("select * from T_L_GOODS_JC_TC where 1=2").rows(package);
        sql.on("select * from T_L_GOODS_JC_TC where ID='P1'")
            .rows(package, {{"P1", "T1", "洗车套餐", 300.0, Value::null(), "0007"}});
        sql.columns("T_L_GOODS_JC_TC", {"ID", "CODE", "NAME", "PRICE", "CREATEDATE", "CREATEUSER"});
        const QList<platform::FieldDef> lines = {{"ID", FieldType::String, 36}, {"MID", FieldType::String, 36},
            {"T_L_GOODS_JC_ID", FieldType::String, 36}, {"TIMES", FieldType::Integer}};
        sql.on("select * from T_L_GOODS_JC_TC_DETAIL where MID='-1'").rows(lines);
        sql.on("select * from T_L_GOODS_JC_TC_DETAIL where MID='P1'").rows(lines, {{"L1", "P1", "G1", 10}});
        sql.columns("T_L_GOODS_JC_TC_DETAIL", {"ID", "MID", "T_L_GOODS_JC_ID", "TIMES"});
    }
    // Every text sent (trimmed) whose start is one of starts, letter case ignored, new IDs as '<ID>'.
    QStringList sentStarting(const QStringList &starts) const
    {
        static const QRegularExpression id(
            QStringLiteral("'[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}'"));
        QStringList out;
        for (const QString &sent : session.sql.plainTexts()) {
            QString t = sent.trimmed();
            for (const QString &s : starts) {
                if (t.startsWith(s, Qt::CaseInsensitive)) {
                    out.append(t.replace(id, QStringLiteral("'<ID>'")));
                    break;
                }
            }
        }
        return out;
    }
};
