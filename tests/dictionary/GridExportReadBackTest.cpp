// The grid's exports, written through the save dialog's seven filter lines and read back
// by independent readers (openpyxl, xlrd, Python's csv, XML and HTML readers): each file
// holds the rows as the grid holds them.
#include "controls/GridModel.h"
#include "controls/GridView.h"
#include "dictionary/GridExport.h"
#include "dictionary/GridViewExport.h"
#include "dictionary/F_Wait.h"
#include "platform/MemDataSet.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/PythonReader.h"
#include "tests/support/TempProgramDir.h"

#include <QDialog>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using platform::FieldType;
using platform::Value;

namespace {
namespace readback {

enum Column { Label, Text, Number, Day, TimeOfDay };

struct Way
{
    const char *name;
    int filterLine;
    const char *typed; // the name typed into the save dialog
    const char *written; // the file the export writes
    const char *reader; // the reader's kind (GridFileDumpScript)
};

const Way kWays[] = {
    {"xlsx, the grid's own", 1, "grid.xlsx", "grid.xlsx", "xlsx"},
    {"xlsx, formatted", 2, "formatted.xlsx", "formatted.xlsx", "xlsx"},
    {"xlsx, sheet by sheet", 3, "sheets.xlsx", "sheets.xlsx", "xlsx"},
    {"xls", 4, "old.xls", "old.xls", "xls"},
    {"txt", 5, "plain.txt", "plain.txt", "txt"},
    {"xml", 6, "data.xml", "data.xml", "xml"},
    {"htm", 7, "page.htm", "page.html", "htm"},
};

constexpr double kMax = std::numeric_limits<double>::max();

// One row per behaviour: its label, then the text, number, date and time it holds.
struct Row
{
    const char *label;
    QString text;
    Value number;
    Value day;
    Value timeOfDay;
};

QList<Row> rows()
{
    const Value none = Value::null();
    return {
        {"day1", QString(), none, Value(QDate(1900, 1, 1)), none},
        {"day59", QString(), none, Value(QDate(1900, 2, 28)), none},
        {"day61", QString(), none, Value(QDate(1900, 3, 1)), none},
        {"time", QString(), none, none, Value(QTime(13, 45, 30))},
        {"controls",
            QStringLiteral("a\x01"
                           "b\x1f"
                           "c\tz"),
            none, none, none},
        {"nul", QString::fromUtf16(u"a\0b", 3), none, none, none},
        {"escape", QStringLiteral("_x0041_ _x005F_ _x00_"), none, none, none},
        {"cr", QStringLiteral("a\rb\r\nc"), none, none, none},
        {"max", QString(), Value(kMax), none, none},
        {"lowest", QString(), Value(-kMax), none, none},
        {"sum", QString(), Value(0.1 + 0.2), none, none},
        {"digits", QString(), Value(123456789.12345678), none, none},
        {"tiny", QString(), Value(std::numeric_limits<double>::denorm_min()), none, none},
        {"bom", QStringLiteral("\uFEFF会员"), none, none, none},
    };
}

// A grid over a data set of those rows, as a list form shows it.
class Grid
{
public:
    Grid()
    {
        m_ds.setFields({{QStringLiteral("LABEL"), FieldType::String}, {QStringLiteral("TEXT"), FieldType::WideString},
            {QStringLiteral("NUM"), FieldType::Float}, {QStringLiteral("DAY"), FieldType::Date},
            {QStringLiteral("TOD"), FieldType::Time}});
        for (const Row &r : rows()) {
            m_ds.appendLoaded({Value(QString::fromUtf8(r.label)), r.text.isNull() ? Value::null() : Value(r.text),
                r.number, r.day, r.timeOfDay});
        }
        m_ds.open();
        m_view.setDataSet(&m_ds);
        const char *captions[] = {"说明", "文本", "数值", "日期", "时间"};
        for (int c = 0; c < m_ds.fieldCount(); ++c) {
            controls::GridColumn column;
            column.fieldName = m_ds.fields()[c].name;
            column.caption = QString::fromUtf8(captions[c]);
            m_view.addColumn(column);
        }
    }
    controls::GridView &view() { return m_view; }

private:
    platform::MemDataSet m_ds;
    controls::GridView m_view;
};

// What a reader made of one file: the rows by their label, each cell and its number format.
struct ReadBack
{
    QHash<QString, QJsonArray> cells;
    QHash<QString, QJsonArray> formats;
    QString error;

