/*
 * Passes phone-box calls to C functions found by name in two shared libraries, one for the box and
 * one for sound. The two init calls load a library and fill its table of function pointers; the
 * other operations ask device() or audio() for that table and do nothing when they get null.
 * Events travel the other way: the device library calls postFromDevice, which queues them for the
 * user-interface thread. Libraries, tables and the installed replacement sit in one process-wide
 * state, so LibraryPhoneBox objects hold names of their own but share what is loaded.
 */
#include "platform/PhoneBoxDevice.h"

#include "platform/VendorLibrary.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace platform {

namespace {

extern "C" {
using PostMessageFn = int (*)(long long window, int message, long long wParam, long long lParam);
}

// The signatures must match the C exports exactly: loadDevice fills the pointers through void **,
// so the compiler cannot notice a difference.
struct DeviceEntryPoints
{
    void (*initWJUsb)(int, long long, PostMessageFn) = nullptr;
    void (*endWJUsb)() = nullptr;
    void (*sendCmd)(int, int, const char *) = nullptr;
    int (*readCallId)(char *) = nullptr;
};

struct AudioEntryPoints
{
    void (*initPhoneAudModule)(long long) = nullptr;
    void (*phoneSetDeviceProp)(const char *) = nullptr;
    void (*phoneSetCurInputDevice)(int) = nullptr;
    void (*phoneSetCurOutputDevice)(int) = nullptr;
    void (*setPhoneVolume)(int, int) = nullptr;
    // The last argument receives the error code; the result is the handle that phoneStopRecord
    // takes.
    long long (*phoneRecordFile)(const char *, int, int, int, int *) = nullptr;
    void (*phoneStopPlay)(long long) = nullptr;
    void (*phoneStopRecord)(long long) = nullptr;
};

struct PhoneBoxState
{
    VendorLibrary device;
    VendorLibrary audio;
    DeviceEntryPoints deviceApi;
    AudioEntryPoints audioApi;
    // Not owned; null means the library box answers.
    PhoneBoxDevice *installed = nullptr;
};

PhoneBoxState &state()
{
    // Built on first use, so a call made during another file's static initialisation finds it
    // ready.
    static PhoneBoxState s;
    return s;
}

// The device library calls this from whatever thread it reads the box on: the message
// is handed to the user-interface thread, where the window's handle is looked up.
extern "C" int postFromDevice(long long window, int message, long long wParam, long long lParam)
{
    // Without an application there is no thread to hand the event to, so it is dropped and 0
    // returned.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return 0;
    // Queued even when the caller is already on that thread, so the window's code does not run
    // inside the library's call. The arguments are captured by value because that call has
    // returned by then.
    QMetaObject::invokeMethod(
        app, [=] { PostMessage(window, message, wParam, lParam); }, Qt::QueuedConnection);
    // Tells that the event was queued, not that a window received it.
    return 1;
}

bool loadDevice(const QString &name)
{
    DeviceEntryPoints &api = state().deviceApi;
    return state().device.load(name,
        {
            {"InitWJUsb", reinterpret_cast<void **>(&api.initWJUsb)},
            {"EndWJUsb", reinterpret_cast<void **>(&api.endWJUsb)},
            {"SendCmd", reinterpret_cast<void **>(&api.sendCmd)},
            {"ReadCallId", reinterpret_cast<void **>(&api.readCallId)},
        });
}

bool loadAudio(const QString &name)
{
    AudioEntryPoints &api = state().audioApi;
    return state().audio.load(name,
        {
            {"InitPhoneAudModule", reinterpret_cast<void **>(&api.initPhoneAudModule)},
            {"PhoneSetDeviceProp", reinterpret_cast<void **>(&api.phoneSetDeviceProp)},
            {"PhoneSetCurInputDevice", reinterpret_cast<void **>(&api.phoneSetCurInputDevice)},
            {"PhoneSetCurOutputDevice", reinterpret_cast<void **>(&api.phoneSetCurOutputDevice)},
            {"SetPhoneVolume", reinterpret_cast<void **>(&api.setPhoneVolume)},
            {"PhoneRecordFile", reinterpret_cast<void **>(&api.phoneRecordFile)},
            {"PhoneStopPlay", reinterpret_cast<void **>(&api.phoneStopPlay)},
            {"PhoneStopRecord", reinterpret_cast<void **>(&api.phoneStopRecord)},
        });
}

const DeviceEntryPoints *device()
{
    // Asked anew at each operation, so an unload by setLibraryNames takes effect from the next
    // call.
    return state().device.isLoaded() ? &state().deviceApi : nullptr;
}

const AudioEntryPoints *audio()
{
    return state().audio.isLoaded() ? &state().audioApi : nullptr;
}

} // namespace

