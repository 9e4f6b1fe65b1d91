/*
 * Runs the library-backed phone box through its calls with libraries that do not exist, with the
 * two test libraries, and with the audio library in the device's place. The cases share the one
 * box that platform::PhoneBoxLibrary() returns, so names set in one would carry into the next
 * without the fixture's TearDown. Events are seen through a widget whose handle goes to InitWJUsb.
 * What reached a library is seen by opening that library a second time and calling its test_
 * functions, which report the values it was given.
 */
#include "platform/PhoneBoxDevice.h"
#include "platform/WindowMessages.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Puts the library phone box back to its default libraries after each case.
class PhoneBoxLibrary : public ::testing::Test
{
protected:
    void TearDown() override
    {
        platform::PhoneBoxLibrary().setLibraryNames(
            platform::LibraryPhoneBox::defaultDeviceLibrary(), platform::LibraryPhoneBox::defaultAudioLibrary());
    }
};

// Keeps the device messages that reach it.
class MessageSink : public QWidget
{
public:
    // Pairs of wParam and lParam in order of arrival, so a swapped, lost or doubled event shows in
    // one comparison.
    QList<QPair<qint64, qint64>> events;

protected:
    bool event(QEvent *e) override
    {
        // The type check must come before the cast below, which does not check what it is given.
        if (e->type() != platform::WindowMessageEvent::eventType())
            return QWidget::event(e);
        auto *message = static_cast<platform::WindowMessageEvent *>(e);
        if (message->message() == platform::UM_USBCOMMAND)
            events.append({message->wParam(), message->lParam()});
        // Window messages other than UM_USBCOMMAND are also taken as handled, without being
        // recorded.
        return true;
    }
};

// Fn has to match the exported function's signature exactly, since resolve gives an untyped
// address. A name that is not found stays a null pointer through the cast.
template <typename Fn> Fn probe(QLibrary &library, const char *name)
{
    return reinterpret_cast<Fn>(library.resolve(name));
}

} // namespace

TEST_F(PhoneBoxLibrary, WithoutTheLibrariesEveryCallIsHarmless)
{
    platform::LibraryPhoneBox &box = platform::PhoneBoxLibrary();
    box.setLibraryNames(QStringLiteral("tesmar-no-such-phone"), QStringLiteral("tesmar-no-such-audio"));
    MessageSink window;
    box.InitWJUsb(0, platform::HandleOf(&window));
    box.InitPhoneAudModule(platform::HandleOf(&window));
    EXPECT_FALSE(box.deviceLoaded());
    EXPECT_FALSE(box.audioLoaded());
    EXPECT_FALSE(box.deviceError().isEmpty());
    EXPECT_FALSE(box.audioError().isEmpty());
    box.SendCmd(14, "13800138000");
    // Old contents show that the call really overwrites the buffer: length 0, yet 128 zero bytes.
    QByteArray buffer = "old";
    EXPECT_EQ(box.ReadCallId(buffer), 0);
    EXPECT_EQ(buffer, QByteArray(128, '\0'));
    int error = -1;
    // Without the library the handle is 0, and stopping that handle must pass quietly too.
    EXPECT_EQ(box.PhoneRecordFile(QStringLiteral("/tmp/x.mp3"), 11025, 1, 0, error), 0);
    box.PhoneStopRecord(0);
    box.EndWJUsb();
    // Events would be posted rather than delivered at once, so the queue is emptied before the
    // list is expected to be empty.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(window.events.isEmpty()) << "no box, no event";
}

