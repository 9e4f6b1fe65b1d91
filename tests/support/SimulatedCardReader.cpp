/*
 * Plays a card reader and its card in memory behind the platform::CardReaderDevice interface. The
 * calls build on each other: rf_init opens the reader, rf_load_key_hex stores a key in it, rf_card
 * selects the card, rf_authentication compares the stored key with the card's, and only then do
 * reads and writes reach the blocks of that one sector. The setters change the simulated hardware
 * directly, without these steps. Apart from rf_init, the rf_ calls return 0 for success and Failed
 * otherwise.
 */
#include "tests/support/SimulatedCardReader.h"

namespace {

constexpr int Failed = 1;

bool isHex(const QByteArray &text, int length)
{
    if (text.size() != length)
        return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

} // namespace

SimulatedCardReader::SimulatedCardReader()
{
    m_cardKeys.fill(QByteArray("FFFFFFFFFFFF"));
    m_blocks.fill(QByteArray(16, '\0'));
    // The device installed before is kept and put back by the destructor, so nested instances have
    // to be destroyed in reverse order of creation.
    m_previous = platform::SetCardReaderDevice(this);
}

SimulatedCardReader::~SimulatedCardReader()
{
    platform::SetCardReaderDevice(m_previous);
}

// Upper case here and in rf_load_key_hex makes the comparison in rf_authentication independent of
// the case of the hex digits.
void SimulatedCardReader::setSectorKey(int sector, const QByteArray &keyHex)
{
    if (sector >= 0 && sector < Sectors)
        m_cardKeys[sector] = keyHex.toUpper();
}

// A bad block number or text that is not 32 hex digits (16 bytes) is ignored and the old contents
// stay. Unlike rf_write_hex, this needs no authentication and does not count as a write.
void SimulatedCardReader::setBlockHex(int block, const QByteArray &hex)
{
    if (block >= 0 && block < Blocks && isHex(hex, 32))
        m_blocks[block] = QByteArray::fromHex(hex);
}

QByteArray SimulatedCardReader::blockHex(int block) const
{
    return block >= 0 && block < Blocks ? m_blocks[block].toHex().toUpper() : QByteArray();
}

QByteArray SimulatedCardReader::loadedKey(int sector) const
{
    return sector >= 0 && sector < Sectors ? m_loadedKeys[sector] : QByteArray();
}

long SimulatedCardReader::rf_init(int port, long baud)
{
    // Each rf_ call is logged before its checks, so refused calls show up in calls() too.
    m_calls << QStringLiteral("rf_init");
    // Here 0 means failure, because success returns the handle.
    if (!m_readerPresent || port != 0 || baud != 115200)
        return 0;
    m_open = true;
    return Handle;
}

int SimulatedCardReader::rf_get_status(long handle, QByteArray &status)
{
    m_calls << QStringLiteral("rf_get_status");
    status.clear();
    if (!ready(handle) || !m_readerAnswers)
        return Failed;
    status = "SIM-M1 1.0";
    return 0;
}

int SimulatedCardReader::rf_load_key_hex(long handle, int mode, int sector, const QByteArray &keyHex)
{
    m_calls << QStringLiteral("rf_load_key_hex");
    if (!ready(handle) || mode != 0 || sector < 0 || sector >= Sectors || !isHex(keyHex, 12))
        return Failed;
    m_loadedKeys[sector] = keyHex.toUpper();
    return 0;
}

int SimulatedCardReader::rf_card(long handle, int mode, quint32 &serialNumber)
{
    m_calls << QStringLiteral("rf_card");
    serialNumber = 0;
    // Selection and authentication are dropped before the checks, so even a failed rf_card ends
    // access to the sector opened before.
    m_selected = false;
    m_authenticatedSector = -1;
    if (!ready(handle) || mode != 1 || !m_cardPresent)
        return Failed;
    m_selected = true;
    serialNumber = 0x5EC0DE01u;
    return 0;
}

int SimulatedCardReader::rf_authentication(long handle, int mode, int sector)
{
    m_calls << QStringLiteral("rf_authentication");
    m_authenticatedSector = -1;
    if (!ready(handle) || !m_selected || mode != 0 || sector < 0 || sector >= Sectors)
        return Failed;
    // A sector whose key was never loaded holds an empty key, so it does not match even the
    // factory key.
    if (m_loadedKeys[sector] != m_cardKeys[sector]) {
        // A card halts after a failed authentication: it has to be selected again.
        m_selected = false;
        return Failed;
    }
    m_authenticatedSector = sector;
    return 0;
}

int SimulatedCardReader::rf_read_hex(long handle, int block, QByteArray &hex)
{
    m_calls << QStringLiteral("rf_read_hex");
    hex.clear();
    // Four blocks make a sector: block 7 gives 7 / 4 = 1, block 8 gives 2. The value -1 for "no
    // sector" matches no valid block.
    if (!ready(handle) || block < 0 || block >= Blocks || block / 4 != m_authenticatedSector)
        return Failed;
    hex = blockHex(block);
    return 0;
}

int SimulatedCardReader::rf_write_hex(long handle, int block, const QByteArray &hex)
{
    m_calls << QStringLiteral("rf_write_hex");
    if (!ready(handle) || block < 0 || block >= Blocks || block / 4 != m_authenticatedSector || !isHex(hex, 32))
        return Failed;
    // The sector keys live in m_cardKeys, apart from the blocks, so writing block 7 leaves the key
    // of sector 1 unchanged.
    m_blocks[block] = QByteArray::fromHex(hex);
    ++m_writes;
    return 0;
}

int SimulatedCardReader::rf_beep(long handle, int duration)
{
    m_calls << QStringLiteral("rf_beep");
    if (!ready(handle) || duration <= 0)
        return Failed;
    ++m_beeps;
    return 0;
}

int SimulatedCardReader::rf_exit(long handle)
{
    m_calls << QStringLiteral("rf_exit");
    if (!ready(handle))
        return Failed;
    // Loaded keys and block contents survive the exit; after a new rf_init the card must be
    // selected and authenticated again.
    m_open = false;
    m_selected = false;
    m_authenticatedSector = -1;
    return 0;
}
