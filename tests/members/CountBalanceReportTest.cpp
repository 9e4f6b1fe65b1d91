/*
 * Opens the count-balance report, the package-sale summary and their dialogs over a scripted SQL
 * double, and checks the statements sent, the boxes shown and the dialogs opened. A form learns
 * what to show from Params, so ModName, SelID or MID is inserted before it is constructed. The
 * fixture scripts the dictionary and report rows, connects, and clears the recorded texts last;
 * tests clear them again just before the click they measure. FormRecorder notes which dialogs a
 * report opens, and a callback copies the parameter handed over at that moment into seenSelId.
 */
#include "controls/DateEdit.h"
#include "controls/GridView.h"
#include "dictionary/DDPackage.h"
#include "foundation/AppVar.h"
#include "members/BaseReport_JCLAST.h"
#include "members/F_AddJCDate.h"
#include "members/F_BaseReportSum_TC.h"
#include "members/F_JCDetail.h"
#include "members/MembersForms.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using platform::FieldDef;
using platform::FieldType;
using platform::MessageButton;
using platform::MessageKind;

namespace {

// The count-balance report RPT_JCLAST and the package-sale summary RPT_JCTC (detail
// RPT_JCTC_D from its procedure), both without find rows so they read at once, over the
// shared dictionary fixture; balance row L1 ends on 2027-01-31.
class CountBalanceReportTest : public ::testing::Test
{
protected:
    // Order matters: the global objects come first because AppInfo and SQLConn are used below, and
    // the rules are scripted before connecting and LoadDDMod so that their statements find
    // answers. Clearing the texts at the end leaves each test only what was sent after the setup.
    void SetUp() override
    {
        InitGlobalObjects();
        RegisterMembersForms();
        DictionaryFixture::setDictionaryNames(AppInfo);
        DictionaryFixture::load(sql);
        // CHILD ties the summary to its detail: RPT_JCTC names RPT_JCTC_D, which has no RPTSQL of
        // its own because its rows come from the procedure.
        sql.on(QStringLiteral("select * from ") + DictionaryFixture::ModTable)
            .rows(DictionaryFixture::TextFields({"MOD", "LBL", "CHILD", "RPTSQL"}),
                {{"RPT_JCLAST", "会员计次余额", "", "select * from VIW_RPT_JCLAST"},
                    {"RPT_JCTC", "计次套餐充值汇总", "RPT_JCTC_D", "select * from VIW_RPT_JCTC"},
                    {"RPT_JCTC_D", "计次套餐充值明细", "", ""}});
        const QList<FieldDef> balance = DictionaryFixture::TextFields({"ID", "T_L_CLIENT_ID", "T_L_GOODS_JC_ID"})
            + QList<FieldDef> {{"TIMES", FieldType::Integer, 0}, {"ENDDATE", FieldType::DateTime, 0}};
        // The second row has a quote in its ID and no end date, so it differs from L1 in both
        // respects.
        sql.on(QStringLiteral("select * from VIW_RPT_JCLAST"))
            .rows(balance,
                {{"L1", "C1", "G1", 7, QDateTime(QDate(2027, 1, 31), QTime())},
                    {"L'2", "C2", "G1", 3, platform::Value::null()}});
        // The extension dialog reads its balance from the table by ID, not from the report's view,
        // so the row is scripted a second time.
        sql.on(QStringLiteral("SELECT * FROM T_L_JC_LAST WHERE ID='L1'"))
            .rows(balance, {{"L1", "C1", "G1", 7, QDateTime(QDate(2027, 1, 31), QTime())}});
        // No parameter rows are returned, which is why the procedure is expected as a plain EXEC
        // without arguments.
        sql.on(QStringLiteral("EXEC PRO_SYS_GetProcInfo 'PRO_RPT_JCTC_D'"))
            .rows(DictionaryFixture::TextFields({"参数名", "参数类型"}));
        sql.on(QStringLiteral("EXEC PRO_RPT_JCTC_D"))
            .rows(DictionaryFixture::TextFields({"ID", "BILLCODE", "T_L_GOODS_JC_TC_NAME"}),
                {{"D1", "TC001", "洗车套餐"}, {"D2", "TC002", "理发套餐"}});
        ASSERT_TRUE(SqlDouble::connect(SQLConn));
        LoadDDMod();
        AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("0007"));
        sql.clearTexts();
    }
    // The forms go before the connection is closed, as their datasets work over it. A test opens
    // at most one of them; the other QPointer is null, and deleting null does nothing.
    void TearDown() override
    {
        delete report.data();
        delete sum.data();
        SQLConn->close();
        AppInfo->Clear();
        Params->Clear();
    }
    void openReport()
    {
        Params->Insert(QStringLiteral("ModName"), QStringLiteral("RPT_JCLAST"));
        report = new TfrmBaseReport_JCLAST;
        report->setReleasedByCaller(true);
        report->show();
    }
    void openSum()
    {
        Params->Insert(QStringLiteral("ModName"), QStringLiteral("RPT_JCTC"));
        sum = new TfrmF_BaseReportSum_TC;
        sum->setReleasedByCaller(true);
        sum->show();
    }
    // Counts exact matches, so a statement with an added condition would not be included.
    int sentCount(const QString &text) const { return int(sql.plainTexts().count(text)); }

