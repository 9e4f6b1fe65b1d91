/*
 * Checks the SQL text built for table scripts and for the menu maintenance pages, by comparing
 * whole strings. No statement is sent: the column rows sit in a dataset filled in memory, and the
 * other inputs are plain values. The builders report a refusal in two ways, an empty script for
 * unusable names and false with a message for menu numbers, and both are checked beside the normal
 * output.
 */
#include "dictionary/MenuSetSql.h"

#include "platform/GbkCodec.h"
#include "platform/MemDataSet.h"
#include "tests/support/TempProgramDir.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

using platform::FieldType;
using platform::MemDataSet;
using platform::Value;

namespace {

// Column dictionary rows (COL, TYPE, ISPK) in the order the select gave them.
void fillColumns(MemDataSet *ds, const QList<std::tuple<const char *, const char *, int>> &rows)
{
    // The fields are set before the dataset is opened and the rows are added after; with no rows
    // it is an open, empty dataset.
    ds->setFields(
        {{"COL", FieldType::WideString, 50}, {"TYPE", FieldType::WideString, 50}, {"ISPK", FieldType::Integer, 0}});
    ds->open();
    for (const auto &[col, type, pk] : rows)
        ds->appendLoaded({Value(QString::fromLatin1(col)), Value(QString::fromLatin1(type)), Value(pk)});
}

} // namespace

