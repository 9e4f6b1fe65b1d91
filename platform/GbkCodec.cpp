#include "platform/GbkCodec.h"

#include <cerrno>
#include <iconv.h>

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

int utf8SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

// Runs the whole input through cd; onInvalid(in, left, out) handles one bad unit
// and advances the input past it.
template <typename OnInvalid> QByteArray convert(iconv_t cd, const QByteArray &input, OnInvalid onInvalid)
{
    QByteArray output;
    char *in = const_cast<char *>(input.constData());
    size_t inLeft = size_t(input.size());
    char buffer[4096];
    while (inLeft > 0) {
        char *out = buffer;
        size_t outLeft = sizeof buffer;
        const size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
        output.append(buffer, qsizetype(out - buffer));
        if (rc == size_t(-1) && errno != E2BIG)
            onInvalid(in, inLeft, output);
    }
    char *out = buffer;
    size_t outLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, &out, &outLeft);
    output.append(buffer, qsizetype(out - buffer));
    return output;
}

} // namespace

QByteArray ToGbk(const QString &text)
{
    if (text.isEmpty())
        return {};
    iconv_t cd = openConverter(true);
    if (cd == NoConverter)
        return text.toLatin1();
    const QByteArray result = convert(cd, text.toUtf8(), [](char *&in, size_t &left, QByteArray &out) {
        const size_t skip = qMin(left, size_t(utf8SequenceLength(static_cast<unsigned char>(*in))));
        in += skip;
        left -= skip;
        out.append('?');
    });
    iconv_close(cd);
    return result;
}

QString FromGbk(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    iconv_t cd = openConverter(false);
    if (cd == NoConverter)
        return QString::fromLatin1(bytes);
    const QByteArray utf8 = convert(cd, bytes, [](char *&in, size_t &left, QByteArray &out) {
        ++in;
        --left;
        out.append("\xEF\xBF\xBD");
    });
    iconv_close(cd);
    return QString::fromUtf8(utf8);
}

} // namespace platform
