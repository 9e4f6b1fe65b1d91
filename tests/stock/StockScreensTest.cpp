/*
 * Saves pictures of the stock-out form and the goods record form for a person to look at, and
 * skips both when TESMAR_SCREENSHOT is not set. Each test scripts or reuses the fixture's answers,
 * shows its form, lets it paint and grabs it. The only check on a picture is that the file could
 * be saved.
 */
#include "foundation/DBPackage.h"
#include "platform/FormRegistry.h"
#include "platform/MemDataSet.h"
#include "stock/F_T_L_GOODS.h"
#include "stock/StockBill.h"
#include "tests/stock/StockTestBase.h"

#include <QFileInfo>
#include <QTabWidget>
#include <QPushButton>
#include <QTest>

using platform::FieldType;

namespace {

class StockScreens : public StockTestBase
{
protected:
    // TESMAR_SCREENSHOT names the picture; suffix tells the screens apart ("x.png" -> "x-goods.png").
    static QString target(const char *suffix)
    {
        // An unset variable gives an empty path whatever the suffix, which is what the tests take
        // as the sign to skip.
        const QString path = qEnvironmentVariable("TESMAR_SCREENSHOT");
        if (path.isEmpty() || !*suffix)
            return path;
        const QFileInfo info(path);
        return info.path() + "/" + info.completeBaseName() + "-" + suffix + "." + info.suffix();
    }
};

TEST_F(StockScreens, ScreenshotWhenAsked)
{
    const QString file = target("");
    if (file.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    std::unique_ptr<TfrmStockBill> form(open("TfrmT_B_S_BILL"));
    // Fills the grid with two different lines: P1 picked twice, then P2 once.
    form->pGoods->qry->first();
    form->grdGoodsDblClick();
    form->grdGoodsDblClick();
    form->pGoods->qry->last();
    form->grdGoodsDblClick();
    form->show();
    // qWait keeps the event loop running, so the window is laid out and painted before the grab.
    QTest::qWait(300);
    EXPECT_TRUE(form->grab().save(file));
}

TEST_F(StockScreens, GoodsRecordScreenshotWhenAsked)
{
    const QString file = target("goods");
    if (file.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    sql.on("select * from T_L_GOODS where 1=2")
        .rows({{"ID", FieldType::WideString}, {"CODE", FieldType::WideString}, {"NAME", FieldType::WideString},
            {"T_L_GOODSTYPE_ID", FieldType::WideString}, {"PRICE", FieldType::Float}, {"STOP", FieldType::Boolean},
            {"WEBURL", FieldType::WideString}, {"SHOPPRI", FieldType::Integer}});
    sql.on("select * from T_L_SHOP")
        .rows({{"ID", FieldType::WideString}, {"CODE", FieldType::WideString}, {"NAME", FieldType::WideString}},
            {{"S1", "01", "总店"}, {"S2", "02", "分店"}, {"S3", "03", "东城店"}});
    Params->Insert("ModName", "T_L_GOODS");
    Params->Insert("SelID", QString());
    auto *form = qobject_cast<TfrmF_T_L_GOODS *>(platform::CreateFormByName("TfrmF_T_L_GOODS", nullptr));
    ASSERT_TRUE(form);
    form->show();
    QTest::qWait(200);
    EXPECT_TRUE(form->grab().save(file));
    // The second page gets its own picture, with every shop ticked by the button.
    form->pgc1->setCurrentIndex(1);
    form->btnSelAll->click();
    QTest::qWait(200);
    EXPECT_TRUE(form->grab().save(target("goods-shops")));
    // Created without a parent, so nothing else deletes it.
    delete form;
}

} // namespace
