/*
 * Drives the main window through whole phone calls with a simulated phone box, a scripted database
 * and a simulated clock, then compares the box commands, the SQL texts and the shared Params
 * values. A test starts the window, raises box events or sends a dial message, moves the clock to
 * let time-outs fire, and reads back the logs. Call state lives in the window and in Params, so a
 * hang-up or a ring-out has to end one call before the next can start. The parameterised suite
 * replays lists of steps and condenses the SQL into short rows.
 */
#include "platform/PhoneBoxDevice.h"
#include "platform/WindowMessages.h"
#include "tests/support/ScreenSheet.h"
#include "tests/support/SignedInMain.h"
#include "tests/support/SimulatedPhoneBox.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>

#include <vector>

using platform::FieldType;
using platform::PhoneBoxDevice;

namespace {

// Phone=1 is what makes start-up open the box; the last case on the missing setting starts without
// this text and finds bDeviceOpen false.
const QByteArray PhoneConfig = "[Version]\r\nbSingle=1\r\nPhone=1\r\n";
// No call pop-up class is registered in this program, so a request for one ends in the error log
// with this text. The tests take that line as proof that the pop-up was asked for.
const QString CallHintMissing = QStringLiteral("Class TfrmF_CallHint not found");
// The condition 1=2 matches no row, so the select yields just the column layout the insert is
// built on.
const QString CallRecordSelect = QStringLiteral("select * from T_L_CALLRECORD where 1=2");

// Stands where the incoming-call window would be: keeps the call messages it is sent.
class CallFormSink : public QWidget
{
public:
    // One line per message in order of arrival, so tests can check the sequence as well as the
    // content.
    QStringList received;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() != platform::WindowMessageEvent::eventType())
            return QWidget::event(e);
        // The cast is valid because the type check above has already turned away other events.
        auto *m = static_cast<platform::WindowMessageEvent *>(e);
        if (m->message() == platform::UM_TALKSTATE)
            received << QStringLiteral("UM_TALKSTATE %1 %2").arg(m->wParam()).arg(m->lParam());
        else if (m->message() == platform::UM_CALLRECORDID)
            received << QStringLiteral("UM_CALLRECORDID ") + Params->GetString(QStringLiteral("NewCallID"));
        // A window message of another kind is also reported as handled, but leaves no line in the
        // list.
        return true;
    }
};

class MainPhone : public SignedInMain
{
protected:
    // Brings the window to an idle state with an empty log. The select and the column list are
    // scripted before the start, so that they are in place whenever the window asks for them, and
    // both logs are cleared last, so that a test sees nothing of the start-up.
    void startWithBox()
    {
        sql.on(CallRecordSelect)
            .rows({{"ID", FieldType::String}, {"NUMBER", FieldType::String}, {"BEGINDATE", FieldType::DateTime},
                {"ENDDATE", FieldType::DateTime}, {"T_L_CLIENT_ID", FieldType::String},
                {"T_L_SHOP_ID", FieldType::String}, {"CALLTIMELEN", FieldType::Integer},
                {"CREATEUSER", FieldType::String}, {"CALLTYPE", FieldType::String},
                {"RECORDFILENAME", FieldType::String}, {"REMARK", FieldType::String}});
        sql.columns(QStringLiteral("T_L_CALLRECORD"),
            {"ID", "NUMBER", "BEGINDATE", "ENDDATE", "T_L_CLIENT_ID", "T_L_SHOP_ID", "CALLTIMELEN", "CREATEUSER",
                "CALLTYPE", "RECORDFILENAME", "REMARK"});
        start(PhoneConfig);
        // Delivers what start-up posted to the window now; if it were left queued, its commands
        // could turn up in the test's own log after the clearing below.
        QCoreApplication::sendPostedEvents(main);
        // The status poll has a case of its own; here it would only add "SendCmd 9" lines.
        main->timers()->stop(MainTimer::TXJ);
        box.clearCalls();
        sql.clearTexts();
    }

    bool callHintRequested() const { return errorLog().contains(CallHintMissing); }
    // The log keeps growing during a test, so a caller that expects one new request must compare
    // with the count taken before.
    int callHintRequests() const { return int(errorLog().count(CallHintMissing)); }

    // The insert of the call row, with the row's own ID put in place of "<ID>".
    std::string callRowInsert() const
    {
        const QStringList inserts = sql.plainTexts().filter(QStringLiteral("Insert into T_L_CALLRECORD"));
        if (inserts.size() != 1)
            return (
                QStringLiteral("%1 inserts in: ").arg(inserts.size()) + sql.plainTexts().join(QStringLiteral(" | ")))
                .toStdString();
        QString text = inserts.first().trimmed();
        // The ID differs from run to run. The pattern takes 8 hex digits, a dash and 27 more hex
        // digits or dashes, 36 characters in quotes, and leaves dates and phone numbers alone
        // because they have another shape.
        text.replace(QRegularExpression(QStringLiteral("'[0-9A-F]{8}-[0-9A-F-]{27}'")), QStringLiteral("'<ID>'"));
        return text.toStdString();
    }

    // Announces the sink to the window as the call form. The tests do this after the ring, as a
    // form opened by the call would; once the call is over the window's hCallForm is 0 again, so a
    // later call needs a new announcement.
    void connectCallForm(CallFormSink &sink)
    {
        platform::SendMessage(
            platform::HandleOf(main), platform::UM_CALLFORM, platform::HandleOf(&sink), platform::HandleOf(&sink));
    }

    // UM_DIAL is sent without arguments: number and member ID travel through Params and must be
    // stored before the message goes out.
    void dial(const QString &number, const QString &client)
    {
        Params->Insert(QStringLiteral("CallNumber"), number);
        Params->Insert(QStringLiteral("CallClient"), client);
        platform::SendMessage(platform::HandleOf(main), platform::UM_DIAL);
    }

    // Being a member of the fixture, the box exists before a test body calls start() and is gone
    // before the base fixture is torn down.
    SimulatedPhoneBox box;
};

} // namespace

