// The parameter lists of the catalogued procedures and functions, read once per link and kept,
// on both ways to the database (the TDS peer through the real FreeTDS driver, and the
// application-server peer), counted where the server sees them: the sale's scan and change of
// member, the events that forget the kept lists, and a procedure changed under the program.
#include "dictionary/SysSQL.h"
#include "foundation/AppVar.h"
#include "foundation/DBProbe.h"
#include "members/CardInputRules.h"
#include "members/MembersForms.h"
#include "platform/FormRegistry.h"
#include "sales/F_Sale.h"
#include "sales/SalesForms.h"
#include "tests/support/CounterFixture.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/RelayedConnection.h"
#include "tests/support/SaleFixture.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace KeptParams {
namespace {

using platform::FieldType;
using platform::MessageKind;

const QString GoodsInfo = QStringLiteral("EXEC PRO_SYS_GetProcInfo '") + SaleFixture::GoodsProc + QLatin1Char('\'');

// The counter's database on either route, the sale's goods procedure in the catalogue.
class KeptParamsTest : public ::testing::TestWithParam<Route>
{
protected:
    void SetUp() override
    {
        if (RelayedConnection::unavailable(GetParam()))
            GTEST_SKIP() << "tdsodbc is not installed";
        InitGlobalObjects();
        RegisterMembersForms();
        RegisterSalesForms();
        CounterFixture::Load(sql);
        sql.on(CardInputSql(QStringLiteral("8001"))).rows({{"ID", FieldType::String}}, {{"C1"}});
        sql.on(SaleFixture::GoodsCall(QStringLiteral("-1"), QStringLiteral("G3"), QString()))
            .rows(SaleFixture::GoodsFields(), {SaleFixture::GoodsRow("G3", "毛巾", 12, 1)});
        QString error;
        ASSERT_TRUE(link.open(GetParam(), sql, &error)) << qPrintable(error);
        AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("0001"));
        SaleFixture::Prepare();
        clearCounts();
    }
    void TearDown() override
    {
        delete form.data();
        if (SQLConn)
            SQLConn->close();
        delete ServerProxy;
        ServerProxy = nullptr;
        if (AppInfo) {
            AppInfo->Clear();
            Params->Clear();
            AccOpt->Clear();
        }
    }

    // What the server got since the last clearCounts: the TDS peer's statements, or the
    // application server's calls (its connection checks apart).
    int count() { return GetParam() == Route::Tds ? int(link.tds().plainTexts().size()) : link.app().callCount(); }
    void clearCounts()
    {
        sql.clearTexts();
        link.tds().clearTexts();
        link.app().clearCalls();
    }
    QStringList sent(const QString &start) const
    {
        return sql.plainTexts().filter(QRegularExpression(QLatin1Char('^') + start));
    }

    TfrmF_Sale *openSale()
    {
        QString error;
        auto *sale
            = qobject_cast<TfrmF_Sale *>(platform::CreateFormByName(QStringLiteral("TfrmF_Sale"), nullptr, &error));
        EXPECT_TRUE(sale) << qPrintable(error);
        if (!sale)
            return nullptr;
        sale->setReleasedByCaller(true);
        sale->show();
        QApplication::setActiveWindow(sale);
        QTest::qWait(0);
        form = sale;
        return sale;
    }
    static void scan(TfrmF_Sale *sale, const char *code)
    {
        sale->edtBarcode->setFocus();
        sale->edtBarcode->setText(QLatin1String(code));
        QTest::keyClick(sale->edtBarcode, Qt::Key_Return);
    }
    static void typeCard(TfrmF_Sale *sale)
    {
        sale->edtClient->setFocus();
        sale->edtClient->setText(QStringLiteral("8001"));
        QTest::keyClick(sale->edtClient, Qt::Key_Return);
    }
    // One catalogued call of the goods procedure on the shared scratch object.
    bool callGoods(const char *goods = "G1")
    {
        SysSQLArgs->Clear();
        SysSQLArgs->Insert(QStringLiteral("SQLCode"), SaleFixture::GoodsProc);
        SysSQLArgs->Insert(QStringLiteral("T_L_GOODS_ID"), QLatin1String(goods));
        SysSQLArgs->Insert(QStringLiteral("T_L_CLIENT_ID"), QStringLiteral("-1"));
        return OpenSysSQL(QryPkg, *SysSQLArgs, LastErrMsg);
    }

    TempProgramDir dir;
    SqlDouble sql;
    RelayedConnection link;
    MessageRecorder boxes;
    QPointer<TfrmBaseFormStyle> form;
};

