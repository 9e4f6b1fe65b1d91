/*
 * Checks the calls that turn a name and a bag of arguments into SQL, run it and hand back rows, a
 * verdict or combo items. The first cases compose statements without a connection. The rest load a
 * small catalogue through the SQL double, whose type column decides whether a name becomes a
 * filtered select, an exec or a function select; an unlisted name is run as it stands. Parameter
 * lists are read from the server and kept per link, so the cases also compare the statements sent.
 * AppInfo and SysSQLArgs are shared globals, which the fixture resets.
 */
#include "dictionary/SysSQL.h"
#include "dictionary/SysSQLCheck.h"

#include "foundation/AppVar.h"
#include "foundation/ComboUtils.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

using platform::FieldType;
using platform::MessageKind;
using platform::Value;

namespace {

Pkg bag(std::initializer_list<std::pair<const char *, QVariant>> items)
{
    Pkg p;
    for (const auto &[name, value] : items)
        p.Insert(name, value);
    return p;
}

} // namespace

TEST(SysSQLStatements, TableAndViewFiltersByTextAndDateArguments)
{
    struct Case
    {
        const char *why;
        Pkg args;
        QString sql;
    };
    // SQLCode names the call and gives no filter, in any letter case. Each text becomes a like
    // between percent signs, an empty one included, so CODE "" gives '%%'; a plain date gives a
    // day, and a date with time goes down to the second. The blank after 1=1 stays even when no
    // filter follows.
    const Case cases[] = {
        {"a quote in a text is doubled", bag({{"SQLCode", "X"}, {"NAME", "a'b"}}),
            "select * from VIW_X WHERE 1=1  and NAME like '%a''b%'"},
        {"dates as literals; numbers and Booleans add nothing; name order",
            bag({{"sqlcode", "X"}, {"QTY", 3}, {"STOP", true}, {"DAY", QDate(2026, 1, 2)},
                {"AT", QDateTime(QDate(2026, 1, 2), QTime(13, 4, 5))}, {"CODE", ""}}),
            "select * from VIW_X WHERE 1=1  and AT = '2026-01-02 13:04:05' and CODE like '%%' and DAY = '2026-01-02'"},
        {"no arguments", bag({{"SQLCode", "X"}}), "select * from VIW_X WHERE 1=1 "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SysSQLTableStatement("VIW_X", c.args), c.sql) << c.why;
}

TEST(SysSQLStatements, ProcedureAndFunctionArgumentsFollowTheParameterList)
{
    Pkg app = bag({{"UserID", "U'1"}, {"T_L_SHOP_ID", "S1"}});
    // Arguments are placed by this list's order, not by the bag's. A name starting with @SYS_, in
    // any letter case, is looked up in AppInfo without the prefix: @SYS_UserID gives 'U''1', and
    // @sys_t_l_shop_id gives 'S1' in quotes although its type is int.
    const QList<SysSQLParam> params = {{"@SYS_UserID", "nvarchar"}, {"@ROOMID", "NVARCHAR"}, {"@QTY", "int"},
        {"@AMT", "decimal"}, {"@WHEN", "datetime"}, {"@NOTE", "varchar"}, {"@sys_t_l_shop_id", "int"}};
    const Pkg args
        = bag({{"SQLCode", "PRO_X"}, {"roomid", "R'1"}, {"QTY", 2}, {"AMT", 1.5}, {"NOTE", "n"}, {"EXTRA", "ignored"}});
    EXPECT_EQ(SysSQLProcStatement("PRO_X", params, args, &app), "exec PRO_X  'U''1', 'R''1', 2, 1.5, 'n', 'S1'")
        << "@SYS_ from AppInfo (always quoted), datetime passes nothing, EXTRA names no parameter";
    EXPECT_EQ(SysSQLFuncStatement("FN_X", params, args, &app), "select * from dbo.FN_X('U''1','R''1',2,1.5,'S1')")
        << "a function passes no varchar argument";

    // The null AppInfo gives the two @SYS_ parameters the empty text as well, and @WHEN still
    // takes no place, so seven parameters give six values.
    const Pkg empty = bag({{"SQLCode", "PRO_X"}});
    EXPECT_EQ(SysSQLProcStatement("PRO_X", params, empty, nullptr), "exec PRO_X  '', '', 0, 0, '', ''")
        << "absent keys give the empty text and 0";
    // With no parameters the exec ends at the name, while a function keeps its empty brackets.
    const QList<SysSQLParam> none;
    EXPECT_EQ(SysSQLProcStatement("PRO_X", none, empty, &app), "exec PRO_X");
    EXPECT_EQ(SysSQLFuncStatement("FN_X", none, empty, &app), "select * from dbo.FN_X()");
    // The type of the parameter decides the form, not that of the value: the text "7" goes out
    // bare because @QTY is an int.
    const Pkg big = bag({{"AMT", 1e20}, {"QTY", "7"}});
    const QList<SysSQLParam> amt = {{"@AMT", "decimal"}, {"@QTY", "int"}};
    EXPECT_EQ(SysSQLProcStatement("P", amt, big, &app), "exec P  100000000000000000000, 7")
        << "decimals never in exponent form";
}

namespace {

class SysSQLCallTest : public ::testing::Test
{
protected:
    // The globals outlive a case, so keys left by an earlier one are removed first. The answers
    // have to be scripted before LoadSysSQLCatalog asks for them, and the recorded texts are
    // cleared last so that a case sees just its own statements.
    void SetUp() override
    {
        InitGlobalObjects();
        AppInfo->Clear();
        AppInfo->Insert("UserID", "-1");
        SysSQLArgs->Clear();
        // PRO_CHECK is a procedure, with its type in lower case; VIW_LIST is a view entry whose
        // TVPF names the view that is read, VIW_T_L_AREA; FN_LIST is a function.
        sql.on("select * from VIW_TBL_SYS_SQL")
            .rows({{"CODE", FieldType::String}, {"SQLTYPE", FieldType::String}, {"TVPF", FieldType::String}},
                {{"PRO_CHECK", "p", ""}, {"VIW_LIST", "V", "VIW_T_L_AREA"}, {"FN_LIST", "F", ""}});
        sql.on("EXEC PRO_SYS_GetProcInfo 'PRO_CHECK'")
            .rows({{"参数名", FieldType::WideString}, {"参数类型", FieldType::WideString}},
                {{"@SYS_UserID", "nvarchar"}, {"@ROOMID", "nvarchar"}});
        ASSERT_TRUE(SqlDouble::connect(SQLConn));
        QString err;
        ASSERT_TRUE(LoadSysSQLCatalog(err));
        sql.clearTexts();
    }
    // Parameter lists are kept per link, so a case on a new link reads them again whatever earlier
    // cases have called.
    void TearDown() override { SQLConn->close(); }

    // Replaces the answer of the check call. The key is the exact statement: -1 is the UserID from
    // AppInfo, R1 the ROOMID from the arguments, and two blanks follow the name.
    void answerCheck(const QList<platform::FieldDef> &fields, const QList<Value> &row)
    {
        sql.on("exec PRO_CHECK  '-1', 'R1'").rows(fields, {row});
    }

    TempProgramDir home;
    SqlDouble sql;
    MessageRecorder boxes;
};

const QList<platform::FieldDef> kCheckFields
    = {{"ERRCODE", FieldType::Integer}, {"ERRMSG", FieldType::WideString}, {"CONTROL", FieldType::String}};

} // namespace

TEST_F(SysSQLCallTest, OpenComposesFromTheCatalogueOrRunsTheNameItself)
{
    DBPkg data;
    data.SetConn(SQLConn);
    QString err;
    ASSERT_TRUE(OpenSysSQL(&data, bag({{"SQLCode", "PRO_CHECK"}, {"ROOMID", "R1"}}), err));
    EXPECT_EQ(sql.plainTexts(), QStringList({"EXEC PRO_SYS_GetProcInfo 'PRO_CHECK'", "exec PRO_CHECK  '-1', 'R1'"}));
    sql.clearTexts();
    ASSERT_TRUE(OpenSysSQL(&data, bag({{"SQLCode", "viw_list"}, {"NAME", "厅"}}), err))
        << "catalogue names match in any letter case";
    EXPECT_EQ(sql.plainTexts(), QStringList {"select * from VIW_T_L_AREA WHERE 1=1  and NAME like '%厅%'"});
    sql.clearTexts();
    // Columns without rows make an empty parameter list, which is a valid answer and no failure.
    sql.on("EXEC PRO_SYS_GetProcInfo 'FN_LIST'")
        .rows({{"参数名", FieldType::WideString}, {"参数类型", FieldType::WideString}});
    ASSERT_TRUE(OpenSysSQL(&data, bag({{"SQLCode", "FN_LIST"}}), err));
    EXPECT_EQ(sql.plainTexts().last(), "select * from dbo.FN_LIST()");
    ASSERT_TRUE(OpenSysSQL(&data, bag({{"SQLCode", "select 1 as A"}}), err));
    EXPECT_EQ(sql.plainTexts().last(), "select 1 as A") << "an unlisted name is a statement";

    sql.onPattern("^select 2").error("语法错误");
    EXPECT_FALSE(OpenSysSQL(&data, bag({{"SQLCode", "select 2"}}), err));
    EXPECT_EQ(err, "语法错误");
    EXPECT_FALSE(OpenSysSQL(nullptr, bag({{"SQLCode", "select 1 as A"}}), err));
    EXPECT_EQ(err, "数据集为空！");
}

TEST_F(SysSQLCallTest, CheckCallReadsErrCodeErrMsgAndMovesTheFocus)
{
    // The form has three editors: one a refusal can move to, one disabled, and edtOther, which
    // gets the focus before each call in the table. focusWidget() names the form's focus child
    // even when the window is not active, so the case does not depend on window activation.
    QWidget form;
    auto *edtRoom = new QLineEdit(&form);
    edtRoom->setObjectName("edtRoom");
    auto *edtOff = new QLineEdit(&form);
    edtOff->setObjectName("edtOff");
    edtOff->setEnabled(false);
    auto *edtOther = new QLineEdit(&form);
    edtOther->setObjectName("edtOther");
    form.show();
    SysSQLArgs->Insert("SQLCode", "PRO_CHECK");
    SysSQLArgs->Insert("ROOMID", "R1");

    struct Case
    {
        const char *why;
        QList<Value> row;
        bool quiet;
        bool result;
        MessageKind kind;
        QString text;
        QWidget *focus;
    };
    const Case cases[] = {
        {"success with a message", {0, "已换房", ""}, false, true, MessageKind::Information, "已换房", edtOther},
        {"success without message shows nothing", {0, "", ""}, false, true, MessageKind::Question, "", edtOther},
        {"refusal names an enabled control", {1, "房台已占用", "edtRoom"}, false, false, MessageKind::Warning,
            "房台已占用", edtRoom},
        {"refusal naming a disabled control keeps the focus", {1, "不可用", "edtOff"}, false, false,
            MessageKind::Warning, "不可用", edtOther},
        {"quiet refusal moves the focus without a box", {2, "余额不足", "edtRoom"}, true, false, MessageKind::Question,
            "", edtRoom},
        {"an unknown control is ignored", {1, "x", "edtNone"}, false, false, MessageKind::Warning, "x", edtOther},
        {"the control's name in another letter case", {1, "房台已占用", "EDTROOM"}, false, false, MessageKind::Warning,
            "房台已占用", edtRoom},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        edtOther->setFocus();
        boxes.clear();
        answerCheck(kCheckFields, c.row);
        EXPECT_EQ(RunSysSQLCheck(&form, *SysSQLArgs, c.quiet), c.result);
        // Question is used as the mark for no box at all, in which case the text is not compared.
        if (c.kind == MessageKind::Question) {
            EXPECT_EQ(boxes.count(), 0);
        } else {
            EXPECT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.last().kind, c.kind);
            EXPECT_EQ(boxes.last().caption, "提示");
            EXPECT_EQ(boxes.last().text, c.text);
        }
        EXPECT_EQ(form.focusWidget(), c.focus);
    }

    boxes.clear();
    answerCheck({{"ERRCODE", FieldType::Integer}, {"ERRMSG", FieldType::WideString}}, {1, "无控件列"});
    EXPECT_FALSE(RunSysSQLCheck(&form, *SysSQLArgs, false)) << "CONTROL is optional";

    // Two failures per pass, no row and a failed call, share the box count: 2 with boxes, 0 when
    // quiet. The server's text goes to LastErrMsg in both modes, while the box shows the fixed
    // ReadFailMsg.
    for (const bool quiet : {false, true}) {
        boxes.clear();
        sql.on("exec PRO_CHECK  '-1', 'R1'").rows(kCheckFields);
        EXPECT_FALSE(RunSysSQLCheck(&form, *SysSQLArgs, quiet)) << "no row";
        sql.on("exec PRO_CHECK  '-1', 'R1'").error("死锁");
        EXPECT_FALSE(RunSysSQLCheck(&form, *SysSQLArgs, quiet)) << "failed call";
        EXPECT_EQ(LastErrMsg, "死锁");
        ASSERT_EQ(boxes.count(), quiet ? 0 : 2);
        if (!quiet) {
            EXPECT_EQ(boxes.last().kind, MessageKind::Error);
            EXPECT_EQ(boxes.last().caption, "错误");
            EXPECT_EQ(boxes.last().text, ReadFailMsg);
        }
    }
}

