/*
 * Builds the scripted database that the stock tests run on and reads back what the forms sent.
 * SetUp first creates the global objects, then scripts the dictionary, the four document kinds and
 * the goods searches, and only then connects, signs the operator in and registers the forms. The
 * helpers below it open a form, filter the recorded statements down to the writes and work out the
 * expected document number. Tests may script further answers after SetUp, before the form asks for
 * them.
 */
#include "tests/stock/StockTestBase.h"

#include "dictionary/DDPackage.h"
#include "dictionary/DictionaryForms.h"
#include "foundation/SqlText.h"
#include "platform/FormRegistry.h"
#include "platform/GbkCodec.h"
#include "stock/StockBill.h"
#include "stock/StockForms.h"
#include "tests/support/DictionaryFixture.h"

using platform::FieldDef;
using platform::FieldType;
using platform::Value;

namespace {

// The modules the stock forms refer to. T_L_GOODS here is the name that the lines' T_L_GOODS_ID
// column gives as its foreign module.
void moduleTable(SqlDouble &sql)
{
    sql.on(QStringLiteral("select * from T_DD_MOD_TABLE"))
        .rows({W("MOD"), W("LBL"), W("VIW"), W("EDITFORM"), W("BASE"), W("ORDERBY"), I("ISTREE"), I("ISNOTEDIT")},
            {{"T_L_GOODS", "商品档案", "VIW_T_L_GOODS", "TfrmF_T_L_GOODS", "", "order by CODE", 0, 0},
                {"T_L_GOODSTYPE", "商品类别", "", "", "TREE", "order by CODE", 1, 0},
                {"T_L_SHOP", "门店", "", "", "", "order by CODE", 0, 0},
                {"T_L_EMPLOY", "员工", "", "", "", "order by CODE", 0, 0}});
}

// Scripts what one kind of document needs: empty master and line tables, their columns, the line
// dictionary, the grid style and the numbering rule. The names come from the design, so all kinds
// share this code.
void document(SqlDouble &sql, const StockBillDesign &d, const char *head)
{
    const QString master = d.masterTable();
    const QString lines = d.lineTable();
    QList<FieldDef> m = {W("BILLID"), W("BILLCODE"), {QStringLiteral("BILLDATE"), FieldType::Date, 0}};
    // A transfer has a giving and a receiving shop, the other kinds have one. The column list
    // below is taken from the same fields, so the two cannot drift apart.
    if (d.isMove())
        m << W("T_L_SHOP_ID_OUT") << W("T_L_SHOP_ID_IN");
    else
        m << W("T_L_SHOP_ID");
    m << W(d.typeField) << W("CREATEUSER") << FieldDef {QStringLiteral("CREATEDATE"), FieldType::DateTime, 0}
      << W("REMARK");
    // The condition matches nothing, so the answer has fields and no rows: a new document starts
    // from the structure alone.
    sql.on(QStringLiteral("select * from ") + master + QStringLiteral(" where 1=2")).rows(m);
    QStringList names;
    for (const FieldDef &f : m)
        names << f.name;
    sql.columns(master, names);
    const QList<FieldDef> l = {W("ID"), W("BILLID"), W("T_L_GOODS_ID"), {QStringLiteral("QTY"), FieldType::Float, 0},
        {QStringLiteral("PRICE"), FieldType::Float, 0}, {QStringLiteral("BILLAMT"), FieldType::Float, 0}};
    sql.on(QStringLiteral("select * from ") + lines + QStringLiteral(" where 1=2")).rows(l);
    sql.columns(lines, {"ID", "BILLID", "T_L_GOODS_ID", "QTY", "PRICE", "BILLAMT"});
    // The values follow StockCol's order, so T_L_GOODS_ID needs both zeros before its foreign
    // module.
    StockColumns(sql, lines,
        {{"ID", "编号", "STR(36)", 1}, {"BILLID", "单据", "STR(36)", 1},
            {"T_L_GOODS_ID", "商品", "STR(36)", 0, 0, "T_L_GOODS"}, {"QTY", "数量", "FLOAT"},
            {"PRICE", "单价", "FLOAT"}, {"BILLAMT", "金额", "FLOAT"}});
    QList<QList<Value>> styles;
    int seq = 0;
    // The first two columns join the line's goods ID with a column of the goods. ID and BILLID get
    // no style row.
    for (const auto &[col, lbl] : QList<QPair<const char *, const char *>> {{"T_L_GOODS_ID_T_L_GOODS_CODE", "商品编号"},
             {"T_L_GOODS_ID_T_L_GOODS_NAME", "商品名称"}, {"QTY", "数量"}, {"PRICE", "单价"}, {"BILLAMT", "金额"}}) {
        ++seq;
        styles.append({QString::number(seq), lines, col, lbl, 90, 0, seq, 0, 0});
    }
    sql.on(DictionaryFixture::StyleSQL(lines))
        .rows(
            {W("ID"), W("MOD"), W("COL"), W("LBL"), I("WIDTH"), I("HIDE"), I("SEQ"), I("FIX"), I("FINDFIELD")}, styles);
    // With this row the head RK gives RK, the date and -001, which is what todayCode() expects.
    sql.on(QStringLiteral("select * from T_F_BILLCODE where [MOD]=") + QuotedStr(master))
        .rows(
            {W("MOD"), W("HEAD"), I("DAYSEQ"), I("SPACEBAR"), I("SEQNUM"), W("BUTTOM")}, {{master, head, 0, 1, 3, ""}});
}

} // namespace

