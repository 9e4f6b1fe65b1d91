#include "platform/GbkCodec.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <iconv.h>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

namespace {

const iconv_t NoConverter = reinterpret_cast<iconv_t>(-1);

// glibc names code page 936 "CP936"; "GBK" is the same table on other iconv builds.
iconv_t openConverter(bool toGbk)
{
    for (const char *gbkName : {"CP936", "GBK"}) {
        iconv_t cd = toGbk ? iconv_open(gbkName, "UTF-8") : iconv_open("UTF-8", gbkName);
        if (cd != NoConverter)
            return cd;
    }
    return NoConverter;
}

// Converts one unit (a GBK byte or pair, or one character's UTF-8) alone; false unless iconv
// takes all of it in one piece.
bool convertUnit(iconv_t cd, const char *unit, size_t size, QByteArray *result)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char *in = const_cast<char *>(unit);
    size_t inLeft = size;
    char buffer[16];
    char *out = buffer;
    size_t outLeft = sizeof buffer;
    if (iconv(cd, &in, &inLeft, &out, &outLeft) == size_t(-1) || inLeft != 0)
        return false;
    *result = QByteArray(buffer, qsizetype(out - buffer));
    return true;
}

constexpr char32_t NoCharacter = 0xFFFFFFFF;
constexpr quint16 NoCode = 0xFFFF; // 0xFF never leads a GBK pair
using Row = std::array<char32_t, 256>;
using Page = std::array<quint16, 256>;

// The code page as lookup tables. Converting text unit by unit through iconv costs an open and
// a call per text; the tables cost one call per GBK unit or character, once per process, and a
// part is only filled when a text first needs it. Every entry comes from the system's own
// conversion, so the result is the same byte for byte.
class GbkTables
{
public:
    GbkTables()
        : m_toGbk(openConverter(true))
        , m_fromGbk(openConverter(false))
    {
        if (!available())
            return;
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            m_single[b] = decodeUnit(&byte, 1);
        }
    }

    bool available() const { return m_toGbk != NoConverter && m_fromGbk != NoConverter; }

    // The character of a byte that stands alone, or NoCharacter (a lead byte or no GBK byte).
    char32_t single(uchar b) const { return m_single[b]; }

    // The character of a pair that begins with a lead byte, or NoCharacter.
    char32_t pair(uchar lead, uchar trail)
    {
        const Row *row = m_rows[lead].load(std::memory_order_acquire);
        return (row ? *row : fillRow(lead))[trail];
    }

    // The GBK code of a character of the basic plane (below 0x100 one byte, else a pair), or NoCode.
    quint16 code(char16_t c)
    {
        const Page *page = m_pages[c >> 8].load(std::memory_order_acquire);
        return (page ? *page : fillPage(c >> 8))[c & 0xFF];
    }

    // The bytes of a character beyond the basic plane, through the converter itself.
    QByteArray outsidePlane(char32_t c)
    {
        std::lock_guard<std::mutex> guard(m_fill);
        const QByteArray utf8 = QString::fromUcs4(&c, 1).toUtf8();
        QByteArray gbk;
        return convertUnit(m_toGbk, utf8.constData(), size_t(utf8.size()), &gbk) ? gbk : QByteArray("?");
    }

private:
    char32_t decodeUnit(const char *unit, size_t size)
    {
        QByteArray utf8;
        if (!convertUnit(m_fromGbk, unit, size, &utf8))
            return NoCharacter;
        const QString s = QString::fromUtf8(utf8);
        if (s.size() == 1)
            return s.at(0).unicode();
        if (s.size() == 2 && s.at(0).isHighSurrogate() && s.at(1).isLowSurrogate())
            return QChar::surrogateToUcs4(s.at(0), s.at(1));
        return NoCharacter;
    }

    const Row &fillRow(uchar lead)
    {
        std::lock_guard<std::mutex> guard(m_fill);
        if (const Row *row = m_rows[lead].load(std::memory_order_acquire))
            return *row;
        auto row = std::make_unique<Row>();
        for (int trail = 0; trail < 256; ++trail) {
            const char unit[2] = {char(lead), char(trail)};
            (*row)[trail] = m_single[lead] == NoCharacter ? decodeUnit(unit, 2) : NoCharacter;
        }
        m_rows[lead].store(row.get(), std::memory_order_release);
        m_ownedRows.push_back(std::move(row));
        return *m_ownedRows.back();
    }

    const Page &fillPage(int high)
    {
        std::lock_guard<std::mutex> guard(m_fill);
        if (const Page *page = m_pages[high].load(std::memory_order_acquire))
            return *page;
        auto page = std::make_unique<Page>();
        for (int low = 0; low < 256; ++low) {
            const char16_t c = char16_t(high << 8 | low);
            quint16 code = NoCode;
            QByteArray gbk;
            const QByteArray utf8 = QString(QChar(c)).toUtf8();
            if (!QChar::isSurrogate(c) && convertUnit(m_toGbk, utf8.constData(), size_t(utf8.size()), &gbk)) {
                if (gbk.size() == 1)
                    code = quint16(uchar(gbk[0]));
                else if (gbk.size() == 2)
                    code = quint16(uchar(gbk[0]) << 8 | uchar(gbk[1]));
            }
            (*page)[low] = code;
        }
        m_pages[high].store(page.get(), std::memory_order_release);
        m_ownedPages.push_back(std::move(page));
        return *m_ownedPages.back();
    }

    iconv_t m_toGbk;
    iconv_t m_fromGbk;
    Row m_single {};
    std::array<std::atomic<const Row *>, 256> m_rows {};
    std::array<std::atomic<const Page *>, 256> m_pages {};
    std::mutex m_fill;
    std::vector<std::unique_ptr<Row>> m_ownedRows;
    std::vector<std::unique_ptr<Page>> m_ownedPages;
};

