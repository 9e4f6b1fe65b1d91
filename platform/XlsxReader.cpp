#include "platform/XlsxReader.h"

#include "platform/MinizipLibrary.h"
#include "platform/ZipReader.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <vector>

namespace platform {

namespace {

using Kind = WorkbookCell::Kind;

QString damaged(const QString &what)
{
    return QStringLiteral("EXCEL文件已损坏：%1").arg(what);
}

// "_xHHHH_" stands for a character that XML cannot carry (a carriage return, say).
QString decodeEscapes(QString text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype last = 0;
    auto it = escape.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

// The text of a string item (<si> or <is>): plain <t>, or the <t> of its runs; phonetic
// runs (<rPh>) are readings shown above the text, not part of it.
QString readStringItem(QXmlStreamReader &xml)
{
    QString text;
    int depth = 1;
    int phonetic = 0;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0) {
                text += xml.readElementText();
                --depth;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            break;
        default:
            break;
        }
    }
    return decodeEscapes(text);
}

// Built-in number formats that show dates or times (the CJK ones included: 27-36, 50-58).
Kind builtInFormatKind(int id)
{
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
        return Kind::Date;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47) || id == 32 || id == 33)
        return Kind::Time;
    if (id == 22)
        return Kind::DateTime;
    return Kind::Number;
}

// A custom format shows a date when it has date codes (y, d, or m without h or s) and a
// time when it has h or s, outside quoted texts, escapes and [colour] brackets.
Kind customFormatKind(const QString &code)
{
    bool date = false, time = false, month = false;
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (quoted) {
            quoted = c != QLatin1Char('"');
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i);
            const QString inner = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            // [h]:mm durations are times; [Red], [$-804] and the like are not codes.
            if (inner.startsWith(QLatin1Char('h')) || inner.startsWith(QLatin1Char('m'))
                || inner.startsWith(QLatin1Char('s')))
                time = true;
            if (end < 0)
                break;
            i = end;
        } else if (c == QLatin1Char(';')) {
            break; // the first section decides
        } else {
            switch (c.toLower().unicode()) {
            case 'y':
            case 'd':
            case 'e': // era year of East Asian formats
                date = true;
                break;
            case 'm':
                month = true;
                break;
            case 'h':
            case 's':
                time = true;
                break;
            default:
                break;
            }
        }
    }
    if (month && !time)
        date = true;
    if (date && time)
        return Kind::DateTime;
    return date ? Kind::Date : time ? Kind::Time : Kind::Number;
}

// "A1" -> row 1, column 1; false for anything else or beyond the sheet's limits.
bool parseCellRef(QStringView ref, int *row, int *column)
{
    qsizetype i = 0;
    qint64 col = 0, r = 0;
    while (
        i < ref.size() && ref[i] >= QLatin1Char('A') && ref[i] <= QLatin1Char('Z') && col <= WorkbookSheet::MaxColumns)
        col = col * 26 + (ref[i++].unicode() - 'A' + 1);
    const qsizetype digits = i;
    while (i < ref.size() && ref[i] >= QLatin1Char('0') && ref[i] <= QLatin1Char('9') && r <= WorkbookSheet::MaxRows)
        r = r * 10 + (ref[i++].unicode() - '0');
    if (digits == 0 || i == digits || i != ref.size() || col > WorkbookSheet::MaxColumns || r < 1
        || r > WorkbookSheet::MaxRows)
        return false;
    *row = int(r);
    *column = int(col);
    return true;
}

QString xmlError(const QString &part, const QXmlStreamReader &xml)
{
    return damaged(QStringLiteral("%1 第%2行第%3列：%4")
                       .arg(part)
                       .arg(xml.lineNumber())
                       .arg(xml.columnNumber())
                       .arg(xml.errorString()));
}

// Normalises a relationship target against the folder of the part that names it.
QString resolveTarget(const QString &baseFolder, const QString &target)
{
    QStringList parts;
    const QString path = target.startsWith(QLatin1Char('/')) ? target.mid(1) : baseFolder + target;
    for (const QString &p : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (p == QLatin1String(".."))
            parts.isEmpty() ? void() : parts.removeLast();
        else if (p != QLatin1String("."))
            parts.append(p);
    }
    return parts.join(QLatin1Char('/'));
}

QString folderOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}

QString relsOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

struct Relationship
{
    QString type;
    QString target;
};

} // namespace

// Where the parts come from: the archive, or parts already unpacked.
class XlsxReader::PartSource
{
public:
    virtual ~PartSource() = default;
    virtual bool contains(const QString &name) const = 0;
    virtual bool read(const QString &name, QByteArray *bytes) = 0;
    virtual QString errorString() const = 0;
};

