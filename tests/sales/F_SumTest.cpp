/*
 * Checks the summary report from the choice of a period to the saved workbook. Plain functions
 * come first: the period behind each button, the age limit for dates, and the mapping of panel
 * labels to sheet cells. The fixture then opens the real window on a scripted database, with
 * recorders in place of message boxes, the printer and the program that opens files. A query fills
 * labels from the columns of one result row, and printing and export work from that result, so the
 * tests choose, script the answer and click Find before either.
 */
#include "controls/ButtonEdit.h"
#include "controls/DateEdit.h"
#include "sales/F_Sum.h"
#include "sales/F_SumLayout.h"
#include "tests/support/RunTimeReport.h"
#include "tests/support/DirectSession.h"
#include "tests/support/FakeJobPrinter.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/PythonReader.h"

#include <QAction>
#include <QDialog>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <functional>

using platform::FieldType;
using platform::MessageKind;

namespace {

// Without a time it means midnight, which suits the begin of a whole day.
QDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

TEST(SumPeriodTest, ButtonsCoverWholeDays)
{
    const QDate wednesday(2026, 3, 4);
    struct Case
    {
        const char *why;
        SumPeriodKind kind;
        QDate today;
        QDateTime begin;
        QDateTime end;
    };
    // Ends lie at 23:59:59 of the last day. The week counts today, so March 4 goes back six days
    // to February 26. The thirty days are subtracted in full, so that period starts on February 2
    // and touches 31 calendar days. Yesterday is asked on March 1 to cross the month boundary.
    const Case cases[] = {
        {"today", SumPeriodKind::Today, wednesday, at(2026, 3, 4), at(2026, 3, 4, 23, 59, 59)},
        {"yesterday, across a month start", SumPeriodKind::Yesterday, wednesday.addDays(-3), at(2026, 2, 28),
            at(2026, 2, 28, 23, 59, 59)},
        {"a week is seven days with today", SumPeriodKind::Week, wednesday, at(2026, 2, 26),
            at(2026, 3, 4, 23, 59, 59)},
        {"this month to its last moment", SumPeriodKind::Month, wednesday, at(2026, 3, 1), at(2026, 3, 31, 23, 59, 59)},
        {"a leap February ends on the 29th", SumPeriodKind::Month, QDate(2028, 2, 10), at(2028, 2, 1),
            at(2028, 2, 29, 23, 59, 59)},
        {"thirty days back", SumPeriodKind::Thirty, wednesday, at(2026, 2, 2), at(2026, 3, 4, 23, 59, 59)},
        {"a chosen period as typed", SumPeriodKind::Custom, wednesday, at(2025, 1, 2, 8, 30), at(2025, 1, 3, 9)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // The typed 2025 dates are passed for every kind, which also proves that the fixed periods
        // ignore them.
        const SumPeriod p = SumPeriodFor(c.kind, c.today, at(2025, 1, 2, 8, 30), at(2025, 1, 3, 9));
        EXPECT_EQ(p.begin, c.begin);
        EXPECT_EQ(p.end, c.end);
    }
    // The limit is midnight of the day 120 months before today: March 4, 2016 passes, one second
    // earlier is refused. An invalid date counts as too old.
    EXPECT_FALSE(SumDateTooOld(at(2016, 3, 4), wednesday)) << "exactly 120 months back is allowed";
    EXPECT_TRUE(SumDateTooOld(at(2016, 3, 3, 23, 59, 59), wednesday));
    EXPECT_TRUE(SumDateTooOld(QDateTime(), wednesday));
}

TEST(SumLayoutTest, LabelsLandOnTheSheetWhereThePanelHasThem)
{
    // Grid row n goes to sheet row n + 5; a label spanning two columns merges two cells.
    QHash<QString, SumSheetCell> byText;
    // A repeated text overwrites the earlier entry, so looking up a caption that occurs twice
    // would give its last place.
    for (const SumCell &cell : SumCells())
        byText.insert(QString::fromUtf8(cell.text), SumSheetCellFor(SumCellGeometry(cell), cell.text, false));
    struct Case
    {
        const char *text;
        int row, first, last;
    };
    // Sheet rows and columns count from 1. The first heading sits in grid row 1 and lands on row
    // 6, across all six columns. Equal first and last columns mean that nothing is merged.
    const Case cases[] = {
        {" 会员统计相关情况:", 6, 1, 6},
        {"NewClientCount", 7, 2, 2},
        {"CHANGECOUNT", 7, 6, 6},
        {"ALLINAMT", 8, 2, 2},
        {"微信/支付宝收入", 9, 5, 6},
        {"WXPAYCOST2", 14, 6, 6},
        {"OSKELPAY2", 27, 4, 4},
        {"ALLCOST3", 28, 6, 6},
        {"综合营业额=商品消费+快速消费+计时消费", 29, 5, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(byText.contains(QString::fromUtf8(c.text)));
        const SumSheetCell s = byText.value(QString::fromUtf8(c.text));
        EXPECT_EQ(s.row, c.row);
        EXPECT_EQ(s.firstColumn, c.first);
        EXPECT_EQ(s.lastColumn, c.last);
    }
}

// The names are mixed on purpose: NEWCLIENTCOUNT differs in letter case from its label,
// NOLABELCOLUMN has no label at all, and CostJC is an integer, which is shown without a currency
// sign.
const QList<platform::FieldDef> SumFields = {{"NEWCLIENTCOUNT", FieldType::Integer}, {"COSTIN", FieldType::Float},
    {"OSKELPAY2", FieldType::Float}, {"NOLABELCOLUMN", FieldType::Float}, {"CostJC", FieldType::Integer}};

class SumTest : public ::testing::Test
{
protected:
    // The signed-in shop must be set before the window is created, since the window presets its
    // shop from these values.
    void SetUp() override
    {
        AppInfo->Insert("T_L_SHOP_ID", "S1");
        AppInfo->Insert("T_L_SHOP_NAME", "总店");
    }
    // Runs before the fixture's members are destroyed, so the window goes while the session and
    // the printer it points to still exist. Deleting a null pointer is harmless for tests that
    // never open it.
    void TearDown() override { delete form.data(); }

    void open()
    {
        form = new TfrmF_Sum;
        form->setReleasedByCaller(true);
        // Records the address instead of starting a program, and reports success.
        form->openFile = [this](const QUrl &url) {
            opened.append(url);
            return true;
        };
        form->printer = &printer;
        form->show();
    }
    // A chosen period, a shop and an operator, so that the call is the same every day.
    QString choose()
    {
        // The period kind comes first, because the date boxes are enabled only for a chosen
        // period.
        form->rdbTime->setChecked(true);
        form->edtBeginDate->setValue(at(2026, 3, 1, 8));
        form->edtEndDate->setValue(at(2026, 3, 2, 20, 30));
        form->edtT_L_EMPLOY->setChoice("王'五", "E'1");
        form->DateChange();
        // The statement to expect, with the quote in the operator's ID doubled. The operator's
        // name isn't part of it.
        return "exec PRO_GETCALCSUM_BYALL '2026-03-01 08:00:00','2026-03-02 20:30:00','S1','E''1'";
    }
    // One row in the order of SumFields. It must be scripted before Find is clicked.
    void answer(const QString &call) { session.sql.on(call).rows(SumFields, {{12, 1234.5, 66.0, 9.0, 1500}}); }
    QLabel *label(const QString &name) const { return form->findChild<QLabel *>(name); }
    QString execs() const { return session.sql.plainTexts().filter("PRO_GETCALCSUM_BYALL").join('\n'); }

    DirectSession session;
    MessageRecorder boxes;
    FakeJobPrinter printer;
    QList<QUrl> opened;
    QPointer<TfrmF_Sum> form;
};

TEST_F(SumTest, QueryFillsTheLabelsOfItsColumns)
{
    open();
    EXPECT_EQ(form->windowTitle(), "综合统计报表");
    EXPECT_TRUE(form->rdbToday->isChecked());
    EXPECT_FALSE(form->edtBeginDate->isEnabled()) << "dates are typed only for a chosen period";
    EXPECT_EQ(form->edtT_L_SHOP->text(), "总店") << "the signed-in shop is preset";
    EXPECT_EQ(form->lblEMPLOY1->text(), "所有操作员");
    EXPECT_EQ(form->lblSHOP1->text(), "总店");

    const QString call = choose();
    EXPECT_TRUE(form->edtBeginDate->isEnabled());
    EXPECT_EQ(form->lblBeginDate1->text(), "2026-03-01 08:00:00");
    EXPECT_EQ(form->lblEMPLOY1->text(), "王'五");
    answer(call);
    form->btnFind->click();
    // The calls are joined by line breaks, so equality also proves that the procedure ran exactly
    // once.
    EXPECT_EQ(execs(), call);
    EXPECT_EQ(boxes.count(), 0);
    // Amounts get a leading blank, the currency sign, thousands separators and two decimals. The
    // tooltip keeps the plain figure.
    EXPECT_EQ(label("lblCOSTIN")->text(), " ￥1,234.50");
    EXPECT_EQ(label("lblCOSTIN")->toolTip(), "1234.5");
    EXPECT_EQ(label("lblNewClientCount")->text(), " 12") << "column names match in any letter case";
    EXPECT_EQ(label("lblCostJC")->text(), " 1,500");
    EXPECT_EQ(label("lblOSKELPAY2")->text(), " ￥66.00");
    EXPECT_EQ(label("lblALLSALEAMT")->text(), "") << "a label without its column stays empty";

    // A failed query leaves no figures of the one before.
    session.sql.on(call).error("找不到存储过程");
    // The same statement now fails. The label that showed 1,234.50 must be empty afterwards, so
    // that old figures can't be taken for the new period.
    form->btnFind->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_EQ(boxes.last().text, "数据读取失败，请联系管理员！");
    EXPECT_EQ(label("lblCOSTIN")->text(), "");
}

TEST_F(SumTest, DatesMoreThanTenYearsBackAreRefused)
{
    open();
    const QDateTime now = QDateTime::currentDateTime();
    struct Case
    {
        const char *why;
        QDateTime begin, end;
        QString warning;
    };
    // 121 months is one more than the limit, far enough that the time of day doesn't matter. The
    // second case has a valid begin, so that the check gets as far as the end date.
    const Case cases[] = {
        {"begin", now.addMonths(-121), now, "请输入正确的开始时间！"},
        {"end", now.addDays(-1), now.addMonths(-121), "请输入正确的结束时间！"},
    };
    form->rdbTime->setChecked(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        boxes.clear();
        form->edtBeginDate->setValue(c.begin);
        form->edtEndDate->setValue(c.end);
        form->btnFind->click();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().kind, MessageKind::Warning);
        EXPECT_EQ(boxes.last().text, c.warning);
    }
    // A refused date must stop the query before anything reaches the database.
    EXPECT_EQ(execs(), "");
}

TEST_F(SumTest, PrintAndExportNeedAResultAndATemplate)
{
    open();
    struct Case
    {
        const char *why;
        std::function<void()> command;
        QString warning;
    };
    // None of these commands has a result yet, so each must warn once. Export shares its text with
    // the preview.
    const Case cases[] = {
        {"preview", [this] { form->btnPreview->trigger(); }, "没有可预览数据！"},
        {"print", [this] { form->btnPrintAll->trigger(); }, "没有可打印数据！"},
        {"export", [this] { form->btnExport->click(); }, "没有可预览数据！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        boxes.clear();
        c.command();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, c.warning);
    }
    // From here a result exists, so the remaining obstacle is the missing default template.
    answer(choose());
    form->btnFind->click();
    boxes.clear();
    form->btnPrintAll->trigger();
    EXPECT_EQ(boxes.count(), 0) << "without a default template nothing prints and nothing is said";
    EXPECT_EQ(printer.jobs, 0);

    RunTimeTemplate summary;
    summary.line("标题", {"综合统计", "`:CORPNAME"});
    summary.cells("表头", {{"M:COSTIN"}, {"D:COLUMN1"}});
    // Templates are found by the procedure's name in MOD and by BDEFAULT=1.
    session.sql.on("select * from T_F_PRINT where BDEFAULT=1 and MOD='PRO_GETCALCSUM_BYALL'")
        .rows({{"data", FieldType::Blob, 0}}, {{summary.bytes()}});
    session.sql.on("select GETDATE()").rows({{"COLUMN1", FieldType::DateTime}}, {{at(2026, 3, 2, 21)}});
    // Drops the statements sent so far, so that the count below covers this print alone.
    session.sql.clearTexts();
    form->btnPrintAll->trigger();
    EXPECT_EQ(printer.jobs, 1);
    EXPECT_EQ(session.sql.plainTexts().filter("T_F_CORP").size(), 1) << "the company values become report variables";
}

// The workbook the user saves: its cells read back with openpyxl.
TEST_F(SumTest, ExportWritesTheChosenWorkbookAndOpensIt)
{
    open();
    answer(choose());
    form->btnFind->click();
    const QString path = session.dir.filePath("汇总.xlsx");
    // Armed before the export is clicked, because the file dialog blocks until it is answered.
    RunOnNextModal([path](QWidget *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        ASSERT_TRUE(files);
        files->selectFile(path);
        // QFileDialog declares accept() protected, while in QDialog it is public. The cast gives
        // access, and the virtual call still runs the file dialog's own version.
        static_cast<QDialog *>(files)->accept();
    });
    form->btnExport->click();
    EXPECT_EQ(boxes.count(), 0);
    ASSERT_EQ(opened, QList<QUrl>({QUrl::fromLocalFile(path)}));

    // Each filled cell becomes a list of value, horizontal alignment, top border, font name and
    // font size, and the checks below index it in that order. Empty cells are left out, so a
    // missing one reads as an empty array. The Python text must stay at the left margin, since
    // indentation counts.
    const QString script = R"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
cells = {}
for row in ws.iter_rows():
    for c in row:
        if c.value is not None:
            cells[c.coordinate] = [c.value, c.alignment.horizontal, c.border.top.style, c.font.name, c.font.sz]
print(json.dumps({"cells": cells, "merged": sorted(str(r) for r in ws.merged_cells.ranges),
                  "width": ws.column_dimensions["A"].width}))
)";
    QString error;
    const QJsonObject book = RunPythonJson(script, {path}, &error).object();
    // An empty object means that the script failed or printed no JSON, and then its error text is
    // shown.
    ASSERT_FALSE(book.isEmpty()) << error.toStdString();
    const QJsonObject cells = book["cells"].toObject();
    auto cell = [&cells](const char *ref) { return cells[QLatin1String(ref)].toArray(); };
    EXPECT_EQ(cell("A1")[0].toString(), "综合统计报表");
    EXPECT_EQ(cell("A1")[1].toString(), "center");
    EXPECT_EQ(cell("A1")[4].toDouble(), 20);
    EXPECT_EQ(cell("A3")[0].toString(), "统计时间段：2026-03-01 08:00:00~2026-03-02 20:30:00");
    EXPECT_EQ(cell("A4")[0].toString(), "操作员：");
    EXPECT_EQ(cell("A4")[1].toString(), "right");
    EXPECT_EQ(cell("B4")[0].toString(), "王'五");
    EXPECT_EQ(cell("E4")[0].toString(), "总店");
    struct Case
    {
        const char *ref;
        const char *text;
        const char *align;
    };
    // The places agree with the layout test: OSKELPAY2 belongs in row 27, column 4, which is D27.
    // Captions are aligned right and figures left, and the text is the label's own, leading blank
    // included.
    const Case placed[] = {
        {"A6", " 会员统计相关情况:", "left"},
        {"A7", "新增会员数量: ", "right"},
        {"B7", " 12", "left"},
        {"B12", " ￥1,234.50", "left"},
        {"E9", "微信/支付宝收入", "left"},
        {"C27", "移动支付:  ", "right"},
        {"D27", " ￥66.00", "left"},
        {"B29", " 1,500", "left"},
        {"E29", "综合营业额=商品消费+快速消费+计时消费", "left"},
    };
    for (const Case &c : placed) {
        SCOPED_TRACE(c.ref);
        EXPECT_EQ(cell(c.ref)[0].toString(), QString::fromUtf8(c.text));
        EXPECT_EQ(cell(c.ref)[1].toString(), c.align);
        EXPECT_EQ(cell(c.ref)[2].toString(), "thin");
        EXPECT_EQ(cell(c.ref)[3].toString(), "微软雅黑");
    }
    const QJsonArray merged = book["merged"].toArray();
    // In a merged range the value sits in the top left cell, which is why the checks above read E9
    // and not F9.
    for (const char *range : {"A1:F1", "A3:F3", "B4:C4", "E4:F4", "A6:F6", "E9:F9", "E29:F29"})
        EXPECT_TRUE(merged.contains(QLatin1String(range))) << range;
    EXPECT_NEAR(book["width"].toDouble(), 16, 1);
}

TEST_F(SumTest, UnwritableFileSaysSoAndKeepsTheOldOne)
{
    open();
    answer(choose());
    form->btnFind->click();
    // The folder "missing" is never created, so writing the file has to fail.
    const QString path = session.dir.filePath("missing/汇总.xlsx");
    RunOnNextModal([path](QWidget *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        ASSERT_TRUE(files);
        files->selectFile(path);
        static_cast<QDialog *>(files)->accept();
    });
    form->btnExport->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    // Only the start of the message is compared, leaving room for a reason after it.
    EXPECT_TRUE(boxes.last().text.startsWith("文件写入失败")) << boxes.last().text.toStdString();
    EXPECT_TRUE(opened.isEmpty());
}

// The summary as the operator sees it, run on request under a real display:
// TESMAR_SCREENSHOT=/tmp/summary.png QT_QPA_PLATFORM=xcb xvfb-run -a ...
TEST_F(SumTest, ScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    open();
    answer(choose());
    form->btnFind->click();
    form->adjustSize();
    // Gives the resized window time to lay out and paint before it is grabbed.
    QTest::qWait(100);
    EXPECT_TRUE(form->grab().save(target));
}

} // namespace
