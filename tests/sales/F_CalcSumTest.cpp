/*
 * Opens the handover window TfrmF_CalcSum on scripted SQL answers and checks the figures it shows,
 * the statements it sends and the boxes it raises. CalcSumTest scripts the last handover and the
 * totals before open(), because the window reads both while it opens; the tests then type figures,
 * press buttons and read back what was sent. Statements are compared as text, so a changed space
 * or argument order in the window shows up here. CalcSumHistoryTest adds two stored handovers to
 * cancel and print, and the slip test prints a real PDF and reads its text.
 */
#include "controls/GridView.h"
#include "controls/NumberEdit.h"
#include "foundation/FormOpen.h"
#include "reports/ReportPrintJob.h"
#include "sales/F_CalcSum.h"
#include "sales/SalesForms.h"
#include "tests/support/RunTimeReport.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/DirectSession.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalDriver.h"

#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <functional>

using platform::FieldType;
using platform::MessageButton;
using platform::MessageKind;

namespace {

// The newest handover of the operator: its ENDDATE is where the present shift starts and its
// NEWLAST is the amount carried in. The quoted 0007 is also the piece lastHandover() swaps for
// another user.
const QString Latest = "select top 1 ENDDATE,NEWLAST from T_L_JBSUM where CREATEUSER='0007' order by ENDDATE DESC";
// The database's answer to getdate(), so a shift ends at the server's time and not at the
// station's. SetUp parses this text into a date and the window writes it back in the same format,
// which lets one constant serve both ends.
const QString CountAt = "2026-03-01 18:30:15";
const QString CalcSum = "exec PRO_GETCALCSUM '2026-03-01 08:00:00','2026-03-01 18:30:15','0007'";
// The start is included and the end is not. A row saved at exactly 18:30:15 is left out of these
// lists, and the probes sent before the handover look from that same second on, so it cannot fall
// between the two.
const QString Filter = " and CREATEDATE>='2026-03-01 08:00:00' and CREATEDATE<'2026-03-01 18:30:15'"
                       " and CREATEUSER='0007' ORDER BY CREATEDATE";
const QString History = "select * from VIW_T_L_JBSUM where CREATEUSER='0007' order by CREATEDATE DESC";

class CalcSumTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DictionaryFixture::setDictionaryNames(AppInfo);
        AppInfo->Insert("UserName", "李四");
        // The quote in the shop's ID has to reach the procedure doubled, as S''1; the stored
        // handover is checked for that.
        AppInfo->Insert("T_L_SHOP_ID", "S'1");
        session.sql.on("select getdate()")
            .rows({{"COLUMN1", FieldType::DateTime}}, {{QDateTime::fromString(CountAt, "yyyy-MM-dd hh:mm:ss")}});
    }
    // The test owns the form, see setReleasedByCaller in open(). A test that never calls open()
    // leaves the pointer null, and deleting null does nothing.
    void TearDown() override { delete form.data(); }

    // Gives the operator an earlier handover that ended at 08:00 with 100.50 left over. It has to
    // be called before the window opens; without it the window finds no earlier handover and
    // treats the shift as the first.
    void lastHandover(const QString &user = "0007")
    {
        session.sql.on(QString(Latest).replace("'0007'", "'" + user + "'"))
            .rows({{"ENDDATE", FieldType::DateTime}, {"NEWLAST", FieldType::Float}},
                {{QDateTime(QDate(2026, 3, 1), QTime(8, 0)), 100.5}});
    }
    // Takings of 899.50 beside a carried 100.50: a total of 1000.
    void totals(const QString &call = CalcSum)
    {
        // 200 + 300.25 + 400 + 10 - 20.75 + 10 = 899.50, with the negative BACKIN added as it
        // stands. ALIPAYCOST is shown but stays outside this sum, and the values of UNKNOWNCOLUMN
        // and OTHERIN must not reach it either.
        session.sql.on(call).rows(
            {{"NEWCLIENTIN", FieldType::Float}, {"COSTIN", FieldType::Float}, {"CHARGEIN", FieldType::Float},
                {"CHANGEIN", FieldType::Float}, {"BACKIN", FieldType::Float}, {"CARDSALEIN", FieldType::Float},
                {"NEWCLIENTCOUNT", FieldType::Integer}, {"ALIPAYCOST", FieldType::Float},
                {"UNKNOWNCOLUMN", FieldType::Float}, {"OTHERIN", FieldType::Float}},
            {{200.0, 300.25, 400.0, 10.0, -20.75, 10.0, 3, 88.8, 1.0, 999.0}});
    }
    void open()
    {
        form = new TfrmF_CalcSum;
        // Keeps the form alive after it closes, so that a test can still read its result and its
        // buttons.
        form->setReleasedByCaller(true);
        form->show();
        form->activateWindow();
        // Typing and focus need an active window, so open() waits for it before a test sends keys.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.data()));
    }
    controls::NumberEdit *edit(const char *name) const
    {
        // The edits are found by object name, "edt" plus the column's name, so tests speak of
        // figures by their database columns. The name has to exist: findChild answers null
        // otherwise, and value() and type() use the result at once.
        return form->findChild<controls::NumberEdit *>(QStringLiteral("edt") + QLatin1String(name));
    }
    double value(const char *name) const { return edit(name)->value().toVariant().toDouble(); }
    // Selecting everything makes the digits replace the old figure instead of joining it, and Tab
    // leaves the box as an operator would.
    void type(const char *name, const QString &number)
    {
        edit(name)->setFocus();
        edit(name)->selectAll();
        QTest::keyClicks(edit(name), number);
        QTest::keyClick(edit(name), Qt::Key_Tab);
    }
    QStringList jbSums() const { return session.sql.plainTexts().filter(QRegularExpression("^exec PRO_JBSUM ")); }

    // Declared before the recorder and the form pointer, so the session is built first and goes
    // last.
    DirectSession session {"0007"};
    MessageRecorder boxes;
    QPointer<TfrmF_CalcSum> form;
};