Q_ALWAYS_INLINE GbkTables &tables()
{
    static GbkTables t;
    return t;
}

void appendCharacter(char16_t *&out, char32_t c)
{
    if (QChar::requiresSurrogates(c)) {
        *out++ = QChar::highSurrogate(c);
        *out++ = QChar::lowSurrogate(c);
    } else {
        *out++ = char16_t(c);
    }
}

// GBK keeps the ASCII bytes as they are: a text of ASCII alone (most log lines and
// settings) needs no table, and the tables are not built for it.
bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

bool isAscii(const char *bytes, qsizetype size)
{
    return std::all_of(bytes, bytes + size, [](char b) { return uchar(b) < 0x80; });
}

} // namespace

QByteArray ToGbk(const QString &text)
{
    if (text.isEmpty())
        return {};
    if (isAscii(text))
        return text.toLatin1();
    GbkTables &t = tables();
    if (!t.available())
        return text.toLatin1();
    QByteArray result(text.size() * 2, Qt::Uninitialized);
    char *out = result.data();
    const char16_t *in = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *end = in + text.size();
    while (in < end) {
        const char16_t c = *in++;
        if (QChar::isSurrogate(c)) {
            // Beyond the basic plane the code page has no character, but the system's
            // conversion drops some (language tags) instead of giving "?": ask it, rarely.
            if (QChar::isHighSurrogate(c) && in < end && QChar::isLowSurrogate(*in)) {
                // The pair's four bytes of room hold what one character gives.
                const QByteArray gbk = t.outsidePlane(QChar::surrogateToUcs4(c, *in++)).left(4);
                out = std::copy(gbk.cbegin(), gbk.cend(), out);
                continue;
            }
            *out++ = '?';
            continue;
        }
        const quint16 code = t.code(c);
        if (code == NoCode) {
            *out++ = '?';
        } else if (code < 0x100) {
            *out++ = char(code);
        } else {
            *out++ = char(code >> 8);
            *out++ = char(code & 0xFF);
        }
    }
    result.truncate(out - result.constData());
    return result;
}

QString FromGbk(const char *bytes, qsizetype size)
{
    if (size <= 0)
        return {};
    if (isAscii(bytes, size))
        return QString::fromLatin1(bytes, size);
    GbkTables &t = tables();
    if (!t.available())
        return QString::fromLatin1(bytes, size);
    // Every byte gives at most one character, and a character at most two UTF-16 units.
    QString result(size * 2, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(result.data());
    const uchar *in = reinterpret_cast<const uchar *>(bytes);
    const uchar *end = in + size;
    while (in < end) {
        const uchar b = *in;
        if (b < 0x80) {
            *out++ = char16_t(b);
            ++in;
            continue;
        }
        char32_t c = t.single(b);
        if (c != NoCharacter) {
            appendCharacter(out, c);
            ++in;
        } else if (in + 1 < end && (c = t.pair(b, in[1])) != NoCharacter) {
            appendCharacter(out, c);
            in += 2;
        } else {
            *out++ = u'\uFFFD';
            ++in;
        }
    }
    result.truncate(out - reinterpret_cast<const char16_t *>(result.constData()));
    return result;
}

QString FromGbk(const QByteArray &bytes)
{
    return FromGbk(bytes.constData(), bytes.size());
}

} // namespace platform
