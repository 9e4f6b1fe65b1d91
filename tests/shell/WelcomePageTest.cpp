/*
 * Tests the start page of the main window and the update check that follows the sign-in. The
 * fixture replaces the sign-in dialog by a callback that leaves the connection, the user and the
 * update settings in the globals; start() then runs the program's start, and tests look at the
 * charts, the message boxes, the files and the requests a local server received. Scripted answers
 * must be in place before start(). One test takes the real single-machine sign-in instead and so
 * builds and clears its surroundings itself. In the tests that look at it, bShow being true means
 * that the start went through to its end.
 */
#include "controls/ChartView.h"
#include "foundation/AppVar.h"
#include "platform/UpdateComponent.h"
#include "shell/F_LoginS.h"
#include "tests/support/FakeServiceState.h"
#include "tests/support/HttpPeer.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/SignedInMain.h"

#include <QCryptographicHash>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <memory>

using platform::FieldType;
using platform::MessageButton;
using platform::MessageKind;

namespace {

// These names serve both as the columns of the scripted result and as the expected series, so
// their order is part of the check. A scripted row needs a date plus one value per name: six
// values for the members, eight for the income.
const QStringList MemberSeries {"登记会员", "储值消费次数", "计次消费次数", "计时消费次数", "积分兑换次数"};
const QStringList IncomeSeries {"现金收入", "储值消费", "积分抵现", "银行卡收入", "其它收入", "微信收入", "支付宝收入"};

// Puts the date column in front of the series; it is the category and not a series itself.
QList<platform::FieldDef> chartFields(const QStringList &series)
{
    QList<platform::FieldDef> fields {{"日期", FieldType::String}};
    for (const QString &name : series)
        fields.append({name, FieldType::Integer});
    return fields;
}

// Returns the field names in chart order and checks along the way that each series is captioned
// with its own column name.
QStringList seriesFields(const controls::ChartView *chart)
{
    QStringList names;
    for (const controls::ChartView::Item &item : chart->series()) {
        EXPECT_EQ(item.caption, item.fieldName);
        names << item.fieldName;
    }
    return names;
}

// Lower-case hex, the form in which the update description lists its digests.
QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// The main window signed in by a stand-in that leaves the update address and files
// where the sign-ins put them.
class WelcomePage : public SignedInMain
{
protected:
    // Must be called before start(), as it only registers what to do while the sign-in is open.
    // The address and the files are captured by value because the callback runs after this method
    // has returned.
    void signInWithUpdate(const QString &url, const QString &files)
    {
        forms.whileOpen(QStringLiteral("TfrmF_LoginS"), [url, files] {
            SqlDouble::connect(SQLConn);
            AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("-1"));
            AppInfo->Insert(QStringLiteral("UPDATEURL"), url);
            AppInfo->Insert(QStringLiteral("UPDATEFILE"), files);
        });
    }

    void fillCharts()
    {
        sql.on(QStringLiteral("EXEC PRO_GETMAINCHART"))
            .rows(chartFields(MemberSeries), {{"03-01", 5, 12, 3, 1, 0}, {"03-02", 2, 8, 6, 0, 1}});
        sql.on(QStringLiteral("EXEC PRO_GETMAINCHART1"))
            .rows(chartFields(IncomeSeries), {{"03-01", 1200, 800, 50, 300, 0, 460, 220}});
    }
};

} // namespace

// Each chart takes its series by column name in its own order and one category per row;
// a procedure that fails leaves its chart empty, shows nothing, and the start goes on.
TEST_F(WelcomePage, ChartsShowTheProceduresRowsAndAFailingOneStaysEmpty)
{
    fillCharts();
    // Overrides the answer fillCharts() gave for the second procedure, so one chart has rows while
    // the other fails in the same start.
    sql.on(QStringLiteral("EXEC PRO_GETMAINCHART1")).error("找不到存储过程 'PRO_GETMAINCHART1'。");
    start();

    // Ends the test if a chart is missing, since both pointers are dereferenced below.
    ASSERT_TRUE(main->grdChart && main->grdChart1);
    EXPECT_EQ(main->grdChart->parentWidget()->objectName(), "pnlMM3");
    EXPECT_EQ(main->grdChart1->parentWidget()->objectName(), "pnlMM4");
    EXPECT_EQ(seriesFields(main->grdChart), MemberSeries);
    EXPECT_EQ(seriesFields(main->grdChart1), IncomeSeries);
    for (controls::ChartView *chart : {main->grdChart, main->grdChart1})
        EXPECT_EQ(chart->dataGroups(), (QList<controls::ChartView::Item> {{"日期", "日期"}}));
    // Each chart must hang on the data set of its own query; a mix-up would show the member
    // columns as missing in the income chart.
    EXPECT_EQ(main->grdChart->dataSet(), main->pData->GetDS());
    EXPECT_EQ(main->grdChart1->dataSet(), main->pData1->GetDS());
    EXPECT_EQ(main->pData->GetDS()->recordCount(), 2);
    EXPECT_EQ(main->pData1->GetDS()->recordCount(), 0) << "the failed call leaves its chart empty";
    // The failing procedure must not raise a box, because the user could do nothing about it
    // during the start.
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(main->bShow);
}

