#pragma once

#include <QByteArrayView>

#include <cstring>
#include <string>
#include <vector>

namespace platform {

// A pull scanner over the bytes of a UTF-8 XML document, for the large parts of an office
// file, where decoding every character into a QString made QXmlStreamReader most of the
// time of a read. It reads the plain subset such parts are written in: elements, attributes,
// character data, the predefined entities and character references, comments and processing
// instructions, namespace prefixes checked as a namespace-aware reader checks them. Anything
// outside that subset (a document type, CDATA, a byte-order mark before the document, another encoding) and
// anything not well-formed ends the scan with Unsure: the caller then reads the document with
// QXmlStreamReader, which gives the verdict and the place of an error. Whatever the scanner
// does return, that reader returns too.
class XmlScanner
{
public:
    enum class Token { StartElement, EndElement, Characters, EndDocument, Unsure };

    // The bytes must outlive the scanner: names, values and texts point into them.
    explicit XmlScanner(QByteArrayView document);

    Token next();

    // StartElement, EndElement: the local name (without its prefix).
    QByteArrayView name() const { return m_name; }
    template <qsizetype N> bool nameIs(const char (&name)[N]) const { return same(m_name, name); }
    // StartElement: the value of the attribute of this qualified name, references resolved
    // (white space as written); false when the element has none.
    bool attribute(QByteArrayView qualifiedName, QByteArrayView *value) const;
    template <qsizetype N> bool attribute(const char (&qualifiedName)[N], QByteArrayView *value) const
    {
        return attribute(QByteArrayView(qualifiedName, N - 1), value);
    }
    // Characters: the text, references resolved and line ends made "\n" (UTF-8); valid
    // until the next call.
    QByteArrayView text() const { return m_text; }

    // The plain shapes a spreadsheet writes by the hundred thousand, matched in place by a
    // loop that knows them, at the place of the next token (white space before is passed
    // over). A sheet cell: <c r=".." s=".." t=".."> (each attribute at most once, in any
    // order, unprefixed) holding <v>..</v>, <is><t>..</t></is> or nothing, or written empty.
    // A string item: <si><t>..</t></si>. The texts hold no line end and no "]", their
    // character references and predefined entities resolved (the text then valid until the
    // next call); the attribute values hold no reference. Anything else (a prefix, another
    // entity, rich text, a formula, another attribute, other white space) is not matched, and
    // the scanner stands where it stood, for next() to read the general way. A match is what
    // next() would give token for token.
    struct Cell
    {
        enum class Content { None, Value, InlineText };
        QByteArrayView r, s, t; // null when absent
        Content content = Content::None;
        QByteArrayView text; // the <v> or <t> text
    };
    bool matchCell(Cell *cell);
    bool matchStringItem(QByteArrayView *text);

    // Equal bytes, the length compared first: most names differ in it.
    template <qsizetype N> static bool same(QByteArrayView a, const char (&b)[N])
    {
        return a.size() == N - 1 && std::memcmp(a.data(), b, N - 1) == 0;
    }
    static bool same(QByteArrayView a, QByteArrayView b)
    {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), size_t(a.size())) == 0;
    }

private:
    struct Attribute
    {
        QByteArrayView qualifiedName;
        QByteArrayView raw; // as written, when nothing in it needed resolving
        qsizetype decodedFrom = -1; // else the offset of its value in m_decoded
        qsizetype decodedSize = 0;
    };
    struct Scope
    {
        QByteArrayView prefix;
        size_t depth;
    };

    bool readDeclaration();
    Token readStartTag();
    Token readEndTag();
    bool skipComment();
    bool skipProcessingInstruction();
    bool readCharacters();
    bool readName(QByteArrayView *qualified, QByteArrayView *prefix, QByteArrayView *local);
    bool readAttributeValue(Attribute *attribute);
    bool declareNamespaces();
    bool prefixDeclared(QByteArrayView prefix) const;

    const char *m_p;
    const char *m_end;
    bool m_pendingEnd = false; // EndElement after an empty element's StartElement
    bool m_rootSeen = false;
    bool m_unsure = false;
    QByteArrayView m_name;
    QByteArrayView m_text;
    std::string m_textBytes; // the text when references or line ends were resolved
    std::string m_decoded; // attribute values that held references
    std::vector<Attribute> m_attributes;
    std::vector<QByteArrayView> m_open; // qualified names of the open elements
    std::vector<Scope> m_scopes; // prefixes declared, with the depth of their element
};

} // namespace platform
