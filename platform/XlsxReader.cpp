#include "platform/XlsxReader.h"

#include "platform/MinizipLibrary.h"
#include "platform/XlsxValues.h"
#include "platform/XmlScanner.h"
#include "platform/ZipReader.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <cstring>
#include <vector>

namespace platform {

namespace {

using Kind = WorkbookCell::Kind;
using namespace xlsx;

QString damaged(const QString &what)
{
    return QStringLiteral("EXCEL文件已损坏：%1").arg(what);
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

// The reader computes no formula: a formula cell is read by the result saved with it.
QString uncalculated(int row, int column)
{
    return QStringLiteral("EXCEL文件中单元格 %1 的公式没有保存计算结果，请用Excel打开并保存后再导入！")
        .arg(cellName(row, column));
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
    Reader(PartSource &parts, WorkbookSheet *sheet, bool matchShapes)
        : m_zip(parts)
        , m_sheet(sheet)
        , m_matchShapes(matchShapes)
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
    bool cellOfValue(ValueType type, const QString &value, int style, WorkbookCell *cell, QString *problem) const;
    void setDateSerial(WorkbookCell *cell, Kind kind) const;
    Kind styleKind(int style) const
    {
        return style >= 0 && size_t(style) < m_styleKinds.size() ? m_styleKinds[size_t(style)] : Kind::Number;
    }
    // The quick route over the same parts (XmlScanner): false when it cannot be sure of the
    // result, and the part is read again the general way, which also words any error.
    bool scanSharedStrings(const QByteArray &bytes);
    bool scanSheet(const QByteArray &bytes);
    bool scanCell(XmlScanner &xml, int rowNumber, int *lastColumn);
    bool takeCell(const XmlScanner::Cell &shape, int rowNumber, int *lastColumn);
    bool placeCell(QByteArrayView ref, int rowNumber, int *lastColumn, int *row, int *column) const;
    bool storeCell(int row, int column, ValueType valueType, int style, bool hasValue, QByteArrayView value,
        bool hasInline, QString inlineText);
    bool scanStringItem(XmlScanner &xml, QString *text);
    // A text as it stands: a leading U+FEFF is part of it, as the general way reads it.
    QString utf8Text(const std::string &bytes)
    {
        return m_utf8.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    }
    QString utf8Text(QByteArrayView bytes) { return m_utf8.decode(bytes); }
    // A text with its _xHHHH_ escapes decoded, looked for in its bytes: few texts hold one.
    QString unescapedText(QByteArrayView bytes)
    {
        QString text = utf8Text(bytes);
        return bytes.contains("_x") ? decodeEscapes(std::move(text)) : text;
    }
    // The same for an inline text: they repeat from row to row (a sex, a level, a name), and a
    // short one met lately is shared instead of decoded and allocated again.
    QString inlineTextOf(QByteArrayView bytes)
    {
        if (bytes.size() > qsizetype(sizeof(RecentText::bytes)))
            return unescapedText(bytes);
        RecentText &recent = m_recentTexts[qHash(bytes) % m_recentTexts.size()];
        if (recent.size != bytes.size() || std::memcmp(recent.bytes, bytes.data(), size_t(bytes.size())) != 0) {
            recent.text = unescapedText(bytes);
            recent.size = bytes.size();
            std::memcpy(recent.bytes, bytes.data(), size_t(bytes.size()));
        }
        return recent.text;
    }
    bool fail(const QString &text)
    {
        error = text;
        return false;
    }

    PartSource &m_zip;
    WorkbookSheet *m_sheet;
    bool m_matchShapes; // the plain shapes of cells and string items matched in place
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
    std::string m_valueBytes; // the same on the quick route
    std::string m_itemBytes; // a string item's text on the quick route
    struct RecentText
    {
        char bytes[48];
        qsizetype size = -1;
        QString text;
    };
    std::vector<RecentText> m_recentTexts = std::vector<RecentText>(512);
    QStringDecoder m_utf8 {
        QStringDecoder::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom};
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
    if (scanSharedStrings(bytes))
        return true;
    m_strings.clear();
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
    bool hasValue = false, hasFormula = false;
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
            hasFormula = hasFormula || xml.name() == QLatin1String("f");
            xml.skipCurrentElement();
        }
    }
    if (xml.hasError())
        return false;

