#include "reports/TextMeasurer.h"

#include <QFontMetrics>
#include <QHash>
#include <QTextLayout>

#include <array>
#include <cstring>
#include <deque>
#include <vector>

namespace {

// The breaks of texts already laid out in one font, in two generations: a break found again
// moves to the newer one, and when that one is full the older one goes. A report that shows
// more texts than a generation holds so keeps those of its last pages instead of losing all
// at once, and one that shows fewer keeps all of them from one printing to the next. A text
// that stays on one line is kept as no lines at all (no list to allocate).
class WrapCache
{
public:
    const QStringList *find(const QString &text, int width)
    {
        if (const QStringList *again = findInOrder(text, width))
            return again;
        Shared *shared = sharedSlot(text, width);
        if (shared && shared->width == width && shared->text.constData() == text.constData()
            && shared->text.size() == text.size()) {
            shared->hits = qMin(shared->hits + 1, 8);
            noteAsked(text, width, shared->lines);
            return &shared->lines;
        }
        const WrapKey key {text, width};
        const QStringList *found = nullptr;
        if (const auto it = m_recent.constFind(key); it != m_recent.cend()) {
            found = &*it;
        } else {
            // Left in the older generation too: it goes as a whole, and taking one out costs more.
            const auto old = m_older.constFind(key);
            if (old == m_older.cend())
                return nullptr;
            found = &insert(key, *old);
        }
        // A text found again keeps its place against a few texts shown once (a row's serial
        // number, its goods' name) that would otherwise push it out.
        if (shared && shared->hits > 0)
            --shared->hits;
        else if (shared)
            *shared = {text, width, *found, 0};
        noteAsked(text, width, *found);
        return found;
    }
    void clear()
    {
        m_recent = {};
        m_older = {};
        m_shared = {};
        m_asked = {};
        m_nextAsked = 0;
    }
    const QStringList &insert(const QString &text, int width, QStringList lines)
    {
        const QStringList &kept = insert(WrapKey {text, width}, std::move(lines));
        noteAsked(text, width, kept);
        return kept;
    }

private:
    using WrapKey = std::pair<QString, int>;
    // About 60 bytes a break (the texts are shared with the cells that show them): some 30 MB
    // at most, a fraction of what a report of that many texts holds in its pages.
    static constexpr qsizetype MaxPerGeneration = qsizetype(1) << 18;

    const QStringList &insert(const WrapKey &key, QStringList lines)
    {
        if (m_recent.size() >= MaxPerGeneration) {
            m_older = std::move(m_recent);
            m_recent = {};
            // It will be as full again: room made at once is not rehashed on the way.
            m_recent.reserve(MaxPerGeneration);
        }
        return *m_recent.insert(key, std::move(lines));
    }

    // A text whose data many cells share (a number shown again, a heading on every page) is
    // found by its data's address in a small table before its characters are hashed. The
    // table holds the text, so its data is not freed and another text put at that address
    // while it is held; texts over data the text does not own are left out of it.
    struct Shared
    {
        QString text;
        int width = -1;
        QStringList lines;
        int hits = 0;
    };
    static constexpr size_t SharedSlots = 256;
    Shared *sharedSlot(const QString &text, int width)
    {
        if (!const_cast<QString &>(text).data_ptr().d_ptr())
            return nullptr;
        const auto at = quintptr(text.constData());
        return &m_shared[((at >> 4) ^ (at >> 12) ^ quintptr(width) * 0x9E3779B1u) % SharedSlots];
    }

    // Each layout of a report asks for its texts in the order the last one did: the texts are
    // kept in the order they were asked, and a text asked where it stood last time is found by
    // comparing it with the one kept there, read from start to end, before it is hashed and
    // looked for in the tables. The first text asked begins the order again.
    struct Asked
    {
        QString text;
        int width = -1;
        QStringList lines;
    };
    static bool same(const Asked &a, const QString &text, int width)
    {
        return a.width == width && a.text.size() == text.size()
            && (a.text.constData() == text.constData() || a.text == text);
    }
    const QStringList *findInOrder(const QString &text, int width)
    {
        if (m_nextAsked < m_asked.size() && same(m_asked[m_nextAsked], text, width))
            return &m_asked[m_nextAsked++].lines;
        if (m_nextAsked > 0 && !m_asked.empty() && same(m_asked.front(), text, width)) {
            m_nextAsked = 1;
            return &m_asked.front().lines;
        }
        return nullptr;
    }
    void noteAsked(const QString &text, int width, const QStringList &lines)
    {
        if (m_nextAsked < m_asked.size())
            m_asked[m_nextAsked] = {text, width, lines};
        else if (m_asked.size() < size_t(MaxPerGeneration))
            m_asked.push_back({text, width, lines});
        else
            return;
        ++m_nextAsked;
    }