    TempProgramDir home;
    SqlDouble sql;
    MessageRecorder boxes;
    QPointer<TfrmBaseReport_JCLAST> report;
    QPointer<TfrmF_BaseReportSum_TC> sum;
    // Whatever parameter a recorded dialog was given when created: SelID, MID or ModName,
    // depending on the test.
    QString seenSelId;
};

// The bar's items by name in their order, "|" for a separator.
QStringList barItems(QToolBar *bar)
{
    QStringList names;
    for (QAction *a : bar->actions()) {
        QWidget *w = bar->widgetForAction(a);
        // An action without a widget on the bar is listed by its own name, so it still keeps its
        // place in the order.
        names << (a->isSeparator() ? QStringLiteral("|") : w ? w->objectName() : a->objectName());
    }
    return names;
}

} // namespace

TEST_F(CountBalanceReportTest, ExtensionCommandSitsAfterTheCancelAndReReadsTheReport)
{
    openReport();
    EXPECT_EQ(barItems(report->mngReport),
        QStringList({"btnDelete", "btnAddDate", "btnRefresh", "btnStyle", "btnExport", "btnPrint", "btnPrintTicket",
            "|", "btnExit"}));
    EXPECT_EQ(report->btnAddDate->text(), "延期[&Y]");
    EXPECT_EQ(report->btnAddDate->toolTip(), "延期[Y]");
    ASSERT_EQ(report->pData->qry->recordCount(), 2);

    // The dialog's answer does not matter: the report is read again either way.
    FormRecorder dialogs({QStringLiteral("TfrmF_AddJCDate")});
    dialogs.onCreate(QStringLiteral("TfrmF_AddJCDate"), [this] { seenSelId = Params->GetString("SelID"); });
    // Moves off the first row, so that L'2 can only come from the cursor. The ID is handed over in
    // Params as it is, without doubling the quote.
    report->pData->qry->last();
    sql.clearTexts();
    report->btnAddDate->click();
    EXPECT_EQ(dialogs.opened(), QStringList({"TfrmF_AddJCDate"}));
    EXPECT_EQ(seenSelId, "L'2") << "the row under the cursor";
    // Opening the report sent this select too, but the texts were cleared since, so the one
    // counted here is the re-read after the dialog.
    EXPECT_EQ(sentCount("select * from VIW_RPT_JCLAST"), 1);
}

