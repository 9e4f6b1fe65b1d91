/*
 * Exercises the member level edit form with its two lists of exceptions, by shop and by goods
 * type. SetUp scripts level L1 and its lists, open() creates the form from the values in Params,
 * and the helpers change the lists through the form's own boxes and buttons. Those changes stay in
 * memory until the OK button sends them as one text, which saves() finds and statements() takes
 * apart for comparison. What the database double answers, including which tables exist, has to be
 * set before open(), since the form reads its data and decides on its tabs there.
 */
#include "controls/ButtonEdit.h"
#include "controls/CheckBox.h"
#include "controls/ComboBox.h"
#include "controls/DateEdit.h"
#include "controls/GridModel.h"
#include "controls/GridView.h"
#include "controls/NumberEdit.h"
#include "foundation/AppVar.h"
#include "foundation/DBProbe.h"
#include "foundation/Pkg.h"
#include "members/F_T_L_CLENTLEVEL.h"
#include "platform/FormRegistry.h"
#include "platform/GbkCodec.h"
#include "platform/MemDataSet.h"
#include "tests/members/CountCardFixture.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include <functional>
#include <memory>

using platform::FieldType;
using platform::MemDataSet;
using platform::Value;

namespace {

// Level L1 "金卡" with one shop exception (S1 总店, 0.9, 10 yuan for 1 point) and one
// goods-type exception (T1 饮料, 0.8); both exception tables exist unless a test drops them.
class ClientLevelEditTest : public CountCardTest
{
protected:
    // Scripts both ways of opening the form: the select with 1=2 returns the fields without a row,
    // for a new level, and the one for L1 returns its record. ENDDATE, NOTCHARGE and CREATEDATE
    // are null in that record.
    void SetUp() override
    {
        CountCardTest::SetUp();
        SqlDouble &sql = session.sql;
        const QList<platform::FieldDef> level = {{"ID", FieldType::String, 36}, {"CODE", FieldType::WideString, 20},
            {"NAME", FieldType::WideString, 50}, {"DISCRATE", FieldType::Float}, {"JFCOST", FieldType::Float},
            {"JFGET", FieldType::Float}, {"ENDTYPE", FieldType::WideString, 10}, {"ENDQTY", FieldType::Integer},
            {"ENDDATE", FieldType::DateTime}, {"NOTCHARGE", FieldType::Integer}, {"CREATEDATE", FieldType::TimeStamp},
            {"CREATEUSER", FieldType::String, 20}};
        sql.on("select * from T_L_CLIENTLEVEL where 1=2").rows(level);
        sql.on("select * from T_L_CLIENTLEVEL where ID='L1'")
            .rows(level,
                {{"L1", "01", "金卡", 0.95, 10.0, 1.0, "年", 1, Value::null(), Value::null(), Value::null(), "0001"}});
        sql.columns("T_L_CLIENTLEVEL",
            {"ID", "CODE", "NAME", "DISCRATE", "JFCOST", "JFGET", "ENDTYPE", "ENDQTY", "ENDDATE", "NOTCHARGE",
                "CREATEDATE", "CREATEUSER"});
        // A new level has no exceptions yet.
        sql.onPattern("^SELECT \\* FROM VIW_T_L_CLIENTLEVEL_DETAIL WHERE").rows(shopFields());
        sql.onPattern("^SELECT \\* FROM VIW_T_L_CLIENTLEVEL_GOODSTYPE WHERE").rows(typeFields());
        sql.on("SELECT * FROM VIW_T_L_CLIENTLEVEL_DETAIL WHERE T_L_CLIENTLEVEL_ID='L1'")
            .rows(shopFields(), {{"D1", "L1", "S1", "总店", 0.9, 10.0, 1.0}});
        sql.on("SELECT * FROM VIW_T_L_CLIENTLEVEL_GOODSTYPE WHERE T_L_CLIENTLEVEL_ID='L1'")
            .rows(typeFields(), {{"G1", "L1", "T1", "饮料", 0.8}});
        exists("T_L_CLIENTLEVEL_DETAIL");
        exists("T_L_CLIENTLEVEL_GOODSTYPE");
        // Texts recorded so far are dropped, so a test looks only at what it caused itself.
        session.sql.clearTexts();
    }
    static QList<platform::FieldDef> shopFields()
    {
        return {{"ID", FieldType::String}, {"T_L_CLIENTLEVEL_ID", FieldType::String},
            {"T_L_SHOP_ID", FieldType::String}, {"NAME", FieldType::WideString}, {"DISCRATE", FieldType::Float},
            {"JFCOST", FieldType::Float}, {"JFGET", FieldType::Float}};
    }
    static QList<platform::FieldDef> typeFields()
    {
        return {{"ID", FieldType::String}, {"T_L_CLIENTLEVEL_ID", FieldType::String},
            {"T_L_GOODSTYPE_ID", FieldType::String}, {"NAME", FieldType::WideString}, {"DISCRATE", FieldType::Float}};
    }

