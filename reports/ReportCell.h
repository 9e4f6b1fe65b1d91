#pragma once

#include "reports/LogFont.h"
#include "reports/ReportTypes.h"

#include <QImage>
#include <QList>
#include <QString>

#include <vector>

class TextMeasurer;

class QPainter;
class TReportLine;
class TParvelReport;

// The stored values of a cell, named as the cell's properties. The template
// files read and write them all at once through TReportCell::Fields() and
// LoadFields(); everything else goes through the cell's properties.
struct ReportCellFields
{
    bool ValueOrText = false;
    TCellType CellType = IsText;
    char16_t CellPrintProperty = CellBinding::None;
    QString CellPrintContain;
    QString PrintFormat;
    int LeftMargin = 1; // as stored; the property always reads 1
    int CellIndex = -1;
    int CellLeft = 0;
    int CellWidth = 0;
    ReportRect CellRect;
    ReportRect TextRect;
    int DragCellHeight = 0;
    int MinCellHeight = 0;
    int RequiredCellHeight = 0;
    bool LeftLine = true;
    int LeftLineWidth = 1;
    bool TopLine = true;
    int TopLineWidth = 1;
    bool RightLine = true;
    int RightLineWidth = 1;
    bool BottomLine = true;
    int BottomLineWidth = 1;
    quint32 Diagonal = 0;
    quint32 TextColor = 0;
    quint32 BkColor = NoFillColor;
    int HorzAlign = 0;
    int VertAlign = 1;
    QString CellText;
    LogFontW LogFont = DefaultCellFont();
    bool Capitalization = false;
    int BarCodeStep = 0;
};

// What a cell's content paints as (see TReportCell::ContentPlan).
struct CellContentPlan
{
    enum Kind { Nothing, Text, BarCode, MoneyGrid, MoneyTitle, Picture };
    Kind kind = Nothing;
    // Text: the text drawn and whether it goes into the widened rectangle of a
    // refused bar code. BarCode: the symbol's text. MoneyGrid: the digit string.
    QString text;
    bool widened = false;
};

// A border line of a cell in the print look: black, of its pen width, along a row (y = at,
// x from .. to) or a column (x = at, y from .. to), in page pixels.
struct CellBorderLine
{
    int width;
    bool horizontal;
    int at;
    int from;
    int to;
};

// One cell of a report template: geometry, borders, colours, font, text and an
// optional binding. It measures its height from its text and paints itself.
class TReportCell
{
public:
    TReportCell();
    // A cell of these stored values, as LoadFields leaves it.
    explicit TReportCell(ReportCellFields &&fields);
    ~TReportCell();
    TReportCell(const TReportCell &) = delete;
    TReportCell &operator=(const TReportCell &) = delete;

    // Stored values as a whole, for the template files. LoadFields assigns them
    // as they stand: no remeasuring, nothing marked edited.
    const ReportCellFields &Fields() const { return m_f; }
    void LoadFields(const ReportCellFields &fields);
    void LoadFields(ReportCellFields &&fields);

    bool ValueOrText() const { return m_f.ValueOrText; }
    void setValueOrText(bool value) { m_f.ValueOrText = value; }
    TCellType CellType() const { return m_f.CellType; }
    // Making a cell a picture cell gives it an empty picture when it has none.
    void setCellType(TCellType type);
    char16_t CellPrintProperty() const { return m_f.CellPrintProperty; }
    void setCellPrintProperty(char16_t value) { m_f.CellPrintProperty = value; }
    QString CellPrintContain() const { return m_f.CellPrintContain; }
    void setCellPrintContain(const QString &value) { m_f.CellPrintContain = value; }
    QString PrintFormat() const { return m_f.PrintFormat; }
    void setPrintFormat(const QString &value) { m_f.PrintFormat = value; }
    // The inner margin is fixed at 1: reading gives 1, writing stores 1.
    int LeftMargin() const { return 1; }
    void setLeftMargin(int) { m_f.LeftMargin = 1; }
    // The inner margin as stored (a template file may carry another value; the
    // narrow-cell rule of the height measurement uses it).
    int StoredLeftMargin() const { return m_f.LeftMargin; }

    TReportLine *OwnerLine() const { return m_ownerLine; }
    // Assigning no row is ignored.
    void setOwnerLine(TReportLine *line);
    TReportCell *OwnerCell() const { return m_ownerCell; }
    void setOwnerCell(TReportCell *cell) { m_ownerCell = cell; }
    const QList<TReportCell *> &CellsList() const { return m_cellsList; }
    int OwnedCellCount() const { return int(m_cellsList.size()); }

    int CellIndex() const { return m_f.CellIndex; }
    void setCellIndex(int index) { m_f.CellIndex = index; }
    int CellLeft() const { return m_f.CellLeft; }
    void setCellLeft(int left);
    int CellWidth() const { return m_f.CellWidth; }
    // At least 10; a changed width remeasures the height and the rectangles.
    void setCellWidth(int width);
    ReportRect CellRect() const { return m_f.CellRect; }
    ReportRect TextRect() const { return m_f.TextRect; }
    int DragCellHeight() const { return m_f.DragCellHeight; }
    int MinCellHeight() const { return m_f.MinCellHeight; }
    void setMinCellHeight(int height) { m_f.MinCellHeight = height; }
    int RequiredCellHeight() const { return m_f.RequiredCellHeight; }