// A scan sends the goods look-up and its read by goods; the list is read once, by the first
// call on the link. A change of member re-prices each line with one call, beside the member's
// card, row and figures. With every call reading its list the scan sends 4 and the change 9.
TEST_P(KeptParamsTest, AScanAndAChangeOfMemberSendTheirCallsAlone)
{
    TfrmF_Sale *sale = openSale();
    ASSERT_TRUE(sale);
    clearCounts();
    scan(sale, "G1");
    ASSERT_EQ(sale->pDataD->qry->recordCount(), 1);
    EXPECT_EQ(count(), 3) << "the first call on the link reads the list: " << qPrintable(sql.plainTexts().join('\n'));
    EXPECT_EQ(sent(QStringLiteral("EXEC PRO_SYS_GetProcInfo")), QStringList {GoodsInfo});

    for (const char *code : {"G2", "G3"}) {
        clearCounts();
        scan(sale, code);
        EXPECT_EQ(count(), 2) << code << ": " << qPrintable(sql.plainTexts().join('\n'));
        EXPECT_TRUE(sent(QStringLiteral("EXEC PRO_SYS_GetProcInfo")).isEmpty()) << code;
    }
    ASSERT_EQ(sale->pDataD->qry->recordCount(), 3);

    clearCounts();
    typeCard(sale);
    EXPECT_EQ(sale->ClientID(), QStringLiteral("C1"));
    EXPECT_EQ(count(), 6) << qPrintable(sql.plainTexts().join('\n'));
    EXPECT_EQ(sent(QStringLiteral("exec ") + SaleFixture::GoodsProc).size(), 3) << "one re-pricing call per line";
    EXPECT_TRUE(sent(QStringLiteral("EXEC PRO_SYS_GetProcInfo")).isEmpty());
    const platform::MemDataSet *lines = sale->pDataD->qry;
    EXPECT_DOUBLE_EQ(lines->valueAt(0, lines->findField(QStringLiteral("PRICE"))).toDouble(), 2.7)
        << "re-priced for the member from the kept list";
}

// Each event forgets every kept list: the next call reads its list again, once, and keeps it.
TEST_P(KeptParamsTest, EveryEventThatForgetsTheListsMakesTheNextCallReadItAgain)
{
    const QString otherDatabase = GetParam() == Route::Tds ? QStringLiteral("DataBase") : QStringLiteral("Database");
    struct Event
    {
        const char *why;
        std::function<void()> happen;
    };
    const Event events[] = {
        {"a sign-in opens the link",
            [] {
                SQLConn->close();
                ASSERT_TRUE(SQLConn->open());
            }},
        {"a reconnect after an answer that never came",
            [&] {
                int openings = 0;
                const QMetaObject::Connection counted
                    = QObject::connect(SQLConn, &platform::SqlConnection::opened, [&] { ++openings; });
                link.relay().resetAfter("PRO_LOST_ANSWER");
                QString error;
                EXPECT_FALSE(QryPkg->doSQL(QStringLiteral("exec PRO_LOST_ANSWER"), error));
                EXPECT_EQ(link.relay().dropped("PRO_LOST_ANSWER"), 1);
                // The next call opens the link again; the link is sound after it.
                EXPECT_TRUE(QryPkg->DBSQL(QStringLiteral("select * from T_L_COSTD where 1=2"), error))
                    << qPrintable(error);
                QObject::disconnect(counted);
                EXPECT_EQ(openings, 1);
                EXPECT_EQ(SQLConn->link(), platform::SqlConnection::Link::Sound);
            }},
        {"another account database",
            [&] { SQLConn->params().setValue(otherDatabase, SQLConn->params().value(otherDatabase) + "2"); }},
        {"another back end",
            [] {
                const QString host = SQLConn->params().value(QStringLiteral("HostName"));
                SQLConn->params().setValue(QStringLiteral("HostName"), host + QStringLiteral(" "));
            }},
        {"a restore", [] { ForgetProbes(); }},
        {"an attach", [] { ForgetProbes(); }},
        {"a clearing", [] { ForgetProbes(); }},
        // The direct route checks a link after a failed call; the server's route opens a lost one again.
        {"a link not sound",
            [&] {
                SQLConn->setLink(GetParam() == Route::Tds ? platform::SqlConnection::Link::Suspect
                                                          : platform::SqlConnection::Link::Lost);
            }},
        {"a call from the kept list refused by the server",
            [&] {
                sql.on(SaleFixture::GoodsCall(QStringLiteral("-1"), QString(), QStringLiteral("G9")))
                    .error(QStringLiteral("过程或函数 PRO_USR_GET_T_L_GOODSLIST_FOR_SALE 指定了过多的参数。"))
                    .times(1);
                EXPECT_FALSE(callGoods("G9"));
            }},
    };
    const QString host = SQLConn->params().value(QStringLiteral("HostName"));
    const QString database = SQLConn->params().value(otherDatabase);
    for (const Event &e : events) {
        SCOPED_TRACE(e.why);
        SQLConn->params().setValue(QStringLiteral("HostName"), host);
        SQLConn->params().setValue(otherDatabase, database);
        ASSERT_TRUE(callGoods());
        clearCounts();
        ASSERT_TRUE(callGoods());
        ASSERT_TRUE(sent(QStringLiteral("EXEC PRO_SYS_GetProcInfo")).isEmpty()) << "kept before the event";
        e.happen();
        clearCounts();
        ASSERT_TRUE(callGoods()) << qPrintable(LastErrMsg);
        EXPECT_EQ(sent(QStringLiteral("EXEC PRO_SYS_GetProcInfo")), QStringList {GoodsInfo});
        EXPECT_EQ(sent(QStringLiteral("exec ") + SaleFixture::GoodsProc).size(), 1);
        clearCounts();
        ASSERT_TRUE(callGoods());
        EXPECT_EQ(count(), 1) << "kept again";
    }
}