TEST_F(SysSQLCallTest, ComboFillKeepsCodesAndSelectsTheFirstItem)
{
    sql.on("select * from VIW_T_L_AREA WHERE 1=1 ")
        .rows({{"ID", FieldType::String}, {"NAME", FieldType::WideString}}, {{"A1", "大厅"}, {"A2", "包厢"}});
    QComboBox combo;
    // An item from before the call, which the fill has to remove: the count below is 3, made of
    // the empty item and two rows.
    combo.addItem("stale");
    const Pkg args = bag({{"SQLCode", "VIW_LIST"}});
    FillComboBySysSQL(args, "ID", "NAME", true, &combo);
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.itemText(1), "大厅");
    // With the empty item at 0, index 2 is the second row, so the code read back is A2.
    combo.setCurrentIndex(2);
    QString code;
    GetComboCode(&combo, code);
    EXPECT_EQ(code, "A2");

    FillComboBySysSQL(args, "ID", "NAME", false, &combo);
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.currentIndex(), 0);

    sql.on("select * from VIW_T_L_AREA WHERE 1=1 ").error("断开");
    FillComboBySysSQL(args, "ID", "NAME", true, &combo);
    ASSERT_EQ(combo.count(), 1) << "a failing call leaves the empty item";
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.itemText(0), "");
}

