/*
 * Tests how edits in a dataset become SQL text on saving, using a database double that records
 * statements, bound blobs and transaction steps. The fixture loads two rows from a view and
 * declares the columns of the target table; a test then edits pkg.qry, calls SaveData, or
 * GetSaveSQL for the text alone, and compares the exact statements. The change log ties the steps
 * together: a good save empties it, while a failed one keeps it so that the same edits can be sent
 * again. The last test checks the formatting of single literals and needs no database.
 */
#include "foundation/DBPackage.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"

#include <gtest/gtest.h>

#include <functional>

using platform::FieldType;
using platform::MemDataSet;
using platform::Value;

namespace {

const char *const kSelect = "select * from VIW_X";

class SaveDataTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        conn = sql.connect();
        // The package gets a plain pointer; conn keeps the ownership.
        pkg.SetConn(conn.get());
        // SHOWNAME is a joined display field: not a column of T_X.
        sql.on(kSelect).rows({{"ID", FieldType::String}, {"NAME", FieldType::String}, {"QTY", FieldType::Integer},
                                 {"SHOWNAME", FieldType::String}, {"PIC1", FieldType::Blob}, {"PIC2", FieldType::Blob},
                                 {"PIC3", FieldType::Blob}, {"NOTE", FieldType::Memo}},
            {{"1", "a", 1, "A", Value::null(), Value::null(), Value::null(), "n"},
                {"2", "b", 2, "B", QByteArray("old"), Value::null(), Value::null(), Value::null()}});
        // The names are in lower case here and in upper case in the dataset, so columns are
        // matched without regard to case, and the statements use the dataset's spelling.
        sql.columns("T_X", {"id", "name", "qty", "pic1", "pic2", "pic3", "note"});
        QString err;
        ASSERT_TRUE(pkg.DBSQL(kSelect, err));
        // Forgets the select, so that tests see just the statements of the save.
        sql.clearTexts();
    }
    // Changes the current row, which is row 1 unless the test has moved, and posts it at once. A
    // failed ASSERT leaves this helper but not the calling test.
    void set(const char *field, const Value &v)
    {
        pkg.qry->edit();
        ASSERT_TRUE(pkg.qry->setValue(field, v)) << pkg.qry->errorString().toStdString();
        pkg.qry->post();
    }

    // Members are destroyed from the bottom up, so pkg goes before the connection it points to,
    // and the connection before the double that made it.
    TempProgramDir home;
    SqlDouble sql;
    std::unique_ptr<platform::SqlConnection> conn;
    DBPkg pkg;
};

} // namespace

