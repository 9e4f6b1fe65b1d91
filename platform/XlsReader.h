#pragma once

#include "platform/Workbook.h"

namespace platform {

// Reads the first worksheet of a BIFF workbook (.xls, Excel 97-2003 and older) through
// libfreexl: texts in UTF-8 whatever the file's code page, dates told apart by their
// formats. The library does not tell which sheet was active when the file was saved,
// so the first one is read.
class XlsReader : public WorkbookReader
{
public:
    bool read(const QString &fileName, WorkbookSheet *sheet) override;
};

} // namespace platform
