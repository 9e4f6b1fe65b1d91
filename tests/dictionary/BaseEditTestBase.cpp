/*
 * Lets tests open the generic edit form against canned SQL answers instead of a database. SetUp
 * hands the SQL double the module list, then the columns, layout and rows of two modules, and
 * calls LoadDDMod once these are in place. A test then calls open, which passes the module and row
 * id through the shared Params, and works on the form's dataset, not its editors, with set and
 * value. What a save sends comes back from writes, which goes through the texts the double has
 * recorded since the end of SetUp.
 */
#include "tests/dictionary/BaseEditTestBase.h"

#include "dictionary/DictionaryForms.h"
#include "foundation/SqlText.h"

using platform::FieldDef;
using platform::FieldType;
using platform::Value;

void BaseEditTestBase::SetUp()
{
    DictionaryTestBase::SetUp();
    RegisterDictionaryForms();
    moduleTable(0);
    // The braces fill Col by position: name, label, type, defVal, p1, fkMod, notNull. Empty
    // strings hold the places between, so the 1 after three of them makes CODE required, TEL in
    // the MOBILE entry is its p1, and T_L_GOODSTYPE is an fkMod.
    module(QStringLiteral("T_L_AREA"),
        {{"ID", "编号", "STR(36)", "X"}, {"CODE", "区域编码", "STR(20)", "", "", "", 1},
            {"NAME", "区域名称", "STR(50)"}, {"REMARK", "备注", "STR(200)", "PARAM:shopname"},
            {"QTY", "数量", "INT", "5"}, {"PRICE", "价格", "FLOAT", "2.5"}, {"OPENDATE", "开业日期", "DT", "DATE"},
            {"ADDR", "地址", "STR(50)"}, {"TEL", "电话", "STR(20)"}, {"MOBILE", "手机", "STR(20)", "", "TEL"},
            {"T_L_GOODSTYPE_ID", "类别", "STR(36)", "", "", "T_L_GOODSTYPE"}, {"CREATEDATE", "建档日期", "DT"},
            {"CREATEUSER", "建档人", "STR(20)"}},
        {{"CODE", "区域编码", "DBEDIT", 1, 1}, {"NAME", "区域名称", "DBEDIT", 2, 1},
            {"T_L_GOODSTYPE_ID", "类别", "DBLOOKUP", 1, 2}, {"REMARK", "备注", "DBEDIT", 2, 2, "NOTCOPY"},
            {"TEL", "电话", "DBEDIT", 1, 3}, {"MOBILE", "手机", "DBEDIT", 2, 3}},
        areaFields(), {areaRow()});
    module(QStringLiteral("T_L_CLIENT"),
        {{"ID", "编号", "STR(36)"}, {"CODE", "卡号", "STR(20)"}, {"CARDBACKNO", "卡面号", "STR(20)"},
            {"NAME", "姓名", "STR(50)"}, {"T_L_CLIENTLEVEL_ID", "等级", "STR(36)"}, {"ENDDATE", "到期日期", "DT"},
            {"CREATEDATE", "建档日期", "DT"}, {"CREATEUSER", "建档人", "STR(20)"}},
        {{"CODE", "卡号", "DBEDIT", 1, 1}, {"NAME", "姓名", "DBEDIT", 2, 1}},
        {{"ID", FieldType::WideString, 36}, {"CODE", FieldType::WideString, 20},
            {"CARDBACKNO", FieldType::WideString, 20}, {"NAME", FieldType::WideString, 50},
            {"T_L_CLIENTLEVEL_ID", FieldType::WideString, 36}, {"ENDDATE", FieldType::TimeStamp, 0},
            {"CREATEDATE", FieldType::TimeStamp, 0}, {"CREATEUSER", FieldType::WideString, 20}},
        {{"C1", "8001", "", "老会员", "L1", Value::null(), Value::null(), "0001"}});
    // This user differs from the creator 0007 in areaRow, so a test can tell a kept CREATEUSER
    // from an overwritten one.
    AppInfo->Insert("UserID", "0001");
    LoadDDMod();
    // Drops the texts sent during the set-up, so that a test finds just its own.
    sql.clearTexts();
}

