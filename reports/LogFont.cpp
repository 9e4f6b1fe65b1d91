#include "reports/LogFont.h"

#include "reports/ReportTypes.h"

#include "platform/Fonts.h"

#include <QtEndian>

#include <cstddef>
#include <cstring>
#include <type_traits>

QString LogFontW::faceName() const
{
    int n = 0;
    while (n < 32 && lfFaceName[n] != 0)
        ++n;
    return QString::fromUtf16(lfFaceName, n);
}

void LogFontW::setFaceName(const QString &name)
{
    std::memset(lfFaceName, 0, sizeof lfFaceName);
    const int n = qMin(int(name.size()), 31);
    for (int i = 0; i < n; ++i)
        lfFaceName[i] = name.at(i).unicode();
}

// On a little-endian machine the structure is the stored record byte for byte, and a template
// of thousands of cells reads its fonts as one copy each.
constexpr bool FontIsItsRecord = Q_BYTE_ORDER == Q_LITTLE_ENDIAN && sizeof(LogFontW) == LogFontW::ByteSize
    && offsetof(LogFontW, lfItalic) == 20 && offsetof(LogFontW, lfFaceName) == 28
    && std::is_trivially_copyable_v<LogFontW>;

QByteArray LogFontW::toBytes() const
{
    if constexpr (FontIsItsRecord)
        return QByteArray(reinterpret_cast<const char *>(this), ByteSize);
    QByteArray out(ByteSize, '\0');
    uchar *p = reinterpret_cast<uchar *>(out.data());
    const qint32 ints[5] = {lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight};
    for (int i = 0; i < 5; ++i)
        qToLittleEndian<qint32>(ints[i], p + 4 * i);
    const quint8 bytes[8]
        = {lfItalic, lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision, lfQuality, lfPitchAndFamily};
    std::memcpy(p + 20, bytes, 8);
    for (int i = 0; i < 32; ++i)
        qToLittleEndian<quint16>(lfFaceName[i], p + 28 + 2 * i);
    return out;
}

bool LogFontW::fromBytes(const QByteArray &bytes, LogFontW *font)
{
    if (!font || bytes.size() < ByteSize)
        return false;
    if constexpr (FontIsItsRecord) {
        std::memcpy(static_cast<void *>(font), bytes.constData(), ByteSize);
        return true;
    }
    const uchar *p = reinterpret_cast<const uchar *>(bytes.constData());
    LogFontW f;
    f.lfHeight = qFromLittleEndian<qint32>(p);
    f.lfWidth = qFromLittleEndian<qint32>(p + 4);
    f.lfEscapement = qFromLittleEndian<qint32>(p + 8);
    f.lfOrientation = qFromLittleEndian<qint32>(p + 12);
    f.lfWeight = qFromLittleEndian<qint32>(p + 16);
    f.lfItalic = p[20];
    f.lfUnderline = p[21];
    f.lfStrikeOut = p[22];
    f.lfCharSet = p[23];
    f.lfOutPrecision = p[24];
    f.lfClipPrecision = p[25];
    f.lfQuality = p[26];
    f.lfPitchAndFamily = p[27];
    for (int i = 0; i < 32; ++i)
        f.lfFaceName[i] = qFromLittleEndian<quint16>(p + 28 + 2 * i);
    *font = f;
    return true;
}

bool operator==(const LogFontW &a, const LogFontW &b)
{
    return a.toBytes() == b.toBytes();
}

const LogFontW &DefaultCellFont()
{
    // Every new cell starts with it: made once.
    static const LogFontW font = [] {
        LogFontW f;
        f.setFaceName(QStringLiteral("宋体"));
        f.lfCharSet = LogFontW::DefaultCharSet;
        f.lfHeight = -TruncPlusHalf(ReportScreenDpi * 100.0 / 720);
        return f;
    }();
    return font;
}

QString ReportFontFamily(const QString &faceName)
{
    return platform::SubstituteFamily(faceName);
}

QFont FontFromLogFont(const LogFontW &font)
{
    // Every painted cell asks for its font and nearly all cells of a page share one: handing
    // out the same font object lets the painter keep its font engine instead of looking it up.
    static_assert(sizeof(LogFontW) == LogFontW::ByteSize, "compared byte for byte");
    // The face a design name stands for follows from the name alone, so the font is the key.
    static LogFontW lastKey;
    static bool made = false;
    static QFont last;
    if (made && std::memcmp(&lastKey, &font, sizeof(LogFontW)) == 0)
        return last;
    QFont f(ReportFontFamily(font.faceName()));
    // A positive height counts the internal leading too; the pixel size is near enough.
    const int px = font.lfHeight == 0 ? 13 : qAbs(font.lfHeight);
    f.setPixelSize(qMax(1, px));
    if (font.lfWeight > 0)
        f.setWeight(QFont::Weight(qBound(1, int(font.lfWeight), 1000)));
    f.setItalic(font.lfItalic != 0);
    f.setUnderline(font.lfUnderline != 0);
    f.setStrikeOut(font.lfStrikeOut != 0);
    // Fall back to the CJK faces rather than draw boxes when a face lacks a glyph.
    f.setFamilies({f.family(), QStringLiteral("AR PL UMing CN"), QStringLiteral("WenQuanYi Micro Hei")});
    lastKey = font;
    made = true;
    last = f;
    return f;
}