    bool LeftLine() const { return m_f.LeftLine; }
    void setLeftLine(bool on);
    int LeftLineWidth() const { return m_f.LeftLineWidth; }
    void setLeftLineWidth(int width);
    bool TopLine() const { return m_f.TopLine; }
    void setTopLine(bool on);
    int TopLineWidth() const { return m_f.TopLineWidth; }
    void setTopLineWidth(int width);
    bool RightLine() const { return m_f.RightLine; }
    void setRightLine(bool on);
    int RightLineWidth() const { return m_f.RightLineWidth; }
    void setRightLineWidth(int width);
    bool BottomLine() const { return m_f.BottomLine; }
    void setBottomLine(bool on);
    int BottomLineWidth() const { return m_f.BottomLineWidth; }
    void setBottomLineWidth(int width);

    quint32 Diagonal() const { return m_f.Diagonal; }
    void setDiagonal(quint32 value) { m_f.Diagonal = value; }
    quint32 TextColor() const { return m_f.TextColor; }
    void setTextColor(quint32 value) { m_f.TextColor = value; }
    quint32 BkColor() const { return m_f.BkColor; }
    void setBkColor(quint32 value) { m_f.BkColor = value; }
    int HorzAlign() const { return m_f.HorzAlign; }
    void setHorzAlign(int value) { m_f.HorzAlign = value; }
    int VertAlign() const { return m_f.VertAlign; }
    void setVertAlign(int value) { m_f.VertAlign = value; }
    QString CellText() const { return m_f.CellText; }
    // A changed text remeasures the height.
    void setCellText(const QString &text);
    LogFontW LogFont() const { return m_f.LogFont; }
    void setLogFont(const LogFontW &font);
    bool Capitalization() const { return m_f.Capitalization; }
    void setCapitalization(bool value) { m_f.Capitalization = value; }
    // Bar step of a bar-code cell: kept and carried through files, not drawn.
    int BarCodeStep() const { return m_f.BarCodeStep; }
    void setBarCodeStep(int step) { m_f.BarCodeStep = step; }

    // The picture of a picture cell, owned by the cell.
    const QImage &CellBmp() const { return m_bmp; }
    void setCellBmp(const QImage &image) { m_bmp = image; }

    // The row's top, height; 0 without a row.
    int CellTop() const;
    int OwnerLineHeight() const;
    // The larger of the measured and the dragged height; 0 without a row.
    int CellHeight() const;

    void SetCellContain(char16_t CPProperty, const QString &CPContain, const QString &CText, const QString &PFormat,
        TParvelReport *ParvelReport1);

    void AddOwnedCell(TReportCell *cell);
    void RemoveOwnedCell(TReportCell *cell);
    void RemoveAllOwnedCell();
    bool IsCellOwned(const TReportCell *cell) const;
    // Puts cell into the owned list just before another owned cell (or at the end
    // when before is not owned), without moving any text.
    void InsertOwnedCell(TReportCell *cell, const TReportCell *before);

    void CalcMinCellHeight();
    void CalcCellRect();

    // Paints onto a painter whose coordinates are page pixels; print gives the
    // print look (and the preview's), otherwise the design look.
    void PaintCell(QPainter &painter, bool print) const;
    // What the content paints as, decided from the type and the text.
    CellContentPlan ContentPlan() const;

    // The print look in two steps, for a page painted all borders first: the border lines
    // (none for a merged-in cell), then what lies inside them. The order makes no difference
    // only when PaintsInsideBorders holds for the widest border pen of the page: a text cell
    // without fill whose text box keeps clear of the borders. PrintBorderLines writes the
    // lines, at most four, to out and says how many.
    int PrintBorderLines(CellBorderLine *out) const;
    int WidestBorder() const;
    bool PaintsInsideBorders(int borderWidth) const { return borderWidth < InsideBordersBelow(); }
    // The border pens narrower than this one leave what the cell paints clear of its borders.
    int InsideBordersBelow() const;
    void PaintInside(QPainter &painter) const;

    void CopyCell(const TReportCell *cell, bool bInsert);
    void PasteCell(const TReportCell *cell);

private:
    // The layout fills a printed cell's values in place (see ReportPageStore::newCell).
    friend class ReportLayout;

    void bordersChanged();
    // The text box's right edge lies this far inside the cell's.
    int textRightInset() const;
    void paintBorders(QPainter &painter, bool print) const;
    void paintDiagonals(QPainter &painter) const;
    void paintText(QPainter &painter, const ReportRect &rect, const QString &text) const;
    void paintMoney(QPainter &painter, const CellContentPlan &plan) const;
    void paintContent(QPainter &painter) const;

    ReportCellFields m_f;
    TReportLine *m_ownerLine = nullptr;
    TReportCell *m_ownerCell = nullptr;
    QList<TReportCell *> m_cellsList;
    QImage m_bmp;
    // The text last measured as staying on one line, as it is, in a box this wide: painting
    // it in that box then draws it without looking its breaks up again. The text is held so
    // that its data stays the same while it is the cell's.
    struct OneLine
    {
        QString text;
        int width = -1;
        const TextMeasurer *measurer = nullptr;
        // The font's line height, which the one line took.
        int lineHeight = 0;
    } m_oneLine;
};

// The digit string of a money cell: the amount formatted with two decimals and
// its decimal point removed ("678.45" gives "67845", "-5" gives "-500"); empty
// unless the whole text reads as a number.
QString MoneyDigits(const QString &text);

// Whether a bar-code cell's text may be drawn as Code 39: every character, upper-
// cased, is a digit, a letter A to Z or one of "$%*+-./".
bool BarCodeTextPasses(const QString &text);
