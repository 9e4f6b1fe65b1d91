/*
 * Exports rows to .xlsx through libxlsxwriter in three layouts: the grid with its group rows, a
 * bordered table of the data rows, and a workbook split over several sheets. Each writer opens a
 * workbook at a temporary path, writes captions and then rows from top to bottom, closes the book
 * and commits the target. The order matters, because the constant-memory mode cannot go back to an
 * earlier row. Texts pass through the escaping helpers and typed values through one cell writer.
 * An early return closes the book without committing.
 */
#include "foundation/ExportWriters.h"

#include "foundation/XlsxLibrary.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using platform::Value;

namespace {

// The format's limit for one sheet, caption row included.
constexpr qint64 kSheetRows = 1048576;
const char *const kSongTi = "宋体";

// One workbook in constant-memory mode: rows go straight to temporary files, so memory
// stays flat however many rows are written. Closing writes the file.
class XlsxBook
{
public:
    // An empty path or an unavailable library leaves the book null; OpenBook::error() reports
    // that.
    explicit XlsxBook(const QString &path)
    {
        if (path.isEmpty())
            return;
        lxw_workbook_options options {};
        options.constant_memory = LXW_TRUE;
        // Lets the parts of the file grow beyond the 4 GB limit of plain zip.
        options.use_zip64 = LXW_TRUE;
        if (const XlsxLibrary *x = Xlsx())
            m_book = x->workbook_new_opt(QFile::encodeName(path).constData(), &options);
    }
    // Frees a book given up on an early return. After close() the pointer is null, so the book is
    // not closed twice.
    ~XlsxBook()
    {
        if (m_book)
            XlsxCalls().workbook_close(m_book);
    }
    // Two copies would close the same workbook twice.
    XlsxBook(const XlsxBook &) = delete;
    XlsxBook &operator=(const XlsxBook &) = delete;

