/*
 * Scripts the SQL double with fixed answers for the member module, so windows under test read
 * their dictionary and member rows without a database. load() registers the dictionary statements;
 * member data is not part of it and comes from answerMember() or answerList(). Both take their
 * columns from memberFields() and their values from member(), which must stay in the same order.
 * Statement texts come from DictionaryFixture or are spelled out here, and each answer pairs a
 * field list with rows matched to it by position. The catalogue probes are scripted separately,
 * after dropping the remembered probe answers.
 */
#include "tests/members/MemberDictionary.h"

#include "foundation/DBProbe.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/SqlDouble.h"

using platform::FieldDef;
using platform::FieldType;
using platform::Value;

namespace {

QList<FieldDef> texts(std::initializer_list<const char *> names)
{
    return DictionaryFixture::TextFields(names);
}

QList<FieldDef> integers(std::initializer_list<const char *> names)
{
    return DictionaryFixture::IntegerFields(names);
}

// Both rows hold 20 values laid out by position, so a change to ModuleTableFields() has to be
// carried into each of them. T_L_CLIENTLEVEL leaves blank the places where T_L_CLIENT names its
// view and its form.
void loadModuleTable(SqlDouble &sql)
{
    const QList<FieldDef> fields = DictionaryFixture::ModuleTableFields();
    sql.on(QStringLiteral("select * from ") + DictionaryFixture::ModTable)
        .rows(fields,
            {{"T_L_CLIENT", "会员档案", "VIW_T_L_CLIENT", "TfrmF_T_L_CLIENT", "order by CODE", "", "", "", "", "", "",
                 "", "", "", "", 0, 0, 0, 0, 0},
                {"T_L_CLIENTLEVEL", "会员等级", "", "", "order by CODE", "", "", "", "", "", "", "", "", "", "", 0, 0,
                    0, 0, 0}});
}

} // namespace

// Builds three answers from one column list: the dictionary rows, the style rows and the lookup
// rows. All three are registered even when empty; T_L_CLIENT, for example, has no column with
// isCmb set, so its lookup answer has no rows.
void MemberDictionary::loadColumns(SqlDouble &sql, const QString &module, std::initializer_list<Col> cols)
{
    const QList<FieldDef> fields
        = texts({"ID", "MOD", "COL", "LBL", "TYPE", "FKMOD", "FKKEYFIELD", "KIND", "DEFVAL", "P1", "P3", "HINT"})
        + integers(
            {"SEQ", "ISSYS", "HIDE", "READONLY", "ISNOTNULL", "ISNOTREPEAT", "ISCMB", "SUMTYPE", "FINDFIELD", "ISPK"});
    QList<QList<Value>> rows, styles, lookupDD;
    int seq = 0;
    for (const MemberDictionary::Col &c : cols) {
        // Counts every column, system ones included, so style numbers can have gaps: in T_L_CLIENT
        // the system column ID takes 1 and the first style row is S2 for CODE.
        ++seq;
        // The twelve texts come first, then the ten integers, as in fields. The last value, ISPK,
        // is 1 only for a column named exactly ID; a list without one, such as T_L_LAST_JC, gets
        // no key column.
        rows.append({module + QLatin1Char('_') + QLatin1String(c.col), module, c.col, c.lbl, c.type, c.fkMod, "", "",
            "", "", "", "", seq, c.isSys, 0, 0, c.notNull, c.notRepeat, c.isCmb, 0, 0,
            QLatin1String(c.col) == QLatin1String("ID") ? 1 : 0});
        if (c.isSys == 0)
            styles.append({QStringLiteral("S%1").arg(seq), module, c.col, c.lbl, 90, 0, seq, 0, 0});
        // Tested apart from isSys: the ID of T_L_CLIENTLEVEL is a system column without a style
        // row, yet it belongs to the lookup.
        if (c.isCmb != 0)
            lookupDD.append({module, c.col, c.lbl, c.type, c.isCmb});
    }
    sql.on(DictionaryFixture::ColumnsSQL(module)).rows(fields, rows);
    sql.on(DictionaryFixture::StyleSQL(module))
        .rows(texts({"ID", "MOD", "COL", "LBL"}) + integers({"WIDTH", "HIDE", "SEQ", "FIX", "FINDFIELD"}), styles);
    sql.on(DictionaryFixture::LookupDictionarySQL(module))
        .rows(texts({"MOD", "COL", "LBL", "TYPE"}) + integers({"ISCMB"}), lookupDD);
}

