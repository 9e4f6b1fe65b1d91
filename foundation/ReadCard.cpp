/*
 * Reads and writes the member card number through one card reader, whose handle sits in a static
 * shared by the routines here and stays 0 until OpenCardReader succeeds. An access runs in a fixed
 * order: the key is loaded into the reader, the card is selected, the sector is authenticated, and
 * then the block is read or written. Reading turns the block's text into a number by the ICLENGTH
 * rule, and writing refuses numbers that the rule would not give back. The masking of
 * floating-point exceptions stands apart from all this.
 */
#include "foundation/ReadCard.h"

#include "foundation/AppVar.h"
#include "foundation/Config.h"
#include "platform/CardReaderDevice.h"

#include <cfenv>

namespace {

constexpr int ReaderPort = 0;
constexpr long ReaderBaud = 115200;
constexpr int BeepDuration = 5;
constexpr int BlockChars = 32;
constexpr int KeyChars = 12;
constexpr int SectorCount = 16;
constexpr int BlockCount = 64;

long &handle()
{
    static long h = 0;
    return h;
}

platform::CardReaderDevice &cardReader()
{
    return platform::CardReader();
}

bool isHexText(const QString &text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f')))
            return false;
    }
    return true;
}

bool isAscii(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() > 0x7F)
            return false;
    }
    return true;
}

QString option(const char *name)
{
    return AccOpt ? AccOpt->GetString(QLatin1String(name)) : QString();
}

// ICLENGTH as a length: negative or unreadable values mean no fixed length.
int cardNoLength()
{
    const int length = AccOpt ? AccOpt->GetInteger(QStringLiteral("ICLENGTH")) : 0;
    return qMax(length, 0);
}

QString cardKey()
{
    const QString optionKey = option("ICPass");
    if (!optionKey.isEmpty())
        return optionKey;
    // Config.ini holding the factory key, or an empty "ICPass=", counts as not set.
    const QString configKey
        = ReadIniStr(ConfigFileName, QStringLiteral("Login"), QStringLiteral("ICPass"), ConfigDefault::ICPass);
    return configKey.isEmpty() ? QString(ConfigDefault::ICPass) : configKey;
}

// Runs before rf_init at each open, so the library name is read afresh from Config.ini every time.
void useConfiguredLibrary()
{
    platform::CardReaderLibrary().setLibraryName(ReadIniStr(ConfigFileName, QStringLiteral("Devices"),
        QStringLiteral("CardReaderLib"), platform::LibraryCardReader::defaultLibraryName()));
}

// Selects the card in the field and opens the sector with the key loaded for it.
bool openSector(int sector)
{
    quint32 serial = 0;
    // The order matters: authentication is tried only once rf_card has selected a card, and it
    // relies on the key that LoadCardKey put into the reader for this sector.
    return cardReader().rf_card(handle(), 1, serial) == 0 && cardReader().rf_authentication(handle(), 0, sector) == 0;
}

// The block is counted over the whole card, not within its sector: with four blocks to a sector,
// block 62 lies in sector 62 / 4 = 15. Choosing a matching pair is up to the caller.
bool validBlock(int sector, int block)
{
    return sector >= 0 && sector < SectorCount && block >= 0 && block < BlockCount;
}

// Why cardNo cannot be written with the fixed length; empty when it can.
QString cardNoProblem(const QString &cardNo, int length)
{
    if (cardNo.isEmpty())
        return QStringLiteral("卡号不能为空！");
    if (!isHexText(cardNo))
        return QStringLiteral("IC卡号只能由数字0-9和字母A-F组成！");
    if (length > 0 && cardNo.size() > length)
        return QStringLiteral("卡号长度不能超过IC卡固定长度%1位！").arg(length);
    // ReadICCardNo strips leading zeros when there is no fixed length, so "0012" would read back
    // as "12".
    if (length == 0 && cardNo.startsWith(QLatin1Char('0')))
        return QStringLiteral("未设置IC卡固定长度时，卡号不能以0开头！");
    // The padded width has to fit the block as well: with ICLENGTH 40 a five-digit number would
    // grow to 40 characters, more than the 32 available.
    if (qMax(int(cardNo.size()), length) > BlockChars)
        return QStringLiteral("卡号长度不能超过%1位！").arg(BlockChars);
    return {};
}

bool failCardAccess(QString *errorText, const QString &text)
{
    if (errorText)
        *errorText = text;
    return false;
}

} // namespace

