/*
 * Turns the pages of a laid-out report into spreadsheet records, RTF text or pictures. Each export
 * opens an ExportPages first, then reads one page at a time from page 1, converts its lines and
 * frees them before the next, so only one page's cells are in memory. The spreadsheet and the RTF
 * text are gathered in a single byte array and written at the end, while pictures are saved page
 * by page. A page that cannot be read does not make an export return false; a failed layout or
 * write does.
 */
#include "reports/ReportExport.h"

#include "reports/ParvelReportStyle.h"
#include "reports/ReportCell.h"
#include "reports/ReportLine.h"
#include "reports/ReportPageFiles.h"
#include "reports/ReportPrinting.h"

#include "foundation/MessageBoxes.h"
#include "platform/GbkCodec.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QtEndian>

#include <cmath>

namespace {

// The pages an export reads: those of the report's open preview while it prints from them,
// else a layout of its own that goes with this object.
class ExportPages
{
public:
    // Must succeed before count() or read() is called, as both use m_pages unchecked. Preview
    // pages are only borrowed; a layout made here is owned by m_own.
    bool open(TParvelReportStyle &report, QString *errorText)
    {
        m_pages = report.PrintForWtReportPreview ? PreviewPages(report) : nullptr;
        if (m_pages)
            return true;
        QString error;
        m_own = LayOutToPageFiles(report, false, &error);
        // A layout can fail without giving a reason; the caller then gets the text about a data
        // set that is not set or not open.
        if (!m_own) {
            if (errorText)
                *errorText = error.isEmpty() ? QStringLiteral("数据集没有设置或没有打开！") : error;
            return false;
        }
        m_pages = m_own.get();
        return true;
    }
    int count() const { return m_pages->pageCount(); }
    // Page n's lines (the caller frees them); false after the box for a page that is gone.
    bool read(int page, ReportPageHeader *header, QList<TReportLine *> *lines) const
    {
        QString error;
        if (m_pages->read(page, header, lines, &error))
            return true;
        ShowInfo(error, QStringLiteral("报表信息"));
        return false;
    }

private:
    const ReportPageFiles *m_pages = nullptr;
    std::unique_ptr<ReportPageFiles> m_own;
};

// Pages 1 .. n of a spreadsheet or RTF export: a report of fewer than two pages is its page 1.
int textExportPages(const ExportPages &pages)
{
    return qMax(1, pages.count());
}

// QSaveFile puts the bytes in a temporary file and replaces the target only on commit, so a failed
// or short write leaves an existing file as it was.
bool writeFile(const QString &FileName, const QByteArray &bytes, QString *errorText)
{
    QSaveFile file(FileName);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (errorText)
        *errorText = QStringLiteral("无法保存文件 %1：%2").arg(FileName, file.errorString());
    return false;
}

void putU16(QByteArray &out, quint16 value)
{
    const quint16 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&le), 2);
}

// A record is its type, the length of its data and the data, both numbers as 16-bit little-endian.
// The data must therefore stay below 65536 bytes.
void xlsRecord(QByteArray &out, quint16 type, const QByteArray &data)
{
    putU16(out, type);
    putU16(out, quint16(data.size()));
    out.append(data);
}

void xlsLabel(QByteArray &out, int row, int col, const QString &text)
{
    // A cell text fits a page file (5000 GBK bytes), far below a record's limit.
    const QByteArray bytes = platform::ToGbk(text);
    QByteArray data;
    putU16(data, quint16(row));
    putU16(data, quint16(col));
    putU16(data, 0);
    putU16(data, quint16(bytes.size()));
    data.append(bytes);
    xlsRecord(out, 0x0204, data);
}

// One line per report line: the tab stops, then the runs of its text cells.
void rtfLines(const QList<TReportLine *> &lines, QList<QByteArray> *out)
{
    for (const TReportLine *line : lines) {
        // Stays empty for a line without text cells, which still gets its empty paragraph below
        // and so keeps its height in the text flow.
        QByteArray tabs;
        QByteArray runs;
        for (const TReportCell *cell : line->Cells()) {
            if (cell->CellType() != IsText || cell->OwnerCell())
                continue;
            const ReportCellFields &f = cell->Fields();
            if (tabs.isEmpty())
                tabs = "\\pard\\plain";
            // Pixels to twips, 1440 to the inch: at 96 dpi a left edge of 96 gives 1440 + 20 =
            // 1460.
            const int twips = int(std::lround(1440.0 / ReportScreenDpi * f.TextRect.Left)) + 20;
            tabs += "\\tql\\tx" + QByteArray::number(twips);
            runs += "\\tab\\plain\\f0";
            // Tenths of a point, then cut to whole points and doubled, as \fs counts half points.
            // At 96 dpi a height of -15 gives 112, so 11 points and \fs22; a height of 0 takes
            // \fs18.
            const int h = DivOrZero(std::abs(f.LogFont.lfHeight) * 720, ReportScreenDpi);
            runs += h == 0 ? QByteArray("\\fs18") : "\\fs" + QByteArray::number(h / 10 * 2);
            // Weight 0 is "any weight", which the cells paint as normal (400).
            if (f.LogFont.lfWeight != 400 && f.LogFont.lfWeight != 0)
                runs += "\\b";
            if (f.LogFont.lfItalic)
                runs += "\\i";
            if (f.LogFont.lfUnderline)
                runs += "\\ul";
            if (f.LogFont.lfStrikeOut)
                runs += "\\strike";
            // The space ends the last control word; without it, leading letters of the text would
            // be read as part of that word.
            runs += ' ' + RtfEscape(f.CellText);
        }
        out->append(tabs);
        out->append("{\\plain" + runs + "{\\fs1\\par}}");
    }
}

} // namespace

