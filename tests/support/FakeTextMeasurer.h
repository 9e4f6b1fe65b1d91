#pragma once

#include "reports/TextMeasurer.h"

// A measurer of fixed boxes: every character is charWidth wide, every line
// lineHeight high, whatever the font; lines break at line breaks and when the
// next character would not fit (at least one character per line).
class FakeTextMeasurer final : public TextMeasurer
{
public:
    explicit FakeTextMeasurer(int charWidth = 10, int lineHeight = 20)
        : m_charWidth(charWidth)
        , m_lineHeight(lineHeight)
    { }

    QStringList wrapLines(const LogFontW &, const QString &text, int width) const override
    {
        const int perLine = qMax(1, width / m_charWidth);
        QStringList out;
        for (const QString &paragraph : SplitReportLines(text)) {
            if (paragraph.isEmpty())
                out << QString();
            for (int i = 0; i < paragraph.size(); i += perLine)
                out << paragraph.mid(i, perLine);
        }
        return out;
    }
    int lineHeight(const LogFontW &) const override { return m_lineHeight; }
    int textWidth(const LogFontW &, const QString &text) const override { return int(text.size()) * m_charWidth; }

private:
    int m_charWidth;
    int m_lineHeight;
};

// Installs a FakeTextMeasurer for the life of a test fixture or scope.
class FakeMeasurerScope
{
public:
    explicit FakeMeasurerScope(int charWidth = 10, int lineHeight = 20)
        : m_measurer(charWidth, lineHeight)
        , m_scope(&m_measurer)
    { }

private:
    FakeTextMeasurer m_measurer;
    ScopedReportMeasurer m_scope;
};