// The shift runs from the end of the last handover to the server's time, and the 100.50 carried in
// plus the takings of 899.50 make the 1000 shown.
TEST_F(CalcSumTest, LaterShiftCountsFromTheLastHandoverAndStoresIt)
{
    lastHandover();
    totals();
    open();
    EXPECT_EQ(form->windowTitle(), "交班统计");
    EXPECT_EQ(form->lblDBTime->text(), "2026-03-01 08:00:00--" + CountAt);
    EXPECT_EQ(form->lblJBEmploy->text(), "李四");
    const QStringList sent = session.sql.plainTexts();
    EXPECT_TRUE(sent.contains(CalcSum)) << sent.join('\n').toStdString();
    EXPECT_TRUE(sent.contains("SELECT * FROM VIW_T_L_CLIENT where 1=1 " + Filter));
    EXPECT_TRUE(sent.contains("SELECT * FROM  VIW_CASH_DETAIL where 1=1 " + Filter));
    EXPECT_TRUE(sent.contains(History)) << "an employee sees only their own handovers";
    EXPECT_EQ(form->pgcMain->currentIndex(), 0);
    EXPECT_EQ(value("LASTAMT"), 100.5);
    EXPECT_EQ(value("NEWCLIENTCOUNT"), 3);
    EXPECT_EQ(value("ALIPAYCOST"), 88.8);
    EXPECT_EQ(value("OTHERIN"), 0) << "a typed figure is not taken from the procedure";
    EXPECT_EQ(value("ALLAMT"), 1000);
    EXPECT_EQ(value("UPLOAD"), 1000) << "the whole takings are handed in at first";
    EXPECT_EQ(value("NEWLAST"), 0);
    EXPECT_EQ(edit("ALLAMT")->text(), "￥1,000.00");

    // OTHERIN does not change ALLAMT but counts in what is left for the next shift: 1000 + 50 -
    // 200 handed in = 850.
    type("OTHERIN", "50");
    type("UPLOAD", "200");
    EXPECT_EQ(value("ALLAMT"), 1000);
    EXPECT_EQ(value("NEWLAST"), 850);

    boxes.script({MessageButton::Ok});
    session.sql.clearTexts();
    form->btnJB->click();
    // The texts were cleared just before the press, so the first two statements are the probes for
    // anything saved since the count. They have to come before the handover is stored.
    const QStringList probes = session.sql.plainTexts().mid(0, 2);
    EXPECT_EQ(probes,
        QStringList({"select 1 from T_D_COSTCASH where CREATEUSER='0007' and CREATEDATE>='" + CountAt + "'",
            "select 1 from T_L_JBSUM where CREATEUSER='0007' and ENDDATE>='" + CountAt + "'"}));
    ASSERT_EQ(jbSums().size(), 1);
    // The window makes a new ID for each handover, so the test takes it from the statement and
    // checks only its length: 32 digits and 4 hyphens.
    const QString id = QRegularExpression("^exec PRO_JBSUM '([^']+)',").match(jbSums().first()).captured(1);
    EXPECT_EQ(id.size(), 36);
    // The arguments go by position. After the two times come the 100.5 carried in, then 200, 400
    // and 300.25: CHARGEIN stands before COSTIN, unlike in the answer of totals(). Figures the
    // answer did not contain are sent as 0.
    EXPECT_EQ(jbSums().first(),
        "exec PRO_JBSUM '" + id + "','S''1','0007','2026-03-01 08:00:00','" + CountAt
            + "',100.5,200,400,300.25,10,-20.75,1000,50,200,850,3,0,0,0,0,88.8,0,0,0,0,0,0,0,0,10,0");
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.messages().first().text, "确定交班数据无误并进行交班操作？");
    EXPECT_EQ(boxes.last().text, "交班成功！");
    // With the button off, the same count cannot be handed over a second time from this window.
    EXPECT_FALSE(form->btnJB->isEnabled());
    EXPECT_EQ(form->result(), 1);
}

