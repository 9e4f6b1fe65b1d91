#pragma once

#include "reports/ReportPrinter.h"

#include <QImage>
#include <QPainter>

// A printer double: installed or not, with a paper and a printable page of its
// own; printing paints into an image that the test can look at.
class FakeReportPrinter final : public ReportPrinter
{
public:
    explicit FakeReportPrinter(bool installed = true)
        : m_installed(installed)
    { }

    bool isInstalled() const override { return m_installed; }
    bool paper(ReportPaper *paper) const override
    {
        if (!m_installed || !paper)
            return false;
        *paper = m_paper;
        return true;
    }
    void setPaper(const ReportPaper &paper) override
    {
        m_paper = paper;
        ++setPaperCalls;
    }
    QSize pagePixels() const override { return m_installed ? m_pagePixels : QSize(); }
    QSize resolution() const override { return m_installed ? m_resolution : QSize(); }
    bool choosePages(QWidget *) override
    {
        ++dialogsShown;
        return acceptDialog;
    }
    bool print(const QString &jobName, const PaintPage &paint, QString *) override
    {
        lastJobName = jobName;
        page = QImage(m_pagePixels, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        paint(painter, m_pagePixels);
        ++jobs;
        return true;
    }

    void setPage(const QSize &pixels, const QSize &dpi)
    {
        m_pagePixels = pixels;
        m_resolution = dpi;
    }

    bool acceptDialog = true;
    int dialogsShown = 0;
    int jobs = 0;
    int setPaperCalls = 0;
    QString lastJobName;
    QImage page;

private:
    bool m_installed;
    // A4 portrait at 192 dots per inch, the whole sheet printable.
    ReportPaper m_paper {9, 2100, 2970, 1};
    QSize m_pagePixels {1587, 2245};
    QSize m_resolution {192, 192};
};
