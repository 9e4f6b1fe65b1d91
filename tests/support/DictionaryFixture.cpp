/*
 * Turns the constant tables below into canned answers and registers them with the SQL double, each
 * under the statement text that asks for it. load() answers the module table once, then walks
 * Modules() and has loadModule() pick that module's rows out of each table, number them and hand
 * them over with a matching field list. The statement builders are public, so registration and a
 * test name the same text through one function. Rows are plain value lists matched to fields by
 * position, so a field list and the code filling its rows must change together. answerModule()
 * takes a shorter path for a module that a test describes itself.
 */
#include "tests/support/DictionaryFixture.h"

#include "foundation/Pkg.h"
#include "tests/support/SqlDouble.h"

using platform::FieldDef;
using platform::FieldType;
using platform::Value;

namespace {

// One row of the module table. The rows below use designated initializers, which C++20 accepts in
// declaration order alone, so moving a member here means reordering the initializers too. Texts
// default to an empty string, not a null pointer, so the code that builds rows needs no null
// check.
struct ModRow
{
    const char *mod;
    const char *lbl;
    const char *viw = "";
    const char *editForm = "";
    // Holds the whole clause, the words "order by" included, because LookupRowsSQL() appends it as
    // it stands.
    const char *orderBy = "";
    int isTree = 0;
    const char *base = "";
    int seq = 0;
    // Name of another module in this table, whose own columns are in kCols: RPT_GOODSSALE points
    // to RPT_GOODSSALE_D, T_B_S_BILL to T_B_S_BILLD.
    const char *child = "";
    const char *rptSql = "";
    const char *printMod = "";
};

// The order here is the order of Modules() and of the rows in the module table's answer. A row
// added here gets its statements answered by load() without further code, with empty results where
// the other tables have no rows for it.
const ModRow kMods[] = {
    {.mod = "T_L_AREA", .lbl = "区域", .orderBy = "order by CODE"},
    {.mod = "T_L_GOODS",
        .lbl = "商品档案",
        .viw = "VIW_T_L_GOODS",
        .editForm = "TfrmF_T_L_GOODS",
        .orderBy = "order by CODE"},
    {.mod = "T_L_GOODSTYPE", .lbl = "商品类别", .orderBy = "order by CODE", .isTree = 1, .base = "TREE"},
    {.mod = "RPT_GOODSSALE",
        .lbl = "商品销售汇总",
        .child = "RPT_GOODSSALE_D",
        .rptSql = "select * from VIW_RPT_GOODSSALE where CREATEDATE>={CREATEDATE_B} and CREATEDATE<{CREATEDATE_E}",
        .printMod = "VIW_PRINT_RPT_GOODSSALE"},
    {.mod = "RPT_GOODSSALE_D", .lbl = "商品销售明细"},
    {.mod = "T_B_S_BILL", .lbl = "出库单", .base = "BILL", .seq = 1, .child = "T_B_S_BILLD"},
    {.mod = "T_B_S_BILLD", .lbl = "出库单明细"},
};

// One row of the column dictionary. SEQ and ISPK are not stored: loadModule() derives the first
// from the row's position and the second from the column name.
struct ColRow
{
    const char *mod;
    const char *col;
    const char *lbl;
    // Dictionary spelling of the type. For lookup rows, loadModule() makes a text field of a type
    // containing STR and a float field of the rest.
    const char *type;
    int isSys = 0;
    int notNull = 0;
    int notRepeat = 0;
    const char *fkMod = "";
    // Non-zero puts the column into both the lookup dictionary and the select list of
    // LookupRowsSQL(). The value itself, 1 or 2, is passed on unchanged in the ISCMB field.
    int isCmb = 0;
    const char *kind = "";
    int sumType = 0;
    int findField = 0;
    int readOnly = 0;
};

// In SEQ order within each module (SEQ is the position of the row in its module, from 1).
const ColRow kCols[] = {
    {.mod = "T_L_AREA", .col = "ID", .lbl = "编号", .type = "STR(36)", .isSys = 1, .isCmb = 1},
    {.mod = "T_L_AREA", .col = "CODE", .lbl = "区域编码", .type = "STR(20)", .notNull = 1, .notRepeat = 1, .isCmb = 2},
    {.mod = "T_L_AREA", .col = "NAME", .lbl = "区域名称", .type = "STR(50)", .notNull = 1, .isCmb = 2},
    {.mod = "T_L_AREA", .col = "REMARK", .lbl = "备注", .type = "STR(200)"},

    {.mod = "T_L_GOODS", .col = "ID", .lbl = "编号", .type = "STR(36)", .isSys = 1, .isCmb = 1},
    {.mod = "T_L_GOODS",
        .col = "CODE",
        .lbl = "商品编码",
        .type = "STR(20)",
        .notNull = 1,
        .notRepeat = 1,
        .isCmb = 2,
        .findField = 1},
    {.mod = "T_L_GOODS", .col = "NAME", .lbl = "商品名称", .type = "STR(50)", .notNull = 1, .isCmb = 2, .findField = 1},
    {.mod = "T_L_GOODS", .col = "T_L_GOODSTYPE_ID", .lbl = "类别", .type = "STR(36)", .fkMod = "T_L_GOODSTYPE"},
    {.mod = "T_L_GOODS", .col = "PRICE", .lbl = "售价", .type = "FLOAT", .isCmb = 1, .sumType = 1, .findField = 1},
    {.mod = "T_L_GOODS", .col = "QTY", .lbl = "库存", .type = "INT", .sumType = 1},
    {.mod = "T_L_GOODS", .col = "STOP", .lbl = "停用", .type = "BOOL"},
    {.mod = "T_L_GOODS", .col = "WEBURL", .lbl = "网址", .type = "STR(200)", .kind = "URL"},
    {.mod = "T_L_GOODS", .col = "CREATEDATE", .lbl = "建档日期", .type = "DT", .readOnly = 1},

    {.mod = "T_L_GOODSTYPE", .col = "ID", .lbl = "编号", .type = "STR(36)", .isSys = 1, .isCmb = 1},
    {.mod = "T_L_GOODSTYPE", .col = "PID", .lbl = "上级", .type = "STR(36)", .isSys = 1},
    {.mod = "T_L_GOODSTYPE", .col = "CODE", .lbl = "类别编码", .type = "STR(20)", .notNull = 1, .isCmb = 1},
    {.mod = "T_L_GOODSTYPE", .col = "NAME", .lbl = "类别名称", .type = "STR(50)", .notNull = 1, .isCmb = 2},

    {.mod = "RPT_GOODSSALE", .col = "T_L_GOODS_ID", .lbl = "商品", .type = "STR(36)", .isSys = 1},
    {.mod = "RPT_GOODSSALE", .col = "NAME", .lbl = "商品名称", .type = "STR(50)"},
    {.mod = "RPT_GOODSSALE", .col = "QTY", .lbl = "数量", .type = "FLOAT", .sumType = 1},
    {.mod = "RPT_GOODSSALE", .col = "AMT", .lbl = "金额", .type = "FLOAT", .sumType = 1},
    {.mod = "RPT_GOODSSALE_D", .col = "BILLCODE", .lbl = "单号", .type = "STR(30)"},
    {.mod = "RPT_GOODSSALE_D", .col = "CREATEDATE", .lbl = "日期", .type = "DT"},
    {.mod = "RPT_GOODSSALE_D", .col = "QTY", .lbl = "数量", .type = "FLOAT", .sumType = 1},
    {.mod = "RPT_GOODSSALE_D", .col = "AMT", .lbl = "金额", .type = "FLOAT", .sumType = 1},

    {.mod = "T_B_S_BILL", .col = "ID", .lbl = "编号", .type = "STR(36)", .isSys = 1},
    {.mod = "T_B_S_BILL", .col = "BILLCODE", .lbl = "单号", .type = "STR(30)", .notRepeat = 1, .readOnly = 1},
    {.mod = "T_B_S_BILL", .col = "T_L_AREA_ID", .lbl = "区域", .type = "STR(36)", .fkMod = "T_L_AREA"},
    {.mod = "T_B_S_BILL", .col = "AMT", .lbl = "金额", .type = "FLOAT", .sumType = 1},
    {.mod = "T_B_S_BILL", .col = "CREATEDATE", .lbl = "日期", .type = "DT"},
    {.mod = "T_B_S_BILLD", .col = "ID", .lbl = "编号", .type = "STR(36)", .isSys = 1},
    {.mod = "T_B_S_BILLD", .col = "MID", .lbl = "单据", .type = "STR(36)", .isSys = 1},
    {.mod = "T_B_S_BILLD", .col = "T_L_GOODS_ID", .lbl = "商品", .type = "STR(36)", .fkMod = "T_L_GOODS"},
    {.mod = "T_B_S_BILLD", .col = "QTY", .lbl = "数量", .type = "FLOAT", .notNull = 1, .sumType = 1},
    {.mod = "T_B_S_BILLD", .col = "PRICE", .lbl = "单价", .type = "FLOAT"},
    {.mod = "T_B_S_BILLD", .col = "AMT", .lbl = "金额", .type = "FLOAT", .sumType = 1},
};

// One find-panel row. The answer also has a TYPE field, which is left out here because typeOf()
// reads it from kCols, so a column's type is written down once.
struct FindRow
{
    const char *mod;
    const char *col;
    const char *lbl;
    const char *control;
    // For the FKEDIT row below this is the module looked up, the same name as that column's fkMod
    // in kCols.
    const char *condition = "";
    int width = 120;
    int fastFind = 0;
    const char *property = "";
};

// Position within a module becomes SEQ. The statement asks for order by SEQ and nothing here
// sorts, so the rows must be listed in the order wanted.
const FindRow kFinds[] = {
    {.mod = "T_L_GOODS", .col = "CODE", .lbl = "商品编码", .control = "EDIT", .fastFind = 1},
    {.mod = "T_L_GOODS", .col = "NAME", .lbl = "商品名称", .control = "EDIT", .fastFind = 1},
    {.mod = "T_L_GOODS", .col = "T_L_GOODSTYPE_ID", .lbl = "类别", .control = "FKEDIT", .condition = "T_L_GOODSTYPE"},
    {.mod = "T_L_GOODS", .col = "STOP", .lbl = "停用", .control = "CHECKBOX"},
    {.mod = "RPT_GOODSSALE", .col = "CREATEDATE", .lbl = "日期", .control = "DATEEDIT"},
    {.mod = "T_B_S_BILL", .col = "BILLCODE", .lbl = "单号", .control = "EDIT", .property = "FOCUS"},
};

// One field of the edit layout. Position has no default and must be given in each row; a size left
// out is 1 by 1.
struct EditRow
{
    const char *mod;
    const char *col;
    const char *lbl;
    const char *control;
    int x;
    int y;
    int w = 1;
    int h = 1;
    const char *value = "";
    const char *property = "";
};

// In Y, X order.
const EditRow kEdits[] = {
    {.mod = "T_L_GOODS", .col = "CODE", .lbl = "商品编码", .control = "DBEDIT", .x = 1, .y = 1},
    {.mod = "T_L_GOODS", .col = "NAME", .lbl = "商品名称", .control = "DBEDIT", .x = 2, .y = 1},
    {.mod = "T_L_GOODS", .col = "T_L_GOODSTYPE_ID", .lbl = "类别", .control = "DBLOOKUP", .x = 1, .y = 2},
    {.mod = "T_L_GOODS", .col = "PRICE", .lbl = "售价", .control = "DBEDIT", .x = 2, .y = 2},
    {.mod = "T_L_GOODS", .col = "STOP", .lbl = "停用", .control = "DBCHECKBOX", .x = 1, .y = 3},
    {.mod = "T_L_GOODS", .col = "WEBURL", .lbl = "网址", .control = "DBURLEDIT", .x = 2, .y = 3, .property = "NOTCOPY"},
    {.mod = "T_L_AREA", .col = "CODE", .lbl = "区域编码", .control = "DBEDIT", .x = 1, .y = 1},
    {.mod = "T_L_AREA", .col = "NAME", .lbl = "区域名称", .control = "DBEDIT", .x = 2, .y = 1},
    {.mod = "T_L_AREA", .col = "REMARK", .lbl = "备注", .control = "DBMEMO", .x = 1, .y = 2, .w = 2, .h = 2},
};

// One saved grid column. No member has a default, and the rows below are filled by position, so
// inserting a member shifts the values after it.
struct StyleRow
{
    const char *id;
    const char *mod;
    const char *col;
    const char *lbl;
    int width;
    int hide;
    // Written by hand, not looked up in kCols: when findField changes there for a styled column,
    // change it here as well. CODE, NAME and PRICE of T_L_GOODS are 1 in both tables.
    int findField;
};

// In SEQ order; FINDFIELD as the join with the column dictionary gives it (0 for a
// style row of a column the dictionary lacks).
const StyleRow kStyles[] = {
    {"0000000001", "T_L_GOODS", "CODE", "编码", 80, 0, 1},
    {"0000000002", "T_L_GOODS", "NAME", "名称", 160, 0, 1},
    {"0000000003", "T_L_GOODS", "PRICE", "价格", 70, 0, 1},
    {"0000000004", "T_L_GOODS", "OLDCOL", "旧列", 50, 1, 0},
};

// Lookup rows of the modules that others refer to: (module, column values in the module's ISCMB order).
struct LookupRows
{
    const char *mod;
    // One value for each column with a non-zero isCmb, in kCols order. T_L_GOODS has ID, CODE,
    // NAME and PRICE, so its rows have four values; T_L_GOODSTYPE has three, because PID is not a
    // lookup column. Changing isCmb in kCols therefore means changing these rows too.
    QList<QList<Value>> rows;
};

// The list is a local static, built on the first call and kept until the program ends, so the
// reference returned stays valid and no Value is built during static initialization.
const QList<LookupRows> &lookupRows()
{
    static const QList<LookupRows> rows = {
        {"T_L_AREA", {{"A1", "01", "大厅"}, {"A2", "02", "包厢"}}},
        {"T_L_GOODSTYPE", {{"G1", "01", "饮料"}, {"G2", "0101", "果汁"}}},
        {"T_L_GOODS", {{"P1", "1001", "橙汁", 8.5}, {"P2", "1002", "可乐", 5.0}}},
    };
    return rows;
}

// Makes an SQL string literal by doubling inner quotes: O'Hara becomes 'O''Hara'. The text is
// copied first because replace() changes the string it is called on.
QString quoted(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// Fifteen texts, then five integers. modRows() fills them by position, and ModuleTableFields()
// spells out the same order for tests.
QList<FieldDef> modFields()
{
    QList<FieldDef> f;
    for (const char *name : {"MOD", "LBL", "VIW", "EDITFORM", "ORDERBY", "BASE", "TREEMOD", "TREEMODFIELD", "CHILD",
             "OPELIST1", "OPELIST2", "RPTSQL", "PRINTMOD", "FINDVIEW", "PROPERTY"})
        f.append({name, FieldType::WideString, 0});
    for (const char *name : {"ISTREE", "SEQ", "ISSYS", "ISNOTINSERT", "ISNOTEDIT"})
        f.append({name, FieldType::Integer, 0});
    return f;
}

QList<QList<Value>> modRows()
{
    QList<QList<Value>> rows;
    for (const ModRow &m : kMods) {
        // The empty texts fill TREEMOD and TREEMODFIELD, OPELIST1 and OPELIST2, then FINDVIEW and
        // PROPERTY; the closing zeros fill ISSYS, ISNOTINSERT and ISNOTEDIT. They have to stay, or
        // the later values would land under the wrong field.
        rows.append({m.mod, m.lbl, m.viw, m.editForm, m.orderBy, m.base, "", "", m.child, "", "", m.rptSql, m.printMod,
            "", "", m.isTree, m.seq, 0, 0, 0});
    }
    return rows;
}

// Twelve texts, then ten integers. Both loadModule() and answerModule() build rows to this order,
// so a new field needs a value in each.
QList<FieldDef> colFields()
{
    QList<FieldDef> f;
    for (const char *name :
        {"ID", "MOD", "COL", "LBL", "TYPE", "FKMOD", "FKKEYFIELD", "KIND", "DEFVAL", "P1", "P3", "HINT"})
        f.append({name, FieldType::WideString, 0});
    for (const char *name :
        {"SEQ", "ISSYS", "HIDE", "READONLY", "ISNOTNULL", "ISNOTREPEAT", "ISCMB", "SUMTYPE", "FINDFIELD", "ISPK"})
        f.append({name, FieldType::Integer, 0});
    return f;
}

// Same columns in the same order as the select list in LookupDictionarySQL().
QList<FieldDef> lookupDictionaryFields()
{
    return {{"MOD", FieldType::WideString, 0}, {"COL", FieldType::WideString, 0}, {"LBL", FieldType::WideString, 0},
        {"TYPE", FieldType::WideString, 0}, {"ISCMB", FieldType::Integer, 0}};
}

QList<FieldDef> findFields()
{
    return {{"MOD", FieldType::WideString, 0}, {"COL", FieldType::WideString, 0}, {"LBL", FieldType::WideString, 0},
        {"TYPE", FieldType::WideString, 0}, {"SEQ", FieldType::Integer, 0}, {"CONTROL", FieldType::WideString, 0},
        {"CONDITION", FieldType::WideString, 0}, {"WIDTH", FieldType::Integer, 0},
        {"SHOWINFASTFIND", FieldType::Integer, 0}, {"PROPERTY", FieldType::WideString, 0}};
}

QList<FieldDef> editFields()
{
    return {{"MOD", FieldType::WideString, 0}, {"COL", FieldType::WideString, 0}, {"LBL", FieldType::WideString, 0},
        {"HINT", FieldType::WideString, 0}, {"SEQ", FieldType::Integer, 0}, {"CONTROL", FieldType::WideString, 0},
        {"DISABLE", FieldType::Integer, 0}, {"X", FieldType::Integer, 0}, {"Y", FieldType::Integer, 0},
        {"W", FieldType::Integer, 0}, {"H", FieldType::Integer, 0}, {"VALUE", FieldType::WideString, 0},
        {"PROPERTY", FieldType::WideString, 0}};
}

QList<FieldDef> styleFields()
{
    return {{"ID", FieldType::WideString, 0}, {"MOD", FieldType::WideString, 0}, {"COL", FieldType::WideString, 0},
        {"LBL", FieldType::WideString, 0}, {"WIDTH", FieldType::Integer, 0}, {"HIDE", FieldType::Integer, 0},
        {"SEQ", FieldType::Integer, 0}, {"FIX", FieldType::Integer, 0}, {"FINDFIELD", FieldType::Integer, 0}};
}

// Searches kCols for the column and gives an empty text when it is not there. The pointer refers
// to a string literal, so the caller may keep it.
const char *typeOf(const QString &module, const QString &col)
{
    for (const ColRow &c : kCols) {
        if (module == QLatin1String(c.mod) && col == QLatin1String(c.col))
            return c.type;
    }
    return "";
}

// Registers the answers for one module. Columns come first, since that pass also collects the
// lookup column names that the lookup rows need at the end. The five dictionary statements are
// registered even when their lists are empty, so a module without find rows, such as T_L_AREA,
// yields no rows but still has its fields.
void loadModule(SqlDouble &sql, const QString &module)
{
    QList<QList<Value>> cols, lookupDD, finds, edits, styles;
    QStringList lookupCols;
    int seq = 0;
    for (const ColRow &c : kCols) {
        if (module != QLatin1String(c.mod))
            continue;
        // Counted after the module filter, so numbering starts at 1 in each module: PRICE, the
        // fifth T_L_GOODS row, gets SEQ 5.
        ++seq;
        // The row's ID joins module and column, as in T_L_GOODS_CODE, which keeps equal column
        // names of different modules apart. The last value, ISPK, is 1 for the column named ID.
        cols.append({module + QLatin1Char('_') + QLatin1String(c.col), c.mod, c.col, c.lbl, c.type, c.fkMod, "", c.kind,
            "", "", "", "", seq, c.isSys, 0, c.readOnly, c.notNull, c.notRepeat, c.isCmb, c.sumType, c.findField,
            QLatin1String(c.col) == QLatin1String("ID") ? 1 : 0});
        if (c.isCmb != 0) {
            lookupDD.append({c.mod, c.col, c.lbl, c.type, c.isCmb});
            lookupCols.append(QLatin1String(c.col));
        }
    }
    seq = 0;
    for (const FindRow &f : kFinds) {
        // The increment sits inside the row's list, so it runs for matching rows alone and other
        // modules' rows leave no gap in SEQ.
        if (module == QLatin1String(f.mod))
            finds.append({f.mod, f.col, f.lbl, typeOf(module, f.col), ++seq, f.control, f.condition, f.width,
                f.fastFind, f.property});
    }
    seq = 0;
    for (const EditRow &e : kEdits) {
        if (module == QLatin1String(e.mod))
            edits.append({e.mod, e.col, e.lbl, "", ++seq, e.control, 0, e.x, e.y, e.w, e.h, e.value, e.property});
    }
    seq = 0;
    for (const StyleRow &s : kStyles) {
        if (module == QLatin1String(s.mod))
            styles.append({s.id, s.mod, s.col, s.lbl, s.width, s.hide, ++seq, 0, s.findField});
    }
    sql.on(DictionaryFixture::ColumnsSQL(module)).rows(colFields(), cols);
    sql.on(DictionaryFixture::LookupDictionarySQL(module)).rows(lookupDictionaryFields(), lookupDD);
    sql.on(DictionaryFixture::ListFindSQL(module)).rows(findFields(), finds);
    sql.on(DictionaryFixture::BaseEditSQL(module)).rows(editFields(), edits);
    sql.on(DictionaryFixture::StyleSQL(module)).rows(styleFields(), styles);
    // Just the modules listed in lookupRows() get an answer for their lookup select; for the
    // others the loop registers nothing.
    for (const LookupRows &l : lookupRows()) {
        if (module != QLatin1String(l.mod))
            continue;
        QList<FieldDef> fields;
        for (const QString &col : lookupCols) {
            const QString type = QLatin1String(typeOf(module, col));
            // For T_L_GOODS this gives three text fields and, for PRICE with type FLOAT, a float
            // field, which fits the 8.5 and 5.0 in its rows.
            fields.append({col, type.contains(QLatin1String("STR")) ? FieldType::WideString : FieldType::Float, 0});
        }
        sql.on(DictionaryFixture::LookupRowsSQL(module)).rows(fields, l.rows);
    }
}

} // namespace

namespace DictionaryFixture {

QStringList Modules()
{
    QStringList names;
    for (const ModRow &m : kMods)
        names.append(QLatin1String(m.mod));
    return names;
}

void load(SqlDouble &sql)
{
    // Selects the module table without a where clause, so one answer carries the rows of all
    // modules.
    sql.on(QStringLiteral("select * from ") + ModTable).rows(modFields(), modRows());
    for (const QString &module : Modules())
        loadModule(sql, module);
}

// The statement builders below write the column table's name out in full, so changing ColTable
// alters what the bag holds but not the statements answered.
void setDictionaryNames(Pkg *appInfo)
{
    appInfo->Insert(QStringLiteral("DD_MOD"), ModTable);
    appInfo->Insert(QStringLiteral("DD_COL"), ColTable);
}

QString ColumnsSQL(const QString &module)
{
    return QStringLiteral("select * from T_DD_COL_TABLE where [MOD]=%1 order by SEQ").arg(quoted(module));
}

// The isnull test leaves out the same columns as the isCmb check in loadModule(), which builds the
// rows for this statement.
QString LookupDictionarySQL(const QString &module)
{
    return QStringLiteral("select MOD,COL,LBL,TYPE,ISCMB from T_DD_COL_TABLE where [MOD]=%1 and isnull(ISCMB,0)<>0 "
                          "order by SEQ")
        .arg(quoted(module));
}

// Builds the select from kCols and kMods, using the same isCmb test and order as loadModule(), so
// select list and answered fields agree. The module name is used as the table name and is
// therefore not quoted. T_L_AREA gives "select ID,CODE,NAME from T_L_AREA with (nolock)  order by
// CODE".
QString LookupRowsSQL(const QString &module)
{
    QStringList cols;
    for (const ColRow &c : kCols) {
        if (module == QLatin1String(c.mod) && c.isCmb != 0)
            cols.append(QLatin1String(c.col));
    }
    QString orderBy;
    for (const ModRow &m : kMods) {
        if (module == QLatin1String(m.mod))
            orderBy = QLatin1String(m.orderBy);
    }
    // Without a lookup column there is no select list, so the result is an empty string;
    // RPT_GOODSSALE is such a module.
    if (cols.isEmpty())
        return {};
    QString text = QStringLiteral("select %1 from %2 with (nolock) ").arg(cols.join(QLatin1Char(',')), module);
    // The text already ends in a space, so two spaces stand before the clause. They are part of
    // the statement's text; a module without a clause keeps the single trailing space.
    if (!orderBy.isEmpty())
        text += QLatin1Char(' ') + orderBy;
    return text;
}

QString ListFindSQL(const QString &module)
{
    return QStringLiteral("select * from T_DD_LISTFIND where [MOD]=%1 order by SEQ").arg(quoted(module));
}

QString BaseEditSQL(const QString &module)
{
    return QStringLiteral("select * from T_DD_BASEEDIT where [MOD]=%1 order by y,x").arg(quoted(module));
}

// Registers the column dictionary and the styles, nothing else; a test that also needs find rows,
// an edit layout or lookup rows must register those itself. Both lists are built in one pass and
// share seq, so grid order follows dictionary order. Columns beyond name, label, type and
// notRepeat get empty or zero values, and a column named ID is marked as the key.
void answerModule(SqlDouble &sql, const QString &module, std::initializer_list<SimpleColumn> columns)
{
    QList<QList<Value>> cols, styles;
    int seq = 0;
    for (const SimpleColumn &c : columns) {
        ++seq;
        const QString col = QLatin1String(c.col);
        cols.append({module + QLatin1Char('_') + col, module, col, QString::fromUtf8(c.lbl), c.type, "", "", "", "", "",
            "", "", seq, 0, 0, 0, 0, c.notRepeat, 0, 0, 0, col == QLatin1String("ID") ? 1 : 0});
        // Style IDs are S1, S2 and so on, counted afresh in each call, so they are unique within
        // one module but repeat between modules.
        styles.append({QStringLiteral("S%1").arg(seq), module, col, QString::fromUtf8(c.lbl), 100, 0, seq, 0, 0});
    }
    sql.on(ColumnsSQL(module)).rows(colFields(), cols);
    sql.on(StyleSQL(module)).rows(styleFields(), styles);
}

// The left join keeps a style row whose column the dictionary lacks, and ISNULL turns its missing
// FINDFIELD into 0; the OLDCOL row in kStyles is that case. The doubled spaces belong to the text,
// so tidying them would change the statement being answered.
QString StyleSQL(const QString &module)
{
    return QStringLiteral("SELECT A.ID,A.MOD,A.COL,A.LBL,A.WIDTH,A.HIDE,A.SEQ,A.FIX,ISNULL(B.FINDFIELD,0) AS FINDFIELD "
                          "FROM T_L_STYLE A WITH (NOLOCK)  LEFT JOIN T_DD_COL_TABLE B  WITH (NOLOCK) ON "
                          "A.MOD=B.MOD AND A.COL=B.COL  WHERE  A.MOD=%1 ORDER BY A.SEQ")
        .arg(quoted(module));
}

QList<FieldDef> TextFields(std::initializer_list<const char *> names)
{
    QList<FieldDef> fields;
    for (const char *name : names)
        fields.append({name, FieldType::WideString, 0});
    return fields;
}

QList<FieldDef> IntegerFields(std::initializer_list<const char *> names)
{
    QList<FieldDef> fields;
    for (const char *name : names)
        fields.append({name, FieldType::Integer, 0});
    return fields;
}

// Must keep the order of modFields(), so that a module row written by a test has its values in the
// same places as the rows of modRows().
QList<FieldDef> ModuleTableFields()
{
    return TextFields({"MOD", "LBL", "VIW", "EDITFORM", "ORDERBY", "BASE", "TREEMOD", "TREEMODFIELD", "CHILD",
               "OPELIST1", "OPELIST2", "RPTSQL", "PRINTMOD", "FINDVIEW", "PROPERTY"})
        + IntegerFields({"ISTREE", "SEQ", "ISSYS", "ISNOTINSERT", "ISNOTEDIT"});
}

} // namespace DictionaryFixture
