/*
 * Keeps a report cell's stored values consistent with its measured height, its rectangles and its
 * merge links. The setters for width, borders, text and font lead to CalcMinCellHeight, which
 * measures the text and marks the report edited; CalcCellRect then turns that height and the row's
 * position into the cell and text rectangles, so it has to run second. Loading, copying and
 * pasting assign values without measuring. A merged cell lists the cells it absorbed, each
 * pointing back to its owner, and takes over their text. Two helpers at the end prepare money and
 * bar-code text for painting.
 */
#include "reports/ReportCell.h"

#include "reports/ParvelReport.h"
#include "reports/ReportFormat.h"
#include "reports/ReportLine.h"
#include "reports/TextMeasurer.h"

#include <cmath>

TReportCell::TReportCell() = default;

TReportCell::TReportCell(ReportCellFields &&fields)
    : m_f(std::move(fields))
{
    if (m_f.CellType == IsBmp)
        m_bmp = QImage(1, 1, QImage::Format_RGB32);
}

TReportCell::~TReportCell() = default;

void TReportCell::LoadFields(const ReportCellFields &fields)
{
    // The temporary copy selects the rvalue overload; passing fields itself would call this same
    // function without end.
    LoadFields(ReportCellFields(fields));
}

void TReportCell::LoadFields(ReportCellFields &&fields)
{
    m_f = std::move(fields);
    // The values arrive unmeasured, so the one-line result of the former text, font and width must
    // not reach paintText.
    m_oneLine = {};
    if (m_f.CellType == IsBmp && m_bmp.isNull())
        m_bmp = QImage(1, 1, QImage::Format_RGB32);
}

void TReportCell::setCellType(TCellType type)
{
    m_f.CellType = type;
    // A picture already held survives a change to another type and back, since only a null one is
    // replaced.
    if (type == IsBmp && m_bmp.isNull()) {
        m_bmp = QImage(1, 1, QImage::Format_RGB32);
        m_bmp.fill(Qt::white);
    }
}

void TReportCell::setOwnerLine(TReportLine *line)
{
    if (line)
        m_ownerLine = line;
}

void TReportCell::setCellLeft(int left)
{
    if (left == m_f.CellLeft)
        return;
    m_f.CellLeft = left;
    CalcCellRect();
}

void TReportCell::setCellWidth(int width)
{
    // Clamped before the comparison, so asking for 3 on a cell already 10 wide changes nothing and
    // does not mark the report edited.
    width = qMax(10, width);
    if (width == m_f.CellWidth)
        return;
    m_f.CellWidth = width;
    // Height first: CalcCellRect places the text from the MinCellHeight or RequiredCellHeight
    // computed here.
    CalcMinCellHeight();
    CalcCellRect();
}

// The height counts the top and bottom widths even while those lines are off, so switching a line
// leaves the cell's own height as it was but still marks the report edited.
void TReportCell::bordersChanged()
{
    CalcMinCellHeight();
    CalcCellRect();
}

void TReportCell::setLeftLine(bool on)
{
    if (on != m_f.LeftLine) {
        m_f.LeftLine = on;
        bordersChanged();
    }
}

void TReportCell::setLeftLineWidth(int width)
{
    if (width != m_f.LeftLineWidth) {
        m_f.LeftLineWidth = width;
        bordersChanged();
    }
}

void TReportCell::setTopLine(bool on)
{
    if (on != m_f.TopLine) {
        m_f.TopLine = on;
        bordersChanged();
    }
}

void TReportCell::setTopLineWidth(int width)
{
    if (width != m_f.TopLineWidth) {
        m_f.TopLineWidth = width;
        bordersChanged();
    }
}

void TReportCell::setRightLine(bool on)
{
    if (on != m_f.RightLine) {
        m_f.RightLine = on;
        bordersChanged();
    }
}