// The parameter list of a catalogued procedure or function cannot be read: the call is not
// sent without its arguments; it fails as a failed call, with the list's error, and leaves
// no rows of an earlier call.
TEST_F(SysSQLCallTest, AnUnreadableParameterListSendsNothing)
{
    sql.on("EXEC PRO_SYS_GetProcInfo 'PRO_CHECK'").error("连接已断开");
    sql.on("EXEC PRO_SYS_GetProcInfo 'FN_LIST'").error("连接已断开");
    sql.on("select 7 as A").rows({{"A", FieldType::Integer}}, {{7}});
    for (const char *call : {"PRO_CHECK", "FN_LIST"}) {
        SCOPED_TRACE(call);
        DBPkg data;
        data.SetConn(SQLConn);
        QString err;
        // Leaves a row in the dataset first; otherwise the check that the failed call keeps no
        // rows would prove nothing.
        ASSERT_TRUE(OpenSysSQL(&data, bag({{"SQLCode", "select 7 as A"}}), err));
        sql.clearTexts();
        EXPECT_FALSE(OpenSysSQL(&data, bag({{"SQLCode", call}, {"ROOMID", "R1"}}), err));
        EXPECT_EQ(err, "连接已断开");
        EXPECT_EQ(sql.plainTexts(), QStringList {QStringLiteral("EXEC PRO_SYS_GetProcInfo '%1'").arg(call)});
        EXPECT_FALSE(data.IsNotNull()) << "no rows of the earlier call";
    }

    QWidget form;
    SysSQLArgs->Insert("SQLCode", "PRO_CHECK");
    SysSQLArgs->Insert("ROOMID", "R1");
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "quiet" : "with boxes");
        boxes.clear();
        sql.clearTexts();
        // A global that keeps its text between calls, so it is emptied to show that this pass sets
        // it.
        LastErrMsg.clear();
        EXPECT_FALSE(RunSysSQLCheck(&form, *SysSQLArgs, quiet));
        EXPECT_EQ(LastErrMsg, "连接已断开");
        EXPECT_EQ(sql.plainTexts(), QStringList {"EXEC PRO_SYS_GetProcInfo 'PRO_CHECK'"}) << "the call is not sent";
        ASSERT_EQ(boxes.count(), quiet ? 0 : 1);
        if (!quiet) {
            EXPECT_EQ(boxes.last().kind, MessageKind::Error);
            EXPECT_EQ(boxes.last().caption, "错误");
            EXPECT_EQ(boxes.last().text, ReadFailMsg);
        }
    }
}