    lxw_workbook *get() const { return m_book; }
    lxw_worksheet *addSheet(const QString &name)
    {
        // A null name lets the library choose its default sheet name.
        return XlsxCalls().workbook_add_worksheet(m_book, name.isEmpty() ? nullptr : name.toUtf8().constData());
    }
    lxw_format *format() { return XlsxCalls().workbook_add_format(m_book); }
    lxw_error close()
    {
        const lxw_error e = XlsxCalls().workbook_close(m_book);
        // workbook_close frees the workbook even when it reports an error, so the pointer must be
        // dropped in both cases.
        m_book = nullptr;
        return e;
    }

private:
    lxw_workbook *m_book = nullptr;
};

bool isHex(QChar ch)
{
    return (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || (ch >= QLatin1Char('a') && ch <= QLatin1Char('f'))
        || (ch >= QLatin1Char('A') && ch <= QLatin1Char('F'));
}

// "_xHHHH_" at the position: the workbook's escape of one character.
bool looksLikeEscape(const QString &text, qsizetype at)
{
    // The length test comes first and keeps the accesses up to at + 6 inside the text.
    if (at + 7 > text.size() || text[at] != QLatin1Char('_') || text[at + 1] != QLatin1Char('x')
        || text[at + 6] != QLatin1Char('_'))
        return false;
    for (qsizetype i = at + 2; i < at + 6; ++i) {
        if (!isHex(text[i]))
            return false;
    }
    return true;
}

QString escapeOf(char16_t unit)
{
    // Pads to four digits: 0 gives "_x0000_" and 0xFFFE gives "_xFFFE_".
    return QStringLiteral("_x%1_").arg(QString::number(unit, 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

// A text as the workbook's XML carries it, each character escaped once: libxlsxwriter writes
// the controls from U+0001 on as "_xHHHH_" itself, so only NUL (a C text cannot hold it) and
// the two non-characters get theirs here; a text that itself reads like an escape has its
// underscore written "_x005F_", so that it reads back as typed. Lone surrogates cannot be
// written and are left out. At most a cell's worth of characters is written.
QByteArray cellText(const QString &text)
{
    // Texts without such characters take the short way. They hold no surrogates, so cutting them
    // at the limit cannot split a pair.
    const bool plain = std::none_of(text.cbegin(), text.cend(), [](QChar ch) {
        return ch == QLatin1Char('_') || ch.unicode() == 0 || ch.isSurrogate() || ch.unicode() >= 0xFFFE;
    });
    if (plain)
        return (text.size() > kWorksheetCellTextMax ? text.left(kWorksheetCellTextMax) : text).toUtf8();
    QString out;
    out.reserve(std::min(text.size(), kWorksheetCellTextMax) + 16);
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar ch = text[at];
        const bool pair = ch.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate();
        if (ch.isSurrogate() && !pair)
            continue;
        const bool escaped = ch.unicode() == 0 || ch.unicode() >= 0xFFFE;
        const bool underscore = ch == QLatin1Char('_') && looksLikeEscape(text, at);
        // The limit counts units as written: 7 for an escape, 2 for a pair, 1 otherwise. Testing
        // before appending keeps an escape or a pair from being cut in half.
        if (out.size() + (escaped || underscore ? 7 : pair ? 2 : 1) > kWorksheetCellTextMax)
            break;
        if (escaped)
            out += escapeOf(ch.unicode());
        else if (underscore)
            out += QLatin1String("_x005F_");
        else if (pair)
            out += text.mid(at++, 2);
        else
            out += ch;
    }
    return out.toUtf8();
}

// A text given as UTF-8, as cellText writes it: as it is where nothing in it is escaped
// and it fits into a cell (the common case), else through its QString. No character
// takes more UTF-16 units than UTF-8 bytes, so a text of at most a cell's worth of bytes
// fits; EF BF BE / EF BF BF are the two non-characters.
const char *cellText(QByteArrayView utf8, QByteArray &buffer)
{
    // The returned pointer refers to buffer and holds until buffer is changed, so it must be used
    // before the next call with the same one.
    const char *begin = utf8.data();
    const char *end = begin + utf8.size();
    const auto found
        = [&](char c, const char *from) { return static_cast<const char *>(std::memchr(from, c, size_t(end - from))); };
    // Comparing bytes with a limit in characters errs on the long side: a CJK text may exceed it
    // in bytes and still fit. The slower way below then counts exactly.
    bool plain = utf8.size() <= kWorksheetCellTextMax && !found('\0', begin);
    for (const char *u = found('_', begin); plain && u; u = found('_', u + 1)) {
        // "_xHHHH_": the escape's characters are ASCII, one byte each
        plain = !(end - u >= 7 && u[1] == 'x' && u[6] == '_'
            && std::all_of(u + 2, u + 6, [](char h) { return isHex(QLatin1Char(h)); }));
    }
    // Searching for the lead byte alone is cheap; the two bytes after it decide whether it is a
    // non-character.
    for (const char *e = found('\xEF', begin); plain && e; e = found('\xEF', e + 1))
        plain = !(end - e >= 3 && uchar(e[1]) == 0xBF && uchar(e[2]) >= 0xBE);
    if (plain) {
        // resize(0) keeps the allocated memory, so a buffer reused over many cells seldom
        // allocates. The copy also supplies the closing NUL that the C interface needs and a view
        // does not promise.
        buffer.resize(0);
        buffer.append(utf8);
        return buffer.constData();
    }
    buffer = cellText(ExportUtf8String(utf8));
    return buffer.constData();
}

// libxlsxwriter prints a number with "%.16G", which rounds the largest doubles up past the
// largest double: read back, such a figure is infinity. Those few are written as the nearest
// double below whose sixteen digits still read back as a number (one part in 10^15 away).
double writableNumber(double value)
{
    constexpr double kSafe = 1.79769313486231e308;
    // The negated comparison also holds for NaN, so NaN, infinities and ordinary numbers are
    // returned unchanged.
    if (!(std::fabs(value) > kSafe) || !std::isfinite(value))
        return value;
    char text[40];
    // The largest double prints as 1.797693134862316E+308, which reads back as infinity. Each step
    // moves to the next double towards zero, for negative values too, until the printed figure
    // reads back finite.
    for (int step = 0; step < 16; ++step) {
        std::snprintf(text, sizeof text, "%.16G", value);
        if (std::isfinite(std::strtod(text, nullptr)))
            break;
        value = std::nextafter(value, 0.0);
    }
    return value;
}

lxw_error writeNumber(lxw_worksheet *sheet, lxw_row_t r, lxw_col_t c, double value, lxw_format *format)
{
    return XlsxCalls().worksheet_write_number(sheet, r, c, writableNumber(value), format);
}

// Writes one cell by the column's kind: typed numbers, booleans and date serials, the
// rest as text; a null writes only the format (a bordered blank) when there is one.
lxw_error writeTypedCell(
    lxw_worksheet *sheet, lxw_row_t r, lxw_col_t c, const ExportColumn &column, const Value &value, lxw_format *format)
{
    // Without a format a null writes nothing and the cell stays empty.
    if (!value.hasValue())
        return format ? XlsxCalls().worksheet_write_blank(sheet, r, c, format) : LXW_NO_ERROR;
    // Text in a column of another kind is kept as text; converting it could lose what was stored.
    if (value.kind() == Value::Kind::Text && column.kind != ExportKind::Text)
        return XlsxCalls().worksheet_write_string(sheet, r, c, cellText(value.toString()).constData(), format);
    switch (column.kind) {
    case ExportKind::Integer:
    case ExportKind::Float:
        return writeNumber(sheet, r, c, value.toDouble(), format);
    case ExportKind::Boolean:
        return XlsxCalls().worksheet_write_boolean(sheet, r, c, value.toBool() ? 1 : 0, format);
    case ExportKind::Date:
    case ExportKind::Time:
    case ExportKind::DateTime:
        return writeNumber(sheet, r, c, SpreadsheetSerial(value), format);
    case ExportKind::Blob:
        // Binary content is not exported; a fixed text stands in its place.
        return XlsxCalls().worksheet_write_string(sheet, r, c, "二进制数据", format);
    case ExportKind::Text:
        break;
    }
    return XlsxCalls().worksheet_write_string(sheet, r, c, cellText(value.toString()).constData(), format);
}

// The shown width of a text in character cells: CJK and other wide characters take two.
int textCells(const QString &text)
{
    int cells = 0;
    // "名称A" counts 2 + 2 + 1 = 5.
    for (QChar ch : text)
        cells += ch.unicode() >= 0x2E80 ? 2 : 1;
    return cells;
}

// The same for a text given as UTF-8.
int textCells(QByteArrayView utf8)
{
    int cells = 0;
    const auto *p = reinterpret_cast<const uchar *>(utf8.data());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        // Continuation bytes (0x80 to 0xBF) match none of the branches and add nothing, so each
        // character counts once, at its lead byte.
        const uchar b = p[i];
        if (b < 0x80 || (b >= 0xC0 && b < 0xE0)) {
            cells += 1; // up to U+07FF
        } else if (b >= 0xF0) {
            // Keeps the result equal to the QString version, which sees two surrogates at 2 each.
            cells += 4; // two UTF-16 units, each counted wide
        } else if (b >= 0xE0 && i + 2 < utf8.size()) {
            // E5 90 8D gives U+540D, which counts 2. The length test above keeps a sequence cut
            // off at the end from being read past it.
            const char32_t c = char32_t(b & 0x0F) << 12 | char32_t(p[i + 1] & 0x3F) << 6 | char32_t(p[i + 2] & 0x3F);
            cells += c >= 0x2E80 ? 2 : 1;
        }
    }
    return cells;
}

double widthFromCells(int cells)
{
    // Two cells of margin, within 6 and 100: 3 gives 6, 10 gives 12, 200 gives 100.
    return std::clamp(cells + 2, 6, 100);
}

// Closing is what writes the workbook, so it comes before the commit; when it fails, the target is
// not committed.
ExportOutcome finish(XlsxBook &book, ExportTarget &target)
{
    const lxw_error e = book.close();
    if (e != LXW_NO_ERROR)
        return exportFailure(QString::fromUtf8(XlsxCalls().lxw_strerror(e)));
    if (!target.commit())
        return exportFailure(target.error());
    ExportOutcome o;
    o.ok = true;
    return o;
}

// The member order matters. The target is built first because the book takes its temporary path
// from it, and the book is destroyed first, so an abandoned workbook is closed while the target
// still exists.
struct OpenBook
{
    ExportTarget target;
    XlsxBook book;
    explicit OpenBook(const QString &path)
        : target(path)
        , book(target.isValid() ? target.tempPath() : QString())
    { }
    // An empty text means the book is ready. The target's own error comes first, since an invalid
    // target also leaves the book null.
    QString error() const
    {
        if (!target.isValid())
            return target.error();
        return book.get() ? QString() : QStringLiteral("无法建立工作簿");
    }
};

} // namespace

ExportOutcome WriteGridXlsx(const ExportSource &source, const QString &path)
{
    const VisibleColumns visible = VisibleExportColumns(source);
    // One row is added for the captions.
    if (source.rowCount() + 1 > kSheetRows)
        return exportFailure(QStringLiteral("行数超过工作表的上限 %1 行").arg(kSheetRows));
    OpenBook open(path);
    if (!open.error().isEmpty())
        return exportFailure(open.error());
    XlsxBook &book = open.book;
    lxw_worksheet *sheet = book.addSheet(QString());
    lxw_format *header = book.format();
    XlsxCalls().format_set_bold(header);
    lxw_format *group = book.format();
    XlsxCalls().format_set_bold(group);
    XlsxCalls().format_set_bg_color(group, 0xE8E8E8);
    std::vector<lxw_format *> formats;
    for (int c = 0; c < visible.columns.size(); ++c) {
        const ExportColumn &column = visible.columns[c];
        const QString numberFormat = SpreadsheetNumberFormat(column);
        // A column without a number format keeps a null format, so its nulls write no cell at all.
        lxw_format *f = nullptr;
        if (!numberFormat.isEmpty()) {
            f = book.format();
            XlsxCalls().format_set_num_format(f, numberFormat.toUtf8().constData());
        }
        formats.push_back(f);
        // Grid pixels become characters at 7 pixels each, with a minimum of one: 70 gives 10.
        XlsxCalls().worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::max(1.0, column.width / 7.0), nullptr);
        XlsxCalls().worksheet_write_string(sheet, 0, lxw_col_t(c), cellText(column.caption).constData(), header);
    }
    ExportRow row;
    // Asks for texts as UTF-8, which spares a conversion to QString and back for each cell.
    // ExportUtf8Text returns null for a value that has to be taken from row.values.
    row.utf8Texts = true;
    QByteArray buffer;
    lxw_row_t r = 1;
    for (qint64 i = 0; i < source.rowCount(); ++i, ++r) {
        ReadExportRow(source, i, row);
        if (row.kind == ExportRowKind::Group) {
            // A group row fills a sheet row of its own, with four blanks of indent per level, so r
            // moves on together with i.
            const QString text = QString(row.level * 4, QLatin1Char(' ')) + row.text;
            XlsxCalls().worksheet_write_string(sheet, r, 0, cellText(text).constData(), group);
            continue;
        }
        for (int c = 0; c < visible.columns.size(); ++c) {
            const size_t at = size_t(visible.index[size_t(c)]);
            const QByteArrayView *utf8 = ExportUtf8Text(row, at);
            const lxw_error e = utf8
                ? XlsxCalls().worksheet_write_string(
                    sheet, r, lxw_col_t(c), cellText(*utf8, buffer), formats[size_t(c)])
                : writeTypedCell(sheet, r, lxw_col_t(c), visible.columns[c], row.values[at], formats[size_t(c)]);
            // The first failing cell ends the export; the return closes the book and commits
            // nothing.
            if (e != LXW_NO_ERROR)
                return exportFailure(QString::fromUtf8(XlsxCalls().lxw_strerror(e)));
        }
    }
    return finish(book, open.target);
}

// Unlike WriteGridXlsx it leaves out group rows, puts a border on each cell and derives the column
// widths from the contents.
ExportOutcome WriteFormattedXlsx(const ExportSource &source, const QString &path)
{
    const VisibleColumns visible = VisibleExportColumns(source);
    if (source.rowCount() + 1 > kSheetRows)
        return exportFailure(QStringLiteral("行数超过工作表的上限 %1 行").arg(kSheetRows));
    OpenBook open(path);
    if (!open.error().isEmpty())
        return exportFailure(open.error());
    XlsxBook &book = open.book;
    lxw_worksheet *sheet = book.addSheet(QString());
    // Each column gets a format of its own even without a number format, so writeTypedCell draws a
    // bordered blank for nulls.
    auto songTi = [&book](const QString &numberFormat) {
        lxw_format *f = book.format();
        XlsxCalls().format_set_font_name(f, kSongTi);
        XlsxCalls().format_set_font_size(f, 9);
        XlsxCalls().format_set_border(f, LXW_BORDER_THIN);
        if (!numberFormat.isEmpty())
            XlsxCalls().format_set_num_format(f, numberFormat.toUtf8().constData());
        return f;
    };
    lxw_format *caption = songTi(QString());
    std::vector<lxw_format *> formats;
    std::vector<int> cells;
    for (int c = 0; c < visible.columns.size(); ++c) {
        formats.push_back(songTi(SpreadsheetNumberFormat(visible.columns[c])));
        // The caption's width is the starting value, so a column does not become narrower than its
        // caption needs.
        cells.push_back(textCells(visible.columns[c].caption));
        XlsxCalls().worksheet_write_string(
            sheet, 0, lxw_col_t(c), cellText(visible.columns[c].caption).constData(), caption);
    }
    ExportRow row;
    row.utf8Texts = true;
    QByteArray buffer;
    // Counts written rows apart from i, so skipped group rows leave no gaps.
    lxw_row_t r = 1;
    for (qint64 i = 0; i < source.rowCount(); ++i) {
        ReadExportRow(source, i, row);
        if (row.kind != ExportRowKind::Data)
            continue;
        for (int c = 0; c < visible.columns.size(); ++c) {
            const ExportColumn &column = visible.columns[c];
            const size_t at = size_t(visible.index[size_t(c)]);
            if (const QByteArrayView *utf8 = ExportUtf8Text(row, at)) {
                const lxw_error e = XlsxCalls().worksheet_write_string(
                    sheet, r, lxw_col_t(c), cellText(*utf8, buffer), formats[size_t(c)]);
                if (e != LXW_NO_ERROR)
                    return exportFailure(QString::fromUtf8(XlsxCalls().lxw_strerror(e)));
                cells[size_t(c)] = std::max(cells[size_t(c)], textCells(*utf8));
                continue;
            }
            const Value &v = row.values[at];
            const lxw_error e = writeTypedCell(sheet, r, lxw_col_t(c), column, v, formats[size_t(c)]);
            if (e != LXW_NO_ERROR)
                return exportFailure(QString::fromUtf8(XlsxCalls().lxw_strerror(e)));
            // The width follows the displayed text, not the stored number: a date is measured as a
            // date and not as its serial.
            if (v.hasValue())
                cells[size_t(c)] = std::max(cells[size_t(c)], textCells(ExportDisplayText(column, v)));
        }
        ++r;
    }
    // The widths are known only after the last row. Setting them now still works because the
    // library writes the column data when the book is closed.
    for (size_t c = 0; c < cells.size(); ++c)
        XlsxCalls().worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widthFromCells(cells[c]), nullptr);
    return finish(book, open.target);
}

