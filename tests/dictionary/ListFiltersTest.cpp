/*
 * Checks the SQL text that narrows a module's list, from single conditions up to the find panel.
 * Conditions start with ' and ', so they can be joined in any number behind a select head that
 * ends in 'where 1=1 '; an empty string means that nothing is restricted. The first tests call the
 * functions with explicit users and values. The dictionary tests load module data through the SQL
 * double and take the user from AppInfo, the way the module-level functions do.
 */
#include "controls/ButtonEdit.h"
#include "controls/DateEdit.h"
#include "dictionary/DDPackage.h"
#include "dictionary/FindPanel.h"
#include "dictionary/ListFilters.h"
#include "foundation/AppVar.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/ListFixture.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The values are user ID, administrator flag, list of permitted shops and current shop. The list
// is a ready SQL list with its parentheses and quotes.
const ListFilterUser Admin {QStringLiteral("-1"), true, QString(), QStringLiteral("S1")};
const ListFilterUser Clerk {QStringLiteral("0007"), false, QStringLiteral("('S1','S2')"), QStringLiteral("S1")};

// The clerk with another shop list, for the blank and empty cases.
ListFilterUser clerkWithShops(const QString &shopPri)
{
    ListFilterUser user = Clerk;
    user.shopPri = shopPri;
    return user;
}

TEST(ListFilters, FragmentsQuoteValuesAndWriteIsoDates)
{
    TempProgramDir home;
    // The last day of a month, so the step to the next day has to carry into June.
    const QDate may31(2024, 5, 31);
    // A range end is written as 'before the next day', which keeps rows with a time on the 31st
    // itself. Tree IDs arrive already quoted and only lose the last comma; with none, the
    // condition is left out, since an empty list in parentheses is not valid SQL. Column and view
    // names cannot be quoted like values, so a name with other characters makes the whole fragment
    // empty.
    const struct
    {
        const char *why;
        QString got;
        QString want;
    } cases[] = {
        {"quote doubled inside the pattern", LikeFragment("NAME", "O'Neil "), " and NAME like '%O''Neil %'"},
        {"lookup key", EqualFragment("T_L_DEPT_ID", "D1"), " and T_L_DEPT_ID='D1'"},
        {"start of a range", DateFromFragment("CREATEDATE", may31), " and CREATEDATE>='2024-05-31'"},
        {"end of a range includes the day", DateToFragment("CREATEDATE", may31), " and CREATEDATE<'2024-06-01'"},
        {"end of a year", DateToFragment("D", QDate(2024, 12, 31)), " and D<'2025-01-01'"},
        {"single date", DateEqualFragment("BIRTHDAY", may31), " and BIRTHDAY='2024-05-31'"},
        {"tree IDs, trailing comma dropped", InFragment("T_L_DEPT_ID", "'D1','D11',"),
            " and T_L_DEPT_ID in ('D1','D11')"},
        {"no tree IDs", InFragment("T_L_DEPT_ID", ""), ""},
        {"order clause", OrderByFragment("order by CODE"), " order by CODE"},
        {"blank order clause", OrderByFragment("  "), ""},
        {"head", ListSelectHead("VIW_T_L_EMPLOY"), "select * from VIW_T_L_EMPLOY where 1=1 "},
        {"a column that is not a name is not sent", LikeFragment("NAME;drop", "x"), ""},
        {"a view that is not a name is not sent", ListSelectHead("T_L_EMPLOY where 1=0 --"), ""},
    };
    // Compared as std::string so that a failure prints readable text.
    for (const auto &c : cases)
        EXPECT_EQ(c.got.toStdString(), c.want.toStdString()) << c.why;
}