// A procedure's or function's parameter list is read by the first call on the link and kept
// for the calls after it, an empty list too, and the statements are the ones a fresh read
// composes; the switch for tests and benchmarks makes every call read its list again.
TEST_F(SysSQLCallTest, TheParameterListIsReadOncePerLinkForEveryLaterCall)
{
    sql.on("EXEC PRO_SYS_GetProcInfo 'FN_LIST'")
        .rows({{"参数名", FieldType::WideString}, {"参数类型", FieldType::WideString}});
    sql.on("exec PRO_CHECK  '-1', 'R1'").rows(kCheckFields, {{0, "", ""}});
    DBPkg data;
    data.SetConn(SQLConn);
    QWidget form;
    QComboBox combo;
    const Pkg check = bag({{"SQLCode", "PRO_CHECK"}, {"ROOMID", "R1"}});
    const Pkg list = bag({{"SQLCode", "FN_LIST"}});
    const QStringList once {"EXEC PRO_SYS_GetProcInfo 'PRO_CHECK'", "exec PRO_CHECK  '-1', 'R1'",
        "EXEC PRO_SYS_GetProcInfo 'FN_LIST'", "select * from dbo.FN_LIST()"};
    // Five calls, three with PRO_CHECK and two with FN_LIST. On a link with no lists kept, the
    // first two alone produce the four statements in once, which is why the front of the record is
    // compared.
    const auto callEach = [&] {
        QString err;
        EXPECT_TRUE(OpenSysSQL(&data, check, err));
        EXPECT_TRUE(OpenSysSQL(&data, list, err));
        EXPECT_TRUE(RunSysSQLCheck(&form, check, true));
        EXPECT_EQ(RunSysSQLChecked(check).kind, SysSQLCheck::Done);
        FillComboBySysSQL(list, "ID", "NAME", false, &combo);
    };
    callEach();
    callEach();
    EXPECT_EQ(sql.plainTexts().mid(0, 4), once);
    EXPECT_EQ(sql.plainTexts().filter("GetProcInfo").size(), 2) << "once per name";
    // Two rounds of five calls plus the two list reads: 2 * 5 + 2 = 12.
    EXPECT_EQ(sql.plainTexts().size(), 12);

    sql.clearTexts();
    {
        // The switch lasts as long as this object, so the braces end it before the last round.
        const SysSQLParamsReadEveryCall everyCall;
        callEach();
    }
    EXPECT_EQ(sql.plainTexts().filter("GetProcInfo").size(), 5) << "every call reads its list";
    EXPECT_EQ(sql.plainTexts().mid(0, 4), once) << "the same statements";

    sql.clearTexts();
    callEach();
    EXPECT_TRUE(sql.plainTexts().filter("GetProcInfo").isEmpty()) << "the lists kept before stay kept";
}