TEST_F(CalcSumTest, FirstShiftCountsEverythingBeforeIt)
{
    // Replaces the signed-in 0007 before the window opens, as its statements carry the user's ID.
    // No handover is scripted for -1, so none is found: the procedure gets 2000-01-01 as the
    // start, and nothing is carried in.
    AppInfo->Insert("UserID", "-1");
    totals("exec PRO_GETCALCSUM '2000-01-01','" + CountAt + "','-1'");
    open();
    EXPECT_EQ(form->lblDBTime->text(), "系统启用--" + CountAt);
    EXPECT_EQ(value("LASTAMT"), 0);
    EXPECT_EQ(value("ALLAMT"), 899.5);
    const QStringList sent = session.sql.plainTexts();
    // Without an earlier handover the lists have no lower bound. The two spaces after 1=1 belong
    // to the text compared.
    EXPECT_TRUE(sent.contains("SELECT * FROM RPT_T_L_COST where 1=1  and CREATEDATE<'" + CountAt
        + "' and CREATEUSER='-1' ORDER BY CREATEDATE"))
        << sent.join('\n').toStdString();
    EXPECT_TRUE(sent.contains("select * from VIW_T_L_JBSUM order by CREATEDATE DESC"))
        << "the administrator sees every handover";
    boxes.script({MessageButton::Ok});
    form->btnJB->click();
    ASSERT_EQ(jbSums().size(), 1);
    EXPECT_TRUE(jbSums().first().contains(",'-1','2000-01-01','" + CountAt + "',0,200,"));
}

// A shift that could not be read is not handed over with made-up figures.
TEST_F(CalcSumTest, FailedReadsStopWithTheReadFailureText)
{
    // ShowModalByName finds the window by its class name, so the class has to be registered first.
    RegisterSalesForms();
    struct Case
    {
        const char *why;
        std::function<void(SqlDouble &)> answer;
    };
    const Case cases[] = {
        {"the last handover cannot be read", [](SqlDouble &sql) { sql.on(Latest).error("连接中断"); }},
        {"the server time cannot be read", [](SqlDouble &sql) { sql.on("select getdate()").error("连接中断"); }},
        {"the totals fail", [](SqlDouble &sql) { sql.on(CalcSum).error("找不到存储过程"); }},
        {"the totals give no row",
            [](SqlDouble &sql) {
                // Columns without a row are no error to the server, yet they count as a failed
                // read and not as a shift of zeros.
                sql.on(CalcSum).rows({{"COSTIN", FieldType::Float}});
            }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        boxes.clear();
        // Both good answers are scripted again on each pass, since an earlier case may have put an
        // error on the same statement. The case's own answer goes in last so that it takes their
        // place.
        lastHandover();
        totals();
        c.answer(session.sql);
        session.sql.clearTexts();
        // No button is pressed: the window gives up by itself. The call still returns true, and
        // the failure shows in ModalResult 2 and the single error box.
        ASSERT_TRUE(ShowModalByName("TfrmF_CalcSum"));
        EXPECT_EQ(Params->GetInteger("ModalResult"), 2);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().kind, MessageKind::Error);
        EXPECT_EQ(boxes.last().text, "数据读取失败，请联系管理员！");
        EXPECT_TRUE(jbSums().isEmpty());
    }
}