// The upper chart keeps half the page's height as the window grows; the page control's
// width goes to AppInfo for the find panels.
TEST_F(WelcomePage, BothChartsKeepEqualHeightsWhenTheWindowGrows)
{
    start();
    QWidget *upper = main->findChild<QWidget *>("pnlMM3");
    QWidget *lower = main->findChild<QWidget *>("pnlMM4");
    QWidget *page = main->findChild<QWidget *>("tabMain");
    ASSERT_TRUE(upper && lower && page);
    // The window is resized twice so that the split has to be computed again, not just once at the
    // start. Halving an odd number of pixels leaves one over, hence the tolerance of one.
    for (int height : {500, 901}) {
        SCOPED_TRACE(height);
        main->resize(1000, height);
        // The resize may take effect only after events have been processed, so the size and the
        // split are polled instead of read at once.
        QTRY_COMPARE(main->height(), height);
        QTRY_VERIFY(std::abs(upper->height() - page->height() / 2) <= 1);
        EXPECT_LE(std::abs(upper->height() - lower->height()), 1);
        EXPECT_EQ(AppInfo->GetInteger("PgcWidth"), main->pages()->width());
    }
}

// One way the update check can go: the server and settings on the way in, and on the way out the
// boxes, the requested paths in order, whether the files changed and a line in the log.
struct UpdateCase
{
    const char *name;
    bool https;
    bool hasUrl;
    bool goodDigests;
    MessageButton answer; // to the offer; None: not asked
    // The boxes shown, as kind and text.
    QList<QPair<MessageKind, const char *>> boxes;
    QList<QByteArray> requested;
    bool replaced;
    const char *logged; // a line of ErrorLog.txt; "" for none expected
};

class WelcomeUpdate : public WelcomePage, public ::testing::WithParamInterface<UpdateCase>
{
};

// Contents for the two files. There is no old content for b.dat, as it does not exist before the
// update.
const QByteArray OldA = "a 13";
const QByteArray NewA = "a 14";
const QByteArray NewB = "b 14";

