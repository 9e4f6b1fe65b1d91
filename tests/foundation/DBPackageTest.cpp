#include "foundation/AppVar.h"
#include "foundation/DBPackage.h"
#include "foundation/SqlText.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"

#include <gtest/gtest.h>

using platform::FieldType;
using platform::Value;

namespace {

class DBPkgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        conn = sql.connect();
        pkg.SetConn(conn.get());
        sql.on("select ID, NAME, QTY from T_A")
            .rows({{"ID", FieldType::String}, {"NAME", FieldType::String}, {"QTY", FieldType::Integer}},
                {{"1", "a", Value::null()}, {"2", "b", 5}});
    }
    QStringList logLines() const
    {
        return QString::fromUtf8(home.readFile("ErrorLog.txt")).split("\r\n", Qt::SkipEmptyParts);
    }

    TempProgramDir home;
    SqlDouble sql;
    std::unique_ptr<platform::SqlConnection> conn;
    DBPkg pkg;
};

} // namespace

TEST_F(DBPkgTest, SelectGetsThePrefixStatementsGoAsWritten)
{
    QString err = "before";
    ASSERT_TRUE(pkg.DBSQL("select ID, NAME, QTY from T_A", err));
    ASSERT_TRUE(pkg.doSQL("update T_A set NAME='x'; delete T_B", err));
    EXPECT_EQ(sql.texts(),
        QStringList({"set nocount on select ID, NAME, QTY from T_A", "update T_A set NAME='x'; delete T_B"}));
    EXPECT_EQ(err, "before") << "success leaves the error text alone";
    EXPECT_EQ(pkg.SelfSQL, "select ID, NAME, QTY from T_A");
    EXPECT_EQ(pkg.qry->recordCount(), 2);
    EXPECT_EQ(pkg.qry->changeCount(), 0);
    EXPECT_TRUE(pkg.IsNotNull());
    EXPECT_EQ(pkg.GetStr("name"), "a");
    EXPECT_FALSE(QFile::exists(home.filePath("ErrorLog.txt")));
}

TEST_F(DBPkgTest, FailureGivesTheDatabaseTextAndOneLogLine)
{
    QString err;
    ASSERT_TRUE(pkg.DBSQL("select ID, NAME, QTY from T_A", err));
    sql.onPattern("T_MISSING").error("Invalid object name 'T_MISSING'.");
    EXPECT_FALSE(pkg.DBSQL("select * from T_MISSING", err));
    EXPECT_EQ(err, "Invalid object name 'T_MISSING'.");
    EXPECT_FALSE(pkg.doSQL("delete T_MISSING", err));
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 2);
    const QStringList parts = lines[0].split('\t');
    ASSERT_EQ(parts.size(), 3) << lines[0].toStdString();
    EXPECT_EQ(parts[2], "Invalid object name 'T_MISSING'.");
    // The failed select left no rows to act on, and the SQL of the last good one for Refresh.
    EXPECT_FALSE(pkg.qry->isActive());
    EXPECT_EQ(pkg.qry->recordCount(), 0);
    EXPECT_TRUE(pkg.IsNull());
    EXPECT_EQ(pkg.GetStr("NAME"), "");
    EXPECT_EQ(pkg.SelfSQL, "select ID, NAME, QTY from T_A");
    sql.clearTexts();
    pkg.Refresh();
    EXPECT_EQ(sql.plainTexts(), QStringList {"select ID, NAME, QTY from T_A"});
    EXPECT_TRUE(pkg.SelfErrMsg.isEmpty());
}

TEST_F(DBPkgTest, NoBackEndAnswersFalseAndSendsNothing)
{
    QString err = "kept";
    DBPkg none; // no connection at all
    EXPECT_FALSE(none.DBSQL("select 1", err));
    EXPECT_FALSE(none.doSQL("delete T_A", err));
    EXPECT_FALSE(none.SaveData("T_A", "ID", err));
    ASSERT_TRUE(pkg.DBSQL("select ID, NAME, QTY from T_A", err));
    conn->close();
    EXPECT_FALSE(pkg.DBSQL("select ID, NAME, QTY from T_A", err));
    EXPECT_FALSE(pkg.doSQL("delete T_A", err));
    EXPECT_EQ(err, "kept");
    EXPECT_EQ(sql.texts().size(), 1);
    // Without a connection the getters read an empty set; the failed select left none in qry.
    EXPECT_FALSE(pkg.qry->isActive());
    EXPECT_EQ(pkg.qry->recordCount(), 0);
    EXPECT_TRUE(pkg.IsNull());
    EXPECT_EQ(pkg.GetStr("NAME"), "");
    EXPECT_EQ(pkg.GetDS()->recordCount(), 0);
    EXPECT_FALSE(QFile::exists(home.filePath("ErrorLog.txt")));
}

