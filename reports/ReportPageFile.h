#pragma once

#include "reports/ReportTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>

class TReportLine;

// The page file of a laid-out page: the page's final texts and geometry, without bands,
// bindings, formats, paper or colours (little-endian, version word 0xAA5C). The layout writes
// each page to one, printing, the preview and the exports read them back one at a time.

constexpr quint16 PageFileVersion = 0xAA5C;

// What a page file stores beside its lines.
struct ReportPageHeader
{
    qint32 Width = 0;
    qint32 Height = 0;
    ReportRect MarginPixels;
    ReportRect MarginMillimetres;
    bool NewTable = false;
    qint32 DataLine = 0;
    qint32 TablePerPage = 1;
};

// Writes a page. Fails with the reason for a cell text over 5000 bytes in GBK (the readers
// hold no more): such a page would not read back.
bool WriteReportPageFile(
    const ReportPageHeader &header, const QList<TReportLine *> &lines, QByteArray *out, QString *errorText = nullptr);

// Reads a page: new lines (the caller owns them) with their cells, pictures and merges
// linked. Another version word, a cut-off or damaged file is refused with the reason and
// *lines is left as it was.
bool ReadReportPageFile(
    const QByteArray &bytes, ReportPageHeader *header, QList<TReportLine *> *lines, QString *errorText = nullptr);

// The refusal texts of the report component and of the design surface.
inline const QString PageFileRefused = QStringLiteral("打开Oskel报表临时文件错误!");
inline const QString SurfacePageFileRefused = QStringLiteral("打开临时文件错误!!!");
