/*
 * Percent-encodes text or raw bytes for URLs, with one escaping routine behind all variants. The
 * text variants work on UTF-8, while the byte variant leaves the choice of character set to its
 * caller.
 */
#include "foundation/UrlEncode.h"

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

bool isPlainByte(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_';
}

// Takes an unsigned byte because shifting a negative char would give a negative index. 0xE4 has
// the halves 14 and 4 and becomes "%E4".
void appendEscaped(QByteArray &out, uchar byte)
{
    out.append('%');
    out.append(HexDigits[byte >> 4]);
    out.append(HexDigits[byte & 0x0F]);
}

} // namespace

QString UrlEncodeText(const QString &text)
{
    QByteArray out;
    const QByteArray utf8 = text.toUtf8();
    // Three output bytes per input byte is the worst case.
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        if (isPlainByte(c) || c == '~')
            out.append(c);
        else
            appendEscaped(out, uchar(c));
    }
    return QString::fromLatin1(out);
}

void EncodeWideChars(const QString &text, QString &result)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch.unicode() <= 0xFF) {
            out.append(ch);
        } else if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            // Both halves of a surrogate pair are encoded together, since one half alone has no
            // UTF-8 form.
            out.append(UrlEncodeText(text.mid(i, 2)));
            ++i;
        } else {
            out.append(UrlEncodeText(QString(ch)));
        }
    }
    // Assigned at the end, so text and result may be the same object.
    result = out;
}

void UrlEncodeBytes(const QByteArray &data, bool spaceAsPlus, QByteArray &result)
{
    QByteArray out;
    out.reserve(data.size() * 3);
    for (const char c : data) {
        if (isPlainByte(c))
            out.append(c);
        else if (c == ' ')
            out.append(spaceAsPlus ? QByteArray("+") : QByteArray("%20"));
        else
            appendEscaped(out, uchar(c));
    }
    result = out;
}