    // Passes its arguments through Params, as the form takes no others; an empty selId opens a new
    // level. The fixture owns the form through m_form, so the next open() in the same test
    // destroys the previous form, and a pointer kept from it must no longer be used.
    TfrmF_T_L_CLENTLEVEL *open(const QString &selId)
    {
        Params->Insert("ModName", "T_L_CLIENTLEVEL");
        Params->Insert("SelID", selId);
        QString error;
        auto *form
            = qobject_cast<TfrmF_T_L_CLENTLEVEL *>(platform::CreateFormByName("TfrmF_T_L_CLENTLEVEL", nullptr, &error));
        EXPECT_TRUE(form) << error.toStdString();
        form->setReleasedByCaller(true);
        form->show();
        m_form.reset(form);
        return form;
    }
    // Fills the boxes and presses Add, so the form's own checks decide whether a row appears. An
    // empty id is passed as an invalid QVariant, which stands for no choice. Cost and points may
    // be left null; they are then saved as 0.
    static void addShop(TfrmF_T_L_CLENTLEVEL *form, const QString &id, const QString &name, const Value &rate,
        const Value &cost = Value::null(), const Value &get = Value::null())
    {
        form->edtT_L_SHOP->setChoice(name, id.isEmpty() ? QVariant() : QVariant(id));
        form->edtDISCRATES->setValue(rate);
        form->edtJFCOSTS->setValue(cost);
        form->edtJFGETS->setValue(get);
        form->btnAddShop->click();
    }
    // Works like addShop for the goods-type list, which has a discount but no points figures.
    static void addType(TfrmF_T_L_CLENTLEVEL *form, const QString &id, const QString &name, const Value &rate)
    {
        form->edtT_L_GOODSTYPE->setChoice(name, id.isEmpty() ? QVariant() : QVariant(id));
        form->edtDISCRATES_G->setValue(rate);
        form->btnAddGoodsType->click();
    }
    // A click on the delete cell of the grid's row.
    static void clickDelete(controls::GridView *grid, int row)
    {
        QTableView *table = grid->table();
        // Emits the table's signal directly, so the cell needs no screen position and does not
        // have to be scrolled into view. The column is looked up by its field name, OPE, and so
        // may move.
        Q_EMIT table->clicked(table->model()->index(row, grid->findColumn("OPE")));
    }
    // Looks for the framed save text and also for bare statements on the level table. A level
    // write sent outside the transaction would therefore raise the count above the one text that
    // the tests expect.
    QStringList saves() const
    {
        return sentStarting({"SET XACT_ABORT ON; BEGIN TRAN;", "update T_L_CLIENTLEVEL", "Insert into T_L_CLIENTLEVEL",
            "delete from T_L_CLIENTLEVEL"});
    }
    // The statements of one save text, without its transaction frame.
    static QStringList statements(const QString &text)
    {
        // With XACT_ABORT on, SQL Server rolls back the whole transaction on a run-time error, so
        // the frame is part of what is checked. A text of frame, A, B and COMMIT comes back as the
        // two entries A and B. The split is at "; ", so test values must not contain that pair of
        // characters.
        const QString head = "SET XACT_ABORT ON; BEGIN TRAN; ";
        const QString tail = "; COMMIT";
        EXPECT_TRUE(text.startsWith(head) && text.endsWith(tail)) << text.toStdString();
        return text.mid(head.size(), text.size() - head.size() - tail.size()).split("; ");
    }

