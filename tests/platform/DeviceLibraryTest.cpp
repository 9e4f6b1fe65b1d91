/*
 * Runs the card reader and ID-card reader wrappers against small test libraries, named by build
 * macros, and against library names that cannot be loaded. Both readers are shared objects reached
 * through functions, so a test first picks its library with setLibraryName and then makes the
 * device calls. The two interfaces report failure differently: rf_init gives 0 instead of a handle
 * and the other rf_ calls give nonzero, whereas the ID-card calls give 1 for success and 0 for
 * failure.
 */
#include "platform/CardReaderDevice.h"
#include "platform/IdCardDevice.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Puts the library readers back to their default library after each case.
class DeviceLibrary : public ::testing::Test
{
protected:
    // Runs even after a failed ASSERT, so a test library's name does not leak into the next case
    // through the shared readers.
    void TearDown() override
    {
        platform::CardReaderLibrary().setLibraryName(platform::LibraryCardReader::defaultLibraryName());
        platform::IdCardReaderLibrary().setLibraryName(platform::LibraryIdCardReader::defaultLibraryName());
    }
};

// Only the address of this device is compared, so its return values play no part in the result.
struct NullCardReader : platform::CardReaderDevice
{
    long rf_init(int, long) override { return 7; }
    int rf_get_status(long, QByteArray &) override { return 0; }
    int rf_load_key_hex(long, int, int, const QByteArray &) override { return 0; }
    int rf_card(long, int, quint32 &) override { return 0; }
    int rf_authentication(long, int, int) override { return 0; }
    int rf_read_hex(long, int, QByteArray &) override { return 0; }
    int rf_write_hex(long, int, const QByteArray &) override { return 0; }
    int rf_beep(long, int) override { return 0; }
    int rf_exit(long) override { return 0; }
};

} // namespace

TEST_F(DeviceLibrary, MissingCardReaderLibraryIsNoReader)
{
    platform::LibraryCardReader &reader = platform::CardReaderLibrary();
    reader.setLibraryName(QStringLiteral("tesmar-no-such-card-reader"));
    EXPECT_EQ(reader.rf_init(0, 115200), 0);
    EXPECT_FALSE(reader.errorString().isEmpty());
    QByteArray text;
    // Starts at 1 so that the check for 0 proves the failing call cleared it.
    quint32 serial = 1;
    EXPECT_NE(reader.rf_get_status(1, text), 0);
    EXPECT_NE(reader.rf_card(1, 1, serial), 0);
    EXPECT_EQ(serial, 0u);
    EXPECT_NE(reader.rf_read_hex(1, 62, text), 0);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_NE(reader.rf_write_hex(1, 62, QByteArray(32, '0')), 0);
    EXPECT_NE(reader.rf_exit(1), 0);
}

TEST_F(DeviceLibrary, LibraryLackingAnEntryPointIsNoReader)
{
    // The ID-card library exports none of the card reader's functions.
    platform::LibraryCardReader &reader = platform::CardReaderLibrary();
    reader.setLibraryName(QStringLiteral(TEST_ID_CARD_LIBRARY));
    EXPECT_EQ(reader.rf_init(0, 115200), 0);
    EXPECT_TRUE(reader.errorString().contains(QStringLiteral("rf_init"))) << reader.errorString().toStdString();
    QByteArray status;
    // 42 is the handle the card reader test library gives out; it must be of no use while another
    // library is set.
    EXPECT_NE(reader.rf_get_status(42, status), 0);
}

