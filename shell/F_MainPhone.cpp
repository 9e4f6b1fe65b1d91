// The USB phone box in the main window: device events, the call state in Params, the
// call pop-up, dialling, recording and the call rows.
#include "shell/F_Main.h"

#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/Config.h"
#include "foundation/DBPackage.h"
#include "foundation/FormOpen.h"
#include "foundation/OrderedID.h"
#include "foundation/SqlText.h"
#include "platform/GbkCodec.h"
#include "platform/MemDataSet.h"
#include "platform/PhoneBoxDevice.h"
#include "platform/ProgramDir.h"
#include "platform/TimerClock.h"
#include "platform/WindowMessages.h"
#include "shell/MainTimers.h"
#include "shell/PhoneRules.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

using platform::PhoneBox;
using platform::PhoneBoxDevice;

namespace {

const QString CallHintClass = QStringLiteral("TfrmF_CallHint");
const QString RecordFolder = QStringLiteral("Record");
const QString RecordAll = QStringLiteral("所有通话录音");
const QString RecordIncoming = QStringLiteral("所有来电录音");
const QString RecordOutgoing = QStringLiteral("所有去电录音");

// Phone state keys of Params.
namespace Key {
const QString bCallIn = QStringLiteral("bCallIn");
const QString bCallOut = QStringLiteral("bCallOut");
const QString bCallInStop = QStringLiteral("bCallInStop");
const QString bTalkBegin = QStringLiteral("bTalkBegin");
const QString bHangup = QStringLiteral("bHangup");
const QString bRecord = QStringLiteral("bRecord");
const QString bDailNumber = QStringLiteral("bDailNumber");
const QString HandHookOn = QStringLiteral("EVT_HAND_HOOK_ON");
const QString BMIANTI = QStringLiteral("BMIANTI");
const QString BKEYDOWN = QStringLiteral("BKEYDOWN");
const QString CallNumber = QStringLiteral("CallNumber");
const QString CallClient = QStringLiteral("CallClient");
const QString CallInTime = QStringLiteral("CallInTime");
const QString CallInStopTime = QStringLiteral("CallInStopTime");
const QString TalkBeginTime = QStringLiteral("TalkBeginTime");
const QString CallOutTime = QStringLiteral("CallOutTime");
const QString HangupTime = QStringLiteral("HangupTime");
const QString NewCallID = QStringLiteral("NewCallID");
const QString bIsAvailable = QStringLiteral("bIsAvailable");
const QString TXJUSBType = QStringLiteral("TXJUSBType");
} // namespace Key

bool flag(const QString &key)
{
    return Params->GetBool(key);
}

QDateTime moment(const QString &key)
{
    return Params->GetValue(key).toDateTime();
}

QString option(const char *name)
{
    return AccOpt->GetString(QString::fromLatin1(name)).trimmed();
}

// The call pop-up: a top-level window of that class, found as the system finds a
// window by its class name.
QWidget *callHintWindow()
{
    const QString componentName = CallHintClass.mid(1);
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("TfrmF_CallHint") || widget->objectName() == componentName)
            return widget;
    }
    return nullptr;
}

void sendToCallForm(qint64 hCallForm, int message, platform::WParam wParam = 0, platform::LParam lParam = 0)
{
    if (hCallForm)
        platform::SendMessage(hCallForm, message, wParam, lParam);
}

void closeCallHint()
{
    if (QWidget *hint = callHintWindow())
        hint->close();
}

