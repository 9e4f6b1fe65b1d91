/*
 * Tests two dialogs that take their input from Params and put their answer back there: the price
 * editor and the goods picker. DialogTest opens the form without blocking, notes the code it
 * finishes with in result, and deletes it at the end. A test fills Params and scripts the SQL
 * answers before open(), then works the controls and reads Params. OK is expected to write the
 * values back, while leaving by Cancel or Esc must not change them.
 */
#include "controls/GridModel.h"
#include "controls/GridView.h"
#include "controls/NumberEdit.h"
#include "foundation/AppVar.h"
#include "platform/MessagePresenter.h"
#include "sales/F_EditPrice.h"
#include "sales/F_QueryGoods.h"
#include "tests/support/DirectSession.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TypeText.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using platform::FieldType;

namespace {

template <typename Form> class DialogTest : public ::testing::Test
{
protected:
    // Runs while session and boxes still exist, so the form goes before what it uses. The QPointer
    // is null once a test has deleted the form itself, so the second delete does nothing.
    ~DialogTest() override { delete form.data(); }

    // Overwrites form, so a test that opens a second time deletes the first dialog beforehand.
    Form *open()
    {
        form = new Form;
        form->setReleasedByCaller(true);
        QObject::connect(form.data(), &QDialog::finished, [this](int r) { result = r; });
        form->show();
        QApplication::setActiveWindow(form);
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        return form;
    }

    DirectSession session;
    MessageRecorder boxes;
    QPointer<Form> form;
    // Stays -1 for as long as the dialog has not finished, which tells an ignored button from a
    // confirmed or cancelled one.
    int result = -1;
};

using EditPriceTest = DialogTest<TfrmF_EditPrice>;

// The sale line as the dialog receives it. PRICE is passed on its own because it need not equal
// SCRPRICE times DISCRATE.
void lineValues(double scrprice, double rate, double price)
{
    Params->Insert("SCRPRICE", scrprice);
    Params->Insert("DISCRATE", rate);
    Params->Insert("PRICE", price);
}

void retype(controls::NumberEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    TypeText(edit, text);
}

// 10 x 0.8 would be 8, but the line's own 7.5 stays until a value is edited. From then on the
// price is the product: 10 x 0.755 = 7.55, then 3.333 x 0.755 = 2.516415, shown as 2.52 and handed
// back unrounded.
TEST_F(EditPriceTest, ShowsTheLinesOwnPriceUntilAValueChanges)
{
    lineValues(10, 0.8, 7.5);
    open();
    EXPECT_TRUE(form->edtSCRPRICE->hasFocus());
    EXPECT_EQ(form->edtPRICE->text(), "7.5") << "not list price x rate";
    EXPECT_TRUE(form->edtPRICE->isReadOnly());
    retype(form->edtDISCRATE, "0.755");
    EXPECT_EQ(form->edtPRICE->value().toDouble(), 7.55);
    EXPECT_EQ(form->edtPRICE->text(), "7.55");
    retype(form->edtSCRPRICE, "3.333");
    EXPECT_DOUBLE_EQ(form->edtPRICE->value().toDouble(), 3.333 * 0.755) << "unrounded";
    EXPECT_EQ(form->edtPRICE->text(), "2.52") << "two decimals at most on screen";
    form->btnOK->click();
    EXPECT_EQ(result, mrOk);
    EXPECT_DOUBLE_EQ(Params->GetFloat("SCRPRICE"), 3.333);
    EXPECT_DOUBLE_EQ(Params->GetFloat("DISCRATE"), 0.755);
    EXPECT_DOUBLE_EQ(Params->GetFloat("PRICE"), 3.333 * 0.755);
}

TEST_F(EditPriceTest, RateIsKeptBetweenZeroAndOne)
{
    // The price follows the limited rate and not the typed one: 1.5 becomes 1 and gives 20, -0.2
    // becomes 0 and gives 0, and 0.3 stays and gives 6.
    for (const auto &[typed, kept] : {std::pair {"1.5", 1.0}, std::pair {"-0.2", 0.0}, std::pair {"0.3", 0.3}}) {
        lineValues(20, 1, 20);
        open();
        retype(form->edtDISCRATE, typed);
        form->btnOK->click();
        EXPECT_DOUBLE_EQ(Params->GetFloat("DISCRATE"), kept) << typed;
        EXPECT_DOUBLE_EQ(Params->GetFloat("PRICE"), 20 * kept) << typed;
        delete form.data();
    }
}

TEST_F(EditPriceTest, CancelAndEscLeaveTheValues)
{
    for (const bool esc : {false, true}) {
        lineValues(10, 0.8, 8);
        open();
        // Changes the price on screen as well, so both the 10 and the 8 expected below show that
        // nothing was written back.
        retype(form->edtSCRPRICE, "99");
        if (esc)
            QTest::keyClick(form->edtSCRPRICE, Qt::Key_Escape);
        else
            form->btnCancel->click();
        // Only mrOk is ruled out, whatever code the two ways of leaving finish with.
        EXPECT_NE(result, mrOk);
        EXPECT_FALSE(form->isVisible());
        EXPECT_DOUBLE_EQ(Params->GetFloat("SCRPRICE"), 10);
        EXPECT_DOUBLE_EQ(Params->GetFloat("PRICE"), 8);
        delete form.data();
    }
}

class QueryGoodsTest : public DialogTest<TfrmF_QueryGoods>
{
protected:
    void SetUp() override
    {
        AppInfo->Insert("T_L_SHOP_ID", "S1");
        // Top is the y and left is the x, so the window is expected at (80, 120).
        Params->Insert("SelFormTop", 120);
        Params->Insert("SelFormLeft", 80);
    }
    // answer() fills its rows by position, so the order here and the order there have to change
    // together.
    static QList<platform::FieldDef> goodsFields()
    {
        return {{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString},
            {"BARCODE", FieldType::String}, {"SPRICE", FieldType::Float}, {"DISCRATE", FieldType::Float},
            {"BTEJIA", FieldType::Integer}, {"TEJIA", FieldType::Float}, {"DHJF", FieldType::Integer}};
    }
    // Row i, counted from 1, gets the ID Gi, the price 10 x i and the points 100 x i: the third is
    // G3 with 30 and 300.
    void answer(const QString &sql, int count)
    {
        QList<QList<platform::Value>> rows;
        for (int i = 1; i <= count; ++i)
            rows.append({QStringLiteral("G%1").arg(i), QStringLiteral("0%1").arg(i), QStringLiteral("商品%1").arg(i),
                "", 10.0 * i, 1.0, 0, 0.0, 100 * i});
        session.sql.on(sql).rows(goodsFields(), rows);
    }
    bool shown(const char *field) const
    {
        return form->grdData->isColumnVisible(form->grdData->findColumn(QString::fromLatin1(field)));
    }
};

TEST_F(QueryGoodsTest, TickedRowsComeBackInTheOrderTicked)
{
    // The quote has to be doubled in each of the four comparisons.
    Params->Insert("Input", "O'K");
    const QString sql = "select * from VIW_SELGOODS where (CODE LIKE '%O''K%' or NAME LIKE '%O''K%' OR BARCODE LIKE "
                        "'%O''K%' or (dbo.FUN_F_GETHZPY(NAME)  like '%O''K%'))";
    answer(sql, 4);
    open();
    EXPECT_TRUE(session.sql.plainTexts().contains(sql));
    EXPECT_EQ(form->pos(), QPoint(80, 120));
    EXPECT_EQ(form->size(), QSize(708, 349));
    // Rows count from 0, so 2, 0, 3 are G3, G1 and G4, and the IDs come back in that order and not
    // in the order of the list.
    for (int row : {2, 0, 3})
        form->grdData->selectDataRow(row);
    form->btnOK->click();
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(Params->GetString("GoodsID"), "G3,G1,G4");
}

TEST_F(QueryGoodsTest, OkWithoutTicksIsConfirmedEmptyAndAnEmptyListDoesNothing)
{
    answer("select * from VIW_SELGOODS where 1=1", 2);
    // A value from an earlier selection, which OK without ticks has to replace by an empty one.
    Params->Insert("GoodsID", "old");
    open();
    form->btnOK->click();
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(Params->GetString("GoodsID"), "");

    delete form.data();
    // The mrOk of the first dialog would otherwise hide that OK does nothing on the empty list.
    result = -1;
    answer("select * from VIW_SELGOODS where 1=1", 0);
    open();
    form->btnOK->click();
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(form->isVisible());
    form->btnCancel->click();
    EXPECT_EQ(result, mrCancel);
}

TEST_F(QueryGoodsTest, PointsModeShowsThePointsInsteadOfThePrices)
{
    // With JFFILTER at 1 the statement gains the CANJF condition. The answer is scripted for
    // exactly that text, so the one record shows that it was the statement sent. SPRICE is visible
    // in both modes.
    for (const int points : {0, 1}) {
        Params->Insert("JFFILTER", points);
        answer(points ? "select * from VIW_SELGOODS where 1=1 and ISNULL(CANJF,0)=1"
                      : "select * from VIW_SELGOODS where 1=1",
            1);
        open();
        EXPECT_EQ(form->pData->GetDS()->recordCount(), 1) << points;
        EXPECT_TRUE(shown("SPRICE"));
        for (const char *field : {"DISCRATE", "BTEJIA", "TEJIA"})
            EXPECT_EQ(shown(field), points == 0) << field;
        EXPECT_EQ(shown("DHJF"), points == 1);
        delete form.data();
    }
}

TEST_F(QueryGoodsTest, MemberPricesFromTheMemberFunction)
{
    // The dialog asks whether the function exists before using it. The row says yes, and the list
    // is then read through it with the member C1 and the shop S1 from SetUp.
    session.sql.on("select 1 from [sysobjects] where name='FUN_VIW_SELGOODS_ALL'")
        .rows({{"COLUMN1", FieldType::Integer}}, {{1}});
    Params->Insert("ClientGoods", "C1");
    open();
    EXPECT_TRUE(session.sql.plainTexts().contains("select * from DBO.FUN_VIW_SELGOODS_ALL('C1','S1') where 1=1"));
}

TEST_F(QueryGoodsTest, FailedListIsReportedAndTheWindowStays)
{
    session.sql.on("select * from VIW_SELGOODS where 1=1").error("Invalid object name");
    open();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, platform::MessageKind::Error);
    EXPECT_EQ(boxes.last().caption, "错误");
    EXPECT_EQ(boxes.last().text, "查询商品信息失败，请联系管理员！");
    // The failure leaves an empty list on screen instead of closing the dialog.
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->grdData->model()->rowCount(), 0);
}

} // namespace
