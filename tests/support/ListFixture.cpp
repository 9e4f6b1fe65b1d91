/*
 * Registers with a SqlDouble the answers behind a generic employee list: module table, columns,
 * find panel, grid styles and department tree. load puts them on top of the shared dictionary,
 * while answerRows adds the employee rows separately, so a test picks their number. Rows match
 * their field lists by position alone, so a field added to a list needs a value at the same place
 * in every row.
 */
#include "tests/support/ListFixture.h"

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

// The select has no where clause, so a single answer carries the module rows all together. A tree
// module has BASE TREE and ISTREE 1, as T_L_DEPT does.
void loadModuleTable(SqlDouble &sql)
{
    const QList<FieldDef> fields = DictionaryFixture::ModuleTableFields();
    // MOD, LBL, VIW, EDITFORM, ORDERBY, BASE, TREEMOD, TREEMODFIELD, CHILD, OPELIST1, OPELIST2, RPTSQL, PRINTMOD,
    // FINDVIEW, PROPERTY, ISTREE, SEQ, ISSYS, ISNOTINSERT, ISNOTEDIT
    const QList<QList<Value>> rows = {
        {"T_L_AREA", "区域", "", "", "order by CODE", "", "", "", "", "", "", "", "", "", "", 0, 0, 0, 0, 0},
        {"T_L_GOODS", "商品档案", "VIW_T_L_GOODS", "TfrmF_T_L_GOODS", "order by CODE", "", "", "", "", "", "", "", "",
            "", "", 0, 0, 0, 0, 0},
        {"T_L_GOODSTYPE", "商品类别", "", "", "order by CODE", "TREE", "", "", "", "", "", "", "", "", "", 1, 0, 0, 0,
            0},
        {"T_L_EMPLOY", "员工档案", "VIW_T_L_EMPLOY", " ", "order by CODE", "", "T_L_DEPT", "T_L_DEPT_ID",
            "T_L_EMPLOY_D", "Caption=调动 Form=TfrmF_EmployMove Image=move PriName=T_L_EMPLOY_MOVE NeedRefresh=1",
            "Caption=查看 Form=TfrmF_EmployView NeedRefresh=0", "", "", "", "CREATEUSER", 0, 0, 0, 0, 0},
        {"T_L_DEPT", "部门", "", "", "order by CODE", "TREE", "", "", "", "", "", "", "", "", "", 1, 0, 0, 0, 0},
    };
    sql.on(QStringLiteral("select * from ") + DictionaryFixture::ModTable).rows(fields, rows);
}

// Trailing members left out are 0; to give sumType, isSys has to be written too, as in AMT's 0, 1.
struct Col
{
    const char *col;
    const char *lbl;
    const char *type;
    int isSys = 0;
    int sumType = 0;
};

void loadColumns(SqlDouble &sql, const QString &module, std::initializer_list<Col> cols)
{
    const QList<FieldDef> fields
        = texts({"ID", "MOD", "COL", "LBL", "TYPE", "FKMOD", "FKKEYFIELD", "KIND", "DEFVAL", "P1", "P3", "HINT"})
        + integers(
            {"SEQ", "ISSYS", "HIDE", "READONLY", "ISNOTNULL", "ISNOTREPEAT", "ISCMB", "SUMTYPE", "FINDFIELD", "ISPK"});
    QList<QList<Value>> rows;
    int seq = 0;
    for (const Col &c : cols) {
        // The row ID joins module and column, as in T_L_EMPLOY_CODE, and SEQ counts from 1 in list
        // order. AMT, fifth for the employee, gets SEQ 5 and SUMTYPE 1; ISPK is 1 just for a
        // column named ID.
        rows.append({module + QLatin1Char('_') + QLatin1String(c.col), module, c.col, c.lbl, c.type, "", "", "", "", "",
            "", "", ++seq, c.isSys, 0, 0, 0, 0, 0, c.sumType, 0, QLatin1String(c.col) == QLatin1String("ID") ? 1 : 0});
    }
    sql.on(DictionaryFixture::ColumnsSQL(module)).rows(fields, rows);
}

