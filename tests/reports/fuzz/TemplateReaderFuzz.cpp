#include "reports/ReportTemplateFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Any bytes: the reader either refuses them or yields a template that the writer writes and
// the reader reads back to the same bytes again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    ReportTemplate t;
    TemplateReadError error;
    if (!ReadReportTemplate(bytes, &t, &error)) {
        if (error.kind == TemplateReadError::None)
            std::abort();
        return 0;
    }
    QByteArray written;
    // A text of 5000 bytes may come back longer only where the codec replaced bytes that
    // are not GBK; that refusal is the writer's to make.
    if (!WriteReportTemplate(t, &written))
        return 0;
    ReportTemplate again;
    if (!ReadReportTemplate(written, &again, &error))
        std::abort();
    QByteArray rewritten;
    if (!WriteReportTemplate(again, &rewritten) || rewritten != written)
        std::abort();
    return 0;
}