QByteArray RtfEscape(const QString &text)
{
    const QByteArray bytes = platform::ToGbk(text);
    QByteArray out;
    out.reserve(bytes.size() * 2);
    // The trail byte is consumed together with its lead byte, because in GBK it may equal "\", "{"
    // or "}". The pair 81 5C becomes \'81\'5C, not an escaped backslash. A lead byte at the very
    // end has no partner and is copied as it is.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = quint8(bytes.at(i));
        if (b == '\\' || b == '{' || b == '}') {
            out += '\\';
            out += char(b);
        } else if (b >= 0x81 && b <= 0xFE && i + 1 < bytes.size()) {
            const auto trail = quint8(bytes.at(++i));
            out += "\\'" + QByteArray::number(b, 16).toUpper().rightJustified(2, '0') + "\\'"
                + QByteArray::number(trail, 16).toUpper().rightJustified(2, '0');
        } else {
            out += char(b);
        }
    }
    return out;
}

bool SaveToExcelFile(TParvelReportStyle &report, const QString &FileName, QString *errorText)
{
    ExportPages pages;
    if (!pages.open(report, errorText))
        return false;
    QByteArray out;
    // The length is given because the data starts with a zero byte, where a plain C string would
    // end.
    xlsRecord(out, 0x0809, QByteArray("\x00\x00\x10\x00\x00\x00\x00\x00", 8));
    const int count = textExportPages(pages);
    int row = 0;
    for (int page = 1; page <= count; ++page) {
        ReportPageHeader header;
        QList<TReportLine *> lines;
        if (pages.read(page, &header, &lines)) {
            for (const TReportLine *line : std::as_const(lines)) {
                for (qsizetype c = 0; c < line->Cells().size(); ++c) {
                    const TReportCell *cell = line->Cells().at(c);
                    // A merged cell writes nothing, but c still advances, so the cells after it
                    // keep their columns.
                    if (!cell->OwnerCell())
                        xlsLabel(out, row, int(c), cell->CellText());
                }
                ++row;
            }
            qDeleteAll(lines);
        }
        // Added for an unreadable page too. With two pages of 10 lines, the second starts at row
        // 13, counted from 0.
        if (count >= 2)
            row += 3;
    }
    xlsRecord(out, 0x000A, {});
    return writeFile(FileName, out, errorText);
}

bool SaveToWordFile(TParvelReportStyle &report, const QString &FileName, QString *errorText)
{
    ExportPages pages;
    if (!pages.open(report, errorText))
        return false;
    QList<QByteArray> lines {RtfHeader};
    const int count = textExportPages(pages);
    for (int page = 1; page <= count; ++page) {
        // The break comes before the page is read, so an unreadable page still leaves its break.
        if (page > 1)
            lines.append("{\\page }");
        ReportPageHeader header;
        QList<TReportLine *> pageLines;
        if (pages.read(page, &header, &pageLines)) {
            rtfLines(pageLines, &lines);
            qDeleteAll(pageLines);
        }
    }
    // Closes the group that RtfHeader opens.
    lines.append("}");
    QByteArray out;
    for (const QByteArray &line : std::as_const(lines))
        out += line + "\r\n";
    return writeFile(FileName, out, errorText);
}

bool SaveToBitmap(TParvelReportStyle &report, const QString &OutPath, int nPicType, QString *errorText)
{
    ExportPages pages;
    if (!pages.open(report, errorText))
        return false;
    const bool jpeg = nPicType == 1;
    // Unlike the text exports, a report with no pages writes no picture and returns true.
    for (int page = 1; page <= pages.count(); ++page) {
        ReportPageHeader header;
        QList<TReportLine *> lines;
        if (!pages.read(page, &header, &lines))
            continue;
        // At least one pixel each way, as a QImage with a zero side is null and cannot be painted
        // on.
        QImage picture(qMax(1, report.PageWidth()), qMax(1, report.PageHeight()), QImage::Format_RGB32);
        picture.fill(Qt::white);
        {
            // The inner block ends the painter before the picture is saved.
            QPainter painter(&picture);
            PaintReportPage(painter, header, lines, picture.size());
        }
        qDeleteAll(lines);
        const QString path = OutPath + QString::number(page) + (jpeg ? QStringLiteral(".jpg") : QStringLiteral(".Bmp"));
        QSaveFile file(path);
        // The format is named because it is not taken from a file suffix when saving to a device.
        // A failure here stops the export, and pictures of earlier pages stay on disk.
        if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, jpeg ? "JPG" : "BMP") || !file.commit()) {
            if (errorText)
                *errorText = QStringLiteral("无法保存文件 %1：%2").arg(path, file.errorString());
            return false;
        }
        // Lets waiting events run between pages, so the window keeps responding during a long
        // export.
        QCoreApplication::processEvents();
    }
    return true;
}
