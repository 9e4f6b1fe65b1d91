/*
 * Builds the SQL text that narrows a module's list select. The select head ends in where 1=1 and a
 * fragment is either empty or starts with " and ", so any number of them can be appended before
 * the order-by text. The plain filter functions work only from their arguments, while the Module
 * versions collect the module's settings and the current user and pass them on. FindPanelSQL does
 * the same for a panel of editors, tying each to one of the module's find rows through its object
 * name.
 */
#include "dictionary/ListFilters.h"

#include "controls/ButtonEdit.h"
#include "controls/DateEdit.h"
#include "dictionary/DDPackage.h"
#include "foundation/AppVar.h"
#include "foundation/Rights.h"
#include "foundation/ShopLookups.h"
#include "foundation/SqlText.h"

#include <QLineEdit>
#include <QWidget>

namespace {

QString isoDate(const QDate &date)
{
    return QuotedStr(date.toString(QStringLiteral("yyyy-MM-dd")));
}

// The literal must arrive already quoted, and op brings any blanks it needs. A column name that
// CheckSqlName rejects gives an empty fragment, so that condition is left out.
QString condition(const QString &col, const QString &op, const QString &literal)
{
    if (!CheckSqlName(col))
        return {};
    return QStringLiteral(" and ") + col + op + literal;
}

// Exact and case-sensitive, unlike ModuleRow, which trims and ignores case.
bool isModule(const QString &ModName, const char *name)
{
    return ModName == QLatin1String(name);
}

// The COL of the module's find row for a field; empty when the module lists none.
QString findColumn(platform::MemDataSet *rows, const QString &field)
{
    if (!rows || !rows->isActive() || field.isEmpty())
        return {};
    const int col = rows->findField(QStringLiteral("COL"));
    for (int row = 0; col >= 0 && row < rows->recordCount(); ++row) {
        // The stored spelling is returned, so the SQL carries the module's own column name and not
        // the text taken from the editor.
        const QString value = rows->valueAt(row, col).toString();
        if (value.compare(field, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QString dateFragment(platform::MemDataSet *rows, const QString &field, const QDate &date, bool ranges)
{
    // With ranges on, BILLDATE_B gives a lower bound on BILLDATE and BILLDATE_E an upper one,
    // provided BILLDATE is a find row. Otherwise the full name is looked up and compared for
    // equality.
    if (ranges) {
        const QString upper = field.toUpper();
        const QString rangeCol = findColumn(rows, field.left(field.size() - 2));
        if (!rangeCol.isEmpty() && upper.endsWith(QLatin1String("_B")))
            return DateFromFragment(rangeCol, date);
        if (!rangeCol.isEmpty() && upper.endsWith(QLatin1String("_E")))
            return DateToFragment(rangeCol, date);
    }
    const QString own = findColumn(rows, field);
    return own.isEmpty() ? QString() : DateEqualFragment(own, date);
}

QString editorFragment(QWidget *editor, platform::MemDataSet *rows, bool ranges)
{
    // Drops a three-character prefix: edtNAME stands for NAME. A shorter name leaves an empty
    // field, which matches no find row.
    const QString field = editor->objectName().mid(3);
    if (auto *date = qobject_cast<controls::DateEdit *>(editor)) {
        if (date->isNull())
            return {};
        return dateFragment(rows, field, date->value().toDate(), ranges);
    }
    // The visible text decides whether the editor takes part, but the key behind it is what gets
    // compared.
    if (auto *lookup = qobject_cast<controls::ButtonEdit *>(editor)) {
        const QString col = findColumn(rows, field);
        if (col.isEmpty() || lookup->text().trimmed().isEmpty())
            return {};
        return EqualFragment(col, lookup->keyValue().toString());
    }
    // Tested last, so a date or button editor that is also a line edit does not end up as a like
    // search.
    if (auto *text = qobject_cast<QLineEdit *>(editor)) {
        const QString col = findColumn(rows, field);
        if (col.isEmpty() || text->text().trimmed().isEmpty())
            return {};
        // Only the test for blank input trims; the pattern keeps the spaces as typed.
        return LikeFragment(col, text->text());
    }
    return {};
}

} // namespace

QString ListSelectHead(const QString &View)
{
    if (!CheckSqlName(View))
        return {};
    return QStringLiteral("select * from ") + View + QStringLiteral(" where 1=1 ");
}

QString LikeFragment(const QString &Col, const QString &Text)
{
    return condition(Col, QStringLiteral(" like "), QuotedStr(QLatin1Char('%') + Text + QLatin1Char('%')));
}

QString EqualFragment(const QString &Col, const QString &Value)
{
    return condition(Col, QStringLiteral("="), QuotedStr(Value));
}

QString DateEqualFragment(const QString &Col, const QDate &Date)
{
    return condition(Col, QStringLiteral("="), isoDate(Date));
}

QString DateFromFragment(const QString &Col, const QDate &Date)
{
    return condition(Col, QStringLiteral(">="), isoDate(Date));
}

// The bound is the start of the following day, exclusive, so rows with a time on the last day
// still count: a limit of the 31st becomes less than the 1st of the next month.
QString DateToFragment(const QString &Col, const QDate &Date)
{
    return condition(Col, QStringLiteral("<"), isoDate(Date.addDays(1)));
}

// Takes IDs already quoted, as GetSelectedIDs builds them: '12','15', becomes in ('12','15'). An
// empty list gives no fragment, which means no restriction and not an empty result, so a caller
// needing a selection has to check for one first.
QString InFragment(const QString &Field, const QString &QuotedIDs)
{
    QString ids = QuotedIDs.trimmed();
    if (ids.endsWith(QLatin1Char(',')))
        ids.chop(1);
    if (ids.isEmpty() || !CheckSqlName(Field))
        return {};
    return QStringLiteral(" and ") + Field + QStringLiteral(" in (") + ids + QLatin1Char(')');
}

QString OrderByFragment(const QString &OrderBy)
{
    // Only a blank is put in front, so OrderBy must contain the words "order by" itself.
    return OrderBy.trimmed().isEmpty() ? QString() : QLatin1Char(' ') + OrderBy;
}

QString CreatorFilter(bool HasPropertyColumn, const QString &Property, const ListFilterUser &User)
{
    // The property text is searched for CREATEUSER anywhere in it, in that letter case.
    if (!HasPropertyColumn || User.superUser || !Property.contains(QLatin1String("CREATEUSER")))
        return {};
    return QStringLiteral(" and CREATEUSER=") + QuotedStr(User.userId);
}

QString GoodsShopFilter(const QString &ModName, bool GoodsHaveShopPri, const ListFilterUser &User)
{
    if (!isModule(ModName, "T_L_GOODS") || User.superUser || !GoodsHaveShopPri)
        return {};
    QString list = User.shopPri.trimmed();
    if (list.isEmpty())
        return {};
    // "()" would make the statement fail; a user without a shop sees only goods open to all.
    if (list.startsWith(QLatin1Char('(')) && list.endsWith(QLatin1Char(')'))
        && list.mid(1, list.size() - 2).trimmed().isEmpty())
        list = NoShopPriList;
    // Goods with SHOPPRI 0 or null are open to all. Those with 1 need a T_L_GOODS_SHOP row for one
    // of the user's shops with SHOW 1, and a null SHOW counts as 0. The list must bring its own
    // brackets, since it goes straight after "in".
    return QStringLiteral(" and (ISNULL(SHOPPRI,0)=0 OR (ISNULL(SHOPPRI,0)=1 AND ID IN(SELECT T_L_GOODS_ID FROM "
                          "T_L_GOODS_SHOP WHERE T_L_SHOP_ID in ")
        + list + QStringLiteral(" AND ISNULL(SHOW,0)=1))) ");
}

// Holds for super users too, unlike the creator and goods filters.
QString ShopFilter(const QString &ModName, const ListFilterUser &User)
{
    if (!isModule(ModName, "T_L_AREA") && !isModule(ModName, "T_L_ROOM"))
        return {};
    return QStringLiteral(" and T_L_SHOP_ID=") + QuotedStr(User.shopId);
}

ListFilterUser CurrentListUser()
{
    ListFilterUser user;
    if (!AppInfo)
        return user;
    user.userId = AppInfo->GetString(QStringLiteral("UserID"));
    user.superUser = IsSuperUser();
    user.shopPri = AppInfo->GetString(QStringLiteral("ShopPri"));
    user.shopId = AppInfo->GetString(QStringLiteral("T_L_SHOP_ID"));
    return user;
}

int ModuleRow(const QString &ModName)
{
    if (!ModPkg || !ModPkg->qry || !ModPkg->qry->isActive())
        return -1;
    platform::MemDataSet *ds = ModPkg->qry;
    const int mod = ds->findField(QStringLiteral("MOD"));
    const QString key = ModName.trimmed();
    // A blank name is ruled out, since it would otherwise match a row whose MOD is blank.
    for (int row = 0; mod >= 0 && !key.isEmpty() && row < ds->recordCount(); ++row) {
        if (ds->valueAt(row, mod).toString().trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

QString ModuleValue(const QString &ModName, const QString &Field)
{
    const int row = ModuleRow(ModName);
    if (row < 0)
        return {};
    // A row of 0 or more already proves that ModPkg and its set are present and open.
    const int field = ModPkg->qry->findField(Field);
    return field < 0 ? QString() : ModPkg->qry->valueAt(row, field).toString();
}

QString ModuleCreatorFilter(const QString &ModName)
{
    const bool hasProperty = ModPkg && ModPkg->qry && ModPkg->qry->findField(QStringLiteral("PROPERTY")) >= 0;
    return CreatorFilter(hasProperty, ModuleValue(ModName, QStringLiteral("PROPERTY")), CurrentListUser());
}

QString ModuleGoodsShopFilter(const QString &ModName)
{
    const ListFilterUser user = CurrentListUser();
    // GoodsShopFilter repeats these tests; making them here avoids fetching the column dictionary
    // when no filter can result.
    if (!isModule(ModName, "T_L_GOODS") || user.superUser)
        return {};
    DBPkg *cols = GetDDColPkg(QStringLiteral("T_L_GOODS"));
    const bool hasShopPri
        = cols && cols->qry && cols->qry->isActive() && !findColumn(cols->qry, QStringLiteral("SHOPPRI")).isEmpty();
    return GoodsShopFilter(ModName, hasShopPri, user);
}

QString ModuleShopFilter(const QString &ModName)
{
    return ShopFilter(ModName, CurrentListUser());
}

QString FindPanelSQL(QWidget *Panel, const QString &ModName, bool DateRanges)
{
    if (!Panel)
        return {};
    DBPkg *rows = GetListFindPkg(ModName);
    platform::MemDataSet *finds = rows ? rows->qry : nullptr;
    QString sql;
    // Only direct children are visited, so an editor inside a nested container adds nothing.
    // Without find rows no editor matches a column and the result is empty.
    for (QObject *child : Panel->children()) {
        auto *editor = qobject_cast<QWidget *>(child);
        if (!editor || editor->objectName() == QLatin1String("btnFind")
            || QString::fromLatin1(editor->metaObject()->className()).toUpper().contains(QLatin1String("LABEL")))
            continue;
        sql += editorFragment(editor, finds, DateRanges);
    }
    return sql;
}
