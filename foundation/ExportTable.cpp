/*
 * Supplies rows for an export one at a time and turns their cells into display texts, spreadsheet
 * serials and formats, or text that XML accepts. ReadExportRow wraps a source's readRow, and the
 * indexes from VisibleExportColumns address the values it leaves in the row. A data set cell
 * arrives either as a value or as a view of the UTF-8 bytes the set holds, so a text need not be
 * converted on the way. One ExportRow may be reused for many reads, so leftovers of the previous
 * row have to be reset. Formatting then depends on the column's kind together with the kind of the
 * value.
 */
#include "foundation/ExportTable.h"

#include "controls/DisplayFormat.h"
#include "platform/MemDataSet.h"

#include <QStringDecoder>

#include <cmath>

using platform::Value;

ExportKind ExportKindOf(platform::FieldType type)
{
    using platform::FieldType;
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Word:
        return ExportKind::Integer;
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Bcd:
        return ExportKind::Float;
    case FieldType::Boolean:
        return ExportKind::Boolean;
    case FieldType::Date:
        return ExportKind::Date;
    case FieldType::Time:
        return ExportKind::Time;
    case FieldType::DateTime:
    case FieldType::TimeStamp:
        return ExportKind::DateTime;
    case FieldType::Blob:
        return ExportKind::Blob;
    default:
        return ExportKind::Text;
    }
}

void ExportTable::addRow(std::vector<Value> values)
{
    ExportRow row;
    row.values = std::move(values);
    m_rows.push_back(std::move(row));
}

void ExportTable::addGroup(int level, const QString &text)
{
    // A group row carries no values; ReadExportRow pads it to the column count.
    ExportRow row;
    row.kind = ExportRowKind::Group;
    row.level = level;
    row.text = text;
    m_rows.push_back(std::move(row));
}

void ExportTable::addFooter(std::vector<Value> values)
{
    ExportRow row;
    row.kind = ExportRowKind::Footer;
    row.values = std::move(values);
    m_rows.push_back(std::move(row));
}

DataSetExportSource::DataSetExportSource(const platform::MemDataSet *dataSet, const QList<ExportColumn> &columns)
    : m_ds(dataSet)
    , m_columns(columns)
{
    // Field names are resolved once here, so reading a row needs no search by name. The index -1
    // marks a field the set lacks, and readRow gives null for it.
    for (const ExportColumn &c : m_columns)
        m_fieldIndex.push_back(m_ds ? m_ds->findField(c.field) : -1);
}

qint64 DataSetExportSource::rowCount() const
{
    return m_ds && m_ds->isActive() ? m_ds->recordCount() : 0;
}

void DataSetExportSource::readRow(qint64 row, ExportRow &out) const
{
    out.kind = ExportRowKind::Data;
    out.level = 0;
    out.values.resize(m_fieldIndex.size());
    // Assigning overwrites every entry with a null view, so no view of an earlier row survives.
    // Without utf8Texts the list is empty and each cell goes through values.
    out.texts.assign(out.utf8Texts ? m_fieldIndex.size() : 0, QByteArrayView());
    for (size_t c = 0; c < m_fieldIndex.size(); ++c) {
        const int f = m_fieldIndex[c];
        // A text goes as the UTF-8 the set holds; bytes that are not UTF-8 are read as
        // valueAt reads them.
        QByteArrayView utf8;
        // A lookup column is excluded because its stored text is the key, not the text to show; it
        // takes the value path below.
        if (out.utf8Texts && f >= 0 && !m_columns[qsizetype(c)].lookup && m_ds->textAt(int(row), f, &utf8)
            && utf8.isValidUtf8()) {
            // An empty text needs a view that is not null, since a null view sends the reader to
            // values.
            out.texts[c] = utf8.isNull() ? QByteArrayView("", 0) : utf8;
            out.values[c] = Value::null();
            continue;
        }
        Value v = f >= 0 ? m_ds->valueAt(int(row), f) : Value::null();
        const auto &lookup = m_columns[qsizetype(c)].lookup;
        // The lookup is called only for a key that has a value; a null key stays null.
        out.values[c] = lookup && v.hasValue() ? lookup(v) : std::move(v);
    }
}

QString ExportUtf8String(QByteArrayView utf8)
{
    // fromUtf8 drops a leading byte order mark. The decoder flag keeps it as U+FEFF, so the text
    // equals the one the value would hold.
    if (utf8.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return decoder.decode(utf8);
    }
    return QString::fromUtf8(utf8);
}

