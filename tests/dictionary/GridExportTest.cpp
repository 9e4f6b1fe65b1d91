/*
 * Runs the grid export from the save dialog to the finished file, then checks the file, the
 * message boxes and the wait window. A test first queues its answer to the dialog, then calls
 * ExportGrid, which blocks on that modal dialog until the queued answer runs. Workbooks are read
 * back through a Python reader, so their content is judged independently of the writers.
 * SortedView gives the shown rows and the data set opposite orders, so the order found in a file
 * tells which of the two its writer followed. The fixture holds the folder the files go to and the
 * recorder that answers and counts the boxes.
 */
#include "dictionary/GridExport.h"

#include "dictionary/ExportProgress.h"
#include "dictionary/F_Wait.h"
#include "platform/Fonts.h"
#include "platform/MemDataSet.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/PythonReader.h"
#include "tests/support/TempProgramDir.h"

#include <QApplication>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using platform::FieldType;
using platform::MessageButton;
using platform::MessageKind;
using platform::Value;

namespace {

const QString kSuccess = QStringLiteral("恭喜，资料导出成功！");
const QString kFailure = QStringLiteral("资料导出失败，请检查相关软件是否安装或文件冲突！");

// A grid over a data set whose shown order (sorted by the grid) differs from the
// set's own: the grid-side writers follow the grid, the sheet-by-sheet one the set.
class SortedView : public ExportGridView
{
public:
    SortedView()
    {
        m_ds.setFields({{QStringLiteral("CODE"), FieldType::String}, {QStringLiteral("QTY"), FieldType::Integer},
            {QStringLiteral("KIND"), FieldType::Integer}, {QStringLiteral("STAMP"), FieldType::DateTime}});
        // Row i holds code 00i, quantity 10 × i, kind i % 2 and day i of March: i = 2 gives 002,
        // 20, 0 and 2024-03-02 09:30, the record the sheet-by-sheet test looks up.
        for (int i = 1; i <= 5; ++i) {
            m_ds.appendLoaded({Value(QStringLiteral("00%1").arg(i)), Value(i * 10), Value(i % 2),
                Value(QDateTime(QDate(2024, 3, i), QTime(9, 30)))});
        }
        m_ds.open();
        // The lookup turns the stored number into a name: 1 shows 饮料 and 0 shows 零食, so a file
        // with the bare number shows that the lookup was skipped.
        ExportColumn kind {QStringLiteral("类别_名称"), QStringLiteral("KIND")};
        kind.lookup
            = [](const Value &key) { return Value(key.toInt() ? QStringLiteral("饮料") : QStringLiteral("零食")); };
        // Hidden on purpose: the sheet-by-sheet export is expected to write this column all the
        // same, as its fourth cell.
        ExportColumn stamp {QStringLiteral("时间"), QStringLiteral("STAMP"), ExportKind::DateTime};
        stamp.visible = false;
        const QList<ExportColumn> columns {{QStringLiteral("编码"), QStringLiteral("CODE")},
            {QStringLiteral("数量"), QStringLiteral("QTY"), ExportKind::Integer}, kind, stamp};
        m_shown.setColumns(columns);
        // Reads the set through the same columns, last row first, so m_shown runs 005 to 001 while
        // m_ds keeps 001 to 005.
        const DataSetExportSource own(&m_ds, columns);
        ExportRow row;
        for (qint64 i = own.rowCount() - 1; i >= 0; --i) {
            own.readRow(i, row);
            m_shown.addRow(row.values);
        }
    }
    const ExportSource &shownRows() const override { return m_shown; }
    // The interface asks a const method for a mutable set, hence the cast. The set stays owned by
    // this view, so the pointer must not outlive it.
    platform::MemDataSet *dataSet() const override { return const_cast<platform::MemDataSet *>(&m_ds); }
    platform::MemDataSet &set() { return m_ds; }

private:
    platform::MemDataSet m_ds;
    ExportTable m_shown;
};

// A grid with more rows than an .xls sheet holds (all of them empty).
class HugeRows : public ExportSource
{
public:
    QList<ExportColumn> columns() const override { return {{QStringLiteral("A"), QStringLiteral("A")}}; }
    qint64 rowCount() const override { return 70000; }
    // The row number is ignored. assign replaces whatever the reused buffer held with exactly one
    // null, matching the single column.
    void readRow(qint64, ExportRow &out) const override { out.values.assign(1, Value::null()); }
};

class HugeView : public ExportGridView
{
public:
    const ExportSource &shownRows() const override { return m_rows; }
    platform::MemDataSet *dataSet() const override { return nullptr; }

private:
    HugeRows m_rows;
};

// Answers the save dialog with a filter line (1-based) and a file name.
void answerSaveDialog(int filterLine, const QString &file)
{
    // Only queues the answer, so it must be called before the export that opens the dialog. The
    // captures are by value because the lambda runs after this function has returned.
    RunOnNextModal([filterLine, file](QWidget *dialog) {
        auto *save = qobject_cast<QFileDialog *>(dialog);
        // A failed assertion here leaves only the lambda, not the test that queued it.
        ASSERT_NE(save, nullptr);
        EXPECT_EQ(save->nameFilters(), ExportFilterLines());
        save->selectNameFilter(ExportFilterLines()[filterLine - 1]);
        save->selectFile(file);
        // accept is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own checks, such as the question before replacing a file, still run.
        static_cast<QDialog *>(save)->accept();
    });
}

QJsonArray xlsxSheets(const QString &file)
{
    QString error;
    const QJsonDocument doc = RunPythonJson(XlsxDumpScript(), {file}, &error);
    EXPECT_FALSE(doc.isNull()) << error.toStdString();
    return doc.object()[QStringLiteral("sheets")].toArray();
}

// Joins the first cell of each row, caption row included, so one string shows both the row order
// and where a sheet begins. Only text cells show up; a number would come out empty.
QString firstColumn(const QJsonArray &rows)
{
    QStringList cells;
    for (const QJsonValue &row : rows)
        cells << row.toArray()[0].toString();
    return cells.join(QLatin1Char(','));
}

class GridExportTest : public ::testing::Test
{
protected:
    // Closes a wait window left by a test that stopped early, so the next test starts without one.
    void TearDown() override { CloseWaitForm(); }
    QString file(const QString &name) const { return m_home.filePath(name); }

