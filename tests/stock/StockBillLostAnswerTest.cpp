// The stock document's save whose answer is lost after the server ran its batch, through a
// relay that drops the answer, against the TDS peer on the real FreeTDS driver and against
// the application-server peer. Both peers answer from the SQL double, so what the server
// holds after the batch is scripted once for either route.
#include "foundation/DBPackage.h"
#include "platform/MemDataSet.h"
#include "stock/StockBill.h"
#include "tests/stock/StockTestBase.h"
#include "tests/support/RelayedConnection.h"

#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

using platform::FieldType;
using platform::MessageKind;
using platform::Value;

namespace {

const QString Saved = QStringLiteral("保存出库单成功！");

class StockBillLostAnswer : public StockTestBase, public ::testing::WithParamInterface<Route>
{
protected:
    void SetUp() override
    {
        if (RelayedConnection::unavailable(GetParam()))
            GTEST_SKIP() << "tdsodbc is not installed";
        StockTestBase::SetUp();
        QString error;
        ASSERT_TRUE(link.open(GetParam(), sql, &error)) << qPrintable(error);
        // The stock out checks the stock: its one line takes all of it.
        AccOpt->Insert(QStringLiteral("ZEROOUT"), 1);
        stockLeft(2);
        form.reset(open(QStringLiteral("TfrmT_B_S_BILL")));
        ASSERT_TRUE(form);
        ASSERT_TRUE(form->pGoods->qry->locate(QStringLiteral("ID"), Value(QStringLiteral("P1"))));
        form->grdGoodsDblClick();
        form->grdGoodsDblClick();
        billID = form->pMain->qry->value(QStringLiteral("BILLID")).toString();
        billCode = form->pMain->qry->value(QStringLiteral("BILLCODE")).toString();
        sql.clearTexts();
    }
    void TearDown() override
    {
        form.reset();
        if (SQLConn)
            SQLConn->close();
    }

    void stockLeft(double qty)
    {
        sql.on(StockQtySQL(QStringLiteral("S1"), QStringLiteral("P1")))
            .rows({{"T_L_SHOP_ID", FieldType::WideString}, {"T_L_GOODS_ID", FieldType::WideString},
                      {"QTY", FieldType::Float}},
                {{"S1", "P1", qty}});
    }
    QString lookUp() const { return QStringLiteral("select 1 from T_B_S_BILL where BILLID='") + billID + u'\''; }
    QString numberCheck() const
    {
        return QStringLiteral("select 1 from T_B_S_BILL where BILLCODE='") + billCode + u'\'';
    }
    // The server ran the batch: the document holds its number and took the stock.
    void stored()
    {
        sql.on(lookUp()).rows({{"X", FieldType::Integer}}, {{1}});
        sql.on(numberCheck()).rows({{"X", FieldType::Integer}}, {{1}});
        stockLeft(0);
    }
    QStringList batches() const { return sql.plainTexts().filter(QStringLiteral("Insert into T_B_S_BILL(")); }
    // The first save: the batch reaches the server, which runs it, and its answer is lost.
    void lostAnswer()
    {
        link.relay().resetAfter("Insert into T_B_S_BILL(");
        form->btnSaveClick();
        EXPECT_EQ(link.relay().resets(), 1);
        ASSERT_EQ(batches().size(), 1);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, QStringLiteral("数据保存失败，请联系管理员！"));
        EXPECT_EQ(form->result(), 0);
        boxes.clear();
        sql.clearTexts();
    }

    RelayedConnection link;
    std::unique_ptr<TfrmStockBill> form;
    QString billID;
    QString billCode;
};

// The next save finds the document stored: no second batch, neither "单据编号重复" nor
// "库存不足" for the stock it took itself; the form closes as after a save.
TEST_P(StockBillLostAnswer, TheNextSaveFindsTheStoredDocument)
{
    lostAnswer();
    stored();
    form->btnSaveClick();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, MessageKind::Information);
    EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));
    EXPECT_EQ(boxes.last().text, QStringLiteral("上次操作已成功保存，单据编号：") + billCode);
    EXPECT_EQ(form->result(), 1);
    EXPECT_TRUE(batches().isEmpty()) << "stored once, by the first save";
    EXPECT_TRUE(sql.plainTexts().contains(lookUp()));
    EXPECT_FALSE(sql.plainTexts().contains(numberCheck())) << "the document's own number is not checked";
    EXPECT_FALSE(sql.plainTexts().contains(StockQtySQL(QStringLiteral("S1"), QStringLiteral("P1"))));
    EXPECT_EQ(form->pMain->qry->changeCount(), 0) << "kept as saved";
    EXPECT_EQ(form->pDetail->qry->changeCount(), 0);
}