// Makes a name the workbook accepts and keeps the sheets apart by their number: "a/b" with 2 gives
// "ab2".
QString SheetNameFor(const QString &stem, int number)
{
    QString clean;
    for (QChar ch : stem) {
        if (!QStringLiteral("[]:*?/\\").contains(ch))
            clean += ch;
    }
    // Runs after the forbidden characters are gone, so an apostrophe that stood behind one of them
    // is removed as well.
    while (clean.startsWith(QLatin1Char('\'')))
        clean.remove(0, 1);
    const QString suffix = QString::number(number);
    // The stem is shortened, not the number. With the limit of 31, sheet 12 keeps 29 characters of
    // the stem, so long stems still give different names.
    return clean.left(LXW_SHEETNAME_MAX - suffix.size()) + suffix;
}

namespace {

// One worksheet of the sheet-by-sheet workbook: caption row, the text columns, and the
// widths fitted to the longest text once its rows are written.
struct SheetWriter
{
    // The book, columns and options are borrowed and must outlive the writer.
    XlsxBook &book;
    const QList<ExportColumn> &columns;
    const SheetExportOptions &options;
    lxw_format *bold = nullptr;
    lxw_format *text = nullptr;
    lxw_format *date = nullptr;
    lxw_format *time = nullptr;
    lxw_worksheet *sheet = nullptr;
    // The widest content so far of each column, for the current sheet.
    std::vector<int> cells;

