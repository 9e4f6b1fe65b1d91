#include "controls/ButtonEdit.h"
#include "controls/DateEdit.h"
#include "controls/GridView.h"
#include "dictionary/BaseReport.h"
#include "dictionary/DDPackage.h"
#include "dictionary/F_BaseReportSum.h"
#include "dictionary/F_BillList.h"
#include "foundation/AppVar.h"
#include "foundation/ClientGetServerMethord.h"
#include "foundation/UserMessages.h"
#include "platform/WindowMessages.h"
#include "controls/ChartView.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/FakeJobPrinter.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/RelayedConnection.h"
#include "tests/support/RunTimeReport.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"
#include "tests/support/TestText.h"
#include "tests/support/TypeText.h"

#include <QGroupBox>
#include <QLabel>
#include <QSet>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using platform::FieldDef;
using platform::FieldType;
using platform::MessageButton;
using platform::MessageKind;
using platform::Value;

namespace {

QList<FieldDef> texts(std::initializer_list<const char *> names)
{
    return DictionaryFixture::TextFields(names);
}

// Whether the bar offers the item (a narrow bar moves items into its overflow menu).
bool offered(QToolBar *bar, QWidget *item)
{
    for (QAction *a : bar->actions()) {
        if (bar->widgetForAction(a) == item)
            return a->isVisible();
    }
    return false;
}

TEST(ReportPlaceholders, FillFromEachKindOfFindControl)
{
    QGroupBox panel;
    auto *name = new QLineEdit(&panel);
    name->setObjectName(QStringLiteral("edtNAME"));
    name->setText(QStringLiteral("O'Neil"));
    auto *until = new controls::DateEdit(&panel, true);
    until->setObjectName(QStringLiteral("edtCREATEDATE_E"));
    until->setValue(Value(QDateTime(QDate(2024, 5, 10), QTime(12, 0))));
    auto *dayEnd = new controls::DateEdit(&panel, false);
    dayEnd->setObjectName(QStringLiteral("edtBIRTHDAY_E"));
    dayEnd->setValue(Value(QDate(2024, 5, 10)));
    auto *empty = new controls::DateEdit(&panel, false);
    empty->setObjectName(QStringLiteral("edtSTARTDAY"));
    empty->clearValue();
    auto *shop = new controls::ButtonEdit(&panel);
    shop->setObjectName(QStringLiteral("edtT_L_SHOP"));
    shop->setChoice(QStringLiteral("总店"), QStringLiteral("S1"));
    auto *label = new QLineEdit(&panel);
    label->setObjectName(QStringLiteral("lblx"));
    label->setText(QStringLiteral("ignored"));

    const struct
    {
        const char *why;
        const char *sql;
        const char *expected;
    } cases[] = {
        {"a quote is doubled inside the literal", "NAME={NAME}", "NAME='O''Neil'"},
        {"every occurrence is replaced", "{NAME}/{NAME}", "'O''Neil'/'O''Neil'"},
        {"a date-and-time ending _E goes back one day", "D<{CREATEDATE_E}", "D<'2024-05-09 12:00:00'"},
        {"a plain date keeps its day even ending _E", "D<{BIRTHDAY_E}", "D<'2024-05-10'"},
        {"an emptied date editor gives the empty literal", "D>={STARTDAY}", "D>=''"},
        {"a lookup gives its chosen key, not its text", "S={T_L_SHOP}", "S='S1'"},
        {"names match with letter case", "{name}", "{name}"},
        {"a placeholder without a control stays", "{NOSUCH}", "{NOSUCH}"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(s(FillReportPlaceholders(QString::fromUtf8(c.sql), &panel)), c.expected) << c.why;
}

TEST(ReportPlaceholders, DetailPanelDropsTheSuffix)
{
    QGroupBox panel;
    auto *name = new QLineEdit(&panel);
    name->setObjectName(QStringLiteral("edtNAMED"));
    name->setText(QStringLiteral("ab"));
    EXPECT_EQ(s(FillReportPlaceholders(QStringLiteral("{NAME}"), &panel, QStringLiteral("D"))), "'ab'");
}

TEST(ReportProcCall, OneQuotedArgumentPerTextOrSystemParameter)
{
    QGroupBox panel;
    auto *name = new QLineEdit(&panel);
    name->setObjectName(QStringLiteral("edtNAMED"));
    name->setText(QStringLiteral("O'Neil"));
    auto *shop = new controls::ButtonEdit(&panel);
    shop->setObjectName(QStringLiteral("edtT_L_SHOP_IDD"));
    shop->setChoice(QStringLiteral("总店"), QStringLiteral("S1"));
    Pkg app;
    app.Insert(QStringLiteral("UserID"), QStringLiteral("0007"));
    app.Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("S9"));

    const struct
    {
        const char *why;
        QList<SysSQLParam> params;
        const char *expected;
    } cases[] = {
        {"system key first, then the detail text box quoted", {{"@SYS_UserID", "nvarchar"}, {"@NAME", "nvarchar"}},
            "EXEC PRO_X '0007', 'O''Neil'"},
        {"an int in between passes nothing: later values move up",
            {{"@NAME", "nvarchar"}, {"@QTY", "int"}, {"@T_L_SHOP_ID", "NVARCHAR"}}, "EXEC PRO_X 'O''Neil', 'S1'"},
        {"a lookup passes its chosen key", {{"@T_L_SHOP_ID", "nvarchar"}}, "EXEC PRO_X 'S1'"},
        {"parameter and editor meet in any letter case", {{"@Name", "nvarchar"}, {"@t_l_shop_id", "nvarchar"}},
            "EXEC PRO_X 'O''Neil', 'S1'"},
        {"no control gives ''", {{"@CODE", "nvarchar"}}, "EXEC PRO_X ''"},
        {"only an upper-case @SYS_ is taken off the key", {{"@sys_UserID", "nvarchar"}}, "EXEC PRO_X ''"},
        {"no parameters: the bare call", {}, "EXEC PRO_X"},
        {"only other types: the bare call", {{"@QTY", "int"}}, "EXEC PRO_X"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(s(ReportProcCall(QStringLiteral("PRO_X"), c.params, &panel, app)), c.expected) << c.why;
}

TEST(BillCancel, BatchRemovesTheBillAndItsOrphanedLines)
{
    EXPECT_EQ(s(BillCancelBatch(QStringLiteral("T_B_P_BILL"), QStringLiteral("B'1"))),
        "SET XACT_ABORT ON; BEGIN TRAN; delete from T_B_P_BILL where BILLID='B''1'; "
        "delete from T_B_P_BILLD where BILLID NOT IN (select BILLID from T_B_P_BILL); COMMIT");
    EXPECT_TRUE(BillCancelBatch(QStringLiteral("T_B_P_BILL;drop"), QStringLiteral("1")).isEmpty());
}

// The report and bill modules served over the dictionary fixture: a report with a date
// range (RPT_GOODSSALE), one without find rows (RPT_NOFIND) and the bill module T_B_S_BILL
// with a text, a lookup and a date range in its find panel.
class ReportFormsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGlobalObjects();
        DictionaryFixture::setDictionaryNames(AppInfo);
        DictionaryFixture::load(sql);
        loadModules(0);
        const QList<FieldDef> findFields = texts({"MOD", "COL", "LBL", "TYPE"})
            + QList<FieldDef> {{"SEQ", FieldType::Integer, 0}} + texts({"CONTROL", "CONDITION"})
            + QList<FieldDef> {{"WIDTH", FieldType::Integer, 0}, {"SHOWINFASTFIND", FieldType::Integer, 0}}
            + texts({"PROPERTY"});
        sql.on(DictionaryFixture::ListFindSQL(QStringLiteral("T_B_S_BILL")))
            .rows(findFields,
                {{"T_B_S_BILL", "BILLCODE", "单号", "STR(30)", 1, "EDIT", "", 100, 0, "FOCUS RETURN"},
                    {"T_B_S_BILL", "T_L_AREA_ID", "区域", "STR(36)", 2, "FKEDIT", "T_L_AREA", 100, 0, ""},
                    {"T_B_S_BILL", "CREATEDATE", "日期", "DT", 3, "DATEEDIT", "", 110, 0, ""}});
        sql.on(QStringLiteral("select 1 from [syscolumns] where id=object_id('T_DD_MOD_TABLE') and name='PRINTMOD'"))
            .rows({{"X", FieldType::Integer, 0}}, {{1}});
        sql.onPattern(QStringLiteral("^select \\* from VIW_RPT_"))
            .rows(texts({"ID", "BILLCODE", "NAME"}) + QList<FieldDef> {{"AMT", FieldType::Float, 0}}
                    + QList<FieldDef> {{"CREATEDATE", FieldType::DateTime, 0}} + texts({"CREATEUSER", "T_L_SHOP_ID"}),
                {{"R1", "XS001", "可乐", 12.5, QDateTime(QDate(2024, 5, 3), QTime(9, 30)), "0007", "S1"},
                    {"R2", "XS002", "雪碧", 7.5, QDateTime(QDate(2024, 5, 4), QTime(10, 0)), "0007", "S1"}});
        ASSERT_TRUE(SqlDouble::connect(SQLConn));
        LoadDDMod();
        AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("0007"));
        AppInfo->Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("S1"));
        AppInfo->Insert(QStringLiteral("T_L_SHOP_NAME"), QStringLiteral("总店"));
    }
    void TearDown() override
    {
        delete report.data();
        delete bills.data();
        delete sum.data();
    }
    void loadModules(int notInsert, const char *printMod = "VIW_PRINT_RPT_GOODSSALE")
    {
        QList<FieldDef> fields = texts({"MOD", "LBL", "VIW", "ORDERBY", "CHILD", "RPTSQL", "PRINTMOD", "EDITFORM"});
        fields.append({"ISNOTINSERT", FieldType::Integer, 0});
        sql.on(QStringLiteral("select * from ") + DictionaryFixture::ModTable)
            .rows(fields,
                {{"RPT_GOODSSALE", "商品销售", "", "", "RPT_GOODSSALE_D",
                     "select * from VIW_RPT_GOODSSALE where CREATEDATE>={CREATEDATE_B} and CREATEDATE<{CREATEDATE_E}",
                     printMod, "", 0},
                    {"RPT_GOODSSALE_D", "商品销售明细", "", "", "", "", "VIW_PRINT_RPT_GOODSSALE_D", "", 0},
                    {"RPT_NOFIND", "无条件报表", "", "", "", "select * from VIW_RPT_NOFIND", "", "", 0},
                    {"RPT_CLIENT", "会员报表", "", "", "",
                        "select * from VIW_RPT_CLIENT where NAME like {NAME} and MEMO like {MEMO}", "", "", 0},
                    {"T_B_S_BILL", "出库单", " ", " order by BILLCODE", "", "", "", "", notInsert}});
    }
    void openReport(const QString &module)
    {
        Params->Insert(QStringLiteral("ModName"), module);
        report = new TfrmBaseReport;
        report->setReleasedByCaller(true);
        report->resize(1000, 600);
        report->show();
    }
    void openSum(const QString &module)
    {
        Params->Insert(QStringLiteral("ModName"), module);
        sum = new TfrmF_BaseReportSum;
        sum->setReleasedByCaller(true);
        sum->resize(1000, 600);
        sum->show();
    }
    void openBills()
    {
        Params->Insert(QStringLiteral("ModName"), QStringLiteral("T_B_S_BILL"));
        bills = new TfrmF_BillList;
        bills->setReleasedByCaller(true);
        bills->resize(1000, 600);
        bills->show();
    }
    QStringList sent(const char *pattern) const
    {
        return sql.plainTexts().filter(QRegularExpression(QLatin1String(pattern)));
    }

