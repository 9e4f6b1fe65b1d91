#pragma once

#include <QByteArray>
#include <QFont>
#include <QString>
#include <QtGlobal>

// The font of a cell, laid out field by field as the template files store it
// (92 bytes, little-endian, face name in UTF-16). Heights are in page pixels:
// a negative lfHeight is the character height, as the design's -13 for 10 points.
struct LogFontW
{
    qint32 lfHeight = 0;
    qint32 lfWidth = 0;
    qint32 lfEscapement = 0;
    qint32 lfOrientation = 0;
    qint32 lfWeight = 0;
    quint8 lfItalic = 0;
    quint8 lfUnderline = 0;
    quint8 lfStrikeOut = 0;
    quint8 lfCharSet = 0;
    quint8 lfOutPrecision = 0;
    quint8 lfClipPrecision = 0;
    quint8 lfQuality = 0;
    quint8 lfPitchAndFamily = 0;
    char16_t lfFaceName[32] = {};

    static constexpr int ByteSize = 92;
    static constexpr quint8 DefaultCharSet = 1;
    static constexpr quint8 AnsiCharSet = 0;

    QString faceName() const;
    // Stores at most 31 UTF-16 units; the rest of the field is zero.
    void setFaceName(const QString &name);

    QByteArray toBytes() const;
    // Needs ByteSize bytes; returns false (leaving *font as it was) for fewer.
    static bool fromBytes(const QByteArray &bytes, LogFontW *font);

    friend bool operator==(const LogFontW &a, const LogFontW &b);
};

// A new cell's font: "宋体", 10 points at 96 dots per inch (lfHeight -13).
const LogFontW &DefaultCellFont();

// The Qt font for painting and measuring: the face name goes through the report
// font table, the size is a pixel size so that it scales with the page mapping.
QFont FontFromLogFont(const LogFontW &font);

// The installed face that stands for a design face name ("宋体", "微软雅黑" ...),
// from the platform's font table; other names are returned as they are.
QString ReportFontFamily(const QString &faceName);