void loadEmployee(SqlDouble &sql)
{
    const QString module = ListFixture::Module;
    loadColumns(sql, module,
        {{"ID", "编号", "STR(36)", 1}, {"CODE", "工号", "STR(20)"}, {"NAME", "姓名", "STR(50)"},
            {"T_L_DEPT_ID", "部门", "STR(36)", 1}, {"AMT", "提成", "FLOAT", 0, 1}, {"CREATEDATE", "入职日期", "DT"},
            {"BIRTHDAY", "生日", "DT"}, {"CREATEUSER", "建档人", "STR(36)", 1}, {"T_L_SHOP_ID", "门店", "STR(36)", 1}});

    // Text and integer fields are joined in pieces to keep the order of the rows below: SEQ stands
    // between TYPE and CONTROL.
    const QList<FieldDef> findFields = texts({"MOD", "COL", "LBL", "TYPE"}) + integers({"SEQ"})
        + texts({"CONTROL", "CONDITION"}) + integers({"WIDTH", "SHOWINFASTFIND"}) + texts({"PROPERTY"});
    sql.on(DictionaryFixture::ListFindSQL(module))
        .rows(findFields,
            {{module, "CODE", "工号", "STR(20)", 1, "EDIT", "", 100, 1, ""},
                {module, "NAME", "姓名", "STR(50)", 2, "EDIT", "", 100, 1, ""},
                {module, "T_L_DEPT_ID", "部门", "STR(36)", 3, "FKEDIT", "T_L_DEPT", 120, 0, ""},
                {module, "CREATEDATE", "入职日期", "DT", 4, "DATEEDIT", "", 110, 0, ""},
                {module, "BIRTHDAY", "生日", "DT", 5, "DATEEDIT", "", 110, 0, "SINGLE"}});

    const QList<FieldDef> styleFields
        = texts({"ID", "MOD", "COL", "LBL"}) + integers({"WIDTH", "HIDE", "SEQ", "FIX", "FINDFIELD"});
    QList<QList<Value>> styles;
    int seq = 0;
    // The columns marked isSys above (ID, T_L_DEPT_ID, CREATEUSER, T_L_SHOP_ID) get no style row.
    for (const auto &[col, lbl, width] : QList<std::tuple<const char *, const char *, int>> {{"CODE", "工号", 80},
             {"NAME", "姓名", 120}, {"AMT", "提成", 80}, {"CREATEDATE", "入职日期", 100}, {"BIRTHDAY", "生日", 100}}) {
        ++seq;
        styles.append({QStringLiteral("S%1").arg(seq), module, col, lbl, width, 0, seq, 0, 0});
    }
    sql.on(DictionaryFixture::StyleSQL(module)).rows(styleFields, styles);

    // A PID of -1 marks a root, and D11 hangs under D1. The statement repeats the ORDERBY of the
    // T_L_DEPT module row, so change both together.
    sql.on(QStringLiteral("select * from T_L_DEPT order by CODE"))
        .rows(texts({"ID", "PID", "CODE", "NAME"}),
            {{"D1", "-1", "01", "营业部"}, {"D11", "D1", "0101", "前台"}, {"D2", "-1", "02", "财务部"}});
}

} // namespace

namespace ListFixture {

void load(SqlDouble &sql)
{
    DictionaryFixture::load(sql);
    loadModuleTable(sql);
    loadEmployee(sql);
    loadColumns(sql, QStringLiteral("T_L_GOODS"),
        {{"ID", "编号", "STR(36)", 1}, {"CODE", "商品编码", "STR(20)"}, {"NAME", "商品名称", "STR(50)"},
            {"PRICE", "售价", "FLOAT"}, {"SHOPPRI", "门店限定", "INT"}});
}

QString PlainSelect()
{
    // The two spaces before order by are part of the text; an exact comparison fails without them.
    return QStringLiteral("select * from VIW_T_L_EMPLOY where 1=1  order by CODE");
}

// Row 3 is E3 with CODE 003, AMT 30 and CREATEDATE 4 May 2024; three rows sum to 60. A count of 0
// gives the fields with no rows.
SqlDouble::Rule &answerRows(SqlDouble &sql, int count)
{
    QList<QList<Value>> rows;
    for (int i = 1; i <= count; ++i) {
        // The remainder keeps the day within 1 to 28, so the date stays valid for large counts:
        // row 27 falls on the 28th, row 28 on the 1st again. BIRTHDAY stays empty.
        rows.append({QStringLiteral("E%1").arg(i), QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')),
            QStringLiteral("员工%1").arg(i), "D1", double(i * 10), QDateTime(QDate(2024, 5, i % 28 + 1), QTime()),
            Value(), "0001", "S1"});
    }
    // Anchored at the start only, so conditions and order may vary; the closing space keeps out
    // longer view names.
    return sql.onPattern(QStringLiteral("^select \\* from VIW_T_L_EMPLOY "))
        .rows({{"ID", FieldType::WideString, 36}, {"CODE", FieldType::WideString, 20},
                  {"NAME", FieldType::WideString, 50}, {"T_L_DEPT_ID", FieldType::WideString, 36},
                  {"AMT", FieldType::Float, 0}, {"CREATEDATE", FieldType::DateTime, 0},
                  {"BIRTHDAY", FieldType::DateTime, 0}, {"CREATEUSER", FieldType::WideString, 36},
                  {"T_L_SHOP_ID", FieldType::WideString, 36}},
            rows);
}

} // namespace ListFixture
