/*
 * Routes card reader calls either to a device installed by the program or to a vendor library
 * loaded at run time. CardReader picks between them on each call, so a swap takes effect at the
 * next one. rf_init is the call that loads the library and fills the table of function pointers;
 * the other operations use that table only while the library is loaded, and otherwise answer -1.
 * The library, the table and the installed device live in one state shared by the whole process.
 */
#include "platform/CardReaderDevice.h"

#include "platform/VendorLibrary.h"

namespace platform {

namespace {

// The signatures must match the library's C functions exactly: the pointers are filled through
// void** casts, so the compiler cannot notice a mismatch.
struct CardReaderEntryPoints
{
    long (*init)(int, long) = nullptr;
    int (*getStatus)(long, char *) = nullptr;
    int (*loadKeyHex)(long, int, int, const char *) = nullptr;
    int (*card)(long, int, unsigned int *) = nullptr;
    int (*authentication)(long, int, int) = nullptr;
    int (*readHex)(long, int, char *) = nullptr;
    int (*writeHex)(long, int, const char *) = nullptr;
    int (*beep)(long, int) = nullptr;
    int (*exit)(long) = nullptr;
};

struct CardReaderLibraryState
{
    VendorLibrary library;
    CardReaderEntryPoints api;
    // Not owned; null means that calls go to the library reader.
    CardReaderDevice *installed = nullptr;
};

CardReaderLibraryState &cardReaderState()
{
    // Built on first use, so it is ready even when another file's static initialisation calls in
    // early.
    static CardReaderLibraryState s;
    return s;
}

// Each entry pairs an exported name with the address of the pointer to fill. A name set beside the
// wrong pointer would compile and then call the wrong function.
bool loadCardReaderLibrary(const QString &name)
{
    CardReaderEntryPoints &api = cardReaderState().api;
    return cardReaderState().library.load(name,
        {
            {"rf_init", reinterpret_cast<void **>(&api.init)},
            {"rf_get_status", reinterpret_cast<void **>(&api.getStatus)},
            {"rf_load_key_hex", reinterpret_cast<void **>(&api.loadKeyHex)},
            {"rf_card", reinterpret_cast<void **>(&api.card)},
            {"rf_authentication", reinterpret_cast<void **>(&api.authentication)},
            {"rf_read_hex", reinterpret_cast<void **>(&api.readHex)},
            {"rf_write_hex", reinterpret_cast<void **>(&api.writeHex)},
            {"rf_beep", reinterpret_cast<void **>(&api.beep)},
            {"rf_exit", reinterpret_cast<void **>(&api.exit)},
        });
}

// The table is handed out only while the library is loaded, because after an unload its pointers
// would lead into code that is gone.
const CardReaderEntryPoints *loadedCardReader()
{
    return cardReaderState().library.isLoaded() ? &cardReaderState().api : nullptr;
}

// Not 0, so callers that test for 0 take a missing library as an ordinary failure.
constexpr int NoLibrary = -1;

// Output buffers are larger than anything the reader writes and always end in NUL,
// so a library that fills them to the end cannot make us read past them.
QByteArray textOf(const char *buffer, int size)
{
    // The search for the NUL stops at size - 1, so a 64-byte buffer yields at most 63 characters
    // even when no terminator is found.
    return QByteArray(buffer, int(qstrnlen(buffer, size - 1)));
}

} // namespace

CardReaderDevice &CardReader()
{
    CardReaderDevice *installed = cardReaderState().installed;
    return installed ? *installed : CardReaderLibrary();
}

// The earlier device is returned so that a temporary replacement can be undone by passing it back
// in.
CardReaderDevice *SetCardReaderDevice(CardReaderDevice *device)
{
    CardReaderDevice *previous = cardReaderState().installed;
    cardReaderState().installed = device;
    return previous;
}

LibraryCardReader &CardReaderLibrary()
{
    static LibraryCardReader reader;
    return reader;
}

void LibraryCardReader::setLibraryName(const QString &name)
{
    // Setting the same name again must not unload the library, which may be in use through an open
    // handle.
    if (name == m_name)
        return;
    m_name = name;
    // Nothing is loaded in its place yet: until the next rf_init the other operations answer -1.
    cardReaderState().library.unload();
}

QString LibraryCardReader::errorString() const
{
    return cardReaderState().library.errorString();
}

long LibraryCardReader::rf_init(int port, long baud)
{
    // 0 is no valid handle, so a failed load looks to the caller like a reader that did not open;
    // errorString tells the reason.
    if (!loadCardReaderLibrary(m_name))
        return 0;
    return cardReaderState().api.init(port, baud);
}

int LibraryCardReader::rf_get_status(long handle, QByteArray &status)
{
    // Cleared before the library check, so a caller never reads the text of an earlier call as
    // this one's. After the call the text is filled in whatever the result, which still has to be
    // checked.
    status.clear();
    const CardReaderEntryPoints *api = loadedCardReader();
    if (!api)
        return NoLibrary;
    char buffer[256] = {};
    const int result = api->getStatus(handle, buffer);
    status = textOf(buffer, sizeof buffer);
    return result;
}

int LibraryCardReader::rf_load_key_hex(long handle, int mode, int sector, const QByteArray &keyHex)
{
    const CardReaderEntryPoints *api = loadedCardReader();
    return api ? api->loadKeyHex(handle, mode, sector, keyHex.constData()) : NoLibrary;
}

int LibraryCardReader::rf_card(long handle, int mode, quint32 &serialNumber)
{
    serialNumber = 0;
    const CardReaderEntryPoints *api = loadedCardReader();
    if (!api)
        return NoLibrary;
    // A local of the exact C type is passed to the library, and its value is copied out even when
    // the call reports failure.
    unsigned int serial = 0;
    const int result = api->card(handle, mode, &serial);
    serialNumber = serial;
    return result;
}

int LibraryCardReader::rf_authentication(long handle, int mode, int sector)
{
    const CardReaderEntryPoints *api = loadedCardReader();
    return api ? api->authentication(handle, mode, sector) : NoLibrary;
}

int LibraryCardReader::rf_read_hex(long handle, int block, QByteArray &hex)
{
    hex.clear();
    const CardReaderEntryPoints *api = loadedCardReader();
    if (!api)
        return NoLibrary;
    // A block is 32 hexadecimal characters, so 64 bytes leave room for it and its terminator.
    char buffer[64] = {};
    const int result = api->readHex(handle, block, buffer);
    hex = textOf(buffer, sizeof buffer);
    return result;
}

int LibraryCardReader::rf_write_hex(long handle, int block, const QByteArray &hex)
{
    const CardReaderEntryPoints *api = loadedCardReader();
    return api ? api->writeHex(handle, block, hex.constData()) : NoLibrary;
}

int LibraryCardReader::rf_beep(long handle, int duration)
{
    const CardReaderEntryPoints *api = loadedCardReader();
    return api ? api->beep(handle, duration) : NoLibrary;
}

// Closes the handle but keeps the library loaded, so a later rf_init can open the reader again.
int LibraryCardReader::rf_exit(long handle)
{
    const CardReaderEntryPoints *api = loadedCardReader();
    return api ? api->exit(handle) : NoLibrary;
}

} // namespace platform
