/*
 * Runs the log list form against a scripted SQL double and checks what it shows, how it marks each
 * kind of entry, and how it clears and exports the list. The select's answers are scripted before
 * the form exists, because showing it is expected to load the rows. A test adds its own answers
 * where needed, calls open(), and then reads the grid through cell() and rows() and the statements
 * through sent(). Message boxes and the file dialog run inside the button click, so their answers
 * are prepared before it.
 */
#include "shell/F_Log.h"

#include "controls/GridModel.h"
#include "controls/GridView.h"
#include "dictionary/GridExport.h"
#include "foundation/AppVar.h"
#include "platform/GbkCodec.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"

#include <QDateTime>
#include <QImage>
#include <QTableView>

#include <array>
#include <QFileDialog>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using platform::FieldType;
using platform::MessageButton;
using platform::MessageKind;

namespace {

// Serves both as the key of the scripted answers and as the text sent() counts. That count
// compares whole strings, so a statement differing by one blank counts as not sent.
const QString LogSelect = QStringLiteral("select * from VIW_T_L_LOG order by CREATEDATE DESC");
// Gives the order of the values in a scripted row, not the order of the grid's columns: ID comes
// first here, while the tests read the kind at column 0 and the date at column 1.
const QList<platform::FieldDef> LogFields = {{"ID", FieldType::String}, {"LOGTYPE", FieldType::Integer},
    {"CREATEDATE", FieldType::DateTime}, {"EMPLOYNAME", FieldType::WideString}, {"DESCRIPTION", FieldType::WideString}};

class LogViewerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGlobalObjects();
        ASSERT_TRUE(SqlDouble::connect(SQLConn));
        // The view answers newest first; after a clear it is empty.
        sql.on(LogSelect).rows(LogFields, {});
        // times(1) uses this answer up with the first select, so a second one falls back to the
        // empty result registered before it. The clear test relies on that.
        sql.on(LogSelect)
            .rows(LogFields,
                {{"3", 3, QDateTime(QDate(2026, 5, 2), QTime(9, 30)), "店长", "用户进行了权限维护操作"},
                    {"2", 2, QDateTime(QDate(2026, 5, 1), QTime(18, 0)), "店长", "退出系统"},
                    {"1", 1, QDateTime(QDate(2026, 5, 1), QTime(8, 0)), "店长", "登陆系统"}})
            .times(1);
    }
    // QPointer becomes null when its widget is destroyed, so this does nothing if the form is
    // already gone or was never opened.
    void TearDown() override { delete form; }

    void open()
    {
        form = new TfrmF_Log;
        form->show();
    }
    QString cell(int row, int column) const
    {
        // Reads the display role, so the result is the text on screen: a LOGTYPE of 3 comes back
        // as its name, not as "3".
        controls::GridModel *m = form->grdData->model();
        return m->data(m->index(row, column), Qt::DisplayRole).toString();
    }
    int rows() const { return form->grdData->model()->rowCount(); }
    int sent(const QString &text) const { return int(sql.plainTexts().count(text)); }

    TempProgramDir dir;
    SqlDouble sql;
    MessageRecorder boxes;
    QPointer<TfrmF_Log> form;
};

} // namespace

// Each kind's mark, drawn left of its name: green for a sign-in, red for a sign-out, blue for
// a change; a kind the list does not know has none.
TEST_F(LogViewerTest, EachKindHasItsMarkLeftOfItsName)
{
    // Registered later than the fixture's answers, so it serves the first select in their place.
    // Type 7 stands for a kind without a mark.
    sql.on(LogSelect)
        .rows(LogFields,
            {{"4", 1, QDateTime(QDate(2026, 5, 2), QTime(10, 0)), "店长", "登陆系统"},
                {"3", 2, QDateTime(QDate(2026, 5, 2), QTime(9, 30)), "店长", "退出系统"},
                {"2", 3, QDateTime(QDate(2026, 5, 1), QTime(18, 0)), "店长", "用户进行了权限维护操作"},
                {"1", 7, QDateTime(QDate(2026, 5, 1), QTime(8, 0)), "店长", "其他"}})
        .times(1);
    open();
    ASSERT_EQ(rows(), 4);
    QTableView *table = form->grdData->table();
    const int column = form->grdData->findColumn(QStringLiteral("LOGTYPE"));
    // The selection's own colour would hide the marks' colours.
    table->clearSelection();
    // Drops the current cell as well as the selection, since a style may draw it with a highlight
    // or focus frame.
    table->setCurrentIndex(QModelIndex());
    // Grabs the viewport rather than the whole table, because visualRect() gives viewport
    // coordinates and the two must match.
    const QImage shot = table->viewport()->grab().toImage();
    // Pixels of the cell's first 22 columns whose colour leans to red, green or blue.
    const auto marks = [&](int row) {
        const QRect cell = table->visualRect(form->grdData->model()->index(row, column));
        int red = 0, green = 0, blue = 0;
        for (int x = cell.left(); x < cell.left() + 22; ++x) {
            for (int y = cell.top(); y <= cell.bottom(); ++y) {
                const QColor c = shot.pixelColor(x, y);
                // A channel must lead the others by a margin, so white, grey and black count for
                // nothing. Blue needs a lead of just 20 over green: (30, 120, 160) is blue, as 160
                // exceeds 30 + 60 and 120 + 20, and it is not green, as 120 does not exceed 160 +
                // 40.
                red += c.red() > c.green() + 60 && c.red() > c.blue() + 60 ? 1 : 0;
                green += c.green() > c.red() + 40 && c.green() > c.blue() + 40 ? 1 : 0;
                blue += c.blue() > c.red() + 60 && c.blue() > c.green() + 20 ? 1 : 0;
            }
        }
        return std::array<int, 3> {red, green, blue};
    };
    const struct
    {
        // Labels a failure message; the loop compares colours, not names.
        const char *kind;
        // The numbers are indexes into the array marks() returns, so both must keep the order red,
        // green, blue.
        int colour; // 0 red, 1 green, 2 blue, -1 none
    } expected[] = {{"登陆系统", 1}, {"退出系统", 0}, {"修改系统信息", 2}, {"7", -1}};
    for (int row = 0; row < 4; ++row) {
        const std::array<int, 3> found = marks(row);
        for (int colour = 0; colour < 3; ++colour) {
            // The expected colour needs at least 7 pixels and the others may have at most 2, which
            // leaves room for blended edges. With -1 no index matches, so all three counts must
            // stay low.
            if (colour == expected[row].colour)
                EXPECT_GT(found[colour], 6) << expected[row].kind;
            else
                EXPECT_LT(found[colour], 3) << expected[row].kind << " colour " << colour;
        }
    }
    EXPECT_EQ(cell(0, column), QStringLiteral("登陆系统")) << "the name stays beside the mark";
}

