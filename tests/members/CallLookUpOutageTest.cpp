// The incoming-call window of a known member's number whose look-up gets no answer, opened as
// the call pop-up opens it (the caller's number in CallNumber), on the TDS peer through the
// real FreeTDS driver and on the application-server peer: it says the read failed and offers
// no new member record; the window of the next call looks the caller up again.
#include "foundation/AppVar.h"
#include "foundation/FormOpen.h"
#include "members/CallListQuery.h"
#include "members/F_ComingCall.h"
#include "members/MemberRecordEdit.h"
#include "members/MembersForms.h"
#include "tests/members/MemberDictionary.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/RelayedConnection.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"

#include <QApplication>
#include <QDateTime>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace call_look_up_outage {

const QString Known = QStringLiteral("13900000001");

class CallLookUpOutageTest : public ::testing::TestWithParam<Route>
{
protected:
    void SetUp() override
    {
        if (RelayedConnection::unavailable(GetParam()))
            GTEST_SKIP() << "tdsodbc is not installed";
        ASSERT_TRUE(dir.writeFile(QStringLiteral("Config.ini"), QByteArray("[DBLogin]\r\nCommandTimeout=2")));
        InitGlobalObjects();
        RegisterMembersForms();
        MemberDictionary::load(sql);
        MemberDictionary::answerMember(sql, QStringLiteral("C1"));
        sql.on(ComingCallClientSql(Known)).rows(MemberDictionary::memberFields(), {MemberDictionary::member("C1")});
        sql.on(QStringLiteral("select * from T_L_CLIENT where 1=2")).rows(MemberDictionary::memberFields());
        QString error;
        ASSERT_TRUE(link.open(GetParam(), sql, &error)) << qPrintable(error);
        // Every reconnect is due at once: the reads after the lost one open the link again.
        SQLConn->setMsClock([this] { return nowMs += platform::SqlConnection::ReconnectSpacingMs; });
        AppInfo->Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("S1"));
        AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("0001"));
        sql.clearTexts();
    }
    void TearDown() override
    {
        delete call.data();
        if (SQLConn) {
            SQLConn->setMsClock({});
            SQLConn->close();
        }
        if (AppInfo) {
            AppInfo->Clear();
            Params->Clear();
        }
    }

    QString linkDownText() const
    {
        return GetParam() == Route::Tds ? QStringLiteral("与数据库的连接已断开，请检查网络后重试！")
                                        : QStringLiteral("与服务器连接失败，请检查网络！");
    }
    // The call pop-up's 详细: the call's state in Params, then the window by its class name.
    TfrmF_ComingCall *openCallWindow()
    {
        delete call.data();
        Params->Insert(QStringLiteral("bCallIn"), true);
        Params->Insert(QStringLiteral("bTalkBegin"), false);
        Params->Insert(QStringLiteral("bHangup"), false);
        Params->Insert(QStringLiteral("CallNumber"), Known);
        Params->Insert(QStringLiteral("CallInTime"), QDateTime(QDate(2026, 3, 1), QTime(9, 30)));
        EXPECT_TRUE(ShowMDIByName(QStringLiteral("TfrmF_ComingCall"), false));
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *form = qobject_cast<TfrmF_ComingCall *>(w); form && form->isVisible() && form != call)
                call = form;
        }
        return call;
    }
    QStringList inserts() const
    {
        return sql.plainTexts().filter(QRegularExpression(QStringLiteral("(?i)^\\s*insert into T_L_CLIENT\\(")));
    }

    TempProgramDir dir;
    SqlDouble sql;
    RelayedConnection link;
    MessageRecorder boxes;
    QPointer<TfrmF_ComingCall> call;
    qint64 nowMs = 1000000;
};

TEST_P(CallLookUpOutageTest, AKnownNumberWhoseLookUpIsLostOffersNoNewMember)
{
    // The server route asks a select once more on a fresh connection: both answers lost.
    const int lostReads = GetParam() == Route::Tds ? 1 : 2;
    for (int i = 0; i < lostReads; ++i)
        link.relay().resetAfter("(MOBILE='13900000001')");
    ASSERT_TRUE(openCallWindow());
    EXPECT_EQ(link.relay().resets(), lostReads);
    ASSERT_EQ(boxes.count(), 1) << "one box";
    EXPECT_TRUE(LostLinkTexts(GetParam()).contains(boxes.last().text)) << qPrintable(boxes.last().text);
    EXPECT_FALSE(call->bEdit);
    EXPECT_FALSE(call->btnSave->isEnabled()) << "no record to save";
    EXPECT_FALSE(call->pnlClient->isEnabled());
    EXPECT_TRUE(RecordValue(call->pData, QStringLiteral("ID")).toString().isEmpty()) << "no new member made";
    EXPECT_TRUE(sql.plainTexts().filter(QStringLiteral("where 1=2")).isEmpty()) << "no blank record read";
    call->btnSave->click();
    EXPECT_TRUE(inserts().isEmpty());

    // His next call: looked up again, his record on screen.
    call->close();
    boxes.clear();
    sql.clearTexts();
    ASSERT_TRUE(openCallWindow());
    EXPECT_TRUE(sql.plainTexts().contains(ComingCallClientSql(Known)));
    EXPECT_TRUE(boxes.messages().isEmpty());
    EXPECT_TRUE(call->bEdit);
    EXPECT_EQ(RecordValue(call->pData, QStringLiteral("ID")).toString(), QStringLiteral("C1"));
    EXPECT_TRUE(call->btnSave->isEnabled());
    EXPECT_TRUE(inserts().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Routes, CallLookUpOutageTest, ::testing::Values(Route::Tds, Route::AppServer),
    [](const ::testing::TestParamInfo<Route> &info) { return info.param == Route::Tds ? "Tds" : "AppServer"; });

} // namespace call_look_up_outage
