#include "foundation/PinYin.h"

#include "platform/GbkCodec.h"

#include <algorithm>
#include <iterator>

namespace {

struct CodeRange
{
    char letter;
    int first;
    int last;
};

// The first level of GB2312 is ordered by pinyin: each letter owns one run of codes
// (there is none for I, U and V).
constexpr CodeRange FirstLevelRanges[] = {
    {'A', 0xB0A1, 0xB0C4},
    {'B', 0xB0C5, 0xB2C0},
    {'C', 0xB2C1, 0xB4ED},
    {'D', 0xB4EE, 0xB6E9},
    {'E', 0xB6EA, 0xB7A1},
    {'F', 0xB7A2, 0xB8C0},
    {'G', 0xB8C1, 0xB9FD},
    {'H', 0xB9FE, 0xBBF6},
    {'J', 0xBBF7, 0xBFA5},
    {'K', 0xBFA6, 0xC0AB},
    {'L', 0xC0AC, 0xC2E7},
    {'M', 0xC2E8, 0xC4C2},
    {'N', 0xC4C3, 0xC5B5},
    {'O', 0xC5B6, 0xC5BD},
    {'P', 0xC5BE, 0xC6D9},
    {'Q', 0xC6DA, 0xC8BA},
    {'R', 0xC8BB, 0xC8F5},
    {'S', 0xC8F6, 0xCBF9},
    {'T', 0xCBFA, 0xCDD9},
    {'W', 0xCDDA, 0xCEF3},
    {'X', 0xCEF4, 0xD1B8},
    {'Y', 0xD1B9, 0xD4D0},
    {'Z', 0xD4D1, 0xD7F9},
};

struct CharEntry
{
    char16_t codePoint;
    char letter;
};

constexpr CharEntry CharTable[] = {
#include "foundation/PinYinTable.inc"
};

static_assert(std::size(CharTable) == 3014);

} // namespace

QChar GetPYCharW(QChar ch)
{
    const auto found = std::lower_bound(std::begin(CharTable), std::end(CharTable), ch.unicode(),
        [](const CharEntry &entry, char16_t key) { return entry.codePoint < key; });
    if (found == std::end(CharTable) || found->codePoint != ch.unicode())
        return {};
    return QChar::fromLatin1(found->letter);
}

QChar GetPYChar(QChar ch)
{
    // A character GBK cannot hold comes back as "?", which has no initial.
    const QByteArray gbk = platform::ToGbk(QString(ch));
    if (gbk.isEmpty())
        return {};
    const int code = (uchar(gbk.at(0)) << 8) | (gbk.size() > 1 ? uchar(gbk.at(1)) : 0);
    for (const CodeRange &range : FirstLevelRanges) {
        if (code >= range.first && code <= range.last)
            return QChar::fromLatin1(range.letter);
    }
    const QString back = platform::FromGbk(gbk);
    return back.size() == 1 ? GetPYCharW(back.at(0)) : QChar();
}

void GetPYStr(const QString &text, QString &initials)
{
    initials.clear();
    initials.reserve(text.size());
    for (const QChar ch : text) {
        // Halves of a character outside the Basic Plane are no GBK character: copied.
        const QChar initial = ch.isSurrogate() ? QChar() : GetPYChar(ch);
        initials.append(initial.isNull() ? ch : initial);
    }
}