// The argument lands in ISNOTEDIT of T_L_AREA alone; the other two modules stay at 0.
void BaseEditTestBase::moduleTable(int areaNotEdit)
{
    sql.on(QStringLiteral("select * from T_DD_MOD_TABLE"))
        .rows({{"MOD", FieldType::WideString}, {"LBL", FieldType::WideString}, {"EDITFORM", FieldType::WideString},
                  {"BASE", FieldType::WideString}, {"ORDERBY", FieldType::WideString}, {"ISTREE", FieldType::Integer},
                  {"ISNOTEDIT", FieldType::Integer}},
            {{"T_L_AREA", "区域", "", "", "order by CODE", 0, areaNotEdit},
                {"T_L_GOODSTYPE", "商品类别", "", "TREE", "order by CODE", 1, 0},
                {"T_L_CLIENT", "会员档案", "", "", "", 0, 0}});
}

// Values are matched to fields by position, so a row in existing has to follow the order of fields
// and start with its ID.
void BaseEditTestBase::module(const QString &mod, const QList<Col> &cols, const QList<Cell> &layout,
    const QList<FieldDef> &fields, const QList<QList<Value>> &existing)
{
    QList<QList<Value>> ddRows, layoutRows;
    int seq = 0;
    // The values follow the field list below, not the order of Col: fkMod goes before defVal and
    // p1. The literal 0 is ISNOTREPEAT, and SEQ counts from 1 in the order given.
    for (const Col &c : cols)
        ddRows.append({mod, c.col, c.lbl, c.type, c.fkMod, c.defVal, c.p1, c.notNull, 0, ++seq});
    sql.on(DictionaryFixture::ColumnsSQL(mod))
        .rows({{"MOD", FieldType::WideString}, {"COL", FieldType::WideString}, {"LBL", FieldType::WideString},
                  {"TYPE", FieldType::WideString}, {"FKMOD", FieldType::WideString}, {"DEFVAL", FieldType::WideString},
                  {"P1", FieldType::WideString}, {"ISNOTNULL", FieldType::Integer}, {"ISNOTREPEAT", FieldType::Integer},
                  {"SEQ", FieldType::Integer}},
            ddRows);
    // Layout rows count from 1 again, apart from the columns. The literals give an empty HINT and
    // VALUE, DISABLE 0, and W and H of 1.
    seq = 0;
    for (const Cell &c : layout)
        layoutRows.append({mod, c.col, c.lbl, "", ++seq, c.control, 0, c.x, c.y, 1, 1, "", c.property});
    sql.on(DictionaryFixture::BaseEditSQL(mod))
        .rows({{"MOD", FieldType::WideString}, {"COL", FieldType::WideString}, {"LBL", FieldType::WideString},
                  {"HINT", FieldType::WideString}, {"SEQ", FieldType::Integer}, {"CONTROL", FieldType::WideString},
                  {"DISABLE", FieldType::Integer}, {"X", FieldType::Integer}, {"Y", FieldType::Integer},
                  {"W", FieldType::Integer}, {"H", FieldType::Integer}, {"VALUE", FieldType::WideString},
                  {"PROPERTY", FieldType::WideString}},
            layoutRows);
    // The condition 1=2 matches no row, so the answer carries the field definitions alone.
    sql.on(QStringLiteral("select * from ") + mod + QStringLiteral(" where 1=2")).rows(fields);
    // Keyed on the first value of the row: A1 is answered for "select * from T_L_AREA where
    // ID='A1'".
    for (const QList<Value> &row : existing)
        sql.on(QStringLiteral("select * from ") + mod + QStringLiteral(" where ID=") + QuotedStr(row[0].toString()))
            .rows(fields, {row});
    QStringList names;
    for (const FieldDef &f : fields)
        names.append(f.name);
    sql.columns(mod, names);
}