TEST_F(CountBalanceReportTest, ExtensionOnAnEmptyReportDoesNothing)
{
    // Replaces the fixture's two rows before the report opens, because it reads at once.
    sql.on(QStringLiteral("select * from VIW_RPT_JCLAST")).rows(DictionaryFixture::TextFields({"ID"}));
    openReport();
    FormRecorder dialogs({QStringLiteral("TfrmF_AddJCDate")});
    sql.clearTexts();
    report->btnAddDate->click();
    EXPECT_TRUE(dialogs.opened().isEmpty());
    EXPECT_TRUE(sql.plainTexts().isEmpty());
}

TEST_F(CountBalanceReportTest, ExtensionDialogSetsOrClearsTheEndDateCountedFromToday)
{
    const QDate today = QDate::currentDate();
    const struct
    {
        const char *why;
        // The cases use 0 for 永久, 2 for months and 4 for days.
        int period; // index in the list; -1 none chosen
        int count;
        QString update;
    } cases[] = {
        {"nothing chosen clears the expiry", -1, 0, "update T_L_JC_LAST set ENDDATE=null where ID='L1'"},
        {"three months from today, not from the old date", 2, 3,
            "update T_L_JC_LAST set ENDDATE='" + today.addMonths(3).toString("yyyy-MM-dd") + "' where ID='L1'"},
        {"ten days", 4, 10,
            "update T_L_JC_LAST set ENDDATE='" + today.addDays(10).toString("yyyy-MM-dd") + "' where ID='L1'"},
        {"永久 after a date clears it", 0, 2, "update T_L_JC_LAST set ENDDATE=null where ID='L1'"},
    };
    // The end date counts from today: three months on the old date 2027-01-31 would give
    // 2027-04-30 instead. addMonths keeps to the end of a shorter month, so 30 November plus three
    // gives the last day of February.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        Params->Insert(QStringLiteral("SelID"), QStringLiteral("L1"));
        TfrmF_AddJCDate dialog;
        dialog.setReleasedByCaller(true);
        EXPECT_EQ(dialog.windowTitle(), "会员计次余额延期");
        EXPECT_EQ(dialog.edtOLD->value().toDate(), QDate(2027, 1, 31));
        EXPECT_FALSE(dialog.edtOLD->isEnabled());
        EXPECT_EQ(dialog.cbxENDTYPE->currentIndex(), -1);
        EXPECT_TRUE(dialog.edtNEW->isNull());
        // A dated period is chosen first so that edtNEW holds a date; only then does the later
        // switch to index 0 show that 永久 clears it.
        if (c.period == 0) {
            dialog.cbxENDTYPE->setCurrentIndex(1);
            dialog.edtDATEQTY->setValue(c.count);
            EXPECT_FALSE(dialog.edtNEW->isNull());
        }
        dialog.edtDATEQTY->setValue(c.count);
        dialog.cbxENDTYPE->setCurrentIndex(c.period);
        dialog.show();
        boxes.clear();
        boxes.script({MessageButton::Ok});
        // The dialog has already read its balance row by now; clearing the texts here leaves the
        // update as the only statement expected.
        sql.clearTexts();
        dialog.btnOK->click();
        EXPECT_EQ(sql.plainTexts(), QStringList({c.update}));
        // Message 0 is this case's question, since the recorder was cleared above, and the last
        // one reports the outcome.
        EXPECT_EQ(boxes.messages()[0].text, "确定执行【计次余额延期】操作？");
        EXPECT_EQ(boxes.last().text, "延期成功！");
        EXPECT_EQ(dialog.result(), 1);
    }
}

