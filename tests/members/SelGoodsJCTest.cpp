/*
 * Drives the picker of prepaid goods against scripted answers of a stored procedure and checks
 * what it hands back. The client's id goes in through the shared Params, the form sends the
 * procedure call with that id and two filters, and the id of the picked good comes back through
 * Params after OK. The answers are keyed by the exact call text and have to be scripted before the
 * form is shown, since its rows are checked right after show().
 */
#include "controls/GridView.h"
#include "foundation/AppVar.h"
#include "foundation/FormOpen.h"
#include "members/F_SelGoods_JC.h"
#include "tests/members/CountCardDictionary.h"
#include "tests/members/CountCardFixture.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/ModalDriver.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using platform::FieldType;

namespace {

// The balance grid's dictionary: good and uses left, both styled visible.
class SelGoodsJCTest : public CountCardTest
{
protected:
    // The dictionary answers have to stand before a form is shown, because the test looks up the
    // TIMES column and its visibility straight after show().
    void SetUp() override
    {
        CountCardTest::SetUp();
        DictionaryFixture::setDictionaryNames(AppInfo);
        ScriptBalanceGridDictionary(session.sql);
    }
    // Scripts the answer to one exact call text. A row gives the good's id, its name and the uses
    // left, in that order; an empty list still answers with the three columns, so the call
    // succeeds without rows.
    void balances(const QString &sql, const QList<QList<platform::Value>> &rows)
    {
        session.sql.on(sql).rows(
            {{"T_L_GOODS_JC_ID", FieldType::String}, {"NAME", FieldType::WideString}, {"TIMES", FieldType::Integer}},
            rows);
    }
};

} // namespace

TEST_F(SelGoodsJCTest, OpensWithAllBalancesAndReturnsThePickedGood)
{
    Params->Insert("T_L_CLIENT_ID_JC", "C'1");
    // The quote in C'1 arrives doubled as 'C''1'. Two empty filters bring both goods, while the
    // filters 0 and 理 bring G2 alone; a call with other text would not match either answer.
    balances("exec PRO_GETGOODSJCTIMES 'C''1','',''", {{"G1", "洗车", 5}, {"G2", "理发", 2}});
    balances("exec PRO_GETGOODSJCTIMES 'C''1','0','理'", {{"G2", "理发", 2}});

    struct Case
    {
        const char *why;
        std::function<void(TfrmF_SelGoods_JC &)> pick;
        const char *expected;
    };
    const Case cases[] = {
        {"OK on the first row", [](TfrmF_SelGoods_JC &f) { f.btnOK->click(); }, "G1"},
        {"double click on the second row",
            [](TfrmF_SelGoods_JC &f) {
                QTableView *t = f.grdData->table();
                // Model rows count from 0, so row 1 is the second good, G2.
                const QModelIndex second = t->model()->index(1, f.grdData->findColumn("NAME"));
                // Emitting the signal by hand does not move the selection as a real double click
                // would, so the current row is set first.
                t->setCurrentIndex(second);
                emit t->doubleClicked(second);
            },
            "G2"},
        {"a search narrows the rows",
            [](TfrmF_SelGoods_JC &f) {
                f.edtCODE->setText("0");
                f.edtNAME->setText("理");
                f.btnFind->click();
                f.btnOK->click();
            },
            "G2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Two neighbouring cases expect G2. Without this reset the later one could pass on the id
        // that the earlier one left behind.
        Params->Insert("T_L_GOODS_JC_ID", QString());
        TfrmF_SelGoods_JC form;
        form.setReleasedByCaller(true);
        form.show();
        EXPECT_EQ(form.pData->qry->recordCount(), 2) << "both filters empty at first";
        EXPECT_TRUE(form.grdData->isColumnVisible(form.grdData->findColumn("TIMES"))) << "columns from the dictionary";
        c.pick(form);
        EXPECT_EQ(form.result(), mrOk);
        EXPECT_EQ(Params->GetString("T_L_GOODS_JC_ID"), c.expected);
    }
}

TEST_F(SelGoodsJCTest, NoRowsOrAFailedCallLeaveOkWithoutEffect)
{
    struct Case
    {
        const char *why;
        std::function<void()> answer;
    };
    // Both cases script the same call text, so the answers are given inside the loop, one per run,
    // and not up front.
    const Case cases[] = {
        {"no balances", [&] { balances("exec PRO_GETGOODSJCTIMES '','',''", {}); }},
        {"the procedure fails", [&] { session.sql.on("exec PRO_GETGOODSJCTIMES '','',''").error("无此过程"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        c.answer();
        Params->Insert("T_L_CLIENT_ID_JC", QString());
        // A marker value that shows whether the form wrote the parameter at all; an empty string
        // could not be told from a written empty id.
        Params->Insert("T_L_GOODS_JC_ID", "unchanged");
        TfrmF_SelGoods_JC form;
        form.setReleasedByCaller(true);
        form.show();
        form.btnOK->click();
        EXPECT_TRUE(form.isVisible()) << "the picker stays open";
        EXPECT_EQ(Params->GetString("T_L_GOODS_JC_ID"), "unchanged");
        form.btnCancel->click();
        EXPECT_EQ(form.result(), mrCancel);
        EXPECT_EQ(Params->GetString("T_L_GOODS_JC_ID"), "unchanged") << "a cancel writes nothing";
    }
    // Neither an empty result nor the failed call brings up a message box in the picker.
    EXPECT_EQ(boxes.count(), 0);
}