void MaskFloatingPointExceptions()
{
    // glibc's fedisableexcept covers invalid, division by zero, overflow, underflow and
    // inexact; x86 also has the denormal-operand exception, masked in the control words.
    fedisableexcept(FE_ALL_EXCEPT);
#if defined(__x86_64__) || defined(__i386__)
    // The low six bits of the x87 control word are the exception masks. Reading the word first and
    // only adding bits keeps the precision and rounding settings.
    unsigned short x87 = 0;
    __asm__ volatile("fnstcw %0" : "=m"(x87));
    x87 |= 0x3F;
    __asm__ volatile("fldcw %0" : : "m"(x87));
    // SSE arithmetic has a control register of its own, with the six masks in bits 7 to 12
    // (0x1F80), so masking the x87 unit alone would not cover it.
    unsigned int mxcsr = 0;
    __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
    mxcsr |= 0x1F80;
    __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
#endif
}

long CardReaderHandle()
{
    return handle();
}

bool OpenCardReader()
{
    // Opening twice would otherwise keep the first port busy until the process ends.
    CloseCardReader();
    useConfiguredLibrary();
    const long opened = cardReader().rf_init(ReaderPort, ReaderBaud);
    QByteArray status;
    // The new handle stays in a local until the reader has answered, so the shared handle never
    // names a reader that failed its status check; such a one is released below.
    if (opened > 0 && cardReader().rf_get_status(opened, status) == 0) {
        handle() = opened;
        return true;
    }
    if (opened > 0)
        cardReader().rf_exit(opened);
    handle() = 0;
    return false;
}

void CloseCardReader()
{
    if (handle() != 0)
        cardReader().rf_exit(handle());
    // Back to 0, so that a second close does not release the same handle again.
    handle() = 0;
}

bool LoadCardKey(int sector, const QString &keyHex)
{
    // isHexText accepts an empty text, so it is the length test that refuses a missing key.
    if (sector < 0 || sector >= SectorCount || keyHex.size() != KeyChars || !isHexText(keyHex))
        return false;
    return cardReader().rf_load_key_hex(handle(), 0, sector, keyHex.toLatin1()) == 0;
}

void ReadCardBlock(int sector, int block, QString &text)
{
    // Cleared first, so that every early return leaves an empty text and not the caller's old one.
    text.clear();
    if (!validBlock(sector, block) || !openSector(sector))
        return;
    QByteArray hex;
    if (cardReader().rf_read_hex(handle(), block, hex) != 0)
        return;
    text = QString::fromLatin1(hex.left(BlockChars));
}

bool WriteCardBlock(int sector, int block, const QString &data)
{
    // With ASCII only, toLatin1 gives one byte for each character and the padded block is exactly
    // 32 bytes long.
    if (!validBlock(sector, block) || data.size() > BlockChars || !isAscii(data))
        return false;
    const QByteArray padded = data.rightJustified(BlockChars, QLatin1Char('0')).toLatin1();
    if (!openSector(sector) || cardReader().rf_write_hex(handle(), block, padded) != 0)
        return false;
    cardReader().rf_beep(handle(), BeepDuration);
    return true;
}

void ReadICCardNo(QString &cardNo)
{
    // A wrong key is not checked here: it makes the authentication, and so the read, fail.
    LoadCardKey(CardNoSector, cardKey());
    QString text;
    ReadCardBlock(CardNoSector, CardNoBlock, text);
    // Dashes go before the length rule is applied, so they do not count as characters of the
    // number.
    text.remove(QLatin1Char('-'));
    if (!text.isEmpty()) {
        cardReader().rf_beep(handle(), BeepDuration);
        const int length = cardNoLength();
        // For a block ending in "00012345" with zeros before it, no fixed length gives "12345" and
        // ICLENGTH 8 gives "00012345". A block of zeros only gives an empty text when no length is
        // set.
        if (length == 0) {
            qsizetype zeros = 0;
            while (zeros < text.size() && text.at(zeros) == QLatin1Char('0'))
                ++zeros;
            text.remove(0, zeros);
        } else if (text.size() < length) {
            text = text.rightJustified(length, QLatin1Char('0'));
        } else {
            text = text.right(length);
        }
    }
    cardNo = text;
}

bool WriteICCardNo(const QString &cardNo, QString *errorText)
{
    const int length = cardNoLength();
    const QString problem = cardNoProblem(cardNo, length);
    if (!problem.isEmpty())
        return failCardAccess(errorText, problem);
    if (!LoadCardKey(CardNoSector, cardKey()))
        return failCardAccess(errorText, QStringLiteral("IC卡密钥无效或读卡器未连接！"));
    // With ICLENGTH 8, "12ab" becomes "000012AB" here and WriteCardBlock pads it on to 32
    // characters. A length of 0 adds nothing at this step.
    if (!WriteCardBlock(CardNoSector, CardNoBlock, cardNo.toUpper().rightJustified(length, QLatin1Char('0'))))
        return failCardAccess(errorText, QStringLiteral("写卡失败，请确认读卡器上的卡片及其密钥！"));
    return true;
}
