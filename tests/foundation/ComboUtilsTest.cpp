/*
 * Pins down how combo boxes pair a shown text with a code and how they are filled from a select.
 * The fill tests script the select on a fresh session, call a fill function and compare the items
 * as text=code strings. Between them they cover the optional empty entry, a failed select, the
 * selection left after a fill, and a query whose open rows must not be disturbed.
 */
#include "foundation/ComboUtils.h"
#include "tests/support/DirectSession.h"

#include <QComboBox>

#include <gtest/gtest.h>

TEST(ComboCodes, CodesAreReadBackFromTheSelectedItemAndSelectedByCodeIgnoringCase)
{
    QComboBox combo;
    // A leftover value, so that an output the call does not touch would be noticed.
    QString code = QStringLiteral("stale");
    GetComboCode(&combo, code);
    EXPECT_TRUE(code.isEmpty()) << "no items";

    AddComboItem(&combo, QStringLiteral("总店"), QStringLiteral("0001"));
    AddComboItem(&combo, QStringLiteral("分店"), QStringLiteral("ABC"));
    // Qt selects the first item added to an empty combo, so the selection has to be dropped to
    // reach this case.
    combo.setCurrentIndex(-1);
    code = QStringLiteral("stale");
    GetComboCodeAt(&combo, code);
    EXPECT_TRUE(code.isEmpty()) << "nothing selected";

    // The search ignores case, but reading back gives the code as stored: abc finds the item and
    // ABC is returned.
    SelectComboCode(&combo, QStringLiteral("abc"));
    EXPECT_EQ(combo.currentIndex(), 1);
    GetComboCode(&combo, code);
    EXPECT_EQ(code, QStringLiteral("ABC"));
    GetComboCodeAt(&combo, code);
    EXPECT_EQ(code, QStringLiteral("ABC"));

    SelectComboCode(&combo, QStringLiteral("9999"));
    EXPECT_EQ(combo.currentIndex(), 1) << "an unknown code keeps the selection";
    EXPECT_TRUE(ComboItemCode(&combo, 5).isEmpty());
}

namespace {

const QList<platform::FieldDef> shopFields {{"ID", platform::FieldType::String}, {"NAME", platform::FieldType::String}};
const QList<QList<platform::Value>> twoShops {{"0001", "总店"}, {"0002", "分店"}};
const char *const shopSql = "select ID,NAME from T_L_SHOP";

// An item without a code ends in a bare equals sign, and the empty entry is a lone equals sign.
QStringList itemsOf(const QComboBox &combo)
{
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i) + QLatin1Char('=') + ComboItemCode(&combo, i);
    return items;
}

} // namespace

TEST(FillComboBySQL, ItemsWithAndWithoutTheEmptyEntryAndTheCodeReadBack)
{
    struct Case
    {
        bool addEmpty;
        QStringList items;
    } cases[] = {
        {true, {"=", "总店=0001", "分店=0002"}},
        {false, {"总店=0001", "分店=0002"}},
    };
    for (const Case &c : cases) {
        DirectSession s;
        s.sql.on(QLatin1String(shopSql)).rows(shopFields, twoShops);
        QComboBox combo;
        // An old item that the refill must remove.
        combo.addItem(QStringLiteral("old"), QStringLiteral("X"));
        int announced = 0;
        // Connected after the old item is added, so that adding it is not counted.
        QObject::connect(&combo, &QComboBox::currentIndexChanged, [&](int) { ++announced; });

        FillComboBySQL(QLatin1String(shopSql), QStringLiteral("ID"), QStringLiteral("NAME"), c.addEmpty, &combo);
        EXPECT_EQ(itemsOf(combo), c.items);
        EXPECT_EQ(combo.currentIndex(), 0);
        EXPECT_LE(announced, 1) << "the refill is announced once at most";
        QString code;
        GetComboCode(&combo, code);
        // The first item is selected after the fill: the empty entry with no code, or else 总店 with
        // 0001.
        EXPECT_EQ(code, c.addEmpty ? QString() : QStringLiteral("0001"));
        combo.setCurrentIndex(combo.count() - 1);
        GetComboCode(&combo, code);
        EXPECT_EQ(code, QStringLiteral("0002"));
    }
}

TEST(FillComboBySQL, AFailedSelectLeavesOnlyTheEmptyItem)
{
    DirectSession s;
    s.sql.on(QLatin1String(shopSql)).error(QStringLiteral("对象名 'T_L_SHOP' 无效。"));
    QComboBox combo;
    combo.addItem(QStringLiteral("old"), QStringLiteral("X"));
    FillComboBySQL(QLatin1String(shopSql), QStringLiteral("ID"), QStringLiteral("NAME"), true, &combo);
    // The failed select still removes the old item, and the empty entry is there because it does
    // not depend on the rows.
    EXPECT_EQ(itemsOf(combo), QStringList {"="});
    EXPECT_TRUE(LastErrMsg.contains(QStringLiteral("T_L_SHOP")));
    // This fill has no empty entry, so the same failure leaves the combo with no items, clearing
    // the one placed just before.
    FillComboBySQL2(QLatin1String(shopSql), QStringLiteral("ID"), QStringLiteral("NAME"), &combo);
    EXPECT_EQ(combo.count(), 0);
}

TEST(FillComboBySQL2, FillsFromTheSecondObjectWithoutSelecting)
{
    DirectSession s;
    s.sql.on(QLatin1String(shopSql)).rows(shopFields, twoShops);
    s.sql.on("select * from T_A").rows({{"ID", platform::FieldType::String}}, {{"1"}, {"2"}});
    ASSERT_TRUE(QryPkg->DBSQL(QStringLiteral("select * from T_A"), LastErrMsg));
    // Stands on the second row, ID 2. A fill that ran its select through QryPkg would replace
    // these rows and lose the position.
    QryPkg->GetDS()->next();
    QComboBox combo;
    FillComboBySQL2(QLatin1String(shopSql), QStringLiteral("ID"), QStringLiteral("NAME"), &combo);
    EXPECT_EQ(itemsOf(combo), (QStringList {"总店=0001", "分店=0002"}));
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(QryPkg->GetStr(QStringLiteral("ID")), QStringLiteral("2")) << "QryPkg's rows are left alone";
}

TEST(FillDBComboBySQL, PlainItemsAndTheShownValueKept)
{
    DirectSession s;
    s.sql.on(QLatin1String(shopSql)).rows(shopFields, twoShops);
    QComboBox combo;
    combo.setEditable(true);
    // Clearing an editable combo also clears its text, so the shown value survives only if the
    // fill puts it back.
    combo.setEditText(QStringLiteral("分店"));
    FillDBComboBySQL(QLatin1String(shopSql), QStringLiteral("NAME"), &combo);
    // This fill is given a name column and no code column, so the codes stay empty.
    EXPECT_EQ(itemsOf(combo), (QStringList {"总店=", "分店="}));
    EXPECT_EQ(combo.currentText(), QStringLiteral("分店"));
}