    // Keeps the latest form alive until the next open() or the end of the test.
    std::unique_ptr<TfrmF_T_L_CLENTLEVEL> m_form;
};

} // namespace

TEST_F(ClientLevelEditTest, SavingWritesTheLevelAndBothExceptionListsInOneTransaction)
{
    auto *form = open("L1");
    EXPECT_EQ(form->pgcMain->currentIndex(), 0);
    EXPECT_TRUE(form->pgcMain->isTabVisible(1));
    EXPECT_TRUE(form->pgcMain->isTabVisible(2));
    // Points boxes with fractions are raised to whole numbers: 10.2 yuan for 1.5 points is 11 for 2.
    addShop(form, "S2", "东店", 0.85, 10.2, 1.5);
    addType(form, "T2", "零食", 0.7);
    // T2 was added behind T1, so row 0 is still T1, and T2 is what remains.
    clickDelete(form->grdGoodsType, 0);
    EXPECT_EQ(form->pSetGoodsType->qry->recordCount(), 1) << "T1 deleted from the list";
    // Writes the name straight to the dataset; post() ends the edit before OK is pressed.
    form->pData->qry->edit();
    form->pData->qry->setValue("NAME", "金卡会员");
    form->pData->qry->post();
    form->btnOK->click();

    EXPECT_EQ(boxes.last().text, "恭喜，数据保存成功");
    EXPECT_EQ(form->result(), mrOk);
    const QStringList texts = saves();
    ASSERT_EQ(texts.size(), 1) << texts.join("\n").toStdString();
    const QStringList parts = statements(texts[0]);
    // Six statements: the level's update, then a delete and two inserts for the shops, then a
    // delete and one insert for the goods types.
    ASSERT_EQ(parts.size(), 6) << texts[0].toStdString();
    EXPECT_TRUE(parts[0].startsWith("update T_L_CLIENTLEVEL set") && parts[0].contains("'金卡会员'"))
        << parts[0].toStdString();
    // Each list is replaced as a whole: its stored rows are deleted and the rows in memory
    // inserted. S1 is therefore written again although it was not touched. The deletes must come
    // before the inserts of the same list, or they would remove the new rows.
    EXPECT_EQ(parts.mid(1),
        QStringList({"delete from T_L_CLIENTLEVEL_DETAIL where T_L_CLIENTLEVEL_ID='L1'",
            "insert into T_L_CLIENTLEVEL_DETAIL(T_L_CLIENTLEVEL_ID, T_L_SHOP_ID, DISCRATE, JFCOST, JFGET)"
            " values('L1','S1',0.9,10,1)",
            "insert into T_L_CLIENTLEVEL_DETAIL(T_L_CLIENTLEVEL_ID, T_L_SHOP_ID, DISCRATE, JFCOST, JFGET)"
            " values('L1','S2',0.85,11,2)",
            "delete from T_L_CLIENTLEVEL_GOODSTYPE where T_L_CLIENTLEVEL_ID='L1'",
            "insert into T_L_CLIENTLEVEL_GOODSTYPE(T_L_CLIENTLEVEL_ID, T_L_GOODSTYPE_ID, DISCRATE ) "
            "values('L1','T2',0.7)"}));
}