// A column with a nonzero isCmb goes into the column dictionary and the lookup dictionary, and is
// selected by the lookup query. Values in lookupRows must therefore follow the order of those
// columns.
void StockColumns(
    SqlDouble &sql, const QString &mod, const QList<StockCol> &cols, const QList<QList<Value>> &lookupRows)
{
    QList<QList<Value>> dd, lookupDD;
    QStringList lookupCols;
    int seq = 0;
    for (const StockCol &c : cols) {
        dd.append({mod, c.col, c.lbl, c.type, c.fkMod, ++seq, c.isSys, 0, c.isCmb, 0});
        if (c.isCmb) {
            lookupDD.append({mod, c.col, c.lbl, c.type, c.isCmb});
            lookupCols.append(QLatin1String(c.col));
        }
    }
    sql.on(DictionaryFixture::ColumnsSQL(mod))
        .rows({W("MOD"), W("COL"), W("LBL"), W("TYPE"), W("FKMOD"), I("SEQ"), I("ISSYS"), I("READONLY"), I("ISCMB"),
                  I("SUMTYPE")},
            dd);
    // Without lookup columns there is no lookup query to answer, and lookupRows is ignored.
    if (lookupCols.isEmpty())
        return;
    sql.on(DictionaryFixture::LookupDictionarySQL(mod))
        .rows({W("MOD"), W("COL"), W("LBL"), W("TYPE"), I("ISCMB")}, lookupDD);
    QList<FieldDef> fields;
    for (const QString &c : lookupCols)
        fields.append({c, FieldType::WideString, 0});
    // For T_L_SHOP the column part becomes ID,CODE,NAME, the order of its rows 01 总店 and 02 分店.
    sql.on(QStringLiteral("select %1 from %2 with (nolock)  order by CODE").arg(lookupCols.join(QLatin1Char(',')), mod))
        .rows(fields, lookupRows);
}

// answerGoods() fills its rows by position, so a field added or moved here has to be changed there
// too.
QList<FieldDef> GoodsSearchFields()
{
    return {W("ID"), W("CODE"), W("NAME"), W("SPEC"), {QStringLiteral("PPRICE"), FieldType::Float, 0},
        {QStringLiteral("SPRICE"), FieldType::Float, 0}, {QStringLiteral("CPRICE"), FieldType::Float, 0},
        {QStringLiteral("SUMQTY"), FieldType::Float, 0}};
}

