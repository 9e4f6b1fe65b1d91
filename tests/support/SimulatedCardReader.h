#pragma once

#include "platform/CardReaderDevice.h"

#include <QByteArray>
#include <QStringList>

#include <array>

// A card reader with one MIFARE Classic 1K card, installed in place of the reader
// library for as long as it lives. The card has 16 sectors of 4 blocks of 16 bytes;
// each sector opens with its own key (factory key FFFFFFFFFFFF unless set). The
// reader keeps the key loaded per sector, as the real one does, and authenticates a
// sector only when that key is the card's. Every call is logged by name.
class SimulatedCardReader : public platform::CardReaderDevice
{
public:
    static constexpr long Handle = 3;
    static constexpr int Sectors = 16;
    static constexpr int Blocks = 64;

    SimulatedCardReader();
    ~SimulatedCardReader() override;

    void setReaderPresent(bool present) { m_readerPresent = present; }
    // The reader opens but does not answer the status query.
    void setReaderAnswers(bool answers) { m_readerAnswers = answers; }
    void setCardPresent(bool present) { m_cardPresent = present; }
    void setSectorKey(int sector, const QByteArray &keyHex);
    void setBlockHex(int block, const QByteArray &hex);
    QByteArray blockHex(int block) const;

    bool isOpen() const { return m_open; }
    int beepCount() const { return m_beeps; }
    int writeCount() const { return m_writes; }
    QByteArray loadedKey(int sector) const;
    // "rf_init", "rf_card", ... in call order.
    const QStringList &calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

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
    bool ready(long handle) const { return m_open && handle == Handle; }

    platform::CardReaderDevice *m_previous = nullptr;
    bool m_readerPresent = true;
    bool m_readerAnswers = true;
    bool m_cardPresent = true;
    bool m_open = false;
    bool m_selected = false;
    int m_authenticatedSector = -1;
    int m_beeps = 0;
    int m_writes = 0;
    std::array<QByteArray, Sectors> m_cardKeys;
    std::array<QByteArray, Sectors> m_loadedKeys;
    std::array<QByteArray, Blocks> m_blocks;
    QStringList m_calls;
};