    TempProgramDir home;
    SqlDouble sql;
    MessageRecorder boxes;
    QPointer<TfrmBaseReport> report;
    QPointer<TfrmF_BillList> bills;
    QPointer<TfrmF_BaseReportSum> sum;
};

// The find panel names its editors after the dictionary's COL as it is written there.
TEST_F(ReportFormsTest, ShopPresetsFindTheirEditorsInAnyLetterCase)
{
    QGroupBox panel;
    auto *shop = new controls::ButtonEdit(&panel);
    shop->setObjectName(QStringLiteral("edtt_l_shop"));
    auto *out = new controls::ButtonEdit(&panel);
    out->setObjectName(QStringLiteral("edtT_L_Shop_OutD"));
    PresetShopEdits(&panel, {QStringLiteral("edtT_L_SHOP"), QStringLiteral("edtT_L_SHOP_OUTD")});
    for (controls::ButtonEdit *edit : {shop, out}) {
        SCOPED_TRACE(edit->objectName().toStdString());
        EXPECT_EQ(edit->text(), QStringLiteral("总店"));
        EXPECT_EQ(edit->keyValue().toString(), QStringLiteral("S1"));
    }
}

// The find panels of the report, the summary report (both pages) and the bill list take the
// height of their flow on PgcWidth: the bill rows need more than one line in 500 px, and every
// editor inside, on the summary's detail page too, which is not shown while it is built.
TEST_F(ReportFormsTest, FindPanelsTakeTheHeightOfTheirFlowOnThePageWidth)
{
    const QList<FieldDef> findFields = texts({"MOD", "COL", "LBL", "TYPE"})
        + QList<FieldDef> {{"SEQ", FieldType::Integer, 0}} + texts({"CONTROL", "CONDITION"})
        + QList<FieldDef> {{"WIDTH", FieldType::Integer, 0}, {"SHOWINFASTFIND", FieldType::Integer, 0}}
        + texts({"PROPERTY"});
    for (const char *module : {"RPT_GOODSSALE", "RPT_GOODSSALE_D"})
        sql.on(DictionaryFixture::ListFindSQL(QLatin1String(module)))
            .rows(findFields,
                {{module, "BILLCODE", "单号", "STR(30)", 1, "EDIT", "", 100, 0, ""},
                    {module, "T_L_AREA_ID", "区域", "STR(36)", 2, "FKEDIT", "T_L_AREA", 100, 0, ""},
                    {module, "CREATEDATE", "日期", "DT", 3, "DATEEDIT", "", 110, 0, ""}});
    AppInfo->Insert(QStringLiteral("PgcWidth"), 500);
    auto expectFlow = [](QGroupBox *panel, const char *suffix) {
        ASSERT_TRUE(panel);
        QSet<int> tops; // the lines the labels sit on, 25 px apart from 15
        for (QLabel *label : panel->findChildren<QLabel *>())
            tops.insert((label->y() - 15 + 12) / 25);
        EXPECT_GE(tops.size(), 2) << "the rows wrap on 500 px";
        EXPECT_EQ(panel->height(), 15 * 2 + int(tops.size()) * 25 - 10);
        QWidget *last = panel->findChild<QWidget *>(QStringLiteral("edtCREATEDATE_E") + QLatin1String(suffix));
        ASSERT_TRUE(last);
        EXPECT_FALSE(last->isHidden());
        EXPECT_GT(last->y(), 25) << "on the second line";
        EXPECT_LE(last->geometry().bottom(), panel->height());
        EXPECT_LE(last->geometry().right(), 500);
    };
    openReport(QStringLiteral("RPT_GOODSSALE"));
    {
        SCOPED_TRACE("report");
        expectFlow(report->grpFind, "");
    }
    openBills();
    {
        SCOPED_TRACE("bill list");
        expectFlow(bills->pnlFind, "");
    }
    openSum(QStringLiteral("RPT_GOODSSALE"));
    {
        SCOPED_TRACE("summary");
        expectFlow(sum->grpFind, "");
    }
    sum->pgc1->setCurrentWidget(sum->tabDetail);
    {
        SCOPED_TRACE("summary detail");
        expectFlow(sum->grpFindD, "D");
    }
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT_FIND");
    if (!target.isEmpty()) {
        for (QWidget *form : std::initializer_list<QWidget *> {report, sum}) {
            form->setWindowState(Qt::WindowNoState);
            form->resize(1024, 768);
            QTest::qWait(200);
            EXPECT_TRUE(form->grab().save(target + QLatin1Char('-') + form->objectName() + QStringLiteral(".png")));
        }
    }
}