    QJsonValue cell(const char *label, Column c) const { return cells.value(QString::fromUtf8(label)).at(c); }
    QString format(const char *label, Column c) const
    {
        return formats.value(QString::fromUtf8(label)).at(c).toString();
    }
};

ReadBack readBack(const QString &file, const char *reader)
{
    ReadBack out;
    const QJsonDocument doc = RunPythonJson(GridFileDumpScript(), {file, QString::fromUtf8(reader)}, &out.error);
    const QJsonArray rows = doc.object()[QStringLiteral("rows")].toArray();
    const QJsonArray formats = doc.object()[QStringLiteral("formats")].toArray();
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QString label = rows[r].toArray().at(Label).toString().mid(2);
        out.cells.insert(label, rows[r].toArray());
        out.formats.insert(label, formats.at(r).toArray());
    }
    return out;
}

// Each cell as the reader read it (see GridFileDumpScript), shown whole on a failure.
std::string shown(const QJsonValue &v)
{
    return v.isNull() ? std::string("<null>") : v.toString().toStdString();
}

bool isWorkbook(const Way &way)
{
    return QByteArray(way.reader).startsWith("xls");
}

class GridExportReadBackTest : public ::testing::Test
{
protected:
    void TearDown() override { CloseWaitForm(); }
    // Exports the grid through the save dialog with the way's filter line; the file read back.
    ReadBack exported(const Way &way)
    {
        const QString file = m_home.filePath(QString::fromUtf8(way.typed));
        RunOnNextModal([&way, file](QWidget *dialog) {
            auto *save = qobject_cast<QFileDialog *>(dialog);
            ASSERT_NE(save, nullptr);
            save->selectNameFilter(ExportFilterLines()[way.filterLine - 1]);
            save->selectFile(file);
            static_cast<QDialog *>(save)->accept();
        });
        m_boxes.clear();
        const GridViewExport view(&m_grid.view());
        ExportGrid(view, QStringLiteral("会员"));
        EXPECT_EQ(m_boxes.count(), 1);
        if (m_boxes.count() == 1) {
            EXPECT_EQ(m_boxes.last().text, QStringLiteral("恭喜，资料导出成功！"));
        }
        ReadBack read = readBack(m_home.filePath(QString::fromUtf8(way.written)), way.reader);
        EXPECT_TRUE(read.error.isEmpty()) << read.error.toStdString();
        return read;
    }

    TempProgramDir m_home;
    MessageRecorder m_boxes;
    Grid m_grid;
};

} // namespace readback
} // namespace

using namespace readback;

// 1900-01-01 is day 1 of the 1900 date system, which counts a 29 February 1900: the days
// before it come out as typed in the workbooks, and a time of day keeps a time format.
TEST_F(GridExportReadBackTest, WorkbooksHoldEarly1900DatesAndTimesAsTheGridHoldsThem)
{
    struct Case
    {
        const char *label;
        Column column;
        const char *workbook; // as openpyxl reads it
        const char *xls; // as xlrd reads it
    };
    const Case cases[] = {
        {"day1", Day, "d:1900-01-01T00:00:00", "d:1900-01-01T00:00:00"},
        {"day59", Day, "d:1900-02-28T00:00:00", "d:1900-02-28T00:00:00"},
        {"day61", Day, "d:1900-03-01T00:00:00", "d:1900-03-01T00:00:00"},
        {"time", TimeOfDay, "t:13:45:30", "d:1899-12-31T13:45:30"},
    };
    for (const Way &way : kWays) {
        if (!isWorkbook(way))
            continue;
        SCOPED_TRACE(way.name);
        const ReadBack read = exported(way);
        for (const Case &c : cases) {
            const char *expected = QByteArray(way.reader) == "xls" ? c.xls : c.workbook;
            EXPECT_EQ(shown(read.cell(c.label, c.column)), expected) << c.label;
        }
        const QString timeFormat = read.format("time", TimeOfDay);
        EXPECT_TRUE(timeFormat.contains(QLatin1Char('h')) && !timeFormat.contains(QLatin1Char('y')))
            << "a time of day shows as a time: " << timeFormat.toStdString();
    }
}

