#pragma once

#include "tests/support/SqlDouble.h"

#include <QString>

// The dictionary of the generic list form on top of DictionaryFixture: the module table
// gains the employee list and its department tree, with every module column the list
// reads (PROPERTY, CHILD, OPELIST1/2, TREEMOD ...). Statements are written out as the
// database receives them.
//
//   T_L_EMPLOY   listed from VIW_T_L_EMPLOY, order by CODE, tree T_L_DEPT on T_L_DEPT_ID,
//                PROPERTY "CREATEUSER", detail table T_L_EMPLOY_D (MID), two operation
//                buttons (the first with a right and NeedRefresh 1, the second without);
//                find panel: code and name texts, the department lookup, a CREATEDATE
//                range and a single BIRTHDAY date; AMT summed in the footer
//   T_L_DEPT     tree module (ID, PID, CODE, NAME): D1 with child D11, D2
//   T_L_GOODS, T_L_AREA as in DictionaryFixture; T_L_GOODS lists SHOPPRI in its columns
namespace ListFixture {

inline const QString Module = QStringLiteral("T_L_EMPLOY");
inline const QString View = QStringLiteral("VIW_T_L_EMPLOY");
inline const QString TreeModule = QStringLiteral("T_L_DEPT");
inline const QString Child = QStringLiteral("T_L_EMPLOY_D");

// DictionaryFixture::load, then the list's modules over it.
void load(SqlDouble &sql);

// The list's select with no find condition, no tree selection and no filter.
QString PlainSelect();
// Answers the view's select (any text starting with "select * from VIW_T_L_EMPLOY") with
// rows E1..En: CODE "00i", NAME "员工i", AMT i*10, T_L_SHOP_ID S1; the rule, for more.
SqlDouble::Rule &answerRows(SqlDouble &sql, int count);

} // namespace ListFixture