    void fitWidths()
    {
        if (!sheet)
            return;
        // Setting a width replaces the column's format too, so text columns have to pass theirs
        // again.
        for (size_t c = 0; c < cells.size(); ++c)
            XlsxCalls().worksheet_set_column(
                sheet, lxw_col_t(c), lxw_col_t(c), widthFromCells(cells[c]), isText(int(c)) ? text : nullptr);
    }
    // The flag list may be shorter than the column list; columns beyond it are not marked as text.
    bool isText(int c) const { return c < options.textColumns.size() && options.textColumns[c]; }

    // The previous sheet's widths are fitted first, because sheet and cells are overwritten below.
    // On the first call there is no sheet yet and fitWidths does nothing.
    bool start(int number)
    {
        fitWidths();
        sheet = book.addSheet(SheetNameFor(options.sheetName, number));
        if (!sheet)
            return false;
        cells.assign(size_t(columns.size()), 0);
        for (int c = 0; c < columns.size(); ++c) {
            if (isText(c))
                XlsxCalls().worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), LXW_DEF_COL_WIDTH, text);
            XlsxCalls().worksheet_write_string(sheet, 0, lxw_col_t(c), cellText(columns[c].caption).constData(), bold);
            cells[size_t(c)] = textCells(columns[c].caption);
        }
        return true;
    }

    // Shared by the text cells; each write uses the pointer before the next one refills it.
    QByteArray buffer;

    // A text given as UTF-8: a value of kind Text, whatever the column.
    lxw_error write(lxw_row_t r, int c, QByteArrayView utf8)
    {
        if (columns[c].kind == ExportKind::Blob)
            return XlsxCalls().worksheet_write_string(sheet, r, lxw_col_t(c), "二进制数据", nullptr);
        cells[size_t(c)] = std::max(cells[size_t(c)], textCells(utf8));
        return XlsxCalls().worksheet_write_string(
            sheet, r, lxw_col_t(c), cellText(utf8, buffer), isText(c) ? text : nullptr);
    }

    lxw_error write(lxw_row_t r, int c, const Value &v)
    {
        // A null writes no cell; in a text column the column's own format still applies.
        if (!v.hasValue())
            return LXW_NO_ERROR;
        const ExportColumn &column = columns[c];
        if (column.kind == ExportKind::Blob)
            return XlsxCalls().worksheet_write_string(sheet, r, lxw_col_t(c), "二进制数据", nullptr);
        const QString shown = v.toString();
        cells[size_t(c)] = std::max(cells[size_t(c)], textCells(shown));
        // A marked column stores numbers as text too, so a long digit string is not rounded to the
        // precision of a double.
        if (isText(c) || v.kind() == Value::Kind::Text || column.kind == ExportKind::Text)
            return XlsxCalls().worksheet_write_string(
                sheet, r, lxw_col_t(c), cellText(shown).constData(), isText(c) ? text : nullptr);
        // Numbers and booleans arrive here with a null format, dates and times with the one that
        // makes their serial readable.
        return writeTypedCell(sheet, r, lxw_col_t(c), column, v, serialFormat(column.kind));
    }
    // A time of day shows as a time, not as a day of January 1900.
    lxw_format *serialFormat(ExportKind kind) const
    {
        switch (kind) {
        case ExportKind::Time:
            return time;
        case ExportKind::Date:
        case ExportKind::DateTime:
            return date;
        default:
            return nullptr;
        }
    }
};

} // namespace