    const ValueType valueType = valueTypeOf(type);
    if (hasFormula && formulaResultMissing(valueType, hasValue, value.isEmpty()))
        return fail(uncalculated(row, column));
    WorkbookCell cell;
    if (valueType == ValueType::InlineString) {
        if (!hasInline)
            return true;
        cell.kind = Kind::Text;
        cell.text = inlineText;
    } else if (!hasValue) {
        return true; // a styled cell without a value
    } else if (QString problem; !cellOfValue(valueType, value, style, &cell, &problem)) {
        const QString where = ref.isEmpty() ? QStringLiteral("%1行%2列").arg(row).arg(column) : ref.toString();
        return fail(damaged(QStringLiteral("单元格 %1 %2").arg(where, problem)));
    }
    m_sheet->setCell(row, column, std::move(cell));
    return true;
}

bool Reader::cellOfValue(ValueType type, const QString &value, int style, WorkbookCell *cell, QString *problem) const
{
    switch (type) {
    case ValueType::Shared: {
        bool ok = false;
        const qint64 index = QStringView(value).trimmed().toLongLong(&ok);
        if (!ok || index < 0 || index >= qint64(m_strings.size())) {
            *problem = QStringLiteral("的共享字符串序号 %1 不存在").arg(value);
            return false;
        }
        cell->kind = Kind::Text;
        cell->text = m_strings[size_t(index)];
        return true;
    }
    case ValueType::InlineString:
    case ValueType::Formula:
        cell->kind = Kind::Text;
        cell->text = decodeEscapes(value);
        return true;
    case ValueType::Boolean:
        cell->kind = Kind::Boolean;
        cell->number = QStringView(value).trimmed() == QLatin1String("1") ? 1 : 0;
        return true;
    case ValueType::Error:
        cell->kind = Kind::Error;
        cell->text = value;
        return true;
    case ValueType::Date: {
        const QDateTime when = QDateTime::fromString(value.trimmed(), Qt::ISODateWithMs);
        if (!when.isValid()) {
            *problem = QStringLiteral("的日期 %1 无效").arg(value);
            return false;
        }
        const Kind styled = styleKind(style);
        cell->kind = styled == Kind::Number ? Kind::DateTime : styled;
        cell->number = DateTimeToAutomationDate(when);
        return true;
    }
    case ValueType::Number:
        break;
    }
    bool ok = false;
    cell->number = QStringView(value).trimmed().toDouble(&ok);
    if (!ok) {
        *problem = QStringLiteral("的数值 %1 无效").arg(value);
        return false;
    }
    cell->kind = Kind::Number;
    if (style > 0 && styleKind(style) != Kind::Number)
        setDateSerial(cell, styleKind(style));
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
    if (scanSheet(bytes))
        return true;
    const QString name = m_sheet->name;
    m_sheet->clear();
    m_sheet->name = name;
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

// The quick route mirrors the general one above token for token: the same elements by
// their local names, the same attributes, the same values; whatever it is not sure of, it
// leaves to the general way.
using Token = XmlScanner::Token;

// The text of an element that holds text only (a <t>): another element in it is an error.
bool scanElementText(XmlScanner &xml, std::string *text)
{
    for (;;) {
        switch (xml.next()) {
        case Token::Characters:
            text->append(xml.text().data(), size_t(xml.text().size()));
            break;
        case Token::EndElement:
            return true;
        default:
            return false;
        }
    }
}

// The text directly in the current element (a <v>), the text of elements within left out;
// without a text, the element is only passed over.
bool scanDirectText(XmlScanner &xml, std::string *text)
{
    if (text)
        text->clear();
    for (int depth = 1; depth > 0;) {
        switch (xml.next()) {
        case Token::Characters:
            if (text && depth == 1)
                text->append(xml.text().data(), size_t(xml.text().size()));
            break;
        case Token::StartElement:
            ++depth;
            break;
        case Token::EndElement:
            --depth;
            break;
        default:
            return false;
        }
    }
    return true;
}

bool Reader::scanStringItem(XmlScanner &xml, QString *text)
{
    std::string &bytes = m_itemBytes;
    bytes.clear();
    int depth = 1;
    int phonetic = 0;
    while (depth > 0) {
        switch (xml.next()) {
        case Token::StartElement:
            ++depth;
            if (xml.nameIs("rPh")) {
                ++phonetic;
            } else if (xml.nameIs("t") && phonetic == 0) {
                if (!scanElementText(xml, &bytes))
                    return false;
                --depth;
            }
            break;
        case Token::EndElement:
            --depth;
            if (xml.nameIs("rPh"))
                --phonetic;
            break;
        case Token::Characters:
            break;
        default:
            return false;
        }
    }
    *text = decodeEscapes(utf8Text(bytes));
    return true;
}

bool Reader::scanSharedStrings(const QByteArray &bytes)
{
    XmlScanner xml(bytes);
    for (;;) {
        if (m_matchShapes) {
            QByteArrayView item;
            while (xml.matchStringItem(&item))
                m_strings.push_back(unescapedText(item));
        }
        const Token token = xml.next();
        if (token == Token::EndDocument)
            return true;
        if (token == Token::Unsure)
            return false;
        if (token != Token::StartElement)
            continue;
        if (xml.nameIs("sst")) {
            QByteArrayView count;
            qint64 n = 0;
            if (xml.attribute("uniqueCount", &count) && parseDigits(count, 8, &n) && n > 0 && n < (1 << 24))
                m_strings.reserve(size_t(n));
        } else if (xml.nameIs("si")) {
            QString text;
            if (!scanStringItem(xml, &text))
                return false;
            m_strings.push_back(std::move(text));
        }
    }
}

bool Reader::scanSheet(const QByteArray &bytes)
{
    XmlScanner xml(bytes);
    int rowNumber = 0;
    int lastColumn = 0;
    bool inData = false;
    for (;;) {
        if (m_matchShapes && inData && rowNumber > 0) {
            XmlScanner::Cell shape;
            while (xml.matchCell(&shape)) {
                if (!takeCell(shape, rowNumber, &lastColumn))
                    return false;
            }
        }
        const Token token = xml.next();
        if (token == Token::EndDocument)
            return true;
        if (token == Token::Unsure)
            return false;
        if (token == Token::EndElement && xml.nameIs("sheetData"))
            inData = false;
        if (token != Token::StartElement)
            continue;
        if (xml.nameIs("sheetData")) {
            inData = true;
        } else if (inData && xml.nameIs("row")) {
            QByteArrayView r;
            qint64 next = rowNumber + 1;
            if (xml.attribute("r", &r) && !r.isEmpty() && !parseDigits(r, 7, &next))
                return false;
            if (next <= rowNumber || next > WorkbookSheet::MaxRows)
                return false;
            rowNumber = int(next);
            lastColumn = 0;
        } else if (inData && xml.nameIs("c")) {
            if (rowNumber == 0 || !scanCell(xml, rowNumber, &lastColumn))
                return false;
        }
    }
}

bool Reader::placeCell(QByteArrayView ref, int rowNumber, int *lastColumn, int *row, int *column) const
{
    *row = rowNumber;
    *column = *lastColumn + 1;
    if (!ref.isEmpty() && !parseCellRef(ref, row, column))
        return false;
    if (*row != rowNumber || *column > WorkbookSheet::MaxColumns)
        return false;
    *lastColumn = *column;
    return true;
}

// A cell the scanner matched in place, read as scanCell reads the same tokens.
bool Reader::takeCell(const XmlScanner::Cell &shape, int rowNumber, int *lastColumn)
{
    int row = 0, column = 0;
    if (!placeCell(shape.r, rowNumber, lastColumn, &row, &column))
        return false;
    qint64 style = 0;
    if (!shape.s.isEmpty() && !parseDigits(shape.s, 9, &style))
        return false;
    const bool hasInline = shape.content == XmlScanner::Cell::Content::InlineText;
    QString inlineText;
    if (hasInline)
        inlineText = inlineTextOf(shape.text);
    return storeCell(row, column, valueTypeOf(shape.t), int(style), shape.content == XmlScanner::Cell::Content::Value,
        shape.text, hasInline, std::move(inlineText));
}

bool Reader::scanCell(XmlScanner &xml, int rowNumber, int *lastColumn)
{
    int row = 0, column = 0;
    QByteArrayView ref;
    xml.attribute("r", &ref);
    if (!placeCell(ref, rowNumber, lastColumn, &row, &column))
        return false;
    // Attribute values last until the next element: the type is taken now.
    QByteArrayView type, styleText;
    xml.attribute("t", &type);
    const ValueType valueType = valueTypeOf(type);
    qint64 style = 0;
    if (xml.attribute("s", &styleText) && !styleText.isEmpty() && !parseDigits(styleText, 9, &style))
        return false;

    std::string &value = m_valueBytes;
    bool hasValue = false, hasFormula = false;
    QString inlineText;
    bool hasInline = false;
    for (;;) {
        const Token token = xml.next();
        if (token == Token::EndElement)
            break;
        if (token == Token::Characters)
            continue;
        if (token != Token::StartElement)
            return false;
        if (xml.nameIs("v")) {
            if (!scanDirectText(xml, &value))
                return false;
            hasValue = true;
        } else if (xml.nameIs("is")) {
            if (!scanStringItem(xml, &inlineText))
                return false;
            hasInline = true;
        } else {
            hasFormula = hasFormula || xml.nameIs("f");
            if (!scanDirectText(xml, nullptr))
                return false;
        }
    }
    // The general way words the refusal.
    if (hasFormula && formulaResultMissing(valueType, hasValue, value.empty()))
        return false;
    return storeCell(row, column, valueType, int(style), hasValue,
        QByteArrayView(value.data(), qsizetype(value.size())), hasInline, std::move(inlineText));
}

bool Reader::storeCell(int row, int column, ValueType valueType, int style, bool hasValue, QByteArrayView valueView,
    bool hasInline, QString inlineText)
{
    WorkbookCell cell;
    if (valueType == ValueType::InlineString) {
        if (!hasInline)
            return true;
        cell.kind = Kind::Text;
        cell.text = std::move(inlineText);
    } else if (!hasValue) {
        return true;
    } else if (valueType == ValueType::Shared) {
        qint64 index = 0;
        if (!parseDigits(valueView, 18, &index) || index >= qint64(m_strings.size()))
            return false;
        cell.kind = Kind::Text;
        cell.text = m_strings[size_t(index)];
    } else if (valueType == ValueType::Number) {
        if (!parseDecimal(valueView, &cell.number))
            return false;
        cell.kind = Kind::Number;
        if (style > 0 && styleKind(style) != Kind::Number)
            setDateSerial(&cell, styleKind(style));
    } else {
        m_value = utf8Text(valueView);
        QString problem;
        if (!cellOfValue(valueType, m_value, style, &cell, &problem))
            return false;
    }
    m_sheet->setCell(row, column, std::move(cell));
    return true;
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
    Reader reader(parts, sheet, m_matchShapes);
    if (reader.run())
        return true;
    sheet->clear();
    return fail(reader.error);
}

} // namespace platform