TEST_F(LogViewerTest, ListsTheLogNewestFirstWithTheKindsNamed)
{
    open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("系统日志"));
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(cell(0, 0), QStringLiteral("修改系统信息"));
    EXPECT_EQ(cell(1, 0), QStringLiteral("退出系统"));
    EXPECT_EQ(cell(2, 0), QStringLiteral("登陆系统"));
    EXPECT_EQ(cell(0, 2), QStringLiteral("店长"));
    EXPECT_EQ(cell(0, 3), QStringLiteral("用户进行了权限维护操作"));
    // Matches "9:30" and "09:30" alike, so the hour's padding does not matter.
    EXPECT_TRUE(cell(0, 1).contains(QStringLiteral("9:30")));
}

TEST_F(LogViewerTest, ClearAsksFirstThenEmptiesTheListUntilTheNextAction)
{
    open();
    boxes.script({MessageButton::Cancel});
    form->btnClear->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().buttons, platform::OkCancel);
    EXPECT_EQ(boxes.last().text, QStringLiteral("确定要清空所有日志信息？"));
    EXPECT_EQ(sent("delete from T_L_LOG"), 0);
    EXPECT_EQ(rows(), 3);

    boxes.clear();
    boxes.script({MessageButton::Ok});
    form->btnClear->click();
    EXPECT_EQ(sent("delete from T_L_LOG"), 1);
    // One select came from opening the form and one follows the delete, so the empty list below is
    // the result of a fresh query.
    EXPECT_EQ(sent(LogSelect), 2);
    EXPECT_EQ(rows(), 0);
    // The cancelled question was dropped by boxes.clear(), so these two are the confirmed question
    // and the success notice.
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.last().kind, MessageKind::Information);
    EXPECT_EQ(boxes.last().text, QStringLiteral("日志清除成功！"));
}

TEST_F(LogViewerTest, FailedClearKeepsTheListAndReportsNothingMore)
{
    // The delete itself fails, so the form is expected to skip both the reload and the success
    // notice.
    sql.on(QStringLiteral("delete from T_L_LOG")).error(QStringLiteral("拒绝了 DELETE 权限"));
    open();
    boxes.script({MessageButton::Ok});
    form->btnClear->click();
    EXPECT_EQ(boxes.count(), 1); // the question only
    EXPECT_EQ(sent(LogSelect), 1);
    EXPECT_EQ(rows(), 3);
    // The log file is GBK, so it is decoded first. The search is case-sensitive: the capitals come
    // from the scripted error, not from the lower-case statement.
    EXPECT_TRUE(platform::FromGbk(dir.readFile(QStringLiteral("ErrorLog.txt"))).contains(QStringLiteral("DELETE")));
}

TEST_F(LogViewerTest, ExportProposesTheCaptionAndWritesTheShownTexts)
{
    open();
    const QString file = dir.path() + QStringLiteral("/log.txt");
    QString proposed;
    // Queued before the click, because the save dialog blocks inside it.
    RunOnNextModal([&](QWidget *dialog) {
        auto *save = qobject_cast<QFileDialog *>(dialog);
        ASSERT_NE(save, nullptr);
        proposed = save->selectedFiles().value(0);
        save->selectFile(file);
        // accept() is protected in QFileDialog but public in QDialog. The call through the base is
        // virtual and still runs the file dialog's own version.
        static_cast<QDialog *>(save)->accept();
    });
    form->btnEXPORT->click();
    EXPECT_TRUE(proposed.endsWith(QStringLiteral("系统日志"))) << proposed.toStdString();
    // The export is read as UTF-8, unlike the error log, which is GBK.
    const QString text = QString::fromUtf8(dir.readFile(QStringLiteral("log.txt")));
    EXPECT_TRUE(text.contains(QStringLiteral("日志类型"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("修改系统信息")));
    EXPECT_TRUE(text.contains(QStringLiteral("用户进行了权限维护操作")));
}

// With TESMAR_SCREENSHOT set (run under xvfb-run with QT_QPA_PLATFORM=xcb): the list with
// each kind's mark, saved there as a picture.
TEST_F(LogViewerTest, Screenshot)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    open();
    // Runs the event loop for a moment so that pending layout and painting finish before the grab.
    QTest::qWait(150);
    // save() takes the picture format from the file's suffix and returns false if it is unknown or
    // the file cannot be written.
    EXPECT_TRUE(form->grab().save(target));
}
