/*
 * Checks what the dictionary rows of a module bring about: the fields and lookup fields of a data
 * set, the tests for required and unique values, and the test before a delete. The fixture builds
 * a package for one table whose rows cover the column types, and posts one row that passes. Tests
 * then change single values and expect a false result with the reason in LastErrMsg. Captured SQL
 * is cleared at the end of SetUp, so the statements a test sees are its own.
 */
#include "dictionary/DDCheck.h"

#include "tests/dictionary/DictionaryTestBase.h"

#include <QLineEdit>
#include <QWidget>

using platform::FieldType;
using platform::MemDataSet;
using platform::Value;

namespace {

const QString Checked = QStringLiteral("T_X_CHECK");

class DDCheckTest : public DictionaryTestBase
{
protected:
    void SetUp() override
    {
        DictionaryTestBase::SetUp();
        // Every required type once, and a unique text column.
        sql.on(DictionaryFixture::ColumnsSQL(Checked))
            .rows({{"MOD", FieldType::WideString, 0}, {"COL", FieldType::WideString, 0},
                      {"LBL", FieldType::WideString, 0}, {"TYPE", FieldType::WideString, 0},
                      {"FKMOD", FieldType::WideString, 0}, {"ISNOTNULL", FieldType::Integer, 0},
                      {"ISNOTREPEAT", FieldType::Integer, 0}},
                {{Checked, "ID", "编号", "STR(36)", "", 0, 0}, {Checked, "QTY", "数量", "INT", "", 1, 0},
                    {Checked, "AREA", "区域", "INT", " t_l_area ", 1, 0}, {Checked, "PRICE", "价格", "FLOAT", "", 1, 0},
                    {Checked, "DAY", "日期", "DT", "", 1, 0}, {Checked, "CODE", "编码", "STR(x)", "", 1, 1},
                    {Checked, "STOP", "停用", "BOOL", "", 1, 0}, {Checked, "PIC", "图片", "IMG", "", 1, 0},
                    {Checked, "ODD", "其他", "", "", 1, 0}});
        // The order matters: the fields are built from the dictionary rows set here, and they must
        // exist before the data set is opened and filled.
        pkg.SetConn(SQLConn);
        pkg.SetDD(GetDDColPkg(Checked));
        BuildFieldsFromDD(&pkg, nullptr, true);
        pkg.qry->open();
        pkg.qry->append();
        // STOP and PIC get no value although their rows say required; the row must pass all the
        // same.
        for (const auto &[field, value] : good())
            pkg.qry->setValue(field, value);
        pkg.qry->post();
        sql.clearTexts();
    }

    // The values of a row that passes every required test. Tests put them back before spoiling
    // one, so a refusal can only concern the spoiled column.
    static QList<QPair<QString, Value>> good()
    {
        return {{"ID", "R1"}, {"QTY", 2}, {"AREA", 1}, {"PRICE", 0.5}, {"DAY", QDateTime(QDate(2024, 1, 5), QTime())},
            {"CODE", "C1"}};
    }

    // Posts at once, so the checks under test see a finished row and not one still being edited.
    void set(const QString &field, const Value &value)
    {
        pkg.qry->edit();
        pkg.qry->setValue(field, value);
        pkg.qry->post();
    }

    DBPkg pkg;
};

} // namespace

