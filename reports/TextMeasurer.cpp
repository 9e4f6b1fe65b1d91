#include "reports/TextMeasurer.h"

#include <QFontMetrics>
#include <QHash>
#include <QTextLayout>

#include <cstring>
#include <deque>

namespace {

class QtTextMeasurer final : public TextMeasurer
{
public:
    QStringList wrapLines(const LogFontW &font, const QString &text, int width) const override
    {
        FontEntry &entry = entryOf(font);
        const WrapKey key {text, width};
        if (const auto it = entry.wraps.constFind(key); it != entry.wraps.cend())
            return *it;
        // A report measures and paints every cell more than once (the counting pass, the layout,
        // the page): the breaks of a text are kept, up to a bound, rather than laid out again.
        if (entry.wraps.size() >= MaxWrapsPerFont)
            entry.wraps.clear();
        const QStringList lines = layOut(entry.font, text, width);
        entry.wraps.insert(key, lines);
        return lines;
    }

    int lineHeight(const LogFontW &font) const override { return entryOf(font).lineHeight; }

    int textWidth(const LogFontW &font, const QString &text) const override
    {
        return entryOf(font).metrics.horizontalAdvance(text);
    }

private:
    static constexpr qsizetype MaxWrapsPerFont = 50000;
    using WrapKey = std::pair<QString, int>;
    struct FontEntry
    {
        LogFontW key;
        QFont font;
        QFontMetrics metrics;
        int lineHeight;
        QHash<WrapKey, QStringList> wraps;
    };

    FontEntry &entryOf(const LogFontW &font) const
    {
        // The face a design name stands for follows from the name alone: the font is the key.
        for (FontEntry &entry : m_fonts) {
            if (std::memcmp(&entry.key, &font, sizeof(LogFontW)) == 0)
                return entry;
        }
        const QFont qfont = FontFromLogFont(font);
        const QFontMetrics metrics(qfont);
        return m_fonts.emplace_back(FontEntry {font, qfont, metrics, metrics.height(), {}});
    }

    static QStringList layOut(const QFont &qfont, const QString &text, int width)
    {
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

    // Few fonts per program: a list searched in order; entries are never removed, so
    // references stay valid.
    mutable std::deque<FontEntry> m_fonts;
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
