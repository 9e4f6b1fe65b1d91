/*
 * Checks the SQL text built for suspended sales, comparing whole strings with no database or
 * window involved. An in-memory line set and a bill go into the save batch, and a filter goes into
 * the list query. The inputs carry quotes on purpose, so the expected strings also pin down the
 * escaping.
 */
#include "platform/MemDataSet.h"
#include "sales/SaleHangup.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

using platform::FieldType;
using platform::MemDataSet;
using platform::Value;

namespace {

// One sale line as the tests write it. The amount is given separately and not worked out from
// price and quantity, so a test can choose values that do not multiply out.
struct HangupLine
{
    const char *goods;
    double scrprice, rate, qty, price, amt;
    const char *ywyId;
    const char *ywyName;
};

// Builds a line set of 7 columns, or 9 with the salesman. The fields are set first, and the values
// of a row must follow their order, so both salesmanColumns branches have to change together.
void fillHangup(MemDataSet &set, bool salesmanColumns, const QList<HangupLine> &lines)
{
    QList<platform::FieldDef> fields {{"ID", FieldType::String}, {"T_L_GOODS_ID", FieldType::String},
        {"SCRPRICE", FieldType::Float}, {"DISCRATE", FieldType::Float}, {"QTY", FieldType::Float},
        {"PRICE", FieldType::Float}, {"AMT", FieldType::Float}};
    if (salesmanColumns)
        fields << platform::FieldDef {"T_L_YEWUYUAN_ID", FieldType::String}
               << platform::FieldDef {"T_L_YEWUYUAN_NAME", FieldType::WideString};
    set.setFields(fields);
    for (const HangupLine &l : lines) {
        // Every line gets the same ID, "SCREEN". It must not turn up in the saved SQL, where a
        // stored line takes its ID from NEWID().
        std::vector<Value> row {
            QStringLiteral("SCREEN"), QString::fromLatin1(l.goods), l.scrprice, l.rate, l.qty, l.price, l.amt};
        if (salesmanColumns) {
            row.push_back(QString::fromUtf8(l.ywyId));
            row.push_back(QString::fromUtf8(l.ywyName));
        }
        set.appendLoaded(row);
    }
    set.open();
}

// Carries no total, as the batch has to get that from the lines. The quotes in the salesman's name
// and the remark would end a SQL literal early if they were not doubled.
HangupBill bill()
{
    HangupBill b;
    b.id = QStringLiteral("H1");
    b.clientId = QStringLiteral("C1");
    b.shopId = QStringLiteral("S1");
    b.salesmanId = QStringLiteral("Y1");
    b.salesmanName = QStringLiteral("O'Neil");
    b.remark = QStringLiteral("it's for '); drop table x --");
    b.userId = QStringLiteral("U1");
    return b;
}

// Both prefixes stop right after "values(", so a test appends the values and the closing bracket.
const char *const HeaderInsert = "insert into T_L_HANGUP_NEW(ID, T_L_CLIENT_ID, T_L_SHOP_ID, AMT, T_L_YEWUYUAN_ID, "
                                 "T_L_YEWUYUAN_NAME, REMARK, CREATEUSER, CREATEDATE) values(";
// The header ID H1 is fixed in here, so this prefix fits only bills that keep the ID given by
// bill().
const char *const LineInsert = "insert into T_L_HANGUPD_NEW(ID, MID, T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, "
                               "AMT, T_L_YEWUYUAN_ID, T_L_YEWUYUAN_NAME) values(NEWID(),'H1',";

// Two lines: one header and two line inserts sharing the header ID, every text quoted,
// the lines' own prices and amounts, the total summed without binary error; all of it
// one transaction.
TEST(SaleHangup, SaveBatchWritesHeaderAndLinesInOneTransaction)
{
    MemDataSet lines;
    // The amounts 0.1 and 0.2 have nothing to do with price times quantity, which shows that the
    // total adds up the amounts. In binary floating point the sum would print as
    // 0.30000000000000004, while the header has to say 0.3.
    fillHangup(lines, true, {{"G1", 3, 0.9, 1, 2.7, 0.1, "", ""}, {"G'2", 30, 0.85, 2.5, 25.5, 0.2, "Y2", "李'四"}});
    // XACT_ABORT makes SQL Server roll back the whole transaction on a run-time error, so a
    // failing line does not leave a header without its lines.
    const std::string expected = std::string("SET XACT_ABORT ON; BEGIN TRAN; ") + HeaderInsert
        + "'H1','C1','S1',0.3,'Y1','O''Neil','it''s for ''); drop table x --','U1',getdate()); " + LineInsert
        + "'G1',3,0.9,1,2.7,0.1,'',''); " + LineInsert + "'G''2',30,0.85,2.5,25.5,0.2,'Y2','李''四'); COMMIT";
    EXPECT_EQ(s(HangupSaveSQL(bill(), &lines)), expected);
}

// A line set without salesman columns still fills both columns of the stored line, empty.
TEST(SaleHangup, LinesWithoutSalesmanColumnsWriteEmptySalesmen)
{
    MemDataSet lines;
    // The two empty texts only fill the struct; with salesmanColumns false they never reach the
    // line set. The one amount, 25.5, is also the header's total.
    fillHangup(lines, false, {{"G1", 10, 0.85, 3, 8.5, 25.5, "", ""}});
    HangupBill b = bill();
    b.salesmanId.clear();
    b.salesmanName.clear();
    b.remark.clear();
    const std::string expected = std::string("SET XACT_ABORT ON; BEGIN TRAN; ") + HeaderInsert
        + "'H1','C1','S1',25.5,'','','','U1',getdate()); " + LineInsert + "'G1',10,0.85,3,8.5,25.5,'',''); COMMIT";
    EXPECT_EQ(s(HangupSaveSQL(b, &lines)), expected);
}

TEST(SaleHangup, ListNarrowsByTimeAndMember)
{
    // Single-digit hour, minute and second show the zero padding: 8:05:09 has to be written as
    // 08:05:09.
    const QDateTime from(QDate(2026, 3, 1), QTime(8, 5, 9));
    const QDateTime to(QDate(2026, 3, 31), QTime(23, 59, 59));
    const std::string head = "select * from VIW_T_L_HANGUP_NEW where T_L_SHOP_ID='S1'";
    const std::string tail = " order by createdate desc";
    // An empty {} is a null QDateTime and means no bound on that side. where holds just the part
    // between the fixed head and tail, with the time bounds before the member clause.
    struct Case
    {
        const char *why;
        QDateTime begin, end;
        bool all;
        std::string where;
    } cases[] = {
        {"no bound: every time, the member's only", {}, {}, false, " and T_L_CLIENT_ID='O''C1'"},
        {"a begin alone limits from that moment", from, {}, false,
            " and CREATEDATE>='2026-03-01 08:05:09' and T_L_CLIENT_ID='O''C1'"},
        {"an end alone", {}, to, false, " and CREATEDATE<='2026-03-31 23:59:59' and T_L_CLIENT_ID='O''C1'"},
        {"both: a closed range", from, to, false,
            " and CREATEDATE>='2026-03-01 08:05:09' and CREATEDATE<='2026-03-31 23:59:59' and T_L_CLIENT_ID='O''C1'"},
        {"all members: no member clause", from, {}, true, " and CREATEDATE>='2026-03-01 08:05:09'"},
    };
    // A new filter for each case keeps bounds from one case out of the next. The member is set
    // even when all is true, so that case shows the clause being left out despite a known member.
    for (const Case &c : cases) {
        HangupFilter f;
        f.shopId = QStringLiteral("S1");
        f.clientId = QStringLiteral("O'C1");
        f.begin = c.begin;
        f.end = c.end;
        f.all = c.all;
        EXPECT_EQ(s(HangupListSQL(f)), head + c.where + tail) << c.why;
    }
    // Lines are found by MID, the ID of their header; the header query and the delete use ID. A
    // quote in the key is doubled in all three.
    EXPECT_EQ(s(HangupLinesSQL(QStringLiteral("H'1"))), "select * from T_L_HANGUPD_NEW where MID='H''1'");
    EXPECT_EQ(s(HangupHeaderSQL(QStringLiteral("H'1"))), "select * from T_L_HANGUP_NEW where ID='H''1'");
    EXPECT_EQ(s(HangupDeleteSQL(QStringLiteral("H'1"))), "delete from T_L_HANGUP_NEW where ID='H''1'");
}

} // namespace