// A refused write of any part is a failed save: the form says so and stays open, and
// nothing of the level or its lists is kept by halves.
TEST_F(ClientLevelEditTest, RefusedExceptionWriteIsAFailedSave)
{
    for (const char *refused : {"insert into T_L_CLIENTLEVEL_DETAIL", "insert into T_L_CLIENTLEVEL_GOODSTYPE"}) {
        SCOPED_TRACE(refused);
        // onPattern takes a regular expression, so the statement text is escaped to be matched
        // literally. The error is given once, because the second round's save text also contains
        // the shop insert and would otherwise meet the first round's refusal instead of its own.
        session.sql.onPattern(QRegularExpression::escape(QString::fromLatin1(refused)))
            .error("INSERT 语句与 FOREIGN KEY 约束冲突")
            .times(1);
        boxes.clear();
        auto *form = open("L1");
        form->pData->qry->edit();
        form->pData->qry->setValue("NAME", "金卡会员");
        form->pData->qry->post();
        form->btnOK->click();
        ASSERT_GE(boxes.count(), 1);
        EXPECT_EQ(boxes.last().kind, platform::MessageKind::Error);
        EXPECT_EQ(boxes.last().text, "数据保存失败，请联系管理员");
        EXPECT_NE(form->result(), mrOk);
        EXPECT_TRUE(form->isVisible());
        // Looks through every box, so a message of success shown before the error is noticed too.
        for (const auto &box : boxes.messages())
            EXPECT_NE(box.text, "恭喜，数据保存成功");
        // The log is stored in GBK and has to be converted before its text is searched. The user
        // gets a general message; the database's own reason is found here.
        EXPECT_TRUE(platform::FromGbk(session.dir.readFile("ErrorLog.txt")).contains("FOREIGN KEY"));
    }
}

TEST_F(ClientLevelEditTest, NewLevelWritesItsExceptionsUnderItsNewId)
{
    auto *form = open(QString());
    // The ID is there as soon as the form opens, before anything is saved. This is what lets the
    // exception rows refer to a level that is not stored yet.
    const QString id = form->pData->qry->value("ID").toString();
    ASSERT_EQ(id.size(), 36);
    form->pData->qry->edit();
    form->pData->qry->setValue("CODE", "03");
    form->pData->qry->setValue("NAME", "铜卡");
    form->pData->qry->post();
    addShop(form, "S1", "总店", 1);
    form->btnOK->click();

    EXPECT_EQ(form->result(), mrOk);
    const QStringList texts = saves();
    ASSERT_EQ(texts.size(), 1) << texts.join("\n").toStdString();
    const QStringList parts = statements(texts[0]);
    // Four statements: the level's insert, the shops' delete and single insert, and the goods
    // types' delete with no insert after it.
    ASSERT_EQ(parts.size(), 4) << texts[0].toStdString();
    EXPECT_TRUE(parts[0].startsWith("Insert into T_L_CLIENTLEVEL(")) << parts[0].toStdString();
    // New IDs show as '<ID>': the level's own is checked on the sent text below.
    EXPECT_EQ(parts.mid(1),
        QStringList({"delete from T_L_CLIENTLEVEL_DETAIL where T_L_CLIENTLEVEL_ID='<ID>'",
            "insert into T_L_CLIENTLEVEL_DETAIL(T_L_CLIENTLEVEL_ID, T_L_SHOP_ID, DISCRATE, JFCOST, JFGET)"
            " values('<ID>','S1',1,0,0)",
            "delete from T_L_CLIENTLEVEL_GOODSTYPE where T_L_CLIENTLEVEL_ID='<ID>'"}))
        << "an empty list leaves no rows";
    // Ties the shop row to the ID read from the form at the start; the comparison above would
    // accept any new ID in its place.
    EXPECT_TRUE(session.sql.plainTexts()
                    .filter("insert into T_L_CLIENTLEVEL_DETAIL")
                    .value(0)
                    .contains(QString("values('%1','S1'").arg(id)));
}

