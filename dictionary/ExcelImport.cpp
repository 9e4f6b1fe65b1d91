/*
 * Turns the rows of a worksheet into insert statements for one module's table, guided by the
 * module's column dictionary. Column labels and sheet headers are first paired as text entries;
 * ExcelImporter::run resolves these to columns, loads the existing key values when the key column
 * is matched, and then takes the rows from row 2 on through a duplicate test, a required test, the
 * insert and an update that stamps the creator. The Import...Value functions make the SQL
 * literals. A rejected row is logged and the loop goes on with the next one.
 */
#include "dictionary/ExcelImport.h"

#include "dictionary/DDPackage.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/LogFile.h"
#include "foundation/OrderedID.h"
#include "foundation/SqlText.h"
#include "foundation/TextUtils.h"
#include "platform/ProgramDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

using platform::WorkbookCell;
using platform::WorkbookSheet;

namespace {

// Entries are split at the first occurrence, so a label must not contain this text itself.
const QString Separator = QStringLiteral("<==>");
const QString LogName = QStringLiteral("导入失败行.txt");
const QString ClientModule = QStringLiteral("T_L_CLIENT");

QString removeBlanks(const QString &text)
{
    QString out = text;
    out.remove(QLatin1Char(' '));
    return out;
}

QString withoutMark(const QString &item)
{
    // The mark is expected as the last character: "姓名*" becomes "姓名", and an item without "*"
    // comes back unchanged.
    return item.contains(QLatin1Char('*')) ? item.left(item.size() - 1) : item;
}

bool isClient(const QString &module)
{
    return TrimUpper(module) == ClientModule;
}

// Date texts people type into a sheet: ISO-like forms first, then the user's own format.
QDate parseDateText(const QString &text)
{
    static const char *const formats[] = {"yyyy-M-d", "yyyy/M/d", "yyyy.M.d", "yyyy年M月d日", "yyyyMMdd"};
    const QString t = text.trimmed();
    // Only the part before the first blank is tried against the fixed forms: "2024-3-5 10:20"
    // gives 5 March 2024 and the time is dropped.
    const QString datePart = t.section(QLatin1Char(' '), 0, 0);
    for (const char *f : formats) {
        const QDate d = QDate::fromString(datePart, QString::fromUtf8(f));
        if (d.isValid())
            return d;
    }
    const QDateTime iso = QDateTime::fromString(t, Qt::ISODate);
    if (iso.isValid())
        return iso.date();
    // The result may still be invalid; ImportDateValue turns that into NULL.
    return QLocale::system().toDate(t, QLocale::ShortFormat);
}

bool writableFile(const QString &path)
{
    // Opening for append tests the access by really creating the file when it is absent, and keeps
    // what an existing file holds.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    file.close();
    return true;
}

} // namespace

QStringList ImportColumnItems(DBPkg *dd, const QString &module, QString *mustInputCol)
{
    QStringList items;
    // Cleared before the early return, so a caller does not go on with the names of an earlier
    // call.
    mustInputCol->clear();
    if (!dd || !dd->qry)
        return items;
    platform::MemDataSet *q = dd->qry;
    for (int r = 0; r < q->recordCount(); ++r) {
        const auto value = [&](const char *name) { return q->valueAt(r, q->findField(QLatin1String(name))); };
        const QString col = value("COL").toString().trimmed();
        const QString lbl = value("LBL").toString();
        if (value("READONLY").toInt() != 1 && value("ISSYS").toInt() != 1) {
            if (value("ISNOTNULL").toInt() == 1) {
                // The mark and the name are set together: a required column NAME labelled 姓名 gives
                // the item "姓名*" and adds "NAME," to *mustInputCol.
                items.append(lbl + QLatin1Char('*'));
                *mustInputCol += col + QLatin1Char(',');
            } else {
                items.append(lbl);
            }
        } else if (isClient(module)
            && (TrimUpper(col) == QLatin1String("AMT") || TrimUpper(col) == QLatin1String("JF"))) {
            // These two are listed without the mark and stay out of *mustInputCol, whatever their
            // ISNOTNULL says.
            items.append(lbl);
        }
    }
    return items;
}

