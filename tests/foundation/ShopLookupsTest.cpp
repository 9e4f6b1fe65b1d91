/*
 * Checks the lookups that limit a user to certain shops, find a member's discount and ask whether
 * a card may be used. A DirectSession supplies the logged-in user and an SQL double, on which a
 * test registers a reply for an exact statement text before it calls the lookup. The shop and
 * discount lookups first probe sysobjects for their database function and select from it after
 * that. The tests also read the shared LastErrMsg, AppInfo and Params, through which the lookups
 * get input or report errors.
 */
#include "foundation/ShopLookups.h"
#include "tests/support/DirectSession.h"

#include <gtest/gtest.h>

using platform::FieldType;
using platform::Value;

namespace {

// The rules match on the whole text, so these strings must follow the lookups' statements
// character by character. 0007 is the session's user ID.
const char *const shopProbe = "select 1 from [sysobjects] where name='FUN_GETSHOPPRI'";
const char *const shopSelect = "SELECT * FROM DBO.[FUN_GETSHOPPRI]('0007')";
const char *const discProbe = "select 1 from [sysobjects] where name='FUN_GETDISCRATE'";
// The card ID passed in is C'1; its quote is doubled to stay inside the literal.
const char *const discSelect = "SELECT DBO.FUN_GETDISCRATE('C''1','0001')";
const char *const cardCheck = "EXEC PRO_CHECKCARDID 'C''1','GOODSCOST'";

// What the search for the function in sysobjects yields; Missing registers no reply for the probe.
enum ProbeAnswer { Present, Missing, ProbeFails };

// One row is enough for the function to count as present; the value in it is a mere filler.
void functionExists(SqlDouble &sql, const char *probe)
{
    sql.on(QLatin1String(probe)).rows({{"X", FieldType::Integer}}, {{1}});
}

} // namespace

// The list is pasted after an SQL in, so it has three meanings: empty is no restriction, ('')
// matches no shop ID but is still valid SQL, and anything else names the permitted shops.
TEST(GetShopPriList, ListsTheShopsOrRestrictsWhenTheyCannotBeHad)
{
    // This local Missing hides the enumerator of the same name in ProbeAnswer.
    enum Function { Missing, Fails, Rows };
    struct Case
    {
        const char *why;
        const char *user;
        Function function;
        QList<QList<Value>> shops;
        const char *list;
        bool ok;
    } cases[] = {
        {"the administrator sees every shop", "-1", Rows, {{"0001"}}, "", true},
        {"a database without the function does not restrict", "0007", Missing, {}, "", true},
        {"two shops", "0007", Rows, {{"A"}, {"B"}}, "('A','B')", true},
        {"one shop", "0007", Rows, {{"A"}}, "('A')", true},
        {"no shop matches nothing, and stays valid after in", "0007", Rows, {}, "('')", true},
        {"a quote in a shop ID stays inside its literal", "0007", Rows, {{"O'1"}}, "('O''1')", true},
        {"a failed select restricts and says so", "0007", Fails, {}, "('')", false},
    };
    for (const Case &c : cases) {
        DirectSession s(QLatin1String(c.user));
        if (c.function != Missing)
            functionExists(s.sql, shopProbe);
        if (c.function == Fails)
            s.sql.on(QLatin1String(shopSelect)).error(QStringLiteral("权限函数出错"));
        else
            s.sql.on(QLatin1String(shopSelect)).rows({{"T_L_SHOP_ID", FieldType::String}}, c.shops);
        // The stale text shows that the list is overwritten on failure as well as on success.
        QString list = QStringLiteral("stale");
        EXPECT_EQ(GetShopPriList(list), c.ok) << c.why;
        EXPECT_EQ(list, QLatin1String(c.list)) << c.why;
        // The false result separates a failed lookup from a user without shops, since both give
        // ('').
        if (!c.ok) {
            EXPECT_TRUE(LastErrMsg.contains(QStringLiteral("权限函数出错"))) << c.why;
        }
        // For user -1 even the probe is skipped, so no statement at all may have been sent.
        if (QLatin1String(c.user) == QLatin1String("-1")) {
            EXPECT_TRUE(s.sql.texts().isEmpty()) << c.why;
        }
    }
}

