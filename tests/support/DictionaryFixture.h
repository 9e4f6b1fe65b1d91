#pragma once

#include "platform/MemDataSet.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>

class Pkg;
class SqlDouble;

// A small account dictionary served by the SQL double, for every test of the dictionary
// engine and the forms built on it. load() answers, for each module below, the selects
// of the module table, the column dictionary, the lookup dictionary (ISCMB rows), the
// find-panel rows, the edit layout and the saved styles, and the lookup rows of the
// modules that others refer to. Statements are written out here as the database sees
// them, so a test fails when the program's text drifts.
//
//   T_L_AREA         plain module (ID, CODE, NAME, REMARK), lookup rows, order by CODE
//   T_L_GOODS        module with a lookup column (T_L_GOODSTYPE_ID -> T_L_GOODSTYPE),
//                    a BOOL column STOP, a URL column WEBURL and summed PRICE / QTY;
//                    find rows, edit layout and saved styles; lookup rows
//   T_L_GOODSTYPE    tree module (ISTREE 1, BASE TREE: ID, PID, CODE, NAME), lookup rows
//   RPT_GOODSSALE    report module (RPTSQL with {CREATEDATE_B} / {CREATEDATE_E}, PRINTMOD)
//                    with its child RPT_GOODSSALE_D
//   T_B_S_BILL       bill module (BASE BILL) with its line table T_B_S_BILLD (CHILD)
namespace DictionaryFixture {

inline const QString ModTable = QStringLiteral("T_DD_MOD_TABLE");
inline const QString ColTable = QStringLiteral("T_DD_COL_TABLE");

inline const QString PlainModule = QStringLiteral("T_L_AREA");
inline const QString LookupModule = QStringLiteral("T_L_GOODS");
inline const QString TreeModule = QStringLiteral("T_L_GOODSTYPE");
inline const QString ReportModule = QStringLiteral("RPT_GOODSSALE");
inline const QString ReportChildModule = QStringLiteral("RPT_GOODSSALE_D");
inline const QString BillModule = QStringLiteral("T_B_S_BILL");
inline const QString BillLineModule = QStringLiteral("T_B_S_BILLD");

// Every module of the fixture, in the module table's order.
QStringList Modules();

// Registers the fixture's answers with the double.
void load(SqlDouble &sql);

// Puts the dictionary table names into the bag as the main window does after sign-in.
void setDictionaryNames(Pkg *appInfo);

// The statements the fixture answers for a module (as the database receives them).
QString ColumnsSQL(const QString &module);
QString LookupDictionarySQL(const QString &module);
QString LookupRowsSQL(const QString &module); // empty for modules without lookup rows
QString ListFindSQL(const QString &module);
QString BaseEditSQL(const QString &module);
QString StyleSQL(const QString &module);

// A module of the test's own: its column dictionary (one row per column, in order) and a
// visible style row of width 100 per column, so that a grid of the module shows them all.
struct SimpleColumn
{
    const char *col;
    const char *lbl;
    const char *type = "STR(50)";
    int notRepeat = 0;
};
void answerModule(SqlDouble &sql, const QString &module, std::initializer_list<SimpleColumn> columns);

// Field lists for answers: wide texts and integers by name, and the module table's
// columns (MOD ... PROPERTY as texts, then ISTREE, SEQ, ISSYS, ISNOTINSERT, ISNOTEDIT).
QList<platform::FieldDef> TextFields(std::initializer_list<const char *> names);
QList<platform::FieldDef> IntegerFields(std::initializer_list<const char *> names);
QList<platform::FieldDef> ModuleTableFields();

} // namespace DictionaryFixture