QStringList WorkbookHeaders(const WorkbookSheet &sheet)
{
    QStringList headers;
    for (int c = 1; c <= sheet.columnCount(); ++c) {
        const QString text = sheet.text(1, c);
        // Headers to the right of a blank cell are not returned, whereas ExcelColumnIndex searches
        // the whole of row 1.
        if (removeBlanks(text).isEmpty())
            break;
        headers.append(text);
    }
    return headers;
}

QString MatchEntry(const QString &columnItem, const QString &header)
{
    return withoutMark(columnItem) + Separator + header;
}

QString MatchLabel(const QString &entry)
{
    const qsizetype at = entry.indexOf(Separator);
    return at < 0 ? entry : entry.left(at);
}

QString MatchHeader(const QString &entry)
{
    const qsizetype at = entry.indexOf(Separator);
    // An entry without the separator has no header, while MatchLabel takes all of it as the label.
    return at < 0 ? QString() : entry.mid(at + Separator.size());
}

QStringList AutoMatch(const QStringList &columnItems, const QStringList &headers)
{
    QStringList matches;
    for (const QString &item : columnItems) {
        QString label = item;
        if (label.endsWith(QLatin1Char('*')))
            label.chop(1);
        for (const QString &header : headers) {
            if (header.compare(label, Qt::CaseInsensitive) == 0) {
                matches.append(MatchEntry(item, header));
                // One entry per item: a further header with the same text is ignored, but one
                // header may serve several items of the same label.
                break;
            }
        }
    }
    return matches;
}

MatchCheck CheckMatches(const QStringList &columnItems, const QStringList &matches)
{
    if (matches.isEmpty())
        return {false, QStringLiteral("没有任何导入条件，请选择！"), -1};
    for (int i = 0; i < columnItems.size(); ++i) {
        const QString &item = columnItems[i];
        if (!item.contains(QLatin1Char('*')))
            continue;
        const QString prefix = withoutMark(item) + Separator;
        const bool matched
            = std::any_of(matches.begin(), matches.end(), [&](const QString &m) { return m.contains(prefix); });
        // The test ends at the first required item without an entry and returns its position in
        // columnItems.
        if (!matched)
            return {false, QStringLiteral("必填项【") + item + QStringLiteral("】没有内容匹配"), i};
    }
    return {};
}

