#pragma once

#include "reports/ReportPrinter.h"

#include <QSize>
#include <QString>

#include <memory>

class QPainter;
class QPrinter;
class QWidget;

// The printer a laid-out report prints its pages on: a job of several sheets, with the
// printer dialog asking for a page range.
class ReportJobPrinter
{
public:
    virtual ~ReportJobPrinter() = default;

    virtual bool isInstalled() const = 0;
    // Puts the paper (size and orientation) on the printer for the jobs that follow.
    virtual void setPaper(const ReportPaper &paper) = 0;
    // The printer dialog offering pages minPage..maxPage, *from and *to preset; false when
    // the user cancels, else the chosen range in *from and *to.
    virtual bool choosePageRange(QWidget *parent, int minPage, int maxPage, int *from, int *to) = 0;
    // Starts a job; false with the reason when it cannot start.
    virtual bool beginJob(const QString &title, QString *errorText) = 0;
    // The painter of the current sheet, in device pixels, and the printable size of a sheet.
    virtual QPainter &painter() = 0;
    virtual QSize pagePixels() const = 0;
    virtual void newSheet() = 0;
    virtual bool endJob() = 0;
    // Abandons the running job: what was sent so far is dropped. False when the printer
    // could not abort it.
    virtual bool abortJob() = 0;
};

// A job printer over QPrinter: the system's default printer, or a PDF file (receipts
// printed to a file, tests).
class QtJobPrinter final : public ReportJobPrinter
{
public:
    QtJobPrinter();
    // A PDF file of the given paper, always installed; its dialog accepts the preset range.
    QtJobPrinter(const QString &pdfFile, const ReportPaper &paper);
    ~QtJobPrinter() override;

    bool isInstalled() const override;
    void setPaper(const ReportPaper &paper) override;
    bool choosePageRange(QWidget *parent, int minPage, int maxPage, int *from, int *to) override;
    bool beginJob(const QString &title, QString *errorText) override;
    QPainter &painter() override;
    QSize pagePixels() const override;
    void newSheet() override;
    bool endJob() override;
    bool abortJob() override;

private:
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    bool m_pdf = false;
};

// The printer reports print on unless they are given another: the system's default printer.
ReportJobPrinter &SystemJobPrinter();
