#pragma once

#include <QString>
#include <QStringList>

namespace platform {
class MemDataSet;
}

// The statements of the menu and dictionary designer, composed without widgets.

// The side-panel values of a main-menu row, as typed.
struct MenuRowInput
{
    QString code;
    QString name;
    QString seq;
    QString parent;
    QString hide;
    QString menuLevel;
    QString actName;
};

// The boxes that go into a statement unquoted must hold whole numbers: false with the
// refusal text naming the first box that does not (caption is the box's label).
bool CheckWholeNumber(const QString &text, const QString &caption, QString *refusal);

// "insert into T_L_MENU(...) values(...)" / "update T_L_MENU set ... where ID=..." of a
// menu row; false with the refusal text when SEQ, HIDE or MENULEVEL is not a whole number.
bool MenuInsertSql(const MenuRowInput &row, QString *sql, QString *refusal);
bool MenuUpdateSql(const MenuRowInput &row, const QString &id, QString *sql, QString *refusal);

// The action statements; values are NAME, FORMCLASS, MODNAME, PARVALUE, PRI, LBL, FORMTYPE in
// that order (missing ones count as empty).
QString ActionInsertSql(const QStringList &values);
QString ActionUpdateSql(const QStringList &values, const QString &id);

// The pages of the designer in tab order.
enum class MenuSetPage { Action, Main, HeadBar, LeftBar, DDMod, DDCol, DDEdit, ListFind, DDStyle };

// The delete of the current row of a page: by ID, by MOD on the module page, by MOD and COL
// on the column page.
QString MenuSetDeleteSql(MenuSetPage page, const QString &id, const QString &mod, const QString &col);

// The SQL type written for a column dictionary TYPE (trimmed, upper-cased first): empty for
// a type it does not know.
QString ScriptColumnType(const QString &type);

// The CREATE TABLE script of module from its column rows (COL, TYPE, ISPK), in the rows'
// order: a drop of an existing table, then the table with its columns and, when some are
// ISPK = 1, one clustered primary key over them. Empty when there are no rows, or when the
// module or a column is not a plain SQL name (ErrorLog.txt then names it).
QString CreateTableScript(const QString &module, platform::MemDataSet *columns);
