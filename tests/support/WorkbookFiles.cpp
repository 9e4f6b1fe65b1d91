/*
 * Builds spreadsheet files in two ways. The first hands typed cell values to libxlsxwriter, which
 * writes a finished workbook to the caller's path. The second assembles a package by hand: sheet
 * XML is wrapped around given rows, the workbook and relationship parts are generated around the
 * sheets, and the resulting list of named parts is packed into ZIP bytes. The steps of the second
 * way share no state, so a caller can alter, drop or add parts between them.
 */
#include "tests/support/WorkbookFiles.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>
#include <zip.h>

namespace WorkbookFiles {

namespace {

// The date and clock fields are copied as they read, with no time zone conversion, and
// milliseconds are dropped.
lxw_datetime toLxw(const QDateTime &when)
{
    return {when.date().year(), when.date().month(), when.date().day(), when.time().hour(), when.time().minute(),
        double(when.time().second())};
}

} // namespace

bool WriteXlsx(const QString &path, const QList<QList<QVariant>> &rows, const QString &sheetName)
{
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    if (!book)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(book, sheetName.toUtf8().constData());
    // The two formats belong to the workbook and are freed with it. A date cell holds only a
    // serial number, so without a format 2024-01-02 would show as 45293.
    lxw_format *dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "yyyy-mm-dd");
    lxw_format *dateTimeFormat = workbook_add_format(book);
    format_set_num_format(dateTimeFormat, "yyyy-mm-dd hh:mm:ss");
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant &v = rows[r][c];
            switch (v.typeId()) {
            case QMetaType::QString:
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), v.toString().toUtf8().constData(), nullptr);
                break;
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::Double:
                // Integers pass through double as well, which is exact up to 2^53; an eleven-digit
                // number such as 13800138000 keeps every digit.
                worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), v.toDouble(), nullptr);
                break;
            case QMetaType::Bool:
                worksheet_write_boolean(sheet, lxw_row_t(r), lxw_col_t(c), v.toBool(), nullptr);
                break;
            case QMetaType::QDate: {
                lxw_datetime d = toLxw(QDateTime(v.toDate(), QTime(0, 0)));
                worksheet_write_datetime(sheet, lxw_row_t(r), lxw_col_t(c), &d, dateFormat);
                break;
            }
            case QMetaType::QDateTime: {
                lxw_datetime d = toLxw(v.toDateTime());
                worksheet_write_datetime(sheet, lxw_row_t(r), lxw_col_t(c), &d, dateTimeFormat);
                break;
            }
            // An invalid value or a type not listed above writes nothing, but c still advances: in
            // {"a", QVariant(), 3} the 3 lands in the third column.
            default:
                break;
            }
        }
    }
    // The file is written out only here, and the same call frees the workbook, so book, sheet and
    // the formats must not be used afterwards.
    return workbook_close(book) == LXW_NO_ERROR;
}

QByteArray ZipArchive(const QList<QPair<QString, QByteArray>> &parts)
{
    // The archive is built on disk and read back. The folder is removed when dir goes out of
    // scope, after file, declared later, has been closed.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("parts.zip"));
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return {};
    for (const auto &part : parts) {
        zip_fileinfo info {};
        zipOpenNewFileInZip64(zip, part.first.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
            Z_DEFAULT_COMPRESSION, 0);
        zipWriteInFileInZip(zip, part.second.constData(), unsigned(part.second.size()));
        zipCloseFileInZip(zip);
    }
    // Closing writes the central directory at the end of the archive, so it has to come before the
    // file is read.
    zipClose(zip, nullptr);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<QPair<QString, QByteArray>> XlsxParts(const QList<QPair<QString, QByteArray>> &sheets,
    const QByteArray &sharedStrings, const QByteArray &styles, int activeTab, const QByteArray &workbookPr)
{
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    const QByteArray relType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    QByteArray workbook = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook " + ns + ">" + workbookPr;
    // The index counts from 0 and is not compared with the number of sheets, so an out-of-range
    // tab is written as given.
    if (activeTab >= 0)
        workbook += "<bookViews><workbookView activeTab=\"" + QByteArray::number(activeTab) + "\"/></bookViews>";
    workbook += "<sheets>";
    QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    QList<QPair<QString, QByteArray>> parts;
    for (int i = 0; i < sheets.size(); ++i) {
        // One number ties the three places together: the sheet at i = 0 gets sheetId 1,
        // relationship rId1 and the part sheet1.xml.
        const QByteArray n = QByteArray::number(i + 1);
        workbook += "<sheet name=\"" + sheets[i].first.toUtf8() + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + relType + "worksheet\" Target=\"worksheets/sheet" + n
            + ".xml\"/>";
        // A null array leaves the part out while the workbook and relationships still name it,
        // giving a dangling reference; an empty but non-null array adds a part of zero bytes.
        if (!sheets[i].second.isNull())
            parts.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1), sheets[i].second});
    }
    workbook += "</sheets></workbook>";
    if (!sharedStrings.isEmpty()) {
        // The letter suffix keeps this id apart from the numbered ids of the sheets.
        rels += "<Relationship Id=\"rIdS\" Type=\"" + relType + "sharedStrings\" Target=\"sharedStrings.xml\"/>";
        parts.append({QStringLiteral("xl/sharedStrings.xml"), sharedStrings});
    }
    if (!styles.isEmpty()) {
        rels += "<Relationship Id=\"rIdT\" Type=\"" + relType + "styles\" Target=\"styles.xml\"/>";
        parts.append({QStringLiteral("xl/styles.xml"), styles});
    }
    rels += "</Relationships>";
    // Prepending runs backwards, so the final order is _rels/.rels, xl/workbook.xml, its
    // relationships, then the sheets, shared strings and styles.
    parts.prepend({QStringLiteral("xl/_rels/workbook.xml.rels"), rels});
    parts.prepend({QStringLiteral("xl/workbook.xml"), workbook});
    parts.prepend({QStringLiteral("_rels/.rels"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\""
            + relType + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"});
    return parts;
}

// The rows are inserted as they are, so the caller supplies whole row elements with any escaping
// already done.
QByteArray SheetXml(const QByteArray &rows)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
           "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        + rows + "</sheetData></worksheet>";
}

} // namespace WorkbookFiles
