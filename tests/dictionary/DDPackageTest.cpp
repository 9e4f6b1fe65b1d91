/*
 * Runs the dictionary getters against a SQL double and compares the statements they send, the rows
 * they hand back and the lists they fill. The lists are global and outlive a test, so the fixture
 * empties them and reads the module table again before each one. A getter adds an entry on first
 * use, later calls return that same object, and the refresh functions run its statement again in
 * place. Lookup sets go one step further: their dictionary is read first and decides which columns
 * the second select names.
 */
#include "dictionary/DDPackage.h"

#include "foundation/AppVar.h"
#include "platform/GbkCodec.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"

#include <gtest/gtest.h>

using platform::FieldType;

namespace {

// The dictionary hangs on the data set, so pDD goes first, while pData can still be read. An entry
// without a data set is passed over by the check, and deleting its null pData does nothing. The
// entries hold dangling pointers until the list is cleared at the end.
void clearCache(FKDBPkgList *list)
{
    for (FKDBPkg &entry : *list) {
        if (entry.pData)
            delete entry.pData->pDD;
        delete entry.pData;
    }
    list->clear();
}

class DDCacheTest : public ::testing::Test
{
protected:
    // The order matters: the global objects must exist before their lists are walked, and AppInfo
    // is cleared before the dictionary names go in, which also drops a bAccess left by another
    // test. The answers are loaded before LoadDDMod asks for the module table, and the texts are
    // cleared last so that a test counts its own statements only.
    void SetUp() override
    {
        InitGlobalObjects();
        for (FKDBPkgList *list : {DDColPkgList, FKPkgList, ListFindPkgList, BaseEditPkgList, StylePkgList})
            clearCache(list);
        AppInfo->Clear();
        DictionaryFixture::setDictionaryNames(AppInfo);
        DictionaryFixture::load(sql);
        ASSERT_TRUE(SqlDouble::connect(SQLConn));
        LoadDDMod();
        sql.clearTexts();
    }
    // Runs before the fixture's members are destroyed, so the connection closes while the SQL
    // double behind it still exists.
    void TearDown() override { SQLConn->close(); }

    TempProgramDir home;
    SqlDouble sql;
    MessageRecorder boxes;
};

} // namespace

TEST_F(DDCacheTest, ModuleTableIsLoadedWhole)
{
    ASSERT_EQ(ModPkg->qry->recordCount(), DictionaryFixture::Modules().size());
    EXPECT_EQ(ModPkg->SelfSQL, "select * from T_DD_MOD_TABLE");
}

