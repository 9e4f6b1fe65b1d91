/*
 * Checks the SQL texts and the number list that plain functions build for the call records, the
 * quick-dial search, the call remark and the look-up of a caller. Nothing is sent to a database;
 * the returned text is compared with the expected one. An empty result stands for having nothing
 * to send.
 */
#include "members/CallListQuery.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

namespace {

// Ends in a space, and a condition starts with one, so a filtered query holds two spaces after
// 1=1.
const char *const CallHead = "select * from VIW_T_L_CALLRECORD where 1=1 ";
const char *const CallTail = " order by BEGINDATE desc";

TEST(CallRecordSearchSql, EachFilterInItsPlace)
{
    struct Case
    {
        const char *why;
        CallRecordFilter filter;
        const char *conditions;
    };
    CallRecordFilter all;
    all.callType = QStringLiteral("已接来电");
    all.from = QDate(2015, 3, 1);
    all.to = QDate(2015, 3, 31);
    // The blanks around the number are dropped: the expected text has '%139%'.
    all.number = QStringLiteral(" 139 ");
    all.shopName = QStringLiteral("一店");
    all.createUser = QStringLiteral("管理员");
    all.code = QStringLiteral("8001");
    all.name = QStringLiteral("O'Neil");
    CallRecordFilter end;
    end.to = QDate(2015, 12, 31);
    CallRecordFilter everyType;
    everyType.callType = QStringLiteral("所有通话");
    const Case cases[] = {
        {"no filter: every call", CallRecordFilter {}, ""},
        {"every call type is no filter", everyType, ""},
        {"all filters, in the list's order; the end date takes the whole day, the name's quote doubled", all,
            " and CALLTYPE='已接来电' and BEGINDATE>='2015-03-01' and BEGINDATE<'2015-04-01' and NUMBER like '%139%'"
            " and T_L_SHOP_NAME like '%一店%' and CREATEUSER like '%管理员%' and CODE like '%8001%'"
            " and NAME like '%O''Neil%'"},
        {"the last day of a year ends at the next year's first", end, " and BEGINDATE<'2016-01-01'"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(s(CallRecordSearchSql(c.filter)), std::string(CallHead) + c.conditions + CallTail) << c.why;
}

TEST(SmsNumberList, OnlyElevenCharacterNumbersEachOnce)
{
    EXPECT_EQ(s(SmsNumberList({"13900000001", "13900000001", "13900000001"})), "13900000001,")
        << "three records of one number hand one number";
    // Ten, twelve and no characters are left out; the rest keep the order of their first
    // appearance, each followed by a comma.
    EXPECT_EQ(s(SmsNumberList({"1390000000", "13900000002", "139000000033", "", "13900000001", "13900000002"})),
        "13900000002,13900000001,");
    EXPECT_EQ(s(SmsNumberList({})), "");
}

TEST(CallRecordDeleteSql, QuotesEveryId)
{
    EXPECT_EQ(s(CallRecordDeleteSql({"R1", "R'2"})), "delete from T_L_CALLRECORD where ID in ('R1','R''2')");
    // An empty list would make in (), which SQL Server rejects, so no statement is built.
    EXPECT_EQ(s(CallRecordDeleteSql({})), "") << "nothing to delete sends nothing";
}

TEST(FastDailSearchSql, DayCountsAndTicksAsFilters)
{
    const QString head = QStringLiteral("select * from VIW_T_L_CLIENT_CALL where 1=1 ");
    // Days from today until the birthday, both put in the year of birth: with today 2026-03-01 and
    // a birthday of 1990-03-05 it compares 1990-03-01 with 1990-03-05 and gives 4.
    const QString birthday = QStringLiteral(
        "datediff(dd, cast(year(Birthday)as varchar(30))+right(convert(varchar(10),getdate(),120),6), Birthday)");
    struct Case
    {
        const char *why;
        const char *days;
        bool filtered;
    };
    // 0 is a valid count and means today; a negative count or text that is no number drops both
    // conditions, not the search.
    const Case cases[] = {{"seven days", "7", true}, {"today only", "0", true}, {"a negative count", "-1", false},
        {"not a number", "七", false}, {"empty", "", false}};
    for (const Case &c : cases) {
        FastDailFilter f;
        f.birthdayDays = QString::fromUtf8(c.days);
        f.endDateDays = QString::fromUtf8(c.days);
        const QString expected = c.filtered ? head + " and " + birthday + "<=" + c.days + " and " + birthday + ">=0"
                + " and datediff(day,getdate(),EndDate)<=" + c.days + " and EndDate>=getdate()"
                                            : head;
        EXPECT_EQ(s(FastDailSearchSql(f)), s(expected)) << c.why;
    }

    FastDailFilter f;
    f.clientTypeId = QStringLiteral("T1");
    f.clientLevelId = QStringLiteral("L1");
    f.code = QStringLiteral("80");
    f.name = QStringLiteral("张'");
    f.shopId = QStringLiteral("S1");
    f.mobile = QStringLiteral("139");
    // The chosen type and the ticked tree types both test T_L_CLIENTTYPE_ID and are joined by and,
    // so a member has to meet both.
    f.treeIds = QStringList {"T1", "T11"};
    EXPECT_EQ(s(FastDailSearchSql(f)),
        s(head
            + " and T_L_CLIENTTYPE_ID='T1' and T_L_CLIENTLEVEL_ID='L1' and CODE LIKE '%80%' and NAME LIKE '%张''%'"
              " and T_L_SHOP_ID='S1' and MOBILE LIKE '%139%' and T_L_CLIENTTYPE_ID in ('T1','T11')"));
}

TEST(CallRemarkUpdateSql, OnlyARemarkOfAKnownCall)
{
    EXPECT_EQ(s(CallRemarkUpdateSql(QStringLiteral("客户说'明天再来'"), QStringLiteral("R9"))),
        "update T_L_CALLRECORD set REMARK='客户说''明天再来''' where ID='R9'");
    // Trimming decides just whether a remark is blank; the saved text keeps its blanks.
    EXPECT_EQ(s(CallRemarkUpdateSql(QStringLiteral("  有备注  "), QStringLiteral("R9"))),
        "update T_L_CALLRECORD set REMARK='  有备注  ' where ID='R9'")
        << "saved as typed";
    EXPECT_EQ(s(CallRemarkUpdateSql(QStringLiteral("备注"), QString())), "") << "the call's row is not known yet";
    EXPECT_EQ(s(CallRemarkUpdateSql(QStringLiteral(" \n "), QStringLiteral("R9"))), "") << "a blank remark";
}

TEST(CallClientSql, NumberQuotedInBothColumns)
{
    EXPECT_EQ(s(CallClientSql(QStringLiteral("139'1"))),
        "select * from VIW_T_L_CLIENT_CALL where mobile='139''1' or phone='139''1'");
    // The call window looks in VIW_T_L_CLIENT, not in the pop-up's VIW_T_L_CLIENT_CALL.
    EXPECT_EQ(s(ComingCallClientSql(QStringLiteral("13900000001"))),
        "select * from VIW_T_L_CLIENT where (MOBILE='13900000001') or (Phone='13900000001')");
}

} // namespace
