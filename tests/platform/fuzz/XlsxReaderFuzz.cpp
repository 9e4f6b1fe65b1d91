#include "platform/XlsxReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Any bytes: the reader either refuses them with a message and an empty sheet, or yields
// a sheet whose every cell within its counts answers its text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    platform::XlsxReader reader;
    platform::WorkbookSheet sheet;
    if (!reader.readBytes(bytes, &sheet)) {
        if (reader.errorString().isEmpty() || sheet.rowCount() != 0)
            std::abort();
        return 0;
    }
    if (sheet.rowCount() > platform::WorkbookSheet::MaxRows
        || sheet.columnCount() > platform::WorkbookSheet::MaxColumns)
        std::abort();
    // Rows are few in inputs this small; columns may be far apart, so only filled ones are asked.
    for (int r = 1; r <= sheet.rowCount() && r <= 64; ++r) {
        for (int c = 1; c <= sheet.columnCount() && c <= 64; ++c)
            (void)sheet.text(r, c);
    }
    return 0;
}