TEST_F(DDCacheTest, EachGetterSendsItsStatementOnceAndKeysEntriesTrimmedUpperCase)
{
    struct Case
    {
        const char *name;
        DBPkg *(*get)(const QString &);
        // The address of the global pointer, so the list is looked up when the case runs.
        FKDBPkgList **list;
        QString sql;
    };
    const Case cases[] = {
        {"columns", GetDDColPkg, &DDColPkgList, "select * from T_DD_COL_TABLE where [MOD]='T_L_GOODS' order by SEQ"},
        {"find rows", GetListFindPkg, &ListFindPkgList,
            "select * from T_DD_LISTFIND where [MOD]='T_L_GOODS' order by SEQ"},
        {"edit layout", GetBaseEditPkg, &BaseEditPkgList,
            "select * from T_DD_BASEEDIT where [MOD]='T_L_GOODS' order by y,x"},
        {"styles", GetStylePkg, &StylePkgList,
            "SELECT A.ID,A.MOD,A.COL,A.LBL,A.WIDTH,A.HIDE,A.SEQ,A.FIX,ISNULL(B.FINDFIELD,0) AS FINDFIELD FROM "
            "T_L_STYLE A "
            "WITH (NOLOCK)  LEFT JOIN T_DD_COL_TABLE B  WITH (NOLOCK) ON A.MOD=B.MOD AND A.COL=B.COL  WHERE  "
            "A.MOD='T_L_GOODS' ORDER BY A.SEQ"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sql.clearTexts();
        // Three spellings of one name, with blanks, a tab and mixed case, must reach one entry and
        // send one statement.
        DBPkg *first = c.get(" t_l_goods ");
        EXPECT_NE(first, nullptr);
        // An EXPECT with continue instead of an ASSERT, so one failing getter does not hide the
        // results of the others.
        if (!first)
            continue;
        EXPECT_GT(first->qry->recordCount(), 0);
        EXPECT_EQ(c.get("T_L_GOODS"), first);
        EXPECT_EQ(c.get("T_l_Goods\t"), first);
        // plainTexts gives the statements without the leading "set nocount on" that lastText shows
        // further down.
        EXPECT_EQ(sql.plainTexts(), QStringList {c.sql});
        EXPECT_EQ((*c.list)->size(), 1);
        if (!(*c.list)->isEmpty()) {
            EXPECT_EQ((*c.list)->at(0).Name, "T_L_GOODS");
        }
    }
    // A style row of a column the dictionary lacks carries FINDFIELD 0 as the join gives it.
    DBPkg *styles = GetStylePkg("T_L_GOODS");
    // locate makes the OLDCOL row the current one, which GetInt then reads.
    ASSERT_TRUE(styles->qry->locate("COL", QString("OLDCOL")));
    EXPECT_EQ(styles->GetInt("FINDFIELD"), 0);
}

TEST_F(DDCacheTest, QuoteInANameIsDoubledAndAccessDictionaryTakesDoubleQuotes)
{
    DBPkg *cols = GetDDColPkg("O'NEIL");
    ASSERT_NE(cols, nullptr) << "no rows, but not a broken statement";
    EXPECT_EQ(cols->qry->recordCount(), 0);
    EXPECT_EQ(sql.lastText(), "set nocount on select * from T_DD_COL_TABLE where [MOD]='O''NEIL' order by SEQ");

    // With bAccess set the literal is delimited by double quotes, so the double quote is the one
    // doubled and the single quote stays: A"B'C becomes "A""B'C".
    AppInfo->Insert("bAccess", true);
    GetListFindPkg("A\"B'C");
    EXPECT_EQ(sql.lastText(), "set nocount on select * from T_DD_LISTFIND where [MOD]=\"A\"\"B'C\" order by SEQ");
    GetBaseEditPkg("X");
    EXPECT_EQ(sql.lastText(), "set nocount on select * from T_DD_BASEEDIT where [MOD]=\"X\" order by y,x");
    GetStylePkg("X");
    EXPECT_TRUE(sql.lastText().endsWith("A.MOD='X' ORDER BY A.SEQ")) << "styles are always single-quoted";
}

TEST_F(DDCacheTest, FailedDictionarySelectIsNotCachedAndTheNextCallRetries)
{
    // The error answers one call only, so the second select gets the fixture's four rows. Had the
    // failure left an entry behind, the second call would not have sent a statement of its own.
    sql.on(DictionaryFixture::ColumnsSQL("T_L_AREA")).error("连接中断").times(1);
    EXPECT_EQ(GetDDColPkg("T_L_AREA"), nullptr);
    EXPECT_EQ(LastErrMsg, "连接中断");
    EXPECT_TRUE(DDColPkgList->isEmpty());
    DBPkg *again = GetDDColPkg("T_L_AREA");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->qry->recordCount(), 4);
    EXPECT_EQ(sql.plainTexts().size(), 2);
    EXPECT_EQ(boxes.count(), 0) << "callers decide what to show";
}