TEST_F(MainPhone, StartUpOpensTheBoxAndThePollRunsWhileItIsPresent)
{
    // Presence is set before the start so that the box can report itself while the window opens
    // it.
    box.setPresent(true);
    sql.on(CallRecordSelect).rows({{"ID", FieldType::String}});
    start(PhoneConfig);
    // Just the first six calls are compared, in order; the commands that follow them are checked
    // after the posted events have been delivered.
    EXPECT_EQ(box.calls().mid(0, 6),
        (QStringList {"InitWJUsb 0", "InitPhoneAudModule", "PhoneSetDeviceProp HOLTEK USB PHONE",
            "PhoneSetCurInputDevice 0", "PhoneSetCurOutputDevice 0", "SetPhoneVolume 45874 16383"}));
    QCoreApplication::sendPostedEvents(main);
    EXPECT_EQ(box.commands(), (QStringList {"SendCmd 9", "SendCmd 30"})) << "the box reported itself present";
    EXPECT_TRUE(Params->GetBool(QStringLiteral("bDeviceOpen")));
    QLabel *glyph = main->findChild<QLabel *>(QStringLiteral("gls1"));
    ASSERT_TRUE(glyph);
    EXPECT_EQ(glyph->toolTip(), QStringLiteral("智能语音设备可用！"));
    EXPECT_EQ(clock.interval(int(MainTimer::TXJ)), 4000);

    box.clearCalls();
    // 8000 ms at an interval of 4000 ms gives two polls, and the box log was cleared just before,
    // so exactly two lines are expected.
    clock.advance(8000);
    EXPECT_EQ(box.commands(), (QStringList {"SendCmd 9", "SendCmd 9"}));

    // Kind 4 comes first on purpose: it moves TXJUSBType to 1, so that the 0 after kind 2 is a
    // real change and not a value left from the start.
    box.raise(PhoneBoxDevice::EvtDeviceKind, 4);
    EXPECT_EQ(Params->GetInteger(QStringLiteral("TXJUSBType")), 1) << "录音盒";
    box.raise(PhoneBoxDevice::EvtDeviceKind, 2);
    EXPECT_EQ(Params->GetInteger(QStringLiteral("TXJUSBType")), 0) << "电话机";

    // When the box goes, both the glyph text and the poll must follow; a poll left running would
    // keep sending commands to a missing box.
    box.raise(PhoneBoxDevice::EvtGone);
    EXPECT_EQ(glyph->toolTip(), QStringLiteral("智能语音设备不可用！"));
    EXPECT_FALSE(clock.isActive(int(MainTimer::TXJ)));

    box.clearCalls();
    main->close();
    // The poll is already stopped, so closing the box is the one call left to make.
    EXPECT_EQ(box.calls(), QStringList {"EndWJUsb"});
}

// Rings with one number after the other and hangs up in between. The hang-up matters for the next
// row, since a number that arrives while a call is in progress is not taken.
TEST_F(MainPhone, CallerIdRules)
{
    startWithBox();
    // The length decides first: 4 characters are dropped, 5 are kept. A leading zero goes only
    // from twelve characters beginning 01, so 013800138000 becomes 13800138000, while 021166668888
    // and the eleven-character 02166668888 stay as they are.
    const struct
    {
        const char *why;
        QByteArray callerId;
        QString stored; // empty: ignored
    } rows[] = {
        {"a member's mobile", "13800138000", "13800138000"},
        {"an unknown landline", "02166668888", "02166668888"},
        {"four characters are ignored", "1234", ""},
        {"five characters are a number", "12345", "12345"},
        {"twelve characters with a trunk zero lose it", "013800138000", "13800138000"},
        {"twelve characters not beginning 01 stay", "021166668888", "021166668888"},
    };
    for (const auto &row : rows) {
        // Taken anew for each row, because the error log still holds the requests of the rows
        // before.
        const int before = callHintRequests();
        box.ring(row.callerId);
        if (row.stored.isEmpty()) {
            EXPECT_FALSE(Params->GetBool(QStringLiteral("bCallIn"))) << row.why;
            EXPECT_EQ(callHintRequests(), before) << row.why;
        } else {
            EXPECT_TRUE(Params->GetBool(QStringLiteral("bCallIn"))) << row.why;
            EXPECT_EQ(Params->GetString(QStringLiteral("CallNumber")), row.stored) << row.why;
            // The simulated clock stands still during the loop, so an exact comparison with now()
            // is possible.
            EXPECT_EQ(Params->GetValue(QStringLiteral("CallInTime")).toDateTime(), clock.now()) << row.why;
            // The pop-up is opened by its class name; this program has none registered here.
            EXPECT_EQ(callHintRequests(), before + 1) << row.why;
        }
        box.raise(PhoneBoxDevice::EvtLineHungUp);
        EXPECT_FALSE(Params->GetBool(QStringLiteral("bCallIn"))) << row.why << ": the hang-up resets the state";
    }
    // A second number while a call is in progress is not a new call.
    box.ring("13800138000");
    // No hang-up separates the two rings, so CallNumber must still hold the first caller.
    box.ring("13900139000");
    EXPECT_EQ(Params->GetString(QStringLiteral("CallNumber")), QStringLiteral("13800138000"));
}

// A further ring restarts the six seconds: rings at 09:00:00 and 09:00:03 put the end at 09:00:09.
// The length is counted from the first ring, which gives 9 and not 6.
TEST_F(MainPhone, UnansweredCallIsWrittenAsMissedSixSecondsAfterTheLastRing)
{
    startWithBox();
    CallFormSink callForm;
    box.ring("013800138000");
    // The form is announced while the call rings, because it must hear how the call ends.
    connectCallForm(callForm);
    clock.advance(3000);
    box.raise(PhoneBoxDevice::EvtRing);
    // One millisecond short of the time-out; together with the single millisecond below this pins
    // the limit to exactly 6000 ms after the second ring.
    clock.advance(5999);
    EXPECT_TRUE(sql.plainTexts().filter(QStringLiteral("T_L_CALLRECORD")).isEmpty()) << "still ringing";
    clock.advance(1);
    EXPECT_EQ(callRowInsert(),
        std::string("Insert into T_L_CALLRECORD(ID,NUMBER,BEGINDATE,ENDDATE,T_L_SHOP_ID,CALLTIMELEN,CREATEUSER,"
                    "CALLTYPE) values('<ID>','13800138000','2026-03-01 09:00:00','2026-03-01 09:00:09','S1',"
                    "'9','-1','未接来电')"));
    // The lines below index the list, so a wrong size has to stop the test here.
    ASSERT_EQ(callForm.received.size(), 2);
    EXPECT_EQ(callForm.received[0], QStringLiteral("UM_TALKSTATE 0 0"));
    EXPECT_TRUE(callForm.received[1].startsWith(QStringLiteral("UM_CALLRECORDID "))) << "the row's ID follows";
    // The prefix with its blank is 16 characters long and the ID 36, so an empty or cut ID would
    // fail here.
    EXPECT_EQ(callForm.received[1].size(), 16 + 36);
    EXPECT_FALSE(sent(QStringLiteral("update T_L_CLIENT"))) << "no member was being called";
    EXPECT_FALSE(Params->GetBool(QStringLiteral("bCallIn")));
    // The window has let go of the form's handle, so the next call does not report to a form that
    // belonged to this one.
    EXPECT_EQ(main->hCallForm, 0);
}

