#pragma once

#include <QJsonDocument>
#include <QString>
#include <QStringList>

// Runs a script with the system's /usr/bin/python3 (which has the Debian readers of
// spreadsheet files) and parses what it prints as JSON. On failure the document is
// null and *error says why (the script's own error output included).
QJsonDocument RunPythonJson(const QString &script, const QStringList &args, QString *error = nullptr);

// Scripts that print a workbook as JSON: {"sheets":[{"name":..,"rows":[[..]],...}]}.
// Dates come as ISO texts, empty cells as null.
QString XlsxDumpScript(); // openpyxl: also number formats, fonts, borders, widths
QString XlsDumpScript(); // xlrd

// A script that prints the first table of an exported grid file as JSON {"rows":[[..]],
// "formats":[[..]]}, the caption row first, read by the independent reader of its kind
// (argv[2]: "xlsx" openpyxl, "xls" xlrd, "txt" csv, "xml" xml.etree, "htm" html.parser).
// Cells are texts: "s:" text, "n:" the number's repr, "d:" ISO date-time, "t:" ISO time,
// "b:" True/False, or null; formats (workbooks only) the cells' number formats.
QString GridFileDumpScript();