// The length comes from the type text: STR(36) gives 36, while STR(x) has no number and falls back
// to 20. SEL is expected although no dictionary row names it.
TEST_F(DDCheckTest, FieldsFollowTheDictionaryTypes)
{
    struct Case
    {
        const char *field;
        FieldType type;
        int size;
    };
    const Case cases[] = {{"QTY", FieldType::Integer, 0}, {"PRICE", FieldType::Bcd, 0},
        {"DAY", FieldType::TimeStamp, 0}, {"ID", FieldType::WideString, 36}, {"CODE", FieldType::WideString, 20},
        {"STOP", FieldType::Integer, 0}, {"PIC", FieldType::Blob, 0}, {"SEL", FieldType::Integer, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        const int i = pkg.qry->findField(c.field);
        // A missing field is recorded and skipped, so the remaining cases still run; ASSERT_GE
        // would end the test here.
        EXPECT_GE(i, 0);
        if (i < 0)
            continue;
        EXPECT_EQ(pkg.qry->fields()[i].type, c.type);
        EXPECT_EQ(pkg.qry->fields()[i].size, c.size);
    }
    EXPECT_EQ(pkg.qry->findField("ODD"), -1) << "a row without a type gets no field";
}

// A lookup field is named after the key, the foreign table and the foreign column, joined by
// underscores. Goods show only the type's name, so its caption is 类别 alone; a bill shows the
// area's code and name, so each caption adds the foreign column's own.
TEST_F(DDCheckTest, LookupFieldsShowTheForeignColumnsBesideTheirKey)
{
    struct Case
    {
        const char *module;
        const char *key;
        const char *keyValue;
        const char *field;
        bool visible;
        const char *label;
        const char *value;
    };
    // One shown foreign column takes the key's caption alone; two are captioned apart.
    const Case cases[] = {
        {"T_L_GOODS", "T_L_GOODSTYPE_ID", "G2", "T_L_GOODSTYPE_ID_T_L_GOODSTYPE_NAME", true, "类别", "果汁"},
        {"T_L_GOODS", "T_L_GOODSTYPE_ID", "G2", "T_L_GOODSTYPE_ID_T_L_GOODSTYPE_CODE", false, "类别类别编码", "0101"},
        {"T_L_GOODS", "T_L_GOODSTYPE_ID", "G2", "T_L_GOODSTYPE_ID_T_L_GOODSTYPE_ID", false, "类别编号", "G2"},
        {"T_B_S_BILL", "T_L_AREA_ID", "A1", "T_L_AREA_ID_T_L_AREA_CODE", true, "区域区域编码", "01"},
        {"T_B_S_BILL", "T_L_AREA_ID", "A1", "T_L_AREA_ID_T_L_AREA_NAME", true, "区域区域名称", "大厅"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        DBPkg data;
        data.SetConn(SQLConn);
        data.SetDD(GetDDColPkg(c.module));
        BuildFieldsFromDD(&data, nullptr, false);
        MemDataSet *set = data.qry;
        // Loads one empty row before opening, so that edit() has a row to work on.
        set->appendLoaded({});
        set->open();
        ASSERT_TRUE(set->edit());
        ASSERT_TRUE(set->setValue(c.key, c.keyValue));
        ASSERT_TRUE(set->post());
        const int f = set->findAnyField(c.field);
        ASSERT_TRUE(set->isLookupField(f));
        EXPECT_EQ(set->isFieldVisible(f), c.visible);
        EXPECT_EQ(data.ds->displayLabel(c.field), c.label);
        // Only the key was set. The value was found through it in the foreign rows: G2 leads to
        // 果汁.
        EXPECT_EQ(set->value(f).toString(), c.value);
        // Shown: plain columns; not shown: system columns and the keys of lookups.
        EXPECT_FALSE(set->isFieldVisible("ID"));
        EXPECT_FALSE(set->isFieldVisible(c.key));
    }
    DBPkg goods;
    goods.SetDD(GetDDColPkg("T_L_GOODS"));
    BuildFieldsFromDD(&goods, nullptr, false);
    EXPECT_TRUE(goods.qry->isFieldVisible("CODE"));
    // These are the three goods type fields from the cases above: name, code and ID.
    EXPECT_EQ(goods.qry->lookupFields().size(), 3);
    // A second build replaces the lookup fields instead of adding to them.
    BuildFieldsFromDD(&goods, nullptr, false);
    EXPECT_EQ(goods.qry->lookupFields().size(), 3);
}

TEST_F(DDCheckTest, LookupFieldsKeyByFkKeyFieldAndHideWithTheirOwner)
{
    // A referring row keyed by the foreign CODE, on a system column.
    DBPkg owner;
    owner.qry->setFields({{"COL", FieldType::WideString, 0}, {"LBL", FieldType::WideString, 0},
        {"FKKEYFIELD", FieldType::WideString, 0}, {"ISSYS", FieldType::Integer, 0}});
    // The spaces around CODE must be trimmed for the key to be found. Key 02 is then matched
    // against the foreign CODE and gives 包厢, and ISSYS 1 keeps the new field hidden.
    owner.qry->appendLoaded({"AREACODE", "区域", " CODE ", 1});
    owner.qry->open();
    DBPkg *areas = OpenFKPkg("T_L_AREA");
    ASSERT_NE(areas, nullptr);
    MemDataSet set;
    set.setFields({{"AREACODE", FieldType::WideString, 0}});
    set.appendLoaded({"02"});
    set.open();
    AddLookupFields(areas, &set, &owner);
    EXPECT_FALSE(set.isActive()) << "the data set is closed first";
    // Adding the fields closed the data set, so it must be opened again before a lookup value can
    // be read.
    set.open();
    EXPECT_EQ(set.value("AREACODE_T_L_AREA_NAME").toString(), "包厢");
    EXPECT_FALSE(set.isFieldVisible("AREACODE_T_L_AREA_NAME"));
    EXPECT_EQ(set.fieldType(set.findAnyField("AREACODE_T_L_AREA_NAME")), FieldType::String);
    AddLookupFields(areas, nullptr, &owner); // no data set: nothing to do
}

TEST_F(DDCheckTest, RequiredValuesAreRefusedWithTheirCaptions)
{
    struct Case
    {
        const char *field;
        Value value;
        const char *refusal; // empty: passes
    };
    // AREA is an integer with a foreign module, so 0 means nothing chosen and is refused as empty,
    // while a 0 in QTY is refused as zero. A null QTY counts as 0, and PRICE must be above 0. STOP
    // and PIC pass without a value, although marked as required.
    const Case cases[] = {
        {"QTY", 0, "“数量”不允许为0！"},
        {"QTY", Value(), "“数量”不允许为0！"},
        {"AREA", 0, "“区域”不允许为空！"},
        {"PRICE", -1.0, "“价格”不允许小于等于0！"},
        {"PRICE", 0.0, "“价格”不允许小于等于0！"},
        {"PRICE", 0.5, ""},
        {"DAY", Value(), "“日期”不允许为空！"},
        {"CODE", "", "“编码”不允许为空！"},
        {"STOP", Value(), ""},
        {"PIC", Value(), ""},
    };
    QWidget form;
    auto *edit = new QLineEdit(&form);
    edit->setObjectName("edtCODE");
    auto *label = new QLineEdit(&form);
    // The label is a QLineEdit as well, so it could take the focus; only its name tells it apart
    // from the editor.
    label->setObjectName("lblCODE");
    form.show();
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("%1=%2").arg(c.field, c.value.toString()).toStdString());
        for (const auto &[field, value] : good())
            set(field, value);
        set(c.field, c.value);
        // Passing cases expect an empty message, so one left by the case before must not remain.
        LastErrMsg.clear();
        EXPECT_EQ(CheckNotNull(&pkg, &form), QString(c.refusal).isEmpty());
        EXPECT_EQ(LastErrMsg, c.refusal);
    }
    // The refused column's editor takes the focus; its label does not.
    set("CODE", "");
    form.activateWindow();
    EXPECT_FALSE(CheckNotNull(&pkg, &form));
    EXPECT_EQ(form.focusWidget(), edit);
    EXPECT_TRUE(sql.plainTexts().isEmpty());
}

