#include "platform/Workbook.h"

#include "platform/XlsReader.h"
#include "platform/XlsxReader.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

const QDate &automationEpoch()
{
    static const QDate epoch(1899, 12, 30);
    return epoch;
}

constexpr qint64 MsecsPerDay = 86400000;

} // namespace

bool SplitAutomationDate(double serial, QDate *date, QTime *time)
{
    // Beyond the years 100..9999 no spreadsheet shows a date either: from 0100-01-01 to
    // 9999-12-31, judged by the day the serial falls on once taken to the millisecond.
    constexpr qint64 FirstDay = -657434, LastDay = 2958465;
    if (!std::isfinite(serial) || serial < FirstDay - 1 || serial > LastDay + 1)
        return false;
    const qint64 msecs = qint64(std::llround(serial * double(MsecsPerDay)));
    qint64 days = msecs / MsecsPerDay;
    qint64 rest = msecs % MsecsPerDay;
    if (rest < 0) {
        --days;
        rest += MsecsPerDay;
    }
    if (days < FirstDay || days > LastDay)
        return false;
    *date = automationEpoch().addDays(days);
    *time = QTime::fromMSecsSinceStartOfDay(int(rest));
    return true;
}

QDateTime AutomationDateToDateTime(double serial)
{
    QDate date;
    QTime time;
    return SplitAutomationDate(serial, &date, &time) ? QDateTime(date, time) : QDateTime();
}

double DateTimeToAutomationDate(const QDateTime &dateTime)
{
    const qint64 days = automationEpoch().daysTo(dateTime.date());
    return double(days) + double(dateTime.time().msecsSinceStartOfDay()) / double(MsecsPerDay);
}

QDateTime WorkbookCell::dateTime() const
{
    return isDate() ? AutomationDateToDateTime(number) : QDateTime();
}

QString WorkbookCell::toText() const
{
    switch (kind) {
    case Kind::Empty:
        return {};
    case Kind::Number:
        if (std::isfinite(number) && std::fabs(number) < 1e15 && number == std::trunc(number))
            return QString::number(qint64(number));
        return QString::number(number, 'g', 15);
    case Kind::Boolean:
        return number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Kind::Date:
    case Kind::DateTime:
    case Kind::Time: {
        // Formatted from the date and the time apart: a local date-time would look up the
        // time zone for every cell.
        QDate date;
        QTime time;
        if (!SplitAutomationDate(number, &date, &time))
            return {};
        if (kind == Kind::Date)
            return date.toString(QStringLiteral("yyyy-MM-dd"));
        if (kind == Kind::Time)
            return time.toString(QStringLiteral("HH:mm:ss"));
        return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
            + time.toString(QStringLiteral("HH:mm:ss"));
    }
    case Kind::Text:
    case Kind::Error:
        return text;
    }
    return {};
}

const WorkbookCell &WorkbookSheet::cell(int row, int column) const
{
    static const WorkbookCell empty;
    if (row < 1 || row > rowCount() || column < 1)
        return empty;
    const std::vector<Entry> &cells = m_rows[size_t(row - 1)];
    const auto it
        = std::lower_bound(cells.begin(), cells.end(), column, [](const Entry &e, int c) { return e.column < c; });
    return it != cells.end() && it->column == column ? it->cell : empty;
}

void WorkbookSheet::setCell(int row, int column, WorkbookCell cell)
{
    if (cell.isEmpty() || row < 1 || row > MaxRows || column < 1 || column > MaxColumns)
        return;
    if (size_t(row) > m_rows.size())
        m_rows.resize(size_t(row));
    std::vector<Entry> &cells = m_rows[size_t(row - 1)];
    // Rows are mostly as full as the one before; room in proportion to cells read, never to addresses.
    if (cells.empty() && row > 1)
        cells.reserve(m_rows[size_t(row - 2)].size());
    if (cells.empty() || cells.back().column < column) {
        cells.push_back({column, std::move(cell)});
    } else {
        const auto it
            = std::lower_bound(cells.begin(), cells.end(), column, [](const Entry &e, int c) { return e.column < c; });
        if (it != cells.end() && it->column == column)
            it->cell = std::move(cell);
        else
            cells.insert(it, {column, std::move(cell)});
    }
    m_columns = std::max(m_columns, column);
}

void WorkbookSheet::clear()
{
    m_rows.clear();
    m_columns = 0;
    name.clear();
}

bool WorkbookReader::fail(const QString &text)
{
    m_error = text;
    return false;
}

std::unique_ptr<WorkbookReader> WorkbookReaderFor(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("EXCEL文件无法打开：%1").arg(fileName);
        return nullptr;
    }
    const QByteArray head = file.read(8);
    if (head.startsWith(QByteArrayLiteral("PK\x03\x04")))
        return std::make_unique<XlsxReader>();
    if (head == QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return std::make_unique<XlsReader>();
    *error = QStringLiteral("不是EXCEL文件，或文件已损坏：%1").arg(fileName);
    return nullptr;
}

bool ReadWorkbook(const QString &fileName, WorkbookSheet *sheet, QString *error)
{
    sheet->clear();
    std::unique_ptr<WorkbookReader> reader = WorkbookReaderFor(fileName, error);
    if (!reader)
        return false;
    if (reader->read(fileName, sheet))
        return true;
    *error = reader->errorString();
    sheet->clear();
    return false;
}

} // namespace platform
