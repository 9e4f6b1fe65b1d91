#include "controls/ButtonEdit.h"
#include "controls/GridView.h"
#include "sales/F_ChangeCardNo.h"
#include "sales/F_ChangeYeWuYuan.h"
#include "sales/F_SelGoods_JS.h"
#include "tests/sales/SalesFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using platform::FieldType;
using platform::MessageButton;
using platform::MessageKind;

namespace {

// Serves both as the scripted query and as the expected text of what the picker sends, so a change
// to the picker's SQL has to be made here too.
const QString OfferedItems = QStringLiteral("select * from T_L_GOODS_JS where isnull(ISSTOP,0)=0");

class PickersTest : public SalesTest
{
protected:
    // The returned pointer owns the dialog, which is why it is marked as released by the caller
    // before it is shown. The dialog outlives its own closing, so a test can still read its result
    // and fields after OK. The exposure check is an EXPECT because an ASSERT cannot be used in a
    // function that returns a value.
    template <typename Dialog> std::unique_ptr<Dialog> open()
    {
        auto dialog = std::make_unique<Dialog>();
        dialog->setReleasedByCaller(true);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }
    // The whole item table holds a stopped item; only the offered ones come back.
    void items(int offered)
    {
        const QList<platform::FieldDef> fields {{"ID", FieldType::String}, {"CODE", FieldType::String},
            {"NAME", FieldType::WideString}, {"ISSTOP", FieldType::Integer}};
        // A picker that dropped the ISSTOP condition would get these three rows, and the expected
        // count of 2 would fail.
        session.sql.on(QStringLiteral("select * from T_L_GOODS_JS"))
            .rows(fields, {{"G1", "01", "台球", 0}, {"G0", "00", "旧台球", 1}, {"G2", "02", "棋牌", 0}});
        QList<QList<platform::Value>> rows {{"G1", "01", "台球", 0}, {"G2", "02", "棋牌", 0}};
        // Takes the first rows of the list: 2 gives G1 and G2, 0 gives an answer with the columns
        // but no rows.
        session.sql.on(OfferedItems).rows(fields, rows.mid(0, offered));
    }
    // Values come in the fixed order item, salesman ID, salesman name, tag. A key that is missing
    // and one that is empty look the same here.
    static QStringList keys()
    {
        QStringList values;
        for (const char *key : {"T_L_GOODS_JS_ID", "T_L_YEWUYUAN_ID", "T_L_YEWUYUAN_NAME", "CARDNO"})
            values << Params->GetString(QLatin1String(key));
        return values;
    }
};

TEST_F(PickersTest, ItemPickerOffersRunningItemsAndHandsBackTheChoice)
{
    items(2);
    auto picker = open<TfrmF_SelGoods_JS>();
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("选择计时项目"));
    EXPECT_EQ(session.sql.plainTexts(), QStringList {OfferedItems});
    ASSERT_EQ(picker->pData->qry->recordCount(), 2) << "the stopped item is not offered";
    EXPECT_EQ(picker->grdData->column(0).caption, QStringLiteral("项目编号"));

    picker->edtCARDNO->setText(QStringLiteral("A07"));
    // A double click as the window system delivers it: a click, then the double click.
    QTableView *table = picker->grdData->table();
    // Row index 1 is the second item, G2, so the result cannot be mistaken for the first row being
    // taken by default.
    const QPoint second = table->visualRect(table->model()->index(1, 0)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, second);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(picker->result(), int(mrOk));
    EXPECT_EQ(keys(), (QStringList {"G2", "", "", "A07"})) << "no salesman: two empty keys";
    EXPECT_EQ(boxes.count(), 0) << "the salesman hint is off";
}

TEST_F(PickersTest, ItemPickerAsksAboutAMissingSalesmanOnlyWhenTheOptionSaysSo)
{
    struct Case
    {
        // The answer is scripted only when questions is not 0; in the other rows it has no effect.
        const char *why;
        int hint;
        bool salesman;
        MessageButton answer;
        int questions;
        bool closed;
    } const cases[] = {
        {"hint on, no salesman, Cancel", 1, false, MessageButton::Cancel, 1, false},
        {"hint on, no salesman, OK", 1, false, MessageButton::Ok, 1, true},
        {"hint on, salesman chosen", 1, true, MessageButton::Ok, 0, true},
        {"hint off", 0, false, MessageButton::Ok, 0, true},
    };
    items(2);
    for (const Case &c : cases) {
        AccOpt->Insert(QStringLiteral("JSXF_YWY_HINT"), c.hint);
        // Without this, the G1 handed back by one case would still be there for the next, and a
        // picker that wrote nothing would pass.
        Params->Clear();
        boxes.clear();
        if (c.questions)
            boxes.script({c.answer});
        auto picker = open<TfrmF_SelGoods_JS>();
        if (c.salesman)
            picker->edtT_L_YEWUYUAN->setChoice(QStringLiteral("张三"), QStringLiteral("Y1"));
        picker->btnOK->click();
        EXPECT_EQ(boxes.count(), c.questions) << c.why;
        if (c.questions) {
            EXPECT_EQ(boxes.last().text, QStringLiteral("当前未选择业务员，是否确定不选择业务员？"));
        }
        EXPECT_EQ(picker->isVisible(), !c.closed) << c.why;
        // No row is clicked, so OK takes the first item, G1. After Cancel the key stays empty,
        // since nothing is handed back while the picker is still open.
        EXPECT_EQ(Params->GetString(QStringLiteral("T_L_GOODS_JS_ID")), c.closed ? QStringLiteral("G1") : QString())
            << c.why;
    }
}

