/*
 * Builds the SQL texts with which the menu and dictionary designer inserts, updates and deletes
 * rows, and the script that recreates a module's table. Nothing is executed here; the functions
 * only hand back strings. Text values pass through QuotedStr, the three menu numbers are parsed
 * and written out again as digits, and names put into the table script must first pass
 * CheckSqlName.
 */
#include "dictionary/MenuSetSql.h"

#include "foundation/SqlText.h"
#include "platform/MemDataSet.h"

#include <iterator>

namespace {

QString joined(const QStringList &parts)
{
    return parts.join(QLatin1Char(','));
}

// The three numeric boxes of a menu row, checked in the order the panel shows them.
bool menuNumbers(const MenuRowInput &row, QString *seq, QString *hide, QString *level, QString *refusal)
{
    // The chain stops at the first bad box, so the refusal names that one, and the three outputs
    // are written only when all have passed. Formatting the parsed number again turns " 007 " into
    // 7, so the unquoted part of the statement holds nothing but digits and a possible minus sign.
    if (!CheckWholeNumber(row.seq, QStringLiteral("顺序"), refusal)
        || !CheckWholeNumber(row.hide, QStringLiteral("隐藏"), refusal)
        || !CheckWholeNumber(row.menuLevel, QStringLiteral("层级"), refusal))
        return false;
    *seq = QString::number(row.seq.trimmed().toLongLong());
    *hide = QString::number(row.hide.trimmed().toLongLong());
    *level = QString::number(row.menuLevel.trimmed().toLongLong());
    return true;
}

// Entry i names the column for values[i] in ActionUpdateSql. ActionInsertSql spells out its own
// column list, which has to keep this same order or values land in the wrong columns.
const char *const ActionFields[] = {"NAME", "FORMCLASS", "MODNAME", "PARVALUE", "PRI", "LBL", "FORMTYPE"};

} // namespace

bool CheckWholeNumber(const QString &text, const QString &caption, QString *refusal)
{
    // Parsing fails on empty text, on decimals such as "1.5" and on numbers beyond 64 bits. The
    // refusal is written only in that case, so a caller's earlier text survives a success.
    bool ok = false;
    text.trimmed().toLongLong(&ok);
    if (!ok)
        *refusal = QStringLiteral("“") + caption + QStringLiteral("”必须是整数！");
    return ok;
}

bool MenuInsertSql(const MenuRowInput &row, QString *sql, QString *refusal)
{
    QString seq, hide, level;
    // On a refusal sql keeps its former content, so it may be used only after a true return.
    if (!menuNumbers(row, &seq, &hide, &level, refusal))
        return false;
    *sql = QStringLiteral("insert into T_L_MENU(CODE, NAME, SEQ, PARENT, MENULEVEL, ACTNAME, HIDE) values(")
        + joined(
            {QuotedStr(row.code), QuotedStr(row.name), seq, QuotedStr(row.parent), level, QuotedStr(row.actName), hide})
        + QLatin1Char(')');
    return true;
}

bool MenuUpdateSql(const MenuRowInput &row, const QString &id, QString *sql, QString *refusal)
{
    QString seq, hide, level;
    if (!menuNumbers(row, &seq, &hide, &level, refusal))
        return false;
    *sql = QStringLiteral("update T_L_MENU set CODE=") + QuotedStr(row.code) + QStringLiteral(",NAME=")
        + QuotedStr(row.name) + QStringLiteral(",SEQ=") + seq + QStringLiteral(",HIDE=") + hide
        + QStringLiteral(",PARENT=") + QuotedStr(row.parent) + QStringLiteral(",ACTNAME=") + QuotedStr(row.actName)
        + QStringLiteral(",MENULEVEL=") + level + QStringLiteral(" where ID=") + QuotedStr(id);
    return true;
}

QString ActionInsertSql(const QStringList &values)
{
    QStringList quoted;
    // value(i) yields an empty string past the end of the list, so a short list still fills seven
    // values; entries beyond the seventh are ignored.
    for (int i = 0; i < int(std::size(ActionFields)); ++i)
        quoted.append(QuotedStr(values.value(i)));
    return QStringLiteral("insert into T_L_ACTION( NAME, FORMCLASS, MODNAME, PARVALUE, PRI, LBL, FORMTYPE ) values(")
        + joined(quoted) + QLatin1Char(')');
}

QString ActionUpdateSql(const QStringList &values, const QString &id)
{
    QStringList sets;
    for (int i = 0; i < int(std::size(ActionFields)); ++i)
        sets.append(QLatin1String(ActionFields[i]) + QLatin1Char('=') + QuotedStr(values.value(i)));
    return QStringLiteral("update T_L_ACTION set ") + joined(sets) + QStringLiteral(" where ID=") + QuotedStr(id);
}

