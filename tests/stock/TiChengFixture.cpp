/*
 * Answers the statements behind the commission template forms with canned rows on an SqlDouble, so
 * the tests need no database. load registers four groups in turn: the dictionary's module table,
 * the columns and styles of the rule modules, the template, rule and settings rows, and the goods
 * lists. The Rules array is shared by the module definitions and the rule rows, which keeps the
 * item column of table n the same in both. RulesSQL and ChargeProbeSQL build statement texts for
 * the fixture and the tests alike, so an answer registered here and a text expected there cannot
 * drift apart.
 */
#include "tests/stock/TiChengFixture.h"

#include "foundation/SqlText.h"
#include "tests/stock/StockTestBase.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/SqlDouble.h"

using platform::FieldDef;
using platform::FieldType;
using platform::Value;

namespace {

FieldDef F(const char *name)
{
    return {QLatin1String(name), FieldType::Float, 0};
}

// One entry describes the item column of a rule table: the stored ID field, the dictionary module
// that ID points to, and the caption shown for it.
struct RuleTable
{
    const char *itemField;
    const char *itemModule;
    const char *itemLabel;
};

// Entry n - 1 belongs to T_L_TICHENG_n, so the order counts. Tables 1 to 3 hold goods, 4 count
// goods and 5 timed items.
const RuleTable Rules[] = {{"T_L_GOODS_ID", "T_L_GOODS", "商品"}, {"T_L_GOODS_ID", "T_L_GOODS", "商品"},
    {"T_L_GOODS_ID", "T_L_GOODS", "商品"}, {"T_L_GOODS_JC_ID", "T_L_GOODS_JC", "计次商品"},
    {"T_L_GOODS_JS_ID", "T_L_GOODS_JS", "计时项目"}};

void tiChengModuleTable(SqlDouble &sql)
{
    // MOD, LBL, VIW, EDITFORM, ORDERBY, BASE, TREEMOD, TREEMODFIELD, CHILD, OPELIST1, OPELIST2, RPTSQL, PRINTMOD,
    // FINDVIEW, PROPERTY, ISTREE, SEQ, ISSYS, ISNOTINSERT, ISNOTEDIT
    auto row = [](const char *mod, const char *lbl, const char *viw, const char *orderBy, const char *ope = "") {
        // Values are matched to the columns above by position: ope is the tenth, OPELIST1, and the
        // five trailing zeros run from ISTREE to ISNOTEDIT.
        return QList<Value> {mod, lbl, viw, "", orderBy, "", "", "", "", ope, "", "", "", "", "", 0, 0, 0, 0, 0};
    };
    QList<QList<Value>> rows = {row("T_L_GOODS", "商品档案", "VIW_T_L_GOODS", "order by CODE"),
        row("T_L_GOODSTYPE", "商品类别", "", "order by CODE"), row("T_L_SHOP", "门店", "", "order by CODE"),
        row("T_L_EMPLOY", "员工", "", "order by CODE"), row("T_L_GOODS_JC", "计次商品", "", "order by CODE"),
        row("T_L_GOODS_JS", "计时项目", "", "order by CODE"),
        row("T_L_TICHENG", "提成模版", "T_L_TICHENG", "order by CODE",
            "Caption=提成设置 Form=TfrmF_SetTiCheng NeedRefresh=0")};
    for (int n = 1; n <= 5; ++n) {
        const QByteArray mod = "T_L_TICHENG_" + QByteArray::number(n);
        rows << row(mod.constData(), "提成规则", "", "");
    }
    sql.on(QStringLiteral("select * from T_DD_MOD_TABLE")).rows(DictionaryFixture::ModuleTableFields(), rows);
}

void ruleModules(SqlDouble &sql)
{
    StockColumns(sql, QStringLiteral("T_L_GOODS_JC"),
        {{"ID", "编号", "STR(36)", 1, 1}, {"CODE", "编号", "STR(20)", 0, 2}, {"NAME", "名称", "STR(50)", 0, 2}},
        {{"J1", "J01", "洗车"}, {"J2", "J02", "打蜡"}});
    StockColumns(sql, QStringLiteral("T_L_GOODS_JS"),
        {{"ID", "编号", "STR(36)", 1, 1}, {"CODE", "编号", "STR(20)", 0, 2}, {"NAME", "名称", "STR(50)", 0, 2}},
        {{"S1", "S01", "台球"}, {"S2", "S02", "棋牌"}});
    for (int n = 1; n <= 5; ++n) {
        const RuleTable &r = Rules[n - 1];
        const QString mod = QStringLiteral("T_L_TICHENG_%1").arg(n);
        // Tables 2 and 3 store a ratio in AMT and the others an amount; here that changes just the
        // caption.
        const bool ratio = n == 2 || n == 3;
        StockColumns(sql, mod,
            {{"ID", "编号", "STR(36)", 1}, {"T_L_TICHENG_ID", "模版", "STR(36)", 1},
                {r.itemField, r.itemLabel, "STR(36)", 0, 0, r.itemModule},
                {"AMT", ratio ? "提成比例" : "提成金额", "FLOAT"}});
        // The display columns are named from field and module: for table 4 the prefix is
        // T_L_GOODS_JC_ID_T_L_GOODS_JC, to which _CODE or _NAME is added.
        const QString item = QLatin1String(r.itemField) + QLatin1Char('_') + QLatin1String(r.itemModule);
        QList<QList<Value>> styles;
        int seq = 0;
        for (const auto &[col, lbl] : QList<QPair<QString, QString>> {{item + "_CODE", QStringLiteral("编号")},
                 {item + "_NAME", QString::fromUtf8(r.itemLabel)},
                 {QStringLiteral("AMT"), ratio ? QStringLiteral("提成比例") : QStringLiteral("提成金额")}}) {
            ++seq;
            // The style ID is the module name with seq appended, such as T_L_TICHENG_42 for the
            // name column of table 4.
            styles.append({mod + QString::number(seq), mod, col, lbl, 140, 0, seq, 0, 0});
        }
        sql.on(DictionaryFixture::StyleSQL(mod))
            .rows({W("ID"), W("MOD"), W("COL"), W("LBL"), I("WIDTH"), I("HIDE"), I("SEQ"), I("FIX"), I("FINDFIELD")},
                styles);
        sql.columns(mod, {"ID", "T_L_TICHENG_ID", r.itemField, "AMT"});
    }
}

void templates(SqlDouble &sql)
{
    const QList<FieldDef> head = {W("ID"), W("CODE"), W("NAME")};
    sql.on(QStringLiteral("select * from T_L_TICHENG where ID='T1'")).rows(head, {{"T1", "01", "店员提成"}});
    sql.on(QStringLiteral("select * from T_L_TICHENG where ID='T2'")).rows(head, {{"T2", "02", "收银提成"}});
    sql.on(QStringLiteral("select * from T_L_TICHENG where ID=''")).rows(head);
    sql.onPattern(QStringLiteral("^select \\* from T_L_TICHENG where 1=1"))
        .rows(head, {{"T1", "01", "店员提成"}, {"T2", "02", "收银提成"}});
    const QList<QList<Value>> t1Rows[5]
        = {{{"R1", "T1", "P1", 2.0}}, {{"R2", "T1", "P1", 0.05}}, {}, {{"R4", "T1", "J1", 3.0}}, {}};
    for (int n = 1; n <= 5; ++n) {
        const QList<FieldDef> fields = {W("ID"), W("T_L_TICHENG_ID"), W(Rules[n - 1].itemField), F("AMT")};
        // Each of the five tables answers for each ID, with no rows but the full field list where
        // there is nothing, so a form can still append to it.
        for (const char *id : {"T1", "T2", ""})
            sql.on(TiChengFixture::RulesSQL(n, QLatin1String(id)))
                .rows(fields, qstrcmp(id, "T1") == 0 ? t1Rows[n - 1] : QList<QList<Value>> {});
    }
    QList<FieldDef> bill = {W("ID"), W("T_L_TICHENG_ID")};
    for (const char *c : {"BILLTICHENG", "FASTBILLTICHENG", "JCBILLTICHENG", "JSBILLTICHENG", "CHARGEBILLTICHENG",
             "CHARGEJCBILLTICHENG"})
        bill << I(c);
    for (const char *c : {"BILLRATE", "FASTBILLRATE", "JCBILLRATE", "JSBILLRATE", "CHARGEBILLRATE", "CHARGEJCBILLRATE"})
        bill << F(c);
    // The values follow the order in which bill was filled: two keys, six flags, then six rates.
    // So 1.5 is JCBILLRATE, the partner of the third flag.
    sql.on(QStringLiteral("select * from T_L_TICHENG_BILL where T_L_TICHENG_ID='T1'"))
        .rows(bill, {{"B1", "T1", 1, 0, 1, 0, 1, 0, 0.02, 0.0, 1.5, 0.0, 0.01, 0.0}});
    sql.on(QStringLiteral("select * from T_L_TICHENG_BILL where T_L_TICHENG_ID='T2'")).rows(bill);
    // One row says the column exists; a test plays a database without it by registering an answer
    // with no rows.
    for (const char *c : {"CHARGEBILLTICHENG", "CHARGEJCBILLTICHENG"})
        sql.on(TiChengFixture::ChargeProbeSQL(QLatin1String(c))).rows({I("X")}, {{1}});
}

void items(SqlDouble &sql)
{
    sql.on(QStringLiteral("select * from T_L_GOODSTYPE  order by CODE"))
        .rows({W("ID"), W("PID"), W("CODE"), W("NAME")},
            {{"G1", "-1", "01", "饮料"}, {"G2", "G1", "0101", "果汁"}, {"G3", "-1", "02", "零食"}});
    // The pattern ends before the conditions, so five goods come back whatever is searched; a
    // search has to be checked by its text.
    sql.onPattern(QStringLiteral("^SELECT \\[ID\\],CODE,\\[NAME\\],SPEC,UNIT,T_L_GOODSTYPE_ID from T_L_GOODS "))
        .rows({W("ID"), W("CODE"), W("NAME"), W("SPEC"), W("UNIT"), W("T_L_GOODSTYPE_ID")},
            {{"P1", "1001", "橙汁", "500ml", "瓶", "G2"}, {"P2", "1002", "可乐", "330ml", "罐", "G1"},
                {"P3", "2001", "薯片", "70g", "袋", "G3"}, {"P4", "2002", "饼干", "100g", "盒", "G3"},
                {"P5", "2003", "坚果", "200g", "袋", "G3"}});
    const QList<FieldDef> list = {W("ID"), W("CODE"), W("NAME"), W("REMARK"), I("ISSTOP")};
    sql.onPattern(QStringLiteral("^select \\* from T_L_GOODS_JC where 1=1"))
        .rows(list, {{"J1", "J01", "洗车", "", 0}, {"J2", "J02", "打蜡", "季节项目", 1}});
    sql.onPattern(QStringLiteral("^select \\* from T_L_GOODS_JS where 1=1"))
        .rows(list, {{"S1", "S01", "台球", "", 0}, {"S2", "S02", "棋牌", "", 0}});
}

} // namespace

namespace TiChengFixture {

void load(SqlDouble &sql)
{
    tiChengModuleTable(sql);
    ruleModules(sql);
    templates(sql);
    items(sql);
}

QString RulesSQL(int table, const QString &templateId)
{
    // The ID is added after arg() has run, so a percent sign in it is not taken for a placeholder.
    return QStringLiteral("select * from T_L_TICHENG_%1 where T_L_TICHENG_ID=").arg(table) + QuotedStr(templateId);
}

QString ChargeProbeSQL(const QString &column)
{
    return QStringLiteral("select 1 from [syscolumns] where id=object_id('T_L_TICHENG_BILL') and name=")
        + QuotedStr(column);
}

} // namespace TiChengFixture
