#pragma once

#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QPainter;
class QPrinter;
class QWidget;

// The paper as a printer's device mode gives it: a Windows paper size code,
// width and length of the portrait sheet in tenths of a millimetre, orientation
// 1 portrait or 2 landscape (0 when no printer is installed).
struct ReportPaper
{
    int PaperSize = 256;
    int PaperWidth = 2970;
    int PaperLength = 2100;
    int Orientation = 0;
    friend bool operator==(const ReportPaper &, const ReportPaper &) = default;
};

// The printer the report surface prints on and reads its paper from.
class ReportPrinter
{
public:
    virtual ~ReportPrinter() = default;

    virtual bool isInstalled() const = 0;
    // The paper of the printer's current setting; false when it has none.
    virtual bool paper(ReportPaper *paper) const = 0;
    // Makes the paper the printer's setting (a loaded template sets up the printer).
    virtual void setPaper(const ReportPaper &paper) = 0;
    // The printable page in device pixels and the device resolution in dots per inch.
    virtual QSize pagePixels() const = 0;
    virtual QSize resolution() const = 0;
    // The print dialog, limited to page 1; false when the user cancels.
    virtual bool choosePages(QWidget *parent) = 0;
    // The printer setup dialog (printer, paper, orientation); false when cancelled.
    virtual bool setupPrinter(QWidget *parent)
    {
        Q_UNUSED(parent);
        return false;
    }
    // Runs one print job: paint gets a painter on the device, in device pixels of
    // the printable page (whose size it is given). False with a reason when the job
    // could not start.
    using PaintPage = std::function<void(QPainter &painter, const QSize &pagePixels)>;
    virtual bool print(const QString &jobName, const PaintPage &paint, QString *errorText) = 0;
};

// A printer over QPrinter: the system's default printer, or a PDF file (tests,
// and "print to file").
class QtReportPrinter final : public ReportPrinter
{
public:
    // The system's default printer; not installed when the system has none.
    QtReportPrinter();
    // A PDF file of the given paper, always installed, printing without a dialog.
    QtReportPrinter(const QString &pdfFile, const ReportPaper &paper);
    ~QtReportPrinter() override;

    bool isInstalled() const override;
    bool paper(ReportPaper *paper) const override;
    void setPaper(const ReportPaper &paper) override;
    QSize pagePixels() const override;
    QSize resolution() const override;
    bool choosePages(QWidget *parent) override;
    bool setupPrinter(QWidget *parent) override;
    bool print(const QString &jobName, const PaintPage &paint, QString *errorText) override;

    QPrinter *printer() const { return m_printer.get(); }

private:
    std::unique_ptr<QPrinter> m_printer;
    bool m_installed = false;
    bool m_pdf = false;
    ReportPaper m_paper; // the paper set last
    bool m_paperSet = false;
};

// The printer the report surfaces use unless they are given another: the system's default printer.
ReportPrinter &SystemReportPrinter();
