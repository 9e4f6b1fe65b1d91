// 取单 of suspended sale H1 (C1's, goods G1 twice) whose member read gets no answer, from the
// sale window opened by class name with C2's sale of one G1 on screen, on the TDS peer through
// the real FreeTDS driver and on the application-server peer: the read's text, the sale on
// screen as it was and the suspension kept; the next 取单 reads him again and takes H1 back.
#include "foundation/AppVar.h"
#include "foundation/ClientGetServerMethord.h"
#include "members/CardInputRules.h"
#include "members/MembersForms.h"
#include "platform/FormRegistry.h"
#include "sales/F_Sale.h"
#include "sales/SalesForms.h"
#include "tests/members/MemberRows.h"
#include "tests/support/CounterFixture.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/RelayedConnection.h"
#include "tests/support/SaleFixture.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using platform::FieldType;

namespace take_back_member_read {

// Runs its test once per route. The SQL double holds the answers, and the link stands between it
// and the program, so that an answer can be lost on the way.
class TakeBackMemberReadTest : public ::testing::TestWithParam<Route>
{
protected:
    void SetUp() override
    {
        // A skip here leaves out the test body, but gtest still calls TearDown, which therefore
        // has to cope with globals that were not created.
        if (RelayedConnection::unavailable(GetParam()))
            GTEST_SKIP() << "tdsodbc is not installed";
        InitGlobalObjects();
        RegisterMembersForms();
        RegisterSalesForms();
        // These three dialogs are handled by the form recorder, so none of them waits for a user.
        for (const char *name : {"TfrmF_WaitClose", "TfrmF_CardInput", "TfrmF_HangupList"})
            forms.add(QString::fromLatin1(name));
        // Acts as the user's choice in the list of suspended sales: H1 is in Params when the
        // dialog returns.
        forms.whileOpen(QStringLiteral("TfrmF_HangupList"),
            [] { Params->Insert(QStringLiteral("HangupID"), QStringLiteral("H1")); });
        CounterFixture::Load(sql);
        MemberRow c2;
        c2.id = QStringLiteral("C2");
        c2.code = QStringLiteral("8002");
        c2.script(sql);
        SaleFixture::AnswerClient(
            sql, QStringLiteral("C2"), {"C2", "8002", QStringLiteral("李四"), 0.0, 0.0, "", "", ""});
        // Lets the typed card number 8002 resolve to the member C2.
        sql.on(CardInputSql(QStringLiteral("8002"))).rows({{"ID", FieldType::String}}, {{"C2"}});
        // One line for G1: 2 pieces at 2.4 make 4.8. The quantity 2 tells this sale from the one
        // on screen, which has 1.
        sql.on(QStringLiteral("select * from T_L_HANGUPD_NEW where MID='H1'"))
            .rows({{"ID", FieldType::String}, {"MID", FieldType::String}, {"T_L_GOODS_ID", FieldType::String},
                      {"QTY", FieldType::Float}, {"PRICE", FieldType::Float}, {"AMT", FieldType::Float}},
                {{"D1", "H1", "G1", 2.0, 2.4, 4.8}});
        // The head names C1 as the member, and it is the read of C1 that gets lost.
        sql.on(QStringLiteral("select * from T_L_HANGUP_NEW where ID='H1'"))
            .rows({{"ID", FieldType::String}, {"T_L_CLIENT_ID", FieldType::String}, {"REMARK", FieldType::WideString}},
                {{"H1", "C1", QStringLiteral("等一下")}});
        QString error;
        ASSERT_TRUE(link.open(GetParam(), sql, &error)) << qPrintable(error);
        // Every reconnect is due at once: the press after the lost reads opens the link again.
        SQLConn->setMsClock([this] { return nowMs += platform::SqlConnection::ReconnectSpacingMs; });
        AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("0001"));
        SaleFixture::Prepare();
        AppInfo->Insert(QStringLiteral("AccountID"), QStringLiteral("A1"));
        // Forgets the set-up traffic, so that the texts belong to the test.
        sql.clearTexts();
    }
    // The sale form goes first, while the connection and the global objects still exist. The
    // QPointer is null if the form is already gone, and deleting null does nothing.
    void TearDown() override
    {
        delete sale.data();
        if (SQLConn) {
            // The clock callback captures this fixture, so it has to be removed before the fixture
            // is destroyed.
            SQLConn->setMsClock({});
            SQLConn->close();
        }
        delete ServerProxy;
        // The pointer is global; resetting it keeps the next test from meeting a deleted object.
        ServerProxy = nullptr;
        if (AppInfo) {
            AppInfo->Clear();
            Params->Clear();
            AccOpt->Clear();
        }
    }