// Rings at 09:00:00, is answered at 09:00:03 and hung up 61.5 seconds later. The row and the
// recording's name both take the answer as their beginning; the ringing before it is not counted.
TEST_F(MainPhone, AnsweredCallIsRecordedAndWrittenFromTheAnswerToTheHangUp)
{
    startWithBox();
    AccOpt->Insert(QStringLiteral("MustRecord"), 1);
    // The type names all incoming calls. Together with MustRecord it makes the recording start by
    // itself when the handset is lifted.
    AccOpt->Insert(QStringLiteral("RecordType"), QStringLiteral("所有来电录音"));
    CallFormSink callForm;
    box.ring("13800138000");
    connectCallForm(callForm);
    clock.advance(2000);
    box.raise(PhoneBoxDevice::EvtRing);
    clock.advance(1000);
    box.raise(PhoneBoxDevice::EvtHandsetLifted);
    EXPECT_TRUE(Params->GetBool(QStringLiteral("bTalkBegin")));
    // If this timer stayed active, the ring-out would fire six seconds after the last ring, in the
    // middle of the talk.
    EXPECT_FALSE(clock.isActive(int(MainTimer::RingTimeOut))) << "answered: no ring-out";
    EXPECT_EQ(callForm.received, QStringList {"UM_TALKSTATE 1 1"});
    // The log runs from the ring onwards, so the reading of the caller's number stands before the
    // commands that start the recording.
    EXPECT_EQ(box.calls(),
        (QStringList {"ReadCallId", "SendCmd 6", "PhoneStopPlay 0", "SendCmd 2",
            "PhoneRecordFile 20260301090003.mp3 11025 1 0", "SendCmd 37"}));

    box.clearCalls();
    // 09:00:03 plus 61.5 s is 09:01:04.5. The row shows 09:01:04 because the text has no
    // fractions, while the length is rounded to 62, so it is one more than the two printed times
    // suggest.
    clock.advance(61500);
    box.raise(PhoneBoxDevice::EvtLineHungUp);
    EXPECT_EQ(box.calls(), (QStringList {"SendCmd 3", "PhoneStopRecord 100", "SendCmd 38"}));
    // The row stores the bare file name, and the file itself has to be in the Record folder.
    EXPECT_TRUE(QFileInfo::exists(dir.path() + QStringLiteral("/Record/20260301090003.mp3")));
    // 61.5 seconds: a half goes to the even neighbour.
    EXPECT_EQ(callRowInsert(),
        std::string(
            "Insert into T_L_CALLRECORD(ID,NUMBER,BEGINDATE,ENDDATE,T_L_SHOP_ID,CALLTIMELEN,CREATEUSER,CALLTYPE,"
            "RECORDFILENAME) values('<ID>','13800138000','2026-03-01 09:00:03','2026-03-01 09:01:04','S1','62',"
            "'-1','已接来电','20260301090003.mp3')"));
    // Just the second message is compared; what may follow it, such as the record ID, is left to
    // the other cases.
    EXPECT_EQ(callForm.received.mid(1, 1), QStringList {"UM_TALKSTATE 0 0"});
    EXPECT_EQ(sql.plainTexts().filter(QStringLiteral("T_L_CALLRECORD")).first(), CallRecordSelect)
        << "the empty row set comes before the insert";
}

// Two rules in one call: in hands-free mode putting the handset down does not end it, and a talk
// shorter than PhoneCallTime writes no row although the form still hears that the talk is over.
TEST_F(MainPhone, ShortCallsLeaveNoRowAndHandsFreeKeepsTheCall)
{
    startWithBox();
    AccOpt->Insert(QStringLiteral("PhoneCallTime"), 10);
    CallFormSink callForm;
    box.ring("13800138000");
    connectCallForm(callForm);
    box.raise(PhoneBoxDevice::EvtHandsetLifted);
    // Without this key BMIANTI would not be set, and the handset going down below would not be the
    // hands-free case.
    box.raise(PhoneBoxDevice::EvtKey, 16); // 免提
    EXPECT_TRUE(Params->GetBool(QStringLiteral("BMIANTI")));
    box.raise(PhoneBoxDevice::EvtHandsetDown);
    EXPECT_TRUE(Params->GetBool(QStringLiteral("bCallIn"))) << "hands-free: the handset may go down";
    clock.advance(7000);
    box.raise(PhoneBoxDevice::EvtLineHungUp);
    // Searching backwards from position 0 tests for a prefix; the helper's text starts with the
    // count when it did not find exactly one insert.
    EXPECT_EQ(callRowInsert().rfind("0 inserts", 0), 0u) << "7 s is below PhoneCallTime 10";
    EXPECT_EQ(callForm.received, (QStringList {"UM_TALKSTATE 1 1", "UM_TALKSTATE 0 0"})) << "no UM_CALLRECORDID";
    EXPECT_FALSE(Params->GetBool(QStringLiteral("bCallIn")));
}