TEST_F(DBPkgTest, GettersOfNullsMissingFieldsAndEmptyResults)
{
    QString err;
    ASSERT_TRUE(pkg.DBSQL("select ID, NAME, QTY from T_A", err));
    EXPECT_EQ(pkg.GetInt("QTY"), 0);
    EXPECT_EQ(pkg.GetFloat("QTY"), 0.0);
    EXPECT_EQ(pkg.GetStr("QTY"), "");
    EXPECT_EQ(pkg.GetInt("NOPE"), 0);
    EXPECT_EQ(pkg.GetStr("NOPE"), "");
    EXPECT_EQ(pkg.GetInt("ID"), 1);
    EXPECT_EQ(pkg.GetInt("NAME"), 0) << "a text that is not a number";
    pkg.qry->next();
    EXPECT_EQ(pkg.GetInt("QTY"), 5);
    EXPECT_EQ(pkg.GetFloat("QTY"), 5.0);
    EXPECT_EQ(pkg.GetStr("QTY"), "5");
    sql.on("select * from T_EMPTY").rows({{"ID", FieldType::String}});
    ASSERT_TRUE(pkg.DBSQL("select * from T_EMPTY", err));
    EXPECT_TRUE(pkg.IsNull());
    EXPECT_EQ(pkg.GetStr("ID"), "");
    EXPECT_EQ(pkg.GetInt("ID"), 0);
}

TEST_F(DBPkgTest, ReloadKeepsTheClientFilter)
{
    QString err;
    ASSERT_TRUE(pkg.DBSQL("select ID, NAME, QTY from T_A", err));
    ASSERT_TRUE(pkg.qry->setFilter("ID in('2')"));
    pkg.qry->setFiltered(true);
    pkg.Refresh();
    EXPECT_TRUE(pkg.qry->filtered());
    EXPECT_EQ(pkg.qry->recordCount(), 1);
    EXPECT_EQ(pkg.GetStr("NAME"), "b");
}

TEST(SharedObjects, MadeInOrderAndClosedUntilSignIn)
{
    InitGlobalObjects();
    ASSERT_TRUE(SQLConn);
    EXPECT_EQ(SQLConn->driverName(), "DataSnap");
    EXPECT_FALSE(SQLConn->loginPrompt());
    EXPECT_FALSE(SQLConn->connected());
    for (DBPkg *p : {QryPkg, LogPkg, QryPkg2, SysSQLPkg, TimerPkg, ModPkg}) {
        ASSERT_TRUE(p);
        EXPECT_EQ(p->Conn, SQLConn);
    }
    EXPECT_FALSE(PrintMasterPkg || PrintDetailPkg || ServerProxy);
    for (FKDBPkgList *list : {FKPkgList, DDColPkgList, ListFindPkgList, BaseEditPkgList, StylePkgList}) {
        ASSERT_TRUE(list);
        EXPECT_TRUE(list->isEmpty());
    }
    // A select before sign-in fails quietly and leaves LastErrMsg alone.
    LastErrMsg = "earlier";
    EXPECT_FALSE(QryPkg->DBSQL("select 1", LastErrMsg));
    EXPECT_EQ(LastErrMsg, "earlier");
    // The sign-in's direct set-up reaches the double through the shared objects.
    {
        SqlDouble sql;
        ASSERT_TRUE(SqlDouble::connect(SQLConn));
        EXPECT_TRUE(QryPkg->doSQL("exec PRO_X", LastErrMsg));
        EXPECT_EQ(sql.texts(), QStringList {"exec PRO_X"});
        SQLConn->close();
    }
    LastErrMsg.clear();
}

namespace {

// A form as the program's forms hold their packages: by pointer, by a smart pointer, or
// freed in the destructor.
struct HolderForm : QObject
{
    DBPkg *kept = nullptr; // left to the form
    DBPkg *deleted = nullptr; // deleted by the form's destructor
    std::unique_ptr<DBPkg> member;
    ~HolderForm() override { delete deleted; }
};

} // namespace

// Run with the sanitizers, a package left behind is a leak and one freed twice an error;
// either fails the case.
TEST_F(DBPkgTest, APackageMadeWithAFormGoesWithItWhoeverFreesItFirst)
{
    {
        auto *form = new HolderForm;
        form->kept = new DBPkg(form);
        form->deleted = new DBPkg(form);
        form->member = std::make_unique<DBPkg>(form);
        for (DBPkg *p : {form->kept, form->deleted, form->member.get()}) {
            p->SetConn(conn.get());
            ASSERT_TRUE(p->DBSQL("select ID, NAME, QTY from T_A", p->SelfErrMsg));
            EXPECT_EQ(p->GetStr("NAME"), "a");
        }
        {
            DBPkg step(form); // a local package of one step, gone before the form
            step.SetConn(conn.get());
            EXPECT_TRUE(step.DBSQL("select ID, NAME, QTY from T_A", step.SelfErrMsg));
        }
        auto *early = new DBPkg(form);
        delete early;
        delete form;
    }
    // A package without a form is its holder's alone.
    auto *alone = new DBPkg;
    alone->SetConn(conn.get());
    EXPECT_TRUE(alone->DBSQL("select ID, NAME, QTY from T_A", alone->SelfErrMsg));
    delete alone;
}

