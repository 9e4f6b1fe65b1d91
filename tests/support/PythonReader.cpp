#include "tests/support/PythonReader.h"

#include <QProcess>

QJsonDocument RunPythonJson(const QString &script, const QStringList &args, QString *error)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList {QStringLiteral("-c"), script} + args);
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        if (error)
            *error = QString::fromUtf8(python.readAllStandardError()) + python.errorString();
        return QJsonDocument();
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(python.readAllStandardOutput(), &parseError);
    if (error)
        *error = doc.isNull() ? parseError.errorString() : QString();
    return doc;
}

QString XlsxDumpScript()
{
    return QStringLiteral(R"(
import json, sys, datetime, openpyxl
from openpyxl.utils import get_column_letter
wb = openpyxl.load_workbook(sys.argv[1])
def val(v):
    if isinstance(v, (datetime.datetime, datetime.date, datetime.time)):
        return v.isoformat()
    return v
out = {"sheets": []}
for ws in wb.worksheets:
    rows, formats, fonts, borders = [], [], [], []
    for row in ws.iter_rows():
        rows.append([val(c.value) for c in row])
        formats.append([c.number_format for c in row])
        fonts.append([[c.font.name, c.font.sz, bool(c.font.b)] for c in row])
        borders.append([c.border.left.style for c in row])
    widths = [ws.column_dimensions[get_column_letter(i + 1)].width for i in range(ws.max_column)]
    out["sheets"].append({"name": ws.title, "rows": rows, "formats": formats, "fonts": fonts,
                          "borders": borders, "widths": widths})
print(json.dumps(out))
)");
}

QString XlsDumpScript()
{
    return QStringLiteral(R"(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
out = {"sheets": []}
for sh in book.sheets():
    rows = []
    for r in range(sh.nrows):
        cells = []
        for c in range(sh.ncols):
            cell = sh.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_EMPTY:
                cells.append(None)
            elif cell.ctype == xlrd.XL_CELL_DATE:
                cells.append(xlrd.xldate_as_datetime(cell.value, book.datemode).isoformat())
            elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
                cells.append(bool(cell.value))
            else:
                cells.append(cell.value)
        rows.append(cells)
    out["sheets"].append({"name": sh.name, "rows": rows})
print(json.dumps(out))
)");
}