TEST_F(ReportFormsTest, AReportWithoutFindRowsRunsAtOnceOneWithFindRowsWaits)
{
    openReport(QStringLiteral("RPT_NOFIND"));
    EXPECT_EQ(s(report->windowTitle()), "无条件报表");
    EXPECT_EQ(sent("^select \\* from VIW_RPT_NOFIND$").size(), 1);
    EXPECT_EQ(report->pData->qry->recordCount(), 2);
    EXPECT_FALSE(offered(report->mngReport, report->btnPrintTicket)) << "empty PRINTMOD";
    EXPECT_FALSE(offered(report->mngReport, report->btnDelete)) << "no PRO_DELETE_RPT_NOFIND";
    delete report.data();

    sql.clearTexts();
    sql.on(QStringLiteral("select 1 from sysobjects where xtype='P' and name='PRO_DELETE_RPT_GOODSSALE'"))
        .rows({{"X", FieldType::Integer, 0}}, {{1}});
    openReport(QStringLiteral("RPT_GOODSSALE"));
    EXPECT_TRUE(sent("^select \\* from VIW_RPT_").isEmpty()) << "waits for the find button";
    EXPECT_TRUE(offered(report->mngReport, report->btnPrintTicket));
    EXPECT_TRUE(offered(report->mngReport, report->btnDelete));
    auto *from = report->findChild<controls::DateEdit *>(QStringLiteral("edtCREATEDATE_B"));
    auto *to = report->findChild<controls::DateEdit *>(QStringLiteral("edtCREATEDATE_E"));
    ASSERT_TRUE(from && to);
    from->setValue(Value(QDate(2024, 5, 1)));
    to->setValue(Value(QDate(2024, 5, 31)));
    report->btnFind->click();
    EXPECT_EQ(sent("^select \\* from VIW_RPT_").value(0).toStdString(),
        "select * from VIW_RPT_GOODSSALE where CREATEDATE>='2024-05-01' and CREATEDATE<'2024-05-31'");
    EXPECT_EQ(report->pData->qry->recordCount(), 2);
}