PhoneBoxDevice &PhoneBox()
{
    // Looked up at each call: a reference kept by a caller does not follow a later
    // SetPhoneBoxDevice.
    PhoneBoxDevice *installed = state().installed;
    return installed ? *installed : PhoneBoxLibrary();
}

PhoneBoxDevice *SetPhoneBoxDevice(PhoneBoxDevice *device)
{
    PhoneBoxDevice *previous = state().installed;
    state().installed = device;
    return previous;
}

LibraryPhoneBox &PhoneBoxLibrary()
{
    static LibraryPhoneBox box;
    return box;
}

void LibraryPhoneBox::setLibraryNames(const QString &deviceLibrary, const QString &audioLibrary)
{
    // An unchanged name leaves a loaded library in place. A changed one unloads it at once, while
    // the new one waits for InitWJUsb; EndWJUsb belongs before the change, since afterwards it
    // finds no entry point.
    if (deviceLibrary != m_deviceName) {
        m_deviceName = deviceLibrary;
        state().device.unload();
    }
    if (audioLibrary != m_audioName) {
        m_audioName = audioLibrary;
        state().audio.unload();
    }
}

bool LibraryPhoneBox::deviceLoaded() const
{
    return state().device.isLoaded();
}

bool LibraryPhoneBox::audioLoaded() const
{
    return state().audio.isLoaded();
}

QString LibraryPhoneBox::deviceError() const
{
    return state().device.errorString();
}

QString LibraryPhoneBox::audioError() const
{
    return state().audio.errorString();
}

void LibraryPhoneBox::InitWJUsb(int flags, WindowHandle window)
{
    if (loadDevice(m_deviceName))
        state().deviceApi.initWJUsb(flags, window, &postFromDevice);
}

void LibraryPhoneBox::EndWJUsb()
{
    // The library stays loaded, so deviceLoaded() remains true after the box is closed.
    if (const DeviceEntryPoints *api = device())
        api->endWJUsb();
}

void LibraryPhoneBox::SendCmd(int command, const QByteArray &data)
{
    const DeviceEntryPoints *api = device();
    if (!api)
        return;
    // Empty data goes as length 0 with a null pointer, since constData() would give a non-null
    // pointer to an empty string.
    if (data.isEmpty())
        api->sendCmd(command, 0, nullptr);
    else
        api->sendCmd(command, int(data.size()), data.constData());
}

int LibraryPhoneBox::ReadCallId(QByteArray &buffer)
{
    // Replaced before the library is checked, so without one the caller still gets 128 zero bytes
    // along with the answer 0. The C function is told no size: its text must fit in
    // CallerIdBufferSize.
    buffer = QByteArray(CallerIdBufferSize, '\0');
    const DeviceEntryPoints *api = device();
    return api ? api->readCallId(buffer.data()) : 0;
}

void LibraryPhoneBox::InitPhoneAudModule(WindowHandle window)
{
    if (loadAudio(m_audioName))
        state().audioApi.initPhoneAudModule(window);
}

void LibraryPhoneBox::PhoneSetDeviceProp(const QString &deviceName)
{
    // The UTF-8 bytes are a temporary that lives only until the call returns.
    if (const AudioEntryPoints *api = audio())
        api->phoneSetDeviceProp(deviceName.toUtf8().constData());
}

void LibraryPhoneBox::PhoneSetCurInputDevice(int device)
{
    if (const AudioEntryPoints *api = audio())
        api->phoneSetCurInputDevice(device);
}

void LibraryPhoneBox::PhoneSetCurOutputDevice(int device)
{
    if (const AudioEntryPoints *api = audio())
        api->phoneSetCurOutputDevice(device);
}

void LibraryPhoneBox::SetPhoneVolume(int inputVolume, int outputVolume)
{
    if (const AudioEntryPoints *api = audio())
        api->setPhoneVolume(inputVolume, outputVolume);
}

qint64 LibraryPhoneBox::PhoneRecordFile(
    const QString &fileName, int sampleRate, int channels, int flags, int &errorCode)
{
    const AudioEntryPoints *api = audio();
    // errorCode keeps the caller's value here; only a call that reaches the library sets it.
    if (!api)
        return 0;
    int code = 0;
    const qint64 handle = api->phoneRecordFile(fileName.toUtf8().constData(), sampleRate, channels, flags, &code);
    errorCode = code;
    return handle;
}

void LibraryPhoneBox::PhoneStopPlay(qint64 handle)
{
    if (const AudioEntryPoints *api = audio())
        api->phoneStopPlay(handle);
}

void LibraryPhoneBox::PhoneStopRecord(qint64 handle)
{
    // The handle goes back unchanged, so a recording has to be stopped before setLibraryNames
    // changes the audio library.
    if (const AudioEntryPoints *api = audio())
        api->phoneStopRecord(handle);
}

} // namespace platform
