/*
 * Writes a grid as tab-separated text, XML or HTML. Each writer opens a BufferedFile, works out
 * the visible columns, writes a heading, then reads the source row by row into one reused
 * ExportRow and ends with finish(), which alone puts the file in place. The text and HTML writers
 * gather a row in a Line, so cells that arrive as UTF-8 are copied without a detour through
 * QString. The XML writer goes through QXmlStreamWriter and hands its output on in chunks.
 */
#include "foundation/ExportWriters.h"

#include <QFile>
#include <QStringEncoder>
#include <QXmlStreamWriter>

using platform::Value;

namespace {

// Writes through a buffer into the target's temporary file and puts it in place.
class BufferedFile
{
public:
    // The constructor cannot return a failure, so callers must check error() before they write
    // anything.
    explicit BufferedFile(const QString &path)
        : m_target(path)
        , m_file(m_target.tempPath())
    {
        if (m_target.isValid() && !m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            m_error = m_file.errorString();
        else if (!m_target.isValid())
            m_error = m_target.error();
    }
    QString error() const { return m_error; }
    QIODevice &device() { return m_file; }
    void write(const QByteArray &bytes)
    {
        // Output gathers until it reaches 1 MiB (1 << 20 bytes), so a long grid costs few file
        // writes and little memory.
        m_buffer += bytes;
        if (m_buffer.size() >= (1 << 20))
            flush();
    }
    void write(const QString &text) { write(text.toUtf8()); }
    // Must be the last call. The rest of the buffer goes out and the file is closed before the
    // error check, because closing can itself fail when QFile writes out its own buffer. Only then
    // is the target committed, so a failed write never reaches commit().
    ExportOutcome finish()
    {
        flush();
        m_file.close();
        if (!m_error.isEmpty() || m_file.error() != QFileDevice::NoError)
            return exportFailure(m_error.isEmpty() ? m_file.errorString() : m_error);
        if (!m_target.commit())
            return exportFailure(m_target.error());
        ExportOutcome o;
        o.ok = true;
        return o;
    }

private:
    void flush()
    {
        // A short write counts as a failure. It is only noted here, as write() returns nothing,
        // and finish() reports it.
        if (!m_buffer.isEmpty() && m_file.isOpen() && m_file.write(m_buffer) != m_buffer.size())
            m_error = m_file.errorString();
        // Emptied even when nothing could be written, so the buffer cannot grow without end after
        // a failure.
        m_buffer.clear();
    }

    // Must stay declared before m_file: members are built in this order, and m_file takes its path
    // from m_target.
    ExportTarget m_target;
    QFile m_file;
    QByteArray m_buffer;
    QString m_error;
};

QString groupText(const ExportRow &row)
{
    // Four blanks for each level: a group at level 2 is set in by eight.
    return QString(row.level * 4, QLatin1Char(' ')) + row.text;
}

// A text field of the tab-separated file: tabs and line breaks would split it.
QString textField(QString text)
{
    // One character is replaced by one blank, so the length stays the same and CR LF becomes two
    // blanks.
    for (QChar &ch : text) {
        if (ch == QLatin1Char('\t') || ch == QLatin1Char('\r') || ch == QLatin1Char('\n'))
            ch = QLatin1Char(' ');
    }
    return text;
}

// The same for a text given as UTF-8: those three are single bytes in UTF-8 and never
// part of another character.
void appendTextField(QByteArray &out, QByteArrayView utf8)
{
    // Marks where the new field starts. The bytes before it hold the tabs that separate fields,
    // and these must not be turned into blanks.
    const qsizetype from = out.size();
    out.append(utf8);
    // The pointers are taken after the append, which may have moved the data.
    for (char *p = out.data() + from, *end = out.data() + out.size(); p != end; ++p) {
        if (*p == '\t' || *p == '\r' || *p == '\n')
            *p = ' ';
    }
}

// A text given as UTF-8 escaped as QString::toHtmlEscaped escapes it.
void appendHtmlEscaped(QByteArray &out, QByteArrayView utf8)
{
    // Start of the stretch not yet copied. For "a<b" the loop stops at 1, appends "a" and "&lt;"
    // and sets this to 2; the "b" follows after the loop. Going byte by byte is sound because the
    // bytes of a multi-byte UTF-8 character are all above the ASCII range.
    qsizetype from = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char *entity = nullptr;
        switch (utf8[i]) {
        case '<':
            entity = "&lt;";
            break;
        case '>':
            entity = "&gt;";
            break;
        case '&':
            entity = "&amp;";
            break;
        case '"':
            entity = "&quot;";
            break;
        default:
            // Goes on with the for loop, leaving the byte in the stretch that is copied later.
            continue;
        }
        out.append(utf8.sliced(from, i - from));
        out.append(entity);
        from = i + 1;
    }
    out.append(utf8.sliced(from));
}

// A line put together from texts and from cells given as UTF-8. The texts between
// UTF-8 cells are encoded together, as one text of the whole line would be (a line
// always breaks next to a tab or a tag, never inside a character). Both buffers keep
// their room from line to line.
class Line
{
public:
    QString &text() { return m_text; }
    QByteArray &bytes()
    {
        // Pending text is encoded before the buffer is handed out, so a cell appended by the
        // caller lands behind it. Adding to text() and then to bytes() therefore keeps the order
        // of the calls.
        if (!m_text.isEmpty()) {
            const qsizetype at = m_bytes.size();
            // requiredSpace is an upper bound; the second resize cuts the buffer back to what the
            // encoder really wrote.
            m_bytes.resize(at + m_encoder.requiredSpace(m_text.size()));
            char *end = m_encoder.appendToBuffer(m_bytes.data() + at, m_text);
            m_bytes.resize(end - m_bytes.constData());
            m_text.resize(0);
        }
        return m_bytes;
    }
    void writeTo(BufferedFile &out)
    {
        // Called for its effect: it moves the last pending text into m_bytes. Afterwards both
        // buffers are empty and the Line is ready for the next row.
        bytes();
        out.write(m_bytes);
        m_bytes.resize(0);
    }

private:
    QString m_text;
    QByteArray m_bytes;
    QStringEncoder m_encoder {QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
};

QString kindName(ExportKind kind)
{
    switch (kind) {
    case ExportKind::Text:
        return QStringLiteral("text");
    case ExportKind::Integer:
        return QStringLiteral("integer");
    case ExportKind::Float:
        return QStringLiteral("float");
    case ExportKind::Boolean:
        return QStringLiteral("boolean");
    case ExportKind::Date:
        return QStringLiteral("date");
    case ExportKind::Time:
        return QStringLiteral("time");
    case ExportKind::DateTime:
        return QStringLiteral("datetime");
    case ExportKind::Blob:
        return QStringLiteral("blob");
    }
    // Reached only by a value outside the enumeration.
    return QString();
}

// The plain value of an XML cell: "." decimals without grouping, ISO dates, 1/0.
QString xmlValueText(const ExportColumn &column, const Value &value)
{
    // A value held as text goes out unchanged whatever the column's kind, so text in a number or
    // boolean column is not forced through a conversion.
    if (value.kind() == Value::Kind::Text)
        return value.toString();
    switch (column.kind) {
    case ExportKind::Blob:
        // The bytes themselves are not exported; this fixed text stands in their place.
        return QStringLiteral("二进制数据");
    case ExportKind::Boolean:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case ExportKind::Integer:
        // An integer column can hold a double. It is written as one, so that 2.5 does not lose its
        // fraction.
        return value.kind() == Value::Kind::Double ? platform::floatText(value.toDouble())
                                                   : QString::number(value.toInt());
    case ExportKind::Float:
        return platform::floatText(value.toDouble());
    default:
        return value.toString();
    }
}

// A cell's text with each carriage return as a character reference: written raw, every
// XML reader turns it (and CR LF) into a line feed.
void writeText(QXmlStreamWriter &xml, const QString &text)
{
    const QString safe = XmlSafeText(text);
    qsizetype from = 0;
    for (qsizetype cr = safe.indexOf(QLatin1Char('\r')); cr >= 0; cr = safe.indexOf(QLatin1Char('\r'), from)) {
        if (cr > from)
            xml.writeCharacters(safe.mid(from, cr - from));
        // "a" CR LF "b" is written as "a", then &#13;, then the line feed with "b".
        xml.writeEntityReference(QStringLiteral("#13"));
        from = cr + 1;
    }
    // When from is still 0 there was no carriage return, and the text is written whole, even if
    // empty. After a closing carriage return nothing is left to write.
    if (from < safe.size() || from == 0)
        xml.writeCharacters(safe.mid(from));
}

bool isNumeric(ExportKind kind)
{
    return kind == ExportKind::Integer || kind == ExportKind::Float;
}

} // namespace

ExportOutcome WriteGridText(const ExportSource &source, const QString &path)
{
    BufferedFile out(path);
    // Nothing could be opened, so the source is not read at all.
    if (!out.error().isEmpty())
        return exportFailure(out.error());
    const VisibleColumns visible = VisibleExportColumns(source);
    const QByteArray bom("\xEF\xBB\xBF");
    // The byte order mark lets a reader tell UTF-8 from a local code page.
    out.write(bom);
    QStringList fields;
    for (const ExportColumn &c : visible.columns)
        fields.append(textField(c.caption));
    out.write(fields.join(QLatin1Char('\t')) + QStringLiteral("\r\n"));
    ExportRow row;
    // Asks for texts as UTF-8 where the source has them. ExportUtf8Text gives null for the other
    // cells, which take the way through ExportDisplayText.
    row.utf8Texts = true;
    Line line;
    for (qint64 i = 0; i < source.rowCount(); ++i) {
        ReadExportRow(source, i, row);
        if (row.kind == ExportRowKind::Group) {
            // A group row is a single field without tabs. Footer rows have no branch of their own
            // and are written like data rows.
            line.text() = textField(groupText(row));
        } else {
            for (int c = 0; c < visible.columns.size(); ++c) {
                if (c > 0)
                    line.text() += QLatin1Char('\t');
                // visible.index leads from the place among the visible columns to the place in
                // row.values. With column 1 of three hidden it holds 0 and 2, so the second
                // visible cell reads values[2].
                const size_t at = size_t(visible.index[size_t(c)]);
                if (const QByteArrayView *utf8 = ExportUtf8Text(row, at))
                    appendTextField(line.bytes(), *utf8);
                else
                    line.text() += textField(ExportDisplayText(visible.columns[c], row.values[at]));
            }
        }
        line.text() += QStringLiteral("\r\n");
        line.writeTo(out);
    }
    return out.finish();
}

ExportOutcome WriteGridXml(const ExportSource &source, const QString &path)
{
    BufferedFile out(path);
    if (!out.error().isEmpty())
        return exportFailure(out.error());
    const VisibleColumns visible = VisibleExportColumns(source);
    QByteArray chunk;
    // The writer fills chunk, not the file, so chunk has to be passed to out by hand, both in the
    // loop and after the last element.
    QXmlStreamWriter xml(&chunk);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("grid"));
    xml.writeStartElement(QStringLiteral("columns"));
    for (const ExportColumn &c : visible.columns) {
        xml.writeStartElement(QStringLiteral("column"));
        xml.writeAttribute(QStringLiteral("field"), XmlSafeText(c.field));
        xml.writeAttribute(QStringLiteral("kind"), kindName(c.kind));
        xml.writeAttribute(QStringLiteral("width"), QString::number(c.width));
        writeText(xml, c.caption);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("rows"));
    ExportRow row;
    for (qint64 i = 0; i < source.rowCount(); ++i) {
        ReadExportRow(source, i, row);
        if (row.kind == ExportRowKind::Group) {
            xml.writeStartElement(QStringLiteral("group"));
            // The depth is an attribute here, so the text is not set in with blanks as groupText
            // does.
            xml.writeAttribute(QStringLiteral("level"), QString::number(row.level));
            writeText(xml, row.text);
            xml.writeEndElement();
        } else {
            xml.writeStartElement(row.kind == ExportRowKind::Footer ? QStringLiteral("footer") : QStringLiteral("row"));
            for (int c = 0; c < visible.columns.size(); ++c) {
                const Value &v = row.values[size_t(visible.index[size_t(c)])];
                xml.writeStartElement(QStringLiteral("c"));
                // Marks a missing value, which would otherwise look like an empty text. The cell
                // element is still written, so the cells of a row keep matching the columns by
                // position.
                if (!v.hasValue())
                    xml.writeAttribute(QStringLiteral("null"), QStringLiteral("1"));
                else
                    writeText(xml, xmlValueText(visible.columns[c], v));
                xml.writeEndElement();
            }
            xml.writeEndElement();
        }
        // Checked between rows, so a chunk can exceed 1 MiB by up to one row.
        if (chunk.size() >= (1 << 20)) {
            out.write(chunk);
            chunk.clear();
            // The writer's buffer over the chunk would go on writing where the chunk ended.
            xml.device()->seek(0);
        }
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    out.write(chunk);
    return out.finish();
}

ExportOutcome WriteGridHtml(const ExportSource &source, const QString &path, const QString &title)
{
    BufferedFile out(path);
    if (!out.error().isEmpty())
        return exportFailure(out.error());
    const VisibleColumns visible = VisibleExportColumns(source);
    // A group cell spans the whole table; the minimum of 1 keeps colspan valid when no column is
    // visible.
    const int span = qMax(1, int(visible.columns.size()));
    QString html = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>")
        + title.toHtmlEscaped()
        + QStringLiteral("</title>\n<style>table{border-collapse:collapse;font-size:9pt}"
                         "th,td{border:1px solid #a0a0a0;padding:2px 4px}td.n{text-align:right}"
                         "tr.group td{font-weight:bold;background:#e8e8e8}tr.footer td{font-weight:bold}</style>\n"
                         "</head>\n<body>\n<table>\n<thead>\n<tr>");
    for (const ExportColumn &c : visible.columns)
        html += QStringLiteral("<th>") + c.caption.toHtmlEscaped() + QStringLiteral("</th>");
    html += QStringLiteral("</tr>\n</thead>\n<tbody>\n");
    out.write(html);
    ExportRow row;
    row.utf8Texts = true;
    Line line;
    for (qint64 i = 0; i < source.rowCount(); ++i) {
        ReadExportRow(source, i, row);
        if (row.kind == ExportRowKind::Group) {
            // The number is filled in before the group text is joined on, so a "%1" inside that
            // text stays as it is. Writing past line is in order only because line is empty
            // between rows.
            out.write(QStringLiteral("<tr class=\"group\"><td colspan=\"%1\">").arg(span)
                + groupText(row).toHtmlEscaped() + QStringLiteral("</td></tr>\n"));
            continue;
        }
        line.text()
            += row.kind == ExportRowKind::Footer ? QStringLiteral("<tr class=\"footer\">") : QStringLiteral("<tr>");
        for (int c = 0; c < visible.columns.size(); ++c) {
            const ExportColumn &column = visible.columns[c];
            // Class n aligns numbers to the right through the style sheet in the page head.
            line.text() += isNumeric(column.kind) ? QStringLiteral("<td class=\"n\">") : QStringLiteral("<td>");
            const size_t at = size_t(visible.index[size_t(c)]);
            if (const QByteArrayView *utf8 = ExportUtf8Text(row, at))
                appendHtmlEscaped(line.bytes(), *utf8);
            else
                line.text() += ExportDisplayText(column, row.values[at]).toHtmlEscaped();
            line.text() += QStringLiteral("</td>");
        }
        line.text() += QStringLiteral("</tr>\n");
        line.writeTo(out);
    }
    out.write(QStringLiteral("</tbody>\n</table>\n</body>\n</html>\n"));
    return out.finish();
}