// Columns count from 1, so values of 0 and below are free to mean "no column"; importRow relies on
// this. Of two equal headers the left one is used.
int ExcelColumnIndex(const WorkbookSheet &sheet, const QString &header)
{
    const QString wanted = header.trimmed();
    for (int c = 1; c <= sheet.columnCount(); ++c) {
        if (sheet.text(1, c).trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

QString ImportIntValue(const QString &text)
{
    if (text == QStringLiteral("移动加权平均法"))
        return QStringLiteral("1");
    if (text == QStringLiteral("全月一次加权平均法"))
        return QStringLiteral("2");
    // Blank and unreadable texts differ: "" gives null, while "3.5" or "abc" is no whole number
    // and gives 0. "007" becomes 7.
    if (removeBlanks(text).isEmpty())
        return QStringLiteral("null");
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? QString::number(n) : QStringLiteral("0");
}

QString ImportFloatValue(const WorkbookCell &cell)
{
    using Kind = WorkbookCell::Kind;
    // A Boolean cell reads as TRUE or FALSE, which is no number: it gives 0 like any
    // other unreadable text, and never a word in the statement.
    if (cell.kind == Kind::Number)
        return cell.toText();
    bool ok = false;
    const double v = cell.toText().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return QStringLiteral("0");
    // Going back through a Number cell gives a number typed as text the same form as a real
    // numeric cell.
    return WorkbookCell {Kind::Number, v, {}}.toText();
}

QString ImportDateValue(const WorkbookCell &cell)
{
    QDate date;
    if (cell.isDate())
        date = cell.dateTime().date();
    else if (cell.kind == WorkbookCell::Kind::Text && !removeBlanks(cell.text).isEmpty())
        date = parseDateText(cell.text);
    // Reached by blank and unreadable texts and by cells that are neither a date nor text; the row
    // is not rejected for it.
    if (!date.isValid())
        return QStringLiteral("NULL");
    return QLatin1Char('\'') + date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
}

QString ImportBoolValue(const WorkbookCell &cell)
{
    const QString text = cell.toText();
    if (text == QStringLiteral("是"))
        return QStringLiteral("1");
    if (text == QStringLiteral("否"))
        return QStringLiteral("0");
    // The number of a Boolean cell is read directly, since its text would come out of
    // ImportFloatValue as 0 even for TRUE.
    if (cell.kind == WorkbookCell::Kind::Boolean)
        return cell.number != 0 ? QStringLiteral("1") : QStringLiteral("0");
    // Other texts follow the number rules, so "yes" gives 0 and not an error.
    return ImportFloatValue(cell);
}

QString ImportLogPath()
{
    const QString inProgramDir = platform::ProgramFile(LogName);
    if (writableFile(inProgramDir))
        return inProgramDir;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.local/share/tesmar");
    // The data folder need not exist yet; mkpath creates it together with its parents.
    QDir().mkpath(folder);
    return QDir(folder).filePath(LogName);
}

// One matched dictionary column and the place of its values in the sheet. excelColumn counts from
// 1; -1 means that the header was not found, and importRow then leaves the field out of the
// insert.
struct ExcelImporter::Column
{
    QString col;
    QString lbl;
    QString type; // trimmed, upper-cased
    // When not empty, the cell holds a NAME of this module and its ID is inserted instead; this
    // goes before the type.
    QString fkMod;
    int excelColumn = -1;
};

// The packages are kept as bare pointers and not owned, so they must outlive the importer.
ExcelImporter::ExcelImporter(const QString &module, DBPkg *dd, DBPkg *exec, DBPkg *keys)
    : m_module(module.trimmed())
    , m_dd(dd)
    , m_exec(exec)
    , m_keys(keys)
{ }

void ExcelImporter::log(const QString &text)
{
    WriteLogFileAt(m_logPath, text);
}

// Fills *columns with one entry per database column, and *keyColumn with the sheet column of the
// unique key, 0 when that key takes no part in the import. False is returned only for a key name
// that CheckSqlName refuses.
bool ExcelImporter::buildColumns(
    const WorkbookSheet &sheet, const QStringList &matches, QList<Column> *columns, int *keyColumn)
{
    platform::MemDataSet *q = m_dd->qry;
    const int fCol = q->findField(QStringLiteral("COL")), fLbl = q->findField(QStringLiteral("LBL")),
              fType = q->findField(QStringLiteral("TYPE")), fFk = q->findField(QStringLiteral("FKMOD")),
              fKey = q->findField(QStringLiteral("ISNOTREPEAT"));
    // The search ends at the first ISNOTREPEAT row that yields a name; a name found by an earlier
    // run is kept.
    for (int r = 0; r < q->recordCount() && m_keyCol.isEmpty(); ++r) {
        if (q->valueAt(r, fKey).toInt() == 1)
            m_keyCol = TrimUpper(q->valueAt(r, fCol).toString());
    }
    // loadKeys puts this name into its select as plain text, so it has to pass as an SQL name
    // first.
    if (!m_keyCol.isEmpty() && !CheckSqlName(m_keyCol))
        return false;
    *keyColumn = 0;
    for (const QString &entry : matches) {
        const QString label = MatchLabel(entry);
        int row = -1;
        // Labels are compared exactly, and the first row wins when two share a label. An entry
        // whose label is not in the dictionary is passed over.
        for (int r = 0; r < q->recordCount() && row < 0; ++r) {
            if (q->valueAt(r, fLbl).toString() == label)
                row = r;
        }
        if (row < 0)
            continue;
        Column c {q->valueAt(row, fCol).toString().trimmed(), label, TrimUpper(q->valueAt(row, fType).toString()),
            q->valueAt(row, fFk).toString().trimmed(), ExcelColumnIndex(sheet, MatchHeader(entry))};
        if (!CheckSqlName(c.col))
            continue; // left out; ErrorLog.txt names it
        // A header that was not found (-1) becomes 0, the value with which run leaves out the
        // duplicate test.
        if (TrimUpper(c.col) == m_keyCol)
            *keyColumn = qMax(c.excelColumn, 0);
        // A column matched twice takes the header of its later entry, as one field of the insert.
        const auto same = std::find_if(columns->begin(), columns->end(),
            [&](const Column &o) { return o.col.compare(c.col, Qt::CaseInsensitive) == 0; });
        if (same != columns->end())
            same->excelColumn = c.excelColumn;
        else
            columns->append(c);
    }
    return true;
}

bool ExcelImporter::loadKeys()
{
    m_keyValues.clear();
    if (m_keyCol.isEmpty())
        return true;
    QString err;
    // Without the existing keys no duplicate could be seen: the import does not start.
    if (!m_keys->DBSQL(QStringLiteral("select ") + m_keyCol + QStringLiteral(" from ") + m_module, err)) {
        m_error = err;
        return false;
    }
    platform::MemDataSet *q = m_keys->qry;
    for (int r = 0; r < q->recordCount(); ++r) {
        const platform::Value v = q->valueAt(r, 0);
        // Folded like the sheet's keys in run, so that "ABC" and "abc" meet as duplicates. NULL
        // keys are not remembered.
        if (v.hasValue())
            m_keyValues.insert(v.toString().toCaseFolded());
    }
    return true;
}

// Gives one cell as an SQL literal. An empty result means that the type cannot be imported, which
// is not the same as the literal NULL.
QString ExcelImporter::valueFor(const Column &column, const WorkbookCell &cell)
{
    const QString text = cell.toText();
    if (!column.fkMod.isEmpty()) {
        if (!m_lookups.contains(column.fkMod)) {
            // Creating the entry before asking for the package means that a module without data is
            // asked for once per run and not again for each row.
            QHash<QString, QString> &names = m_lookups[column.fkMod];
            if (DBPkg *fk = GetFKPkg(column.fkMod); fk && fk->qry) {
                const int fId = fk->qry->findField(QStringLiteral("ID")),
                          fName = fk->qry->findField(QStringLiteral("NAME"));
                for (int r = 0; fId >= 0 && fName >= 0 && r < fk->qry->recordCount(); ++r) {
                    const QString name = fk->qry->valueAt(r, fName).toString();
                    // When several rows share a name, the ID of the first one counts.
                    if (!names.contains(name))
                        names.insert(name, fk->qry->valueAt(r, fId).toString());
                }
            }
        }
        const auto &names = m_lookups[column.fkMod];
        const auto it = names.constFind(text);
        // The name must match exactly, blanks and letter case included; an unknown one gives NULL
        // and the row is still imported.
        return it == names.cend() ? QStringLiteral("NULL") : QuotedStr(*it);
    }
    if (column.type.contains(QLatin1String("STR")))
        return text.isEmpty() ? QStringLiteral("NULL") : QuotedStr(text);
    if (column.type == QLatin1String("INT"))
        return ImportIntValue(text);
    if (column.type == QLatin1String("FLOAT"))
        return ImportFloatValue(cell);
    if (column.type == QLatin1String("DT"))
        return ImportDateValue(cell);
    if (column.type == QLatin1String("BOOL"))
        return ImportBoolValue(cell);
    // Pictures are not taken from the sheet, but NULL keeps a matched picture column from failing
    // the row as an unknown type would.
    if (column.type == QLatin1String("IMG") || column.type == QLatin1String("IMAGE"))
        return QStringLiteral("NULL");
    return {};
}

bool ExcelImporter::importRow(const WorkbookSheet &sheet, int row, const QList<Column> &columns)
{
    QStringList fields {QStringLiteral("ID")};
    QString id;
    // The ID is made before the insert so that the update below can find the new row by it.
    NewOrderedID(id);
    QStringList values {QuotedStr(id)};
    for (const Column &c : columns) {
        if (c.excelColumn <= 0)
            continue;
        const QString value = valueFor(c, sheet.cell(row, c.excelColumn));
        // A statement with a field but no value would only be refused by the server.
        if (value.isEmpty()) {
            log(QStringLiteral("行号：%1，原因：字段【%2】的类型%3不能导入").arg(row).arg(c.lbl, c.type));
            return false;
        }
        // Brackets allow a column name that is a reserved word. With NAME matched the statement
        // reads: insert into T (ID,[NAME]) values('id','value').
        fields.append(QLatin1Char('[') + c.col + QLatin1Char(']'));
        values.append(value);
    }
    const QString insert = QStringLiteral("insert into ") + m_module + QStringLiteral(" (")
        + fields.join(QLatin1Char(',')) + QStringLiteral(") values(") + values.join(QLatin1Char(','))
        + QLatin1Char(')');
    if (!m_exec->doSQL(insert, LastErrMsg)) {
        log(QStringLiteral("行号：%1，原因：%2").arg(row).arg(LastErrMsg));
        return false;
    }
    QString update = QStringLiteral("update ") + m_module + QStringLiteral(" set CREATEUSER=")
        + QuotedStr(AppInfo->GetString(BagKey::UserID)) + QStringLiteral(",CREATEDATE=GETDATE()");
    if (isClient(m_module))
        update += QStringLiteral(",T_L_SHOP_ID=") + QuotedStr(AppInfo->GetString(BagKey::T_L_SHOP_ID));
    update += QStringLiteral(" where ID=") + QuotedStr(id);
    // A table without these columns refuses the update: the row is imported all the same.
    QString ignored;
    m_exec->doSQL(update, ignored);
    // Counts the inserted rows, whatever became of the update.
    ++m_count;
    return true;
}

bool ExcelImporter::run(const WorkbookSheet &sheet, const QStringList &matches)
{
    // An importer can run more than once: the count, the error and the cached keys and lookups of
    // an earlier run must not carry over.
    m_count = 0;
    m_error.clear();
    m_keyValues.clear();
    m_lookups.clear();
    if (onStage)
        onStage(QStringLiteral("正在进行导入前准备……"));
    m_logPath = ImportLogPath();
    // The log holds the rejected rows of this run only.
    QFile::remove(m_logPath);
    // The module name becomes the table name in the statements, so nothing is sent before it has
    // passed the name check.
    if (!m_dd || !m_dd->qry || !CheckSqlName(m_module)) {
        m_error = QStringLiteral("资料名称不合法，无法导入：") + m_module;
        return false;
    }
    QList<Column> columns;
    int keyColumn = 0;
    if (!buildColumns(sheet, matches, &columns, &keyColumn)) {
        m_error = QStringLiteral("唯一字段名称不合法，无法导入：") + m_keyCol;
        return false;
    }
    if (onStage)
        onStage(QStringLiteral("开始执行导入操作……"));
    if (onProgress)
        onProgress(0, 0);
    // The existing keys are only needed when the key column is matched.
    if (keyColumn != 0 && !loadKeys())
        return false;

    // The required columns are those the column list marks: their Excel columns, when matched.
    QString mustInputCol;
    // Called only for the names in mustInputCol; the returned items are not needed.
    ImportColumnItems(m_dd, m_module, &mustInputCol);
    QList<int> requiredColumns;
    for (const QString &col : mustInputCol.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        for (const Column &c : columns) {
            if (c.col.compare(col, Qt::CaseInsensitive) == 0 && c.excelColumn > 0)
                requiredColumns.append(c.excelColumn);
        }
    }

    bool ok = true;
    const int rows = sheet.rowCount();
    // Row 1 holds the headers.
    for (int r = 2; r <= rows; ++r) {
        if (!m_keyCol.isEmpty() && keyColumn != 0) {
            const QString key = sheet.text(r, keyColumn).toCaseFolded();
            // An empty key is compared like any other, so a second row with a blank key counts as
            // a duplicate.
            if (m_keyValues.contains(key)) {
                log(QStringLiteral("与档案现有数据重复，行号：%1").arg(r));
                continue;
            }
            // Remembered before the row is inserted: a later row with the same key is skipped even
            // if this one is then rejected for another reason.
            m_keyValues.insert(key);
        }
        const bool missing = std::any_of(
            requiredColumns.begin(), requiredColumns.end(), [&](int c) { return sheet.text(r, c).isEmpty(); });
        if (missing) {
            log(QStringLiteral("必填项数据为空，行号：%1").arg(r));
            continue;
        }
        // Only a failed row makes the result false; rows skipped above as duplicate or incomplete
        // do not.
        if (!importRow(sheet, r, columns))
            ok = false;
        // With 5 rows, row 2 reports 1 * 100 / 4 = 25 and row 5 reports 100. The divisor cannot be
        // 0, as the loop body needs at least 2 rows.
        if (onProgress)
            onProgress(r, (r - 1) * 100 / (rows - 1));
    }
    // Skipped rows pass over the report in the loop, so this one brings the bar to 100 even when
    // the last row was skipped.
    if (onProgress)
        onProgress(rows, 100);
    return ok;
}
