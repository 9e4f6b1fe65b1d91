#pragma once

#include "platform/FieldValue.h"
#include "platform/MemDataSet.h"

#include <QList>
#include <QString>

class SqlDouble;

// The member module of the account dictionary served by the SQL double, for the member
// record and the member list. load() answers the module table (T_L_CLIENT listed from
// VIW_T_L_CLIENT with the edit form TfrmF_T_L_CLIENT, the level lookup T_L_CLIENTLEVEL),
// the column dictionary, the edit layout (CODE, CARDBACKNO, NAME, MOBILE, the level
// lookup), the find rows (CODE, NAME, MOBILE and the ISSTOP box) and the styles, and the
// dictionaries of the record's grids (consumption, charges, balances, goods lines and the
// service records, their columns visible).
//
// Members: C1 "8001" 张三 13900000001, C2 "8002" 李四 1390000000 (10 characters),
// C3 "8003" 王五 139000000033 (12 characters), and the walk-in customer "-1".
namespace MemberDictionary {

void load(SqlDouble &sql);

struct Col
{
    const char *col;
    const char *lbl;
    const char *type;
    int isSys = 0;
    int notNull = 0;
    int notRepeat = 0;
    const char *fkMod = "";
    int isCmb = 0;
};
// The module's column dictionary and, for every column that is not a system one, a
// visible style row.
void loadColumns(SqlDouble &sql, const QString &module, std::initializer_list<Col> cols);

QList<platform::FieldDef> memberFields();
QList<platform::Value> member(const QString &id);
// Answers "select * from VIW_T_L_CLIENT where ID=..." and "select * from T_L_CLIENT
// where ID=..." for the member, and the table's columns for the save.
void answerMember(SqlDouble &sql, const QString &id);
// Answers every select of the view VIW_T_L_CLIENT with the four members.
void answerList(SqlDouble &sql);

// The catalogue probes as the database answers them.
void objectExists(SqlDouble &sql, const QString &name, bool exists);
void columnExists(SqlDouble &sql, const QString &table, const QString &column, bool exists);

} // namespace MemberDictionary
