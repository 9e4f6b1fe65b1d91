/*
 * Builds the contents of wz.txt from text fields and plays the ID-card reader that writes such a
 * file. InitCommExt has to succeed before Authenticate or Read_Content can, and CloseComm ends
 * that state.
 */
#include "tests/support/SimulatedIdCardReader.h"

#include <QDir>
#include <QFile>

namespace {

void appendField(QByteArray &out, const QString &value, int characters)
{
    // Each character takes two bytes, low byte first: a two-letter name in a 15-character field
    // gives 30 bytes, 13 blanks included.
    const QString text = value.left(characters).leftJustified(characters, QLatin1Char(' '));
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
}

} // namespace

QByteArray IdCardFields::toWzFile() const
{
    QByteArray out;
    appendField(out, name, 15);
    appendField(out, sex, 1);
    appendField(out, nation, 2);
    appendField(out, birthday, 8);
    appendField(out, address, 35);
    appendField(out, idNumber, 18);
    appendField(out, office, 15);
    appendField(out, validFrom, 8);
    appendField(out, validTo, 8);
    // The fields hold 110 characters, 220 bytes, so 36 zero bytes follow.
    out.append(QByteArray(256 - out.size(), '\0'));
    return out;
}

SimulatedIdCardReader::SimulatedIdCardReader()
{
    m_previous = platform::SetIdCardDevice(this);
}

SimulatedIdCardReader::~SimulatedIdCardReader()
{
    platform::SetIdCardDevice(m_previous);
}

int SimulatedIdCardReader::InitCommExt()
{
    m_open = m_readerPresent;
    return m_open ? 1 : 0;
}

int SimulatedIdCardReader::Authenticate()
{
    return m_open && m_cardPresent ? 1 : 0;
}

int SimulatedIdCardReader::Read_Content(int active)
{
    ++m_readCalls;
    if (!m_open || !m_cardPresent || active != 1)
        return 0;
    // A negative count is never decremented, so it fails every read.
    if (m_failedReads < 0)
        return 0;
    if (m_failedReads > 0) {
        --m_failedReads;
        return 0;
    }
    QFile file(QStringLiteral("wz.txt"));
    // The relative name puts the file in the process's current folder.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(m_wzFile) != m_wzFile.size())
        return -1;
    m_writtenIn = QDir::currentPath();
    return 1;
}

int SimulatedIdCardReader::CloseComm()
{
    ++m_closeCalls;
    const bool wasOpen = m_open;
    m_open = false;
    return wasOpen ? 1 : 0;
}