void ReadExportRow(const ExportSource &source, qint64 row, ExportRow &out)
{
    // The source may overwrite the whole row: ExportTable::readRow assigns its stored copy, flag
    // included. The writer's choice is therefore saved and put back.
    const bool utf8Texts = out.utf8Texts;
    // A source that fills only values would otherwise leave views of the previous row, and
    // ExportUtf8Text would find those first.
    out.texts.clear();
    source.readRow(row, out);
    out.utf8Texts = utf8Texts;
    const size_t columns = size_t(source.columns().size());
    if (out.values.size() < columns)
        out.values.resize(columns);
}

VisibleColumns VisibleExportColumns(const ExportSource &source)
{
    VisibleColumns result;
    const QList<ExportColumn> all = source.columns();
    for (int i = 0; i < all.size(); ++i) {
        if (!all[i].visible)
            continue;
        result.columns.append(all[i]);
        // With the second of three columns hidden, index becomes 0, 2: positions in the full row,
        // not in the reduced column list.
        result.index.push_back(i);
    }
    return result;
}

namespace {

QString dateTimeText(const ExportColumn &column, const Value &value)
{
    const QDate date = value.toDate();
    // A plain date counts as midnight, so a format with hours shows zeros.
    const QTime time = value.kind() == Value::Kind::Date ? QTime(0, 0) : value.toTime();
    if (!column.displayFormat.isEmpty()) {
        const QString qtFormat = QtDateTimeFormat(column.displayFormat);
        // A time is formatted alone, because a QDateTime without a valid date gives an empty
        // string.
        if (column.kind == ExportKind::Time || value.kind() == Value::Kind::Time)
            return time.toString(qtFormat);
        return QDateTime(date, time).toString(qtFormat);
    }
    // Without a format a date-time at midnight shows as its date, as the grid shows it.
    if (column.kind == ExportKind::DateTime && value.kind() == Value::Kind::DateTime && time == QTime(0, 0))
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    return value.toString();
}

} // namespace

QString QtDateTimeFormat(const QString &displayFormat)
{
    QString out;
    QChar quote;
    // Tells whether the next "m" means minutes: "hh:mm" gives "hh:mm", while "yyyy-mm-dd hh:nn"
    // gives "yyyy-MM-dd hh:mm". Separators leave it set; a run of "m" or "n" clears it.
    bool afterHour = false;
    const QString f = displayFormat;
    for (qsizetype i = 0; i < f.size();) {
        const QChar ch = f[i];
        if (!quote.isNull()) {
            out += ch == QLatin1Char('\'') ? QStringLiteral("''") : QString(ch);
            if (ch == quote) {
                out.chop(1);
                out += QLatin1Char('\'');
                quote = QChar();
            }
            ++i;
            continue;
        }
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            quote = ch;
            out += QLatin1Char('\'');
            ++i;
            continue;
        }
        // Tested before the runs of equal letters, or the "m" in it would be taken for a month or
        // minutes.
        if (f.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0
            || f.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0) {
            out += QStringLiteral("AP");
            i += f.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0 ? 5 : 4;
            continue;
        }
        const QChar lower = ch.toLower();
        qsizetype run = 1;
        while (i + run < f.size() && f[i + run].toLower() == lower)
            ++run;
        const int n = int(run);
        switch (lower.unicode()) {
        case 'y':
            // Qt knows only two and four digit years, so one "y" becomes "yy" and three become
            // "yyyy".
            out += n <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            break;
        case 'm':
            out += QString(qMin(n, afterHour ? 2 : 4), afterHour ? QLatin1Char('m') : QLatin1Char('M'));
            afterHour = false;
            break;
        case 'd':
            out += QString(qMin(n, 4), QLatin1Char('d'));
            break;
        case 'h':
            out += QString(qMin(n, 2), QLatin1Char('h'));
            afterHour = true;
            break;
        case 'n':
            out += QString(qMin(n, 2), QLatin1Char('m'));
            afterHour = false;
            break;
        case 's':
            out += QString(qMin(n, 2), QLatin1Char('s'));
            break;
        case 'z':
            out += QStringLiteral("zzz");
            break;
        default:
            // Other letters are quoted so that Qt does not read them as codes; an unquoted "t",
            // for example, would print the time zone.
            if (ch.isLetter())
                out += QLatin1Char('\'') + f.mid(i, run) + QLatin1Char('\'');
            else
                out += f.mid(i, run);
            break;
        }
        i += run;
    }
    return out;
}

