#pragma once

#include "platform/WindowMessages.h"

#include <QByteArray>
#include <QString>

namespace platform {

// The USB phone box (caller-ID box, telephone set or recording box on the telephone
// line) and the sound side of it. The operations are the two vendor libraries' own:
// the device library opens the box, takes line commands and gives the caller ID; the
// audio library routes and records the call's sound. No operation answers whether it
// worked, except the two that return a value.
//
// Once InitWJUsb has opened the box, its events reach the given window as posted
// messages UM_USBCOMMAND on the user-interface thread: WParam the event code, LParam
// an index (the key pressed, or the kind of device).
class PhoneBoxDevice
{
public:
    // Event codes of UM_USBCOMMAND.
    enum Event {
        EvtPresent = 1,
        EvtGone = 2,
        EvtHandsetLifted = 5,
        EvtHandsetDown = 6,
        EvtOffHook = 7,
        EvtLineHungUp = 8,
        EvtHandsetLifted2 = 9,
        EvtHandsetDown2 = 10,
        EvtRing = 11,
        EvtKey = 12,
        EvtCallerId = 14,
        EvtKey2 = 34,
        EvtDeviceKind = 37,
    };

    // Line commands of SendCmd.
    enum Command {
        CmdTakeLine = 0, // before dialling; also answers a ringing call
        CmdHangUp1 = 1, // 1 then 12 hang up
        CmdRecordStart2 = 2,
        CmdRecordStop1 = 3,
        CmdRecordStart1 = 6,
        CmdPoll = 9,
        CmdHangUp2 = 12,
        CmdDial = 14,
        CmdPresent = 30,
        CmdRecordStarted = 37,
        CmdRecordStopped = 38,
    };

    static constexpr int CallerIdBufferSize = 128;

    virtual ~PhoneBoxDevice() = default;

    // Device library.
    virtual void InitWJUsb(int flags, WindowHandle window) = 0;
    virtual void EndWJUsb() = 0;
    // data goes as the system's ANSI characters; commands without data pass none.
    virtual void SendCmd(int command, const QByteArray &data = {}) = 0;
    // Fills buffer (resized to CallerIdBufferSize) with the caller-ID text and answers
    // its length; the number stands from the ninth character on.
    virtual int ReadCallId(QByteArray &buffer) = 0;

    // Audio library.
    virtual void InitPhoneAudModule(WindowHandle window) = 0;
    virtual void PhoneSetDeviceProp(const QString &deviceName) = 0;
    virtual void PhoneSetCurInputDevice(int device) = 0;
    virtual void PhoneSetCurOutputDevice(int device) = 0;
    virtual void SetPhoneVolume(int inputVolume, int outputVolume) = 0;
    // Starts recording the call into fileName; answers the handle that stops it.
    virtual qint64 PhoneRecordFile(const QString &fileName, int sampleRate, int channels, int flags, int &errorCode)
        = 0;
    virtual void PhoneStopPlay(qint64 handle) = 0;
    // The file is complete once this returns.
    virtual void PhoneStopRecord(qint64 handle) = 0;
};

// The phone box every caller uses: the device installed by SetPhoneBoxDevice, else
// the vendor libraries (see LibraryPhoneBox).
PhoneBoxDevice &PhoneBox();

// Puts device (not owned; it must outlive its use) in place of the libraries, or goes
// back to them for nullptr. Answers the device installed before.
PhoneBoxDevice *SetPhoneBoxDevice(PhoneBoxDevice *device);

// The two vendor libraries, the device library loaded on InitWJUsb and the audio
// library on InitPhoneAudModule. Bare names are looked up as the system looks up
// shared libraries ("UPhoneV2Dll" finds libUPhoneV2Dll.so). docs/phone-box-library.md
// gives the C functions each must export. Without a library (or with one lacking an
// entry point) its calls do nothing: no event ever arrives, ReadCallId answers 0 and
// PhoneRecordFile 0.
class LibraryPhoneBox : public PhoneBoxDevice
{
public:
    static QString defaultDeviceLibrary() { return QStringLiteral("UPhoneV2Dll"); }
    static QString defaultAudioLibrary() { return QStringLiteral("AudCtrl"); }

    // The libraries the next InitWJUsb / InitPhoneAudModule load; a different name
    // unloads the current one.
    void setLibraryNames(const QString &deviceLibrary, const QString &audioLibrary);
    QString deviceLibrary() const { return m_deviceName; }
    QString audioLibrary() const { return m_audioName; }
    bool deviceLoaded() const;
    bool audioLoaded() const;
    // Why the last load of each found no library; empty when it did.
    QString deviceError() const;
    QString audioError() const;

    void InitWJUsb(int flags, WindowHandle window) override;
    void EndWJUsb() override;
    void SendCmd(int command, const QByteArray &data = {}) override;
    int ReadCallId(QByteArray &buffer) override;
    void InitPhoneAudModule(WindowHandle window) override;
    void PhoneSetDeviceProp(const QString &deviceName) override;
    void PhoneSetCurInputDevice(int device) override;
    void PhoneSetCurOutputDevice(int device) override;
    void SetPhoneVolume(int inputVolume, int outputVolume) override;
    qint64 PhoneRecordFile(const QString &fileName, int sampleRate, int channels, int flags, int &errorCode) override;
    void PhoneStopPlay(qint64 handle) override;
    void PhoneStopRecord(qint64 handle) override;

private:
    QString m_deviceName = defaultDeviceLibrary();
    QString m_audioName = defaultAudioLibrary();
};

// The process's library phone box (the one PhoneBox() answers when nothing is installed).
LibraryPhoneBox &PhoneBoxLibrary();

} // namespace platform
