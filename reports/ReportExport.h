#pragma once

#include <QByteArray>
#include <QString>

class TParvelReportStyle;

// Files made from a laid-out report: a one-sheet spreadsheet of the cell texts, an RTF
// document of the text cells, one picture per page. Each lays the report out like Print
// (or takes the pages of the report's open preview while PrintForWtReportPreview is set)
// and reads the page files back one at a time; a page file that is gone is named in a box
// "报表信息" and left out. False with the reason after a layout error or when a file cannot
// be written; the page files of their own layout are gone when they return.

// A BIFF worksheet: BOF, one LABEL (GBK text) per cell that is not merged into another, at
// its line's row and its index in the line; three empty rows after each page of a report
// of two or more pages; EOF. No code-page record: readers take the text as GBK.
bool SaveToExcelFile(TParvelReportStyle &report, const QString &FileName, QString *errorText = nullptr);

// An RTF document in GBK: one tabbed paragraph per line with the text cells (money, bar-code
// and picture cells are left out), a page break between pages.
bool SaveToWordFile(TParvelReportStyle &report, const QString &FileName, QString *errorText = nullptr);

// Each page as OutPath + page number + ".jpg" (nPicType 1) or ".Bmp" (any other), at the
// page's own size in pixels.
bool SaveToBitmap(TParvelReportStyle &report, const QString &OutPath, int nPicType, QString *errorText = nullptr);

// A text for RTF: "\", "{" and "}" escaped, each double-byte GBK character as \'hh\'hh.
QByteArray RtfEscape(const QString &text);

// a / b, 0 when b is 0.
inline int DivOrZero(int a, int b)
{
    return b == 0 ? 0 : a / b;
}

inline const QByteArray RtfHeader = QByteArrayLiteral(
    "{\\rtf1\\ansi\\deff0\\deftab720\\paperh15840\\paperw12240\\psz1\\margl567\\margr709\\margt567\\margb680{\\fonttbl{"
    "\\f0\\fnil \xcb\xce\xcc\xe5;}}");
