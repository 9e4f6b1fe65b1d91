/*
 * Builds the condition text that the member selects share, from the signed-in user's bag values,
 * the shop-rights look-up and the find panel's check boxes. Conditions begin with " and", so they
 * can be chained behind a head that already has its where clause. An empty condition restricts
 * nothing, while an empty result from ClientFragmentSelect means that there is no select to run.
 */
#include "members/F_ClientListQuery.h"

#include "dictionary/DDPackage.h"
#include "dictionary/ListFilters.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/ShopLookups.h"
#include "foundation/SqlText.h"

#include <QCheckBox>
#include <QSet>

QString ClientShopCondition()
{
    const QString user = AppInfo ? AppInfo->GetString(BagKey::UserID) : QString();
    const QString shop = AppInfo ? AppInfo->GetString(BagKey::T_L_SHOP_ID) : QString();
    if (user == QLatin1String("-1") || shop == QLatin1String("-1"))
        return {};
    // Looked up after the "-1" test, so users of every shop cost no rights query.
    QString shops;
    GetShopPriList(shops);
    if (!shops.isEmpty())
        return QStringLiteral(" and T_L_SHOP_ID in ") + shops + QLatin1Char(' ');
    return QStringLiteral(" and T_L_SHOP_ID=") + QuotedStr(shop) + QLatin1Char(' ');
}

QString ClientStopCondition(QWidget *FindPanel, const QString &ModName)
{
    DBPkg *finds = GetListFindPkg(ModName);
    if (!FindPanel || !finds || !finds->qry || !finds->qry->isActive())
        return {};
    QSet<QString> columns;
    platform::MemDataSet *rows = finds->qry;
    const int col = rows->findField(QStringLiteral("COL"));
    for (int row = 0; col >= 0 && row < rows->recordCount(); ++row)
        columns.insert(rows->valueAt(row, col).toString().trimmed().toUpper());
    QString text;
    // The first three characters of a box's name are skipped: chkISSTOP is compared as ISSTOP. Two
    // unticked boxes add the same text twice, which filters like once.
    for (auto *box : FindPanel->findChildren<QCheckBox *>()) {
        if (!box->isChecked() && columns.contains(box->objectName().mid(3).toUpper()))
            text += QStringLiteral(" and ISNULL(ISSTOP,0)=0 and ISNULL(BBACK,0)=0");
    }
    return text;
}

QString ClientFragmentSelect(const QString &View, const QString &Fragment)
{
    const QString head = ListSelectHead(View);
    if (head.isEmpty())
        return {};
    return head + ClientShopCondition() + Fragment;
}

bool IsSmsMobile(const QString &Mobile)
{
    return Mobile.size() == 11;
}