// The update check after the sign-in, against the address and files the sign-in found.
TEST_P(WelcomeUpdate, ChecksTheAddressOfTheSignInWithItsFilesInOrder)
{
    const UpdateCase &c = GetParam();
    // The same server over TLS or plain HTTP, since the scheme alone decides whether an update is
    // offered or merely announced.
    const auto server = c.https ? std::make_unique<HttpPeer>(HttpPeerTls {}) : std::make_unique<HttpPeer>();
    HttpPeer &peer = *server;
    ASSERT_TRUE(peer.isReady());
    // Describes version 14 with a digest for each file. For the bad case the digest of b.dat is
    // taken from other bytes, so the download succeeds but fails its check.
    const QByteArray info = "{\"version\":14,\"files\":{\"a.dat\":\"" + sha256(NewA) + "\",\"b.dat\":\""
        + (c.goodDigests ? sha256(NewB) : sha256("b 15")) + "\"}}";
    peer.answerPath("/up/update.json", HttpPeerAnswer::json(info));
    peer.answerPath("/up/a.dat", HttpPeerAnswer::text(NewA));
    peer.answerPath("/up/b.dat", HttpPeerAnswer::text(NewB));
    ASSERT_TRUE(dir.writeFile("a.dat", OldA));
    // The blanks around the list and the semicolon are intended: the updater must end up with
    // exactly a.dat and b.dat.
    signInWithUpdate(c.hasUrl ? peer.url("/up/update.json") : QString(), QStringLiteral(" a.dat;b.dat "));
    // An answer is scripted only where a question is expected; the other cases show no question.
    if (c.answer != MessageButton::None)
        boxes.script({c.answer});

    // CAFile names the test server's own certificate, without which the HTTPS connection could not
    // be verified.
    start("[Version]\r\nbSingle=1\r\n[Update]\r\nCAFile=" + peer.certFile().toUtf8() + "\r\n");

    QList<QByteArray> requested;
    for (const HttpPeerRequest &r : peer.requests())
        requested << r.path;
    // Compares the order too: the description first, then the files as listed. A declined offer
    // stops after the description.
    EXPECT_EQ(requested, c.requested);
    // Guards the loop below, which indexes the recorded messages.
    ASSERT_EQ(boxes.count(), c.boxes.size());
    for (int i = 0; i < c.boxes.size(); ++i) {
        EXPECT_EQ(boxes.messages()[i].kind, c.boxes[i].first);
        EXPECT_EQ(boxes.messages()[i].text, QString::fromUtf8(c.boxes[i].second));
    }
    if (c.hasUrl)
        EXPECT_EQ(main->updater()->files(), (QStringList {"a.dat", "b.dat"}));
    else
        EXPECT_TRUE(main->updater()->files().isEmpty());
    // With a wrong digest for b.dat the valid a.dat must also keep its old content: either both
    // files are replaced or neither.
    EXPECT_EQ(dir.readFile("a.dat"), c.replaced ? NewA : OldA);
    // A file that was never created reads as empty, which is the expected state whenever nothing
    // was replaced.
    EXPECT_EQ(dir.readFile("b.dat"), c.replaced ? NewB : QByteArray());
    // Tests the first character, so an empty string skips the log check.
    if (*c.logged) {
        EXPECT_TRUE(errorLog().contains(QString::fromUtf8(c.logged))) << errorLog().toStdString();
    }
    EXPECT_TRUE(main->bShow) << "the start goes on";
}

// The question shared by the cases that offer the update; its 14 is the version in the description
// above.
const char Offer[] = "发现新版本（版本号 14），是否现在下载并更新？\n更新将在下次启动程序时生效。";

// The cases go from no address to a failed digest. Over plain HTTP the version is announced
// without a question and nothing more is fetched. In the last case both files are fetched, the
// digest of b.dat does not fit, and the error is shown and logged. The names become part of the
// test names, so they must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(Cases, WelcomeUpdate,
    ::testing::Values(UpdateCase {"NoAddressNoRequest", true, false, true, MessageButton::None, {}, {}, false, ""},
        UpdateCase {"PlainHttpTellsButReplacesNothing", false, true, true, MessageButton::None,
            {{MessageKind::Information,
                "发现新版本（版本号 14）。\n更新地址不是 "
                "HTTPS，下载的文件无法核实，程序不会自动更新，请向软件供应商索取新版本。"}},
            {"/up/update.json"}, false, ""},
        UpdateCase {"DeclinedDownloadsNothing", true, true, true, MessageButton::No, {{MessageKind::Warning, Offer}},
            {"/up/update.json"}, false, ""},
        UpdateCase {"AcceptedReplacesBothFiles", true, true, true, MessageButton::Yes,
            {{MessageKind::Warning, Offer}, {MessageKind::Information, "更新完成，新版本将在下次启动程序时生效。"}},
            {"/up/update.json", "/up/a.dat", "/up/b.dat"}, true, ""},
        UpdateCase {"WrongDigestReplacesNothing", true, true, false, MessageButton::Yes,
            {{MessageKind::Warning, Offer},
                {MessageKind::Error, "更新失败：更新文件“b.dat”的校验值不符。程序文件没有改动。"}},
            {"/up/update.json", "/up/a.dat", "/up/b.dat"}, false, "更新失败：更新文件“b.dat”的校验值不符"}),
    [](const ::testing::TestParamInfo<UpdateCase> &info) { return std::string(info.param.name); });

// An address that answers nothing offers nothing: one line in the error log, no box.
TEST_F(WelcomePage, AnUnreachableUpdateAddressOnlyLogs)
{
    QString url;
    {
        // The server lives just long enough to hand out an address; once the block ends nothing
        // listens there, so the connection fails.
        HttpPeer gone;
        url = gone.url("/up/update.json");
    }
    signInWithUpdate(url, QStringLiteral("a.dat"));
    start();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(errorLog().contains(QStringLiteral("检查更新失败：无法连接更新服务器"))) << errorLog().toStdString();
    EXPECT_TRUE(main->bShow);
}

