#pragma once

#include <QDialog>

class QCheckBox;
class QSpinBox;
class TParvelReport;
class TReportCell;

// The four frame lines of a cell with their widths (0 or 1), as SetCellLines takes them.
struct CellLinesChoice
{
    bool left = true;
    bool top = true;
    bool right = true;
    bool bottom = true;
    int leftWidth = 1;
    int topWidth = 1;
    int rightWidth = 1;
    int bottomWidth = 1;

    static CellLinesChoice of(const TReportCell &cell);
    void applyTo(TParvelReport &surface) const;
};

// The check boxes and width boxes of a frame group, shared by the border dialog and
// the all-properties dialog.
struct BorderLineControls
{
    QCheckBox *LeftLine = nullptr;
    QCheckBox *RightLine = nullptr;
    QCheckBox *TopLine = nullptr;
    QCheckBox *BottomLine = nullptr;
    QSpinBox *LeftWidth = nullptr;
    QSpinBox *RightWidth = nullptr;
    QSpinBox *TopWidth = nullptr;
    QSpinBox *BottomWidth = nullptr;

    // Makes the group "边框线"; widthPrefix names the width boxes ("spn" or "").
    QWidget *build(QWidget *parent, const QString &widthPrefix);
    void set(const CellLinesChoice &c);
    CellLinesChoice get() const;
    void checkAll(bool on);
};

// "边框线设置": the selected cell's frame lines.
class TBorderLineFrm : public QDialog
{
public:
    explicit TBorderLineFrm(QWidget *parent = nullptr);

    void setChoice(const CellLinesChoice &c) { m_lines.set(c); }
    CellLinesChoice choice() const { return m_lines.get(); }

    // Fills from the selected cell, runs the dialog, applies OK through SetCellLines.
    static bool Execute(TParvelReport &surface, const TReportCell &selected, QWidget *parent);

    QCheckBox *LeftLine = nullptr;
    QCheckBox *RightLine = nullptr;
    QCheckBox *TopLine = nullptr;
    QCheckBox *BottomLine = nullptr;
    QSpinBox *spnLeftLineWidth = nullptr;
    QSpinBox *spnRightLineWidth = nullptr;
    QSpinBox *spnTopLineWidth = nullptr;
    QSpinBox *spnBottomLineWidth = nullptr;

private:
    BorderLineControls m_lines;
};