namespace {

using PartSource = XlsxReader::PartSource;

class ZipSource : public PartSource
{
public:
    explicit ZipSource(ZipReader &zip)
        : m_zip(zip)
    { }
    bool contains(const QString &name) const override { return m_zip.contains(name); }
    bool read(const QString &name, QByteArray *bytes) override { return m_zip.read(name, bytes); }
    QString errorString() const override { return m_zip.errorString(); }

private:
    ZipReader &m_zip;
};

class MapSource : public PartSource
{
public:
    explicit MapSource(const QHash<QString, QByteArray> &parts)
        : m_parts(parts)
    { }
    bool contains(const QString &name) const override { return m_parts.contains(name); }
    bool read(const QString &name, QByteArray *bytes) override
    {
        *bytes = m_parts.value(name);
        m_missing = name;
        return m_parts.contains(name);
    }
    QString errorString() const override { return QStringLiteral("缺少部件 %1").arg(m_missing); }

private:
    const QHash<QString, QByteArray> &m_parts;
    QString m_missing;
};

class Reader
{
public:
    Reader(PartSource &parts, WorkbookSheet *sheet)
        : m_zip(parts)
        , m_sheet(sheet)
    { }

    bool run();
    QString error;

private:
    bool readPart(const QString &name, QByteArray *bytes);
    bool readRelationships(const QString &part, QHash<QString, Relationship> *rels, bool optional);
    QString relationshipOfType(const QHash<QString, Relationship> &rels, const QString &suffix) const;
    bool readWorkbook(const QString &part);
    bool readSharedStrings(const QString &part);
    bool readStyles(const QString &part);
    bool readSheet(const QString &part);
    bool readCell(QXmlStreamReader &xml, int rowNumber, int *lastColumn);
    void setDateSerial(WorkbookCell *cell, Kind kind) const;
    bool fail(const QString &text)
    {
        error = text;
        return false;
    }

    PartSource &m_zip;
    WorkbookSheet *m_sheet;
    bool m_date1904 = false;
    int m_activeTab = 0;
    struct SheetRef
    {
        QString name;
        QString relId;
    };
    QList<SheetRef> m_sheets;
    std::vector<QString> m_strings;
    std::vector<Kind> m_styleKinds; // per cell style (xf) index
    QString m_value; // a cell's <v>, kept between cells
};

bool Reader::readPart(const QString &name, QByteArray *bytes)
{
    if (m_zip.read(name, bytes))
        return true;
    return fail(damaged(m_zip.errorString()));
}

bool Reader::readRelationships(const QString &part, QHash<QString, Relationship> *rels, bool optional)
{
    const QString name = relsOf(part);
    if (!m_zip.contains(name))
        return optional || fail(damaged(QStringLiteral("缺少部件 %1").arg(name)));
    QByteArray bytes;
    if (!readPart(name, &bytes))
        return false;
    QXmlStreamReader xml(bytes);
    const QString base = folderOf(part);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("Relationship")) {
            const QXmlStreamAttributes a = xml.attributes();
            const QString target = a.value(QLatin1String("Target")).toString();
            const bool external = a.value(QLatin1String("TargetMode")) == QLatin1String("External");
            rels->insert(a.value(QLatin1String("Id")).toString(),
                {a.value(QLatin1String("Type")).toString(), external ? QString() : resolveTarget(base, target)});
        }
    }
    return !xml.hasError() || fail(xmlError(name, xml));
}

QString Reader::relationshipOfType(const QHash<QString, Relationship> &rels, const QString &suffix) const
{
    for (auto it = rels.cbegin(); it != rels.cend(); ++it) {
        if (it->type.endsWith(suffix) && !it->target.isEmpty())
            return it->target;
    }
    return {};
}

bool Reader::readWorkbook(const QString &part)
{
    QByteArray bytes;
    if (!readPart(part, &bytes))
        return false;
    QXmlStreamReader xml(bytes);
    bool viewSeen = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == QLatin1String("workbookPr")) {
            const QStringView v = a.value(QLatin1String("date1904"));
            m_date1904 = v == QLatin1String("1") || v == QLatin1String("true");
        } else if (xml.name() == QLatin1String("workbookView") && !viewSeen) {
            viewSeen = true;
            m_activeTab = a.value(QLatin1String("activeTab")).toInt();
        } else if (xml.name() == QLatin1String("sheet")) {
            QString relId;
            for (const QXmlStreamAttribute &attr : a) {
                if (attr.name() == QLatin1String("id") && !attr.namespaceUri().isEmpty())
                    relId = attr.value().toString();
            }
            m_sheets.append({a.value(QLatin1String("name")).toString(), relId});
        }
    }
    if (xml.hasError())
        return fail(xmlError(part, xml));
    return !m_sheets.isEmpty() || fail(damaged(QStringLiteral("工作簿中没有工作表")));
}