// Exports all source columns, not just the visible ones, so a column number is also the index into
// row.values. A new sheet, with captions again, begins when the current one is full.
ExportOutcome WriteSheetsXlsx(const ExportSource &source, const QString &path, const SheetExportOptions &options)
{
    const QList<ExportColumn> columns = source.columns();
    // At least one row per sheet, and at most the sheet's limit less the caption row; an option of
    // 0 acts as 1.
    const qint64 maxRows = std::clamp<qint64>(options.maxRows, 1, kSheetRows - 1);
    OpenBook open(path);
    if (!open.error().isEmpty())
        return exportFailure(open.error());
    // The values follow the order in which the fields are declared, so a change to that order must
    // be repeated here.
    SheetWriter w {open.book, columns, options, nullptr, nullptr, nullptr, nullptr, nullptr, {}, {}};
    w.bold = open.book.format();
    XlsxCalls().format_set_bold(w.bold);
    w.text = open.book.format();
    XlsxCalls().format_set_num_format(w.text, "@");
    w.date = open.book.format();
    XlsxCalls().format_set_num_format(w.date, "yyyy-mm-dd");
    w.time = open.book.format();
    XlsxCalls().format_set_num_format(w.time, "hh:mm:ss");

    int sheetNo = 1;
    if (!w.start(sheetNo++))
        return exportFailure(QStringLiteral("无法建立工作表 %1").arg(SheetNameFor(options.sheetName, 1)));
    ExportRow row;
    row.utf8Texts = true;
    qint64 inSheet = 0;
    const qint64 total = source.rowCount();
    for (qint64 i = 0; i < total; ++i) {
        ReadExportRow(source, i, row);
        if (row.kind != ExportRowKind::Data)
            continue;
        // The next sheet is opened only when another data row needs it, so no empty sheet is left
        // at the end. With a maximum of 2, five data rows give sheets of 2, 2 and 1.
        if (inSheet == maxRows) {
            if (!w.start(sheetNo++))
                return exportFailure(
                    QStringLiteral("无法建立工作表 %1").arg(SheetNameFor(options.sheetName, sheetNo - 1)));
            inSheet = 0;
        }
        // Row 0 holds the captions.
        const lxw_row_t r = lxw_row_t(inSheet + 1);
        for (int c = 0; c < columns.size(); ++c) {
            const QByteArrayView *utf8 = ExportUtf8Text(row, size_t(c));
            const lxw_error e = utf8 ? w.write(r, c, *utf8) : w.write(r, c, row.values[size_t(c)]);
            if (e != LXW_NO_ERROR)
                return exportFailure(QString::fromUtf8(XlsxCalls().lxw_strerror(e)));
        }
        ++inSheet;
        // The figure counts source rows, skipped group rows included. A false answer ends the
        // export as stopped, and the target is not committed.
        if (options.progress && !options.progress(i + 1)) {
            ExportOutcome o;
            o.stopped = true;
            return o;
        }
    }
    // start() fits only the sheet before the one it opens, so the last one is fitted here.
    w.fitWidths();
    return finish(open.book, open.target);
}