TEST(ListFilters, CreatorGoodsAndShopFilters)
{
    TempProgramDir home;
    // Goods with SHOPPRI null or 0 pass for everybody. Those with 1 pass only if T_L_GOODS_SHOP
    // lists them with SHOW 1 for one of the shops put in for %1.
    const QString goodsIn = QStringLiteral(
        " and (ISNULL(SHOPPRI,0)=0 OR (ISNULL(SHOPPRI,0)=1 AND ID IN(SELECT T_L_GOODS_ID FROM T_L_GOODS_SHOP WHERE "
        "T_L_SHOP_ID in %1 AND ISNULL(SHOW,0)=1))) ");
    // A blank shop list and an empty one mean opposite things: blank restricts nothing, while '(
    // )' becomes ('') and leaves only goods that are not restricted by shop. The creator and goods
    // filters drop out for an administrator, but the shop filter for areas and rooms applies to
    // administrators too. The goods filter goes by the exact module name, so the view of the same
    // goods is left alone.
    const struct
    {
        const char *why;
        QString got;
        QString want;
    } cases[] = {
        {"creator of a CREATEUSER module", CreatorFilter(true, "CREATEUSER", Clerk), " and CREATEUSER='0007'"},
        {"administrator sees every creator", CreatorFilter(true, "CREATEUSER", Admin), ""},
        {"module without the word", CreatorFilter(true, "NOTCOPY", Clerk), ""},
        {"module table without PROPERTY", CreatorFilter(false, "CREATEUSER", Clerk), ""},
        {"goods of the user's shops", GoodsShopFilter("T_L_GOODS", true, Clerk), goodsIn.arg("('S1','S2')")},
        {"administrator sees all goods", GoodsShopFilter("T_L_GOODS", true, Admin), ""},
        {"no SHOPPRI column", GoodsShopFilter("T_L_GOODS", false, Clerk), ""},
        {"another module", GoodsShopFilter("VIW_T_L_GOODS", true, Clerk), ""},
        {"blank shop list: no restriction", GoodsShopFilter("T_L_GOODS", true, clerkWithShops("")), ""},
        {"no shop: nothing restricted shows", GoodsShopFilter("T_L_GOODS", true, clerkWithShops("( )")),
            goodsIn.arg("('')")},
        {"areas of the current shop", ShopFilter("T_L_AREA", Clerk), " and T_L_SHOP_ID='S1'"},
        {"rooms of the current shop", ShopFilter("T_L_ROOM", Admin), " and T_L_SHOP_ID='S1'"},
        {"other modules", ShopFilter("T_L_GOODS", Clerk), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.got.toStdString(), c.want.toStdString()) << c.why;
}

class ListFiltersDictionaryTest : public ::testing::Test
{
protected:
    // The order matters: the scripted answers must be loaded before the connection is used,
    // LoadDDMod reads the modules through it, and BuildFindPanel then builds its editors from the
    // dictionary.
    void SetUp() override
    {
        InitGlobalObjects();
        DictionaryFixture::setDictionaryNames(AppInfo);
        ListFixture::load(sql);
        ASSERT_TRUE(SqlDouble::connect(SQLConn));
        LoadDDMod();
        panel.setObjectName(QStringLiteral("pnlFind"));
        auto *find = new QPushButton(QStringLiteral("查询(&F)"), &panel);
        find->setObjectName(QStringLiteral("btnFind"));
        BuildFindPanel(ListFixture::Module, &panel, false);
    }
    // Finds an editor by its object name, 'edt' followed by the column; gives null if there is
    // none or it is of another type.
    template <typename T> T *editor(const char *name) { return panel.findChild<T *>(QLatin1String(name)); }

    TempProgramDir home;
    SqlDouble sql;
    // Declared last and so destroyed first, while the SQL double still exists.
    QGroupBox panel;
};

TEST_F(ListFiltersDictionaryTest, ModuleFiltersReadTheSignedInState)
{
    AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("0007"));
    // An empty list as signed in, which must turn into ('') in the filter just as '( )' does
    // above.
    AppInfo->Insert(QStringLiteral("ShopPri"), QStringLiteral("()"));
    AppInfo->Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("S2"));
    EXPECT_EQ(ModuleCreatorFilter(ListFixture::Module), " and CREATEUSER='0007'");
    EXPECT_EQ(ModuleCreatorFilter(QStringLiteral("T_L_AREA")), "");
    EXPECT_TRUE(ModuleGoodsShopFilter(QStringLiteral("T_L_GOODS")).contains("T_L_SHOP_ID in ('') AND"));
    EXPECT_EQ(ModuleShopFilter(QStringLiteral("T_L_AREA")), " and T_L_SHOP_ID='S2'");
    // The module name is trimmed and compared without regard to case.
    EXPECT_EQ(ModuleValue(QStringLiteral(" t_l_employ "), QStringLiteral("TREEMOD")), "T_L_DEPT");
    EXPECT_EQ(ModuleRow(QStringLiteral("T_L_NOMODULE")), -1);

    // The filters read AppInfo on every call, so the change takes effect at once. ShopPri is still
    // '()', and yet the administrator gets no goods restriction.
    AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("-1"));
    EXPECT_EQ(ModuleCreatorFilter(ListFixture::Module), "");
    EXPECT_EQ(ModuleGoodsShopFilter(QStringLiteral("T_L_GOODS")), "");
}

TEST_F(ListFiltersDictionaryTest, FindPanelConditionsInPanelOrder)
{
    ASSERT_TRUE(editor<QLineEdit>("edtNAME"));
    // The start of the range and the single date open on today, the end of the range empty.
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    // Only the two dates preset to today add a condition; the untouched text and lookup editors
    // add none.
    EXPECT_EQ(FindPanelSQL(&panel, ListFixture::Module, true).toStdString(),
        QStringLiteral(" and CREATEDATE>='%1' and BIRTHDAY='%1'").arg(today).toStdString());

    editor<QLineEdit>("edtNAME")->setText(QStringLiteral("O'Neil"));
    // Text of blanks alone counts as empty, so CODE is missing from the expected conditions.
    editor<QLineEdit>("edtCODE")->setText(QStringLiteral("   "));
    // The first text is what the editor shows, the second the key, and the condition uses the key.
    editor<controls::ButtonEdit>("edtT_L_DEPT_ID")->setChoice(QStringLiteral("营业部"), QStringLiteral("D1"));
    // Removes the preset start, leaving a range with only an end, which gives a single condition
    // with the day after: 31 May becomes '<2024-06-01'.
    editor<controls::DateEdit>("edtCREATEDATE_B")->clearValue();
    editor<controls::DateEdit>("edtCREATEDATE_E")->setValue(QDateTime(QDate(2024, 5, 31), QTime()));
    editor<controls::DateEdit>("edtBIRTHDAY")->setValue(QDateTime(QDate(1990, 2, 1), QTime()));
    EXPECT_EQ(FindPanelSQL(&panel, ListFixture::Module, true).toStdString(),
        " and NAME like '%O''Neil%' and T_L_DEPT_ID='D1' and CREATEDATE<'2024-06-01' and BIRTHDAY='1990-02-01'");
    // Without date ranges (the lookup list) the pair names no column and adds nothing.
    EXPECT_EQ(FindPanelSQL(&panel, ListFixture::Module, false).toStdString(),
        " and NAME like '%O''Neil%' and T_L_DEPT_ID='D1' and BIRTHDAY='1990-02-01'");
}

} // namespace