bool Reader::readSharedStrings(const QString &part)
{
    QByteArray bytes;
    if (!readPart(part, &bytes))
        return false;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("sst")) {
                const int count = xml.attributes().value(QLatin1String("uniqueCount")).toInt();
                if (count > 0 && count < (1 << 24))
                    m_strings.reserve(size_t(count));
            } else if (xml.name() == QLatin1String("si")) {
                m_strings.push_back(readStringItem(xml));
            }
        }
    }
    return !xml.hasError() || fail(xmlError(part, xml));
}

bool Reader::readStyles(const QString &part)
{
    QByteArray bytes;
    if (!readPart(part, &bytes))
        return false;
    QXmlStreamReader xml(bytes);
    QHash<int, Kind> custom;
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs"))
            inCellXfs = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == QLatin1String("numFmt")) {
            custom.insert(a.value(QLatin1String("numFmtId")).toInt(),
                customFormatKind(a.value(QLatin1String("formatCode")).toString()));
        } else if (xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = true;
        } else if (xml.name() == QLatin1String("xf") && inCellXfs) {
            const int id = a.value(QLatin1String("numFmtId")).toInt();
            m_styleKinds.push_back(custom.value(id, builtInFormatKind(id)));
        }
    }
    return !xml.hasError() || fail(xmlError(part, xml));
}

// The characters of the current element into text (its room is kept between calls, so
// reading a cell's value allocates nothing once it has grown).
void readElementInto(QXmlStreamReader &xml, QString *text)
{
    text->truncate(0);
    for (int depth = 1; depth > 0 && !xml.atEnd();) {
        switch (xml.readNext()) {
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            if (depth == 1)
                text->append(xml.text());
            break;
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
}

bool Reader::readCell(QXmlStreamReader &xml, int rowNumber, int *lastColumn)
{
    const QXmlStreamAttributes a = xml.attributes();
    int row = rowNumber, column = *lastColumn + 1;
    const QStringView ref = a.value(QLatin1String("r"));
    if (!ref.isEmpty() && !parseCellRef(ref, &row, &column))
        return fail(damaged(QStringLiteral("单元格地址 %1 无效").arg(ref.toString())));
    if (row != rowNumber || column > WorkbookSheet::MaxColumns)
        return fail(damaged(QStringLiteral("单元格 %1 不在它的行中").arg(ref.toString())));
    *lastColumn = column;
    const QStringView type = a.value(QLatin1String("t"));
    const int style = a.value(QLatin1String("s")).toInt();

    QString &value = m_value;
    bool hasValue = false;
    QString inlineText;
    bool hasInline = false;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("v")) {
            readElementInto(xml, &value);
            hasValue = true;
        } else if (xml.name() == QLatin1String("is")) {
            inlineText = readStringItem(xml);
            hasInline = true;
        } else {
            xml.skipCurrentElement();
        }
    }
    if (xml.hasError())
        return false;

    const auto where = [&] { return ref.isEmpty() ? QStringLiteral("%1行%2列").arg(row).arg(column) : ref.toString(); };
    WorkbookCell cell;
    if (type == QLatin1String("inlineStr")) {
        if (!hasInline)
            return true;
        cell.kind = Kind::Text;
        cell.text = inlineText;
    } else if (!hasValue) {
        return true; // a styled cell without a value
    } else if (type == QLatin1String("s")) {
        bool ok = false;
        const qint64 index = QStringView(value).trimmed().toLongLong(&ok);
        if (!ok || index < 0 || index >= qint64(m_strings.size()))
            return fail(damaged(QStringLiteral("单元格 %1 的共享字符串序号 %2 不存在").arg(where(), value)));
        cell.kind = Kind::Text;
        cell.text = m_strings[size_t(index)];
    } else if (type == QLatin1String("str")) {
        cell.kind = Kind::Text;
        cell.text = decodeEscapes(value);
    } else if (type == QLatin1String("b")) {
        cell.kind = Kind::Boolean;
        cell.number = QStringView(value).trimmed() == QLatin1String("1") ? 1 : 0;
    } else if (type == QLatin1String("e")) {
        cell.kind = Kind::Error;
        cell.text = value;
    } else if (type == QLatin1String("d")) {
        const QDateTime when = QDateTime::fromString(value.trimmed(), Qt::ISODateWithMs);
        if (!when.isValid())
            return fail(damaged(QStringLiteral("单元格 %1 的日期 %2 无效").arg(where(), value)));
        const Kind styled
            = style >= 0 && size_t(style) < m_styleKinds.size() ? m_styleKinds[size_t(style)] : Kind::Number;
        cell.kind = styled == Kind::Number ? Kind::DateTime : styled;
        cell.number = DateTimeToAutomationDate(when);
    } else {
        bool ok = false;
        cell.number = QStringView(value).trimmed().toDouble(&ok);
        if (!ok)
            return fail(damaged(QStringLiteral("单元格 %1 的数值 %2 无效").arg(where(), value)));
        cell.kind = Kind::Number;
        if (style > 0 && size_t(style) < m_styleKinds.size() && m_styleKinds[size_t(style)] != Kind::Number)
            setDateSerial(&cell, m_styleKinds[size_t(style)]);
    }
    m_sheet->setCell(row, column, std::move(cell));
    return true;
}

