#pragma once

#include "platform/Workbook.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class DBPkg;

// The Excel import wizard's work, apart from its window: which dictionary columns may be
// imported, how the workbook's headers pair with them, and the import itself, one insert
// per row built from the column dictionary. Values go into the statements in SQL's own
// forms (numbers with ".", dates 'yyyy-MM-dd'), texts quoted with their quotes doubled.

// The items of the column list (the dictionary labels, required ones marked "*") for the
// module's column rows in SEQ order; *mustInputCol gets the COL of each required column
// followed by ",". Read-only and system columns are left out, but for the members'
// opening balance AMT and points JF of T_L_CLIENT.
QStringList ImportColumnItems(DBPkg *dd, const QString &module, QString *mustInputCol);

// The texts of row 1 from column 1 up to the first cell that is blank.
QStringList WorkbookHeaders(const platform::WorkbookSheet &sheet);

// A match entry: label (without its "*") + "<==>" + header, e.g. 姓名<==>会员姓名.
QString MatchEntry(const QString &columnItem, const QString &header);
QString MatchLabel(const QString &entry); // the text before "<==>"
QString MatchHeader(const QString &entry); // the text after "<==>"

// Automatic matching: for each column item in order, the first header equal to its label
// (letter case ignored) gives an entry.
QStringList AutoMatch(const QStringList &columnItems, const QStringList &headers);

// The test before an import: at least one entry, and an entry for every required column.
struct MatchCheck
{
    bool ok = true;
    QString message;
    int columnIndex = -1; // the required column item that lacks an entry
};
MatchCheck CheckMatches(const QStringList &columnItems, const QStringList &matches);

// The first column of row 1 whose text equals the header (both trimmed, letter case
// ignored); -1 when none.
int ExcelColumnIndex(const platform::WorkbookSheet &sheet, const QString &header);

// Values of cells for the column types of the dictionary, as SQL literals.
QString ImportIntValue(const QString &text); // the two costing methods as 1 and 2, blank null
QString ImportFloatValue(const platform::WorkbookCell &cell); // unreadable and empty 0
QString ImportDateValue(const platform::WorkbookCell &cell); // 'yyyy-MM-dd' or NULL
QString ImportBoolValue(const platform::WorkbookCell &cell); // 是 1, 否 0, else as a number

// Where the rows an import skipped are written: 导入失败行.txt in the program folder, or in
// the per-user data folder when the program folder cannot take it.
QString ImportLogPath();

// One import of the rows 2 .. rowCount() of a sheet into a module's table.
class ExcelImporter
{
public:
    // dd: the module's column dictionary; exec runs the statements, keys selects the
    // existing key values (both on the shared connection).
    ExcelImporter(const QString &module, DBPkg *dd, DBPkg *exec, DBPkg *keys);

    std::function<void(const QString &stage)> onStage; // "当前操作" texts
    std::function<void(int row, int percent)> onProgress; // after each row inserted or failed

    // Runs the import of the matched columns; false when a row failed or the import could
    // not start (then error() says why and nothing was sent). Skipped rows are logged.
    bool run(const platform::WorkbookSheet &sheet, const QStringList &matches);

    int importCount() const { return m_count; }
    QString error() const { return m_error; }
    QString logPath() const { return m_logPath; }

private:
    struct Column;
    QString valueFor(const Column &column, const platform::WorkbookCell &cell);
    bool buildColumns(
        const platform::WorkbookSheet &sheet, const QStringList &matches, QList<Column> *columns, int *keyColumn);
    bool loadKeys();
    bool importRow(const platform::WorkbookSheet &sheet, int row, const QList<Column> &columns);
    void log(const QString &text);

    QString m_module;
    DBPkg *m_dd;
    DBPkg *m_exec;
    DBPkg *m_keys;
    QString m_keyCol;
    QSet<QString> m_keyValues; // case-folded
    QHash<QString, QHash<QString, QString>> m_lookups; // FKMOD -> NAME -> ID
    int m_count = 0;
    QString m_error;
    QString m_logPath;
};