// Follows one outgoing call from the dial message to the row. The options build 9, 17951, 0,
// 13800138000 and # into 917951013800138000#, while the row keeps the plain number.
TEST_F(MainPhone, DiallingAMemberAppliesTheDiallingRuleAndWritesAnOutgoingRow)
{
    startWithBox();
    for (const auto &[name, value] :
        std::initializer_list<std::pair<const char *, QVariant>> {{"AddZero", 1}, {"IP", "17951"}, {"OutNumber", "9"},
            {"AddJIN", 1}, {"DailWait", 1000}, {"MustRecord", 1}, {"RecordType", "所有去电录音"}})
        AccOpt->Insert(QString::fromLatin1(name), value);
    // NOTLOCAL 1 is what brings the extra 0 in; the text must match the window's select exactly,
    // with the number in both conditions.
    sql.on("select NOTLOCAL from T_L_CLIENT where MOBILE='13800138000' or PHONE='13800138000'")
        .rows({{"NOTLOCAL", FieldType::Integer}}, {{1}});
    // The quote in the member ID is there to show that it is doubled in the SQL: C'1 must appear
    // as 'C''1' in both the insert and the update.
    dial(QStringLiteral("13800138000"), QStringLiteral("C'1"));
    EXPECT_EQ(box.commands(), (QStringList {"SendCmd 0", "SendCmd 14 917951013800138000#"}))
        << "outside line, IP prefix, 0 for a member who is not local, the number, #";
    EXPECT_TRUE(Params->GetBool(QStringLiteral("bCallOut")));
    // The waits run inside the dial itself, on the simulated clock: 500 ms plus DailWait 1000 ms
    // turn 09:00:00 into 09:00:01.5 without the test advancing it.
    EXPECT_EQ(
        Params->GetValue(QStringLiteral("CallOutTime")).toDateTime(), QDateTime(QDate(2026, 3, 1), QTime(9, 0, 1, 500)))
        << "the line is taken, then 500 ms and DailWait pass";
    EXPECT_TRUE(callHintRequested());

    box.clearCalls();
    // An outgoing call gives no event when the other side answers, so six seconds stand in for it.
    // The recording starts then, yet its name carries the dialling time 09:00:01.
    clock.advance(6000);
    EXPECT_TRUE(Params->GetBool(QStringLiteral("bTalkBegin"))) << "6 s after the digits the talk counts as begun";
    EXPECT_TRUE(box.calls().contains(QStringLiteral("PhoneRecordFile 20260301090001.mp3 11025 1 0")));
    // With the 6 s before it the call lasts 36 s, from 09:00:01.5 to 09:00:37.5; the beginning is
    // the dialling, not the assumed start of the talk.
    clock.advance(30000);
    box.raise(PhoneBoxDevice::EvtLineHungUp);
    EXPECT_EQ(callRowInsert(),
        std::string("Insert into T_L_CALLRECORD(ID,NUMBER,BEGINDATE,ENDDATE,T_L_CLIENT_ID,T_L_SHOP_ID,CALLTIMELEN,"
                    "CREATEUSER,CALLTYPE,RECORDFILENAME) values('<ID>','13800138000','2026-03-01 09:00:01',"
                    "'2026-03-01 09:00:37','C''1','S1','36','-1','呼出通话','20260301090001.mp3')"));
    EXPECT_TRUE(sent(QStringLiteral("update T_L_CLIENT set BLINK=1,LASTLINKTIME=getdate() where ID='C''1'")));
    // The member is cleared with the call, otherwise the next call could be booked to the wrong
    // one.
    EXPECT_TRUE(Params->GetString(QStringLiteral("CallClient")).isEmpty());
}

// Asks GetDailNumber directly, so no line is taken and no time passes. Each row sets all five
// options, because AccOpt and AppInfo would otherwise keep the values of the row before.
TEST_F(MainPhone, DiallingRuleCases)
{
    startWithBox();
    // The head number stands in front of the outside-line digit: 8, 9, 13800138000 and # give
    // 8913800138000#. A landline gets neither the IP prefix nor the zero, even for a member who is
    // not local. After a failed select the IP prefix is missing too, and the bare number comes
    // back.
    const struct
    {
        const char *why;
        int addZero;
        const char *ip, *outNumber;
        int addJin;
        const char *head;
        QString number, notLocalRule; // notLocalRule: "" no row, "0"/"1" a row, "error" a failed select
        QString dialled;
    } rows[] = {
        {"no options", 0, "", "", 0, "", "13800138000", "", "13800138000"},
        {"AddZero with no member", 1, "17951", "", 0, "", "13800138000", "", "1795113800138000"},
        {"AddZero with a local member", 1, "17951", "", 0, "", "13800138000", "0", "1795113800138000"},
        {"AddZero with a failed select", 1, "17951", "", 0, "", "13800138000", "error", "13800138000"},
        {"AddZero leaves a landline", 1, "17951", "9", 0, "", "02166668888", "1", "902166668888"},
        {"# and the head number", 0, "", "9", 1, "8", "13800138000", "", "8913800138000#"},
    };
    for (const auto &row : rows) {
        AccOpt->Insert(QStringLiteral("AddZero"), row.addZero);
        AccOpt->Insert(QStringLiteral("IP"), QString::fromLatin1(row.ip));
        AccOpt->Insert(QStringLiteral("OutNumber"), QString::fromLatin1(row.outNumber));
        AccOpt->Insert(QStringLiteral("AddJIN"), row.addJin);
        AppInfo->Insert(QStringLiteral("HeadNumber"), QString::fromLatin1(row.head));
        // Several rows share a number and so this text; the answer scripted for the current row
        // has to take the place of the earlier one.
        const QString select
            = QStringLiteral("select NOTLOCAL from T_L_CLIENT where MOBILE='%1' or PHONE='%1'").arg(row.number);
        if (row.notLocalRule == QLatin1String("error"))
            sql.on(select).error(QStringLiteral("timeout"));
        else if (row.notLocalRule.isEmpty())
            sql.on(select).rows({{"NOTLOCAL", FieldType::Integer}});
        else
            sql.on(select).rows({{"NOTLOCAL", FieldType::Integer}}, {{row.notLocalRule.toInt()}});
        EXPECT_EQ(main->GetDailNumber(row.number), row.dialled) << row.why;
    }
}

