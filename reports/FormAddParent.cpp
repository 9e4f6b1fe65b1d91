/*
 * Provides the common body of the dialogs that fill a cell: a data group, two alignment groups,
 * and font and colour buttons. The DesignerLink supplies the starting alignment and the surface
 * that takes the changes, while the font and colour helpers also look at the shared CurrentCell
 * and LastSelectedCell. Font and colour take effect as soon as their own dialogs are accepted, so
 * cancelling this dialog does not undo them; alignment waits until a derived class calls
 * applyAlignment.
 */
#include "reports/FormAddParent.h"

#include "reports/Color.h"
#include "reports/DesignDialogParts.h"
#include "reports/ParvelReport.h"
#include "reports/PropDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

QGroupBox *AlignRadioGroup::build(QWidget *parent, const char *name, const QString &caption, const QStringList &items)
{
    box = new QGroupBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    buttons = new QButtonGroup(box);
    auto *layout = new QVBoxLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items[i], box);
        button->setObjectName(QLatin1String(name) + QString::number(i));
        // The id is the item's position, which index and setIndex rely on.
        buttons->addButton(button, i);
        layout->addWidget(button);
    }
    return box;
}

int AlignRadioGroup::index() const
{
    return buttons->checkedId();
}

int AlignRadioGroup::alignment() const
{
    const int i = index();
    // checkedId is -1 when nothing is checked; that becomes 0, which means left or top.
    return i == 1 || i == 2 ? i : 0;
}

void AlignRadioGroup::setIndex(int index)
{
    // An index without a button finds null here and leaves the selection as it is.
    if (QAbstractButton *button = buttons->button(index))
        button->setChecked(true);
}

int StartHorzIndex(const DesignerLink &link)
{
    // Left wins when both flags are set; with neither, the start is 1, centred.
    return link.left1 ? 0 : link.right1 ? 2 : 1;
}

int StartVertIndex(const DesignerLink &link)
{
    // Here the fallback is 2, the bottom, when neither flag is set.
    return link.top1 ? 0 : link.medium1 ? 1 : 2;
}

QBoxLayout *BuildAlignGroups(QWidget *parent, AlignRadioGroup &horz, AlignRadioGroup &vert, const DesignerLink &link)
{
    auto *groups = new QHBoxLayout;
    groups->addWidget(horz.build(parent, "RdAlign", QStringLiteral("水平对齐"),
        {QStringLiteral("水平居左"), QStringLiteral("水平居中"), QStringLiteral("水平居右")}));
    groups->addWidget(vert.build(parent, "Rdsplace", QStringLiteral("垂直对齐"),
        {QStringLiteral("垂直靠上"), QStringLiteral("垂直居中"), QStringLiteral("垂直靠下")}));
    // Must follow both build calls, which create the button groups that setIndex searches.
    horz.setIndex(StartHorzIndex(link));
    vert.setIndex(StartVertIndex(link));
    return groups;
}

void RunDesignerFont(const DesignerLink &link, QWidget *parent)
{
    // A command in the link replaces the whole font step, including the check for a current cell.
    if (link.fontCommand) {
        link.fontCommand();
        return;
    }
    if (!link.surface || !CurrentCell)
        return;
    // The dialog starts from the surface's cellFont_d; without a choice no font is set.
    if (const std::optional<LogFontW> chosen = ChooseCellFont(link.surface->cellFont_d(), parent))
        link.surface->SetCellFont(*chosen);
}

void RunDesignerColor(const DesignerLink &link, QWidget *parent)
{
    // Tested first because TColorForm::Execute takes the cell by reference, so the pointer must
    // not be null.
    if (!LastSelectedCell) {
        ReportWarning(QStringLiteral("警告"), QStringLiteral("请选择单元格!!!"));
        return;
    }
    if (link.surface)
        TColorForm::Execute(*link.surface, *LastSelectedCell, parent);
}

TFrmAddParent::TFrmAddParent(const DesignerLink &link, QWidget *parent)
    : QDialog(parent)
    , m_link(link)
{
    dataGroup = new QGroupBox(QStringLiteral("数据项"), this);
    ComboBox1 = new QComboBox(dataGroup);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(260);
    Edit1 = new QLineEdit(dataGroup);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    IsCapitalization = new QCheckBox(QStringLiteral("数据项大写显示"), dataGroup);
    IsCapitalization->setObjectName(QStringLiteral("IsCapitalization"));
    auto *form = new QFormLayout(dataGroup);
    form->addRow(QStringLiteral("添加类型"), ComboBox1);
    form->addRow(QStringLiteral("显示格式"), Edit1);
    form->addRow(IsCapitalization);

    // Returned without a parent; it gets one when it is added to the dialog's layout below.
    QBoxLayout *groups = BuildAlignGroups(this, RdAlign, Rdsplace, link);

    btnFont = new QPushButton(QStringLiteral("字体"), this);
    btnFont->setObjectName(QStringLiteral("btnFont"));
    btnColor = new QPushButton(QStringLiteral("颜色"), this);
    btnColor->setObjectName(QStringLiteral("btnColor"));
    connect(btnFont, &QPushButton::clicked, this, [this] { RunDesignerFont(m_link, this); });
    connect(btnColor, &QPushButton::clicked, this, [this] { RunDesignerColor(m_link, this); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnFont);
    buttons->addWidget(btnColor);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(dataGroup);
    layout->addLayout(groups);
    layout->addLayout(buttons);
    AddOkCancelRow(this, layout, &btnOK, &btnCancel);
    // A general title: a derived constructor runs after this one and can replace it, as
    // TDataFieldSetFrm does.
    SetupDesignDialog(this, QStringLiteral("添加单元格内容"));
}

int TFrmAddParent::horzAlign() const
{
    return RdAlign.alignment();
}

int TFrmAddParent::vertAlign() const
{
    return Rdsplace.alignment();
}

void TFrmAddParent::applyAlignment() const
{
    // Without a surface the choice is dropped.
    if (m_link.surface)
        m_link.surface->SetCellAlign(horzAlign(), vertAlign());
}