// Text typed into a find box stays inside its own literal on both report forms: a box holding
// another placeholder's name is not filled again, so no typed quote can close a literal.
TEST_F(ReportFormsTest, TypedBracesAndQuotesStayInsideTheirOwnLiteral)
{
    const QList<FieldDef> findFields = texts({"MOD", "COL", "LBL", "TYPE"})
        + QList<FieldDef> {{"SEQ", FieldType::Integer, 0}} + texts({"CONTROL", "CONDITION"})
        + QList<FieldDef> {{"WIDTH", FieldType::Integer, 0}, {"SHOWINFASTFIND", FieldType::Integer, 0}}
        + texts({"PROPERTY"});
    sql.on(DictionaryFixture::ListFindSQL(QStringLiteral("RPT_CLIENT")))
        .rows(findFields,
            {{"RPT_CLIENT", "NAME", "姓名", "STR(30)", 1, "EDIT", "", 100, 0, ""},
                {"RPT_CLIENT", "MEMO", "备注", "STR(30)", 2, "EDIT", "", 100, 0, ""}});
    const struct
    {
        const char *why;
        const char *name;
        const char *memo;
        const char *where;
    } cases[] = {
        {"without braces the statement is as before", "O'Neil", "", "NAME like 'O''Neil' and MEMO like ''"},
        {"another box's placeholder stays typed text", "{MEMO}", " ; delete from T_L_CLIENT ; select '",
            "NAME like '{MEMO}' and MEMO like ' ; delete from T_L_CLIENT ; select '''"},
        {"a quote before the braces stays doubled", "'{MEMO}'", "x", "NAME like '''{MEMO}''' and MEMO like 'x'"},
    };
    for (bool summary : {false, true}) {
        SCOPED_TRACE(summary ? "summary report" : "report");
        QWidget *form = nullptr;
        QPushButton *find = nullptr;
        if (summary) {
            openSum(QStringLiteral("RPT_CLIENT"));
            form = sum;
            find = sum->btnFind;
        } else {
            openReport(QStringLiteral("RPT_CLIENT"));
            form = report;
            find = report->btnFind;
        }
        auto *name = form->findChild<QLineEdit *>(QStringLiteral("edtNAME"));
        auto *memo = form->findChild<QLineEdit *>(QStringLiteral("edtMEMO"));
        ASSERT_TRUE(name && memo);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.why);
            name->clear();
            memo->clear();
            TypeText(name, QString::fromUtf8(c.name));
            TypeText(memo, QString::fromUtf8(c.memo));
            sql.clearTexts();
            find->click();
            EXPECT_EQ(sent("^select \\* from VIW_RPT_CLIENT"),
                QStringList({QStringLiteral("select * from VIW_RPT_CLIENT where ") + QString::fromUtf8(c.where)}));
        }
        delete form;
    }
}

TEST_F(ReportFormsTest, CancelChecksTheShiftAndLogsOnlyThisBillsReason)
{
    openReport(QStringLiteral("RPT_NOFIND"));
    const QString shift
        = QStringLiteral("select 1 from T_L_JBSUM where enddate>='2024-05-03 09:30:00.000' and CREATEUSER='0007'");
    sql.on(shift).rows({{"X", FieldType::Integer, 0}}, {{1}});
    report->btnDeleteClick();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(s(boxes.last().text), "已交班结账，不能撤销单据！");

    sql.on(shift).rows({{"X", FieldType::Integer, 0}});
    FormRecorder forms({QStringLiteral("TfrmF_CancelBillRemark")});
    // An earlier cancel left its reason; this dialog is escaped and writes nothing.
    Params->Insert(QStringLiteral("CancelRemark"), QStringLiteral("上一张的原因"));
    boxes.clear();
    boxes.script({MessageButton::Ok});
    sql.clearTexts();
    report->btnDeleteClick();
    EXPECT_EQ(forms.count(QStringLiteral("TfrmF_CancelBillRemark")), 1);
    ASSERT_EQ(sent("^exec PRO_DELETE_").size(), 1);
    EXPECT_EQ(s(sent("^exec PRO_DELETE_").first()), "exec PRO_DELETE_RPT_NOFIND 'R1'");
    const QStringList log = sent("^insert into T_L_LOG");
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.last().contains(QStringLiteral("单据编号为【XS001】，原因是【】"))) << s(log.last());
    ASSERT_GE(boxes.count(), 2);
    EXPECT_EQ(boxes.messages().at(0).defaultButton, MessageButton::Cancel);
    EXPECT_TRUE(boxes.messages().at(0).text.startsWith(QStringLiteral("确定要执行单据删除操作？\r\n\r\n")));
    EXPECT_EQ(s(boxes.last().text), "单据撤销成功！");

    sql.onPattern(QStringLiteral("^exec PRO_DELETE_")).error(QStringLiteral("fail"));
    boxes.clear();
    boxes.script({MessageButton::Ok});
    report->btnDeleteClick();
    EXPECT_EQ(s(boxes.last().text), "单据撤销失败，请联系管理员！");
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
}