void Reader::setDateSerial(WorkbookCell *cell, Kind kind) const
{
    // Serial numbers count from 1900-01-01 as 1, and count the 29th of February 1900 that
    // never was; the 1904 system counts from 1904-01-01 as 0.
    double serial = cell->number;
    if (m_date1904)
        serial += 1462;
    else if (serial < 60)
        serial += 1;
    QDate date;
    QTime time;
    if (!SplitAutomationDate(serial, &date, &time))
        return; // not a date any spreadsheet shows: the number stands
    cell->kind = kind;
    cell->number = serial;
}

bool Reader::readSheet(const QString &part)
{
    QByteArray bytes;
    if (!readPart(part, &bytes))
        return false;
    QXmlStreamReader xml(bytes);
    int rowNumber = 0;
    int lastColumn = 0;
    bool inData = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("sheetData"))
            inData = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("sheetData")) {
            inData = true;
        } else if (inData && xml.name() == QLatin1String("row")) {
            const QStringView r = xml.attributes().value(QLatin1String("r"));
            const int next = r.isEmpty() ? rowNumber + 1 : r.toInt();
            if (next <= rowNumber || next > WorkbookSheet::MaxRows)
                return fail(damaged(QStringLiteral("%1 的行号 %2 无效").arg(part, r.toString())));
            rowNumber = next;
            lastColumn = 0;
        } else if (inData && xml.name() == QLatin1String("c")) {
            if (rowNumber == 0)
                return fail(damaged(QStringLiteral("%1 有不在行中的单元格").arg(part)));
            if (!readCell(xml, rowNumber, &lastColumn)) {
                if (error.isEmpty())
                    return fail(xmlError(part, xml));
                return false;
            }
        }
    }
    return !xml.hasError() || fail(xmlError(part, xml));
}

bool Reader::run()
{
    QHash<QString, Relationship> packageRels;
    if (!readRelationships(QString(), &packageRels, true))
        return false;
    QString workbook = relationshipOfType(packageRels, QStringLiteral("/officeDocument"));
    if (workbook.isEmpty())
        workbook = QStringLiteral("xl/workbook.xml");
    if (!readWorkbook(workbook))
        return false;
    QHash<QString, Relationship> rels;
    if (!readRelationships(workbook, &rels, false))
        return false;
    const QString strings = relationshipOfType(rels, QStringLiteral("/sharedStrings"));
    if (!strings.isEmpty() && !readSharedStrings(strings))
        return false;
    const QString styles = relationshipOfType(rels, QStringLiteral("/styles"));
    if (!styles.isEmpty() && !readStyles(styles))
        return false;
    const SheetRef &active = m_sheets.value(m_activeTab >= 0 && m_activeTab < m_sheets.size() ? m_activeTab : 0);
    const Relationship target = rels.value(active.relId);
    if (target.target.isEmpty() || !m_zip.contains(target.target))
        return fail(damaged(QStringLiteral("缺少工作表 %1").arg(active.name)));
    m_sheet->name = active.name;
    return readSheet(target.target);
}

} // namespace

bool XlsxReader::read(const QString &fileName, WorkbookSheet *sheet)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("EXCEL文件无法打开：%1").arg(fileName));
    return readBytes(file.readAll(), sheet);
}

bool XlsxReader::readBytes(const QByteArray &bytes, WorkbookSheet *sheet)
{
    m_error.clear();
    sheet->clear();
    ZipReader zip(bytes);
    // Without the archive library the file is unread, not damaged.
    if (!zip.isOpen())
        return fail(
            Minizip() ? damaged(zip.errorString()) : QStringLiteral("EXCEL文件无法读取：%1").arg(zip.errorString()));
    ZipSource source(zip);
    return readFrom(source, sheet);
}

bool XlsxReader::readParts(const QHash<QString, QByteArray> &parts, WorkbookSheet *sheet)
{
    m_error.clear();
    sheet->clear();
    MapSource source(parts);
    return readFrom(source, sheet);
}

bool XlsxReader::readFrom(PartSource &parts, WorkbookSheet *sheet)
{
    Reader reader(parts, sheet);
    if (reader.run())
        return true;
    sheet->clear();
    return fail(reader.error);
}

} // namespace platform
