#pragma once

#include <QList>
#include <QRect>
#include <QString>

class QPainter;

// One bar or space of a Code 39 symbol, in narrow-element units of the painter.
struct Code39Element
{
    bool bar = false;
    int width = 0;
    friend bool operator==(const Code39Element &, const Code39Element &) = default;
};

// Code 39 symbols: the 43 data characters and the start/stop character "*", each
// nine elements (bar first, bars and spaces alternating), narrow 1 and wide 2,
// with a wide gap after every character. No quiet zone and no human-readable text.
class TCode39
{
public:
    TCode39();

    int narrowWidth() const { return m_size0; }
    int wideWidth() const { return m_size1; }

    // The nine-element pattern of a character ("0" narrow, "1" wide), upper-cased
    // first; empty for a character outside the table.
    QString pattern(QChar c) const;

    // The elements of "*" + code + "*"; false (and *elements untouched) when a
    // character of code has no pattern.
    bool Elements(const QString &code, QList<Code39Element> *elements) const;

    // Draws the symbol from the rectangle's left edge over its full height, black
    // on white; a long text runs past the right edge. False for a character
    // outside the table (nothing drawn).
    bool DrawCode(QPainter &painter, const QRect &rect, const QString &code) const;

    // Sum of the element widths of the symbol of code; -1 when it cannot be coded.
    int SymbolWidth(const QString &code) const;

private:
    int m_size0 = 1;
    int m_size1 = 2;
};