TEST_F(PickersTest, ItemPickerWithoutItemsWarnsAndStaysOpen)
{
    items(0);
    auto picker = open<TfrmF_SelGoods_JS>();
    picker->btnOK->click();
    EXPECT_EQ(boxes.last().kind, MessageKind::Warning);
    EXPECT_EQ(boxes.last().text, QStringLiteral("没有待选择数据！"));
    EXPECT_TRUE(picker->isVisible());
    EXPECT_TRUE(Params->GetString(QStringLiteral("T_L_GOODS_JS_ID")).isEmpty());
}

TEST_F(PickersTest, SalesmanLookupTakesTheTickedSalesmenOrClearsTheBox)
{
    items(2);
    QString selIdShown;
    bool clear = false;
    forms.add(QStringLiteral("TfrmBEFindList_Muti"));
    forms.whileOpen(QStringLiteral("TfrmBEFindList_Muti"), [&] {
        EXPECT_EQ(Params->GetString(QStringLiteral("SelModName")), QStringLiteral("T_L_YEWUYUAN"));
        selIdShown = Params->GetString(QStringLiteral("SelID"));
        Params->Insert(QStringLiteral("bClear"), clear);
        Params->Insert(QStringLiteral("SelID"), QStringLiteral("Y1,Y2"));
        Params->Insert(QStringLiteral("SelName"), QStringLiteral("张三,李四"));
    });
    auto picker = open<TfrmF_SelGoods_JS>();
    picker->edtT_L_YEWUYUAN->pressButton();
    EXPECT_EQ(selIdShown, QString());
    EXPECT_EQ(picker->edtT_L_YEWUYUAN->text(), QStringLiteral("张三,李四"));
    EXPECT_EQ(picker->edtT_L_YEWUYUAN->keyValue().toString(), QStringLiteral("Y1,Y2"));

    clear = true;
    picker->edtT_L_YEWUYUAN->pressButton();
    EXPECT_EQ(selIdShown, QStringLiteral("Y1,Y2")) << "the current choice goes to the lookup";
    EXPECT_EQ(picker->edtT_L_YEWUYUAN->text(), QString());
    EXPECT_EQ(picker->edtT_L_YEWUYUAN->keyValue().toString(), QString());
}

TEST_F(PickersTest, TagDialogStartsWithTheVisitsTagAndHandsBackWhatIsTyped)
{
    Params->Insert(QStringLiteral("CARDNO"), QStringLiteral("A01"));
    auto dialog = open<TfrmF_ChangeCardNo>();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("更换手牌/桌台"));
    EXPECT_EQ(dialog->edtCARDNO->text(), QStringLiteral("A01"));
    dialog->edtCARDNO->clear();
    dialog->btnOK->click();
    EXPECT_EQ(dialog->result(), int(mrOk));
    // Tells a key written as empty from one that was removed, which the string comparison below
    // cannot do.
    EXPECT_TRUE(Params->GetValue(QStringLiteral("CARDNO")).isValid());
    EXPECT_EQ(Params->GetString(QStringLiteral("CARDNO")), QString()) << "an empty tag is allowed";

    // Set again because the first dialog left the key empty. The typed B2 differs from A01, so a
    // Cancel that wrote the box back would show.
    Params->Insert(QStringLiteral("CARDNO"), QStringLiteral("A01"));
    auto left = open<TfrmF_ChangeCardNo>();
    left->edtCARDNO->setText(QStringLiteral("B2"));
    left->btnCancel->click();
    EXPECT_EQ(left->result(), int(mrCancel));
    EXPECT_EQ(Params->GetString(QStringLiteral("CARDNO")), QStringLiteral("A01"));
}

TEST_F(PickersTest, SalesmanDialogClearBoxEmptiesAndLocksTheSalesman)
{
    Params->Insert(QStringLiteral("T_L_YEWUYUAN_ID"), QStringLiteral("Y1"));
    Params->Insert(QStringLiteral("T_L_YEWUYUAN_NAME"), QStringLiteral("张三"));
    auto dialog = open<TfrmF_ChangeYeWuYuan>();
    EXPECT_EQ(dialog->edtT_L_YEWUYUAN->text(), QStringLiteral("张三"));
    EXPECT_EQ(dialog->edtT_L_YEWUYUAN->keyValue().toString(), QStringLiteral("Y1"));
    dialog->chkClear->click();
    EXPECT_FALSE(dialog->edtT_L_YEWUYUAN->isEnabled());
    EXPECT_EQ(dialog->edtT_L_YEWUYUAN->text(), QString());
    // Unticking only unlocks the box: the salesman is not restored, so OK replaces the starting Y1
    // and 张三 with empty strings.
    dialog->chkClear->click();
    EXPECT_TRUE(dialog->edtT_L_YEWUYUAN->isEnabled());
    dialog->btnOK->click();
    EXPECT_EQ(dialog->result(), int(mrOk));
    EXPECT_EQ(Params->GetString(QStringLiteral("T_L_YEWUYUAN_ID")), QString());
    EXPECT_EQ(Params->GetString(QStringLiteral("T_L_YEWUYUAN_NAME")), QString());
}

} // namespace