// The flag says whether the row is new. For a stored row the query leaves out its own ID, or R1
// would clash with itself; a new row is compared with all rows. A quote in the value is doubled,
// so O'K is sent as O''K.
TEST_F(DDCheckTest, UniqueValuesQuoteTheValueAndLeaveOutTheOwnRow)
{
    set("CODE", "O'K");
    EXPECT_TRUE(CheckNotRepeat(&pkg, false, nullptr));
    EXPECT_EQ(sql.plainTexts(), QStringList {"select 1 from T_X_CHECK where CODE='O''K' and ID<>'R1'"});

    sql.on("select 1 from T_X_CHECK where CODE='O''K'").rows({{"X", FieldType::Integer, 0}}, {{1}});
    EXPECT_FALSE(CheckNotRepeat(&pkg, true, nullptr));
    EXPECT_EQ(LastErrMsg, "“编码”不允许重复！");

    // If the query fails, uniqueness is unknown, and the row is refused instead of being let
    // through.
    sql.onPattern("^select 1 from T_X_CHECK").error("timeout");
    EXPECT_FALSE(CheckNotRepeat(&pkg, false, nullptr));
    EXPECT_EQ(LastErrMsg, "查询数据错误，请联系管理员！");

    // A package that was never opened is refused by the unique test but passes the required test,
    // so callers cannot expect the same answer from both.
    DBPkg closed;
    EXPECT_FALSE(CheckNotRepeat(&closed, true, nullptr));
    EXPECT_EQ(LastErrMsg, "数据集错误！");
    EXPECT_TRUE(CheckNotNull(&closed, nullptr));
}

