#pragma once

#include "platform/Workbook.h"

#include <QByteArray>
#include <QHash>

namespace platform {

// Reads the active sheet of an Office Open XML workbook (.xlsx): the ZIP parts are
// inflated in memory; the sheet and the shared strings are scanned in one pass over their
// bytes (XmlScanner), and read with QXmlStreamReader where they hold more than plain XML, as
// the small parts are. Cell texts
// come from the shared strings or inline strings; numbers are told from dates by the
// number format of the cell's style (built-in date formats and custom formats with
// date or time codes); the 1904 date system is honoured. A workbook whose archive,
// parts or references do not hold together is refused, never half read; so is one with a
// formula saved without its result, since no formula is computed here.
class XlsxReader : public WorkbookReader
{
public:
    bool read(const QString &fileName, WorkbookSheet *sheet) override;
    // The same from the bytes of a file.
    bool readBytes(const QByteArray &bytes, WorkbookSheet *sheet);
    // The same from the parts of a package already unpacked (part name -> bytes).
    bool readParts(const QHash<QString, QByteArray> &parts, WorkbookSheet *sheet);

    // Off, the plain shapes of cells and string items are no longer matched in place: every
    // token of the sheet goes through the scanner (a guard for comparing both; on by default).
    void setMatchShapes(bool on) { m_matchShapes = on; }

    class PartSource; // where the parts come from (XlsxReader.cpp)

private:
    bool readFrom(PartSource &parts, WorkbookSheet *sheet);

    bool m_matchShapes = true;
};

} // namespace platform