void TReportCell::setRightLineWidth(int width)
{
    if (width != m_f.RightLineWidth) {
        m_f.RightLineWidth = width;
        bordersChanged();
    }
}

void TReportCell::setBottomLine(bool on)
{
    if (on != m_f.BottomLine) {
        m_f.BottomLine = on;
        bordersChanged();
    }
}

void TReportCell::setBottomLineWidth(int width)
{
    if (width != m_f.BottomLineWidth) {
        m_f.BottomLineWidth = width;
        bordersChanged();
    }
}

void TReportCell::setCellText(const QString &text)
{
    if (text == m_f.CellText)
        return;
    m_f.CellText = text;
    // Only the height is renewed; TextRect keeps its old place until CalcCellRect runs.
    CalcMinCellHeight();
}

void TReportCell::setLogFont(const LogFontW &font)
{
    m_f.LogFont = font;
    CalcMinCellHeight();
}

int TReportCell::CellTop() const
{
    return m_ownerLine ? m_ownerLine->LineTop() : 0;
}

int TReportCell::OwnerLineHeight() const
{
    return m_ownerLine ? m_ownerLine->LineHeight() : 0;
}

int TReportCell::CellHeight() const
{
    return m_ownerLine ? qMax(m_f.MinCellHeight, m_f.DragCellHeight) : 0;
}

void TReportCell::SetCellContain(char16_t CPProperty, const QString &CPContain, const QString &CText,
    const QString &PFormat, TParvelReport *ParvelReport1)
{
    m_f.CellPrintProperty = CPProperty;
    m_f.CellPrintContain = CPContain;
    m_f.PrintFormat = PFormat;
    // Marked here as well because setCellText returns early on an unchanged text, and a new
    // binding or format alone would then go unnoticed.
    if (ParvelReport1)
        ParvelReport1->setEditing(true);
    setCellText(CText);
}

void TReportCell::AddOwnedCell(TReportCell *cell)
{
    if (!cell || cell == this || m_cellsList.contains(cell))
        return;
    cell->m_ownerCell = this;
    // Both text changes measure while the new cell is not yet in the list, and nothing here
    // measures after the append. The merged heights and rectangles need a later CalcMinCellHeight
    // and CalcCellRect.
    setCellText(m_f.CellText + cell->m_f.CellText);
    cell->setCellText(QString());
    m_cellsList.append(cell);
    // The cells it held move over to this cell.
    const QList<TReportCell *> inherited = cell->m_cellsList;
    // Handing the inherited cells on keeps merging one level deep: the absorbed cell ends up
    // owning none.
    cell->m_cellsList.clear();
    for (TReportCell *c : inherited) {
        c->m_ownerCell = this;
        if (!m_cellsList.contains(c))
            m_cellsList.append(c);
    }
}

void TReportCell::RemoveOwnedCell(TReportCell *cell)
{
    if (m_cellsList.removeAll(cell) > 0)
        cell->m_ownerCell = nullptr;
}

// The joined text stays with this cell. The released cells are remeasured as ordinary ones, but
// this cell is not, so its merged height of 10 stands until CalcMinCellHeight runs on it.
void TReportCell::RemoveAllOwnedCell()
{
    const QList<TReportCell *> owned = m_cellsList;
    for (TReportCell *c : owned) {
        c->m_ownerCell = nullptr;
        c->CalcMinCellHeight();
    }
    m_cellsList.clear();
}

bool TReportCell::IsCellOwned(const TReportCell *cell) const
{
    return cell && m_cellsList.contains(cell);
}

void TReportCell::InsertOwnedCell(TReportCell *cell, const TReportCell *before)
{
    if (!cell || cell == this || m_cellsList.contains(cell))
        return;
    const qsizetype at = before ? m_cellsList.indexOf(before) : -1;
    if (at >= 0)
        m_cellsList.insert(at, cell);
    else
        m_cellsList.append(cell);
    cell->m_ownerCell = this;
}

