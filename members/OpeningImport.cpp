/*
 * Checks an opening-balance workbook, reads its value cells and makes the SQL for its rows; it
 * also writes sample workbooks. CheckImportSheet belongs first, as the later steps count on the
 * columns being where the titles say. For stored value and points, values read by ImportCellValue
 * go with their members through RowsToImport, and the rows kept go to ImportRowStatements. Count
 * goods use MakeStartJCSql instead. Nothing here runs SQL: that is left to the caller.
 */
#include "members/OpeningImport.h"

#include "controls/DisplayFormat.h"
#include "foundation/ExportTable.h"
#include "foundation/ExportWriters.h"
#include "foundation/MoneyRound.h"
#include "foundation/SqlText.h"
#include "platform/Workbook.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

QStringList OpeningImportTitles(OpeningKind kind)
{
    switch (kind) {
    case OpeningKind::Amount:
        return {QStringLiteral("卡号"), QStringLiteral("期初余额")};
    case OpeningKind::Count:
        return {QStringLiteral("卡号"), QStringLiteral("计次商品"), QStringLiteral("期初次数")};
    case OpeningKind::Points:
        break;
    }
    return {QStringLiteral("卡号"), QStringLiteral("期初积分")};
}

int OpeningImportMinColumns(OpeningKind kind)
{
    return int(OpeningImportTitles(kind).size());
}

// Shape is tested before the titles so that the loop reads only cells within the sheet. The sheet
// counts rows and columns from 1, the title list from 0. Columns beyond the required ones are not
// looked at, so a wrong expiry title goes unreported.
SheetCheck CheckImportSheet(OpeningKind kind, const platform::WorkbookSheet &sheet)
{
    if (sheet.columnCount() < OpeningImportMinColumns(kind) || sheet.rowCount() < 1)
        return SheetCheck::BadShape;
    const QStringList titles = OpeningImportTitles(kind);
    for (int c = 0; c < titles.size(); ++c)
        if (sheet.text(1, c + 1) != titles[c])
            return SheetCheck::BadTitles;
    return SheetCheck::Ok;
}

namespace {

// The decimal a cell stands for: a number by its 15 significant digits, a text as typed
// (thousands separators dropped). Empty for anything else, and for a number beyond 15
// whole digits, whose last digits a workbook no longer keeps.
QString cellDecimal(const platform::WorkbookCell &cell)
{
    if (cell.kind == platform::WorkbookCell::Kind::Number)
        return std::isfinite(cell.number) && std::fabs(cell.number) < 1e15 ? controls::plainNumberText(cell.number)
                                                                           : QString();
    if (cell.kind != platform::WorkbookCell::Kind::Text)
        return QString();
    QString text = cell.text.trimmed();
    text.remove(QLatin1Char(','));
    return text;
}

} // namespace

bool ImportCellValue(OpeningKind kind, const platform::WorkbookCell &cell, qint64 *value)
{
    const QString decimal = cellDecimal(cell);
    if (kind == OpeningKind::Amount) {
        Fen fen = 0;
        // To the fen with halves away from zero, as a "0.00" cell shows the number.
        if (!TextToFenHalfAway(decimal, &fen) || fen >= kImportFenLimit || fen <= -kImportFenLimit)
            return false;
        *value = fen;
        return true;
    }
    // Points and uses are whole: 12.001 is refused, 12.000 is 12.
    static const QRegularExpression whole(QStringLiteral("^([+-]?[0-9]{1,15})(?:\\.0*)?$"));
    // At most 15 digits are captured, which fits qint64, so the conversion cannot overflow. "7.00"
    // passes as 7 and "-5." as -5; ".5" has no digit before the point and is refused, as is an
    // empty decimal.
    const QRegularExpressionMatch match = whole.match(decimal);
    if (!match.hasMatch())
        return false;
    *value = match.captured(1).toLongLong();
    return true;
}

// The first pass notes the last row of each member, the second keeps a row only if it is that one.
// Upper case makes ids that differ in letter case count as one member. If a member stands on rows
// 2 and 5 and the value on row 5 was not read, both are skipped: row 2 does not step in. Row
// numbers must be distinct and skipped must not be null.
QList<ImportRow> RowsToImport(const QList<ImportRow> &rows, QList<int> *skipped)
{
    // A member on several rows gets one insert or update: the last row is the figure
    // the workbook ends with.
    QHash<QString, int> lastRow;
    for (const ImportRow &r : rows)
        if (!r.clientId.isEmpty())
            lastRow.insert(r.clientId.toUpper(), r.row);
    QList<ImportRow> taken;
    for (const ImportRow &r : rows) {
        if (!r.clientId.isEmpty() && r.valueRead && lastRow.value(r.clientId.toUpper()) == r.row)
            taken.append(r);
        else
            skipped->append(r.row);
    }
    // The sort covers the whole list, including numbers the caller had already put there.
    std::sort(skipped->begin(), skipped->end());
    return taken;
}

