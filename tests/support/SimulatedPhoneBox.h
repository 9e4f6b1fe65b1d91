#pragma once

#include "platform/PhoneBoxDevice.h"

#include <QByteArray>
#include <QStringList>

// A USB phone box on the line, installed in place of the vendor libraries for as long
// as it lives. Every call is logged as a line ("SendCmd 14 013800138000", "PhoneRecordFile
// 20260301090000.mp3 11025 1 0"); events reach the window given to InitWJUsb as posted
// UM_USBCOMMAND messages, as the real box's do, and raise() delivers them at once.
// A recording is written to its file when it stops.
class SimulatedPhoneBox : public platform::PhoneBoxDevice
{
public:
    SimulatedPhoneBox();
    ~SimulatedPhoneBox() override;

    // Whether InitWJUsb finds a box (it then reports it present at once). Default true.
    void setPresent(bool present) { m_present = present; }
    // The caller-ID text ReadCallId gives: eight characters of date and time, then the number.
    void setCallerId(const QByteArray &number) { m_callerId = "03010900" + number; }
    void setRawCallerId(const QByteArray &text) { m_callerId = text; }

    // Posts the event to the window and delivers the window's posted messages.
    void raise(int event, int index = 0);
    // The box's events of an incoming call with caller ID: a ring, then the number.
    void ring(const QByteArray &number);

    platform::WindowHandle window() const { return m_window; }
    const QStringList &calls() const { return m_calls; }
    // The SendCmd lines only, "SendCmd 9" ...
    QStringList commands() const;
    void clearCalls() { m_calls.clear(); }

    void InitWJUsb(int flags, platform::WindowHandle window) override;
    void EndWJUsb() override;
    void SendCmd(int command, const QByteArray &data = {}) override;
    int ReadCallId(QByteArray &buffer) override;
    void InitPhoneAudModule(platform::WindowHandle window) override;
    void PhoneSetDeviceProp(const QString &deviceName) override;
    void PhoneSetCurInputDevice(int device) override;
    void PhoneSetCurOutputDevice(int device) override;
    void SetPhoneVolume(int inputVolume, int outputVolume) override;
    qint64 PhoneRecordFile(const QString &fileName, int sampleRate, int channels, int flags, int &errorCode) override;
    void PhoneStopPlay(qint64 handle) override;
    void PhoneStopRecord(qint64 handle) override;

private:
    platform::PhoneBoxDevice *m_previous = nullptr;
    platform::WindowHandle m_window = 0;
    bool m_present = true;
    QByteArray m_callerId;
    qint64 m_nextHandle = 100;
    qint64 m_recording = 0;
    QString m_recordFile;
    QStringList m_calls;
};