TEST_F(ClientLevelEditTest, AddingAnExceptionIsRefusedWithItsReason)
{
    struct Case
    {
        const char *why;
        // The step under test, run on a freshly opened form.
        std::function<void(TfrmF_T_L_CLENTLEVEL *)> add;
        const char *text;
    };
    // The shop cases give the ID as "s1" while the list holds S1, so the check for duplicates has
    // to ignore case. Both lists refuse a second entry even when its discount differs, as T1 with
    // 0.5 against the stored 0.8 shows. Zero, null and negative discounts share one message.
    const Case cases[] = {
        {"no shop chosen", [](auto *f) { addShop(f, "", "", 0.9); }, "请选择门店！"},
        {"shop discount 0", [](auto *f) { addShop(f, "S2", "东店", 0); }, "请输入正确的折扣率！"},
        {"shop discount empty", [](auto *f) { addShop(f, "S2", "东店", Value::null()); }, "请输入正确的折扣率！"},
        {"shop listed already", [](auto *f) { addShop(f, "s1", "总店", 0.9); }, "请门店已存在！"},
        {"no goods type chosen", [](auto *f) { addType(f, "", "", 0.9); }, "请选择商品类别！"},
        {"goods type discount below 0", [](auto *f) { addType(f, "T2", "零食", -0.5); }, "请输入正确的折扣率！"},
        {"goods type listed already", [](auto *f) { addType(f, "T1", "饮料", 0.5); }, "请商品类别已存在！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        boxes.clear();
        // Opened anew for each case, so both lists start with one row and a count still at 1 means
        // that nothing was added.
        auto *form = open("L1");
        c.add(form);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, c.text);
        EXPECT_EQ(form->pSet->qry->recordCount(), 1);
        EXPECT_EQ(form->pSetGoodsType->qry->recordCount(), 1);
    }
}

TEST_F(ClientLevelEditTest, DeletedShopMayBeAddedAgainBeforeSaving)
{
    auto *form = open("L1");
    clickDelete(form->grdData, 0);
    EXPECT_EQ(form->pSet->qry->recordCount(), 0);
    addShop(form, "S1", "总店", 0.8, 5, 1);
    // No box means the duplicate check looks at the rows now in the list, not at those stored in
    // the database, where S1 still exists.
    EXPECT_EQ(boxes.count(), 0);
    ASSERT_EQ(form->pSet->qry->recordCount(), 1);
    EXPECT_EQ(form->pSet->qry->value("NAME").toString(), "总店");
    // The add button fills in the owning level and a new row ID itself; addShop passes neither.
    EXPECT_EQ(form->pSet->qry->value("T_L_CLIENTLEVEL_ID").toString(), "L1");
    EXPECT_EQ(form->pSet->qry->value("ID").toString().size(), 36) << "a new time-ordered ID";
}

TEST_F(ClientLevelEditTest, CancelWritesNothing)
{
    auto *form = open("L1");
    addShop(form, "S2", "东店", 0.85);
    clickDelete(form->grdGoodsType, 0);
    form->btnCancel->click();
    // The list changes above lived in memory, so closing by Cancel leaves no statement to send,
    // not even for the deleted row.
    EXPECT_EQ(saves(), QStringList());
}

TEST_F(ClientLevelEditTest, WithoutExceptionTablesOnlyTheLevelIsSaved)
{
    // Set before open(), which is where the form decides which tabs to show.
    exists("T_L_CLIENTLEVEL_DETAIL", false);
    exists("T_L_CLIENTLEVEL_GOODSTYPE", false);
    auto *form = open("L1");
    EXPECT_TRUE(form->pgcMain->isTabVisible(0));
    EXPECT_FALSE(form->pgcMain->isTabVisible(1));
    EXPECT_FALSE(form->pgcMain->isTabVisible(2));
    // Both views begin with this text, so a single check covers the two lists.
    EXPECT_FALSE(sentLike("SELECT * FROM VIW_T_L_CLIENTLEVEL")) << "the lists are not read";
    form->btnOK->click();
    EXPECT_EQ(form->result(), mrOk);
    const QStringList texts = saves();
    ASSERT_EQ(texts.size(), 1) << texts.join("\n").toStdString();
    // With no lists to write, the update is sent bare, without the transaction frame; statements()
    // would not accept this text.
    EXPECT_TRUE(texts[0].startsWith("update T_L_CLIENTLEVEL set"));
}