TEST_F(DeviceLibrary, CardReaderLibraryCallsReachTheEntryPoints)
{
    platform::LibraryCardReader &reader = platform::CardReaderLibrary();
    reader.setLibraryName(QStringLiteral(TEST_CARD_READER_LIBRARY));
    const long handle = reader.rf_init(0, 115200);
    // The later calls need this handle, so the test stops here if loading failed.
    ASSERT_EQ(handle, 42) << reader.errorString().toStdString();
    EXPECT_TRUE(reader.errorString().isEmpty());

    QByteArray status;
    EXPECT_EQ(reader.rf_get_status(handle, status), 0);
    EXPECT_EQ(status, "TEST READER 1.0");
    EXPECT_EQ(reader.rf_load_key_hex(handle, 0, 15, "FFFFFFFFFFFF"), 0);
    quint32 serial = 0;
    EXPECT_EQ(reader.rf_card(handle, 1, serial), 0);
    EXPECT_EQ(serial, 0xA1B2C3D4u);
    EXPECT_EQ(reader.rf_authentication(handle, 0, 15), 0);

    // 32 hex digits, that is 16 bytes, written to block 62 and read back unchanged.
    const QByteArray data = "0000000000000000000000000000ABCD";
    EXPECT_EQ(reader.rf_write_hex(handle, 62, data), 0);
    QByteArray hex;
    EXPECT_EQ(reader.rf_read_hex(handle, 62, hex), 0);
    EXPECT_EQ(hex, data);
    EXPECT_NE(reader.rf_read_hex(handle, 64, hex), 0);

    // Opening the same library again yields the copy already loaded in the process, so this
    // counter is the one that the reader's beep raises.
    QLibrary probe(QStringLiteral(TEST_CARD_READER_LIBRARY));
    auto beepCount = reinterpret_cast<int (*)()>(probe.resolve("test_beep_count"));
    ASSERT_NE(beepCount, nullptr);
    // The count lasts as long as the library stays loaded, so only the difference is checked.
    const int before = beepCount();
    EXPECT_EQ(reader.rf_beep(handle, 5), 0);
    EXPECT_EQ(beepCount(), before + 1);
    EXPECT_EQ(reader.rf_exit(handle), 0);
}

TEST_F(DeviceLibrary, InstalledCardReaderReplacesTheLibrary)
{
    NullCardReader device;
    EXPECT_EQ(&platform::CardReader(), &platform::CardReaderLibrary());
    // Returns the device installed before, or null when the library reader was in use.
    EXPECT_EQ(platform::SetCardReaderDevice(&device), nullptr);
    EXPECT_EQ(&platform::CardReader(), &device);
    // The device is a local object held by address, so it has to be taken out again before the
    // test ends.
    EXPECT_EQ(platform::SetCardReaderDevice(nullptr), &device);
    EXPECT_EQ(&platform::CardReader(), &platform::CardReaderLibrary());
}

TEST_F(DeviceLibrary, MissingIdCardLibraryIsNoReader)
{
    platform::LibraryIdCardReader &reader = platform::IdCardReaderLibrary();
    reader.setLibraryName(QStringLiteral("tesmar-no-such-id-reader"));
    EXPECT_EQ(reader.InitCommExt(), 0);
    EXPECT_FALSE(reader.errorString().isEmpty());
    EXPECT_EQ(reader.Authenticate(), 0);
    EXPECT_EQ(reader.Read_Content(1), 0);
    EXPECT_EQ(reader.CloseComm(), 0);
}

TEST_F(DeviceLibrary, IdCardLibraryWritesWzTxtIntoTheCurrentFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The library writes to the current folder, which is a setting of the whole process. Until it
    // is restored below, use EXPECT and not ASSERT, since a failed ASSERT would return early and
    // leave the process in the temporary folder.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));

    platform::LibraryIdCardReader &reader = platform::IdCardReaderLibrary();
    reader.setLibraryName(QStringLiteral(TEST_ID_CARD_LIBRARY));
    EXPECT_EQ(reader.InitCommExt(), 1) << reader.errorString().toStdString();
    EXPECT_EQ(reader.Authenticate(), 1);
    EXPECT_EQ(reader.Read_Content(1), 1);
    EXPECT_EQ(QFile(folder.filePath(QStringLiteral("wz.txt"))).size(), 256);
    EXPECT_EQ(reader.CloseComm(), 1);
    // Done before the temporary folder is deleted at the end of the scope, as some systems refuse
    // to remove a folder that is current.
    QDir::setCurrent(previous);
}

TEST_F(DeviceLibrary, UserRuntimeDirIsPrivate)
{
    const QString dir = platform::UserRuntimeDir();
    ASSERT_FALSE(dir.isEmpty());
    EXPECT_TRUE(QDir(dir).exists());
    // Any single one of these bits fails the check; the owner's own rights are not examined.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_FALSE(QFile::permissions(dir) & others);
}
