#pragma once

#include "reports/ReportTypes.h"

#include <QList>
#include <QString>

class TReportCell;
class TParvelReport;

// The stored values of a row, named as its properties (the template files use them).
struct ReportLineFields
{
    QString BandProPerty;
    QString BandPrintProPerty;
    int Index = 0;
    bool FixRowHeight = false;
    int MinHeight = 0;
    int DragHeight = 0;
    int LineTop = 0;
    ReportRect PrevLineRect;
};

// One row of a report template: its cells left to right (owned), its band kind
// and its height and top.
class TReportLine
{
public:
    TReportLine();
    ~TReportLine();
    TReportLine(const TReportLine &) = delete;
    TReportLine &operator=(const TReportLine &) = delete;

    // Stored values as a whole; LoadFields assigns them as they stand.
    ReportLineFields Fields() const;
    void LoadFields(const ReportLineFields &fields);

    TParvelReport *ParvelReport() const { return m_parvelReport; }
    void setParvelReport(TParvelReport *report) { m_parvelReport = report; }

    // The row's cells, owned by the row. Cells put in here need this row as their
    // OwnerLine (appendCell and insertCell see to it).
    QList<TReportCell *> &Cells() { return m_cells; }
    const QList<TReportCell *> &Cells() const { return m_cells; }
    void appendCell(TReportCell *cell);
    void insertCell(int index, TReportCell *cell);
    // Takes a cell out of the row without freeing it; nullptr for a bad index.
    TReportCell *takeCell(int index);

    int Index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    QString BandProPerty() const { return m_bandProPerty; }
    // A different value marks the surface edited.
    void setBandProPerty(const QString &value);
    QString BandPrintProPerty() const { return m_bandPrintProPerty; }
    void setBandPrintProPerty(const QString &value);
    bool FixRowHeight() const { return m_fixRowHeight; }
    void setFixRowHeight(bool value) { m_fixRowHeight = value; }
    int MinHeight() const { return m_minHeight; }
    int DragHeight() const { return m_dragHeight; }
    // The larger of the dragged height and the tallest cell; writing sets the dragged height.
    int LineHeight() const { return qMax(m_dragHeight, m_minHeight); }
    void setLineHeight(int height) { m_dragHeight = height; }
    int LineTop() const { return m_lineTop; }
    // A changed top recomputes the rectangles of the row's cells.
    void setLineTop(int top);
    ReportRect PrevLineRect() const { return m_lineRect; }
    // Renumbers the cells, recomputes their rectangles and returns the row's rectangle.
    ReportRect LineRect();
    // setLineTop and then LineRect, with the cells' rectangles computed once.
    ReportRect PlaceAt(int top)
    {
        m_lineTop = top;
        return LineRect();
    }

    void CalcLineHeight();
    void CreateLine(int LineLeft, int CellNumber, int PageWidth);
    void CopyLine(const TReportLine *line, bool bInsert);

private:
    TParvelReport *m_parvelReport = nullptr;
    QList<TReportCell *> m_cells;
    int m_index = 0;
    QString m_bandProPerty;
    QString m_bandPrintProPerty;
    bool m_fixRowHeight = false;
    int m_minHeight = 0;
    int m_dragHeight = 0;
    int m_lineTop = 0;
    ReportRect m_lineRect;
};