TEST_F(ClientLevelEditTest, ListThatCouldNotBeReadIsNotRewritten)
{
    // Replaces the answer from SetUp, for the shop list alone; the goods types still load.
    session.sql.on("SELECT * FROM VIW_T_L_CLIENTLEVEL_DETAIL WHERE T_L_CLIENTLEVEL_ID='L1'").error("连接中断");
    auto *form = open("L1");
    form->btnOK->click();
    EXPECT_EQ(form->result(), mrOk);
    const QStringList texts = saves();
    ASSERT_EQ(texts.size(), 1) << texts.join("\n").toStdString();
    const QStringList parts = statements(texts[0]);
    // Three statements: the level's update, then the delete and the insert of T1. A list that
    // failed to load is empty in memory, and replacing it as usual would delete the stored shop
    // rows without putting any back.
    ASSERT_EQ(parts.size(), 3) << texts[0].toStdString();
    EXPECT_TRUE(parts[0].startsWith("update T_L_CLIENTLEVEL set"));
    EXPECT_EQ(parts[1], "delete from T_L_CLIENTLEVEL_GOODSTYPE where T_L_CLIENTLEVEL_ID='L1'");
    EXPECT_FALSE(texts[0].contains("T_L_CLIENTLEVEL_DETAIL")) << "the unread list is left as stored";
}

TEST_F(ClientLevelEditTest, ValidityUnitEnablesItsBox)
{
    auto *form = open("L1");
    struct Case
    {
        const char *unit;
        bool qty;
        bool date;
    };
    // The units run on one form, so each case also checks that the boxes leave the state of the
    // case before. Counted units open the quantity, a fixed time opens the date, and the permanent
    // one closes both.
    for (const Case &c : {Case {"永久", false, false}, Case {"年", true, false}, Case {"周", true, false},
             Case {"天", true, false}, Case {"指定时间", false, true}, Case {"月", true, false}}) {
        SCOPED_TRACE(c.unit);
        form->cbxENDTYPE->setCurrentText(QString::fromUtf8(c.unit));
        EXPECT_EQ(form->edtENDQTY->isEnabled(), c.qty);
        EXPECT_EQ(form->edtENDDATE->isEnabled(), c.date);
    }
}

TEST_F(ClientLevelEditTest, NotChargeBoxOnlyWithItsColumnAndStoresOneOrZero)
{
    {
        auto *form = open("L1");
        // The level's rows carry a NOTCHARGE field from SetUp, so that alone does not bring up the
        // box; the lookup in syscolumns below does. Without the column the pointer stays null, and
        // code using it has to check.
        EXPECT_FALSE(form->chkNOTCHARGE) << "the column is not there";
    }
    // Probe results are remembered between forms. Without this call the earlier answer, that the
    // column is missing, would still hold for the second form.
    ForgetProbes(); // another database, with the column
    session.sql.on("select 1 from [syscolumns] where id=object_id('T_L_CLIENTLEVEL') and name='NOTCHARGE'")
        .rows({{"X", FieldType::Integer}}, {{1}});
    auto *form = open("L1");
    ASSERT_TRUE(form->chkNOTCHARGE);
    EXPECT_EQ(form->chkNOTCHARGE->text(), "不允许充值");
    EXPECT_FALSE(form->chkNOTCHARGE->isChecked()) << "NULL shows as not ticked";
    // Ticking stores 1 and unticking stores 0; the field does not return to the null it started
    // with.
    form->chkNOTCHARGE->click();
    EXPECT_EQ(form->pData->qry->value("NOTCHARGE").toInt(), 1);
    form->chkNOTCHARGE->click();
    EXPECT_EQ(form->pData->qry->value("NOTCHARGE").toInt(), 0);
}
