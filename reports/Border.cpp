/*
 * Carries the four frame lines of a cell between the report and a small dialog. CellLinesChoice is
 * the value passed along: it is read from a cell, shown by BorderLineControls::set, read back by
 * get and handed to the surface. BorderLineControls holds only pointers to widgets, which are null
 * until build has run, so set, get and checkAll must come after it. TBorderLineFrm puts these
 * controls in a window and writes to the surface only after OK.
 */
#include "reports/Border.h"

#include "reports/DesignDialogParts.h"
#include "reports/ParvelReport.h"
#include "reports/ReportCell.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

CellLinesChoice CellLinesChoice::of(const TReportCell &cell)
{
    // Filled by position: the four flags, then the four widths, both as left, top, right, bottom.
    // If two members of the same type change places in the struct, this and
    // BorderLineControls::get still compile but mix up the sides.
    return {cell.LeftLine(), cell.TopLine(), cell.RightLine(), cell.BottomLine(), cell.LeftLineWidth(),
        cell.TopLineWidth(), cell.RightLineWidth(), cell.BottomLineWidth()};
}

void CellLinesChoice::applyTo(TParvelReport &surface) const
{
    surface.SetCellLines(left, top, right, bottom, leftWidth, topWidth, rightWidth, bottomWidth);
}

QWidget *BorderLineControls::build(QWidget *parent, const QString &widthPrefix)
{
    auto *group = new QGroupBox(QStringLiteral("边框线"), parent);
    auto *grid = new QGridLayout(group);
    // Each row holds the addresses of two member pointers, so the loop below stores the new
    // widgets straight into the struct. The rows also set the order on screen (left, right, top,
    // bottom), which differs from the order in CellLinesChoice.
    const struct
    {
        QCheckBox **box;
        QSpinBox **width;
        const char *name;
        const char *caption;
    } sides[] = {
        {&LeftLine, &LeftWidth, "Left", "左边线"},
        {&RightLine, &RightWidth, "Right", "右边线"},
        {&TopLine, &TopWidth, "Top", "上边线"},
        {&BottomLine, &BottomWidth, "Bottom", "下边线"},
    };
    int row = 0;
    for (const auto &side : sides) {
        *side.box = new QCheckBox(QString::fromUtf8(side.caption), group);
        (*side.box)->setObjectName(QLatin1String(side.name) + QStringLiteral("Line"));
        // With the prefix "spn" the left box is named spnLeftLineWidth, with an empty prefix
        // LeftLineWidth.
        const QByteArray widthName = (widthPrefix + QLatin1String(side.name) + QStringLiteral("LineWidth")).toLatin1();
        *side.width = DesignSpin(group, widthName.constData(), 0, 1, 1);
        grid->addWidget(*side.box, row, 0);
        grid->addWidget(*side.width, row, 1);
        ++row;
    }
    return group;
}

void BorderLineControls::set(const CellLinesChoice &c)
{
    LeftLine->setChecked(c.left);
    TopLine->setChecked(c.top);
    RightLine->setChecked(c.right);
    BottomLine->setChecked(c.bottom);
    LeftWidth->setValue(c.leftWidth);
    TopWidth->setValue(c.topWidth);
    RightWidth->setValue(c.rightWidth);
    BottomWidth->setValue(c.bottomWidth);
}

CellLinesChoice BorderLineControls::get() const
{
    return {LeftLine->isChecked(), TopLine->isChecked(), RightLine->isChecked(), BottomLine->isChecked(),
        LeftWidth->value(), TopWidth->value(), RightWidth->value(), BottomWidth->value()};
}

void BorderLineControls::checkAll(bool on)
{
    // Only the check boxes change; the widths keep their values.
    for (QCheckBox *box : {LeftLine, RightLine, TopLine, BottomLine})
        box->setChecked(on);
}

TBorderLineFrm::TBorderLineFrm(QWidget *parent)
    : QDialog(parent)
{
    auto *layout = new QVBoxLayout(this);
    // Must run before the copies below, which would otherwise be null. The copies point at the
    // same widgets, so m_lines sees a change made through either name.
    layout->addWidget(m_lines.build(this, QStringLiteral("spn")));
    LeftLine = m_lines.LeftLine;
    RightLine = m_lines.RightLine;
    TopLine = m_lines.TopLine;
    BottomLine = m_lines.BottomLine;
    spnLeftLineWidth = m_lines.LeftWidth;
    spnRightLineWidth = m_lines.RightWidth;
    spnTopLineWidth = m_lines.TopWidth;
    spnBottomLineWidth = m_lines.BottomWidth;

    auto *all = new QPushButton(QStringLiteral("全选"), this);
    all->setObjectName(QStringLiteral("btnAll"));
    auto *none = new QPushButton(QStringLiteral("全清"), this);
    none->setObjectName(QStringLiteral("btnClear"));
    connect(all, &QPushButton::clicked, this, [this] { m_lines.checkAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { m_lines.checkAll(false); });
    auto *row = new QHBoxLayout;
    row->addWidget(all);
    row->addWidget(none);
    row->addStretch();
    layout->addLayout(row);
    AddOkCancelRow(this, layout);
    SetupDesignDialog(this, QStringLiteral("边框线设置"));
}

bool TBorderLineFrm::Execute(TParvelReport &surface, const TReportCell &selected, QWidget *parent)
{
    TBorderLineFrm dialog(parent);
    dialog.setChoice(CellLinesChoice::of(selected));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.choice().applyTo(surface);
    return true;
}