TEST_F(ReportFormsTest, BillListQueryFromItsFindPanel)
{
    openBills();
    const QString head = QStringLiteral("select * from T_B_S_BILL where 1=1 ");
    EXPECT_TRUE(sent("^select \\* from T_B_S_BILL ").value(0).startsWith(head))
        << "blank VIW lists the module's own table";
    EXPECT_TRUE(sent("^select \\* from T_B_S_BILLD$").size() == 1);
    auto *code = bills->findChild<QLineEdit *>(QStringLiteral("edtBILLCODE"));
    auto *area = bills->findChild<controls::ButtonEdit *>(QStringLiteral("edtT_L_AREA_ID"));
    auto *from = bills->findChild<controls::DateEdit *>(QStringLiteral("edtCREATEDATE_B"));
    auto *to = bills->findChild<controls::DateEdit *>(QStringLiteral("edtCREATEDATE_E"));
    ASSERT_TRUE(code && area && from && to);

    const struct
    {
        const char *why;
        const char *code;
        const char *areaText;
        const char *areaKey;
        bool dates;
        const char *expected;
    } cases[] = {
        {"blanks add nothing", "  ", "", "", false, ""},
        {"text is a like with wildcards", "ab", "", "", false, " and BILLCODE like '%ab%'"},
        {"lookup text with no key compares with ''", "", "东区", "", false, " and T_L_AREA_ID=''"},
        {"the range end compares below the next day", "", "", "", true,
            " and CREATEDATE>='2024-05-01' and CREATEDATE<'2024-06-01'"},
    };
    for (const auto &c : cases) {
        code->setText(QString::fromUtf8(c.code));
        area->setChoice(QString::fromUtf8(c.areaText), QString::fromUtf8(c.areaKey));
        if (c.dates) {
            from->setValue(Value(QDate(2024, 5, 1)));
            to->setValue(Value(QDate(2024, 5, 31)));
        } else {
            from->clearValue();
            to->clearValue();
        }
        EXPECT_EQ(s(bills->MakeQueryString()), s(head + QString::fromUtf8(c.expected) + " order by BILLCODE")) << c.why;
    }
    sql.clearTexts();
    code->setText(QStringLiteral("x"));
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(sent("^select \\* from T_B_S_BILL ").size(), 1) << "RETURN in the find row runs the query";
}

TEST_F(ReportFormsTest, BillListNewAndCancel)
{
    sql.onPattern(QStringLiteral("^select \\* from T_B_S_BILL where"))
        .rows(texts({"BILLID", "BILLCODE", "T_L_SHOP_ID"}), {{"B1", "CK001", "S1"}});
    openBills();
    EXPECT_TRUE(offered(bills->mngList, bills->btnNew));
    EXPECT_FALSE(offered(bills->mngList, bills->btnEdit));
    FormRecorder forms({QStringLiteral("TfrmT_B_S_BILL")});
    forms.whileOpen(QStringLiteral("TfrmT_B_S_BILL"), [] { Params->Insert(QStringLiteral("ModalResult"), 1); });
    sql.clearTexts();
    bills->btnNewClick();
    EXPECT_EQ(forms.count(QStringLiteral("TfrmT_B_S_BILL")), 1);
    EXPECT_EQ(s(Params->GetString(QStringLiteral("ModName"))), "T_B_S_BILL");

    boxes.script({MessageButton::Yes});
    sql.clearTexts();
    bills->btnDeleteClick();
    ASSERT_EQ(sent("^SET XACT").size(), 1);
    EXPECT_EQ(s(sent("^SET XACT").first()), s(BillCancelBatch(QStringLiteral("T_B_S_BILL"), QStringLiteral("B1"))));
    EXPECT_EQ(s(boxes.last().text), "单据撤销成功！");

    sql.onPattern(QStringLiteral("^SET XACT")).error(QStringLiteral("fail"));
    boxes.clear();
    boxes.script({MessageButton::Yes});
    bills->btnDeleteClick();
    EXPECT_EQ(boxes.last().kind, MessageKind::Error) << "a failed cancel is not reported as done";
    delete bills.data();

    loadModules(1);
    LoadDDMod();
    openBills();
    EXPECT_FALSE(offered(bills->mngList, bills->btnNew)) << "ISNOTINSERT 1";
}

