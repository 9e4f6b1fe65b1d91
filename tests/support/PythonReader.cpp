/*
 * Runs Python scripts held as string literals and turns what they print into a QJsonDocument. Each
 * dump script takes the file's path from sys.argv[1], so the caller passes it first in args, and
 * prints a single JSON object at its end. json.dumps escapes everything outside ASCII, so Chinese
 * cell texts arrive whole whatever encoding Python gives its output.
 */
#include "tests/support/PythonReader.h"

#include <QProcess>

QJsonDocument RunPythonJson(const QString &script, const QStringList &args, QString *error)
{
    QProcess python;
    // The arguments go to the process without a shell, so paths with spaces need no quoting. After
    // -c and the script, the first of args is sys.argv[1].
    python.start(QStringLiteral("/usr/bin/python3"), QStringList {QStringLiteral("-c"), script} + args);
    // Blocks for up to two minutes. False covers both a Python that did not start and one still
    // running; an uncaught exception in the script gives a non-zero exit code, and its traceback
    // is then in the error output.
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        if (error)
            *error = QString::fromUtf8(python.readAllStandardError()) + python.errorString();
        return QJsonDocument();
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(python.readAllStandardOutput(), &parseError);
    // A success clears *error, so a text left from an earlier call does not look like a new
    // failure.
    if (error)
        *error = doc.isNull() ? parseError.errorString() : QString();
    return doc;
}

QString XlsxDumpScript()
{
    // iter_rows starts at A1 and pads to the sheet's last column, so the lists of a row share one
    // column index. The workbook is loaded without data_only, so a formula cell gives its formula
    // text, not its result. Of the borders only the left edge is read.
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
    // xlrd hands every number over as a float, so 60 comes as 60.0. Dates are stored as plain
    // numbers too: the cell type tells them apart, and the book's datemode picks the 1900 or 1904
    // calendar they count from.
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

QString GridFileDumpScript()
{
    // In cell(), bool is tested before int because Python's bool is an int: True would otherwise
    // become "n:1.0". Numbers pass through float, so 6 and 6.0 both give "n:6.0" and compare equal
    // across kinds. The xls branch also tests for BLANK cells, which xlrd reports only with
    // formatting_info on. In txt, utf-8-sig drops a byte order mark, and newline="" keeps line
    // breaks inside quoted cells. In xml, null="1" gives null while an empty element gives "s:".
    // In htm, text counts only between a cell's tags.
    return QStringLiteral(R"(
import csv, datetime, json, sys
path, kind = sys.argv[1], sys.argv[2]
def cell(v):
    if v is None:
        return None
    if isinstance(v, bool):
        return "b:%s" % v
    if isinstance(v, (int, float)):
        return "n:" + repr(float(v))
    if isinstance(v, datetime.datetime):
        return "d:" + v.isoformat()
    if isinstance(v, datetime.time):
        return "t:" + v.isoformat()
    return "s:" + v
rows, formats = [], []
if kind == "xlsx":
    import openpyxl
    from openpyxl.utils.escape import unescape
    # openpyxl hands an inline string over as it stands in the file: its "_xHHHH_" escapes
    # are decoded here by openpyxl's own rule.
    ws = openpyxl.load_workbook(path).worksheets[0]
    for row in ws.iter_rows():
        rows.append([cell(unescape(c.value) if isinstance(c.value, str) else c.value) for c in row])
        formats.append([c.number_format for c in row])
elif kind == "xls":
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)
    sh = book.sheet_by_index(0)
    for r in range(sh.nrows):
        out, fmts = [], []
        for c in range(sh.ncols):
            x = sh.cell(r, c)
            fmts.append(book.format_map[book.xf_list[x.xf_index].format_key].format_str)
            if x.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                out.append(None)
            elif x.ctype == xlrd.XL_CELL_DATE:
                out.append(cell(xlrd.xldate_as_datetime(x.value, book.datemode)))
            elif x.ctype == xlrd.XL_CELL_BOOLEAN:
                out.append(cell(bool(x.value)))
            else:
                out.append(cell(x.value))
        rows.append(out)
        formats.append(fmts)
elif kind == "txt":
    with open(path, encoding="utf-8-sig", newline="") as f:
        rows = [[cell(v) for v in r] for r in csv.reader(f, delimiter="\t")]
elif kind == "xml":
    import xml.etree.ElementTree as ET
    root = ET.parse(path).getroot()
    rows.append([cell(c.text or "") for c in root.find("columns")])
    for r in root.find("rows"):
        rows.append([None if c.get("null") == "1" else cell(c.text or "") for c in r])
elif kind == "htm":
    from html.parser import HTMLParser
    class Table(HTMLParser):
        def __init__(self):
            super().__init__(convert_charrefs=True)
            self.text = None
        def handle_starttag(self, tag, attrs):
            if tag == "tr":
                rows.append([])
            if tag in ("td", "th"):
                self.text = ""
        def handle_endtag(self, tag):
            if tag in ("td", "th"):
                rows[-1].append(cell(self.text))
                self.text = None
        def handle_data(self, data):
            if self.text is not None:
                self.text += data
    with open(path, encoding="utf-8", newline="") as f:
        Table().feed(f.read())
print(json.dumps({"rows": rows, "formats": formats}))
)");
}