namespace {

using MemberDictionary::loadColumns;

void loadClient(SqlDouble &sql)
{
    const QString module = QStringLiteral("T_L_CLIENT");
    // Keep these columns in step with memberFields(), which lists the same thirteen names in the
    // same order. The numbers after the type are isSys, notNull and notRepeat, so CODE is required
    // and unique while NAME is only required.
    loadColumns(sql, module,
        {{"ID", "编号", "STR(36)", 1}, {"CODE", "卡号", "STR(20)", 0, 1, 1}, {"CARDBACKNO", "卡面号", "STR(20)"},
            {"NAME", "姓名", "STR(50)", 0, 1}, {"MOBILE", "手机", "STR(20)"},
            {"T_L_CLIENTLEVEL_ID", "会员等级", "STR(36)", 0, 0, 0, "T_L_CLIENTLEVEL"}, {"NOTLOCAL", "外地", "INT", 1},
            {"CREATEDATE", "建档日期", "DT", 1}, {"CREATEUSER", "建档人", "STR(36)", 1},
            {"T_L_SHOP_ID", "门店", "STR(36)", 1}, {"ISSTOP", "停用", "INT"}, {"BBACK", "退卡", "INT"},
            {"AMT", "储值余额", "FLOAT"}});
    // X and Y place the boxes in two columns: CODE (1,1) and CARDBACKNO (2,1), NAME (1,2) and
    // MOBILE (2,2), then the level at (1,3). The field list alternates texts and integers because
    // the row values do.
    sql.on(DictionaryFixture::BaseEditSQL(module))
        .rows(texts({"MOD", "COL", "LBL", "HINT"}) + integers({"SEQ"}) + texts({"CONTROL"})
                + integers({"DISABLE", "X", "Y", "W", "H"}) + texts({"VALUE", "PROPERTY"}),
            {{module, "CODE", "卡号", "", 1, "DBEDIT", 0, 1, 1, 1, 1, "", ""},
                {module, "CARDBACKNO", "卡面号", "", 2, "DBEDIT", 0, 2, 1, 1, 1, "", ""},
                {module, "NAME", "姓名", "", 3, "DBEDIT", 0, 1, 2, 1, 1, "", ""},
                {module, "MOBILE", "手机", "", 4, "DBEDIT", 0, 2, 2, 1, 1, "", ""},
                {module, "T_L_CLIENTLEVEL_ID", "会员等级", "T_L_CLIENTLEVEL", 5, "DBLOOKUP", 0, 1, 3, 1, 1, "", ""}});
    // ISSTOP is the one find row with SHOWINFASTFIND 0, and the only one that is a checkbox.
    sql.on(DictionaryFixture::ListFindSQL(module))
        .rows(texts({"MOD", "COL", "LBL", "TYPE"}) + integers({"SEQ"}) + texts({"CONTROL", "CONDITION"})
                + integers({"WIDTH", "SHOWINFASTFIND"}) + texts({"PROPERTY"}),
            {{module, "CODE", "卡号", "STR(20)", 1, "EDIT", "", 100, 1, ""},
                {module, "NAME", "姓名", "STR(50)", 2, "EDIT", "", 100, 1, ""},
                {module, "MOBILE", "手机", "STR(20)", 3, "EDIT", "", 100, 1, ""},
                {module, "ISSTOP", "显示停用/退卡", "INT", 4, "CHECKBOX", "", 100, 0, ""}});
    loadColumns(sql, QStringLiteral("T_L_CLIENTLEVEL"),
        {{"ID", "编号", "STR(36)", 1, 0, 0, "", 1}, {"CODE", "编码", "STR(20)", 0, 0, 0, "", 1},
            {"NAME", "等级", "STR(50)", 0, 0, 0, "", 2}});
    // The selected columns are the three given a nonzero isCmb above, and the sort is the one in
    // the module table's row. Changing either there means changing this text too, including its
    // double space. L1 is the level that member() gives to every member.
    sql.on(QStringLiteral("select ID,CODE,NAME from T_L_CLIENTLEVEL with (nolock)  order by CODE"))
        .rows(texts({"ID", "CODE", "NAME"}), {{"L1", "01", "金卡"}, {"L2", "02", "银卡"}});
}

// Where ID is marked as a system column, it stays in the dictionary but gets no style row.
void loadGrids(SqlDouble &sql)
{
    loadColumns(sql, QStringLiteral("T_L_LAST_JC"),
        {{"T_L_GOODS_NAME", "计次项目", "STR(50)"}, {"QTY", "剩余次数", "FLOAT"}, {"ENDDATE", "到期日期", "DT"}});
    loadColumns(sql, QStringLiteral("RPT_T_L_COST"),
        {{"ID", "编号", "STR(36)", 1}, {"BILLCODE", "单号", "STR(30)"}, {"CREATEDATE", "日期", "DT"},
            {"AMT", "金额", "FLOAT"}});
    loadColumns(sql, QStringLiteral("RPT_T_L_CHARGE"),
        {{"BILLCODE", "单号", "STR(30)"}, {"CREATEDATE", "日期", "DT"}, {"AMT", "充值金额", "FLOAT"}});
    loadColumns(sql, QStringLiteral("RPT_GOODSCOST_DETAL_CLIENT"),
        {{"GOODSNAME", "商品", "STR(50)"}, {"QTY", "数量", "FLOAT"}, {"AMT", "金额", "FLOAT"}});
    loadColumns(sql, QStringLiteral("VIW_T_L_SERVICE"),
        {{"ID", "编号", "STR(36)", 1}, {"CREATEDATE", "日期", "DT"}, {"CONTENT", "服务内容", "STR(200)"}});
}

} // namespace

