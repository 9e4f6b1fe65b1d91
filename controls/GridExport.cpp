/*
 * Writes what a grid shows to a file as tab-separated text, HTML, an XML spreadsheet or xlsx.
 * exportGrid checks that there is a data set, has sheetOf collect one list of columns and one of
 * rows, and hands both to the writer of the chosen format. The text, HTML and XML writers build
 * the file in memory and leave the disk to writeBytes, while the xlsx writer gives the target path
 * to libxlsxwriter. A row number below zero stands for a group heading, so the writers test for it
 * before they read the data set.
 */
#include "controls/GridExport.h"

#include "controls/GridModel.h"
#include "controls/GridView.h"

#include <QFile>
#include <QHeaderView>
#include <QSaveFile>
#include <QTableView>
#include <QXmlStreamWriter>

#include <xlsxwriter.h>

namespace controls {

namespace {

// The rows and columns every writer walks.
struct Sheet
{
    // Borrowed from the grid, so a Sheet must not outlive it; the row numbers below also hold only
    // until the data set or the grouping changes.
    const GridModel *model = nullptr;
    QList<int> columns; // model columns in the header's order, visible ones only
    std::vector<int> rows; // GridModel::exportRows()
};

Sheet sheetOf(const GridView *grid)
{
    Sheet sheet;
    sheet.model = grid->model();
    const QHeaderView *header = grid->table()->horizontalHeader();
    // Walks the header by screen position and turns each into a model column. With model columns
    // 0, 1, 2 and the last one dragged to the front, the list becomes 2, 0, 1.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (!header->isSectionHidden(column))
            sheet.columns << column;
    }
    sheet.rows = sheet.model->exportRows();
    return sheet;
}

QString cellText(const Sheet &sheet, int row, int column)
{
    return sheet.model->displayText(row, column);
}

// The stored number of a number cell; an invalid variant when it has none.
QVariant numberAt(const Sheet &sheet, int row, int column)
{
    const GridModel *model = sheet.model;
    // A group heading has a negative row and must be stopped before valueAt. Only columns whose
    // editor is Number count here; a Text column goes out as text even when its field holds
    // numbers.
    if (row < 0 || model->column(column).editor != EditorKind::Number || !model->dataSet())
        return QVariant();
    const platform::MemDataSet *set = model->dataSet();
    const platform::Value v = set->valueAt(row, set->findField(model->column(column).fieldName));
    bool ok = false;
    const double d = v.toDouble(&ok);
    // A value that does not convert to a double is treated like a missing one, and the writers
    // then fall back on the shown text.
    return v.hasValue() && ok ? QVariant(d) : QVariant();
}

bool writeBytes(const QString &fileName, const QByteArray &bytes, QString *error)
{
    QSaveFile file(fileName);
    // QSaveFile collects the bytes in a temporary file and replaces the target only in commit(),
    // so a failure in any of the three steps leaves an earlier file as it was. A short write
    // counts as a failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

QByteArray textFile(const Sheet &sheet)
{
    // Tab and line feed separate cells and lines, so one inside a value would shift the table.
    // Each becomes a space: "a", tab, "b" is written as "a b".
    auto clean = [](QString text) {
        return text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    };
    QStringList lines;
    QStringList captions;
    for (int c : sheet.columns)
        captions << clean(sheet.model->column(c).shownCaption());
    lines << captions.join(QLatin1Char('\t'));
    for (int row : sheet.rows) {
        if (row < 0) {
            // trimmed() takes off the indentation exportGroupText puts in front, so the nesting
            // depth is not visible in the file.
            lines << clean(sheet.model->exportGroupText(row).trimmed());
            continue;
        }
        QStringList cells;
        for (int c : sheet.columns)
            cells << clean(cellText(sheet, row, c));
        lines << cells.join(QLatin1Char('\t'));
    }
    // The join puts line ends only between lines; the one appended here closes the last line as
    // well.
    return QByteArray("\xEF\xBB\xBF") + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

QByteArray htmlFile(const Sheet &sheet)
{
    QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body>\n"
                                  "<table border=\"1\" cellspacing=\"0\">\n<tr>");
    for (int c : sheet.columns)
        html
            += QStringLiteral("<th>") + sheet.model->column(c).shownCaption().toHtmlEscaped() + QStringLiteral("</th>");
    html += QStringLiteral("</tr>\n");
    for (int row : sheet.rows) {
        if (row < 0) {
            // The column count is filled in first and the text last, so a "%1" inside a group text
            // is not mistaken for a placeholder.
            html += QStringLiteral("<tr><td colspan=\"%1\"><b>%2</b></td></tr>\n")
                        .arg(sheet.columns.size())
                        .arg(sheet.model->exportGroupText(row).trimmed().toHtmlEscaped());
            continue;
        }
        html += QStringLiteral("<tr>");
        for (int c : sheet.columns) {
            // The number only decides the alignment here; the cell shows the formatted text.
            const bool number = numberAt(sheet, row, c).isValid();
            html += (number ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>"))
                + cellText(sheet, row, c).toHtmlEscaped() + QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table>\n</body></html>\n");
    return html.toUtf8();
}

// An XML spreadsheet (the workbook XML the spreadsheet programs read).
QByteArray xmlFile(const Sheet &sheet)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeProcessingInstruction(QStringLiteral("mso-application"), QStringLiteral("progid=\"Excel.Sheet\""));
    const QString ss = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");
    // The namespace is declared under the ss prefix as well as the default one, because an
    // attribute without a prefix belongs to no namespace and Name and Type need theirs.
    xml.writeNamespace(ss, QStringLiteral("ss"));
    xml.writeDefaultNamespace(ss);
    xml.writeStartElement(ss, QStringLiteral("Workbook"));
    xml.writeStartElement(ss, QStringLiteral("Worksheet"));
    xml.writeAttribute(ss, QStringLiteral("Name"), QStringLiteral("Sheet1"));
    xml.writeStartElement(ss, QStringLiteral("Table"));
    auto cell = [&](const QString &type, const QString &text) {
        xml.writeStartElement(ss, QStringLiteral("Cell"));
        xml.writeStartElement(ss, QStringLiteral("Data"));
        xml.writeAttribute(ss, QStringLiteral("Type"), type);
        xml.writeCharacters(text);
        xml.writeEndElement();
        xml.writeEndElement();
    };
    xml.writeStartElement(ss, QStringLiteral("Row"));
    for (int c : sheet.columns)
        cell(QStringLiteral("String"), sheet.model->column(c).shownCaption());
    xml.writeEndElement();
    for (int row : sheet.rows) {
        xml.writeStartElement(ss, QStringLiteral("Row"));
        if (row < 0) {
            cell(QStringLiteral("String"), sheet.model->exportGroupText(row).trimmed());
        } else {
            for (int c : sheet.columns) {
                // A number goes out without its display format, so the spreadsheet reads a figure
                // it can calculate with rather than a text with separators.
                const QVariant number = numberAt(sheet, row, c);
                if (number.isValid())
                    cell(QStringLiteral("Number"), platform::floatText(number.toDouble()));
                else
                    cell(QStringLiteral("String"), cellText(sheet, row, c));
            }
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

bool writeXlsx(const Sheet &sheet, const QString &fileName, QString *error)
{
    // The library takes the path as bytes in the file system's encoding. The named variable keeps
    // them alive until the workbook is closed.
    const QByteArray path = QFile::encodeName(fileName);
    lxw_workbook *book = workbook_new(path.constData());
    if (!book) {
        *error = QStringLiteral("Cannot create %1").arg(fileName);
        return false;
    }
    // The sheet and the format belong to the workbook and are freed with it; a null name gives the
    // library's default sheet name.
    lxw_worksheet *ws = workbook_add_worksheet(book, nullptr);
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    for (int i = 0; i < sheet.columns.size(); ++i)
        worksheet_write_string(
            ws, 0, lxw_col_t(i), sheet.model->column(sheet.columns[i]).shownCaption().toUtf8().constData(), bold);
    // Row 0 holds the captions. From here each entry of the row list, heading or data, takes one
    // sheet row.
    lxw_row_t line = 1;
    for (int row : sheet.rows) {
        if (row < 0) {
            worksheet_write_string(
                ws, line++, 0, sheet.model->exportGroupText(row).trimmed().toUtf8().constData(), bold);
            continue;
        }
        for (int i = 0; i < sheet.columns.size(); ++i) {
            const QVariant number = numberAt(sheet, row, sheet.columns[i]);
            if (number.isValid())
                worksheet_write_number(ws, line, lxw_col_t(i), number.toDouble(), nullptr);
            else
                worksheet_write_string(
                    ws, line, lxw_col_t(i), cellText(sheet, row, sheet.columns[i]).toUtf8().constData(), nullptr);
        }
        ++line;
    }
    // Closing is what writes the file, so disk errors surface here. It also frees the workbook,
    // which must not be touched afterwards, even on failure.
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) {
        *error = QString::fromUtf8(lxw_strerror(result));
        return false;
    }
    return true;
}

} // namespace

bool exportGrid(const GridView *grid, const QString &fileName, GridExportFormat format, QString *error)
{
    // The caller may pass no error string, while the writers assign through their pointer without
    // a test; this local takes the text in that case.
    QString ignored;
    QString &text = error ? *error : ignored;
    if (!grid || !grid->model()->dataSet()) {
        text = QStringLiteral("The grid has no data set");
        return false;
    }
    const Sheet sheet = sheetOf(grid);
    switch (format) {
    case GridExportFormat::Text:
        return writeBytes(fileName, textFile(sheet), &text);
    case GridExportFormat::Html:
        return writeBytes(fileName, htmlFile(sheet), &text);
    case GridExportFormat::Xml:
        return writeBytes(fileName, xmlFile(sheet), &text);
    case GridExportFormat::Xlsx:
        return writeXlsx(sheet, fileName, &text);
    }
    return false;
}

} // namespace controls
