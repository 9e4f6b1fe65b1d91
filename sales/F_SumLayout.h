#pragma once

#include <QDateTime>
#include <QList>
#include <QRect>
#include <QString>

// The business summary's period, query, figure grid and workbook, apart from the form.

enum class SumPeriodKind { Today, Yesterday, Week, Month, Thirty, Custom };

struct SumPeriod
{
    QDateTime begin;
    QDateTime end;
};

// The period of a button on the given day; Custom takes the two edits' values.
SumPeriod SumPeriodFor(
    SumPeriodKind kind, const QDate &today, const QDateTime &customBegin = {}, const QDateTime &customEnd = {});
// A date earlier than 120 months before today is a typing error, not a period.
bool SumDateTooOld(const QDateTime &date, const QDate &today);
QString SumTimeText(const QDateTime &dateTime); // "yyyy-MM-dd hh:mm:ss"
QString SumQuerySQL(const SumPeriod &period, const QString &shopId, const QString &employId);

// One label of the figure grid: rows of 21 pixels, six columns of 122 pixels.
struct SumCell
{
    enum Kind { Heading, Caption, Figure, Note };
    int row; // 1-based
    int column; // 1-based first column
    int span; // columns covered
    Kind kind;
    const char *text; // the caption, or the result column a figure shows
    bool money; // figures only: money or a count
};

const QList<SumCell> &SumCells();
// Where a cell's label sits inside the figure panel.
QRect SumCellGeometry(const SumCell &cell);
// A figure as its label shows it: a blank and the money or count format.
QString SumFigureText(bool money, double value);

// A label of the panel as it goes to the workbook: its sheet row and columns follow from
// its place in the panel, so the sheet has the panel's layout.
struct SumSheetCell
{
    int row; // 1-based sheet row
    int firstColumn; // 1-based
    int lastColumn;
    QString text;
    bool rightAligned;
};
SumSheetCell SumSheetCellFor(const QRect &geometry, const QString &text, bool rightAligned);

struct SumSheetHeading
{
    QString begin;
    QString end;
    QString employ;
    QString shop;
};

// Writes the summary workbook: title, period, operator and shop, then the cells. The file
// is replaced only once it is complete; false with *error when it could not be written.
bool WriteSumWorkbook(
    const QString &path, const SumSheetHeading &heading, const QList<SumSheetCell> &cells, QString *error);