    TempProgramDir m_home;
    MessageRecorder m_boxes;
};

} // namespace

// The typed extension decides, in upper or lower case, and the filter line matters only for .xlsx:
// 1 and 2 pick their own writers, 3 and 4 both go sheet by sheet. A dot in a folder name is no
// extension, so dir.xlsx/a gives None.
TEST(GridExportWayTest, ExtensionAndFilterLinePickTheWriter)
{
    struct Case
    {
        const char *name;
        int line;
        ExportWay way;
    };
    const Case cases[] = {
        {"a.xlsx", 1, ExportWay::GridXlsx},
        {"a.XLSX", 2, ExportWay::FormattedXlsx},
        {"a.xlsx", 3, ExportWay::SheetsXlsx},
        {"a.xlsx", 4, ExportWay::SheetsXlsx}, // the xls line with a typed .xlsx name
        {"a.xls", 1, ExportWay::Xls},
        {"a.b.txt", 7, ExportWay::Text},
        {"a.xml", 5, ExportWay::Xml},
        {"a.htm", 1, ExportWay::Html},
        {"a.html", 7, ExportWay::None},
        {"a.csv", 5, ExportWay::None},
        {"dir.xlsx/a", 1, ExportWay::None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExportWayFor(QString::fromUtf8(c.name), c.line), c.way) << c.name << " line " << c.line;
}

TEST_F(GridExportTest, EachFilterLineWritesItsFileAndTellsSuccess)
{
    struct Case
    {
        int line;
        const char *typed;
        const char *written;
    };
    const Case cases[] = {
        {1, "grid.xlsx", "grid.xlsx"},
        {2, "formatted.xlsx", "formatted.xlsx"},
        {4, "old.xls", "old.xls"},
        {5, "plain.txt", "plain.txt"},
        {6, "data.xml", "data.xml"},
        {7, "page.htm", "page.html"},
        {1, "noext", "noext.xlsx"},
        {4, "noext", "noext.xls"},
    };
    SortedView view;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Emptied for each case, so the count of 1 below belongs to this export alone.
        m_boxes.clear();
        answerSaveDialog(c.line, file(QString::fromUtf8(c.typed)));
        ExportGrid(view, QStringLiteral("商品"));
        EXPECT_TRUE(QFileInfo::exists(file(QString::fromUtf8(c.written))));
        EXPECT_EQ(m_boxes.count(), 1);
        // With no box recorded there is no last one to read, so the loop moves on to the next
        // case.
        if (m_boxes.count() == 0)
            continue;
        EXPECT_EQ(m_boxes.last().kind, MessageKind::Information);
        EXPECT_EQ(m_boxes.last().text, kSuccess);
        EXPECT_EQ(m_boxes.last().caption, QStringLiteral("提示"));
    }
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("page.htm"))));
    EXPECT_EQ(WaitForm(), nullptr) << "the wait window of line 2 is closed again";
    EXPECT_EQ(
        firstColumn(xlsxSheets(file(QStringLiteral("grid.xlsx")))[0].toObject()[QStringLiteral("rows")].toArray()),
        QStringLiteral("编码,005,004,003,002,001"))
        << "the grid's own export follows the grid's order";
}