// The summary RPT_GOODSSALE with its detail RPT_GOODSSALE_D: a detail find row NAME and the
// detail procedure with a system key and that text.
class ReportSumTest : public ReportFormsTest
{
protected:
    void SetUp() override
    {
        ReportFormsTest::SetUp();
        const QList<FieldDef> findFields = texts({"MOD", "COL", "LBL", "TYPE"})
            + QList<FieldDef> {{"SEQ", FieldType::Integer, 0}} + texts({"CONTROL", "CONDITION"})
            + QList<FieldDef> {{"WIDTH", FieldType::Integer, 0}, {"SHOWINFASTFIND", FieldType::Integer, 0}}
            + texts({"PROPERTY"});
        sql.on(DictionaryFixture::ListFindSQL(QStringLiteral("RPT_GOODSSALE_D")))
            .rows(findFields, {{"RPT_GOODSSALE_D", "NAME", "名称", "STR(30)", 1, "EDIT", "", 100, 0, ""}});
        sql.on(QStringLiteral("EXEC PRO_SYS_GetProcInfo 'PRO_RPT_GOODSSALE_D'"))
            .rows(texts({"参数名", "参数类型"}), {{"@SYS_UserID", "nvarchar"}, {"@NAME", "nvarchar"}});
        sql.onPattern(QStringLiteral("^EXEC PRO_RPT_GOODSSALE_D"))
            .rows(texts({"ID", "BILLCODE", "NAME"}) + QList<FieldDef> {{"QTY", FieldType::Float, 0}}
                    + QList<FieldDef> {{"CREATEDATE", FieldType::DateTime, 0}} + texts({"CREATEUSER", "T_L_SHOP_ID"}),
                {{"D1", "XS001", "O'Neil", 2.0, QDateTime(QDate(2024, 5, 3), QTime(9, 30)), "0007", "S1"}});
        sql.on(QStringLiteral("select 1 from sysobjects where xtype='P' and name='PRO_DELETE_RPT_GOODSSALE'"))
            .rows({{"X", FieldType::Integer, 0}}, {{1}});
        LoadDDMod();
        sql.clearTexts();
    }
};

TEST_F(ReportSumTest, DetailRowsComeFromTheChildProcedureWithThePanelsValues)
{
    openSum(QStringLiteral("RPT_GOODSSALE"));
    EXPECT_EQ(s(sum->windowTitle()), "商品销售");
    EXPECT_EQ(s(sum->ModNameD), "RPT_GOODSSALE_D");
    EXPECT_EQ(s(sum->PrintMod), "VIW_PRINT_RPT_GOODSSALE_D") << "the child's print view";
    EXPECT_TRUE(offered(sum->mngReport, sum->btnPrintTicket));
    EXPECT_FALSE(offered(sum->mngReport, sum->btnDelete)) << "only PRO_DELETE_ of the child counts";
    EXPECT_TRUE(sent("^select \\* from VIW_RPT_|^EXEC PRO_RPT").isEmpty()) << "both pages wait for their find buttons";
    EXPECT_GE(sum->grdDataD->findColumn(QStringLiteral("QTY")), 0) << "detail columns from the child's dictionary";

    auto *name = sum->findChild<QLineEdit *>(QStringLiteral("edtNAMED"));
    ASSERT_TRUE(name);
    name->setText(QStringLiteral("O'Neil"));
    sum->btnFindD->click();
    EXPECT_EQ(sent("^EXEC PRO_RPT"), QStringList({"EXEC PRO_RPT_GOODSSALE_D '0007', 'O''Neil'"}));
    EXPECT_EQ(sum->pDataD->qry->recordCount(), 1);

    // The reprint reads the default template of the child's print view.
    sql.clearTexts();
    sum->btnPrintTicket->click();
    EXPECT_EQ(sent("T_F_PRINT"),
        QStringList({"select * from T_F_PRINT where BDEFAULT=1 and MOD='VIW_PRINT_RPT_GOODSSALE_D'"}));
}

// The detail procedure's parameter list is read by its first find and kept for the link; the
// find's rows come from the call alone after it.
TEST_F(ReportSumTest, TheDetailProceduresListIsReadOnceForTheLink)
{
    openSum(QStringLiteral("RPT_GOODSSALE"));
    sum->findChild<QLineEdit *>(QStringLiteral("edtNAMED"))->setText(QStringLiteral("A"));
    sum->btnFindD->click();
    sum->btnFindD->click();
    EXPECT_EQ(sent("^EXEC PRO_"),
        QStringList({"EXEC PRO_SYS_GetProcInfo 'PRO_RPT_GOODSSALE_D'", "EXEC PRO_RPT_GOODSSALE_D '0007', 'A'",
            "EXEC PRO_RPT_GOODSSALE_D '0007', 'A'"}));
    EXPECT_EQ(sum->pDataD->qry->recordCount(), 1);

    // Refused by the server, the call composed from the kept list makes the next find read it.
    sql.on(QStringLiteral("EXEC PRO_RPT_GOODSSALE_D '0007', 'A'")).error(QStringLiteral("参数过多")).times(1);
    sql.clearTexts();
    sum->btnFindD->click();
    sum->btnFindD->click();
    EXPECT_EQ(sent("^EXEC PRO_"),
        QStringList({"EXEC PRO_RPT_GOODSSALE_D '0007', 'A'", "EXEC PRO_SYS_GetProcInfo 'PRO_RPT_GOODSSALE_D'",
            "EXEC PRO_RPT_GOODSSALE_D '0007', 'A'"}));
}

TEST_F(ReportSumTest, CancelOfADetailRowRunsTheChildsDeleteAndReloadsBothPages)
{
    sql.on(QStringLiteral("select 1 from sysobjects where xtype='P' and name='PRO_DELETE_RPT_GOODSSALE_D'"))
        .rows({{"X", FieldType::Integer, 0}}, {{1}});
    openSum(QStringLiteral("RPT_GOODSSALE"));
    EXPECT_TRUE(offered(sum->mngReport, sum->btnDelete));
    sum->btnFindD->click();
    FormRecorder forms({QStringLiteral("TfrmF_CancelBillRemark")});
    boxes.script({MessageButton::Ok});
    sql.clearTexts();
    sum->btnDeleteClick();
    EXPECT_EQ(sent("^exec PRO_DELETE_"), QStringList({"exec PRO_DELETE_RPT_GOODSSALE_D 'D1'"}));
    EXPECT_EQ(s(boxes.last().text), "单据撤销成功！");
    EXPECT_EQ(sent("^EXEC PRO_RPT_GOODSSALE_D").size(), 1) << "the detail re-opens its last call";
}