QString SpreadsheetNumberFormat(const ExportColumn &column)
{
    const bool dateLike
        = column.kind == ExportKind::Date || column.kind == ExportKind::Time || column.kind == ExportKind::DateTime;
    if (column.displayFormat.isEmpty()) {
        switch (column.kind) {
        case ExportKind::Date:
            return QStringLiteral("yyyy-mm-dd");
        case ExportKind::Time:
            return QStringLiteral("hh:mm:ss");
        case ExportKind::DateTime:
            return QStringLiteral("yyyy-mm-dd hh:mm:ss");
        default:
            return QString();
        }
    }
    // Text, boolean and blob columns stay general even when they have a display format.
    if (column.kind != ExportKind::Integer && column.kind != ExportKind::Float && !dateLike)
        return QString();
    QString out;
    bool quoted = false;
    for (QChar ch : column.displayFormat) {
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            quoted = !quoted;
            out += QLatin1Char('"');
        } else if (!quoted && dateLike && (ch == QLatin1Char('n') || ch == QLatin1Char('N'))) {
            out += QLatin1Char('m');
        } else {
            out += ch;
        }
    }
    return out;
}

QString ExportDisplayText(const ExportColumn &column, const Value &value)
{
    if (!value.hasValue())
        return QString();
    // Comes before the column's kind is looked at: a lookup can put a text into a numeric column,
    // and that text must not go through the number format.
    if (value.kind() == Value::Kind::Text)
        return value.toString();
    switch (column.kind) {
    case ExportKind::Blob:
        return QStringLiteral("二进制数据");
    case ExportKind::Integer:
    case ExportKind::Float:
        if (!column.displayFormat.isEmpty())
            return controls::formatFloat(column.displayFormat, value.toDouble());
        // Without a format a double keeps its fraction; toInt serves the other kinds of value.
        return value.kind() == Value::Kind::Double ? platform::floatText(value.toDouble())
                                                   : QString::number(value.toInt());
    case ExportKind::Boolean:
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case ExportKind::Date:
    case ExportKind::Time:
    case ExportKind::DateTime:
        return dateTimeText(column, value);
    case ExportKind::Text:
        break;
    }
    return value.toString();
}

double SpreadsheetSerial(const Value &value)
{
    constexpr qint64 kSerialZero = 2415019; // Julian day of 1899-12-30
    constexpr double kMsPerDay = 86400000.0;
    // A time has no day part: 06:00 is 21600000 / 86400000 = 0.25.
    if (value.kind() == Value::Kind::Time)
        return value.toTime().msecsSinceStartOfDay() / kMsPerDay;
    const QDate date = value.toDate();
    if (!date.isValid())
        return 0;
    const QTime time = value.kind() == Value::Kind::DateTime ? value.toTime() : QTime();
    // 1900-02-28 is 60 days after the zero day and becomes 59 below; 1900-03-01 stays 61, and noon
    // on that day gives 61.5.
    qint64 days = date.toJulianDay() - kSerialZero;
    // The 1900 date system counts a 29 February 1900 that never was: the days before it
    // (1900-01-01 is serial 1) are one less than the count from 1899-12-30.
    if (date >= QDate(1900, 1, 1) && date < QDate(1900, 3, 1))
        --days;
    return double(days) + (time.isValid() ? time.msecsSinceStartOfDay() / kMsPerDay : 0);
}

namespace {

bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace

QString XmlSafeText(const QString &text)
{
    // Most texts need no change and are returned as they are, without building a new string. Any
    // surrogate leads to the slower pass, even in a valid pair, because a single UTF-16 unit
    // cannot be judged alone.
    bool clean = true;
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x20 && u != 0x9 && u != 0xA && u != 0xD) {
            clean = false;
            break;
        }
        if (ch.isSurrogate() || u >= 0xFFFE) {
            clean = false;
            break;
        }
    }
    if (clean)
        return text;
    QString out;
    out.reserve(text.size());
    // UCS-4 joins a surrogate pair into one code point, so a character above U+FFFF is tested as a
    // whole and kept.
    const auto points = text.toUcs4();
    for (char32_t c : points) {
        if (isXmlChar(c))
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}