// A number dialled on the phone itself is known only through its keys. They are collected from the
// lifting of the handset until the dial time-out ends, and then cleaned of prefixes and treated
// like a dialled call.
TEST_F(MainPhone, NumberKeyedOnThePhoneBecomesAnOutgoingCall)
{
    startWithBox();
    AccOpt->Insert(QStringLiteral("OutNumber"), QStringLiteral("9"));
    box.raise(PhoneBoxDevice::EvtHandsetLifted);
    EXPECT_TRUE(clock.isActive(int(MainTimer::DialTimeOut)));
    // The digits make 9013800138000. Taking off OutNumber 9 leaves 013800138000, which loses its
    // zero by the same rule as a caller ID.
    for (int key : {9, 0, 1, 3, 8, 0, 0, 1, 3, 8, 0, 0, 0, 11}) // 11: " #号" is no digit
        box.raise(PhoneBoxDevice::EvtKey, key);
    clock.advance(6000);
    EXPECT_TRUE(Params->GetBool(QStringLiteral("bCallOut")));
    EXPECT_EQ(Params->GetString(QStringLiteral("CallNumber")), QStringLiteral("13800138000"))
        << "the outside-line digit goes, then the trunk zero";
    EXPECT_TRUE(callHintRequested());
    // A key pressed during the talk, as for a voice menu, must not be added to the number; the row
    // below still has 13800138000.
    box.raise(PhoneBoxDevice::EvtKey, 5);
    box.raise(PhoneBoxDevice::EvtLineHungUp);
    // Hung up in the same instant the call began, so both times are 09:00:06. A row is still
    // written, because no PhoneCallTime is set here.
    EXPECT_NE(callRowInsert().find("'13800138000','2026-03-01 09:00:06','2026-03-01 09:00:06'"), std::string::npos)
        << callRowInsert();

    // Two digits are no number: nothing happens when the dial time-out ends.
    box.raise(PhoneBoxDevice::EvtHandsetLifted);
    box.raise(PhoneBoxDevice::EvtKey, 1);
    box.raise(PhoneBoxDevice::EvtKey, 2);
    clock.advance(6000);
    EXPECT_FALSE(Params->GetBool(QStringLiteral("bCallOut")));
}

// The box counts as busy both while a call rings and when keys are waiting in the buffer. In
// either state a dial message sends no command and the user gets a notice instead.
TEST_F(MainPhone, DialWhileBusyShowsTheBusyNoticeAndDialsNothing)
{
    startWithBox();
    box.ring("13800138000");
    box.clearCalls();
    dial(QStringLiteral("13900139000"), QStringLiteral("C2"));
    EXPECT_TRUE(box.commands().isEmpty());
    QLabel *text = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("frmF_FormHint") && widget->isVisible())
            text = widget->findChild<QLabel *>(QStringLiteral("pnlText"));
    }
    // The pointer is used below, so a missing pop-up has to end the test here.
    ASSERT_TRUE(text) << "the hint pop-up";
    EXPECT_EQ(text->text(), QStringLiteral("设备忙！"));
    EXPECT_EQ(text->window()->windowTitle(), QStringLiteral("提示"));
    // Top-level widgets belong to the whole program and outlive the test, so a notice left open
    // could be counted by a later one. Deleting the window takes the label with it.
    delete text->window();

    // Keys pressed since the last reset also make the box busy.
    box.raise(PhoneBoxDevice::EvtLineHungUp);
    // The hang-up before this has reset the call, so the single key is the sole reason for the
    // refusal that follows.
    box.raise(PhoneBoxDevice::EvtKey, 3);
    dial(QStringLiteral("13900139000"), QStringLiteral("C2"));
    EXPECT_TRUE(box.commands().isEmpty());
    // topLevelWidgets() returns its own list, so removing a window does not change the list being
    // walked.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("frmF_FormHint"))
            delete widget;
    }
}

// The box's events in one order, and what they leave behind.
struct PhoneStep
{
    // The kind has no default, so a step must name it; number and ms matter just for the kinds
    // noted beside them and are ignored by the others.
    enum Kind { Dial, Ring, CallerId, Wait, OffHook, HangUp, Gone, Back } kind;
    const char *number = ""; // Dial (to member C2), CallerId
    int ms = 0; // Wait
};

PhoneStep dialC2(const char *number)
{
    // Number only; the member C2 is put in when the step runs.
    return {PhoneStep::Dial, number};
}
PhoneStep callerId(const char *number)
{
    return {PhoneStep::CallerId, number};
}
PhoneStep wait(int ms)
{
    // The empty number fills its place, because the fields are set in order of declaration.
    return {PhoneStep::Wait, "", ms};
}
const PhoneStep ring {PhoneStep::Ring}, offHook {PhoneStep::OffHook}, hangUp {PhoneStep::HangUp},
    gone {PhoneStep::Gone}, back {PhoneStep::Back};

struct EventOrder
{
    // Becomes the last part of the test's name, so it must be unique in the suite and made of
    // letters, digits or underscores.
    const char *name;
    std::vector<PhoneStep> steps;
    // In the order written: a call row as "CALLTYPE NUMBER [member] begin-end length", a
    // member marked as contacted as "contacted ID".
    QStringList written;
    QStringList commands; // to the box, the status poll left out
    // How many Dial steps the window is expected to refuse.
    int busyNotices = 0;
};

// GoogleTest finds this by argument type and uses it in its reports; without it a failed case
// would be shown as raw bytes.
void PrintTo(const EventOrder &order, std::ostream *os)
{
    *os << order.name;
}