// The real single-machine sign-in from the program's start: the address and files of
// T_L_DBINFO reach the update check, which asks the server before the start is done.
TEST(WelcomeSingleMachineStart, RunsTheUpdateCheckOfTheDatabaseRow)
{
    // No fixture here: the program directory, the database, the service state and the message
    // boxes are set up by hand.
    TempProgramDir dir;
    SqlDouble sql;
    FakeServiceState services;
    MessageRecorder boxes;
    HttpPeer peer;
    // Offers version 13 and no files, so the check makes its one request and ends without a box.
    peer.answerPath("/up/update.json", HttpPeerAnswer::json("{\"version\":13,\"files\":{}}"));
    // The sign-in has to find the database service running.
    services.setState(QStringLiteral("mssql-server"), platform::ServiceRunningState);
    sql.on(QStringLiteral("select * from T_L_DBINFO"))
        .rows({{"UPDATEURL", FieldType::String}, {"UPDATEFILE", FieldType::String}},
            {{peer.url("/up/update.json"), "tesmar;Tesmar.dat"}});
    sql.on(QStringLiteral("Select 1 From sysdatabases where name='QZ_TESMAR'"))
        .rows({{"X", FieldType::Integer}}, {{1}});
    // The text contains the code and password typed into the dialog below, so the two places must
    // agree or the sign-in finds no employee.
    sql.on(QStringLiteral(
               "select * from T_L_EMPLOY where CODE='001' and isnull(PASSWORD,'')='602517' and ISNULL(ISSTOP,0)=0"))
        .rows({{"ID", FieldType::String}, {"NAME", FieldType::WideString}, {"T_L_SHOP_ID", FieldType::String}},
            {{"E1", "店长", "S01"}});
    dir.writeFile(QStringLiteral("Config.ini"), "[Version]\r\nbSingle=1\r\n");
    // Needed before CreateFormByName() can turn a class name into a form.
    RegisterShellForms();

    // The sign-in is modal and appears during the start, so its handler is armed before the main
    // window is shown.
    RunOnNextModal([](QWidget *dialog) {
        auto *signIn = qobject_cast<TfrmF_LoginS *>(dialog);
        ASSERT_TRUE(signIn);
        signIn->edtCODE->setText(QStringLiteral("001"));
        signIn->edtPassWord->setText(QStringLiteral("602517"));
        signIn->btnOK->click();
    });
    QPointer<TfrmF_Main> main
        = qobject_cast<TfrmF_Main *>(platform::CreateFormByName(QStringLiteral("TfrmF_Main"), nullptr));
    ASSERT_TRUE(main);
    platform::SetMainWindow(main);
    main->show();
    // The start continues in the event loop; wait up to ten seconds for it and name the last
    // message box if it never ends.
    EXPECT_TRUE(QTest::qWaitFor([&] { return main->bShow; }, 10000)) << boxes.last().text.toStdString();

    ASSERT_EQ(peer.requestCount(), 1);
    EXPECT_EQ(peer.lastRequest().path, "/up/update.json");
    EXPECT_EQ(main->updater()->files(), (QStringList {"tesmar", "Tesmar.dat"}));
    EXPECT_EQ(boxes.count(), 0) << "version 13 is no newer version";

    // The globals outlive this test, so the window, the connection and the three lists are cleared
    // for the tests that follow. The QPointer makes the delete harmless if closing has already
    // destroyed the window.
    main->close();
    delete main.data();
    platform::SetMainWindow(nullptr);
    SQLConn->close();
    AppInfo->Clear();
    Params->Clear();
    AccOpt->Clear();
}

// With TESMAR_SCREENSHOT set (run under xvfb-run with QT_QPA_PLATFORM=xcb), the welcome
// page with both charts is saved there as a picture.
TEST_F(WelcomePage, ScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    // Filled before the start, so both charts have something to draw.
    fillCharts();
    start();
    main->resize(1100, 700);
    // Leaves time for the resize and the chart painting before the grab.
    QTest::qWait(200);
    EXPECT_TRUE(main->grab().save(target));
}