TEST_F(CalcSumTest, MovementAfterTheCountRefusesTheHandover)
{
    const QString payment = "select 1 from T_D_COSTCASH where CREATEUSER='0007' and CREATEDATE>='" + CountAt + "'";
    const QString handover = "select 1 from T_L_JBSUM where CREATEUSER='0007' and ENDDATE>='" + CountAt + "'";
    struct Case
    {
        const char *why;
        QString probe;
        bool fails;
    };
    // The payment probe is sent first, so the handover case is reached only when the payment probe
    // finds nothing.
    const Case cases[] = {
        {"a sale saved after the count", payment, false},
        {"a handover from another window", handover, false},
        {"the probe cannot be read", payment, true},
    };
    lastHandover();
    totals();
    open();
    // One window serves all the cases. Each answer is good for a single press, so the next case,
    // and the question at the end, meet probes that find nothing again.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        boxes.clear();
        if (c.fails)
            session.sql.on(c.probe).error("连接中断").times(1);
        else
            session.sql.on(c.probe).rows({{"COLUMN1", FieldType::Integer}}, {{1}}).times(1);
        form->btnJB->click();
        ASSERT_EQ(boxes.count(), 1) << "no question is asked";
        // A probe that cannot be read is refused with the same warning as a real movement: the
        // window does not know that nothing was saved, so it stores nothing.
        EXPECT_EQ(boxes.last().kind, MessageKind::Warning);
        EXPECT_EQ(boxes.last().text, "交班统计后有交易发生，如需交班，请重新打开此窗体进行交班！");
        EXPECT_TRUE(jbSums().isEmpty());
    }
    // Declining the question stores nothing either.
    boxes.clear();
    // The scripted probe answers are used up, so this press gets as far as the question.
    boxes.script({MessageButton::Cancel});
    form->btnJB->click();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_TRUE(jbSums().isEmpty());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(CalcSumTest, FailedHandoverShowsTheErrorAndStaysOpen)
{
    lastHandover();
    totals();
    // A pattern, because the new ID in the statement is not known beforehand.
    session.sql.onPattern("^exec PRO_JBSUM ").error("SQL State: 42000, SQL Error Code: 50000 交班金额不能为负！");
    open();
    boxes.script({MessageButton::Ok});
    form->btnJB->click();
    // The question and then the error. Only the procedure's own sentence is looked for, not the
    // state and code in front of it, and the button stays on so that the handover can be tried
    // again.
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_TRUE(boxes.last().text.contains("交班金额不能为负！")) << boxes.last().text.toStdString();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->btnJB->isEnabled());
}

