/*
 * Lets the user choose the horizontal and vertical alignment of report cells. Execute fills two
 * radio groups from the selected cell, runs the dialog and, on OK, hands both values to the report
 * surface. A button's id is both its place in the caption list and the alignment value, so
 * reordering the captions would change what gets stored.
 */
#include "reports/Align.h"

#include "reports/DesignDialogParts.h"
#include "reports/ParvelReport.h"
#include "reports/ReportCell.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Ids are given explicitly from 0, since Qt would otherwise assign negative ones. The box owns the
// group, the layout and the buttons.
QButtonGroup *radioGroup(QGroupBox *box, const char *name, const QStringList &items)
{
    box->setObjectName(QLatin1String(name));
    auto *group = new QButtonGroup(box);
    auto *layout = new QVBoxLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items[i], box);
        button->setObjectName(QLatin1String(name) + QString::number(i));
        group->addButton(button, i);
        layout->addWidget(button);
    }
    return group;
}

void setIndex(QButtonGroup *group, int index)
{
    if (QAbstractButton *button = group->button(index)) {
        button->setChecked(true);
        return;
    }
    // No button for the value: none stays checked.
    group->setExclusive(false);
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // for this loop and restored afterwards.
    for (QAbstractButton *button : group->buttons())
        button->setChecked(false);
    group->setExclusive(true);
}

} // namespace

TFontAlignFrm::TFontAlignFrm(QWidget *parent)
    : QDialog(parent)
{
    QPalette look = palette();
    look.setColor(QPalette::Window, ColorFromRef(0x00D6DFCC));
    look.setColor(QPalette::WindowText, ColorFromRef(0x00292F22));
    setPalette(look);
    setAutoFillBackground(true);

    HorzAlign = new QGroupBox(QStringLiteral("横向对齐"), this);
    m_horz = radioGroup(
        HorzAlign, "HorzAlign", {QStringLiteral("左对齐"), QStringLiteral("横向居中"), QStringLiteral("右对齐")});
    VertAlign = new QGroupBox(QStringLiteral("纵向对齐"), this);
    m_vert = radioGroup(
        VertAlign, "VertAlign", {QStringLiteral("上对齐"), QStringLiteral("纵向居中"), QStringLiteral("下对齐")});
    auto *groups = new QHBoxLayout;
    groups->addWidget(HorzAlign);
    groups->addWidget(VertAlign);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    AddOkCancelRow(this, layout);
    SetupDesignDialog(this, QStringLiteral("单元格字体对齐"));
}

void TFontAlignFrm::setAlign(int horz, int vert)
{
    setIndex(m_horz, horz);
    setIndex(m_vert, vert);
}

int TFontAlignFrm::horzAlign() const
{
    // This is -1 when no button is checked, which Execute relies on.
    return m_horz->checkedId();
}

int TFontAlignFrm::vertAlign() const
{
    return m_vert->checkedId();
}

// The selected cell supplies only the starting values and the fallback. With 5 and 1 stored, no
// horizontal button is checked, and OK without a choice passes 5 and 1 on. Cancel leaves the
// surface untouched.
bool TFontAlignFrm::Execute(TParvelReport &surface, const TReportCell &selected, QWidget *parent)
{
    TFontAlignFrm dialog(parent);
    dialog.setAlign(selected.HorzAlign(), selected.VertAlign());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // A group left without a choice keeps the cell's value.
    const int horz = dialog.horzAlign() >= 0 ? dialog.horzAlign() : selected.HorzAlign();
    const int vert = dialog.vertAlign() >= 0 ? dialog.vertAlign() : selected.VertAlign();
    surface.SetCellAlign(horz, vert);
    return true;
}
