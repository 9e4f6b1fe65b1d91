#pragma once

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

namespace platform {

// One cell of a worksheet as the workbook stores it. Dates and times keep their
// serial number as an automation date (days since 1899-12-30, the time of day as
// the fraction), whatever date system the file uses.
struct WorkbookCell
{
    enum class Kind : quint8 { Empty, Number, Text, Boolean, Date, DateTime, Time, Error };

    Kind kind = Kind::Empty;
    double number = 0; // Number, Boolean (0 or 1), Date, DateTime, Time
    QString text; // Text, Error ("#N/A" ...)

    bool isEmpty() const { return kind == Kind::Empty; }
    bool isDate() const { return kind == Kind::Date || kind == Kind::DateTime || kind == Kind::Time; }
    QDateTime dateTime() const; // the local date-time of a date cell; invalid otherwise

    // The cell as one text, in the forms SQL reads: empty for an empty cell; numbers
    // in their shortest decimal form with "." (up to 15 significant digits, as the
    // spreadsheet shows them); dates as yyyy-MM-dd, date-times as yyyy-MM-dd HH:mm:ss,
    // times as HH:mm:ss; Booleans TRUE or FALSE; errors and texts as they stand.
    QString toText() const;
};

// Automation dates and local date-times. Split gives false (and Convert an invalid
// date-time) for a serial whose day, taken to the millisecond, falls outside the years 100 to 9999.
bool SplitAutomationDate(double serial, QDate *date, QTime *time);
QDateTime AutomationDateToDateTime(double serial);
double DateTimeToAutomationDate(const QDateTime &dateTime);

// The sheet a workbook reader reads: the cells that hold a value, addressed from
// (1, 1) as the spreadsheet numbers rows and columns.
class WorkbookSheet
{
public:
    QString name;

    // The last row and the last column that hold a value (0 for an empty sheet).
    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return m_columns; }

    // An empty cell outside the filled range.
    const WorkbookCell &cell(int row, int column) const;
    QString text(int row, int column) const { return cell(row, column).toText(); }

    // Readers add cells; an empty cell is not kept. Within a row, cells are best
    // added from left to right (any order works).
    void setCell(int row, int column, WorkbookCell cell);
    void clear();

    static constexpr int MaxRows = 1048576;
    static constexpr int MaxColumns = 16384;

private:
    struct Entry
    {
        int column;
        WorkbookCell cell;
    };
    std::vector<std::vector<Entry>> m_rows;
    int m_columns = 0;
};

// The readers of .xlsx and .xls files behind one interface: they read the sheet the
// workbook shows first when opened. A file that cannot be read, or that is damaged,
// is refused with a text for the user in errorString(); nothing is half read.
class WorkbookReader
{
public:
    virtual ~WorkbookReader() = default;

    virtual bool read(const QString &fileName, WorkbookSheet *sheet) = 0;
    QString errorString() const { return m_error; }

protected:
    bool fail(const QString &text);
    QString m_error;
};

// The reader for a file by its first bytes (a ZIP archive is read as .xlsx, a
// compound document as .xls), so a file with the wrong extension still opens.
// Null with *error set when the file cannot be opened or is neither.
std::unique_ptr<WorkbookReader> WorkbookReaderFor(const QString &fileName, QString *error);

// WorkbookReaderFor + read in one call.
bool ReadWorkbook(const QString &fileName, WorkbookSheet *sheet, QString *error);

} // namespace platform
