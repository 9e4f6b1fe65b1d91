#pragma once

#include "platform/IdCardDevice.h"

#include <QByteArray>
#include <QString>

// The text fields of a resident ID card as the reader writes them to wz.txt.
struct IdCardFields
{
    QString name;
    QString sex;
    QString nation;
    QString birthday;
    QString address;
    QString idNumber;
    QString office;
    QString validFrom;
    QString validTo;

    // The 256 bytes of wz.txt: every field UTF-16LE, blank-padded (or cut) to its
    // fixed number of characters, then 36 bytes that nobody reads.
    QByteArray toWzFile() const;
};

// An ID-card reader installed in place of the reader library for as long as it lives.
// Read_Content writes the configured wz.txt bytes into the current folder, as the
// vendor library does, and remembers the folder.
class SimulatedIdCardReader : public platform::IdCardDevice
{
public:
    SimulatedIdCardReader();
    ~SimulatedIdCardReader() override;

    void setReaderPresent(bool present) { m_readerPresent = present; }
    void setCardPresent(bool present) { m_cardPresent = present; }
    // The bytes Read_Content writes as wz.txt (any size, to test malformed files).
    void setWzFile(const QByteArray &bytes) { m_wzFile = bytes; }
    // Read_Content fails this many times before it reads; -1 makes it never read.
    void setFailedReads(int count) { m_failedReads = count; }

    bool isOpen() const { return m_open; }
    int readCalls() const { return m_readCalls; }
    int closeCalls() const { return m_closeCalls; }
    // The folder in which the last successful Read_Content wrote wz.txt.
    QString writtenInFolder() const { return m_writtenIn; }

    int InitCommExt() override;
    int Authenticate() override;
    int Read_Content(int active) override;
    int CloseComm() override;

private:
    platform::IdCardDevice *m_previous = nullptr;
    bool m_readerPresent = true;
    bool m_cardPresent = true;
    bool m_open = false;
    int m_failedReads = 0;
    int m_readCalls = 0;
    int m_closeCalls = 0;
    QByteArray m_wzFile;
    QString m_writtenIn;
};