void TReportCell::CalcMinCellHeight()
{
    if (m_ownerLine && m_ownerLine->ParvelReport())
        m_ownerLine->ParvelReport()->setEditing(true);
    const int borders = m_f.TopLineWidth + m_f.BottomLineWidth;
    // Too narrow to wrap text in, so a fixed height is used: with both borders 1 wide, 2 + 18 =
    // 20.
    if (m_f.CellWidth <= 2 * m_f.LeftMargin) {
        m_oneLine = {};
        m_f.MinCellHeight = borders + 18;
        return;
    }
    const TextMeasurer &measurer = ReportMeasurer();
    const QString &text = m_f.CellText;
    // The text box the text is painted in is a little narrower than the cell (CalcCellRect).
    const int boxWidth = m_f.CellWidth - 2 - textRightInset();
    bool oneLine = false;
    // An empty text is measured as one character, which gives an empty cell the height of one line
    // in its font.
    int h = measurer.textHeight(
        m_f.LogFont, text.isEmpty() ? QStringLiteral("汉") : text, m_f.CellWidth, boxWidth, &oneLine);
    // Holds h before the closing line break is added below, because paintText uses it as the
    // height of a single line.
    if (oneLine && !text.isEmpty())
        m_oneLine = {text, boxWidth, &measurer, h};
    else
        m_oneLine = {};
    // The measurement does not count the empty line a closing line break opens.
    if (const qsizetype n = text.size(); n >= 2 && text.at(n - 1) == u'\n' && text.at(n - 2) == u'\r')
        h += measurer.lineHeight(m_f.LogFont);

    if (m_cellsList.isEmpty()) {
        const bool fixed = m_ownerLine && m_ownerLine->FixRowHeight();
        // In a row of fixed height the text does not count: a measured 30 with borders of 1 and 1
        // gives 16 + 2 + 2 = 20 instead of 34.
        m_f.MinCellHeight = (h <= 0 || fixed ? 16 : h) + borders + 2;
        return;
    }
    // A merged cell holds its own row at 10 pixels and spreads its text over the merged rows.
    m_f.RequiredCellHeight = (h > 0 ? h : 16) + borders + 2;
    // Set before CalcLineHeight is called, so the row is not worked out with this cell's former
    // height.
    m_f.MinCellHeight = 10;
    if (m_ownerLine)
        m_ownerLine->CalcLineHeight();
    for (TReportCell *c : std::as_const(m_cellsList))
        c->CalcMinCellHeight();
}

// Shared by measuring and placing so that both use the same box width: a cell 100 wide has 96 for
// its text, or 97 once merged. paintText reuses a one-line measurement only when the widths agree.
int TReportCell::textRightInset() const
{
    return m_cellsList.isEmpty() ? 2 : 1;
}

void TReportCell::CalcCellRect()
{
    const int left = m_f.CellLeft;
    const int top = CellTop();
    int spanHeight = OwnerLineHeight();
    int contentHeight = m_f.MinCellHeight;
    const int rightInset = textRightInset();
    if (!m_cellsList.isEmpty()) {
        // Each listed cell adds the height of its row, so the list should hold one cell per
        // further row; two from the same row would count it twice.
        for (const TReportCell *c : std::as_const(m_cellsList))
            spanHeight += c->OwnerLineHeight();
        contentHeight = m_f.RequiredCellHeight;
    }
    m_f.CellRect = {left, top, left + m_f.CellWidth, top + spanHeight};
    ReportRect text;
    text.Left = left + 2;
    text.Right = m_f.CellRect.Right - rightInset;
    text.Top = top + m_f.TopLineWidth + 1;
    // With top 100, content height 20 and borders of 1, the text runs from 102 to 118. In a span
    // of 40, bottom alignment shifts it by 20, to 122 and 138.
    text.Bottom = top + contentHeight - 1 - m_f.BottomLineWidth;
    int d = 0;
    if (m_f.VertAlign == 1)
        d = TruncPlusHalf((spanHeight - contentHeight) / 2.0);
    else if (m_f.VertAlign == 2)
        d = spanHeight - contentHeight;
    text.Top += d;
    text.Bottom += d;
    m_f.TextRect = text;
}