namespace {

// A statement that carries a secret has the server's message logged and handed back with
// every quoted text masked; any other statement keeps the message whole, since it names the
// objects the log is read for.
TEST_F(DBPkgTest, SecretStatementsHaveTheServersQuotesMaskedInTheLog)
{
    const QString refusal = QStringLiteral("String or binary data would be truncated in table 'ACC01.dbo.T_L_CLIENT', "
                                           "column 'Password'. Truncated value: 'Zq7wK9Zq7w'.");
    sql.onPattern("^update T_L_CLIENT").error(refusal);
    QString err;
    EXPECT_FALSE(pkg.doSecretSQL("update T_L_CLIENT set Password='Zq7wK9Zq7wK9' where ID='C1'", err));
    const QString masked = QStringLiteral(
        "String or binary data would be truncated in table '***', column '***'. Truncated value: '***'");
    EXPECT_EQ(err, masked);
    ASSERT_EQ(logLines().size(), 1);
    EXPECT_TRUE(logLines()[0].endsWith(masked)) << logLines()[0].toStdString();

    EXPECT_FALSE(pkg.doSQL("update T_L_CLIENT set NAME='x' where ID='C1'", err));
    EXPECT_EQ(err, refusal);
    ASSERT_EQ(logLines().size(), 2);
    EXPECT_TRUE(logLines()[1].endsWith(refusal)) << logLines()[1].toStdString();
}

} // namespace

namespace {

// The server quotes a value as it is, quotes, blanks and stops inside included: from the
// quote that opens a quoted value to the end the message is '***'; the names before it are
// masked each, and nothing of any quoted text is left.
TEST(MaskQuotedTexts, EveryQuotedTextIsMaskedWholeWhateverItHolds)
{
    const QString blanksAndQuotes = QStringLiteral("Zq7 'w").repeated(12);
    const struct
    {
        const char *why;
        QString message;
        const char *masked;
    } cases[] = {
        {"names and a value", QStringLiteral("truncated in table 'A.dbo.T', column 'P'. Truncated value: 'Zq7w'."),
            "truncated in table '***', column '***'. Truncated value: '***'"},
        {"a quote inside the value", QStringLiteral("column 'P'. Truncated value: 'Mb'8secret'."),
            "column '***'. Truncated value: '***'"},
        {"a quote and a stop inside the value", QStringLiteral("column 'P'. Truncated value: 'ab'.cd'."),
            "column '***'. Truncated value: '***'"},
        {"quotes after blanks in the value",
            QStringLiteral("String or binary data would be truncated in table 'ACC01.dbo.T_L_EMPLOY', column "
                           "'PASSWORD'. Truncated value: '%1'.")
                .arg(blanksAndQuotes.left(50)),
            "String or binary data would be truncated in table '***', column '***'. Truncated value: '***'"},
        {"a column named VALUE", QStringLiteral("column 'VALUE'. Truncated value: 'a 'b 'c'."),
            "column '***'. Truncated value: '***'"},
        {"the conversion message",
            QStringLiteral("Conversion failed when converting the varchar value '%1' to data type int.")
                .arg(blanksAndQuotes),
            "Conversion failed when converting the varchar value '***'"},
        {"the conversion overflow",
            QStringLiteral("The conversion of the nvarchar value 'a 'b' overflowed an int column."),
            "The conversion of the nvarchar value '***'"},
        {"the Chinese truncation message",
            QStringLiteral("将截断字符串或二进制数据，表“ACC01.dbo.T_L_EMPLOY”，列“PASSWORD”。截断的值:“%1”。")
                .arg(blanksAndQuotes.left(50)),
            "将截断字符串或二进制数据，表“ACC01.dbo.T_L_EMPLOY”，列“PASSWORD”。截断的值:'***'"},
        {"the Chinese truncation message in plain quotes",
            QStringLiteral("将截断表 'ACC01.dbo.T_L_EMPLOY' 的列 'PASSWORD' 中的字符串或二进制数据。截断值: '%1'。")
                .arg(blanksAndQuotes.left(50)),
            "将截断表 '***' 的列 '***' 中的字符串或二进制数据。截断值: '***'"},
        {"the Chinese conversion message",
            QStringLiteral("在将 varchar 值 '%1' 转换成数据类型 int 时失败。").arg(blanksAndQuotes),
            "在将 varchar 值 '***'"},
        {"an unmatched quote masks to the start", QStringLiteral("Truncated value: Zq7w'."), "'***'."},
        {"no quote", QStringLiteral("拒绝了 UPDATE 权限"), "拒绝了 UPDATE 权限"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MaskQuotedTexts(c.message).toStdString(), c.masked) << c.why;
}

} // namespace