TEST_F(DDCacheTest, LookupDataSetCarriesItsDictionaryAndHonoursOrderBy)
{
    DBPkg *types = OpenFKPkg("t_l_goodstype", nullptr);
    ASSERT_NE(types, nullptr);
    // The COL values of the first result become the select list of the second, here ID, CODE and
    // NAME, and the module table supplies the order by.
    EXPECT_EQ(sql.plainTexts(),
        QStringList({"select MOD,COL,LBL,TYPE,ISCMB from T_DD_COL_TABLE where [MOD]='T_L_GOODSTYPE' and "
                     "isnull(ISCMB,0)<>0 order by SEQ",
            "select ID,CODE,NAME from T_L_GOODSTYPE with (nolock)  order by CODE"}));
    ASSERT_NE(types->pDD, nullptr);
    EXPECT_EQ(types->pDD->qry->recordCount(), 3);
    EXPECT_EQ(types->qry->recordCount(), 2);
    EXPECT_EQ(GetFKPkg("T_L_GOODSTYPE "), types);
    EXPECT_EQ(sql.plainTexts().size(), 2);

    // Without an ORDERBY in the module table the statement ends after the hint.
    ModPkg->qry->setFilter("MOD = 'T_L_AREA'");
    // The filter leaves the T_L_AREA row alone, so first() lands on it and the edit blanks that
    // module's ORDERBY. It is taken off again before GetFKPkg needs the module table.
    ModPkg->qry->setFiltered(true);
    ModPkg->qry->first();
    ModPkg->qry->edit();
    ModPkg->qry->setValue("ORDERBY", QString());
    ModPkg->qry->post();
    ModPkg->qry->setFiltered(false);
    // The text without an order by needs an answer of its own: one field and no rows, which still
    // counts as an opened set.
    sql.on("select ID,CODE,NAME from T_L_AREA with (nolock) ").rows({{"ID", FieldType::String}});
    ASSERT_NE(GetFKPkg("T_L_AREA"), nullptr);
    EXPECT_EQ(sql.lastText(), "set nocount on select ID,CODE,NAME from T_L_AREA with (nolock) ");
}

TEST_F(DDCacheTest, FailedLookupIsCachedUnopenedWithOneMessageAndRefreshRetriesIt)
{
    const QString rowsSql = DictionaryFixture::LookupRowsSQL("T_L_AREA");
    sql.on(rowsSql).error("对象名 'T_L_AREA' 无效。").times(1);
    // The first open reports the failure by null and a message, yet the entry stays in the list.
    // From then on both OpenFKPkg and GetFKPkg return that entry, so a caller that gets a pointer
    // cannot conclude that the select succeeded.
    EXPECT_EQ(OpenFKPkg("T_L_AREA"), nullptr);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, "打开外键失败：" + rowsSql);

    DBPkg *cached = GetFKPkg("t_l_area");
    ASSERT_NE(cached, nullptr) << "the unopened data set comes back";
    EXPECT_EQ(cached->qry->recordCount(), 0);
    EXPECT_EQ(OpenFKPkg("T_L_AREA"), cached);
    EXPECT_EQ(boxes.count(), 1) << "no second message";
    // The two are the dictionary select and the failed row select, both sent by the first
    // OpenFKPkg.
    EXPECT_EQ(sql.plainTexts().size(), 2) << "nor a second select";

    // The entry keeps its statement, so a refresh can run it again and fill the same object, which
    // pointers taken earlier then see.
    RefreshFKPkg(" t_l_area");
    EXPECT_EQ(sql.plainTexts().last(), rowsSql);
    EXPECT_EQ(cached->qry->recordCount(), 2);
}

TEST_F(DDCacheTest, FailedLookupDictionaryCachesAnUnopenedSetWithoutMessage)
{
    // When the dictionary select fails, the column names are unknown and no row select can be put
    // together. The entry is cached all the same, and a refresh has to pass over it.
    sql.on(DictionaryFixture::LookupDictionarySQL("T_L_AREA")).error("超时");
    EXPECT_EQ(OpenFKPkg("T_L_AREA"), nullptr);
    EXPECT_EQ(boxes.count(), 0);
    DBPkg *cached = GetFKPkg("T_L_AREA");
    ASSERT_NE(cached, nullptr);
    sql.clearTexts();
    RefreshAllFKPkg();
    EXPECT_TRUE(sql.texts().isEmpty()) << "no statement was ever composed for it";
}

