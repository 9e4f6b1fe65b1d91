// The member forms that read their list or member again after a write, with that read failing,
// on both back ends: no row of the read before may be acted on a second time.
#include "controls/GridView.h"
#include "controls/LineEdit.h"
#include "controls/NumberEdit.h"
#include "dictionary/SysSQL.h"
#include "foundation/AppVar.h"
#include "foundation/BaseFormStyle.h"
#include "foundation/ClientGetServerMethord.h"
#include "foundation/DBPackage.h"
#include "members/BatchChargeText.h"
#include "members/F_BatchCharge.h"
#include "members/F_ClearJF.h"
#include "members/F_Start.h"
#include "members/MemberStep.h"
#include "members/OpeningBalanceText.h"
#include "platform/MemDataSet.h"
#include "tests/members/MemberDictionary.h"
#include "tests/members/MemberRows.h"
#include "tests/members/MembersFixture.h"
#include "tests/support/AppServerPeer.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/TestText.h"
#include "tests/support/TypeText.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRegularExpression>

#include <functional>
#include <memory>

using platform::FieldType;
using platform::MessageButton;

namespace {

// Direct keeps the connection made by the base fixture; Server sends the same statements through
// an application server peer.
enum class BackEnd { Direct, Server };

const QString kLost = QStringLiteral("连接中断");

class ReReadAfterWriteTest : public MembersTest, public ::testing::WithParamInterface<BackEnd>
{
protected:
    void SetUp() override
    {
        MembersTest::SetUp();
        if (GetParam() != BackEnd::Server)
            return;
        server = std::make_unique<AppServerPeer>();
        // The peer answers from the same script as the direct connection, so the scenarios script
        // and count statements in one place for both back ends.
        server->answerFrom(session.sql);
        // The connection is closed before its driver and parameters are exchanged, and opened
        // again at the end with the new settings.
        SQLConn->close();
        SQLConn->setDriverName(QStringLiteral("DataSnap"));
        SQLConn->params().setValue(QStringLiteral("HostName"), server->host());
        SQLConn->params().setValue(QStringLiteral("Port"), QString::number(server->port()));
        SQLConn->params().setValue(QStringLiteral("Database"), QStringLiteral("ACC01"));
        SQLConn->params().setValue(QStringLiteral("ConnectTimeout"), QStringLiteral("2000"));
        SQLConn->setTag(0);
        QString error;
        // ASSERT ends the set-up here with the connection's own message; without a link, the
        // scenarios would see failed reads for the wrong reason.
        ASSERT_TRUE(SQLConn->open(&error)) << error.toStdString();
    }
    void TearDown() override
    {
        // The proxy goes before the base fixture is torn down and before the server member is
        // destroyed. Clearing the global keeps the next test from using a deleted object; with no
        // proxy, deleting null does nothing.
        delete ServerProxy;
        ServerProxy = nullptr;
        MembersTest::TearDown();
    }

    // Counts over everything sent since the test began, so a repeated write shows up as a higher
    // number.
    int sentCount(const QString &pattern) const
    {
        return int(session.sql.plainTexts().filter(QRegularExpression(pattern)).size());
    }
    // The next read of sql fails once, as a read that meets a broken link.
    void failNext(const QString &sql) { session.sql.on(sql).error(kLost).times(1); }

public:
    // The opening balances: a row deleted, the page's re-read fails; editing and deleting read
    // the page's fields and find no row (empty values), so nothing opens and nothing is sent.
    void openingBalances()
    {
        // Built by the same function the form uses, with empty filters, so that the scripted text
        // and the sent text agree.
        const QString list = OpeningListSql(OpeningKind::Amount, "", "");
        session.sql.on(list).rows(
            {{"ID", FieldType::String}, {"T_L_CLIENT_ID", FieldType::String}, {"AMT", FieldType::Float}},
            {{"A1", "C1", 100.5}});
        session.sql.on("select NAME from T_L_CLIENT where ID='C1'").rows({{"NAME", FieldType::WideString}}, {{"张三"}});
        MemberDictionary::objectExists(session.sql, "T_L_STARTJF", false);
        TfrmF_Start form;
        form.setReleasedByCaller(true);
        ASSERT_EQ(form.pAMT->qry->recordCount(), 1);
        // Set after the form has loaded its row, so the failure hits the read that follows the
        // delete and not the first one.
        failNext(list);
        boxes.script({MessageButton::Yes});
        form.DeleteRow(OpeningKind::Amount);
        ASSERT_EQ(sentCount("^delete from T_L_STARTAMT where ID='A1'$"), 1);
        // The delete itself went through, so success is reported even though the read after it
        // failed.
        EXPECT_EQ(s(boxes.last().text), "操作成功！");
        EXPECT_TRUE(form.pAMT->IsNull());
        // Each accessor has to give its empty value. A leftover C1 or 100.5 would mean that the
        // row of the earlier read is still within reach.
        EXPECT_EQ(form.pAMT->GetStr(QStringLiteral("T_L_CLIENT_ID")), QString());
        EXPECT_EQ(form.pAMT->GetFloat(QStringLiteral("AMT")), 0.0);
        EXPECT_EQ(form.pAMT->GetInt(QStringLiteral("AMT")), 0);
        FormRecorder forms({"TfrmF_NewStart"});
        // Forgets the boxes of the first delete, so the count of zero below covers the edit and
        // the second delete.
        boxes.clear();
        form.EditRow(OpeningKind::Amount);
        form.DeleteRow(OpeningKind::Amount);
        EXPECT_TRUE(forms.opened().isEmpty());
        EXPECT_EQ(boxes.count(), 0) << "no question about a row that is not there";
        EXPECT_EQ(sentCount("^delete from T_L_STARTAMT"), 1);
        // The scripted failure is used up after one read, so the earlier answer with its one row
        // applies again. The failed read must not leave the list unusable.
        form.Refresh(OpeningKind::Amount);
        EXPECT_EQ(form.pAMT->qry->recordCount(), 1) << "the next read works again";
    }

