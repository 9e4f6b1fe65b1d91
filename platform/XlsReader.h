#pragma once

#include "platform/Workbook.h"

namespace platform {

// Reads the active sheet of a BIFF workbook (.xls, Excel 97-2003 and older) through
// libfreexl: texts in UTF-8 whatever the file's code page, dates told apart by their
// formats. The library does not tell which sheet was active when the file was saved, so
// that is read from the workbook's window record (XlsActiveSheet.h); the first sheet
// when the file does not say.
class XlsReader : public WorkbookReader
{
public:
    bool read(const QString &fileName, WorkbookSheet *sheet) override;
};

} // namespace platform
