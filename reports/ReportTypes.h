#pragma once

#include <QColor>
#include <QRect>
#include <QRectF>
#include <QtGlobal>

// Geometry and small value types shared by the template model, the surface and
// the template files. Report geometry is in page pixels (screen pixels at scale
// 100, 96 per inch); paper sizes are in tenths of a millimetre.

// A rectangle as the template files and the layout rules count it: right and
// bottom are the first column and row outside (unlike QRect::right()).
struct ReportRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int width() const { return Right - Left; }
    int height() const { return Bottom - Top; }
    bool isEmpty() const { return Right <= Left || Bottom <= Top; }
    QRect toQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    QRectF toQRectF() const { return QRectF(Left, Top, Right - Left, Bottom - Top); }
    // Both edges excluded on the right and bottom, as a point-in-cell test wants.
    bool contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
    bool intersects(const ReportRect &o) const
    {
        return Left < o.Right && o.Left < Right && Top < o.Bottom && o.Top < Bottom;
    }
    static ReportRect fromQRect(const QRect &r)
    {
        return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
    friend bool operator==(const ReportRect &, const ReportRect &) = default;
};

// Kind of content of a cell; the value is the byte the template files store.
enum TCellType : quint8 {
    IsBmp = 0,
    IsText = 1,
    IsBarCode = 2,
    IsMoney = 3,
    IsMoneyTitle = 4,
};

// Binding kinds of a cell (its CellPrintProperty).
namespace CellBinding {
constexpr char16_t None = 0;
constexpr char16_t Master = u'M';
constexpr char16_t Detail = u'D';
constexpr char16_t Variable = u'`';
constexpr char16_t LastPageVariable = u'^';
constexpr char16_t Formula = u'&';
} // namespace CellBinding

// Diagonal strokes of a cell (bits of its Diagonal).
namespace CellDiagonal {
constexpr quint32 TopLeftToBottomRight = 0x001;
constexpr quint32 TopLeftToRightMiddle = 0x002;
constexpr quint32 TopLeftToBottomMiddle = 0x004;
constexpr quint32 TopRightToBottomLeft = 0x100;
constexpr quint32 TopRightToLeftMiddle = 0x200;
constexpr quint32 TopRightToBottomMiddle = 0x400;
} // namespace CellDiagonal

// Colour references are 0x00BBGGRR, as the template files keep them.
constexpr quint32 NoFillColor = 0xFFFFFF;
inline QColor ColorFromRef(quint32 ref)
{
    return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}
inline quint32 ColorToRef(const QColor &c)
{
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

// Screen resolution the page pixels are counted in.
constexpr int ReportScreenDpi = 96;

// Texts of templates and page files are kept in the ANSI code page, at most this many bytes each.
constexpr int ReportMaxTextBytes = 5000;

// trunc(x + 0.5): the rounding the layout rules use (towards zero after adding a half).
inline int TruncPlusHalf(double x)
{
    return int(x + 0.5);
}