// The device library reports from a thread of its own: the events still arrive in order,
// as posted messages on the user-interface thread.
TEST_F(PhoneBoxLibrary, DeviceLibraryEventsArriveAsPostedMessages)
{
    platform::LibraryPhoneBox &box = platform::PhoneBoxLibrary();
    box.setLibraryNames(QStringLiteral(TEST_PHONE_LIBRARY), QStringLiteral(TEST_AUDIO_LIBRARY));
    MessageSink window;
    box.InitWJUsb(0, platform::HandleOf(&window));
    ASSERT_TRUE(box.deviceLoaded()) << box.deviceError().toStdString();
    EXPECT_TRUE(window.events.isEmpty()) << "posted, not delivered inside the call";
    // The first call delivers what is queued for any object, the second what is queued for the
    // window. Repeating them lets an event through that was posted while another was being
    // handled.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(&window);
    }
    EXPECT_EQ(window.events, (QList<QPair<qint64, qint64>> {{1, 0}, {37, 4}}));

    QLibrary library(QStringLiteral(TEST_PHONE_LIBRARY));
    auto lastCommand = probe<int (*)(char *)>(library, "test_last_command");
    ASSERT_NE(lastCommand, nullptr);
    // The probe returns the command number and copies its digits here; 12 digits and the
    // terminator fit easily.
    char data[64] = {};
    box.SendCmd(14, "013800138000");
    EXPECT_EQ(lastCommand(data), 14);
    EXPECT_STREQ(data, "013800138000");
    box.SendCmd(9);
    EXPECT_EQ(lastCommand(data), 9);
    EXPECT_STREQ(data, "") << "a command without data passes no digits";

    QByteArray buffer;
    // The buffer comes back at its full 128 bytes, so the returned length tells how much counts: 8
    // characters before the 11-digit number make 19.
    const int length = box.ReadCallId(buffer);
    EXPECT_EQ(length, 19);
    EXPECT_EQ(buffer.size(), 128);
    EXPECT_EQ(buffer.left(length), "0301090013800138000");

    auto openCount = probe<int (*)()>(library, "test_open_count");
    ASSERT_NE(openCount, nullptr);
    // Compared with the count just before closing, not with a fixed number, so opens made
    // elsewhere do not matter.
    const int open = openCount();
    box.EndWJUsb();
    EXPECT_EQ(openCount(), open - 1);
}

TEST_F(PhoneBoxLibrary, AudioLibraryGetsNamesAsUtf8AndGivesTheRecordingHandle)
{
    platform::LibraryPhoneBox &box = platform::PhoneBoxLibrary();
    box.setLibraryNames(QStringLiteral(TEST_PHONE_LIBRARY), QStringLiteral(TEST_AUDIO_LIBRARY));
    box.InitPhoneAudModule(1);
    ASSERT_TRUE(box.audioLoaded()) << box.audioError().toStdString();
    box.PhoneSetDeviceProp(QStringLiteral("HOLTEK USB PHONE"));
    box.SetPhoneVolume(45874, 16383);
    // The Chinese folder name would come back changed if the path were passed in an encoding other
    // than UTF-8.
    const QString file = QStringLiteral("/tmp/录音/20260301090000.mp3");
    int error = 0;
    EXPECT_EQ(box.PhoneRecordFile(file, 11025, 1, 0, error), 77);
    EXPECT_EQ(error, 5) << "the error code is an out-parameter";
    box.PhoneStopRecord(77);

    QLibrary library(QStringLiteral(TEST_AUDIO_LIBRARY));
    EXPECT_STREQ(probe<const char *(*)()>(library, "test_device_name")(), "HOLTEK USB PHONE");
    EXPECT_EQ(QString::fromUtf8(probe<const char *(*)()>(library, "test_record_file")()), file);
    EXPECT_EQ(probe<long long (*)()>(library, "test_stopped")(), 77);
    // The library reports both volume arguments as one number, 4587416383 here. That is past 32
    // bits, hence the LL.
    EXPECT_EQ(probe<long long (*)()>(library, "test_volume")(), 45874 * 100000LL + 16383);
}

TEST_F(PhoneBoxLibrary, AudioLibraryInPlaceOfTheDeviceLibraryIsNoDevice)
{
    platform::LibraryPhoneBox &box = platform::PhoneBoxLibrary();
    // This library does load, so the failure comes from a function it lacks, and the error text
    // has to name it.
    box.setLibraryNames(QStringLiteral(TEST_AUDIO_LIBRARY), QStringLiteral(TEST_AUDIO_LIBRARY));
    box.InitWJUsb(0, 1);
    EXPECT_FALSE(box.deviceLoaded());
    EXPECT_TRUE(box.deviceError().contains(QStringLiteral("InitWJUsb"))) << box.deviceError().toStdString();
}
