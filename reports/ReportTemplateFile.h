#pragma once

#include "reports/FieldVarItem.h"
#include "reports/ReportCell.h"
#include "reports/ReportLine.h"
#include "reports/ReportPrinter.h"
#include "reports/ReportTypes.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

// The report template file: one binary record of the page setup, the rows and cells and
// the designer's field and variable lists (little-endian; texts as an int32 byte count and
// GBK bytes, at most 5000). The designer's surface reads and writes it through TParvelReport
// (ParvelReportFile.cpp); this unit is the format alone, as plain values, so that it can be
// checked without a window.

// The version word the writer always writes; the readers accept FirstTemplateVersion and up to it.
constexpr quint16 TemplateVersion = 0xAA5D;
constexpr quint16 FirstTemplateVersion = 0xAA55;

// Version that added each field (files of older versions lack it).
namespace TemplateSince {
constexpr quint16 Orientation = 0xAA56;
constexpr quint16 BandPrintProPerty = 0xAA57;
constexpr quint16 CellValueOrText = 0xAA58;
constexpr quint16 FieldValueOrText = 0xAA59;
constexpr quint16 Capitalization = 0xAA5A;
constexpr quint16 FixRowHeight = 0xAA5B;
constexpr quint16 CellType = 0xAA5C;
constexpr quint16 Colors = 0xAA5D;
} // namespace TemplateSince

// Row index and cell index of a merge reference; negative means none.
struct TemplateCellRef
{
    qint32 Line = -1;
    qint32 Cell = -1;
    bool isNone() const { return Line < 0 || Cell < 0; }
    friend bool operator==(const TemplateCellRef &, const TemplateCellRef &) = default;
};

struct TemplateCell
{
    ReportCellFields Fields;
    // The picture of an IsBmp cell (stored as a complete BMP file image).
    QImage Picture;
    TemplateCellRef Owner;
    QList<TemplateCellRef> Owned;
};

struct TemplateLine
{
    ReportLineFields Fields;
    QList<TemplateCell> Cells;
};

struct ReportTemplate
{
    quint16 Version = TemplateVersion;
    qint32 Scale = 100;
    ReportPaper Paper;
    // Files before 0xAA56 carry no orientation: the surface keeps its own.
    bool HasOrientation = true;
    qint32 PageWidth = 0;
    qint32 PageHeight = 0;
    ReportRect MarginPixels;
    ReportRect MarginMillimetres;
    bool IsNewTable = true;
    qint32 DataLine = 57;
    quint32 SingleColor = NoFillColor;
    quint32 DoubleColor = NoFillColor;
    qint32 TablePerPage = 1;
    QList<TemplateLine> Lines;
    QList<TFieldVarItem> FieldList;
    QList<TFieldVarItem> VarList;
};

struct TemplateReadError
{
    enum Kind {
        None,
        NoVersion, // not even a version word: an empty file or stream
        BadVersion, // a version word outside 0xAA55..0xAA5D
        Damaged, // truncated, or a count, length, reference or picture that cannot be right
    };
    Kind kind = None;
    qint64 offset = 0;
    QString detail;
};

enum class TemplateReadScope {
    Whole,
    Rows, // the run-time report stops after the last row: no field or variable lists
};

// Reads a template. Every count and length is checked against the bytes that remain before
// anything is allocated from it; on failure *out is left as it was.
bool ReadReportTemplate(const QByteArray &bytes, ReportTemplate *out, TemplateReadError *error = nullptr,
    TemplateReadScope scope = TemplateReadScope::Whole);

// Writes t as version 0xAA5D. Fails (with the reason) for a text longer than 5000 bytes in
// GBK: older readers hold no more, so such a file could not be read back.
bool WriteReportTemplate(const ReportTemplate &t, QByteArray *out, QString *errorText = nullptr);

// A complete BMP file image of a picture; a null picture is written as one white pixel
// (the readers expect a BMP image wherever a picture cell stands).
QByteArray TemplatePictureBytes(const QImage &picture);
