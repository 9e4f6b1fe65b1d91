#pragma once

#include <QDate>
#include <QString>

class QWidget;

// The pieces of the selects of the module lists (the list form and the pop-up lookup
// list). A fragment is appended after "select * from <view> where 1=1 " and is empty when
// it does not apply. Values always go through QuotedStr; a column, view or list field that
// is not a plain SQL name gives no text (and a line in ErrorLog.txt), so nothing unchecked
// reaches the statement.

// "select * from " + View + " where 1=1 "; empty when View is not a plain SQL name.
QString ListSelectHead(const QString &View);

// Find editors: " and COL like '%Text%'" (Text as typed), " and COL='Value'" (the key a
// lookup editor keeps), and the date conditions with dates as ISO literals. The end of a
// range compares below the next day, so the whole end day is included.
QString LikeFragment(const QString &Col, const QString &Text);
QString EqualFragment(const QString &Col, const QString &Value);
QString DateEqualFragment(const QString &Col, const QDate &Date);
QString DateFromFragment(const QString &Col, const QDate &Date);
QString DateToFragment(const QString &Col, const QDate &Date);

// " and Field in (" + QuotedIDs + ")" for a list of quoted IDs ("'A','B'", a trailing
// comma is dropped); empty when the list is.
QString InFragment(const QString &Field, const QString &QuotedIDs);

// " " + OrderBy when it is not blank: the module's complete ordering clause.
QString OrderByFragment(const QString &OrderBy);

// The signed-in employee as the filters see them.
struct ListFilterUser
{
    QString userId;
    bool superUser = false;
    QString shopPri; // the parenthesised list of visible shops; empty = no restriction
    QString shopId; // the current shop
};

// " and CREATEUSER=" + the user's ID, for a module whose PROPERTY holds "CREATEUSER",
// when the module table has a PROPERTY column and the user is not the built-in
// administrator.
QString CreatorFilter(bool HasPropertyColumn, const QString &Property, const ListFilterUser &User);

// The goods a user's shops may see: for module "T_L_GOODS" whose column dictionary has
// SHOPPRI, the user not the built-in administrator. A blank shop list means no
// restriction (no text); an empty pair of brackets means the user has no shop, and then
// only goods open to every shop remain ("in ('')" matches no shop).
QString GoodsShopFilter(const QString &ModName, bool GoodsHaveShopPri, const ListFilterUser &User);

// " and T_L_SHOP_ID=" + the current shop for the modules "T_L_AREA" and "T_L_ROOM".
QString ShopFilter(const QString &ModName, const ListFilterUser &User);

// The same, from the signed-in state: AppInfo (UserID, ShopPri, T_L_SHOP_ID), the module
// table ModPkg and the column dictionary of T_L_GOODS.
ListFilterUser CurrentListUser();
QString ModuleCreatorFilter(const QString &ModName);
QString ModuleGoodsShopFilter(const QString &ModName);
QString ModuleShopFilter(const QString &ModName);

// The module's row in ModPkg (MOD compared trimmed, letter case ignored); -1 when none.
int ModuleRow(const QString &ModName);
// A column of the module's row as text; empty when the module or the column is missing.
QString ModuleValue(const QString &ModName, const QString &Field);

// The conditions of a find panel's editors, in the panel's control order. Each editor is
// named with a three-letter prefix before its column; a column that the module's find
// rows (GetListFindPkg) do not list adds nothing, nor do labels, the find button, combo
// boxes and check boxes.
// - text: LikeFragment when the trimmed text is not empty;
// - lookup (button edit): EqualFragment with its key when its trimmed text is not empty;
// - date holding a value: with DateRanges, an editor named COL + "_B" / "_E" of a listed
//   COL gives DateFromFragment / DateToFragment; any other date editor (and every one
//   without DateRanges) gives DateEqualFragment on its own column.
QString FindPanelSQL(QWidget *Panel, const QString &ModName, bool DateRanges);