TEST_F(GridExportTest, SheetBySheetWayWritesTheDataSetsOwnOrderWithLookupNames)
{
    SortedView view;
    answerSaveDialog(3, file(QStringLiteral("sheets.xlsx")));
    ExportGrid(view, QStringLiteral("商品"));
    ASSERT_EQ(m_boxes.count(), 1);
    EXPECT_EQ(m_boxes.last().text, kSuccess);
    const QJsonArray sheets = xlsxSheets(file(QStringLiteral("sheets.xlsx")));
    ASSERT_EQ(sheets.size(), 1);
    const QJsonObject sheet = sheets[0].toObject();
    EXPECT_EQ(sheet[QStringLiteral("name")].toString(), QStringLiteral("商品1"));
    const QJsonArray rows = sheet[QStringLiteral("rows")].toArray();
    EXPECT_EQ(firstColumn(rows), QStringLiteral("编码,001,002,003,004,005"));
    // Row 0 is the caption row, so index 2 is the second record, 002.
    const QJsonArray second = rows[2].toArray();
    EXPECT_EQ(second[1].toInt(), 20);
    EXPECT_EQ(second[2].toString(), QStringLiteral("零食")) << "a lookup column writes the name it shows";
    EXPECT_EQ(second[3].toString(), QStringLiteral("2024-03-02 09:30:00")) << "hidden date-time column as text";
}

TEST_F(GridExportTest, SheetBySheetSplitsAtMaxRows)
{
    SortedView view;
    const QString target = file(QStringLiteral("split.xlsx"));
    QString error;
    // Two records a sheet split the five into 2, 2 and 1. Each sheet repeats the caption row,
    // which doesn't count towards the limit.
    ASSERT_TRUE(ExportGridToExcelOle(view, target, QStringLiteral("明细"), false, 2, &error));
    const QJsonArray sheets = xlsxSheets(target);
    ASSERT_EQ(sheets.size(), 3);
    QStringList layout;
    for (const QJsonValue &s : sheets)
        layout << s[QStringLiteral("name")].toString() + QLatin1Char(':')
                + firstColumn(s[QStringLiteral("rows")].toArray());
    EXPECT_EQ(layout,
        (QStringList {QStringLiteral("明细1:编码,001,002"), QStringLiteral("明细2:编码,003,004"),
            QStringLiteral("明细3:编码,005")}));
}