// Takes over geometry, borders, colours, alignment and font; text, type and binding follow only
// with bInsert. The rectangles are left empty until CalcCellRect runs.
void TReportCell::CopyCell(const TReportCell *cell, bool bInsert)
{
    if (!cell)
        return;
    const ReportCellFields &s = cell->m_f;
    m_f.LeftMargin = s.LeftMargin;
    m_f.CellIndex = s.CellIndex;
    m_f.CellLeft = s.CellLeft;
    m_f.CellWidth = s.CellWidth;
    m_f.DragCellHeight = s.DragCellHeight;
    m_f.MinCellHeight = s.MinCellHeight;
    m_f.LeftLine = s.LeftLine;
    m_f.LeftLineWidth = s.LeftLineWidth;
    m_f.TopLine = s.TopLine;
    m_f.TopLineWidth = s.TopLineWidth;
    m_f.RightLine = s.RightLine;
    m_f.RightLineWidth = s.RightLineWidth;
    m_f.BottomLine = s.BottomLine;
    m_f.BottomLineWidth = s.BottomLineWidth;
    m_f.Diagonal = s.Diagonal;
    m_f.TextColor = s.TextColor;
    m_f.BkColor = s.BkColor;
    m_f.HorzAlign = s.HorzAlign;
    m_f.VertAlign = s.VertAlign;
    m_f.LogFont = s.LogFont;
    m_oneLine = {};
    m_f.CellRect = {};
    m_f.TextRect = {};
    if (bInsert)
        PasteCell(cell);
    if (TReportCell *owner = cell->m_ownerCell) {
        // An inserted copy goes just before its source in the owner's list: copying b in [a, b]
        // gives [a, copy, b]. Otherwise AddOwnedCell appends this cell and moves its text to the
        // owner.
        if (bInsert)
            owner->InsertOwnedCell(this, cell);
        else
            owner->AddOwnedCell(this);
    }
}

void TReportCell::PasteCell(const TReportCell *cell)
{
    if (!cell)
        return;
    // Assigned directly, so the height is not remeasured. An earlier one-line result does no harm,
    // since paintText compares the text's data pointer before using it.
    m_f.CellText = cell->m_f.CellText;
    m_f.PrintFormat = cell->m_f.PrintFormat;
    m_f.ValueOrText = cell->m_f.ValueOrText;
    m_f.CellPrintProperty = cell->m_f.CellPrintProperty;
    setCellType(cell->m_f.CellType);
    m_f.CellPrintContain = cell->m_f.CellPrintContain;
}

QString MoneyDigits(const QString &text)
{
    bool ok = false;
    // Blank text leaves ok false and so yields an empty string, not the digits of zero.
    const double value = text.trimmed().isEmpty() ? 0 : text.toDouble(&ok);
    // "inf" and "nan" read as numbers to the conversion, but are none.
    if (!ok || !std::isfinite(value))
        return QString();
    // The report's own "0.00": halves away from zero on the decimal the text stands for, so
    // that 1.005 is 1.01 and the rows of a money grid add up to its printed total.
    QString digits = FormatReportNumber(QStringLiteral("0.00"), value);
    // The last two digits are now the decimals, which lets paintMoney fill its columns by counting
    // from the right end.
    digits.remove(u'.');
    return digits;
}

// Lower case passes, as "ab-1" is checked as "AB-1"; a space is refused. An empty text passes too,
// because the loop finds nothing to reject.
bool BarCodeTextPasses(const QString &text)
{
    static const QString allowed = QStringLiteral("$%*+-./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    for (const QChar c : text.toUpper()) {
        if (!allowed.contains(c))
            return false;
    }
    return true;
}