TEST(MenuSetSqlTest, ColumnTypesOfTheScript)
{
    // A known type ends in one blank, which shows in the scripts below: "[int] " followed by " not
    // null" leaves two blanks between them.
    const struct
    {
        const char *type;
        const char *written;
    } cases[] = {
        {"INT", "[int] "},
        {"bool", "[int] "}, // trimmed and upper-cased first
        {" FLOAT ", "[decimal](18,6) "},
        {"DT", "[datetime] "},
        {"IMG", "[image] "},
        {"STR(50)", "[NVARCHAR](50) "},
        {"str(200)", "[NVARCHAR](200) "},
        {"MONEY", ""}, // unknown: the bare column name
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(s(ScriptColumnType(QString::fromLatin1(c.type))), c.written) << c.type;
}

TEST(MenuSetSqlTest, CreateScriptWithOneClusteredKeyOverBothKeyColumns)
{
    // ID and LINE have ISPK 1, so both are not null and share one constraint, in row order. TEXT
    // is no known type, so MEMO is written with no type at all.
    MemDataSet ds;
    fillColumns(&ds, {{"ID", "STR(50)", 1}, {"LINE", "INT", 1}, {"OK", "BOOL", 0}, {"MEMO", "TEXT", 0}});
    EXPECT_EQ(s(CreateTableScript("T_X", &ds)),
        "if exists (select * from dbo.sysobjects where id = object_id(N'T_X') and OBJECTPROPERTY(id, "
        "N'IsUserTable') = 1) drop table [T_X]  CREATE TABLE [T_X] ( [ID] [NVARCHAR](50)  not null, [LINE] [int]  "
        "not null, [OK] [int] , [MEMO] ,CONSTRAINT [PK_T_X] PRIMARY KEY  CLUSTERED (ID,LINE))");

    // Without a key column the constraint is left out together with its comma.
    MemDataSet noKey;
    fillColumns(&noKey, {{"NAME", "STR(20)", 0}});
    EXPECT_EQ(s(CreateTableScript("T_Y", &noKey)),
        "if exists (select * from dbo.sysobjects where id = object_id(N'T_Y') and OBJECTPROPERTY(id, "
        "N'IsUserTable') = 1) drop table [T_Y]  CREATE TABLE [T_Y] ( [NAME] [NVARCHAR](20) )");
}

TEST(MenuSetSqlTest, NoScriptWithoutRowsOrForANameThatIsNoPlainSqlName)
{
    TempProgramDir home;
    MemDataSet empty;
    fillColumns(&empty, {});
    EXPECT_TRUE(CreateTableScript("T_X", &empty).isEmpty());
    EXPECT_TRUE(CreateTableScript("T_X", nullptr).isEmpty());

    // A ] would close the bracketed name early, so the whole script is withheld, for a table name
    // and for a column name alike.
    MemDataSet ds;
    fillColumns(&ds, {{"NAME", "STR(20)", 0}});
    EXPECT_TRUE(CreateTableScript("T_X]; drop table T_L_MENU", &ds).isEmpty());
    MemDataSet badColumn;
    fillColumns(&badColumn, {{"A] int) drop table T_L_MENU --", "INT", 0}});
    EXPECT_TRUE(CreateTableScript("T_X", &badColumn).isEmpty());
    // The log is stored in GBK and has to be decoded before the search. The refused column name is
    // in it.
    const QString log = platform::FromGbk(home.readFile(QStringLiteral("ErrorLog.txt")));
    EXPECT_TRUE(log.contains("drop table T_L_MENU --")) << s(log);
}

TEST(MenuSetSqlTest, MenuStatementsQuoteTextsAndWriteNumbersBare)
{
    // The fields are CODE, NAME, SEQ, PARENT, HIDE, MENULEVEL and ACTNAME, an order neither
    // statement follows. SEQ is trimmed from " 12 " to 12, and the quote in O'Neil is doubled.
    const MenuRowInput row {"M01", "O'Neil", " 12 ", "BASE", "0", "2", "actSale"};
    QString sql, refusal;
    ASSERT_TRUE(MenuInsertSql(row, &sql, &refusal));
    EXPECT_EQ(s(sql),
        "insert into T_L_MENU(CODE, NAME, SEQ, PARENT, MENULEVEL, ACTNAME, HIDE) values('M01','O''Neil',12,'BASE',"
        "2,'actSale',0)");
    ASSERT_TRUE(MenuUpdateSql(row, "7", &sql, &refusal));
    EXPECT_EQ(s(sql),
        "update T_L_MENU set CODE='M01',NAME='O''Neil',SEQ=12,HIDE=0,PARENT='BASE',ACTNAME='actSale',MENULEVEL=2 "
        "where ID='7'");
}

TEST(MenuSetSqlTest, ANumberFieldTypedAsTextIsRefusedNamingTheField)
{
    const struct
    {
        const char *name;
        MenuRowInput row;
        const char *refusal;
    } cases[] = {
        {"empty SEQ", {"M", "N", "", "", "0", "1", ""}, "“顺序”必须是整数！"},
        {"SEQ as text", {"M", "N", "1; drop table T_L_MENU", "", "0", "1", ""}, "“顺序”必须是整数！"},
        {"HIDE as text", {"M", "N", "1", "", "yes", "1", ""}, "“隐藏”必须是整数！"},
        {"MENULEVEL a fraction", {"M", "N", "1", "", "0", "1.5", ""}, "“层级”必须是整数！"},
    };
    for (const auto &c : cases) {
        // The text "unchanged" shows that a refused call leaves the caller's statement alone.
        QString sql = "unchanged", refusal;
        EXPECT_FALSE(MenuInsertSql(c.row, &sql, &refusal)) << c.name;
        EXPECT_EQ(s(refusal), c.refusal) << c.name;
        EXPECT_EQ(s(sql), "unchanged") << c.name;
        // Emptied so that the message compared next is the one from the update.
        refusal.clear();
        EXPECT_FALSE(MenuUpdateSql(c.row, "1", &sql, &refusal)) << c.name;
        EXPECT_EQ(s(refusal), c.refusal) << c.name;
    }
}

TEST(MenuSetSqlTest, ActionStatements)
{
    // The list is positional: NAME, FORMCLASS, MODNAME, PARVALUE, PRI, LBL, FORMTYPE.
    const QStringList values {"开单", "TfrmF_Sale", "T_X", "a'b", "P1", "L", "MDI"};
    EXPECT_EQ(s(ActionInsertSql(values)),
        "insert into T_L_ACTION( NAME, FORMCLASS, MODNAME, PARVALUE, PRI, LBL, FORMTYPE ) values('开单','TfrmF_Sale',"
        "'T_X','a''b','P1','L','MDI')");
    EXPECT_EQ(s(ActionUpdateSql(values, "A1")),
        "update T_L_ACTION set NAME='开单',FORMCLASS='TfrmF_Sale',MODNAME='T_X',PARVALUE='a''b',PRI='P1',LBL='L',"
        "FORMTYPE='MDI' where ID='A1'");
}

TEST(MenuSetSqlTest, DeleteStatementOfEachPage)
{
    // The id, module and column are all passed for every page, and the page decides which are
    // used: DDMod goes by the module, DDCol by module and column, the rest by the id.
    const struct
    {
        MenuSetPage page;
        const char *sql;
    } cases[] = {
        {MenuSetPage::Action, "delete from T_L_ACTION where ID='I''1'"},
        {MenuSetPage::Main, "delete from T_L_MENU where ID='I''1'"},
        {MenuSetPage::HeadBar, "delete from T_L_HEADBAR where ID='I''1'"},
        {MenuSetPage::LeftBar, "delete from T_L_LEFTBAR where ID='I''1'"},
        {MenuSetPage::DDMod, "delete from T_DD_MOD_TABLE where MOD='T_X'"},
        {MenuSetPage::DDCol, "delete from T_DD_COL_TABLE where MOD='T_X' AND COL='NAME'"},
        {MenuSetPage::DDEdit, "delete from T_DD_BASEEDIT where ID='I''1'"},
        {MenuSetPage::ListFind, "delete from T_DD_LISTFIND where ID='I''1'"},
        {MenuSetPage::DDStyle, "delete from T_L_STYLE where ID='I''1'"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(s(MenuSetDeleteSql(c.page, "I'1", "T_X", "NAME")), c.sql) << int(c.page);
}
