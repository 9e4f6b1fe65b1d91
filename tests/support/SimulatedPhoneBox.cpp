/*
 * Plays a USB phone box: calls from the program are logged as text lines, and events go the other
 * way as messages to the window that InitWJUsb received. The tests trigger events with raise() or
 * ring() and then look at the log. Recording is reduced to a handle and a file name that
 * PhoneStopRecord turns into a small file.
 */
#include "tests/support/SimulatedPhoneBox.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <algorithm>

SimulatedPhoneBox::SimulatedPhoneBox()
{
    m_previous = platform::SetPhoneBoxDevice(this);
}

SimulatedPhoneBox::~SimulatedPhoneBox()
{
    platform::SetPhoneBoxDevice(m_previous);
}

void SimulatedPhoneBox::raise(int event, int index)
{
    if (!platform::PostMessage(m_window, platform::UM_USBCOMMAND, event, index))
        return;
    // Delivers the widget's posted events right away, without an event loop, so its handler has
    // already run when raise() returns.
    QCoreApplication::sendPostedEvents(platform::WidgetOf(m_window));
}

void SimulatedPhoneBox::ring(const QByteArray &number)
{
    // The number has to be in place before the events, because the window's handler may call
    // ReadCallId while raise() is still running.
    setCallerId(number);
    raise(EvtRing);
    raise(EvtCallerId);
}

QStringList SimulatedPhoneBox::commands() const
{
    return m_calls.filter(QRegularExpression(QStringLiteral("^SendCmd ")));
}

void SimulatedPhoneBox::InitWJUsb(int flags, platform::WindowHandle window)
{
    m_calls << QStringLiteral("InitWJUsb %1").arg(flags);
    if (!m_present)
        return;
    m_window = window;
    // Only posted, not delivered as in raise(): the window hears of the box when its events are
    // next processed.
    platform::PostMessage(window, platform::UM_USBCOMMAND, EvtPresent, 0);
}

void SimulatedPhoneBox::EndWJUsb()
{
    m_calls << QStringLiteral("EndWJUsb");
    m_window = 0;
}

void SimulatedPhoneBox::SendCmd(int command, const QByteArray &data)
{
    QString line = QStringLiteral("SendCmd %1").arg(command);
    if (!data.isEmpty())
        line += QLatin1Char(' ') + QString::fromLatin1(data);
    m_calls << line;
}

int SimulatedPhoneBox::ReadCallId(QByteArray &buffer)
{
    m_calls << QStringLiteral("ReadCallId");
    // The buffer always has its full size, padded with zeros; the returned length tells how much
    // is text. Longer text is cut to the buffer. A 12-digit number from setCallerId makes 8 + 12 =
    // 20 characters.
    buffer = QByteArray(CallerIdBufferSize, '\0');
    const int length = int(qMin<qsizetype>(m_callerId.size(), CallerIdBufferSize));
    std::copy_n(m_callerId.constData(), length, buffer.data());
    return length;
}

void SimulatedPhoneBox::InitPhoneAudModule(platform::WindowHandle)
{
    m_calls << QStringLiteral("InitPhoneAudModule");
}

void SimulatedPhoneBox::PhoneSetDeviceProp(const QString &deviceName)
{
    m_calls << QStringLiteral("PhoneSetDeviceProp ") + deviceName;
}

void SimulatedPhoneBox::PhoneSetCurInputDevice(int device)
{
    m_calls << QStringLiteral("PhoneSetCurInputDevice %1").arg(device);
}

void SimulatedPhoneBox::PhoneSetCurOutputDevice(int device)
{
    m_calls << QStringLiteral("PhoneSetCurOutputDevice %1").arg(device);
}

void SimulatedPhoneBox::SetPhoneVolume(int inputVolume, int outputVolume)
{
    m_calls << QStringLiteral("SetPhoneVolume %1 %2").arg(inputVolume).arg(outputVolume);
}

qint64 SimulatedPhoneBox::PhoneRecordFile(
    const QString &fileName, int sampleRate, int channels, int flags, int &errorCode)
{
    // Only the bare file name is logged, so expected lines do not depend on the folder.
    m_calls << QStringLiteral("PhoneRecordFile %1 %2 %3 %4")
                   .arg(QFileInfo(fileName).fileName())
                   .arg(sampleRate)
                   .arg(channels)
                   .arg(flags);
    errorCode = 0;
    // Handles count up from 100. Only the newest recording is remembered, so a second start
    // replaces the first.
    m_recording = m_nextHandle++;
    m_recordFile = fileName;
    return m_recording;
}

void SimulatedPhoneBox::PhoneStopPlay(qint64 handle)
{
    m_calls << QStringLiteral("PhoneStopPlay %1").arg(handle);
}

void SimulatedPhoneBox::PhoneStopRecord(qint64 handle)
{
    m_calls << QStringLiteral("PhoneStopRecord %1").arg(handle);
    // A handle other than the current recording's, or a second stop, is logged but writes nothing.
    if (handle != m_recording || m_recordFile.isEmpty())
        return;
    QFile file(m_recordFile);
    if (file.open(QIODevice::WriteOnly))
        file.write("ID3 simulated call");
    m_recording = 0;
    m_recordFile.clear();
}