TEST_F(DDCacheTest, RefreshesRunInTheirOrderAndLeaveLookupsAlone)
{
    // Filled in another order than the refresh uses, so the expected sequence cannot come from the
    // order of these calls. Within one list the entries do follow it: T_L_GOODS before T_L_AREA.
    GetListFindPkg("T_L_GOODS");
    GetStylePkg("T_L_GOODS");
    GetBaseEditPkg("T_L_AREA");
    GetDDColPkg("T_L_GOODS");
    GetDDColPkg("T_L_AREA");
    OpenFKPkg("T_L_GOODSTYPE");
    OpenFKPkg("T_L_AREA");
    sql.clearTexts();

    RefreshDDCache();
    EXPECT_EQ(sql.plainTexts(),
        QStringList({"select * from T_DD_MOD_TABLE", DictionaryFixture::ColumnsSQL("T_L_GOODS"),
            DictionaryFixture::ColumnsSQL("T_L_AREA"), DictionaryFixture::BaseEditSQL("T_L_AREA"),
            DictionaryFixture::StyleSQL("T_L_GOODS"), DictionaryFixture::ListFindSQL("T_L_GOODS")}));

    sql.clearTexts();
    RefreshStylePkg("t_l_goods");
    RefreshStylePkg("T_L_AREA"); // not cached: nothing to re-run
    EXPECT_EQ(sql.plainTexts(), QStringList {DictionaryFixture::StyleSQL("T_L_GOODS")});

    sql.clearTexts();
    // Only the row selects run again; the lookup dictionaries are not read a second time.
    RefreshAllFKPkg();
    EXPECT_EQ(sql.plainTexts(),
        QStringList({DictionaryFixture::LookupRowsSQL("T_L_GOODSTYPE"), DictionaryFixture::LookupRowsSQL("T_L_AREA")}));
}

TEST_F(DDCacheTest, ColumnAddedBeforeTheCacheRefreshIsThereAfterIt)
{
    DBPkg *cols = GetDDColPkg("T_L_AREA");
    ASSERT_EQ(cols->qry->recordCount(), 4);
    sql.on(DictionaryFixture::ColumnsSQL("T_L_AREA"))
        .rows({{"COL", FieldType::String}}, {{"ID"}, {"CODE"}, {"NAME"}, {"REMARK"}, {"PHONE"}});
    RefreshDDCache();
    // The refresh refills the existing object, so a pointer held by a caller stays valid and shows
    // the fifth column.
    EXPECT_EQ(GetDDColPkg("T_L_AREA"), cols);
    EXPECT_EQ(cols->qry->recordCount(), 5);
}

// Lookup selects name the module and its ISCMB columns as they stand in the dictionary:
// a name that is no plain name sends no select and ErrorLog.txt names it.
TEST_F(DDCacheTest, LookupNamesThatAreNoPlainNamesSendNoSelect)
{
    // One column is a plain name and the other is not; the single bad one is enough to stop the
    // whole select.
    sql.on(DictionaryFixture::LookupDictionarySQL("T_X_BADCOL"))
        .rows(DictionaryFixture::TextFields({"MOD", "COL", "LBL", "TYPE", "ISCMB"}),
            {{"T_X_BADCOL", "ID", "编号", "STR", "1"}, {"T_X_BADCOL", "NAME FROM T_L_EMPLOY--", "名称", "STR", "1"}});
    struct Case
    {
        const char *why;
        QString module;
        QString refused;
        QStringList sent;
    };
    // A refused module name stops everything, even the dictionary select. A refused column is
    // known only after that select has run, so there one statement is expected.
    const Case cases[] = {
        {"module", "T_L_AREA;DELETE T_L_CLIENT", "T_L_AREA;DELETE T_L_CLIENT", {}},
        {"ISCMB column", "T_X_BADCOL", "NAME FROM T_L_EMPLOY--",
            {DictionaryFixture::LookupDictionarySQL("T_X_BADCOL")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        sql.clearTexts();
        EXPECT_EQ(OpenFKPkg(c.module), nullptr);
        EXPECT_EQ(sql.plainTexts(), c.sent);
        // The log is written in GBK and has to be converted before the text can be searched.
        EXPECT_TRUE(platform::FromGbk(home.readFile(QStringLiteral("ErrorLog.txt"))).contains(c.refused));
        EXPECT_EQ(boxes.count(), 0);
        sql.clearTexts();
        RefreshFKPkg(c.module);
        EXPECT_TRUE(sql.texts().isEmpty()) << "a refused select is not run by a refresh either";
    }
}
