/*
 * Opens the coupon forms as a user would, by triggering the main window's menu actions. SetUp
 * gives the SQL double the coupon types, the list's columns and styles and the menu rows, and
 * start() must come after that because the window builds its actions from them. A list row opens
 * as a page in the tabs, while a modal row blocks its trigger until the window closes, so the step
 * that drives it is set up first. One test checks the forms and the other saves a picture of them
 * when asked.
 */
#include "controls/GridView.h"
#include "foundation/DBPackage.h"
#include "payments/F_CouponList.h"
#include "payments/F_SendCoupon.h"
#include "payments/F_T_L_COUPON_TYPE.h"
#include "payments/F_WeiXin.h"
#include "payments/PaymentsForms.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ScreenSheet.h"
#include "tests/support/SignedInMain.h"
#include "tests/support/TestText.h"
#include "tests/support/MenuSql.h"

#include <QAction>
#include <QComboBox>
#include <QTabWidget>
#include <QToolButton>

using platform::FieldType;

namespace {

// The coupon list, the coupon sender and the WeChat link settings from their menu rows of
// the real main window, against the SQL double.
class CouponScenarioTest : public SignedInMain
{
protected:
    void SetUp() override
    {
        SignedInMain::SetUp();
        RegisterPaymentsForms();
        DictionaryFixture::load(sql);
        const auto fields = DictionaryFixture::TextFields(
            {"ID", "NAME", "MSG", "TIMELIMIT", "SENDCOUNT", "USECOUNT", "AMT", "AMTLIMIT", "CREATEDATE"});
        const QList<QList<platform::Value>> types
            = {{"C1", "五元券", "券号{券号}", "永久有效", "7", "2", "5", "50", "2026-01-01"},
                {"C2", "十元券", "券{券号}", "2026-01-01至2026-12-31", "3", "1", "10", "100", "2026-02-01"}};
        // The list reads with the order clause and the sender without it. The double returns rows
        // as given and does not sort, so C1 comes first in both answers despite the desc.
        sql.on("select * from VIW_T_L_COUPON_TYPE order by CREATEDATE desc").rows(fields, types);
        sql.on("select * from VIW_T_L_COUPON_TYPE").rows(fields, types);
        sql.on("select ID,NAME from T_L_COUPON_TYPE")
            .rows(DictionaryFixture::TextFields({"ID", "NAME"}), {{"C1", "五元券"}, {"C2", "十元券"}});
        // The list's columns: the dictionary of the view with its saved style.
        QList<QList<platform::Value>> cols, styles;
        int seq = 0;
        // The running number serves as the column's SEQ in both tables and, as text, as the
        // style's ID: AMT, the second pair, gets 2.
        for (const auto &[col, lbl] : QList<QPair<const char *, const char *>> {{"NAME", "电子券名称"},
                 {"AMT", "券金额"}, {"AMTLIMIT", "最低消费额"}, {"TIMELIMIT", "有效期"}, {"SENDCOUNT", "已发"},
                 {"USECOUNT", "已用"}, {"CREATEDATE", "创建日期"}}) {
            ++seq;
            // The values follow the field lists registered below, text fields first and integers
            // after them; a value out of place would land in another field.
            cols.append({"VIW_T_L_COUPON_TYPE", col, lbl, "STR(50)", "", seq, 0, 0, 0, 0});
            styles.append({QString::number(seq), "VIW_T_L_COUPON_TYPE", col, lbl, 100, 0, seq, 0, 0});
        }
        sql.on(DictionaryFixture::ColumnsSQL("VIW_T_L_COUPON_TYPE"))
            .rows(DictionaryFixture::TextFields({"MOD", "COL", "LBL", "TYPE", "FKMOD"})
                    + DictionaryFixture::IntegerFields({"SEQ", "ISSYS", "READONLY", "ISCMB", "SUMTYPE"}),
                cols);
        sql.on(DictionaryFixture::StyleSQL("VIW_T_L_COUPON_TYPE"))
            .rows(DictionaryFixture::TextFields({"ID", "MOD", "COL", "LBL"})
                    + DictionaryFixture::IntegerFields({"WIDTH", "HIDE", "SEQ", "FIX", "FINDFIELD"}),
                styles);
        // A row's CODE names its action: COUPONLIST becomes btnCOUPONLIST, which openList and
        // openModal look up. The three form rows hang under WX through PARENT.
        sql.on(MenuSql).rows(
            {{"CODE", FieldType::String}, {"NAME", FieldType::String}, {"MENULEVEL", FieldType::Integer},
                {"PARENT", FieldType::String}, {"SEQ", FieldType::Integer}, {"TYPE", FieldType::String},
                {"FormClass", FieldType::String}, {"Mod", FieldType::String}, {"HAVENEXT", FieldType::Integer}},
            {{"WX", "微信营销", 1, "", 1, "", "", "", 1},
                {"COUPONLIST", "电子券管理", 2, "WX", 2, "MDILIST", "TfrmF_CouponList", "", 0},
                {"SENDCOUPON", "发送电子券", 2, "WX", 3, "MODAL", "TfrmF_SendCoupon", "", 0},
                {"WEIXIN", "微信对接设置", 2, "WX", 4, "MODAL", "TfrmF_WeiXin", "", 0}});
    }
    TfrmF_CouponList *openList()
    {
        main->findChild<QAction *>(QStringLiteral("btnCOUPONLIST"))->trigger();
        QWidget *page = main->pages()->currentWidget();
        // Null when no page opened or when the page holds another form, so callers assert the
        // result before using it.
        return page ? page->findChild<TfrmF_CouponList *>() : nullptr;
    }
    // Triggers a MODAL menu row; step runs on the window it opens.
    bool openModal(const char *row, const std::function<void(QWidget *)> &step)
    {
        // The driver has to exist before the trigger, which blocks while the window is open. It
        // closes a window that the step left open, or the trigger would not return.
        ModalDriver driver([&](QWidget *d) {
            step(d);
            if (d->isVisible())
                d->close();
        });
        main->findChild<QAction *>(QStringLiteral("btn") + QLatin1String(row))->trigger();
        // False when the menu row opened no window, which a step that did not run could not report
        // itself.
        return driver.ran();
    }
};

TEST_F(CouponScenarioTest, EachFormFromItsMenuRowAndTheSenderFromTheList)
{
    start();
    TfrmF_CouponList *list = openList();
    ASSERT_TRUE(list);
    EXPECT_EQ(s(main->pages()->tabText(main->pages()->currentIndex())), "【电子券管理】");
    ASSERT_EQ(list->pData->qry->recordCount(), 2);
    EXPECT_TRUE(sent("select * from VIW_T_L_COUPON_TYPE order by CREATEDATE desc"));

    // From the list, the sender opens with the focused type.
    list->pData->qry->setRecNo(1);
    QString chosen;
    ModalDriver fromList([&chosen](QWidget *d) {
        // For a window of another class chosen stays empty, and the comparison below fails without
        // a bad pointer being used.
        auto *send = qobject_cast<TfrmF_SendCoupon *>(d);
        if (send)
            chosen = send->cbxCoupon->currentText();
        d->close();
    });
    list->btnSend->click();
    EXPECT_TRUE(fromList.ran());
    EXPECT_EQ(s(chosen), "十元券");

    // From the menu, without a type.
    EXPECT_TRUE(openModal("SENDCOUPON", [](QWidget *d) {
        auto *send = qobject_cast<TfrmF_SendCoupon *>(d);
        ASSERT_TRUE(send);
        // Also shows that the type passed from the list has not stayed behind: 十元券 would still be
        // selected then.
        EXPECT_EQ(send->cbxCoupon->currentIndex(), -1);
    }));
    EXPECT_TRUE(openModal("WEIXIN", [](QWidget *d) { EXPECT_TRUE(qobject_cast<TfrmF_WeiXin *>(d)); }));
    EXPECT_TRUE(forms.opened().isEmpty()) << "no stand-in answered";
}

// With TESMAR_SCREENSHOT set (run under xvfb-run with QT_QPA_PLATFORM=xcb): the list in its
// page, the type form, the sender and the link settings, as one picture.
TEST_F(CouponScenarioTest, ScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    start();
    main->resize(1000, 420);
    TfrmF_CouponList *list = openList();
    ASSERT_TRUE(list);
    // Lets the event loop run, so that layout and painting are done before the window is grabbed.
    QTest::qWait(200);
    QList<QPixmap> shots {main->grab()};
    auto grab = [&shots](QWidget *d) {
        QTest::qWait(200);
        shots << d->grab();
        d->close();
    };
    {
        // The braces end this driver before the next one is made, so each window is handled by its
        // own.
        ModalDriver type(grab);
        list->btnNew->click();
    }
    list->pData->qry->setRecNo(1);
    {
        ModalDriver send(grab);
        list->btnSend->click();
    }
    // grab closes the window itself, so openModal finds it hidden and has nothing left to close.
    openModal("WEIXIN", grab);
    EXPECT_TRUE(SaveStackedShots(shots, target));
}

} // namespace