TEST_F(GridExportTest, SheetBySheetWithoutAnOpenDataSetDoesNothing)
{
    SortedView view;
    view.set().close();
    // Starts non-empty, so the check below proves that the call cleared it: a closed set returns
    // false without giving a reason.
    QString error = QStringLiteral("x");
    EXPECT_FALSE(ExportGridToExcelOle(view, file(QStringLiteral("none.xlsx")), QStringLiteral("表"), true, 10, &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("none.xlsx"))));
    EXPECT_EQ(m_boxes.count(), 0);
}

TEST_F(GridExportTest, StoppingWithCloseAndOkLeavesNoFileAndNoBox)
{
    struct Case
    {
        MessageButton answer;
        bool saved;
    };
    // Ok confirms the stop and leaves no file; Cancel lets the export run to its end and save.
    for (const Case c : {Case {MessageButton::Ok, false}, Case {MessageButton::Cancel, true}}) {
        m_boxes.clear();
        m_boxes.script({c.answer});
        SortedView view;
        const QString target = file(QStringLiteral("stop.xlsx"));
        // Makes the existence check speak for this case only, and keeps the replace question out
        // of the counted boxes.
        QFile::remove(target);
        answerSaveDialog(3, target);
        // The progress window lets events run after the first row: click "关闭" then.
        bool clicked = false;
        // Looks for a visible progress window on each pass of the event loop and queues itself
        // again until it finds one. It's started before ExportGrid because that call doesn't
        // return until the export is over.
        std::function<void()> clickClose = [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *progress = qobject_cast<TExportProgress *>(w); progress && progress->isVisible()) {
                    clicked = true;
                    progress->btnClose->click();
                    return;
                }
            }
            QTimer::singleShot(0, clickClose);
        };
        QTimer::singleShot(0, clickClose);
        ExportGrid(view, QStringLiteral("商品"));
        EXPECT_TRUE(clicked);
        EXPECT_EQ(QFileInfo::exists(target), c.saved);
        ASSERT_GE(m_boxes.count(), 1);
        EXPECT_EQ(m_boxes.messages()[0].text, QStringLiteral("真的要终止数据的导出吗？"));
        EXPECT_EQ(m_boxes.messages()[0].caption, QStringLiteral("确认"));
        EXPECT_EQ(m_boxes.messages()[0].buttons, platform::OkCancel);
        // Cancel gives two boxes, the question and the success message; Ok gives the question
        // only.
        EXPECT_EQ(m_boxes.count(), c.saved ? 2 : 1) << "a stopped export shows no box";
    }
}

// The view's 70000 rows exceed the 65536 an .xls sheet can hold, so the writer must fail. The user
// sees the general failure text, while the log names the limit.
TEST_F(GridExportTest, AWriterFailureShowsTheErrorBoxAndLogsWhy)
{
    HugeView view;
    answerSaveDialog(4, file(QStringLiteral("huge.xls")));
    ExportGrid(view, QStringLiteral("商品"));
    ASSERT_EQ(m_boxes.count(), 1);
    EXPECT_EQ(m_boxes.last().kind, MessageKind::Error);
    EXPECT_EQ(m_boxes.last().text, kFailure);
    EXPECT_EQ(m_boxes.last().caption, QStringLiteral("错误"));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("huge.xls"))));
    EXPECT_TRUE(
        QString::fromLocal8Bit(m_home.readFile(QStringLiteral("ErrorLog.txt"))).contains(QStringLiteral("65536")));
}

TEST_F(GridExportTest, CancelAndUnknownExtensionsShowNothing)
{
    SortedView view;
    RunOnNextModal([](QWidget *dialog) { qobject_cast<QDialog *>(dialog)->reject(); });
    ExportGrid(view, QStringLiteral("商品"));
    answerSaveDialog(5, file(QStringLiteral("list.csv")));
    ExportGrid(view, QStringLiteral("商品"));
    EXPECT_EQ(m_boxes.count(), 0);
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("list.csv"))));
    ExportTreeList(nullptr, QStringLiteral("树"));
    EXPECT_EQ(m_boxes.count(), 0);
}

