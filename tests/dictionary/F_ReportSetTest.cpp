/*
 * Runs the dialog that edits a module's report SQL and its find rows against a scripted SQL
 * double, and checks the statements it sends and the message boxes it shows. The fixture scripts
 * module RPT_SALE; a test names a module, presses find, changes something and presses save. The
 * recorded statements are cleared just before a checked save, so that the find's own selects are
 * not counted. The later tests open the dialog modally by class name, and the last suite repeats a
 * failed read over a relayed link whose answer can be cut off, once for each route.
 */
#include "dictionary/F_ReportSet.h"

#include "foundation/AppVar.h"
#include "foundation/FormOpen.h"
#include "platform/FormRegistry.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/RelayedConnection.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"

#include <QLineEdit>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

using platform::FieldType;

namespace {

// The quotes and the {..} placeholders matter here: a save has to double the first and leave the
// second as they are.
const char *const kRptSql = "select * from VIW_SALE where CREATEDATE>={CREATEDATE_B} and NAME like '%{NAME}%'";

class F_ReportSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGlobalObjects();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without the
        // double behind SQLConn.
        ASSERT_TRUE(SqlDouble::connect(SQLConn));
        // This user passes the permission check with no T_L_USERPRI answer scripted, so tests that
        // open the dialog by name need no grant.
        AppInfo->Insert("UserID", "-1");
        sql.on("select * from T_DD_LISTFIND where mod='RPT_SALE'")
            .rows({{"ID", FieldType::WideString, 36}, {"MOD", FieldType::WideString, 50},
                      {"COL", FieldType::WideString, 50}, {"LBL", FieldType::WideString, 50}},
                {{"F1", "RPT_SALE", "NAME", "姓名"}});
        sql.on("select * from T_DD_MOD_TABLE where mod='RPT_SALE'")
            .rows({{"MOD", FieldType::WideString, 50}, {"RPTSQL", FieldType::Memo, 0}}, {{"RPT_SALE", kRptSql}});
        sql.columns("T_DD_LISTFIND", {"ID", "MOD", "COL", "LBL"});
    }

    // Members are built before SetUp runs and destroyed in reverse order, so the program directory
    // is in place first and goes last.
    TempProgramDir home;
    SqlDouble sql;
    MessageRecorder boxes;
};

} // namespace

TEST_F(F_ReportSetTest, OnlyTheSuperUserOrAGrantedUserMayOpenIt)
{
    platform::RegisterFormClass<TfrmF_ReportSet>(QStringLiteral("TfrmF_ReportSet"));
    // The grant is scripted for 0008 alone; 0007 has no such row and is refused.
    sql.on("select * from T_L_USERPRI where USERID='0008' and PRI='TfrmF_ReportSet'")
        .rows({{"USERID", FieldType::String, 10}}, {{"0008"}});
    struct Case
    {
        const char *user;
        bool opens;
    };
    for (const Case &c : {Case {"-1", true}, Case {"0008", true}, Case {"0007", false}}) {
        SCOPED_TRACE(c.user);
        boxes.clear();
        AppInfo->Insert("UserID", c.user);
        bool shown = false;
        RunOnNextModal([&](QWidget *d) {
            shown = true;
            if (c.opens)
                static_cast<TfrmF_ReportSet *>(d)->setModalResult(mrOk);
        });
        // The call returns true for the refused user as well. Whether the dialog was accepted is
        // read from ModalResult in Params: 1 after mrOk, 2 after a refusal.
        ASSERT_TRUE(ShowModalByName("TfrmF_ReportSet"));
        // The watcher holds references to this round's locals. Removing it keeps one that did not
        // fire from running in a later round, after those locals are gone.
        CancelModalWatchers();
        if (c.opens) {
            EXPECT_EQ(Params->GetInteger("ModalResult"), 1);
            EXPECT_EQ(boxes.count(), 0);
        } else {
            EXPECT_EQ(Params->GetInteger("ModalResult"), 2);
            EXPECT_EQ(boxes.last().text, "您无权限打开此模块！");
        }
    }
}