// A failed probe must not be taken for a missing function, which would lift the restriction: here
// the result is false and the list is the one without shops.
TEST(GetShopPriList, AnUnreadableCatalogueRestrictsToo)
{
    DirectSession s(QStringLiteral("0007"));
    s.sql.on(QLatin1String(shopProbe)).error(QStringLiteral("连接中断"));
    QString list;
    EXPECT_FALSE(GetShopPriList(list));
    EXPECT_EQ(list, NoShopPriList);
}

// The steps share one data set and build on each other, so their order matters: the filter set by
// one step is what the next one starts from.
TEST(FilterByShopPri, HidesOtherShopsOnlyWhenThereIsAList)
{
    DirectSession s;
    s.sql.on("select * from T_L_CLIENT")
        .rows({{"ID", FieldType::String}, {"T_L_SHOP_ID", FieldType::String}}, {{"1", "A"}, {"2", "B"}, {"3", "C"}});
    DBPkg pkg;
    // The package runs its query over the shared SQLConn, so the session has to exist first.
    pkg.SetConn(SQLConn);
    ASSERT_TRUE(pkg.DBSQL(QStringLiteral("select * from T_L_CLIENT"), LastErrMsg));
    const QString field = QStringLiteral("T_L_SHOP_ID");

    AppInfo->Insert(QStringLiteral("ShopPri"), QStringLiteral("  "));
    EXPECT_TRUE(FilterByShopPri(&pkg, field));
    EXPECT_FALSE(pkg.qry->filtered()) << "a blank list changes nothing";

    // The list goes into the filter as it stands after the field name; rows 1 and 3 remain of the
    // three.
    AppInfo->Insert(QStringLiteral("ShopPri"), QStringLiteral("('A','C')"));
    EXPECT_TRUE(FilterByShopPri(&pkg, field));
    EXPECT_EQ(pkg.qry->filter(), QStringLiteral("T_L_SHOP_ID in('A','C')"));
    EXPECT_EQ(pkg.qry->recordCount(), 2);

    AppInfo->Insert(QStringLiteral("ShopPri"), QString());
    EXPECT_TRUE(FilterByShopPri(&pkg, field));
    EXPECT_EQ(pkg.qry->recordCount(), 2) << "an earlier filter stays in force";

    AppInfo->Insert(QStringLiteral("ShopPri"), NoShopPriList);
    EXPECT_TRUE(FilterByShopPri(&pkg, field));
    EXPECT_EQ(pkg.qry->recordCount(), 0) << "the no-shop list hides every row";

    // An unknown field is no error: the result is true and the filter of the step before remains.
    EXPECT_TRUE(FilterByShopPri(&pkg, QStringLiteral("NO_SUCH_FIELD")));
    EXPECT_EQ(pkg.qry->filter(), QStringLiteral("T_L_SHOP_ID in('')"));
}