class PhoneEventOrder : public MainPhone, public ::testing::WithParamInterface<EventOrder>
{
protected:
    // Turns one step into the box event, message or clock move it stands for. Only Wait moves the
    // test's clock directly, but a Dial also lets time pass, since the line needs 500 ms.
    void run(const PhoneStep &step)
    {
        switch (step.kind) {
        case PhoneStep::Dial:
            dial(QString::fromLatin1(step.number), QStringLiteral("C2"));
            // Counted right after the dial, so that a notice belongs to the step that caused it
            // and cannot disappear during a later wait.
            busyNotices += takeBusyNotices();
            break;
        case PhoneStep::Ring:
            box.raise(PhoneBoxDevice::EvtRing);
            break;
        case PhoneStep::CallerId:
            // The number has to be in the box before the event is raised, because the window reads
            // it from there while handling the event.
            box.setCallerId(step.number);
            box.raise(PhoneBoxDevice::EvtCallerId);
            break;
        case PhoneStep::Wait:
            clock.advance(step.ms);
            break;
        case PhoneStep::OffHook:
            box.raise(PhoneBoxDevice::EvtHandsetLifted);
            break;
        case PhoneStep::HangUp:
            box.raise(PhoneBoxDevice::EvtLineHungUp);
            break;
        case PhoneStep::Gone:
            box.raise(PhoneBoxDevice::EvtGone);
            break;
        case PhoneStep::Back:
            box.raise(PhoneBoxDevice::EvtPresent);
            break;
        }
    }

    // The busy notices on screen, closed once counted.
    static int takeBusyNotices()
    {
        int count = 0;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() != QLatin1String("frmF_FormHint"))
                continue;
            const auto *text = widget->findChild<QLabel *>(QStringLiteral("pnlText"));
            // Adds 1 when the hint is visible and carries the busy text, otherwise 0; hints with
            // another text are closed as well but not counted.
            count += widget->isVisible() && text && text->text() == QStringLiteral("设备忙！");
            widget->deleteLater();
        }
        // deleteLater() alone would wait for an event loop, and the next call would find the same
        // notice and count it twice. This carries out the deletions at once.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return count;
    }

    // Condenses the SQL log into short lines, keeping its order, so that an expected list also
    // fixes which row comes first. An insert is taken apart into columns and values that are
    // matched by position; other statements are passed over, apart from the member update.
    QStringList written() const
    {
        static const QRegularExpression insert(
            QStringLiteral("^Insert into T_L_CALLRECORD\\((.*)\\) values\\((.*)\\)$"));
        // Accepts doubled quotes inside a value, so C''1 stays one value. Values are found by
        // their quotes alone: an unquoted one would be skipped and shift those after it.
        static const QRegularExpression value(QStringLiteral("'((?:[^']|'')*)'"));
        QStringList out;
        for (const QString &text : sql.plainTexts()) {
            if (text.startsWith(QLatin1String("update T_L_CLIENT set BLINK=1"))) {
                // The text between the first and second quote is the member ID: "where ID='C2'"
                // gives "contacted C2".
                out << QStringLiteral("contacted ") + text.section(QLatin1Char('\''), 1, 1);
                continue;
            }
            const QRegularExpressionMatch m = insert.match(text.trimmed());
            if (!m.hasMatch())
                continue;
            const QStringList columns = m.captured(1).split(QLatin1Char(','));
            QStringList values;
            for (auto it = value.globalMatch(m.captured(2)); it.hasNext();)
                values << it.next().captured(1);
            // A column the insert leaves out gives an empty text. That is normal here, since an
            // incoming call has no T_L_CLIENT_ID.
            const auto field = [&](const char *name) {
                const qsizetype i = columns.indexOf(QLatin1String(name));
                return i >= 0 && i < values.size() ? values[i] : QString();
            };
            QString row = field("CALLTYPE") + QLatin1Char(' ') + field("NUMBER");
            if (!field("T_L_CLIENT_ID").isEmpty())
                row += QLatin1Char(' ') + field("T_L_CLIENT_ID");
            // Position 11 is just behind "2026-03-01 ", so "2026-03-01 09:00:06" is cut to
            // "09:00:06".
            out << row
                    + QStringLiteral(" %1-%2 %3s")
                          .arg(field("BEGINDATE").mid(11), field("ENDDATE").mid(11), field("CALLTIMELEN"));
        }
        return out;
    }

    int busyNotices = 0;
};

// Every call keeps its own row, whatever comes in between: another caller while a dialled
// call is on, the box leaving and coming back, a dial while the line rings. Calls are recorded.
TEST_P(PhoneEventOrder, EachCallKeepsItsOwnRowAndTheBoxGetsOnlyItsOwnCommands)
{
    const EventOrder &order = GetParam();
    startWithBox();
    AccOpt->Insert(QStringLiteral("MustRecord"), 1);
    // The type covers calls in both directions, so recording commands are expected for dialled and
    // answered calls alike, and none for a caller who was just waiting.
    AccOpt->Insert(QStringLiteral("RecordType"), QStringLiteral("所有通话录音"));
    for (const PhoneStep &step : order.steps)
        run(step);
    EXPECT_EQ(written(), order.written);
    // The pattern drops exactly "SendCmd 9" and keeps longer commands that begin with it.
    // startWithBox stops the poll once, at the start, so poll lines that come later are removed
    // here.
    EXPECT_EQ(box.commands().filter(QRegularExpression(QStringLiteral("^(?!SendCmd 9$)"))), order.commands);
    EXPECT_EQ(busyNotices, order.busyNotices);
    EXPECT_FALSE(Params->GetBool(QStringLiteral("bCallIn")) || Params->GetBool(QStringLiteral("bCallOut")))
        << "the box is idle at the end";
}

// The line is taken first, then the digits go out. No options are set in this suite, so the number
// has no prefix.
const QStringList Dialled138 = {"SendCmd 0", "SendCmd 14 13800138000"};
// Sent when a talk begins, by the lifted handset or by the six seconds after dialling; that is why
// a caller who waits adds nothing to the command list.
const QStringList RecordingStarts = {"SendCmd 6", "SendCmd 2", "SendCmd 37"};
// Expected once per talk, also when the talk ends because the box has gone.
const QStringList RecordingStops = {"SendCmd 3", "SendCmd 38"};