TEST_F(F_ReportSetTest, FindShowsTheSqlAndSaveStoresItUnchanged)
{
    TfrmF_ReportSet form;
    form.edtMOD->setText("RPT_SALE");
    form.btnFindClick();
    EXPECT_EQ(form.mmo1->toPlainText(), kRptSql);
    EXPECT_EQ(form.pFind->qry->recordCount(), 1);

    sql.clearTexts();
    // The added text ends in two quotes. Doubled they are four, and the literal's closing quote
    // makes the five in a row expected below.
    form.mmo1->setPlainText(form.mmo1->toPlainText() + " and NOTE<>''");
    form.btnSaveClick();
    // The find rows were not touched, so the save sends the one UPDATE and nothing for
    // T_DD_LISTFIND.
    ASSERT_EQ(sql.plainTexts().size(), 1);
    EXPECT_EQ(sql.lastText(),
        "UPDATE T_DD_MOD_TABLE SET RPTSQL='select * from VIW_SALE where CREATEDATE>={CREATEDATE_B} and NAME like "
        "''%{NAME}%'' and NOTE<>''''' WHERE MOD='RPT_SALE'");
    EXPECT_EQ(boxes.count(), 0);

    form.edtMOD->setText("RPT_NONE");
    // With text already in the memo, an empty memo afterwards can only come from the find.
    form.mmo1->setPlainText("stale");
    form.btnFindClick();
    EXPECT_TRUE(form.mmo1->toPlainText().isEmpty()) << "a module without a row shows no SQL";
}

TEST_F(F_ReportSetTest, AddedFindRowsGetAnIdAndAFailedSaveIsShown)
{
    TfrmF_ReportSet form;
    form.edtMOD->setText("RPT_SALE");
    form.btnFindClick();
    platform::MemDataSet *rows = form.pFind->qry;
    // ID is left unset on purpose, because the save has to supply it. The row is posted before the
    // save is pressed.
    rows->append();
    rows->setValue("MOD", "RPT_SALE");
    rows->setValue("COL", "CODE");
    rows->post();
    sql.clearTexts();
    form.btnSaveClick();
    const QStringList inserts = sql.plainTexts().filter("Insert into T_DD_LISTFIND");
    ASSERT_EQ(inserts.size(), 1) << sql.plainTexts().join('\n').toStdString();
    // The generated ID is matched by its form, at least 20 upper-case hex digits or dashes. LBL
    // was not set, so three values are listed and not four.
    EXPECT_TRUE(QRegularExpression("values\\('[0-9A-F-]{20,}','RPT_SALE','CODE'\\)").match(inserts[0]).hasMatch())
        << inserts[0].toStdString();

    sql.onPattern("^UPDATE T_DD_MOD_TABLE").error("拒绝");
    form.btnSaveClick();
    EXPECT_EQ(boxes.last().caption, "错误");
    EXPECT_TRUE(boxes.last().text.startsWith("保存失败，请联系管理员！"));
}

namespace {

const char *const kSqlRead = "select * from T_DD_MOD_TABLE where mod='RPT_SALE'";

// 查询 pressed, then 保存SQL, in the dialog the program opens by class name; the modal
// result it left.
void inTheDialog(const std::function<void(TfrmF_ReportSet *)> &steps)
{
    platform::RegisterFormClass<TfrmF_ReportSet>(QStringLiteral("TfrmF_ReportSet"));
    // Shows that the watcher really fired; without it a dialog that did not open would let the
    // steps go unchecked.
    bool ran = false;
    RunOnNextModal([&](QWidget *d) {
        ran = true;
        auto *form = qobject_cast<TfrmF_ReportSet *>(d);
        ASSERT_TRUE(form);
        // A fatal assertion inside steps returns from steps alone, so the next line still closes
        // the dialog and the modal call can end.
        steps(form);
        form->setModalResult(mrOk);
    });
    EXPECT_TRUE(ShowModalByName(QStringLiteral("TfrmF_ReportSet")));
    CancelModalWatchers();
    EXPECT_TRUE(ran);
}

} // namespace

// A find whose SQL read failed on a link that is up shows an empty memo; 保存SQL says the
// read failed and writes nothing (its find rows neither) until a find reads the SQL.
TEST_F(F_ReportSetTest, SaveIsRefusedWhileTheSqlIsUnread)
{
    inTheDialog([this](TfrmF_ReportSet *form) {
        form->edtMOD->setText("RPT_SALE");
        // Goes ahead of the rows scripted in SetUp for one answer. The second find then gets those
        // rows again.
        sql.on(kSqlRead).error("死锁").times(1);
        form->btnFind->click();
        EXPECT_TRUE(form->mmo1->toPlainText().isEmpty());
        // A posted new row gives the save something to insert, so an empty statement list shows
        // that find rows are held back too.
        platform::MemDataSet *rows = form->pFind->qry;
        rows->append();
        rows->setValue("MOD", "RPT_SALE");
        rows->setValue("COL", "CODE");
        rows->post();
        sql.clearTexts();
        boxes.clear();
        form->btnSave->click();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, "数据读取失败，请联系管理员！");
        EXPECT_EQ(boxes.last().caption, "错误");
        EXPECT_TRUE(sql.plainTexts().isEmpty()) << sql.plainTexts().join('\n').toStdString();

        form->btnFind->click();
        EXPECT_EQ(form->mmo1->toPlainText(), kRptSql);
        sql.clearTexts();
        form->btnSave->click();
        EXPECT_EQ(sql.plainTexts().filter("UPDATE T_DD_MOD_TABLE").size(), 1);
        EXPECT_TRUE(sql.lastText().contains("CREATEDATE>={CREATEDATE_B}")) << sql.lastText().toStdString();
    });
}