// A save the server refused is not stored: the look-up finds nothing and the save goes on
// as usual, its checks first, under the same BILLID.
TEST_P(StockBillLostAnswer, ARefusedSaveIsLookedUpThenSavedAsUsual)
{
    sql.onPattern(QStringLiteral("Insert into T_B_S_BILL\\(")).error(QStringLiteral("事务死锁")).times(1);
    form->btnSaveClick();
    ASSERT_EQ(batches().size(), 1);
    sql.clearTexts();
    boxes.clear();
    form->btnSaveClick();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, Saved);
    EXPECT_EQ(form->result(), 1);
    const QStringList texts = sql.plainTexts();
    ASSERT_EQ(batches().size(), 1);
    EXPECT_TRUE(batches().first().contains(u'\'' + billID + u'\''));
    const qsizetype looked = texts.indexOf(lookUp());
    EXPECT_GE(looked, 0);
    EXPECT_LT(looked, texts.indexOf(numberCheck())) << "looked up before the checks";
    EXPECT_LT(texts.indexOf(numberCheck()), texts.indexOf(batches().first()));
}

// The look-up itself fails: nothing is saved and the form stays; the next save looks again.
TEST_P(StockBillLostAnswer, AFailedLookUpSavesNothing)
{
    lostAnswer();
    sql.on(lookUp()).error(QStringLiteral("Communication link failure")).times(1);
    form->btnSaveClick();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_EQ(boxes.last().caption, QStringLiteral("错误"));
    EXPECT_EQ(boxes.last().text, QStringLiteral("无法确认上次操作是否已保存，请检查网络后重试！"));
    EXPECT_EQ(form->result(), 0);
    EXPECT_TRUE(batches().isEmpty());
    EXPECT_FALSE(sql.plainTexts().contains(numberCheck()));

    stored();
    boxes.clear();
    form->btnSaveClick();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("上次操作已成功保存，单据编号：") + billCode);
    EXPECT_EQ(form->result(), 1);
    EXPECT_TRUE(batches().isEmpty());
}

// After a save whose answer was lost the document may be stored: every way of closing it asks
// first, Cancel keeps it open with its lines, OK closes it.
TEST_P(StockBillLostAnswer, ClosingAfterALostAnswerAsksFirst)
{
    form->show();
    lostAnswer();
    const QString question = QStringLiteral("上次操作未能确认是否已保存，关闭窗口后将无法核对，确定关闭？");
    struct Way
    {
        const char *name;
        std::function<void()> close;
    };
    const Way ways[] {
        {"取消", [&] { form->btnCancel->click(); }},
        {"close box", [&] { form->close(); }},
        {"Esc", [&] { QTest::keyClick(form.get(), Qt::Key_Escape); }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        boxes.clear();
        boxes.script({platform::MessageButton::Cancel});
        way.close();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().buttons, platform::OkCancel);
        EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));
        EXPECT_EQ(boxes.last().text, question);
        EXPECT_TRUE(form->isVisible()) << "Cancel keeps the document";
        EXPECT_EQ(form->pDetail->qry->recordCount(), 1);
    }
    boxes.clear();
    boxes.script({platform::MessageButton::Ok});
    form->btnCancel->click();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(Params->GetBool(QStringLiteral("BillSaveUnknown"))) << "the bill list refreshes";
}

// A document saved, or closed without a failed save, closes without a question.
TEST_P(StockBillLostAnswer, ClosingAfterTheOutcomeIsKnownAsksNothing)
{
    form->show();
    lostAnswer();
    stored();
    form->btnSaveClick();
    EXPECT_EQ(form->result(), 1);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(Params->GetBool(QStringLiteral("BillSaveUnknown")));

    std::unique_ptr<TfrmStockBill> other(open(QStringLiteral("TfrmT_B_S_BILL")));
    other->show();
    boxes.clear();
    other->btnCancel->click();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(other->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Routes, StockBillLostAnswer, ::testing::Values(Route::Tds, Route::AppServer),
    [](const ::testing::TestParamInfo<Route> &info) { return info.param == Route::Tds ? "Tds" : "AppServer"; });

} // namespace