    // Batch charge: two members ticked and charged; the re-read fails, and a second OK finds
    // nobody ticked instead of charging both again.
    void batchCharge()
    {
        AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("-1"));
        session.sql.on("select * from T_L_CLIENTLEVEL")
            .rows({{"ID", FieldType::String}, {"NAME", FieldType::WideString}}, {{"L1", "金卡"}});
        const QString list = BatchChargeListSql("", false, "");
        session.sql.on(list).rows({{"ID", FieldType::String}, {"SEL", FieldType::Integer}, {"CODE", FieldType::String},
                                      {"T_L_CLIENTLEVEL_ID", FieldType::String}, {"T_L_SHOP_ID", FieldType::String}},
            {{"M1", 0, "8001", "L1", "S1"}, {"M2", 0, "8002", "L1", "S1"}});
        // The catalog entry and the parameter list describe the charge procedure. They are loaded
        // before the form is created, because its statement is put together from them.
        session.sql.on("select * from VIW_TBL_SYS_SQL")
            .rows({{"CODE", FieldType::String}, {"SQLTYPE", FieldType::String}, {"TVPF", FieldType::String}},
                {{"PRO_USR_BATCH_CHARGE", "P", ""}});
        session.sql.on("EXEC PRO_SYS_GetProcInfo 'PRO_USR_BATCH_CHARGE'")
            .rows({{"参数名", FieldType::WideString}, {"参数类型", FieldType::String}},
                {{"@PAYTYPE", "nvarchar"}, {"@AMT", "int"}, {"@REMARK", "nvarchar"}, {"@T_L_CLIENT_ID", "nvarchar"}});
        QString error;
        ASSERT_TRUE(LoadSysSQLCatalog(error)) << qPrintable(error);
        // ERRCODE 0 with an empty message reports success for each member charged.
        session.sql.onPattern("^exec PRO_USR_BATCH_CHARGE")
            .rows({{"ERRCODE", FieldType::Integer}, {"ERRMSG", FieldType::WideString}}, {{0, ""}});
        TfrmF_BatchCharge form;
        form.setReleasedByCaller(true);
        form.show();
        form.btnFind->click();
        ASSERT_EQ(form.pData->qry->recordCount(), 2);
        // Both rows arrive with SEL 0, so without this click the first OK would already find
        // nobody ticked.
        form.btnSelAll->click();
        form.cbxPAYTYPE->setCurrentText(QStringLiteral("现金"));
        // The amount is typed as keystrokes into the focused box, the way an operator enters it.
        form.edtAMT->setFocus();
        TypeText(form.edtAMT, QStringLiteral("50"));
        failNext(list);
        boxes.script({MessageButton::Ok});
        form.btnOK->click();
        // One call for each ticked member. After the second OK the total must still be 2; acting
        // on the old rows would make it 4.
        ASSERT_EQ(sentCount("^exec PRO_USR_BATCH_CHARGE"), 2);
        form.btnOK->click();
        EXPECT_EQ(s(boxes.last().text), "未选中任何会员！");
        EXPECT_EQ(sentCount("^exec PRO_USR_BATCH_CHARGE"), 2);
        EXPECT_EQ(form.pData->qry->recordCount(), 0);
    }

