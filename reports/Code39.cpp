/*
 * Turns a text into the bars and spaces of a Code 39 symbol and paints or measures them. Elements
 * does the coding, looking up each character with pattern; DrawCode and SymbolWidth both start
 * from its list, so a measured width matches what is drawn. The methods are const and keep nothing
 * between calls.
 */
#include "reports/Code39.h"

#include <QPainter>

namespace {

struct PatternEntry
{
    char character;
    const char *pattern;
};

// The Code 39 standard's patterns, bar first.
constexpr PatternEntry kPatterns[] = {
    {'0', "000110100"},
    {'1', "100100001"},
    {'2', "001100001"},
    {'3', "101100000"},
    {'4', "000110001"},
    {'5', "100110000"},
    {'6', "001110000"},
    {'7', "000100101"},
    {'8', "100100100"},
    {'9', "001100100"},
    {'A', "100001001"},
    {'B', "001001001"},
    {'C', "101001000"},
    {'D', "000011001"},
    {'E', "100011000"},
    {'F', "001011000"},
    {'G', "000001101"},
    {'H', "100001100"},
    {'I', "001001100"},
    {'J', "000011100"},
    {'K', "100000011"},
    {'L', "001000011"},
    {'M', "101000010"},
    {'N', "000010011"},
    {'O', "100010010"},
    {'P', "001010010"},
    {'Q', "000000111"},
    {'R', "100000110"},
    {'S', "001000110"},
    {'T', "000010110"},
    {'U', "110000001"},
    {'V', "011000001"},
    {'W', "111000000"},
    {'X', "010010001"},
    {'Y', "110010000"},
    {'Z', "011010000"},
    {'-', "010000101"},
    {'.', "110000100"},
    {' ', "011000100"},
    {'$', "010101000"},
    {'/', "010100010"},
    {'+', "010001010"},
    {'%', "000101010"},
    {'*', "010010100"},
};

} // namespace

TCode39::TCode39() = default;

QString TCode39::pattern(QChar c) const
{
    const QChar upper = c.toUpper();
    for (const PatternEntry &e : kPatterns) {
        if (upper == QLatin1Char(e.character))
            return QString::fromLatin1(e.pattern);
    }
    return QString();
}

bool TCode39::Elements(const QString &code, QList<Code39Element> *elements) const
{
    const QString symbol = QLatin1Char('*') + code + QLatin1Char('*');
    // Collected in a local list, so that a character without a pattern found halfway leaves the
    // caller's list as it was.
    QList<Code39Element> out;
    out.reserve(symbol.size() * 10);
    for (const QChar c : symbol) {
        const QString p = pattern(c);
        if (p.isEmpty())
            return false;
        // Ten elements: the nine of the pattern and a wide gap.
        const QString withGap = p + QLatin1Char('1');
        // Even positions are bars. The pattern ends on a bar at index 8, so the added gap at index
        // 9 is a space and the next character starts with a bar again.
        for (int i = 0; i < withGap.size(); ++i)
            out.append({i % 2 == 0, withGap.at(i) == u'1' ? m_size1 : m_size0});
    }
    // A null pointer only asks whether the text can be coded.
    if (elements)
        *elements = out;
    return true;
}

int TCode39::SymbolWidth(const QString &code) const
{
    QList<Code39Element> elements;
    if (!Elements(code, &elements))
        return -1;
    // Each pattern has three wide elements, so a character with its gap takes 6 * 1 + 3 * 2 + 2 =
    // 14 units. "A" is coded as "*A*" and gives 42; an empty code still gives 28 for the two
    // stars.
    int width = 0;
    for (const Code39Element &e : elements)
        width += e.width;
    return width;
}

bool TCode39::DrawCode(QPainter &painter, const QRect &rect, const QString &code) const
{
    QList<Code39Element> elements;
    if (!Elements(code, &elements))
        return false;
    painter.save();
    painter.setPen(Qt::NoPen);
    // The left edge moves on by each width, so the elements touch. Spaces are painted too,
    // covering what was beneath them.
    int left = rect.left();
    for (const Code39Element &e : elements) {
        painter.fillRect(QRect(left, rect.top(), e.width, rect.height()), e.bar ? Qt::black : Qt::white);
        left += e.width;
    }
    painter.restore();
    return true;
}
