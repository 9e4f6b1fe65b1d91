#pragma once

#include "reports/Border.h"
#include "reports/LogFont.h"
#include "reports/diagonal.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QFont;
class TParvelReport;

// The font dialog of the designer: TrueType fonts, with effects (nullopt: cancelled).
// Tests put their own chooser in.
using FontChooser = std::function<std::optional<LogFontW>(const LogFontW &initial, QWidget *parent)>;
void SetFontChooser(const FontChooser &chooser);
std::optional<LogFontW> ChooseCellFont(const LogFontW &initial, QWidget *parent);
// A cell font from a Qt font: the point size as a page-pixel height at 96 dots per inch.
LogFontW LogFontFromFont(const QFont &font);

// "单元格综合属性设置": every property of the selection at once. It always starts from its
// defaults (four lines of width 1, no diagonal, left and middle alignment, "宋体", black
// on white), whatever the cell holds.
class TPropertyForm : public QDialog
{
public:
    explicit TPropertyForm(QWidget *parent = nullptr);

    CellLinesChoice lines() const { return m_lines.get(); }
    quint32 diagonal() const { return m_diagonals.mask(); }
    int horzAlign() const;
    int vertAlign() const;

    // In this order: lines, diagonal, font, colours, alignment.
    void ApplyTo(TParvelReport &surface) const;
    static bool Execute(TParvelReport &surface, QWidget *parent);

    quint32 ForeColor = 0;
    quint32 BackColor = 0xFFFFFF;
    LogFontW CellFont;

    QComboBox *HorzAlign = nullptr;
    QComboBox *VertAlign = nullptr;

private:
    BorderLineControls m_lines;
    DiagonalControls m_diagonals;
};