TEST_F(ReportSumTest, AModuleWithoutChildCallsTheBarePrefix)
{
    openSum(QStringLiteral("RPT_NOFIND"));
    EXPECT_EQ(sum->grdDataD->columnCount(), 0);
    EXPECT_EQ(sent("^EXEC PRO_"), QStringList({"EXEC PRO_SYS_GetProcInfo 'PRO_'", "EXEC PRO_"}));
    EXPECT_EQ(sent("^select \\* from VIW_RPT_NOFIND$").size(), 1) << "no find rows: the summary runs at once";
}

// The receipt reprint of both report forms, statement by statement, on a stored template:
// the report's current row and the summary's current detail row each by its own view.
TEST_F(ReportSumTest, ReprintSendsEveryStatementOfTheReceiptAndPrintsOneCopy)
{
    // The report's receipt has a detail band; the summary's has none.
    RunTimeTemplate receipt;
    receipt.line("表头", {"补打小票", "M:NAME"});
    RunTimeTemplate withLines = receipt;
    withLines.line("内容", {"D:QTY"});
    sql.on(QStringLiteral("select * from T_F_CORP"))
        .rows(texts({"NAME", "VALUE"}), {{"CorpName", QStringLiteral("泰斯马会员店")}});
    for (const char *view : {"VIW_PRINT_RPT_GOODSSALE", "VIW_PRINT_RPT_GOODSSALE_D"}) {
        const QByteArray stored = QLatin1String(view).endsWith(u'D') ? receipt.bytes() : withLines.bytes();
        sql.on(QStringLiteral("select * from T_F_PRINT where BDEFAULT=1 and MOD='%1'").arg(QLatin1String(view)))
            .rows({{"data", FieldType::Blob, 0}}, {{stored}});
        sql.onPattern(QStringLiteral("^select \\* from %1 where ID=").arg(QLatin1String(view)))
            .rows(texts({"ID", "NAME"}), {{"R1", QStringLiteral("可乐")}});
        sql.onPattern(QStringLiteral("^select \\* from %1D where ID=").arg(QLatin1String(view)))
            .rows({{"QTY", FieldType::Float, 0}}, {{2.0}});
    }
    sql.on(QStringLiteral("select GETDATE()"))
        .rows({{"COLUMN1", FieldType::DateTime, 0}}, {{QDateTime(QDate(2024, 5, 3), QTime(9, 30))}});
    sql.on(QStringLiteral("select 1 from sysobjects where name='VIW_PRINT_RPT_GOODSSALED'"))
        .rows({{"X", FieldType::Integer, 0}}, {{1}});
    auto statements = [](const QString &view, const QString &id, bool detail) {
        QStringList out {"select * from T_F_PRINT where BDEFAULT=1 and MOD='" + view + "'", "select * from T_F_CORP",
            "select * from " + view + " where ID='" + id + "'", "select GETDATE()",
            "select 1 from sysobjects where name='" + view + "D'"};
        if (detail)
            out << "select * from " + view + "D where ID='" + id + "'";
        return out;
    };

    FakeJobPrinter printer;
    openReport(QStringLiteral("RPT_GOODSSALE"));
    report->ReceiptPrinter = &printer;
    report->btnFind->click();
    sql.clearTexts();
    report->btnPrintTicket->click();
    EXPECT_EQ(sql.plainTexts(), statements(QStringLiteral("VIW_PRINT_RPT_GOODSSALE"), QStringLiteral("R1"), true));
    EXPECT_EQ(printer.jobs, 1);
    EXPECT_EQ(printer.dialogsShown, 0) << "PrintDialog off";

    // The summary reprints its detail row through the child's view, which has no detail view
    // of its own: the server time is the one detail row, so a template without a detail band
    // still prints. PrintDialog 1 asks for the printer.
    AccOpt->Insert(QStringLiteral("PrintDialog"), 1);
    openSum(QStringLiteral("RPT_GOODSSALE"));
    sum->ReceiptPrinter = &printer;
    sum->btnFindD->click();
    sql.clearTexts();
    sum->btnPrintTicket->click();
    EXPECT_EQ(sql.plainTexts(), statements(QStringLiteral("VIW_PRINT_RPT_GOODSSALE_D"), QStringLiteral("D1"), false));
    EXPECT_EQ(printer.jobs, 2);
    EXPECT_EQ(printer.dialogsShown, 1);

    // Without a stored template the reprint stops after its first select, silently.
    sql.on(QStringLiteral("select * from T_F_PRINT where BDEFAULT=1 and MOD='VIW_PRINT_RPT_GOODSSALE'"))
        .rows({{"data", FieldType::Blob, 0}});
    sql.clearTexts();
    report->btnPrintTicket->click();
    EXPECT_EQ(sql.plainTexts().size(), 1);
    EXPECT_EQ(printer.jobs, 2);
    EXPECT_EQ(boxes.count(), 0);
}

// Closing a report or bill-list page tells the main window (the form's Tag) to drop the page.
TEST_F(ReportSumTest, ClosingPostsTheMainCommandToTheOwningWindow)
{
    struct Main : QWidget
    {
        QList<QList<qint64>> got;
        bool event(QEvent *e) override
        {
            if (e->type() == platform::WindowMessageEvent::eventType()) {
                auto *m = static_cast<platform::WindowMessageEvent *>(e);
                got.append({m->message(), qint64(m->wParam()), qint64(m->lParam())});
                return true;
            }
            return QWidget::event(e);
        }
    } main;
    const QList<qint64> closePage = {UM_MAINCMD, 1, 1};
    for (const char *kind : {"report", "summary report", "bill list"}) {
        SCOPED_TRACE(kind);
        main.got.clear();
        TfrmBaseFormStyle *form = nullptr;
        if (kind == std::string("summary report")) {
            openSum(QStringLiteral("RPT_NOFIND"));
            form = sum;
        } else if (kind == std::string("report")) {
            openReport(QStringLiteral("RPT_NOFIND"));
            form = report;
        } else {
            openBills();
            form = bills;
        }
        form->setTag(platform::HandleOf(&main));
        form->close();
        QCoreApplication::sendPostedEvents(&main);
        EXPECT_EQ(main.got, QList<QList<qint64>>({closePage}));
    }
}

