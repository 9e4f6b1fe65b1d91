/*
 * Lets the user pick all properties of the selected cells in one dialog and writes them to the
 * report surface. Execute runs the dialog; the buttons change only the form's own font and
 * colours, and ApplyTo hands everything over once it is accepted. Fonts pass through
 * ChooseCellFont, which converts a LogFontW to a QFont for Qt's dialog and back, unless a
 * replacement chooser is set.
 */
#include "reports/PropDlg.h"

#include "platform/Fonts.h"
#include "reports/Color.h"
#include "reports/DesignDialogParts.h"
#include "reports/ParvelReport.h"

#include <QComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

FontChooser &fontChooser()
{
    // Built on first use, so a chooser can be set at any time; an empty one means Qt's own dialog.
    static FontChooser chooser;
    return chooser;
}

QComboBox *alignList(QWidget *parent, const char *name, const QStringList &items, int index)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    box->setCurrentIndex(index);
    return box;
}

} // namespace

void SetFontChooser(const FontChooser &chooser)
{
    fontChooser() = chooser;
}

LogFontW LogFontFromFont(const QFont &font)
{
    LogFontW f;
    QString face = font.family();
    // The dialog lists the installed faces: a face that stands for a design name is
    // stored under that name, so that the template reads the same on every machine.
    for (const QString &design : {QStringLiteral("宋体"), QStringLiteral("微软雅黑")}) {
        if (face == design || face == platform::SubstituteFamily(design))
            face = design;
    }
    f.setFaceName(face);
    // pointSizeF is -1 for a font sized in pixels, so its size is then worked out from the pixels.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / ReportScreenDpi;
    // Stored negative and in whole pixels: at 96 dpi, 9 points give -12. Other sizes shift
    // slightly: 11 points give 14.67, stored as -15, which opens again as 11.25.
    f.lfHeight = -int(std::lround(points * ReportScreenDpi / 72.0));
    f.lfWeight = font.weight();
    f.lfItalic = font.italic() ? 1 : 0;
    f.lfUnderline = font.underline() ? 1 : 0;
    f.lfStrikeOut = font.strikeOut() ? 1 : 0;
    f.lfCharSet = LogFontW::DefaultCharSet;
    return f;
}

std::optional<LogFontW> ChooseCellFont(const LogFontW &initial, QWidget *parent)
{
    if (fontChooser())
        return fontChooser()(initial, parent);
    QFont start(ReportFontFamily(initial.faceName()));
    // The sign of the height is ignored here, and a height of 0 opens the dialog at 9 points.
    start.setPointSizeF(initial.lfHeight == 0 ? 9.0 : qAbs(initial.lfHeight) * 72.0 / ReportScreenDpi);
    // A weight of 0 means unspecified and becomes normal, 400; the rest is held to the 1 to 1000
    // that QFont accepts.
    start.setWeight(QFont::Weight(qBound(1, int(initial.lfWeight == 0 ? 400 : initial.lfWeight), 1000)));
    start.setItalic(initial.lfItalic != 0);
    start.setUnderline(initial.lfUnderline != 0);
    start.setStrikeOut(initial.lfStrikeOut != 0);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, start, parent, QString(), QFontDialog::ScalableFonts);
    if (!ok)
        return std::nullopt;
    return LogFontFromFont(chosen);
}

TPropertyForm::TPropertyForm(QWidget *parent)
    : QDialog(parent)
    , CellFont(DefaultCellFont())
{
    auto *groups = new QHBoxLayout;
    groups->addWidget(m_lines.build(this, QString()));
    groups->addWidget(m_diagonals.build(this));
    m_lines.set(CellLinesChoice());

    auto *alignGroup = new QGroupBox(QStringLiteral("对齐"), this);
    // The order of the items matters here and below: the index itself is passed to SetCellAlign,
    // so 0 is left or top, 1 the middle, 2 right or bottom.
    HorzAlign = alignList(alignGroup, "HorzAlign",
        {QStringLiteral("水平居左"), QStringLiteral("水平居中"), QStringLiteral("水平居右")}, 0);
    VertAlign = alignList(alignGroup, "VertAlign",
        {QStringLiteral("垂直靠上"), QStringLiteral("垂直居中"), QStringLiteral("垂直靠下")}, 1);
    auto *alignForm = new QFormLayout(alignGroup);
    alignForm->addRow(HorzAlign);
    alignForm->addRow(VertAlign);
    groups->addWidget(alignGroup);

    auto *font = new QPushButton(QStringLiteral("字体"), this);
    font->setObjectName(QStringLiteral("btnFont"));
    auto *fore = new QPushButton(QStringLiteral("字体颜色"), this);
    fore->setObjectName(QStringLiteral("btnForeColor"));
    auto *back = new QPushButton(QStringLiteral("背景色"), this);
    back->setObjectName(QStringLiteral("btnBackColor"));
    // A cancelled chooser returns nullopt and keeps the earlier choice; a second click starts from
    // the font chosen last.
    connect(font, &QPushButton::clicked, this, [this] {
        if (const std::optional<LogFontW> chosen = ChooseCellFont(CellFont, this))
            CellFont = *chosen;
    });
    connect(fore, &QPushButton::clicked, this, [this] {
        if (const std::optional<quint32> chosen = ChooseColor(ForeColor, this))
            ForeColor = *chosen;
    });
    connect(back, &QPushButton::clicked, this, [this] {
        if (const std::optional<quint32> chosen = ChooseColor(BackColor, this))
            BackColor = *chosen;
    });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(font);
    buttons->addWidget(fore);
    buttons->addWidget(back);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(buttons);
    AddOkCancelRow(this, layout);
    SetupDesignDialog(this, QStringLiteral("单元格综合属性设置"));
}

int TPropertyForm::horzAlign() const
{
    return HorzAlign->currentIndex();
}

int TPropertyForm::vertAlign() const
{
    return VertAlign->currentIndex();
}

// Every property is written, including those the user never touched, so the defaults replace what
// the selected cells had.
void TPropertyForm::ApplyTo(TParvelReport &surface) const
{
    lines().applyTo(surface);
    surface.SetCellDiagonal(diagonal());
    surface.SetCellFont(CellFont);
    surface.SetCellColor(ForeColor, BackColor);
    surface.SetCellAlign(horzAlign(), vertAlign());
}

// Returns false on cancel, before anything has reached the surface.
bool TPropertyForm::Execute(TParvelReport &surface, QWidget *parent)
{
    TPropertyForm dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.ApplyTo(surface);
    return true;
}
