#pragma once

#include <QByteArray>

namespace platform {

// The sheet a BIFF workbook (.xls) showed when it was saved: the WINDOW1 record's active
// tab, read from the workbook stream of the compound file. Answers the position among the
// workbook's sheets (BOUNDSHEET order, chart sheets included) and whether that sheet is a
// worksheet; -1 when the file does not tell (or is not what it claims to be).
struct XlsActiveSheet
{
    int tab = -1; // among all sheets
    int worksheet = -1; // among the worksheets only; -1 when the active sheet is no worksheet
    int sheets = 0; // sheets listed
};
XlsActiveSheet ReadXlsActiveSheet(const QByteArray &file);

} // namespace platform