    QString linkDownText() const
    {
        return GetParam() == Route::Tds ? QStringLiteral("与数据库的连接已断开，请检查网络后重试！")
                                        : QStringLiteral("与服务器连接失败，请检查网络！");
    }
    // Creates the form by its class name, as the program does. A failed ASSERT leaves this helper
    // alone and not the calling test.
    void openSale()
    {
        QString error;
        sale = qobject_cast<TfrmF_Sale *>(platform::CreateFormByName(QStringLiteral("TfrmF_Sale"), nullptr, &error));
        ASSERT_TRUE(sale) << qPrintable(error);
        sale->setReleasedByCaller(true);
        sale->show();
        // Key events and focus need an active window; the following wait lets the pending events
        // run.
        QApplication::setActiveWindow(sale);
        QTest::qWait(0);
    }
    // Return is what submits the text: setText fills the box without the key handling that starts
    // the lookup.
    void type(QLineEdit *box, const char *text)
    {
        box->setFocus();
        box->setText(QLatin1String(text));
        QTest::keyClick(box, Qt::Key_Return);
    }
    platform::MemDataSet *lines() const { return sale->pDataD->qry; }
    double qty(int row) const { return lines()->valueAt(row, lines()->findField(QStringLiteral("QTY"))).toDouble(); }
    QStringList deletes() const { return sql.plainTexts().filter(QStringLiteral("delete from T_L_HANGUP_NEW")); }

    TempProgramDir dir;
    SqlDouble sql;
    RelayedConnection link;
    MessageRecorder boxes;
    FormRecorder forms;
    QPointer<TfrmF_Sale> sale;
    // The clock callback advances this value by one reconnect spacing at each reading, so it does
    // not follow real time.
    qint64 nowMs = 1000000;
};

// A lost member read must change neither the sale on screen nor the stored suspension, and a
// second attempt must succeed in full.
TEST_P(TakeBackMemberReadTest, AMemberWhoseReadIsLostKeepsTheSaleAndTheSuspension)
{
    openSale();
    type(sale->edtBarcode, "G1");
    type(sale->edtClient, "8002");
    sale->edtREMARK->setText(QStringLiteral("mine"));
    ASSERT_EQ(sale->ClientID(), QStringLiteral("C2"));
    ASSERT_EQ(lines()->recordCount(), 1);

    // The server route asks a select once more on a fresh connection: both answers lost.
    const int lostReads = GetParam() == Route::Tds ? 1 : 2;
    // Arms one reset per expected attempt. On the server route a single one would let the repeated
    // read succeed, and nothing would fail.
    for (int i = 0; i < lostReads; ++i)
        link.relay().resetAfter("VIW_T_L_CLIENT where ID='C1'");
    boxes.clear();
    sql.clearTexts();
    sale->btnGetHangup->trigger();
    // All armed resets must be used up here; one left over would break the second attempt below.
    EXPECT_EQ(link.relay().resets(), lostReads);
    ASSERT_EQ(boxes.count(), 1) << "one box";
    EXPECT_TRUE(LostLinkTexts(GetParam()).contains(boxes.last().text)) << qPrintable(boxes.last().text);
    EXPECT_EQ(sale->ClientID(), QStringLiteral("C2")) << "his member stays the sale's";
    ASSERT_EQ(lines()->recordCount(), 1) << "the sale on screen as it was";
    EXPECT_EQ(qty(0), 1.0);
    EXPECT_EQ(sale->edtREMARK->text(), QStringLiteral("mine"));
    EXPECT_TRUE(deletes().isEmpty()) << "the suspension kept";

    // The next 取单: the member read again, the suspension taken back.
    boxes.clear();
    // Cleared so that the member read found below belongs to the second press.
    sql.clearTexts();
    sale->btnGetHangup->trigger();
    EXPECT_TRUE(sql.plainTexts().contains(QStringLiteral("select * from VIW_T_L_CLIENT where ID='C1'")));
    EXPECT_EQ(sale->ClientID(), QStringLiteral("C1"));
    ASSERT_EQ(lines()->recordCount(), 1);
    // One line with quantity 2 shows that H1 replaced the sale: adding to it would have left two
    // lines or the quantity 3.
    EXPECT_EQ(qty(0), 2.0);
    EXPECT_EQ(sale->edtREMARK->text(), QStringLiteral("等一下"));
    // The suspension is deleted once, and not before its sale is on screen.
    EXPECT_EQ(deletes().size(), 1);
}

// Names the instances by route, since gtest would otherwise number them. A name may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Routes, TakeBackMemberReadTest, ::testing::Values(Route::Tds, Route::AppServer),
    [](const ::testing::TestParamInfo<Route> &info) { return info.param == Route::Tds ? "Tds" : "AppServer"; });

} // namespace take_back_member_read