// Texts come back character for character: controls, NUL, texts that read like the
// workbook's own escapes, carriage returns and a leading U+FEFF.
TEST_F(GridExportReadBackTest, TextsReadBackAsTyped)
{
    struct Case
    {
        const char *label;
        QStringList readers; // the readers that must give the text back whole
    };
    const QStringList workbooks {QStringLiteral("xlsx"), QStringLiteral("xls")};
    const Case cases[] = {
        {"controls", workbooks},
        {"nul", workbooks},
        {"escape", workbooks + QStringList {QStringLiteral("txt"), QStringLiteral("xml"), QStringLiteral("htm")}},
        {"cr", workbooks + QStringList {QStringLiteral("xml")}},
        {"bom", workbooks + QStringList {QStringLiteral("txt"), QStringLiteral("xml"), QStringLiteral("htm")}},
    };
    QHash<QString, QString> typed;
    for (const Row &r : rows())
        typed.insert(QString::fromUtf8(r.label), r.text);
    for (const Way &way : kWays) {
        SCOPED_TRACE(way.name);
        const ReadBack read = exported(way);
        for (const Case &c : cases) {
            if (!c.readers.contains(QString::fromUtf8(way.reader)))
                continue;
            const QString expected = QStringLiteral("s:") + typed.value(QString::fromUtf8(c.label));
            EXPECT_EQ(shown(read.cell(c.label, Text)), expected.toStdString()) << c.label;
        }
    }
}

// Every number reads back as a number equal to the grid's to 15 significant digits, the
// largest doubles included (never a figure past the largest double, read as infinity).
TEST_F(GridExportReadBackTest, NumbersReadBackEqualToFifteenDigits)
{
    QHash<QString, double> typed;
    for (const Row &r : rows()) {
        if (r.number.hasValue())
            typed.insert(QString::fromUtf8(r.label), r.number.toDouble());
    }
    for (const Way &way : kWays) {
        if (!isWorkbook(way))
            continue;
        SCOPED_TRACE(way.name);
        const ReadBack read = exported(way);
        for (auto it = typed.cbegin(); it != typed.cend(); ++it) {
            const QString cell = read.cell(it.key().toUtf8().constData(), Number).toString();
            ASSERT_TRUE(cell.startsWith(QLatin1String("n:"))) << it.key().toStdString() << ": " << cell.toStdString();
            bool ok = false;
            const double back = cell.mid(2).toDouble(&ok);
            EXPECT_TRUE(ok && std::isfinite(back)) << it.key().toStdString() << ": " << cell.toStdString();
            EXPECT_LE(std::fabs(back - it.value()), std::fabs(it.value()) * 1e-15)
                << it.key().toStdString() << ": " << cell.toStdString();
        }
    }
}

// A display format over the largest doubles shows their figure in the grid and in the
// .txt and .html exports: the 15 digits with zeros after them, never "inf.00".
TEST_F(GridExportReadBackTest, FormattedLargestDoublesShowTheirFigure)
{
    controls::GridView &view = m_grid.view();
    controls::GridColumn number = view.column(Number);
    number.editor = controls::EditorKind::Number; // as a list form sets up a float field
    number.displayFormat = QStringLiteral("#,##0.00");
    view.setColumn(Number, number);
    QString grouped = QStringLiteral("179769313486232") + QString(294, QLatin1Char('0'));
    for (qsizetype at = grouped.size() - 3; at > 0; at -= 3)
        grouped.insert(at, QLatin1Char(','));
    const QString expected[] = {grouped + QStringLiteral(".00"), QLatin1Char('-') + grouped + QStringLiteral(".00")};
    const char *labels[] = {"max", "lowest"};
    for (int i = 0; i < 2; ++i) {
        int row = 0;
        while (row < int(rows().size()) && QByteArray(rows()[row].label) != labels[i])
            ++row;
        EXPECT_EQ(
            view.model()->data(view.model()->index(row, Number)).toString().toStdString(), expected[i].toStdString());
    }
    for (const Way &way : kWays) {
        if (QByteArray(way.reader) != "txt" && QByteArray(way.reader) != "htm")
            continue;
        SCOPED_TRACE(way.name);
        const ReadBack read = exported(way);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(shown(read.cell(labels[i], Number)), "s:" + expected[i].toStdString()) << labels[i];
    }
}
