#include "platform/XlsActiveSheet.h"
#include "platform/XlsxReader.h"

#include <QHash>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// A fixed package around the parts the input gives: archives are fuzzed as they stand,
// other inputs are the XML parts "shared strings NUL styles NUL sheet" (fewer NULs leave the
// first parts out), so mutations reach the XML readers without having to keep a ZIP intact.
QHash<QString, QByteArray> partsOf(const QByteArray &bytes)
{
    const QByteArray rels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    QHash<QString, QByteArray> parts;
    parts.insert(QStringLiteral("xl/workbook.xml"),
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"" + rels.chopped(1)
            + "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    parts.insert(QStringLiteral("xl/_rels/workbook.xml.rels"),
        "<Relationships><Relationship Id=\"rId1\" Type=\"" + rels
            + "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + rels
            + "sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship Id=\"rId3\" Type=\"" + rels
            + "styles\" Target=\"styles.xml\"/></Relationships>");
    const QList<QByteArray> pieces = bytes.split('\0');
    const qsizetype n = pieces.size();
    parts.insert(QStringLiteral("xl/worksheets/sheet1.xml"), pieces.last());
    parts.insert(QStringLiteral("xl/sharedStrings.xml"), n >= 2 ? pieces[0] : QByteArray("<sst/>"));
    parts.insert(QStringLiteral("xl/styles.xml"), n >= 3 ? pieces[1] : QByteArray("<styleSheet/>"));
    return parts;
}

} // namespace

// Any bytes: the reader either refuses them with a message and an empty sheet, or yields
// a sheet whose cells within its counts answer their texts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    // Compound files go to the .xls window reader, the one part of the .xls path that is ours.
    if (bytes.startsWith("\xD0\xCF\x11\xE0")) {
        const platform::XlsActiveSheet active = platform::ReadXlsActiveSheet(bytes);
        if (active.tab >= active.sheets || active.worksheet > active.tab)
            std::abort();
        return 0;
    }
    platform::XlsxReader reader;
    platform::WorkbookSheet sheet;
    const bool ok = bytes.startsWith("PK") ? reader.readBytes(bytes, &sheet) : reader.readParts(partsOf(bytes), &sheet);
    if (!ok) {
        if (reader.errorString().isEmpty() || sheet.rowCount() != 0)
            std::abort();
        return 0;
    }
    if (sheet.rowCount() > platform::WorkbookSheet::MaxRows
        || sheet.columnCount() > platform::WorkbookSheet::MaxColumns)
        std::abort();
    for (int r = 1; r <= sheet.rowCount() && r <= 64; ++r) {
        for (int c = 1; c <= sheet.columnCount() && c <= 64; ++c)
            (void)sheet.text(r, c);
    }
    return 0;
}
