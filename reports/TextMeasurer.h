#pragma once

#include "reports/LogFont.h"

#include <QStringList>

// How the report engine measures and breaks text. Cells measure their height and
// paint their lines through the same object, so that what is measured is what is
// drawn, on the screen and on the printer alike. The real one uses Qt's font
// metrics; tests put a fixed-box measurer in its place.
class TextMeasurer
{
public:
    virtual ~TextMeasurer() = default;

    // The lines that text takes in a box of the given width: breaks at line
    // breaks (CR LF, CR or LF), at word boundaries, and inside a word that does
    // not fit. A line break at the very end opens no further line, and an empty
    // text is one empty line.
    virtual QStringList wrapLines(const LogFontW &font, const QString &text, int width) const = 0;
    // Height of one line of the font.
    virtual int lineHeight(const LogFontW &font) const = 0;
    // Advance width of a text on one line.
    virtual int textWidth(const LogFontW &font, const QString &text) const = 0;

    // How many lines wrapLines gives. A text on one line in a narrower box (when given) is on
    // one line in the wider one too, as a wider box only breaks later: a cell that is measured
    // in its full width and painted in its narrower text box then has its text laid out once.
    // fitsNarrower, when given, is set when the text is known to stay on one line, as it is,
    // in the narrower box (wrapLines there gives the text alone).
    virtual int lineCount(
        const LogFontW &font, const QString &text, int width, int narrower = 0, bool *fitsNarrower = nullptr) const;

    // Height of the wrapped text (lines × line height).
    virtual int textHeight(
        const LogFontW &font, const QString &text, int width, int narrower = 0, bool *fitsNarrower = nullptr) const;
};

// The measurer the report engine uses (Qt's metrics unless replaced).
const TextMeasurer &ReportMeasurer();

// Forgets the text breaks Qt's measurer keeps from one report to the next: the next report
// lays every text out afresh, as the first printing of new rows does.
void ForgetReportTextBreaks();

// Replaces the report engine's measurer while it lives (tests); restores the previous one.
class ScopedReportMeasurer
{
public:
    explicit ScopedReportMeasurer(const TextMeasurer *measurer);
    ~ScopedReportMeasurer();
    ScopedReportMeasurer(const ScopedReportMeasurer &) = delete;
    ScopedReportMeasurer &operator=(const ScopedReportMeasurer &) = delete;

private:
    const TextMeasurer *m_previous;
};

// Splits a text at its line breaks; a break at the end opens no further line.
QStringList SplitReportLines(const QString &text);