// In the first order the dial ends at 00.5, the caller arrives at 06.5 and rings out at 12.5, and
// the hang-up comes at 32.5, which gives rows of 6 s and 32 s. In the one with a bare ring, the
// first dial after 1 s is refused; after 5 s more the ring has timed out without a row, and the
// second dial goes through.
INSTANTIATE_TEST_SUITE_P(Orders, PhoneEventOrder,
    ::testing::Values(
        // The dial is taken at 00.5 (the line needs 500 ms), the talk 6 s after it.
        EventOrder {"CallerWaitsOnADialledCallAndRingsOut",
            {dialC2("13800138000"), wait(6000), ring, callerId("13900139000"), wait(6000), wait(20000), hangUp},
            {"未接来电 13900139000 09:00:06-09:00:12 6s", "呼出通话 13800138000 C2 09:00:00-09:00:32 32s",
                "contacted C2"},
            Dialled138 + RecordingStarts + RecordingStops},
        EventOrder {"CallerWaitsOnADialledCallUntilItIsHungUp",
            {dialC2("13800138000"), wait(6000), callerId("13900139000"), wait(3000), hangUp},
            {"呼出通话 13800138000 C2 09:00:00-09:00:09 9s", "contacted C2",
                "未接来电 13900139000 09:00:06-09:00:09 3s"},
            Dialled138 + RecordingStarts + RecordingStops},
        EventOrder {"CallerWaitsBeforeTheDialledTalkBegins",
            {dialC2("13800138000"), wait(2000), ring, callerId("13900139000"), wait(4000), wait(2000), wait(10000),
                hangUp},
            {"未接来电 13900139000 09:00:02-09:00:08 6s", "呼出通话 13800138000 C2 09:00:00-09:00:18 18s",
                "contacted C2"},
            Dialled138 + RecordingStarts + RecordingStops},
        // The answered call goes on while another caller rings out or waits until it ends.
        EventOrder {"CallerWaitsOnAnAnsweredCallAndRingsOut",
            {ring, callerId("13800138000"), wait(2000), offHook, wait(4000), ring, callerId("13900139000"), wait(6000),
                wait(10000), hangUp},
            {"未接来电 13900139000 09:00:06-09:00:12 6s", "已接来电 13800138000 09:00:02-09:00:22 20s"},
            RecordingStarts + RecordingStops},
        EventOrder {"CallerWaitsOnAnAnsweredCallUntilItIsHungUp",
            {ring, callerId("13800138000"), wait(2000), offHook, wait(4000), callerId("13900139000"), wait(3000),
                hangUp},
            {"已接来电 13800138000 09:00:02-09:00:09 7s", "未接来电 13900139000 09:00:06-09:00:09 3s"},
            RecordingStarts + RecordingStops},
        // A caller ID from another number: the caller before it has stopped waiting.
        EventOrder {"TwoCallersWaitOnAnAnsweredCall",
            {ring, callerId("13800138000"), wait(2000), offHook, wait(4000), ring, callerId("13900139000"), wait(3000),
                ring, callerId("13700137000"), wait(6000), wait(5000), hangUp},
            {"未接来电 13900139000 09:00:06-09:00:09 3s", "未接来电 13700137000 09:00:09-09:00:15 6s",
                "已接来电 13800138000 09:00:02-09:00:20 18s"},
            RecordingStarts + RecordingStops},
        EventOrder {"TwoCallersWaitOnADialledCallTheSecondUntilItIsHungUp",
            {dialC2("13800138000"), wait(6000), callerId("13900139000"), wait(4000), callerId("13700137000"),
                wait(3000), hangUp},
            {"未接来电 13900139000 09:00:06-09:00:10 4s", "呼出通话 13800138000 C2 09:00:00-09:00:13 13s",
                "contacted C2", "未接来电 13700137000 09:00:10-09:00:13 3s"},
            Dialled138 + RecordingStarts + RecordingStops},
        // The waiting number's caller ID again restarts his ring-out as a ring does.
        EventOrder {"WaitingCallersCallerIdRepeatedKeepsHimWaiting",
            {dialC2("13800138000"), wait(6000), callerId("13900139000"), wait(4000), callerId("13900139000"),
                wait(4000), wait(2000), wait(4000), hangUp},
            {"未接来电 13900139000 09:00:06-09:00:16 10s", "呼出通话 13800138000 C2 09:00:00-09:00:20 20s",
                "contacted C2"},
            Dialled138 + RecordingStarts + RecordingStops},
        EventOrder {"WaitingCallersCallerIdRepeatedOnAnAnsweredCall",
            {ring, callerId("13800138000"), wait(2000), offHook, wait(4000), callerId("13900139000"), wait(5000),
                callerId("13900139000"), wait(5000), hangUp},
            {"已接来电 13800138000 09:00:02-09:00:16 14s", "未接来电 13900139000 09:00:06-09:00:16 10s"},
            RecordingStarts + RecordingStops},
        EventOrder {"SecondCallerIdWhileTheCallRingsIsIgnored",
            {ring, callerId("13800138000"), wait(1000), ring, callerId("13900139000"), wait(6000)},
            {"未接来电 13800138000 09:00:00-09:00:07 7s"}, {}},
        EventOrder {"RingAfterTheAnswerDoesNotEndTheCall",
            {ring, callerId("13800138000"), wait(2000), offHook, ring, wait(6000), wait(4000), hangUp},
            {"已接来电 13800138000 09:00:02-09:00:12 10s"}, RecordingStarts + RecordingStops},
        EventOrder {"BoxGoesWhileACallRingsAndComesBack",
            {ring, callerId("13800138000"), wait(3000), gone, wait(1000), back, wait(1000), ring,
                callerId("13900139000"), wait(2000), offHook, wait(10000), hangUp},
            {"未接来电 13800138000 09:00:00-09:00:03 3s", "已接来电 13900139000 09:00:07-09:00:17 10s"},
            QStringList {"SendCmd 30"} + RecordingStarts + RecordingStops},
        EventOrder {"BoxGoesDuringAnAnsweredCallAndComesBack",
            {ring, callerId("13800138000"), wait(2000), offHook, wait(60000), gone, wait(10000), back, ring,
                callerId("13900139000"), wait(6000)},
            {"已接来电 13800138000 09:00:02-09:01:02 60s", "未接来电 13900139000 09:01:12-09:01:18 6s"},
            RecordingStarts + RecordingStops + QStringList {"SendCmd 30"}},
        EventOrder {"BoxGoesDuringADialledCallAndComesBack",
            {dialC2("13800138000"), wait(16000), gone, wait(1000), back, dialC2("13700137000"), wait(16000), hangUp},
            {"呼出通话 13800138000 C2 09:00:00-09:00:16 16s", "contacted C2",
                "呼出通话 13700137000 C2 09:00:18-09:00:34 16s", "contacted C2"},
            Dialled138 + RecordingStarts + RecordingStops
                + QStringList {"SendCmd 30", "SendCmd 0", "SendCmd 14 13700137000"} + RecordingStarts + RecordingStops},
        EventOrder {"DialWhileARingWithoutCallerIdIsBusy",
            {ring, wait(1000), dialC2("13800138000"), wait(5000), dialC2("13800138000"), wait(16000), hangUp},
            {"呼出通话 13800138000 C2 09:00:06-09:00:22 16s", "contacted C2"},
            Dialled138 + RecordingStarts + RecordingStops, 1},
        EventOrder {"DialWhileACallerRingsIsBusy",
            {ring, callerId("13900139000"), wait(1000), dialC2("13800138000"), wait(5000)},
            {"未接来电 13900139000 09:00:00-09:00:06 6s"}, {}, 1}),
    [](const ::testing::TestParamInfo<EventOrder> &info) { return std::string(info.param.name); });