    // Points clearing: the same with its own run and refusal.
    void pointsClearing()
    {
        AppInfo->Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("S1"));
        // The list statement with no filter set, including the space at its end.
        const QString list = QStringLiteral("select * from VIW_T_L_CLIENT_JFCLEAR where 1=1 ");
        session.sql.on(list).rows({{"SEL", FieldType::Integer}, {"ID", FieldType::String}, {"JF", FieldType::Integer},
                                      {"T_L_SHOP_ID", FieldType::String}},
            {{0, "M1", 250, "S1"}, {0, "M2", 40, "S1"}});
        TfrmF_ClearJF form;
        form.setReleasedByCaller(true);
        form.show();
        form.btnFind->click();
        ASSERT_EQ(form.pData->qry->recordCount(), 2);
        form.btnSelAll->click();
        // From here on the next list read fails, which is the one after the clearing run. The
        // search above has already used the good answer.
        failNext(list);
        boxes.script({MessageButton::Ok});
        form.btnOK->click();
        ASSERT_EQ(sentCount("^exec PRO_SAVECLEARJF"), 2);
        boxes.script({MessageButton::Ok});
        form.btnOK->click();
        EXPECT_EQ(s(boxes.last().text), "请选择待处理会员！");
        // Still the two calls of the first run: the refusal came before anything was sent.
        EXPECT_EQ(sentCount("^exec PRO_SAVECLEARJF"), 2);
    }

    // The member step: the member read again (as after a charge) fails; no member stays to take
    // the next operation, and the panel shows nothing of him.
    void memberStep()
    {
        TfrmBaseFormStyle host;
        host.setObjectName(QStringLiteral("frmF_Charge"));
        host.setReleasedByCaller(true);
        MemberRow member;
        member.script(session.sql);
        MemberRow::scriptLabels(session.sql);
        // The step is told which Params key may hold a preset member. Begin() finds C1 there, so
        // no card has to be read.
        MemberStep step {&host, {QStringLiteral("CHARGE"), QStringLiteral("ChargeClientID")}};
        Params->Insert(QStringLiteral("ChargeClientID"), QStringLiteral("C1"));
        ASSERT_TRUE(step.Begin());
        ASSERT_EQ(step.edtNAME->text(), "王小明");
        failNext(MemberRow::selectSql("C1"));
        // The same member is asked for again on purpose. If the step kept its old data, it would
        // look perfectly valid and the failure would go unnoticed.
        EXPECT_FALSE(step.SelectClient(QStringLiteral("C1")));
        EXPECT_FALSE(step.HasClient());
        EXPECT_EQ(step.ClientID(), QString());
        EXPECT_EQ(step.edtNAME->text(), QString());
        EXPECT_EQ(step.edtAMT->text(), QString());
        // The forms' own check before an operation has to agree with HasClient() and send the
        // operator back to the card.
        EXPECT_FALSE(step.RequireClient());
        EXPECT_EQ(s(boxes.last().text), "请先读卡！");
    }

    std::unique_ptr<AppServerPeer> server;
};

// The scenarios share one fixture, so scripts and sent statements pile up from row to row. The
// counts stay apart because each scenario looks for its own statement.
TEST_P(ReReadAfterWriteTest, AFailedReReadLeavesNoRowToActOnAgain)
{
    const struct
    {
        const char *form;
        // The scenarios are public because the test body lives in a derived class, and naming them
        // there as &ReReadAfterWriteTest::... would not compile if they were protected.
        void (ReReadAfterWriteTest::*run)();
    } rows[] = {
        {"opening balances (fields read right after the failed read)", &ReReadAfterWriteTest::openingBalances},
        {"batch charge", &ReReadAfterWriteTest::batchCharge},
        {"points clearing", &ReReadAfterWriteTest::pointsClearing},
        {"member step", &ReReadAfterWriteTest::memberStep},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.form);
        // Makes boxes.last() refer to the scenario at hand. A failed ASSERT leaves just that
        // scenario, and the loop goes on with the next one.
        boxes.clear();
        (this->*row.run)();
    }
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, ReReadAfterWriteTest, ::testing::Values(BackEnd::Direct, BackEnd::Server),
    [](const ::testing::TestParamInfo<BackEnd> &info) {
        // Becomes the suffix of the test name, so it must be unique and made of letters, digits or
        // underscores.
        return info.param == BackEnd::Direct ? std::string("Direct") : std::string("Server");
    });

} // namespace
