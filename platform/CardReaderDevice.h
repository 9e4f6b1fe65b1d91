#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The contactless IC card reader (MIFARE Classic 1K cards: 16 sectors of 4 blocks,
// 16 bytes a block, each sector opened with a 6-byte key). The operations are the
// reader library's own, with its conventions: rf_init answers a handle, above 0 on
// success; every other operation answers 0 on success and anything else on failure.
class CardReaderDevice
{
public:
    virtual ~CardReaderDevice() = default;

    virtual long rf_init(int port, long baud) = 0;
    // The reader's status text in status; 0 when the reader answers.
    virtual int rf_get_status(long handle, QByteArray &status) = 0;
    // Stores the key (12 hexadecimal characters) for the sector in the reader.
    virtual int rf_load_key_hex(long handle, int mode, int sector, const QByteArray &keyHex) = 0;
    // Finds a card in the field and gives its serial number.
    virtual int rf_card(long handle, int mode, quint32 &serialNumber) = 0;
    // Opens the sector of the selected card with the key loaded for it.
    virtual int rf_authentication(long handle, int mode, int sector) = 0;
    // The block (0-63) as 32 hexadecimal characters.
    virtual int rf_read_hex(long handle, int block, QByteArray &hex) = 0;
    virtual int rf_write_hex(long handle, int block, const QByteArray &hex) = 0;
    virtual int rf_beep(long handle, int duration) = 0;
    virtual int rf_exit(long handle) = 0;
};

// The reader every caller uses: the device installed by SetCardReaderDevice, else
// the reader's shared library (see LibraryCardReader).
CardReaderDevice &CardReader();

// Puts device (not owned; it must outlive its use) in place of the shared library,
// or goes back to the library for nullptr. Answers the device installed before.
CardReaderDevice *SetCardReaderDevice(CardReaderDevice *device);

// The shared library, loaded on the first rf_init. A bare name is looked up as the
// system looks up shared libraries ("mwrf32" finds libmwrf32.so). The library must
// export these C functions:
//   long rf_init(int port, long baud);
//   int  rf_get_status(long handle, char *status);              (buffer of 256 bytes)
//   int  rf_load_key_hex(long handle, int mode, int sector, const char *key);
//   int  rf_card(long handle, int mode, unsigned int *serialNumber);
//   int  rf_authentication(long handle, int mode, int sector);
//   int  rf_read_hex(long handle, int block, char *data);        (buffer of 64 bytes)
//   int  rf_write_hex(long handle, int block, const char *data);
//   int  rf_beep(long handle, int duration);
//   int  rf_exit(long handle);
// Texts are NUL-terminated ASCII. Without the library (or with one lacking an entry
// point) there is no reader: rf_init answers 0 and every other call -1.
class LibraryCardReader : public CardReaderDevice
{
public:
    static QString defaultLibraryName() { return QStringLiteral("mwrf32"); }

    // The library the next rf_init loads; a different name unloads the current one.
    void setLibraryName(const QString &name);
    QString libraryName() const { return m_name; }
    // Why the last rf_init found no library; empty when it did.
    QString errorString() const;

    long rf_init(int port, long baud) override;
    int rf_get_status(long handle, QByteArray &status) override;
    int rf_load_key_hex(long handle, int mode, int sector, const QByteArray &keyHex) override;
    int rf_card(long handle, int mode, quint32 &serialNumber) override;
    int rf_authentication(long handle, int mode, int sector) override;
    int rf_read_hex(long handle, int block, QByteArray &hex) override;
    int rf_write_hex(long handle, int block, const QByteArray &hex) override;
    int rf_beep(long handle, int duration) override;
    int rf_exit(long handle) override;

private:
    QString m_name = defaultLibraryName();
};

// The process's library reader (the one CardReader() answers when nothing is installed).
LibraryCardReader &CardReaderLibrary();

} // namespace platform