namespace MemberDictionary {

void load(SqlDouble &sql)
{
    loadModuleTable(sql);
    loadClient(sql);
    loadGrids(sql);
}

QList<FieldDef> memberFields()
{
    return texts({"ID", "CODE", "CARDBACKNO", "NAME", "MOBILE", "T_L_CLIENTLEVEL_ID"}) + integers({"NOTLOCAL"})
        + QList<FieldDef> {{"CREATEDATE", FieldType::DateTime, 0}} + texts({"CREATEUSER", "T_L_SHOP_ID"})
        + integers({"ISSTOP", "BBACK"}) + QList<FieldDef> {{"AMT", FieldType::Float, 0}};
}

// Returns the values in memberFields() order. Members differ only in the five texts of Row; the
// rest is shared: level L1, shop S1, a null CREATEDATE, not stopped, card not returned, balance
// 100. An unknown id gives an empty list rather than a row of nulls.
QList<Value> member(const QString &id)
{
    struct Row
    {
        const char *id, *code, *back, *name, *mobile;
    };
    static const Row rows[]
        = {{"C1", "8001", "B8001", "张三", "13900000001"}, {"C2", "8002", "B8002", "李四", "1390000000"},
            {"C3", "8003", "B8003", "王五", "139000000033"}, {"-1", "0", "", "散客", ""}};
    for (const Row &r : rows) {
        if (id == QLatin1String(r.id))
            return {r.id, r.code, r.back, r.name, r.mobile, "L1", 0, Value(), "", "S1", 0, 0, 100.0};
    }
    return {};
}

// Pass an id that member() knows, because one row is registered whatever it returns. The view and
// the table answer with the same row, so a test sees no difference between listing and editing.
void answerMember(SqlDouble &sql, const QString &id)
{
    const QString quoted = QLatin1Char('\'') + id + QLatin1Char('\'');
    sql.on(QStringLiteral("select * from VIW_T_L_CLIENT where ID=") + quoted).rows(memberFields(), {member(id)});
    sql.on(QStringLiteral("select * from T_L_CLIENT where ID=") + quoted).rows(memberFields(), {member(id)});
    QStringList columns;
    for (const FieldDef &f : memberFields())
        columns.append(f.name);
    // Derived from memberFields(), so the column names reported for the table cannot drift from
    // the rows answered above.
    sql.columns(QStringLiteral("T_L_CLIENT"), columns);
}

void answerList(SqlDouble &sql)
{
    // Anchored at the start only, so whatever conditions or sorting follow "where 1=1 " still
    // match. The filter is not applied: all four members come back in this order, and a test of
    // filtering has to look at the statement sent.
    sql.onPattern(QStringLiteral("^select \\* from VIW_T_L_CLIENT where 1=1 "))
        .rows(memberFields(), {member("C1"), member("C2"), member("C3"), member("-1")});
}

// A structure scripted anew is another database's: the answers kept from before are forgotten.
void objectExists(SqlDouble &sql, const QString &name, bool exists)
{
    ForgetProbes();
    auto &rule = sql.on(QStringLiteral("select 1 from [sysobjects] where name='") + name + QLatin1Char('\''));
    // Absence is an answer with no rows, not a row holding 0; the field X is declared in both
    // cases.
    rule.rows({{"X", FieldType::Integer, 0}}, exists ? QList<QList<Value>> {{1}} : QList<QList<Value>> {});
}

// Table and column both go into the statement text, so each pair needs its own call. For
// T_L_CLIENT and BBACK the condition reads id=object_id('T_L_CLIENT') and name='BBACK'.
void columnExists(SqlDouble &sql, const QString &table, const QString &column, bool exists)
{
    ForgetProbes();
    auto &rule = sql.on(QStringLiteral("select 1 from [syscolumns] where id=object_id('") + table
        + QStringLiteral("') and name='") + column + QLatin1Char('\''));
    rule.rows({{"X", FieldType::Integer, 0}}, exists ? QList<QList<Value>> {{1}} : QList<QList<Value>> {});
}

} // namespace MemberDictionary