TEST_F(GridExportTest, AnExistingFileIsReplacedOnlyAfterYes)
{
    SortedView view;
    const QString target = file(QStringLiteral("list.txt"));
    ASSERT_TRUE(m_home.writeFile(QStringLiteral("list.txt"), "old"));
    m_boxes.script({MessageButton::No, MessageButton::Yes});
    // No: the dialog comes back; the second answer replaces the file.
    RunOnNextModal([target](QWidget *dialog) {
        // Queued before accept, because accept raises the replace question, the script answers No,
        // and the dialog that comes back needs its answer ready.
        answerSaveDialog(5, target);
        auto *save = qobject_cast<QFileDialog *>(dialog);
        save->selectNameFilter(ExportFilterLines()[4]);
        save->selectFile(target);
        static_cast<QDialog *>(save)->accept();
    });
    ExportGrid(view, QStringLiteral("商品"));
    // The question answered No, the question answered Yes, then the success message.
    ASSERT_EQ(m_boxes.count(), 3);
    EXPECT_EQ(m_boxes.messages()[0].kind, MessageKind::Warning);
    EXPECT_TRUE(m_boxes.messages()[0].text.contains(QStringLiteral("list.txt")));
    EXPECT_EQ(m_boxes.messages()[2].text, kSuccess);
    // The UTF-8 byte order mark followed by the first caption shows that the old content is gone.
    EXPECT_TRUE(m_home.readFile(QStringLiteral("list.txt")).startsWith("\xEF\xBB\xBF编码"));
}

// An empty text gives the default wording. A second call keeps the same window and changes only
// its text, and closing when none is open does nothing.
TEST_F(GridExportTest, WaitWindowIsOneBorderlessWindowWithItsText)
{
    ShowWaitForm(QString());
    TfrmF_Wait *first = WaitForm();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->lblInfo->text(), QStringLiteral("正在执行导出操作，请稍后，别乱点……"));
    EXPECT_EQ(first->size(), QSize(617, 106));
    EXPECT_TRUE(first->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(first->lblInfo->font().pixelSize(), 24);
    ShowWaitForm(QStringLiteral("请稍候"));
    EXPECT_EQ(WaitForm(), first) << "one instance at most";
    EXPECT_EQ(first->lblInfo->text(), QStringLiteral("请稍候"));
    CloseWaitForm();
    EXPECT_EQ(WaitForm(), nullptr);
    CloseWaitForm();
}

// With TESMAR_SCREENSHOT set (run under xvfb-run with QT_QPA_PLATFORM=xcb), the wait
// window and the progress window are saved there, one above the other.
TEST_F(GridExportTest, ScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    platform::InstallFontTable();
    ShowWaitForm(QString());
    std::unique_ptr<TExportProgress> progress(CreateExportProgress(nullptr));
    progress->lblInfo->setText(QStringLiteral("请等待，正在导出数据……"));
    progress->pbExport->setMaximum(100);
    progress->pbExport->setValue(40);
    // Lets the event loop run for 200 ms so that pending layout and paint events are handled
    // before the windows are grabbed.
    QTest::qWait(200);
    const QPixmap wait = WaitForm()->grab();
    const QPixmap bar = progress->grab();
    // As wide as the wider window, with a 10-pixel gap between the two: a wait window 106 high
    // puts the progress window at y = 116.
    QPixmap both(qMax(wait.width(), bar.width()), wait.height() + bar.height() + 10);
    both.fill(Qt::darkGray);
    QPainter painter(&both);
    painter.drawPixmap(0, 0, wait);
    painter.drawPixmap(0, wait.height() + 10, bar);
    // Painting has to end before the pixmap is saved.
    painter.end();
    EXPECT_TRUE(both.save(target));
}