// Adds a history of two handovers, newest first as the History statement orders them: row 0 is J2
// and row 1 is J1. Each CREATEDATE lies some seconds after its EndDate, so a test can tell which
// of the two times a text uses.
class CalcSumHistoryTest : public CalcSumTest
{
protected:
    void SetUp() override
    {
        CalcSumTest::SetUp();
        lastHandover();
        totals();
        session.sql.on(History).rows({{"ID", FieldType::String}, {"EndDate", FieldType::DateTime},
                                         {"CREATEUSER", FieldType::String}, {"CREATEDATE", FieldType::DateTime}},
            {{"J2", QDateTime(QDate(2026, 3, 1), QTime(8, 0)), "0007", QDateTime(QDate(2026, 3, 1), QTime(8, 0, 5))},
                {"J1", QDateTime(QDate(2026, 2, 28), QTime(20, 0)), "0007",
                    QDateTime(QDate(2026, 2, 28), QTime(20, 0, 3))}});
    }
    // The right has to be listed in T_L_PRI and held by the user in T_L_USERPRI. The first alone
    // is refused, as the cancel test shows before it calls this.
    void grant()
    {
        session.sql.on("select * from T_L_PRI where PRI='CancelJB'").rows({{"PRI", FieldType::String}}, {{"CancelJB"}});
        session.sql.on("select * from T_L_USERPRI where USERID='0007' and PRI='CancelJB'")
            .rows({{"PRI", FieldType::String}}, {{"CancelJB"}});
    }
    // Rows count from 0, and the form has to be open.
    void selectRow(int row)
    {
        // The grid and its data set share the current row.
        platform::MemDataSet *ds = form->grdHistory->dataSet();
        ds->first();
        for (int i = 0; i < row; ++i)
            ds->next();
    }
    // The statement that looks for a later handover of the same user. As it compares with >=, the
    // handover would find itself; the test on ID keeps it out.
    QString laterProbe(const char *id, const char *end) const
    {
        return QString("select 1 from T_L_JBSUM where EndDate>='%1' and CREATEUSER='0007' and ID<>'%2'").arg(end, id);
    }
    QStringList deletes() const { return session.sql.plainTexts().filter(QRegularExpression("^delete ")); }
};

TEST_F(CalcSumHistoryTest, OnlyTheNewestHandoverIsCancelledUnderItsRight)
{
    // The right exists but the user does not hold it. The single box shows that the press ends
    // there, before any question.
    session.sql.on("select * from T_L_PRI where PRI='CancelJB'").rows({{"PRI", FieldType::String}}, {{"CancelJB"}});
    open();
    form->btnDelete->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, "您无权限执行此操作！");

    grant();
    // J2 ends after J1, so the probe for J1 finds a row and J1 may not be cancelled.
    session.sql.on(laterProbe("J1", "2026-02-28 20:00:00")).rows({{"COLUMN1", FieldType::Integer}}, {{1}});
    selectRow(1);
    boxes.clear();
    form->btnDelete->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, "只能取消末次交班数据！");

    // Nothing is scripted for the probe of J2, so it counts as the newest and the question is
    // asked.
    selectRow(0);
    boxes.clear();
    form->btnDelete->click(); // the question's default is Cancel
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, "确定要执行此操作？");
    EXPECT_EQ(boxes.last().defaultButton, MessageButton::Cancel);
    EXPECT_TRUE(deletes().isEmpty());
    EXPECT_TRUE(session.sql.plainTexts().contains(laterProbe("J2", "2026-03-01 08:00:00")));

    boxes.clear();
    // Cleared so that the history statement found below is the second reading, not the one made on
    // opening.
    session.sql.clearTexts();
    boxes.script({MessageButton::Ok});
    form->btnDelete->click();
    EXPECT_EQ(deletes(), QStringList({"delete from T_L_JBSUM where ID='J2'"}));
    const QStringList logs = session.sql.plainTexts().filter("insert into T_L_LOG");
    ASSERT_EQ(logs.size(), 1);
    // The log names J2 by its CREATEDATE, 08:00:05, while the probe above went by its EndDate,
    // 08:00:00.
    EXPECT_TRUE(logs.first().contains(
        "VALUES(newid(),3,'0007',getdate(),'取消末次交班数据，交班时间为【2026-03-01 08:00:05】')"))
        << logs.first().toStdString();
    EXPECT_EQ(boxes.last().text, "取消交班成功！");
    EXPECT_TRUE(session.sql.plainTexts().contains(History)) << "the history is read again";
}

TEST_F(CalcSumHistoryTest, FailedCancelSaysSo)
{
    grant();
    session.sql.on("delete from T_L_JBSUM where ID='J2'").error("连接中断");
    open();
    selectRow(0);
    boxes.script({MessageButton::Ok});
    form->btnDelete->click();
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_EQ(boxes.last().text, "操作失败，请联系管理员！");
    // The log line is written only once the delete has gone through, so a failed cancel leaves no
    // trace of a cancelled handover.
    EXPECT_TRUE(session.sql.plainTexts().filter("T_L_LOG").isEmpty());
}

