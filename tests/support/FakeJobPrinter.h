#pragma once

#include "reports/ReportPaperSize.h"
#include "reports/ReportPrintJob.h"

#include <QImage>
#include <QList>
#include <QPainter>

#include <functional>
#include <memory>

// A job printer double: counts dialogs, jobs and sheets and keeps the papers it was given; every sheet is painted into
// an image the test can look at. The dialog answers with the range the test sets.
class FakeJobPrinter final : public ReportJobPrinter
{
public:
    explicit FakeJobPrinter(bool installed = true)
        : m_installed(installed)
    { }

    bool isInstalled() const override { return m_installed; }
    // The sheets take the paper's size at 96 dots per inch, as a real printer's would.
    void setPaper(const ReportPaper &paper) override
    {
        papers << paper;
        const QSizeF mm = PageLayoutFromPaper(paper).fullRect(QPageLayout::Millimeter).size();
        m_pixels = QSize(qRound(mm.width() / 25.4 * 96), qRound(mm.height() / 25.4 * 96));
    }
    bool choosePageRange(QWidget *, int minPage, int maxPage, int *from, int *to) override
    {
        ++dialogsShown;
        lastRange = {minPage, maxPage};
        if (chosenFrom > 0)
            *from = chosenFrom;
        if (chosenTo > 0)
            *to = chosenTo;
        return acceptDialog;
    }
    bool beginJob(const QString &title, QString *) override
    {
        ++jobs;
        jobTitles << title;
        startSheet();
        return true;
    }
    QPainter &painter() override { return *m_painter; }
    QSize pagePixels() const override { return m_pixels; }
    void newSheet() override
    {
        m_painter.reset();
        if (afterSheet)
            afterSheet();
        if (!aborted)
            startSheet();
    }
    bool endJob() override
    {
        m_painter.reset();
        return !aborted;
    }
    bool abortJob() override
    {
        ++abortCalls;
        aborted = abortSucceeds;
        return abortSucceeds;
    }

    bool acceptDialog = true;
    int chosenFrom = 0;
    int chosenTo = 0;
    int dialogsShown = 0;
    int jobs = 0;
    std::pair<int, int> lastRange;
    QStringList jobTitles;
    QList<ReportPaper> papers; // the papers put on the printer, in order
    QList<QImage> sheets;
    // Runs after each sheet is painted, before the next starts (a user stopping the job).
    std::function<void()> afterSheet;
    bool abortSucceeds = true;
    bool aborted = false;
    int abortCalls = 0;

private:
    void startSheet()
    {
        sheets.append(QImage(m_pixels, QImage::Format_RGB32));
        sheets.last().fill(Qt::white);
        m_painter = std::make_unique<QPainter>(&sheets.last());
    }

    bool m_installed;
    QSize m_pixels {794, 1123};
    std::unique_ptr<QPainter> m_painter;
};