QString MenuSetDeleteSql(MenuSetPage page, const QString &id, const QString &mod, const QString &col)
{
    switch (page) {
    case MenuSetPage::DDMod:
        // Removes the module row alone; column rows with the same MOD are not part of this
        // statement.
        return QStringLiteral("delete from T_DD_MOD_TABLE where MOD=") + QuotedStr(mod);
    case MenuSetPage::DDCol:
        return QStringLiteral("delete from T_DD_COL_TABLE where MOD=") + QuotedStr(mod) + QStringLiteral(" AND COL=")
            + QuotedStr(col);
    case MenuSetPage::Action:
        return QStringLiteral("delete from T_L_ACTION where ID=") + QuotedStr(id);
    case MenuSetPage::Main:
        return QStringLiteral("delete from T_L_MENU where ID=") + QuotedStr(id);
    case MenuSetPage::HeadBar:
        return QStringLiteral("delete from T_L_HEADBAR where ID=") + QuotedStr(id);
    case MenuSetPage::LeftBar:
        return QStringLiteral("delete from T_L_LEFTBAR where ID=") + QuotedStr(id);
    case MenuSetPage::DDEdit:
        return QStringLiteral("delete from T_DD_BASEEDIT where ID=") + QuotedStr(id);
    case MenuSetPage::ListFind:
        return QStringLiteral("delete from T_DD_LISTFIND where ID=") + QuotedStr(id);
    case MenuSetPage::DDStyle:
        return QStringLiteral("delete from T_L_STYLE where ID=") + QuotedStr(id);
    }
    // Each page returns above, so only a value outside the enumeration gets here.
    return {};
}

QString ScriptColumnType(const QString &type)
{
    // For example " str(50) " becomes "STR(50)", 7 characters long; mid(4, 2) picks out "50" and
    // the result is "[NVARCHAR](50) ".
    const QString t = type.trimmed().toUpper();
    if (t == QLatin1String("INT") || t == QLatin1String("BOOL"))
        return QStringLiteral("[int] ");
    if (t == QLatin1String("FLOAT"))
        return QStringLiteral("[decimal](18,6) ");
    if (t == QLatin1String("DT"))
        return QStringLiteral("[datetime] ");
    if (t == QLatin1String("IMG"))
        return QStringLiteral("[image] ");
    // STR(n): the n between "STR(" and the closing bracket.
    if (t.contains(QLatin1String("STR")))
        return QStringLiteral("[NVARCHAR](") + t.mid(4, qMax(0, int(t.size()) - 5)) + QStringLiteral(") ");
    return {};
}

QString CreateTableScript(const QString &module, platform::MemDataSet *columns)
{
    if (!columns || !columns->isActive() || columns->recordCount() == 0)
        return {};
    // The module name goes into the script between brackets and inside a string literal without
    // quoting, so it has to be a plain name before any text is built.
    if (!CheckSqlName(module))
        return {};
    const int colField = columns->findField(QStringLiteral("COL"));
    const int typeField = columns->findField(QStringLiteral("TYPE"));
    const int pkField = columns->findField(QStringLiteral("ISPK"));
    QString body;
    QStringList keys;
    for (int row = 0; row < columns->recordCount(); ++row) {
        const QString col = columns->valueAt(row, colField).toString().trimmed();
        // One bad column name gives up the whole script rather than producing a table that lacks a
        // column.
        if (!CheckSqlName(col))
            return {};
        body += QStringLiteral(" [") + col + QStringLiteral("] ")
            + ScriptColumnType(columns->valueAt(row, typeField).toString());
        // A primary key column may not be nullable, hence "not null". The names are collected in
        // row order, which becomes the column order of the key.
        if (columns->valueAt(row, pkField).toInt() == 1) {
            body += QStringLiteral(" not null");
            keys.append(col);
        }
        body += QLatin1Char(',');
    }
    // Drops the comma after the last column. The row count check above ensures that there is at
    // least one.
    body.chop(1);
    QString script = QStringLiteral("if exists (select * from dbo.sysobjects where id = object_id(N'") + module
        + QStringLiteral("') and OBJECTPROPERTY(id, N'IsUserTable') = 1) drop table [") + module
        + QStringLiteral("]  CREATE TABLE [") + module + QStringLiteral("] (") + body;
    // Module T_X with key columns A and B gets ",CONSTRAINT [PK_T_X] PRIMARY KEY  CLUSTERED
    // (A,B)".
    if (!keys.isEmpty())
        script += QStringLiteral(",CONSTRAINT [PK_") + module + QStringLiteral("] PRIMARY KEY  CLUSTERED (")
            + joined(keys) + QLatin1Char(')');
    return script + QLatin1Char(')');
}
