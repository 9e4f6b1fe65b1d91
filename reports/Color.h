#pragma once

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class TParvelReport;
class TReportCell;

// "颜色设置": a sample showing a text and a back colour; "前景色" and "背景色" choose them
// in a colour dialog. Colours are 0x00BBGGRR references. The two colour dialogs of the
// designer differ only in the name of their sample.
class ColorSampleDialog : public QDialog
{
public:
    ColorSampleDialog(const QString &sampleName, QWidget *parent);

    void setColors(quint32 text, quint32 back);
    quint32 textColor() const { return m_text; }
    quint32 backColor() const { return m_back; }

    // Fills from the selected cell, runs the dialog, applies OK through SetCellColor.
    bool run(TParvelReport &surface, const TReportCell &selected);

    QLabel *sample() const { return m_sample; }

private:
    void choose(bool text);

    QLabel *m_sample = nullptr;
    quint32 m_text = 0;
    quint32 m_back = 0xFFFFFF;
};

class TColorForm : public ColorSampleDialog
{
public:
    explicit TColorForm(QWidget *parent = nullptr);

    static bool Execute(TParvelReport &surface, const TReportCell &selected, QWidget *parent);

    QLabel *Panel1 = nullptr;
};

// Picks a colour for the colour dialogs (nullopt: cancelled); tests put their own in.
using ColorChooser = std::function<std::optional<quint32>(quint32 initial, QWidget *parent)>;
void SetColorChooser(const ColorChooser &chooser);
std::optional<quint32> ChooseColor(quint32 initial, QWidget *parent);