    QHash<WrapKey, QStringList> m_recent;
    QHash<WrapKey, QStringList> m_older;
    std::array<Shared, SharedSlots> m_shared;
    std::vector<Asked> m_asked;
    size_t m_nextAsked = 0;
};

class QtTextMeasurer final : public TextMeasurer
{
public:
    QStringList wrapLines(const LogFontW &font, const QString &text, int width) const override
    {
        const QStringList &lines = breaksOf(entryOf(font), text, width);
        return lines.isEmpty() ? QStringList {text} : lines;
    }

    int lineCount(const LogFontW &font, const QString &text, int width, int narrower, bool *fitsNarrower) const override
    {
        return lineCountIn(entryOf(font), text, width, narrower, fitsNarrower);
    }

    // Every cell of a layout asks this: the font is found once for the lines and their height.
    int textHeight(
        const LogFontW &font, const QString &text, int width, int narrower, bool *fitsNarrower) const override
    {
        FontEntry &entry = entryOf(font);
        return lineCountIn(entry, text, width, narrower, fitsNarrower) * entry.lineHeight;
    }

    int lineHeight(const LogFontW &font) const override { return entryOf(font).lineHeight; }

    int textWidth(const LogFontW &font, const QString &text) const override
    {
        return entryOf(font).metrics.horizontalAdvance(text);
    }

    void forgetBreaks() const
    {
        for (FontEntry &entry : m_fonts)
            entry.wraps.clear();
    }

private:
    struct FontEntry
    {
        LogFontW key;
        QFont font;
        QFontMetrics metrics;
        int lineHeight;
        WrapCache wraps;
    };

    static int lineCountIn(FontEntry &entry, const QString &text, int width, int narrower, bool *fitsNarrower)
    {
        if (fitsNarrower)
            *fitsNarrower = false;
        if (narrower > 0 && narrower < width && breaksOf(entry, text, narrower).isEmpty()) {
            if (fitsNarrower)
                *fitsNarrower = true;
            return 1;
        }
        const QStringList &lines = breaksOf(entry, text, width);
        return lines.isEmpty() ? 1 : int(lines.size());
    }

    FontEntry &entryOf(const LogFontW &font) const
    {
        // The cells of a report nearly all share a font: the last one found is tried first.
        if (m_last && std::memcmp(&m_last->key, &font, sizeof(LogFontW)) == 0)
            return *m_last;
        // The face a design name stands for follows from the name alone: the font is the key.
        for (FontEntry &entry : m_fonts) {
            if (std::memcmp(&entry.key, &font, sizeof(LogFontW)) == 0)
                return *(m_last = &entry);
        }
        const QFont qfont = FontFromLogFont(font);
        const QFontMetrics metrics(qfont);
        return *(m_last = &m_fonts.emplace_back(FontEntry {font, qfont, metrics, metrics.height(), {}}));
    }

    // The breaks of text in a box of width, empty when the text stays on one line as it is.
    // A report measures and paints every cell more than once (the counting pass, the layout,
    // the page): the breaks are kept rather than laid out again.
    static const QStringList &breaksOf(FontEntry &entry, const QString &text, int width)
    {
        if (const QStringList *kept = entry.wraps.find(text, width))
            return *kept;
        QStringList lines = layOut(entry.font, text, width);
        if (lines.size() == 1 && lines.front() == text)
            lines.clear();
        return entry.wraps.insert(text, width, std::move(lines));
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
    mutable FontEntry *m_last = nullptr;
};

const QtTextMeasurer &realMeasurer()
{
    static const QtTextMeasurer real;
    return real;
}

const TextMeasurer *&currentMeasurer()
{
    static const TextMeasurer *current = &realMeasurer();
    return current;
}

} // namespace

int TextMeasurer::lineCount(const LogFontW &font, const QString &text, int width, int, bool *fitsNarrower) const
{
    if (fitsNarrower)
        *fitsNarrower = false;
    return int(wrapLines(font, text, width).size());
}

int TextMeasurer::textHeight(
    const LogFontW &font, const QString &text, int width, int narrower, bool *fitsNarrower) const
{
    return lineCount(font, text, width, narrower, fitsNarrower) * lineHeight(font);
}

const TextMeasurer &ReportMeasurer()
{
    return *currentMeasurer();
}

void ForgetReportTextBreaks()
{
    realMeasurer().forgetBreaks();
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
    if (!text.contains(u'\r') && !text.contains(u'\n'))
        return {text};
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