// Each row: what the form changes, and the statements the save must send.
TEST_F(SaveDataTest, DeltaBecomesStatements)
{
    struct Case
    {
        const char *name;
        std::function<void(SaveDataTest &)> change;
        QStringList texts;
        int blobs; // parameters bound over all statements
    };
    const QList<Case> cases = {
        {"a change of a non-column gives no statement", [](SaveDataTest &t) { t.set("SHOWNAME", "Z"); }, {}, 0},
        {"set to null", [](SaveDataTest &t) { t.set("NAME", Value::null()); },
            {" update T_X set NAME = NULL where ID = '1'"}, 0},
        {"insert leaves nulls out",
            [](SaveDataTest &t) {
                // Of the eight fields, NAME, NOTE and the pictures stay null and SHOWNAME is no
                // column, which leaves ID and QTY. The number is quoted like a text.
                t.pkg.qry->append();
                t.pkg.qry->setValue("ID", "9");
                t.pkg.qry->setValue("QTY", 3);
                t.pkg.qry->setValue("SHOWNAME", "not saved");
                t.pkg.qry->post();
            },
            {" Insert into T_X(ID,QTY) values('9','3')"}, 0},
        {"every blob of a row is saved",
            [](SaveDataTest &t) {
                t.pkg.qry->edit();
                t.pkg.qry->setValue("PIC1", QByteArray("p1"));
                t.pkg.qry->setValue("PIC2", QByteArray("p2"));
                t.pkg.qry->setValue("PIC3", QByteArray("p3"));
                t.pkg.qry->post();
            },
            {" update T_X set PIC1 =:Bobvalue1 ,PIC2 =:Bobvalue2 ,PIC3 =:Bobvalue3  where ID = '1'"}, 3},
        {"a key change updates the row of the old key", [](SaveDataTest &t) { t.set("ID", "7"); },
            {" update T_X set ID = '7' where ID = '1'"}, 0},
        {"a delete after a blob binds nothing",
            [](SaveDataTest &t) {
                // The blob belongs to row 1 and the delete to row 2. A total of one bound
                // parameter shows that the delete does not carry over the blob of the update
                // before it.
                t.set("PIC1", QByteArray("p"));
                t.pkg.qry->last();
                t.pkg.qry->remove();
            },
            {" update T_X set PIC1 =:Bobvalue1  where ID = '1'", "Delete T_X where ID='2'"}, 1},
        {"trailing blanks and quotes", [](SaveDataTest &t) { t.set("NAME", " O'Brien  \t"); },
            {" update T_X set NAME = 'O''Brien' where ID = '1'"}, 0},
        {"a row still being edited is posted first",
            [](SaveDataTest &t) {
                // There is deliberately no post here: the save has to post the row, or the log
                // would hold nothing to send.
                t.pkg.qry->edit();
                t.pkg.qry->setValue("NOTE", "m");
            },
            {" update T_X set NOTE = 'm' where ID = '1'"}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString err;
        // All cases share one fixture object, so the select is run again to get back the two
        // starting rows and an empty change log.
        EXPECT_TRUE(pkg.DBSQL(kSelect, err));
        sql.clearTexts();
        c.change(*this);
        EXPECT_TRUE(pkg.SaveData("T_X", "ID", err)) << err.toStdString();
        EXPECT_EQ(sql.texts(), c.texts);
        int blobs = 0;
        for (const auto &call : sql.calls())
            blobs += call.blobs.size();
        EXPECT_EQ(blobs, c.blobs);
        EXPECT_EQ(pkg.qry->changeCount(), 0) << "a good save merges the log";
    }
}

TEST_F(SaveDataTest, BlobBytesTravelByName)
{
    pkg.qry->edit();
    // The length is given because the value begins with a zero byte, where a plain C string would
    // end.
    pkg.qry->setValue("PIC2", QByteArray("\x00\xff", 2));
    pkg.qry->setValue("PIC3", QByteArray("three"));
    pkg.qry->post();
    QString err;
    ASSERT_TRUE(pkg.SaveData("T_X", "ID", err));
    ASSERT_EQ(sql.calls().size(), 1);
    // Numbers follow the blobs in the statement, not the columns: PIC1 is unchanged, so PIC2
    // travels as Bobvalue1 and PIC3 as Bobvalue2.
    EXPECT_EQ(sql.calls()[0].blobs.value("Bobvalue1"), QByteArray("\x00\xff", 2));
    EXPECT_EQ(sql.calls()[0].blobs.value("Bobvalue2"), QByteArray("three"));
}

TEST_F(SaveDataTest, EmptyLogSendsNothing)
{
    // A text set beforehand shows that a save with nothing to send does not even clear err.
    QString err = "kept";
    EXPECT_TRUE(pkg.SaveData("T_X", "ID", err));
    EXPECT_EQ(err, "kept");
    EXPECT_TRUE(sql.texts().isEmpty());
    EXPECT_TRUE(sql.transactions().isEmpty());
}

TEST_F(SaveDataTest, FailureAtRowTwoLeavesNothingHalfSaved)
{
    set("NAME", "a2");
    pkg.qry->last();
    pkg.qry->remove();
    // The error is scripted for one call, so the second save of the same log can go through.
    sql.on("Delete T_X where ID='2'").error("The DELETE statement conflicted with the REFERENCE constraint.").times(1);
    QString err;
    EXPECT_FALSE(pkg.SaveData("T_X", "ID", err));
    EXPECT_EQ(err, "The DELETE statement conflicted with the REFERENCE constraint.");
    // The update of row 1 had already been sent when the delete failed, so the rollback is what
    // undoes it.
    EXPECT_EQ(sql.transactions(), QStringList({"begin", "rollback"}));
    EXPECT_EQ(pkg.qry->changeCount(), 2) << "the log stays for a corrected save";
    EXPECT_FALSE(QFile::exists(home.filePath("ErrorLog.txt"))) << "a save logs nothing";

    sql.clearTexts();
    EXPECT_TRUE(pkg.SaveData("T_X", "ID", err));
    // Both statements are sent again, including the update that had worked the first time, because
    // the rollback took it back.
    EXPECT_EQ(sql.texts(), QStringList({" update T_X set NAME = 'a2' where ID = '1'", "Delete T_X where ID='2'"}));
    EXPECT_EQ(sql.transactions(), QStringList({"begin", "commit"}));
    sql.clearTexts();
    EXPECT_TRUE(pkg.SaveData("T_X", "ID", err));
    EXPECT_TRUE(sql.texts().isEmpty()) << "a second save sends nothing";
}

TEST_F(SaveDataTest, UnknownKeyFieldFails)
{
    set("NAME", "x");
    QString err;
    // The key field is looked up in the dataset, which has no NOKEY. The edit stays in the log
    // after this failure too.
    EXPECT_FALSE(pkg.SaveData("T_X", "NOKEY", err));
    EXPECT_EQ(err, "Field 'NOKEY' not found");
    EXPECT_EQ(pkg.qry->changeCount(), 1);
}

TEST_F(SaveDataTest, UnknownTableFailsAndIsLogged)
{
    set("NAME", "x");
    QString err;
    // The double knows columns for T_X alone. The save fails before any statement is sent, and
    // unlike a refused statement this failure is written to the log.
    EXPECT_FALSE(pkg.SaveData("T_GONE", "ID", err));
    EXPECT_TRUE(err.contains("T_GONE")) << err.toStdString();
    EXPECT_TRUE(sql.texts().isEmpty());
    EXPECT_EQ(pkg.qry->changeCount(), 1) << "the edit is kept for a save that can work";
    EXPECT_TRUE(QString::fromLocal8Bit(home.readFile("ErrorLog.txt")).contains("T_GONE"));
}

TEST_F(SaveDataTest, KeyIsSentAsStored)
{
    // Replaces the scripted rows by two whose keys differ in nothing but a leading blank.
    sql.on(kSelect).rows({{"ID", FieldType::String}, {"NAME", FieldType::String}}, {{" 1", "a"}, {"1", "b"}});
    QString err;
    ASSERT_TRUE(pkg.DBSQL(kSelect, err));
    set("NAME", "z");
    pkg.qry->last();
    pkg.qry->remove();
    sql.clearTexts();
    EXPECT_TRUE(pkg.SaveData("T_X", "ID", err)) << err.toStdString();
    // Ordinary text values lose their outer blanks, but a key in the where clause must not:
    // trimmed, ' 1' would become '1' and the update would hit the other row.
    EXPECT_EQ(sql.texts(), QStringList({" update T_X set NAME = 'z' where ID = ' 1'", "Delete T_X where ID='1'"}));
}

TEST_F(SaveDataTest, StatementsForABatchSendNothingAndKeepTheLog)
{
    set("NAME", "q'");
    // The new row is left unposted, yet it appears among the statements and in the change count of
    // 2, so GetSaveSQL posts it just as SaveData does.
    pkg.qry->append();
    pkg.qry->setValue("ID", "3");
    QStringList statements;
    QString err;
    ASSERT_TRUE(pkg.GetSaveSQL("T_X", "ID", statements, err)) << err.toStdString();
    EXPECT_EQ(
        statements, QStringList({" update T_X set NAME = 'q''' where ID = '1'", " Insert into T_X(ID) values('3')"}));
    EXPECT_TRUE(sql.texts().isEmpty());
    EXPECT_EQ(pkg.qry->changeCount(), 2);
    // Statements keep their own leading blank after the separator, which is why two blanks follow
    // each semicolon before them. XACT_ABORT makes the server roll back the whole batch when a
    // run-time error occurs in it.
    EXPECT_EQ(TransactionBatch(statements),
        "SET XACT_ABORT ON; BEGIN TRAN;  update T_X set NAME = 'q''' where ID = '1';  Insert into T_X(ID) "
        "values('3'); COMMIT");

    set("PIC1", QByteArray("p"));
    // A blob goes to the server as a bound parameter, and a list of plain texts has no place for
    // its bytes, so the call fails instead of leaving the blob out.
    EXPECT_FALSE(pkg.GetSaveSQL("T_X", "ID", statements, err)) << "a blob cannot travel in a batch text";
    EXPECT_FALSE(pkg.GetSaveSQL("T_GONE", "ID", statements, err));
}

TEST(SqlLiterals, ByFieldTypeAndByValue)
{
    // One value serves the date, time and date-time rows, and its one-digit parts show the padding
    // with zeros.
    const QDateTime dt(QDate(2024, 3, 5), QTime(7, 8, 9));
    struct Case
    {
        FieldType type;
        Value value;
        const char *literal;
    } byType[] = {
        {FieldType::String, " a'b ", "'a''b'"},
        {FieldType::WideString, "会员", "'会员'"},
        {FieldType::Memo, "x\r\n", "'x'"},
        {FieldType::Guid, "{A}", "'{A}'"},
        {FieldType::SmallInt, -3, "'-3'"},
        {FieldType::Integer, 42, "'42'"},
        {FieldType::LargeInt, qint64(12345678901LL), "'12345678901'"},
        {FieldType::Float, 12.5, "'12.5'"},
        {FieldType::Currency, 0.1, "'0.1'"},
        {FieldType::Bcd, 3.0, "'3'"},
        {FieldType::Boolean, true, "1"},
        {FieldType::Boolean, false, "0"},
        {FieldType::Date, dt, "'2024-03-05'"},
        {FieldType::Time, dt, "'07:08:09'"},
        {FieldType::DateTime, dt, "'2024-03-05 07:08:09'"},
        {FieldType::Integer, Value::null(), "NULL"},
        {FieldType::String, Value::null(), "NULL"},
    };
    // The field type decides the form: texts are trimmed at both ends and their quotes doubled, so
    // " a'b " gives 'a''b'; numbers are quoted, booleans become a bare 1 or 0, and null gives NULL
    // whatever the type.
    for (const Case &c : byType)
        EXPECT_EQ(DBPkg::GetValueByType(c.type, c.value), c.literal) << platform::fieldTypeName(c.type).toStdString();
    // Here the value alone decides the form. A default Value gives an empty literal, and it takes
    // Value::null() to give NULL.
    struct KeyCase
    {
        Value value;
        const char *literal;
    } byValue[] = {
        {Value::null(), "NULL"},
        {7, "'7'"},
        {2.5, "'2.5'"},
        {true, "1"},
        {" k'1 ", "'k''1'"},
        {dt, "'2024-03-05 07:08:09'"},
        {Value(), "''"},
    };
    for (const KeyCase &c : byValue)
        EXPECT_EQ(DBPkg::vartosql(c.value), c.literal) << c.literal;
}