// The order matters: AppInfo and SQLConn are used right after InitGlobalObjects, and the answers
// must be in place before LoadDDMod and the forms run.
void StockTestBase::SetUp()
{
    InitGlobalObjects();
    DictionaryFixture::setDictionaryNames(AppInfo);
    DictionaryFixture::load(sql);
    moduleTable(sql);
    StockColumns(sql, QStringLiteral("T_L_SHOP"),
        {{"ID", "编号", "STR(36)", 1, 1}, {"CODE", "门店编号", "STR(20)", 0, 2}, {"NAME", "门店名称", "STR(50)", 0, 2}},
        {{"S1", "01", "总店"}, {"S2", "02", "分店"}});
    StockColumns(sql, QStringLiteral("T_L_EMPLOY"),
        {{"ID", "编号", "STR(36)", 1, 1}, {"CODE", "工号", "STR(20)", 0, 2}, {"NAME", "姓名", "STR(50)", 0, 2}},
        {{"0001", "0001", "张三"}});
    // Paired with StockBillKinds() by index. A new kind needs its head here, or the loop reads
    // past the end of the array.
    const char *heads[] = {"RK", "CK", "DB", "TZ"};
    for (int i = 0; i < StockBillKinds().size(); ++i)
        document(sql, StockBillDesignOf(StockBillKinds()[i]), heads[i]);
    for (const char *shop : {"S1", "S2", "-1"})
        answerGoods(QLatin1String(shop));
    ASSERT_TRUE(SqlDouble::connect(SQLConn));
    AppInfo->Insert("UserID", "0001");
    AppInfo->Insert("T_L_SHOP_ID", "S1");
    RegisterDictionaryForms();
    RegisterStockForms();
    LoadDDMod();
    // Forgets the statements of the setup, so a test sees only its own.
    sql.clearTexts();
}

// Gives the same two goods for whatever shop and text it is called with. The default text is
// quoted as '', the form the first search of a new document has.
void StockTestBase::answerGoods(const QString &shop, const QString &text)
{
    sql.on(QStringLiteral("exec PRO_GET_T_B_P_BILL_GOODS ") + QuotedStr(shop) + QLatin1Char(',') + QuotedStr(text))
        .rows(GoodsSearchFields(),
            {{"P1", "1001", "橙汁", "500ml", 6.0, 8.5, 0.0, 10.0},
                {"P2", "1002", "可乐", "330ml", 3.0, 5.0, 4.0, 2.0}});
}

// mid(4) cuts the leading Tfrm, so TfrmT_B_P_BILL opens module T_B_P_BILL. The parameters must be
// set before the form is created, and the empty InBillID leads to a new document. The form has no
// parent and belongs to the caller; the result is null when the created form is of another class.
TfrmStockBill *StockTestBase::open(const QString &className)
{
    Params->Insert("ModName", className.mid(4));
    Params->Insert("InBillID", QString());
    return qobject_cast<TfrmStockBill *>(platform::CreateFormByName(className, nullptr));
}

// Leaves out selects, goods searches and log entries; whatever remains counts as a write. A save
// batch starts with SET, so it is kept. The lower-case copy serves the comparison only, and the
// text is returned as it was sent.
QStringList StockTestBase::writes() const
{
    QStringList out;
    for (const QString &t : sql.plainTexts()) {
        const QString low = t.trimmed().toLower();
        if (!low.startsWith(QLatin1String("select")) && !low.startsWith(QLatin1String("exec pro_get"))
            && !low.contains(QLatin1String("insert into t_l_log")))
            out << t;
    }
    return out;
}

QString StockTestBase::errorLog() const
{
    // The log is kept in GBK, so it is decoded before a test searches it for text.
    return platform::FromGbk(home.readFile(QStringLiteral("ErrorLog.txt")));
}

// Ends in 001 because the fixture scripts no earlier number of the day.
QString StockTestBase::todayCode(const char *head) const
{
    return QLatin1String(head) + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("-001");
}