// No rate from the database is no discount; a rate that could not be read is not known, so
// that no caller charges the full price in its place.
TEST(GetDiscRate, TheDatabaseRateOrOneOrNotKnown)
{
    enum Answer { Rows, ServerError, Lost };
    // No rate in the table is negative, so -1 can stand for an empty optional in the comparison.
    constexpr double unknown = -1;
    struct Case
    {
        const char *why;
        ProbeAnswer probe;
        Answer answer;
        QList<QList<Value>> rows;
        double rate; // unknown: no answer
    } cases[] = {
        {"the member's rate", Present, Rows, {{0.85}}, 0.85},
        {"no function: no discount", Missing, Rows, {{0.5}}, 1.0},
        {"a failed probe: not known", ProbeFails, Rows, {{0.5}}, unknown},
        {"the server refused the select: not known", Present, ServerError, {}, unknown},
        {"the select's answer was lost: not known", Present, Lost, {}, unknown},
        {"no row: no discount", Present, Rows, {}, 1.0},
        {"a null rate is no rate, not a free sale", Present, Rows, {{Value::null()}}, 1.0},
        {"a rate of 0 is the database's word", Present, Rows, {{0.0}}, 0.0},
    };
    for (const Case &c : cases) {
        DirectSession s;
        if (c.probe == Present)
            functionExists(s.sql, discProbe);
        else if (c.probe == ProbeFails)
            s.sql.on(QLatin1String(discProbe)).error(QStringLiteral("连接中断"));
        // The select gets its reply even where it must not be sent. With the function missing, a
        // rate of 0.5 instead of 1.0 would give away that it was sent anyway.
        SqlDouble::Rule &select = s.sql.on(QLatin1String(discSelect));
        // ServerError is an answer from the server that reports an error; Lost is a broken link
        // with no answer. Both must leave the rate unknown.
        if (c.answer == ServerError)
            select.error(QStringLiteral("除以零"));
        else if (c.answer == Lost)
            select.failure(platform::CallFailure::LinkBroken);
        else
            select.rows({{"", FieldType::Float}}, c.rows);
        EXPECT_DOUBLE_EQ(GetDiscRate(QStringLiteral("C'1"), QStringLiteral("0001")).value_or(unknown), c.rate) << c.why;
        // Without a positive probe the lookup stops there, so the probe is the one statement sent.
        if (c.probe != Present) {
            EXPECT_EQ(s.sql.plainTexts(), QStringList {discProbe}) << c.why;
        }
    }
}

// An empty MSG permits the operation and anything else is the refusal shown to the user, blanks
// included, as the text is not trimmed. A call that gives no readable MSG refuses with a fixed
// message.
TEST(CheckCardState, RefusesWithTheProceduresTextOrTheReadFailure)
{
    enum Answer { Fails, NoRow, NoMsgColumn, Msg };
    struct Case
    {
        const char *why;
        Answer answer;
        const char *msg;
        bool ok;
        const char *errMsg; // nullptr: left as it was
    } cases[] = {
        {"the card may take the operation", Msg, "", true, nullptr},
        {"the procedure's refusal", Msg, "该卡已挂失，不能消费！", false, "该卡已挂失，不能消费！"},
        {"a blank is a refusal too", Msg, " ", false, " "},
        {"a failed call", Fails, "", false, "数据读取失败，请联系管理员！"},
        {"no row", NoRow, "", false, "数据读取失败，请联系管理员！"},
        {"an answer without MSG cannot be trusted", NoMsgColumn, "", false, "数据读取失败，请联系管理员！"},
    };
    for (const Case &c : cases) {
        DirectSession s;
        // The operation name, the second argument of the procedure, is taken from Params and not
        // from the caller.
        Params->Insert(QStringLiteral("ModalType"), QStringLiteral("GOODSCOST"));
        SqlDouble::Rule &rule = s.sql.on(QLatin1String(cardCheck));
        switch (c.answer) {
        case Fails:
            rule.error(QStringLiteral("找不到存储过程"));
            break;
        case NoRow:
            // Columns without rows: the call succeeds but has nothing to say.
            rule.rows({{"MSG", FieldType::String}});
            break;
        case NoMsgColumn:
            rule.rows({{"OTHER", FieldType::String}}, {{""}});
            break;
        case Msg:
            rule.rows({{"MSG", FieldType::String}}, {{QString::fromUtf8(c.msg)}});
            break;
        }
        // On success the caller's text must survive, which an empty start value could not show.
        QString errMsg = QStringLiteral("before");
        EXPECT_EQ(CheckCardState(QStringLiteral("C'1"), errMsg), c.ok) << c.why;
        EXPECT_EQ(errMsg, c.errMsg ? QString::fromUtf8(c.errMsg) : QStringLiteral("before")) << c.why;
        EXPECT_EQ(s.sql.plainTexts(), QStringList {cardCheck}) << c.why;
    }
}