namespace {

// The same find whose SQL read loses its answer, on the TDS peer through the real FreeTDS
// driver and on the application-server peer.
class F_ReportSetLostReadTest : public F_ReportSetTest, public ::testing::WithParamInterface<Route>
{
protected:
    void SetUp() override
    {
        // Decided before the base SetUp, so a skipped route sets up no connection.
        if (RelayedConnection::unavailable(GetParam()))
            GTEST_SKIP() << "tdsodbc is not installed";
        F_ReportSetTest::SetUp();
        QString error;
        ASSERT_TRUE(link.open(GetParam(), sql, &error)) << error.toStdString();
        // Every reconnect is due at once: the press after the lost reads opens the link again.
        SQLConn->setMsClock([this] { return nowMs += platform::SqlConnection::ReconnectSpacingMs; });
        sql.clearTexts();
    }
    void TearDown() override
    {
        // gtest calls TearDown after a skipped SetUp too, when the base SetUp has not run, hence
        // the null check.
        if (SQLConn) {
            // The clock lambda captures this fixture, while SQLConn is a global that can outlive
            // it. The clock is taken away before the fixture is destroyed.
            SQLConn->setMsClock({});
            SQLConn->close();
        }
    }
    QString linkDownText() const
    {
        return GetParam() == Route::Tds ? QStringLiteral("与数据库的连接已断开，请检查网络后重试！")
                                        : QStringLiteral("与服务器连接失败，请检查网络！");
    }

    // As a member of the derived class the link is destroyed before the base's sql, which it was
    // opened with.
    RelayedConnection link;
    qint64 nowMs = 1000000;
};

} // namespace

TEST_P(F_ReportSetLostReadTest, SaveAfterAFindWhoseSqlGotNoAnswerWritesNothing)
{
    inTheDialog([this](TfrmF_ReportSet *form) {
        form->edtMOD->setText("RPT_SALE");
        // The server route asks a select once more on a fresh connection: both answers lost.
        const int lostReads = GetParam() == Route::Tds ? 1 : 2;
        // The text matches the read of the report SQL and not the one of T_DD_LISTFIND, so the
        // find rows still get their answer.
        for (int i = 0; i < lostReads; ++i)
            link.relay().resetAfter("from T_DD_MOD_TABLE where mod=");
        form->btnFind->click();
        // Confirms that each armed reset was used up; one left over would break the second find
        // further down.
        EXPECT_EQ(link.relay().resets(), lostReads);
        EXPECT_TRUE(form->mmo1->toPlainText().isEmpty());
        // The find's press ends before 保存SQL is pressed: that press makes no call, so its own
        // box says why nothing is saved.
        QTest::qWait(0);
        sql.clearTexts();
        boxes.clear();
        form->btnSave->click();
        ASSERT_FALSE(boxes.messages().isEmpty());
        EXPECT_EQ(boxes.last().text, linkDownText());
        // Looks for writing statements only, so a select sent while the link is down does not fail
        // the test.
        EXPECT_TRUE(sql.plainTexts().filter(QRegularExpression("(?i)^\\s*(update|insert|delete)")).isEmpty())
            << sql.plainTexts().join('\n').toStdString();

        // The next find reads the SQL; 保存SQL stores it as read.
        form->btnFind->click();
        EXPECT_EQ(form->mmo1->toPlainText(), kRptSql);
        sql.clearTexts();
        boxes.clear();
        form->btnSave->click();
        EXPECT_EQ(boxes.count(), 0);
        EXPECT_EQ(sql.plainTexts().filter("UPDATE T_DD_MOD_TABLE SET RPTSQL='select * from VIW_SALE").size(), 1)
            << sql.plainTexts().join('\n').toStdString();
    });
}

// The generator ends the test names in Tds or AppServer instead of an index, so a failure tells
// its route.
INSTANTIATE_TEST_SUITE_P(Routes, F_ReportSetLostReadTest, ::testing::Values(Route::Tds, Route::AppServer),
    [](const ::testing::TestParamInfo<Route> &info) { return info.param == Route::Tds ? "Tds" : "AppServer"; });
