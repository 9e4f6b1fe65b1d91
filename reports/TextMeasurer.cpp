#include "reports/TextMeasurer.h"

#include <QFontMetrics>
#include <QTextLayout>

namespace {

class QtTextMeasurer final : public TextMeasurer
{
public:
    QStringList wrapLines(const LogFontW &font, const QString &text, int width) const override
    {
        const QFont qfont = FontFromLogFont(font);
        QStringList out;
        for (const QString &paragraph : SplitReportLines(text)) {
            if (paragraph.isEmpty()) {
                out << QString();
                continue;
            }
            QTextLayout layout(paragraph, qfont);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(qMax(1, width));
                out << paragraph.mid(line.textStart(), line.textLength());
            }
            layout.endLayout();
        }
        return out;
    }

    int lineHeight(const LogFontW &font) const override { return QFontMetrics(FontFromLogFont(font)).height(); }

    int textWidth(const LogFontW &font, const QString &text) const override
    {
        return QFontMetrics(FontFromLogFont(font)).horizontalAdvance(text);
    }
};

const TextMeasurer *&currentMeasurer()
{
    static const QtTextMeasurer real;
    static const TextMeasurer *current = &real;
    return current;
}

} // namespace

int TextMeasurer::textHeight(const LogFontW &font, const QString &text, int width) const
{
    return int(wrapLines(font, text, width).size()) * lineHeight(font);
}

const TextMeasurer &ReportMeasurer()
{
    return *currentMeasurer();
}

ScopedReportMeasurer::ScopedReportMeasurer(const TextMeasurer *measurer)
    : m_previous(currentMeasurer())
{
    if (measurer)
        currentMeasurer() = measurer;
}

ScopedReportMeasurer::~ScopedReportMeasurer()
{
    currentMeasurer() = m_previous;
}

QStringList SplitReportLines(const QString &text)
{
    QStringList lines;
    QString current;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines << current;
            current.clear();
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else {
            current += c;
        }
    }
    if (!current.isEmpty() || lines.isEmpty())
        lines << current;
    return lines;
}