// These variants judge the text in editors bound by the DataField property, not the row: QTY holds
// 2 in the data set, yet abc in its editor is refused. Columns without an editor on the form, such
// as AREA, are not refused.
TEST_F(DDCheckTest, TreeTestsReadTheBoundEditors)
{
    QWidget form;
    auto *code = new QLineEdit(&form);
    code->setProperty("DataField", " code ");
    auto *qty = new QLineEdit(&form);
    qty->setProperty("DataField", "QTY");
    // The property value is trimmed and compared without regard to case, so " code " is found as
    // CODE.
    EXPECT_EQ(FindControlByField(&form, "CODE"), code);
    EXPECT_EQ(FindControlByField(&form, "NAME"), nullptr);

    // Text that is not a number counts as 0, hence the message about zero.
    qty->setText("abc");
    EXPECT_FALSE(CheckNotNullTree(&pkg, &form));
    EXPECT_EQ(LastErrMsg, "“数量”不允许为0！");
    qty->setText("3");
    EXPECT_FALSE(CheckNotNullTree(&pkg, &form));
    EXPECT_EQ(LastErrMsg, "“编码”不允许为空！");
    code->setText("C9");
    EXPECT_TRUE(CheckNotNullTree(&pkg, &form));

    sql.on("select 1 from T_X_CHECK where CODE='C9'").rows({{"X", FieldType::Integer, 0}}, {{1}});
    EXPECT_FALSE(CheckNotRepeatTree(&pkg, true, &form));
    EXPECT_EQ(LastErrMsg, "“编码”不允许重复！");
}

// Follows the order of the decision: ID -1 is refused before any SQL is sent, then the probe looks
// for a view of the module, and either the view or the procedure is asked. In both, a row returned
// means the record is in use.
TEST_F(DDCheckTest, DeleteTest)
{
    const QString probe = "select [name] from [sysobjects] where [type] = 'v' and NAME='VIW_DELETE_T_L_GOODS'";
    EXPECT_FALSE(CanDeleteRecord("T_L_GOODS", "-1"));
    EXPECT_EQ(LastErrMsg, "系统默认数据不允许删除！");
    EXPECT_TRUE(sql.plainTexts().isEmpty());
    EXPECT_FALSE(CanDeleteRecord("", "1"));

    // No view: the procedure decides.
    EXPECT_TRUE(CanDeleteRecord("T_L_GOODS", "P1"));
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(sql.plainTexts(), (QStringList {probe, "EXEC PRO_CHECK_DEL 'T_L_GOODS','P1'"}));
    sql.on("EXEC PRO_CHECK_DEL 'T_L_GOODS','P1'").rows({{"ID", FieldType::WideString, 0}}, {{"P1"}});
    EXPECT_FALSE(CanDeleteRecord("T_L_GOODS", "P1"));

    // With the view present the procedure is not called.
    sql.on(probe).rows({{"name", FieldType::WideString, 0}}, {{"VIW_DELETE_T_L_GOODS"}});
    sql.clearTexts();
    EXPECT_TRUE(CanDeleteRecord("T_L_GOODS", "P2"));
    EXPECT_EQ(sql.plainTexts(), (QStringList {probe, "select * from VIW_DELETE_T_L_GOODS where ID='P2'"}));

    // A module name that is not a plain name is never sent.
    sql.clearTexts();
    EXPECT_FALSE(CanDeleteRecord("T_L_GOODS;drop table X", "P2"));
    EXPECT_TRUE(sql.plainTexts().isEmpty());
}