// A read that failed keeps nothing: its call is not sent, and the next call reads again.
TEST_P(KeptParamsTest, AFailedReadIsNotKept)
{
    sql.on(GoodsInfo).error(QStringLiteral("对象名 'PRO_SYS_GetProcInfo' 无效。")).times(1);
    EXPECT_FALSE(callGoods());
    EXPECT_EQ(sent(QStringLiteral("exec ") + SaleFixture::GoodsProc).size(), 0) << "the call is not sent";
    clearCounts();
    ASSERT_TRUE(callGoods());
    EXPECT_EQ(sent(QStringLiteral("EXEC PRO_SYS_GetProcInfo")), QStringList {GoodsInfo}) << "read again";
    clearCounts();
    ASSERT_TRUE(callGoods());
    EXPECT_EQ(count(), 1);
}

// The goods procedure changed under the program, the server refusing the call composed from
// the list it kept (8144: too many arguments; 201: a parameter not supplied): the scan fails
// as it does today, its call is sent once, and the next scan reads the list again and works.
TEST_P(KeptParamsTest, AProcedureChangedUnderTheProgramIsFollowedAtTheNextScan)
{
    struct Change
    {
        int number;
        const char *text;
    };
    const Change changes[] = {
        {8144, "过程或函数 PRO_USR_GET_T_L_GOODSLIST_FOR_SALE 指定了过多的参数。"},
        {201, "过程或函数 'PRO_USR_GET_T_L_GOODSLIST_FOR_SALE' 需要参数 '@SHOPID'，但未提供该参数。"},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.number);
        TfrmF_Sale *sale = openSale();
        ASSERT_TRUE(sale);
        scan(sale, "G1");
        ASSERT_EQ(sale->pDataD->qry->recordCount(), 1);
        const QString refused = SaleFixture::GoodsCall(QStringLiteral("-1"), QStringLiteral("G2"), QString());
        sql.on(refused).error(QString::fromUtf8(c.text)).errorNumber(c.number).times(1);
        clearCounts();
        boxes.clear();
        scan(sale, "G2");
        EXPECT_EQ(sql.plainTexts(), QStringList {refused}) << "sent once, from the kept list";
        EXPECT_EQ(sale->pDataD->qry->recordCount(), 1) << "no line for the refused scan";
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, QStringLiteral("条码不存在！")) << "the box of a failed look-up, as before";

        clearCounts();
        scan(sale, "G2");
        EXPECT_EQ(sent(QStringLiteral("EXEC PRO_SYS_GetProcInfo")), QStringList {GoodsInfo});
        EXPECT_EQ(sale->pDataD->qry->recordCount(), 2);
        delete form.data();
    }
}

INSTANTIATE_TEST_SUITE_P(Routes, KeptParamsTest, ::testing::Values(Route::Tds, Route::AppServer),
    [](const ::testing::TestParamInfo<Route> &info) { return info.param == Route::Tds ? "Tds" : "AppServer"; });

} // namespace
} // namespace KeptParams