// The chart pages stay hidden, and the chart is made from the column dictionary: numeric
// columns are series, the others name the rows; a second call does not add them twice.
TEST_F(ReportFormsTest, ChartsAreMadeFromTheColumnDictionaryOnHiddenPages)
{
    using Item = controls::ChartView::Item;
    const QList<Item> sums {{"数量", "QTY"}, {"金额", "AMT"}};
    openReport(QStringLiteral("RPT_GOODSSALE"));
    EXPECT_FALSE(report->pgc1->isTabVisible(1));
    report->MakeChartView();
    report->MakeChartView();
    EXPECT_EQ(report->grdChart->series(), sums);
    EXPECT_EQ(report->grdChart->dataGroups(), (QList<Item> {{"商品", "T_L_GOODS_ID"}, {"商品名称", "NAME"}}));
    EXPECT_EQ(report->grdChart->dataSet(), report->pData->GetDS());

    openSum(QStringLiteral("RPT_GOODSSALE"));
    EXPECT_FALSE(sum->pgc2->isTabVisible(1));
    EXPECT_FALSE(sum->pgc3->isTabVisible(1));
    sum->MakeChartView();
    EXPECT_EQ(sum->grdChart->series(), sums);
    EXPECT_EQ(sum->grdChartD->series(), sums);
    EXPECT_EQ(sum->grdChartD->dataGroups(), (QList<Item> {{"单号", "BILLCODE"}, {"日期", "CREATEDATE"}}));
    EXPECT_EQ(sum->grdChartD->dataSet(), sum->pDataD->GetDS());
}

// A report with its rows grouped by goods and the summed footer, as a user sees it; run on
// request: TESMAR_SCREENSHOT=/tmp/report.png QT_QPA_PLATFORM=xcb xvfb-run -a tests_dictionary
// --gtest_filter=*GroupedReport*
TEST_F(ReportFormsTest, GroupedReportScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    const QString module = QStringLiteral("RPT_GOODSSALE");
    QList<QList<Value>> styles;
    int seq = 0;
    for (const auto &[col, lbl] : {std::pair {"NAME", "商品名称"}, {"QTY", "数量"}, {"AMT", "金额"}})
        styles.append({QString::number(++seq), module, col, lbl, 120, 0, seq, 0, 0});
    sql.on(DictionaryFixture::StyleSQL(module))
        .rows(texts({"ID", "MOD", "COL", "LBL"})
                + QList<FieldDef> {{"WIDTH", FieldType::Integer, 0}, {"HIDE", FieldType::Integer, 0},
                    {"SEQ", FieldType::Integer, 0}, {"FIX", FieldType::Integer, 0},
                    {"FINDFIELD", FieldType::Integer, 0}},
            styles);
    sql.onPattern(QStringLiteral("^select \\* from VIW_RPT_GOODSSALE"))
        .rows(texts({"ID", "NAME"}) + QList<FieldDef> {{"QTY", FieldType::Float, 0}, {"AMT", FieldType::Float, 0}},
            {{"1", "可乐", 2.0, 7.0}, {"2", "雪碧", 1.0, 3.0}, {"3", "可乐", 4.0, 14.0}, {"4", "薯片", 1.0, 6.5}});
    openReport(module);
    report->btnFind->click();
    report->grdData->setGroupColumns({report->grdData->findColumn(QStringLiteral("NAME"))});
    report->grdData->setAllGroupsExpanded(true);
    report->grdData->selectDataRow(2, false);
    report->resize(900, 420);
    QTest::qWait(200);
    EXPECT_TRUE(report->grab().save(target));
}

// A report whose select outlasts the command time-out (2 s from Config.ini), the host gone
// quiet after the select reached it: the box once, in place of the lost-link box, and no
// rows, through the real driver as through the application server.
TEST_F(ReportFormsTest, ASelectCutOffAtItsTimeOutSaysSoOnceOnEitherRoute)
{
    for (const Route route : {Route::Tds, Route::AppServer}) {
        if (RelayedConnection::unavailable(route))
            continue;
        SCOPED_TRACE(route == Route::Tds ? "direct" : "application server");
        ASSERT_TRUE(home.writeFile(QStringLiteral("Config.ini"), "[DBLogin]\r\nCommandTimeout=2\r\n"));
        RelayedConnection link;
        QString error;
        ASSERT_TRUE(link.open(route, sql, &error)) << s(error);
        boxes.clear();
        link.relay().holdAnswersAfter("from VIW_RPT_NOFIND");
        openReport(QStringLiteral("RPT_NOFIND"));
        EXPECT_TRUE(link.relay().holding());
        ASSERT_EQ(boxes.count(), 1) << s(boxes.last().text);
        EXPECT_EQ(boxes.last().kind, platform::MessageKind::Information);
        EXPECT_EQ(s(boxes.last().caption), "提示");
        EXPECT_EQ(s(boxes.last().text),
            "查询超时（超过2秒），请缩小查询条件后重试，或在 Config.ini 的 [DBLogin] CommandTimeout 中调整等待时间。");
        EXPECT_EQ(report->pData->qry->recordCount(), 0);
        link.relay().answerAgain();
        delete report.data();
        SQLConn->close();
        delete ServerProxy;
        ServerProxy = nullptr;
    }
}

} // namespace
