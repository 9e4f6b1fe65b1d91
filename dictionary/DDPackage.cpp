#include "dictionary/DDPackage.h"

#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/SqlText.h"
#include "foundation/TextUtils.h"
#include "platform/MessagePresenter.h"

#include <QGuiApplication>

namespace {

// The module as a SQL literal. The dictionary of an Access database takes its texts in
// double quotes; the find rows and edit layout are read so there.
QString moduleLiteral(const QString &module, bool doubleQuotes = false)
{
    if (!doubleQuotes)
        return QuotedStr(module);
    QString text = module;
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

bool accessDictionary()
{
    return AppInfo && AppInfo->GetBool(BagKey::bAccess);
}

QString appInfoText(const QString &name)
{
    return AppInfo ? AppInfo->GetString(name) : QString();
}

QString ddColTable()
{
    return appInfoText(BagKey::DD_COL);
}

QString ddColSQL(const QString &module)
{
    return QStringLiteral("select * from ") + ddColTable() + QStringLiteral(" where [MOD]=") + moduleLiteral(module)
        + QStringLiteral(" order by SEQ");
}

QString listFindSQL(const QString &module)
{
    return QStringLiteral("select * from T_DD_LISTFIND where [MOD]=") + moduleLiteral(module, accessDictionary())
        + QStringLiteral(" order by SEQ");
}

QString baseEditSQL(const QString &module)
{
    return QStringLiteral("select * from T_DD_BASEEDIT where [MOD]=") + moduleLiteral(module, accessDictionary())
        + QStringLiteral(" order by y,x");
}

QString styleSQL(const QString &module)
{
    return QStringLiteral("SELECT A.ID,A.MOD,A.COL,A.LBL,A.WIDTH,A.HIDE,A.SEQ,A.FIX,ISNULL(B.FINDFIELD,0) AS FINDFIELD "
                          "FROM T_L_STYLE A WITH (NOLOCK)  LEFT JOIN T_DD_COL_TABLE B  WITH (NOLOCK) ON A.MOD=B.MOD "
                          "AND A.COL=B.COL  WHERE  A.MOD=")
        + moduleLiteral(module) + QStringLiteral(" ORDER BY A.SEQ");
}

QString lookupDDSQL(const QString &module)
{
    return QStringLiteral("select MOD,COL,LBL,TYPE,ISCMB from ") + ddColTable() + QStringLiteral(" where [MOD]=")
        + moduleLiteral(module) + QStringLiteral(" and isnull(ISCMB,0)<>0 order by SEQ");
}

DBPkg *newSharedPkg()
{
    auto *pkg = new DBPkg(nullptr);
    pkg->SetConn(SQLConn);
    return pkg;
}

// The cache lookup of the four dictionary getters: a miss runs the module's statement and
// caches the rows only when the select worked.
DBPkg *cachedRows(FKDBPkgList *list, const QString &ModName, QString (*statement)(const QString &))
{
    if (!list)
        return nullptr;
    const QString name = TrimUpper(ModName);
    if (DBPkg *hit = FindCachedPkg(list, name))
        return hit;
    DBPkg *pkg = newSharedPkg();
    if (!pkg->DBSQL(statement(name), LastErrMsg)) {
        delete pkg;
        return nullptr;
    }
    list->append(FKDBPkg {name, pkg});
    return pkg;
}

// The ORDERBY of the module's row in ModPkg, found without moving ModPkg's cursor.
QString moduleOrderBy(const QString &module)
{
    if (!ModPkg || !ModPkg->qry)
        return {};
    const platform::MemDataSet *mods = ModPkg->qry;
    const int modCol = mods->findField(QStringLiteral("MOD"));
    const int orderCol = mods->findField(QStringLiteral("ORDERBY"));
    if (modCol < 0 || orderCol < 0)
        return {};
    for (int row = 0; row < mods->recordCount(); ++row) {
        if (TrimUpper(mods->valueAt(row, modCol).toString()) == module)
            return mods->valueAt(row, orderCol).toString();
    }
    return {};
}

// The ISCMB columns of the lookup dictionary, joined by "," in its (SEQ) order; false
// (ErrorLog.txt names it) when one of them is no plain column name.
bool lookupColumns(DBPkg *dd, QString *joined)
{
    QStringList columns;
    platform::MemDataSet *rows = dd->qry;
    const int colCol = rows->findField(QStringLiteral("COL"));
    const int cmbCol = rows->findField(QStringLiteral("ISCMB"));
    for (int row = 0; row < rows->recordCount() && colCol >= 0; ++row) {
        if (cmbCol >= 0 && rows->valueAt(row, cmbCol).toInt() == 0)
            continue;
        const QString column = rows->valueAt(row, colCol).toString();
        if (!CheckSqlName(column))
            return false;
        columns.append(column);
    }
    *joined = columns.join(QLatin1Char(','));
    return true;
}

void showPlainMessage(const QString &text)
{
    platform::MessageRequest request;
    request.kind = platform::MessageKind::Information;
    request.caption = QGuiApplication::applicationDisplayName();
    request.text = text;
    platform::PresentMessage(request);
}

// Every entry, or those named name when it is given.
void refreshEntries(const FKDBPkgList *list, const QString *name = nullptr)
{
    if (!list)
        return;
    for (const FKDBPkg &entry : *list) {
        // An entry whose statement never was composed (its dictionary failed) has nothing to re-run.
        if (entry.pData && !entry.pData->SelfSQL.isEmpty() && (!name || entry.Name == *name))
            entry.pData->Refresh();
    }
}

} // namespace

DBPkg *FindCachedPkg(const FKDBPkgList *list, const QString &ModName)
{
    if (!list)
        return nullptr;
    const QString name = TrimUpper(ModName);
    for (const FKDBPkg &entry : *list) {
        if (entry.Name == name)
            return entry.pData;
    }
    return nullptr;
}

void LoadDDMod()
{
    if (ModPkg)
        ModPkg->DBSQL(QStringLiteral("select * from ") + appInfoText(BagKey::DD_MOD), LastErrMsg);
}

DBPkg *GetDDColPkg(const QString &ModName)
{
    return cachedRows(DDColPkgList, ModName, ddColSQL);
}

DBPkg *GetListFindPkg(const QString &ModName)
{
    return cachedRows(ListFindPkgList, ModName, listFindSQL);
}

DBPkg *GetBaseEditPkg(const QString &ModName)
{
    return cachedRows(BaseEditPkgList, ModName, baseEditSQL);
}

DBPkg *GetStylePkg(const QString &ModName)
{
    return cachedRows(StylePkgList, ModName, styleSQL);
}

DBPkg *OpenFKPkg(const QString &ModName, QObject * /*Form*/)
{
    if (!FKPkgList)
        return nullptr;
    const QString name = TrimUpper(ModName);
    for (const FKDBPkg &entry : *FKPkgList) {
        if (entry.Name == name)
            return entry.pData;
    }
    DBPkg *data = newSharedPkg();
    DBPkg *dd = newSharedPkg();
    // A failed lookup stays cached unopened: the forms ask for it often, and one failure
    // should not bring the same select (and its message) back on every control built.
    FKPkgList->append(FKDBPkg {name, data});
    // The module and its columns come from the dictionary and go into the select as names.
    if (!CheckSqlName(name) || !dd->DBSQL(lookupDDSQL(name), LastErrMsg)) {
        delete dd;
        return nullptr;
    }
    data->SetDD(dd);
    QString columns;
    if (!lookupColumns(dd, &columns))
        return nullptr;
    QString sql
        = QStringLiteral("select ") + columns + QStringLiteral(" from ") + name + QStringLiteral(" with (nolock) ");
    const QString orderBy = moduleOrderBy(name);
    if (!orderBy.trimmed().isEmpty())
        sql += QLatin1Char(' ') + orderBy;
    if (!data->DBSQL(sql, LastErrMsg)) {
        // Kept as the entry's statement so that a later refresh runs it again.
        data->SelfSQL = sql;
        showPlainMessage(QStringLiteral("打开外键失败：") + sql);
        return nullptr;
    }
    return data;
}

DBPkg *GetFKPkg(const QString &ModName)
{
    if (DBPkg *hit = FindCachedPkg(FKPkgList, ModName))
        return hit;
    return OpenFKPkg(ModName, nullptr);
}

void RefreshFKPkg(const QString &ModName)
{
    const QString name = TrimUpper(ModName);
    refreshEntries(FKPkgList, &name);
}

void RefreshAllFKPkg()
{
    refreshEntries(FKPkgList);
}

void RefreshStylePkg(const QString &ModName)
{
    const QString name = TrimUpper(ModName);
    refreshEntries(StylePkgList, &name);
}

void RefreshDDCache()
{
    LoadDDMod();
    for (const FKDBPkgList *list : {DDColPkgList, BaseEditPkgList, StylePkgList, ListFindPkgList})
        refreshEntries(list);
}