TEST_F(CalcSumHistoryTest, PrintPreviewsTheSelectedHandover)
{
    RunTimeTemplate slip;
    slip.line("标题", {"交班单"});
    session.sql.on("select * from T_F_PRINT where BDEFAULT=1 and MOD='VIW_PRINT_JB'")
        .rows({{"data", FieldType::Blob, 0}}, {{slip.bytes()}});
    open();
    selectRow(1);
    // Has to be in place before the click, because the modal preview holds click() until something
    // closes it.
    ModalDriver preview([](QWidget *dialog) {
        EXPECT_EQ(dialog->windowTitle(), "打印预览");
        dialog->close();
    });
    form->btnPrint->click();
    EXPECT_TRUE(preview.ran());
    EXPECT_TRUE(session.sql.plainTexts().contains("select * from VIW_PRINT_JB where ID='J1'"));
}

// Runs a program to its end and returns its standard output as UTF-8. ok is true only when it
// ended within 30 seconds, did not crash and gave exit code 0; a program that cannot start gives
// false too.
QString run(const QString &program, const QStringList &arguments, bool *ok)
{
    QProcess process;
    process.start(program, arguments);
    *ok = process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The handover slip printed after the handover, on real fonts into a PDF file read back
// with poppler.
TEST_F(CalcSumTest, SlipPrintsAfterTheHandover)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    RunTimeTemplate slip;
    slip.line("标题", {"交班单", "`:CORPNAME"});
    slip.cells("表头", {{"M:EMPLOYNAME"}, {"M:ALLAMT"}, {"M:NEWLAST"}});
    AccOpt->Insert("VIW_PRINT_JB", 1);
    AccOpt->Insert("VIW_PRINT_JBTIMES", 1);
    session.sql.on("select * from T_F_PRINT where BDEFAULT=1 and MOD='VIW_PRINT_JB'")
        .rows({{"data", FieldType::Blob, 0}}, {{slip.bytes()}});
    // The template asks for CORPNAME and the row says CorpName. The shop's name is expected on the
    // slip, so the case of the letters must not matter.
    session.sql.on("select * from T_F_CORP")
        .rows({{"NAME", FieldType::String, 20}, {"VALUE", FieldType::String, 40}}, {{"CorpName", "泰斯马会员店"}});
    // The ID is made during the press, so the answer fits any 36 characters, and the ID really
    // used is checked afterwards.
    session.sql.onPattern("^select \\* from VIW_PRINT_JB where ID='.{36}'$")
        .rows(
            {{"EMPLOYNAME", FieldType::String, 20}, {"ALLAMT", FieldType::Float, 0}, {"NEWLAST", FieldType::Float, 0}},
            {{"李四", 1000.0, 850.0}});
    lastHandover();
    totals();
    open();
    const QString pdf = session.dir.filePath("slip.pdf");
    QtJobPrinter printer(pdf, ReportPaper {9, 2100, 2970, 1});
    // Set before the press, since the slip is printed within it.
    form->slipPrinter = &printer;
    boxes.script({MessageButton::Ok});
    form->btnJB->click();
    ASSERT_EQ(jbSums().size(), 1);
    const QString id = QRegularExpression("^exec PRO_JBSUM '([^']+)',").match(jbSums().first()).captured(1);
    EXPECT_TRUE(session.sql.plainTexts().contains("select * from VIW_PRINT_JB where ID='" + id + "'"))
        << "the slip is the handover just stored";
    bool ok = false;
    // The text read from a PDF can be broken by spaces and line ends that depend on the layout, so
    // all white space goes before the comparison.
    const QString text = QString(run("pdftotext", {pdf, "-"}, &ok)).remove(QRegularExpression("\\s"));
    ASSERT_TRUE(ok);
    for (const char *expected : {"交班单", "泰斯马会员店", "李四", "1000", "850"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << " in: " << text.toStdString();
}

// The handover as the employee sees it, run on request under a real display:
// TESMAR_SCREENSHOT=/tmp/handover.png QT_QPA_PLATFORM=xcb xvfb-run -a ...
TEST_F(CalcSumTest, ScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    lastHandover();
    totals();
    open();
    type("OTHERIN", "50");
    type("UPLOAD", "200");
    // Lets the event loop paint the typed figures before the window is grabbed.
    QTest::qWait(100);
    EXPECT_TRUE(form->grab().save(target));
}

} // namespace