// A handset, green while the box is there and grey and struck through while it is not.
QPixmap glyphPicture(bool available)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = available ? QColor(0x2e, 0x9e, 0x44) : QColor(0x90, 0x90, 0x90);
    QPainterPath handset;
    handset.moveTo(3.5, 3);
    handset.cubicTo(3, 8, 8, 13, 13, 12.5);
    painter.setPen(QPen(colour, 3.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(handset);
    if (!available) {
        painter.setPen(QPen(QColor(0xd0, 0x20, 0x20), 1.8, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(2, 14), QPointF(14, 2));
    }
    painter.end();
    return pixmap;
}

const QString MissedCall = QStringLiteral("未接来电");

// One call's row: its kind (empty: the call leaves no row), the other party, the member
// being called (empty for none) and the moments it counts from and to.
struct CallRow
{
    QString type;
    QString number, client;
    QDateTime begin, end;
};

// Writes the row as the call windows read it. False when the call leaves no row (no kind,
// shorter than PhoneCallTime, the empty row set not read); *savedId is the row's ID once
// saved. A failed save is not the operator's matter in the middle of a call.
bool saveCallRow(DBPkg *pCall, const CallRow &row, QString *savedId)
{
    savedId->clear();
    QString id;
    NewOrderedID(id);
    QString error;
    if (!pCall || !pCall->DBSQL(QStringLiteral("select * from T_L_CALLRECORD where 1=2"), error) || row.type.isEmpty())
        return false;
    const qint64 seconds = CallSeconds(row.begin, row.end);
    if (seconds < AccOpt->GetInteger(QStringLiteral("PhoneCallTime")))
        return false;

    platform::MemDataSet *ds = pCall->GetDS();
    const QString userId = AppInfo->GetString(BagKey::UserID);
    ds->append();
    ds->setValue(QStringLiteral("NUMBER"), row.number);
    ds->setValue(QStringLiteral("T_L_SHOP_ID"), AppInfo->GetString(BagKey::T_L_SHOP_ID));
    ds->setValue(QStringLiteral("BEGINDATE"), platform::Value(row.begin));
    ds->setValue(QStringLiteral("ENDDATE"), platform::Value(row.end));
    ds->setValue(QStringLiteral("CALLTYPE"), row.type);
    if (row.type == MissedCall) {
        bool isNumber = false;
        const int user = userId.toInt(&isNumber);
        ds->setValue(QStringLiteral("CREATEUSER"), isNumber ? user : 0);
    } else {
        // An empty text is no member ID: the column stays empty rather than failing the insert.
        if (!row.client.isEmpty())
            ds->setValue(QStringLiteral("T_L_CLIENT_ID"), row.client);
        ds->setValue(QStringLiteral("CREATEUSER"), userId);
        const QString fileName = RecordFileName(row.begin);
        if (QFileInfo::exists(platform::ProgramFile(RecordFolder + QLatin1Char('/') + fileName))
            && ds->findField(QStringLiteral("RECORDFILENAME")) >= 0)
            ds->setValue(QStringLiteral("RECORDFILENAME"), fileName);
    }
    ds->setValue(QStringLiteral("CALLTIMELEN"), seconds);
    ds->setValue(QStringLiteral("ID"), id);
    if (ds->post() && pCall->SaveData(QStringLiteral("T_L_CALLRECORD"), QStringLiteral("ID"), error))
        *savedId = id;
    return true;
}

} // namespace

QDateTime TfrmF_Main::phoneNow() const
{
    return m_timers->clock()->now();
}

void TfrmF_Main::openPhoneBox()
{
    if (ReadIniStr(ConfigFileName, QStringLiteral("Version"), QStringLiteral("Phone"), QString()) != QLatin1String("1"))
        return;
    DeviceOpen();
    Params->Insert(QStringLiteral("bDeviceOpen"), true);
    hCallForm = 0;
    Dev_OnAvailableChanged(Params->GetInteger(Key::bIsAvailable));
}

void TfrmF_Main::DeviceOpen()
{
    platform::PhoneBoxLibrary().setLibraryNames(
        ReadIniStr(ConfigFileName, QStringLiteral("Devices"), QStringLiteral("PhoneBoxLib"),
            platform::LibraryPhoneBox::defaultDeviceLibrary()),
        ReadIniStr(ConfigFileName, QStringLiteral("Devices"), QStringLiteral("PhoneAudioLib"),
            platform::LibraryPhoneBox::defaultAudioLibrary()));
    // From a known idle state: the first call after start-up dials through the
    // dialling rule like every later one.
    ResetPhoneState();
    InitTXJUsb();
    PhoneBoxDevice &box = PhoneBox();
    box.InitPhoneAudModule(platform::HandleOf(this));
    box.PhoneSetDeviceProp(QStringLiteral("HOLTEK USB PHONE"));
    box.PhoneSetCurInputDevice(0);
    box.PhoneSetCurOutputDevice(0);
    // 70 and 25 percent of full volume.
    box.SetPhoneVolume(45874, 16383);
}

void TfrmF_Main::InitTXJUsb()
{
    PhoneBox().InitWJUsb(0, platform::HandleOf(this));
}

void TfrmF_Main::DeviceClose()
{
    PhoneBox().EndWJUsb();
}

void TfrmF_Main::Dev_OnAvailableChanged(int bIsAvailable)
{
    ensureBuilt();
    Params->Insert(Key::bIsAvailable, bIsAvailable);
    if (!bShow || !m_gls1)
        return;
    const bool available = bIsAvailable == 1;
    m_gls1->setPixmap(glyphPicture(available));
    m_gls1->setToolTip(available ? QStringLiteral("智能语音设备可用！") : QStringLiteral("智能语音设备不可用！"));
}

void TfrmF_Main::WMusbCommand(platform::WindowMessageEvent *message)
{
    const int index = int(message->lParam());
    switch (message->wParam()) {
    case PhoneBoxDevice::EvtPresent:
        // A box that comes back starts from idle: nothing of a call before it left goes on.
        if (Params->GetInteger(Key::bIsAvailable) != 1)
            ResetPhoneState();
        m_timers->start(MainTimer::TXJ);
        PhoneBox().SendCmd(PhoneBoxDevice::CmdPoll);
        PhoneBox().SendCmd(PhoneBoxDevice::CmdPresent);
        Dev_OnAvailableChanged(1);
        break;
    case PhoneBoxDevice::EvtGone:
        m_timers->stop(MainTimer::TXJ);
        Dev_OnAvailableChanged(0);
        // A box that is gone reports no hang-up: the call ends as it stands, with its own
        // kind and length, and the next call finds the box idle.
        if (flag(Key::bCallIn) && !flag(Key::bTalkBegin))
            Ph_OnCallInStop();
        else if (flag(Key::bCallIn) || flag(Key::bCallOut))
            Ph_OnHangup();
        else
            ResetPhoneState();
        break;
    case PhoneBoxDevice::EvtHandsetLifted:
    case PhoneBoxDevice::EvtHandsetLifted2:
        Params->Insert(Key::HandHookOn, 1);
        [[fallthrough]];
    case PhoneBoxDevice::EvtOffHook:
        if (!flag(Key::bCallIn) && !flag(Key::bCallOut)) {
            m_timers->start(MainTimer::DialTimeOut);
        } else if (flag(Key::bCallIn) && !flag(Key::bTalkBegin)) {
            m_timers->stop(MainTimer::RingTimeOut);
            Tk_OnTalkBegin();
        }
        break;
    case PhoneBoxDevice::EvtHandsetDown:
    case PhoneBoxDevice::EvtHandsetDown2:
        // With hands-free on, the call goes on without the handset.
        if (!flag(Key::BMIANTI))
            Ph_OnHangup();
        break;
    case PhoneBoxDevice::EvtLineHungUp:
        Ph_OnHangup();
        break;
    case PhoneBoxDevice::EvtRing:
        m_timers->start(MainTimer::RingTimeOut);
        break;
    case PhoneBoxDevice::EvtKey:
    case PhoneBoxDevice::EvtKey2: {
        Params->Insert(Key::BKEYDOWN, 1);
        const QString key = PhoneKeyName(index);
        if (index >= 0 && index <= 9)
            OutKey += key;
        else if (key == QStringLiteral("免提") && Params->GetInteger(Key::HandHookOn) == 1)
            Params->Insert(Key::BMIANTI, !flag(Key::BMIANTI));
        break;
    }
    case PhoneBoxDevice::EvtCallerId: {
        QByteArray buffer;
        const int length = PhoneBox().ReadCallId(buffer);
        Ph_OnCallIn(CallerIdText(buffer, length));
        break;
    }
    case PhoneBoxDevice::EvtDeviceKind:
        Params->Insert(Key::TXJUSBType, PhoneDeviceKindName(index) == QStringLiteral("录音盒") ? 1 : 0);
        break;
    default:
        break;
    }
}

void TfrmF_Main::tmrTXJTimer()
{
    PhoneBox().SendCmd(PhoneBoxDevice::CmdPoll);
}

void TfrmF_Main::tmrRingTimeOutTimer()
{
    m_timers->stop(MainTimer::RingTimeOut);
    Ph_OnCallInStop();
}

void TfrmF_Main::tmrDialTimeOutTimer()
{
    m_timers->stop(MainTimer::DialTimeOut);
    Tk_OnTalkBegin();
}

void TfrmF_Main::openCallHint()
{
    ShowMDIByName(CallHintClass, false);
}

void TfrmF_Main::Ph_OnCallIn(const QString &szCid)
{
    // A second caller ID while the incoming call still rings is that call's own.
    if (!bShow || (flag(Key::bCallIn) && !flag(Key::bTalkBegin)))
        return;
    const QString number = IncomingNumber(szCid);
    if (number.isEmpty())
        return;
    if (flag(Key::bCallOut) || flag(Key::bCallIn)) {
        // Another caller while a dialled or an answered call is on. Its ring-out is timed
        // from here, as the box may send no ring while the line is taken. A caller ID from
        // yet another number means the caller before him has gone: his row is written now.
        // The waiting number's own caller ID again counts as a ring.
        if (number != m_waitingNumber) {
            endWaitingCall();
            m_waitingNumber = number;
            m_waitingSince = phoneNow();
        }
        m_timers->start(MainTimer::RingTimeOut);
        return;
    }
    Params->Insert(Key::bCallIn, true);
    Params->Insert(Key::CallInTime, phoneNow());
    Params->Insert(Key::CallNumber, number);
    takeCall(number);
    openCallHint();
}

void TfrmF_Main::Ph_OnCallInStop()
{
    if (!bShow)
        return;
    // The ring-out ends only a call that has not begun: a waiting caller, or an incoming
    // call still ringing.
    if (!m_waitingNumber.isEmpty()) {
        endWaitingCall();
        return;
    }
    if (!flag(Key::bCallIn) || flag(Key::bCallInStop) || flag(Key::bTalkBegin))
        return;
    Params->Insert(Key::bCallInStop, true);
    Params->Insert(Key::CallInStopTime, phoneNow());
    closeCallHint();
    sendToCallForm(hCallForm, platform::UM_TALKSTATE, 0, 0);
    // A call taken as answered while it still rang has a recording running.
    StopRecord();
    MakePhoneData();
}

void TfrmF_Main::Tk_OnTalkBegin()
{
    if (!bShow || flag(Key::bTalkBegin))
        return;
    if (flag(Key::bCallIn) || flag(Key::bCallOut)) {
        Params->Insert(Key::bTalkBegin, true);
        Params->Insert(Key::TalkBeginTime, phoneNow());
        StartRecord();
        if (QWidget *hint = callHintWindow())
            platform::SendMessage(platform::HandleOf(hint), platform::UM_TALKBEGIN);
        sendToCallForm(hCallForm, platform::UM_TALKSTATE, 1, 1);
        return;
    }
    // The handset was lifted and the number keyed on the phone itself.
    const QString number = KeyedNumber(OutKey, option("OutNumber"));
    if (number.isEmpty())
        return;
    Params->Insert(Key::CallNumber, number);
    takeCall(number);
    Params->Insert(Key::bCallOut, true);
    Params->Insert(Key::CallOutTime, phoneNow());
    StartRecord();
    openCallHint();
}

void TfrmF_Main::Ph_OnHangup()
{
    if (!bShow)
        return;
    Params->Insert(Key::bHangup, true);
    Params->Insert(Key::HangupTime, phoneNow());
    sendToCallForm(hCallForm, platform::UM_TALKSTATE, 0, 0);
    closeCallHint();
    StopRecord();
    MakePhoneData();
}

void TfrmF_Main::OutCall()
{
    if (!dialRequested()) {
        // The window that asked has written its number and member into Params; with
        // nothing dialled they must not pass for the call on the line (or the next one).
        Params->Insert(Key::CallNumber, m_callNumber);
        Params->Insert(Key::CallClient, m_callClient);
    }
}

bool TfrmF_Main::dialRequested()
{
    const QString callNumber = Params->GetString(Key::CallNumber);
    if (!bShow || callNumber.size() <= 2)
        return false;
    if (Params->GetInteger(Key::bIsAvailable) != 1) {
        Dev_OnAvailableChanged(Params->GetInteger(Key::bIsAvailable));
        return false;
    }
    // A line that rings is busy too, caller ID or not: taking it would answer that call.
    const bool ringing = m_timers->isActive(MainTimer::RingTimeOut);
    if (!flag(Key::bCallIn) && !flag(Key::bCallOut) && Params->GetInteger(Key::BKEYDOWN) != 1 && !ringing) {
        m_timers->stop(MainTimer::DialTimeOut);
        const QString number = flag(Key::bDailNumber) ? GetDailNumber(callNumber) : option("OutNumber") + callNumber;
        takeCall(callNumber);
        DeviceDailNumber(number);
        Params->Insert(Key::bCallOut, true);
        Params->Insert(Key::CallOutTime, phoneNow());
        openCallHint();
        return true;
    }
    Params->Insert(QStringLiteral("HintText"), QStringLiteral("设备忙！"));
    Params->Insert(QStringLiteral("HintCaption"), QStringLiteral("提示"));
    Params->Insert(QStringLiteral("HintTime"), 3);
    Params->Insert(QStringLiteral("AutoClose"), 1);
    CallHintForm();
    return false;
}

void TfrmF_Main::takeCall(const QString &number)
{
    m_callNumber = number;
    m_callClient = Params->GetString(Key::CallClient);
}

QString TfrmF_Main::GetDailNumber(const QString &Number)
{
    QString number = Number;
    if (AccOpt->GetInteger(QStringLiteral("AddZero")) == 1 && number.size() == 11
        && number.startsWith(QLatin1Char('1'))) {
        const QString ip = option("IP");
        const QString sql = QStringLiteral("select NOTLOCAL from T_L_CLIENT where MOBILE=") + QuotedStr(number)
            + QStringLiteral(" or PHONE=") + QuotedStr(number);
        QString error;
        if (QryPkg->DBSQL(sql, error)) {
            if (QryPkg->IsNull())
                number = ip + number;
            else if (QryPkg->GetInt(QStringLiteral("NOTLOCAL")) == 1)
                number = ip + QLatin1Char('0') + number;
            else
                number = ip + number;
        }
    }
    number = option("OutNumber") + number;
    if (AccOpt->GetInteger(QStringLiteral("AddJIN")) == 1)
        number += QLatin1Char('#');
    const QString head = AppInfo->GetString(QStringLiteral("HeadNumber"));
    if (!head.isEmpty())
        number = head + number;
    return number;
}

void TfrmF_Main::DeviceDailNumber(const QString &Number)
{
    DailNumber_TXJ(Number);
}

void TfrmF_Main::DailNumber_TXJ(const QString &Number)
{
    const QString number = Number.trimmed();
    if (number.isEmpty())
        return;
    PhoneBox().SendCmd(PhoneBoxDevice::CmdTakeLine);
    // The line needs a moment after it is taken, and some exchanges longer (option DailWait).
    m_timers->clock()->pause(500);
    m_timers->clock()->pause(qMax(0, AccOpt->GetInteger(QStringLiteral("DailWait"))));
    PhoneBox().SendCmd(PhoneBoxDevice::CmdDial, platform::ToGbk(number));
    m_timers->start(MainTimer::DialTimeOut);
}

void TfrmF_Main::StartRecord()
{
    if (AccOpt->GetInteger(QStringLiteral("MustRecord")) != 1)
        return;
    const QString folder = platform::ProgramFile(RecordFolder);
    QDir().mkpath(folder);
    const QString recordType = option("RecordType");
    QDateTime begin;
    if (flag(Key::bTalkBegin) && flag(Key::bCallIn)) {
        if (recordType != RecordAll && recordType != RecordIncoming)
            return;
        begin = moment(Key::TalkBeginTime);
    } else if (flag(Key::bCallOut)) {
        if (recordType != RecordAll && recordType != RecordOutgoing)
            return;
        begin = moment(Key::CallOutTime);
    } else {
        return;
    }
    PhoneBoxDevice &box = PhoneBox();
    box.SendCmd(PhoneBoxDevice::CmdRecordStart1);
    box.PhoneStopPlay(playhand);
    box.SendCmd(PhoneBoxDevice::CmdRecordStart2);
    playhand = box.PhoneRecordFile(QDir(folder).filePath(RecordFileName(begin)), 11025, 1, 0, playerrorcode);
    box.SendCmd(PhoneBoxDevice::CmdRecordStarted);
    Params->Insert(Key::bRecord, true);
}

void TfrmF_Main::StopRecord()
{
    if (!flag(Key::bRecord))
        return;
    PhoneBoxDevice &box = PhoneBox();
    box.SendCmd(PhoneBoxDevice::CmdRecordStop1);
    box.PhoneStopRecord(playhand);
    box.SendCmd(PhoneBoxDevice::CmdRecordStopped);
}

void TfrmF_Main::MakePhoneData()
{
    const bool callIn = flag(Key::bCallIn), callOut = flag(Key::bCallOut);
    CallRow row {QString(), m_callNumber, m_callClient, {}, {}};
    if (callIn && flag(Key::bCallInStop)) {
        row = {MissedCall, m_callNumber, m_callClient, moment(Key::CallInTime), moment(Key::CallInStopTime)};
    } else if (callIn && flag(Key::bTalkBegin) && flag(Key::bHangup)) {
        row = {QStringLiteral("已接来电"), m_callNumber, m_callClient, moment(Key::TalkBeginTime),
            moment(Key::HangupTime)};
    } else if (!callIn && callOut && flag(Key::bHangup)) {
        row = {
            QStringLiteral("呼出通话"), m_callNumber, m_callClient, moment(Key::CallOutTime), moment(Key::HangupTime)};
    }
    QString id;
    if (saveCallRow(pCall, row, &id)) {
        if (!id.isEmpty() && hCallForm) {
            Params->Insert(Key::NewCallID, id);
            sendToCallForm(hCallForm, platform::UM_CALLRECORDID);
        }
        if (!row.client.isEmpty()) {
            QString error;
            QryPkg->doSQL(QStringLiteral("update T_L_CLIENT set BLINK=1,LASTLINKTIME=getdate() where ID=")
                    + QuotedStr(row.client),
                error);
        }
    }
    // A caller who waited on this call was not taken.
    endWaitingCall();
    // Whatever happened to the rows, the box is idle afterwards.
    ResetPhoneState();
}

void TfrmF_Main::endWaitingCall()
{
    if (m_waitingNumber.isEmpty())
        return;
    const CallRow row {MissedCall, m_waitingNumber, QString(), m_waitingSince, phoneNow()};
    m_waitingNumber.clear();
    m_waitingSince = QDateTime();
    QString id;
    saveCallRow(pCall, row, &id);
}

void TfrmF_Main::ResetPhoneState()
{
    for (const QString &key :
        {Key::bCallIn, Key::bCallOut, Key::bCallInStop, Key::bTalkBegin, Key::bHangup, Key::bRecord})
        Params->Insert(key, false);
    Params->Insert(Key::bDailNumber, true);
    for (const QString &key : {Key::HandHookOn, Key::BMIANTI, Key::BKEYDOWN})
        Params->Insert(key, 0);
    Params->Insert(Key::CallClient, QString());
    m_callNumber.clear();
    m_callClient.clear();
    m_waitingNumber.clear();
    m_waitingSince = QDateTime();
    hCallForm = 0;
    OutKey.clear();
    // A dial or ring time-out left running would take the next call for answered.
    if (m_timers) {
        m_timers->stop(MainTimer::DialTimeOut);
        m_timers->stop(MainTimer::RingTimeOut);
    }
}

void TfrmF_Main::MenuHangup()
{
    PhoneBox().SendCmd(PhoneBoxDevice::CmdHangUp1);
    PhoneBox().SendCmd(PhoneBoxDevice::CmdHangUp2);
    ResetPhoneState();
}