TEST_F(CountBalanceReportTest, ExtensionDialogRefusedOrFailedKeepsItOpen)
{
    Params->Insert(QStringLiteral("SelID"), QStringLiteral("L1"));
    TfrmF_AddJCDate dialog;
    dialog.setReleasedByCaller(true);
    dialog.show();
    boxes.script({MessageButton::Cancel});
    sql.clearTexts();
    dialog.btnOK->click();
    EXPECT_TRUE(sql.plainTexts().isEmpty()) << "the question answered Cancel";
    EXPECT_TRUE(dialog.isVisible());

    // The same dialog is used on after the Cancel, which shows that a refusal leaves it working.
    // The first click sent nothing, so this error meets the first update.
    sql.onPattern(QStringLiteral("^update T_L_JC_LAST")).error("UPDATE 语句与约束冲突");
    boxes.script({MessageButton::Ok});
    dialog.btnOK->click();
    EXPECT_EQ(boxes.last().text, "数据读取失败，请联系管理员！");
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(CountBalanceReportTest, SummaryDetailDoubleClickOpensThePackageGoods)
{
    openSum();
    ASSERT_EQ(sum->pDataD->qry->recordCount(), 2);
    FormRecorder details({QStringLiteral("TfrmF_JCDetail")});
    details.onCreate(QStringLiteral("TfrmF_JCDetail"), [this] { seenSelId = Params->GetString("MID"); });
    // Cursor and clicked index both stand on the second row, whose ID is D2. The signal is emitted
    // directly, so no mouse position has to be worked out.
    sum->pDataD->qry->last();
    QTableView *table = sum->grdDataD->table();
    Q_EMIT table->doubleClicked(table->model()->index(1, 0));
    EXPECT_EQ(details.opened(), QStringList({"TfrmF_JCDetail"}));
    EXPECT_EQ(seenSelId, "D2");

    // With the dataset closed and an invalid index there is no row to take an ID from; the count
    // stays at the 1 from the first double click.
    sum->pDataD->qry->close();
    Q_EMIT table->doubleClicked(QModelIndex());
    EXPECT_EQ(details.count("TfrmF_JCDetail"), 1) << "an empty detail opens nothing";
}

TEST_F(CountBalanceReportTest, PackageGoodsListReadsTheSaleAndDesignsItsStyles)
{
    const QString module = QStringLiteral("VIW_T_L_GOODS_JC_TC_DETAIL_DETAIL");
    // The rule has the quote doubled, D'1 as 'D''1', so the two rows arrive only if the dialog
    // escapes MID.
    sql.on(QStringLiteral("select * from VIW_T_L_GOODS_JC_TC_DETAIL_DETAIL where MID='D''1'"))
        .rows(DictionaryFixture::TextFields({"ID", "MID", "T_L_GOODS_JC_NAME"})
                + QList<FieldDef> {{"TIMES", FieldType::Integer, 0}},
            {{"X1", "D'1", "洗车", 10}, {"X2", "D'1", "打蜡", 2}});
    Params->Insert(QStringLiteral("MID"), QStringLiteral("D'1"));
    TfrmF_JCDetail list;
    list.setReleasedByCaller(true);
    list.show();
    EXPECT_EQ(list.windowTitle(), "计次套餐商品明细");
    EXPECT_EQ(list.pData->qry->recordCount(), 2);
    EXPECT_EQ(list.grdData->dataSet(), list.pData->qry);

    FormRecorder styles({QStringLiteral("TfrmF_SetStyle")});
    styles.onCreate(QStringLiteral("TfrmF_SetStyle"), [this] { seenSelId = Params->GetString("ModName"); });
    // A variable and not a constant, because the handler writes back to it: after F6 has opened
    // the style dialog it must be 0.
    int key = Qt::Key_F6;
    list.FormKeyDown(list.grdData->table(), key, Qt::NoModifier);
    EXPECT_EQ(styles.opened(), QStringList({"TfrmF_SetStyle"}));
    // Here seenSelId holds ModName: the styles belong to the view's name, which the list passes on
    // itself, as the test never sets it.
    EXPECT_EQ(seenSelId, module);
    EXPECT_EQ(key, 0);

    list.btnExit->click();
    EXPECT_EQ(list.result(), 2);
}
