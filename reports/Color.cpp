/*
 * Lets the user pick a text and a back colour on a sample and writes both to the report. A click
 * on a colour button goes through choose to ChooseColor, which asks the installed chooser or else
 * Qt's colour dialog; setColors then updates the stored values and the sample together. run wraps
 * this for a selected cell, and TColorForm supplies the sample's name.
 */
#include "reports/Color.h"

#include "reports/DesignDialogParts.h"
#include "reports/ParvelReport.h"
#include "reports/ReportCell.h"
#include "reports/ReportTypes.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

ColorChooser &colorChooser()
{
    // One chooser shared by all callers, made on first use and empty until SetColorChooser is
    // called.
    static ColorChooser chooser;
    return chooser;
}

} // namespace

// Setting an empty function brings Qt's own dialog back.
void SetColorChooser(const ColorChooser &chooser)
{
    colorChooser() = chooser;
}

std::optional<quint32> ChooseColor(quint32 initial, QWidget *parent)
{
    if (colorChooser())
        return colorChooser()(initial, parent);
    const QColor chosen = QColorDialog::getColor(ColorFromRef(initial), parent);
    // Qt returns an invalid colour when the user cancels; nullopt keeps that apart from a chosen
    // black.
    if (!chosen.isValid())
        return std::nullopt;
    return ColorToRef(chosen);
}

ColorSampleDialog::ColorSampleDialog(const QString &sampleName, QWidget *parent)
    : QDialog(parent)
{
    m_sample = new QLabel(QStringLiteral("颜色设置"), this);
    m_sample->setObjectName(sampleName);
    m_sample->setAlignment(Qt::AlignCenter);
    m_sample->setMinimumSize(160, 60);
    // Without this the label would not fill itself with its Window colour, and the back colour
    // would not show.
    m_sample->setAutoFillBackground(true);
    auto *fore = new QPushButton(QStringLiteral("前景色"), this);
    fore->setObjectName(QStringLiteral("btnForeColor"));
    auto *back = new QPushButton(QStringLiteral("背景色"), this);
    back->setObjectName(QStringLiteral("btnBackColor"));
    connect(fore, &QPushButton::clicked, this, [this] { choose(true); });
    connect(back, &QPushButton::clicked, this, [this] { choose(false); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(fore);
    buttons->addWidget(back);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_sample);
    layout->addLayout(buttons);
    AddOkCancelRow(this, layout);
    // Needs m_sample to exist; shows the member defaults, black on white.
    setColors(m_text, m_back);
    SetupDesignDialog(this, QStringLiteral("颜色设置"));
}

void ColorSampleDialog::setColors(quint32 text, quint32 back)
{
    m_text = text;
    m_back = back;
    QPalette look = m_sample->palette();
    look.setColor(QPalette::WindowText, ColorFromRef(text));
    look.setColor(QPalette::Window, ColorFromRef(back));
    m_sample->setPalette(look);
}

void ColorSampleDialog::choose(bool text)
{
    // The colour not asked for is passed back unchanged, and cancelling changes neither.
    if (const std::optional<quint32> chosen = ChooseColor(text ? m_text : m_back, this))
        setColors(text ? *chosen : m_text, text ? m_back : *chosen);
}

bool ColorSampleDialog::run(TParvelReport &surface, const TReportCell &selected)
{
    setColors(selected.TextColor(), selected.BkColor());
    if (exec() != QDialog::Accepted)
        return false;
    // Both colours are written, even when only one was changed.
    surface.SetCellColor(m_text, m_back);
    return true;
}

TColorForm::TColorForm(QWidget *parent)
    : ColorSampleDialog(QStringLiteral("Panel1"), parent)
{
    Panel1 = sample();
}

bool TColorForm::Execute(TParvelReport &surface, const TReportCell &selected, QWidget *parent)
{
    TColorForm dialog(parent);
    return dialog.run(surface, selected);
}