// Hanging up from the menu differs from a hang-up on the line: the program sends the commands
// itself and resets the call without writing a row, although the call had rung and the line was
// off the hook.
TEST_F(MainPhone, HangupMenuRowHangsUpAndResetsWithoutACallRow)
{
    // The menu row has to be scripted before the start, since the window's actions come from it;
    // the CODE HANGUP1 gives the action its name btnHANGUP1.
    sql.onPattern(QStringLiteral("from T_L_MENU"))
        .rows({{"CODE", FieldType::String}, {"NAME", FieldType::String}, {"MENULEVEL", FieldType::Integer},
                  {"PARENT", FieldType::String}, {"TYPE", FieldType::String}, {"FormClass", FieldType::String},
                  {"Mod", FieldType::String}, {"HAVENEXT", FieldType::Integer}},
            {{"HANGUP1", "挂机", 1, "", "HANGUP", "", "", 0}});
    startWithBox();
    box.ring("13800138000");
    box.raise(PhoneBoxDevice::EvtOffHook);
    // Both logs are emptied after the ring and the off-hook event, so what they hold below comes
    // from the menu action alone.
    box.clearCalls();
    sql.clearTexts();
    QAction *hangUp = main->findChild<QAction *>(QStringLiteral("btnHANGUP1"));
    // The action is triggered next, so a menu that was not built has to stop the test here.
    ASSERT_TRUE(hangUp);
    hangUp->trigger();
    EXPECT_EQ(box.calls(), (QStringList {"SendCmd 1", "SendCmd 12"}));
    EXPECT_FALSE(Params->GetBool(QStringLiteral("bCallIn")));
    EXPECT_FALSE(Params->GetBool(QStringLiteral("bTalkBegin")));
    EXPECT_TRUE(sql.plainTexts().filter(QStringLiteral("T_L_CALLRECORD")).isEmpty());
}

// Without the vendor libraries the program starts and works as before.
class MainWithoutPhoneLibrary : public SignedInMain
{
};

// This fixture has no simulated box, so the window goes through the real loading of the libraries.
// The names given below cannot be found, and the program must still show its window, report the
// box as unavailable and ignore a dial message.
TEST_F(MainWithoutPhoneLibrary, ProgramStartsAndDialsNothing)
{
    start("[Version]\r\nbSingle=1\r\nPhone=1\r\n[Devices]\r\nPhoneBoxLib=tesmar-no-such-phone\r\n"
          "PhoneAudioLib=tesmar-no-such-audio\r\n");
    ASSERT_TRUE(main->bShow);
    QCoreApplication::sendPostedEvents(main);
    QLabel *glyph = main->findChild<QLabel *>(QStringLiteral("gls1"));
    ASSERT_TRUE(glyph);
    EXPECT_EQ(glyph->toolTip(), QStringLiteral("智能语音设备不可用！"));
    EXPECT_FALSE(platform::PhoneBoxLibrary().deviceLoaded());

    Params->Insert(QStringLiteral("CallNumber"), QStringLiteral("13800138000"));
    // Sent directly, because the dial helper belongs to the other fixture. Neither a call nor a
    // pop-up may come of it.
    platform::SendMessage(platform::HandleOf(main), platform::UM_DIAL);
    EXPECT_FALSE(Params->GetBool(QStringLiteral("bCallOut")));
    EXPECT_FALSE(errorLog().contains(CallHintMissing));
    EXPECT_TRUE(main->isVisible());
    // PhoneBoxLibrary() is shared by the whole program, so the made-up names would stay in force
    // for the tests that run after this one.
    platform::PhoneBoxLibrary().setLibraryNames(
        platform::LibraryPhoneBox::defaultDeviceLibrary(), platform::LibraryPhoneBox::defaultAudioLibrary());
}

TEST_F(MainWithoutPhoneLibrary, WithoutThePhoneSettingTheBoxIsNotOpened)
{
    start();
    EXPECT_FALSE(Params->GetBool(QStringLiteral("bDeviceOpen")));
    QLabel *glyph = main->findChild<QLabel *>(QStringLiteral("gls1"));
    ASSERT_TRUE(glyph);
    // An empty tip is not the same as the "unavailable" text: without the setting the glyph is not
    // touched at all.
    EXPECT_TRUE(glyph->toolTip().isEmpty());
}

// With TESMAR_SCREENSHOT set (run under xvfb-run with QT_QPA_PLATFORM=xcb), the status bar
// with the box present and then gone is saved there as a picture.
TEST_F(MainPhone, StatusBarGlyphScreenshot)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    // Skipped and not passed, so a normal run shows that no picture was made.
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    startWithBox();
    auto *bar = main->findChild<QWidget *>(QStringLiteral("stbMain"));
    ASSERT_TRUE(bar);
    // Real time, not the simulated clock: the window needs a moment to paint before it is grabbed.
    QTest::qWait(100);
    QList<QPixmap> shots {bar->grab()};
    // The second picture must be taken after this event, as it shows the glyph of the missing box
    // below the first one.
    box.raise(PhoneBoxDevice::EvtGone);
    QTest::qWait(100);
    shots << bar->grab();
    EXPECT_TRUE(SaveStackedShots(shots, target));
}
