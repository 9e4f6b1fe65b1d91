/*
 * Tests the multiple-choice lookup list, where each row carries a SEL column that the user ticks.
 * The select supplies SEL as 0, ticking edits it in the loaded rows, and OK joins the ticked rows
 * into comma-separated SelID and SelName in Params. As with the single list, replies and
 * parameters must be set before the form is created, because creation runs the select.
 */
#include "dictionary/BEFindList_Muti.h"

#include "controls/GridView.h"
#include "tests/dictionary/LookupTestBase.h"

#include <QAction>
#include <QCheckBox>
#include <QTableView>
#include <QTest>

using platform::FieldType;
using platform::Value;

namespace {

// There is no common employee reply here; a test that needs rows scripts them itself before
// creating the form.
class BEFindList_MutiTest : public LookupTestBase
{
protected:
    // n rows E1..En of the module named by names (or "员工i"), none ticked.
    void answerEmployees(int n, const QStringList &names = {}, const QString &module = "T_L_EMPLOY")
    {
        // When names are given there must be at least n of them. CODE is padded to three digits,
        // so row 1 gets 001.
        QList<QList<Value>> rows;
        for (int i = 1; i <= n; ++i)
            rows.append({0, QStringLiteral("E%1").arg(i), QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')),
                names.isEmpty() ? QStringLiteral("员工%1").arg(i) : names[i - 1]});
        sql.onPattern("^select 0 AS SEL,\\* from " + module + " ")
            .rows({{"SEL", FieldType::Integer, 0}, {"ID", FieldType::WideString, 36},
                      {"CODE", FieldType::WideString, 20}, {"NAME", FieldType::WideString, 50}},
                rows);
    }

    // Row numbers start at 0. The change needs edit before and post after it, and the ticked row
    // stays current.
    static void tick(TfrmBEFindList_Muti &form, int row)
    {
        form.pData->qry->setRecNo(row);
        form.pData->qry->edit();
        form.pData->qry->setValue("SEL", 1);
        form.pData->qry->post();
    }
};

} // namespace

// ShopPri is set on purpose: none of the three selects may contain a shop condition. The creator
// filter remains, and only for T_L_EMPLOY.
TEST_F(BEFindList_MutiTest, SelectCarriesTheTickColumnWithoutShopFilters)
{
    AppInfo->Insert("ShopPri", "('S1')");
    for (const char *module : {"T_L_EMPLOY", "T_L_GOODS", "T_L_AREA"}) {
        SCOPED_TRACE(module);
        callFor(module);
        sql.clearTexts();
        TfrmBEFindList_Muti form;
        const QString head = QString("select 0 AS SEL,* from ") + module + " where 1=1 ";
        const QString creator = QString(module) == "T_L_EMPLOY" ? " and CREATEUSER='0001'" : "";
        EXPECT_EQ(selectsOf("select 0 AS SEL"), QStringList {head + creator + " order by CODE"});
        EXPECT_EQ(form.FindSQL(), head + creator + " order by CODE");
    }
}

// Ticks the third row before the first, yet the answer is E1,E3: the rows are collected in list
// order, not in the order of ticking. E2 is current but unticked and stays out.
TEST_F(BEFindList_MutiTest, OkAnswersTheTickedRowsInRowOrder)
{
    answerEmployees(3);
    callFor("T_L_EMPLOY", "E2");
    TfrmBEFindList_Muti form;
    EXPECT_EQ(form.pData->qry->value("ID").toString(), "E2") << "SelID only makes the row current";
    EXPECT_EQ(form.pData->qry->value("SEL").toInt(), 0);
    tick(form, 2);
    tick(form, 0);
    form.btnOKClick();
    EXPECT_EQ(form.result(), 1);
    EXPECT_FALSE(Params->GetBool("bClear"));
    EXPECT_EQ(Params->GetString("SelID"), "E1,E3");
    EXPECT_EQ(Params->GetString("SelName"), "员工1,员工3");
}

// OK without ticks is accepted and overwrites the earlier E2 and 旧名 with empty texts. The current
// row is no substitute for a tick.
TEST_F(BEFindList_MutiTest, NothingTickedAnswersEmptyLists)
{
    answerEmployees(3);
    callFor("T_L_EMPLOY", "E2");
    Params->Insert("SelName", "旧名");
    TfrmBEFindList_Muti form;
    form.btnOKClick();
    EXPECT_EQ(form.result(), 1);
    EXPECT_EQ(Params->GetString("SelID"), "");
    EXPECT_EQ(Params->GetString("SelName"), "");
}

TEST_F(BEFindList_MutiTest, LongNameListIsShortenedButEveryIdKept)
{
    QStringList names, ids;
    for (int i = 1; i <= 11; ++i) {
        // Adding the counter to the character code gives every name a different third character,
        // so a wrong cut or order would show.
        names << QStringLiteral("员工%1号").arg(QChar(u'甲' + i));
        ids << QStringLiteral("E%1").arg(i);
    }
    answerEmployees(11, names);
    callFor("T_L_EMPLOY");
    TfrmBEFindList_Muti form;
    form.mnuAllSel->trigger();
    form.btnOKClick();
    // 11 names of 4 characters and 10 commas make 54 characters.
    EXPECT_EQ(Params->GetString("SelName"), names.join(',').left(30) + "……");
    // 30 characters are kept and the ellipsis adds 2.
    EXPECT_EQ(Params->GetString("SelName").size(), 32);
    // The IDs join to 9 x 2 + 2 x 3 + 10 = 34 characters, also over 30, so a cut applied to them
    // would be noticed. They must stay whole because each one identifies a row.
    EXPECT_EQ(Params->GetString("SelID"), ids.join(','));
}

TEST_F(BEFindList_MutiTest, DoubleClickTogglesAndMenuTicksAll)
{
    // Goods show their find fields in the lookup grid.
    answerEmployees(3, {}, "T_L_GOODS");
    callFor("T_L_GOODS");
    TfrmBEFindList_Muti form;
    form.show();
    platform::MemDataSet *ds = form.pData->qry;
    QTableView *table = form.grdData->table();
    // The cell position is only meaningful after show, once the table is laid out. Row index 1 is
    // the second row, E2.
    const QPoint second = table->visualRect(table->model()->index(1, form.grdData->findColumn("NAME"))).center();
    // A double click as the window system delivers it: a click, then the double click.
    auto doubleClick = [&] {
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, second);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, second);
    };
    // The single click that comes first must not change the tick; together the two events toggle
    // SEL once.
    doubleClick();
    EXPECT_EQ(ds->value("ID").toString(), "E2");
    EXPECT_EQ(ds->value("SEL").toInt(), 1);
    EXPECT_TRUE(form.isVisible()) << "a double click ticks, it does not choose";
    doubleClick();
    EXPECT_EQ(ds->value("SEL").toInt(), 0);

    form.mnuAllSel->trigger();
    QString ids, names;
    // Both texts are replaced on each call, so the same variables can be reused; after mnuN1
    // nothing is ticked and ids becomes empty.
    JoinTickedRows(ds, ids, names);
    EXPECT_EQ(ids, "E1,E2,E3");
    form.mnuN1->trigger();
    JoinTickedRows(ds, ids, names);
    EXPECT_EQ(ids, "");

    // Ticks live only in the loaded rows. A find reads them anew with SEL 0, into the same
    // dataset, so the pointer stays usable.
    form.mnuAllSel->trigger();
    form.btnFindClick();
    JoinTickedRows(ds, ids, names);
    EXPECT_EQ(ids, "") << "a find starts without ticks";
}