// SelID is written even when empty, so the id of an earlier open cannot linger in Params. A form
// that can't be made, or is of another class, is reported and comes back as null: EXPECT is used
// because ASSERT can't leave a function that returns a value.
TfrmBaseEdit *BaseEditTestBase::open(const QString &mod, const QString &selId)
{
    Params->Insert("ModName", mod);
    Params->Insert("SelID", selId);
    QString error;
    auto *form = qobject_cast<TfrmBaseEdit *>(platform::CreateFormByName("TfrmBaseEdit", nullptr, &error));
    EXPECT_TRUE(form) << error.toStdString();
    return form;
}

Value BaseEditTestBase::value(TfrmBaseEdit *form, const char *field) const
{
    return form->pData->qry->value(QLatin1String(field));
}

void BaseEditTestBase::set(TfrmBaseEdit *form, const char *field, const Value &v) const
{
    platform::MemDataSet *ds = form->pData->qry;
    // A dataset at rest has to enter edit state before a value is set. One that is already
    // inserting or editing is left as it is, so a new row stays an insert. Nothing is posted here.
    if (ds->state() == platform::DataSetState::Browse)
        ds->edit();
    ds->setValue(QLatin1String(field), v);
}

QStringList BaseEditTestBase::writes() const
{
    // A row saved in a transaction batch of its own (a row holding a password) counts by its
    // statements.
    const QString begin = QStringLiteral("SET XACT_ABORT ON; BEGIN TRAN; ");
    const QString commit = QStringLiteral("; COMMIT");
    QStringList texts;
    for (const QString &text : sql.plainTexts()) {
        // "SET XACT_ABORT ON; BEGIN TRAN; Insert a; Update b; COMMIT" loses both ends and splits
        // into "Insert a" and "Update b". The cut is made at each "; ", so values saved in such a
        // batch must not contain that pair of characters.
        if (text.startsWith(begin) && text.endsWith(commit))
            texts += text.mid(begin.size(), text.size() - begin.size() - commit.size()).split(QStringLiteral("; "));
        else
            texts += text;
    }
    QStringList out;
    for (const QString &text : std::as_const(texts)) {
        const QString t = text.trimmed();
        const bool write = t.startsWith(QLatin1String("Insert"), Qt::CaseInsensitive)
            || t.startsWith(QLatin1String("Update"), Qt::CaseInsensitive);
        // The log is recognised by its table name anywhere in the statement, so a value holding
        // that text would drop the statement too.
        if (write && !t.contains(QLatin1String("T_L_LOG")))
            out.append(t);
    }
    return out;
}

// The order is shared with areaRow: 13 fields here, 13 values there. Change both together.
QList<FieldDef> BaseEditTestBase::areaFields()
{
    return {{"ID", FieldType::WideString, 36}, {"CODE", FieldType::WideString, 20}, {"NAME", FieldType::WideString, 50},
        {"REMARK", FieldType::WideString, 200}, {"QTY", FieldType::Integer, 0}, {"PRICE", FieldType::Float, 0},
        {"OPENDATE", FieldType::TimeStamp, 0}, {"ADDR", FieldType::WideString, 50}, {"TEL", FieldType::WideString, 20},
        {"MOBILE", FieldType::WideString, 20}, {"T_L_GOODSTYPE_ID", FieldType::WideString, 36},
        {"CREATEDATE", FieldType::TimeStamp, 0}, {"CREATEUSER", FieldType::WideString, 20}};
}

QList<Value> BaseEditTestBase::areaRow()
{
    // QTY 3 and PRICE 1.5 differ from the column defaults 5 and 2.5, which shows whether a form
    // holds the stored row or defaults.
    return {"A1", "01", "大厅", "旧备注", 3, 1.5, Value::null(), "一楼", "110", "120", "G1", Value::null(), "0007"};
}