QString ImportMemberSql(const QString &cardCode)
{
    return QStringLiteral("select * from VIW_T_L_CLIENT_SEL where CODE=") + QuotedStr(cardCode);
}

QString ImportExistingRowSql(OpeningKind kind, const QString &clientId)
{
    return QStringLiteral("select * from ") + OpeningTable(kind) + QStringLiteral(" where T_L_CLIENT_ID=")
        + QuotedStr(clientId);
}

// An empty existingRowId chooses the insert. A value of 0 is written like any other, where
// OpeningSaveText would remove the row. The count kind must not come here: it would pair column JF
// with table T_L_STARTJC. Both statements begin with a space, so the texts of several rows can be
// joined.
QString ImportRowStatements(OpeningKind kind, const QString &clientId, const QString &existingRowId, qint64 value)
{
    const bool amount = kind == OpeningKind::Amount;
    const QString table = OpeningTable(kind);
    const QString figure = amount ? FenToText(value) : QString::number(value);
    const QString column = amount ? QStringLiteral("AMT") : QStringLiteral("JF");
    QString text = existingRowId.isEmpty()
        ? QStringLiteral(" insert into ") + table + QStringLiteral("(ID, T_L_CLIENT_ID, ") + column
            + QStringLiteral(") values(newid(),") + QuotedStr(clientId) + QLatin1Char(',') + figure + QLatin1Char(')')
        : QStringLiteral(" update ") + table + QStringLiteral(" set ") + column + QLatin1Char('=') + figure
            + QStringLiteral(" where ID=") + QuotedStr(existingRowId);
    text += (amount ? QStringLiteral(" exec PRO_RESETAMT ") : QStringLiteral(" exec PRO_RESETJF "))
        + QuotedStr(clientId);
    return text;
}

QString MakeStartJCSql(const QString &card, const QString &goods, qint64 times, const QString &expiry)
{
    return QStringLiteral("exec PRO_MAKE_STARTJC ") + QuotedStr(card) + QLatin1Char(',') + QuotedStr(goods)
        + QLatin1Char(',') + QString::number(times) + QLatin1Char(',') + QuotedStr(expiry);
}

QString ImportSummary(const QList<int> &skippedRows)
{
    QString text = QStringLiteral("导入操作完成！");
    if (skippedRows.isEmpty())
        return text;
    QStringList numbers;
    for (int i = 0; i < skippedRows.size() && i < 20; ++i)
        numbers << QString::number(skippedRows[i]);
    text += QStringLiteral("\r\n未导入的行数：%1，EXCEL行：").arg(skippedRows.size())
        + numbers.join(QStringLiteral("，"));
    // With exactly 20 rows the list is complete and gets no dots; with 25 the text gives the count
    // 25, the first 20 numbers and then the dots.
    if (skippedRows.size() > 20)
        text += QStringLiteral("……");
    return text;
}

namespace {

struct Sample
{
    const char *file;
    OpeningKind kind;
    QList<platform::Value> row;
};

} // namespace

bool WriteImportSamples(const QString &folder, QString *error)
{
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("无法创建文件夹：") + folder;
        return false;
    }
    const Sample samples[] = {
        {"期初余额导入样例.xlsx", OpeningKind::Amount, {QStringLiteral("8001"), 100.5}},
        {"期初计次余额导入样例.xlsx", OpeningKind::Count,
            {QStringLiteral("8001"), QStringLiteral("洗车"), 10, QStringLiteral("2027-12-31")}},
        {"期初积分导入样例.xlsx", OpeningKind::Points, {QStringLiteral("8001"), 200}},
    };
    for (const Sample &s : samples) {
        const QString path = QDir(folder).filePath(QString::fromUtf8(s.file));
        // An existing file is left as it is, so a sample the user changed is not overwritten. A
        // failed write ends the loop, and samples written before it remain.
        if (QFileInfo::exists(path))
            continue;
        QStringList titles = OpeningImportTitles(s.kind);
        // OpeningImportTitles lists required columns only, so the title for the sample's fourth
        // value is added here.
        if (s.kind == OpeningKind::Count)
            titles << QStringLiteral("到期日期");
        QList<ExportColumn> columns;
        // The value column is the last required one: index 1 for stored value and points, 2 for
        // count goods, whose expiry at index 3 is a text again.
        for (int c = 0; c < titles.size(); ++c) {
            // The value column holds numbers; the card, the good and the date are texts.
            const bool number = c == OpeningImportMinColumns(s.kind) - 1;
            columns.append(ExportColumn(titles[c], titles[c], number ? ExportKind::Float : ExportKind::Text));
        }
        ExportTable table;
        table.setColumns(columns);
        table.addRow(std::vector<platform::Value>(s.row.begin(), s.row.end()));
        const ExportOutcome outcome = WriteGridXlsx(table, path);
        if (!outcome.ok) {
            *error = outcome.error;
            return false;
        }
    }
    return true;
}
