/*
 * Reads XML straight from a byte buffer through one cursor, m_p, and hands out a token for each
 * call of next(). Start tags push their qualified names on m_open and the prefixes they declare on
 * m_scopes; end tags must match the top of m_open and pop both. Names and plain values are views
 * into the document, while anything that held a reference or a carriage return is rebuilt in
 * m_decoded or m_textBytes. Whatever a helper refuses sets m_unsure, after which next() gives
 * Unsure for good. matchCell() and matchStringItem() try a whole element on a copy of the cursor
 * and commit it only on a full match.
 */
#include "platform/XmlScanner.h"

#include <array>

namespace platform {

namespace {

// What a byte of character data or of an attribute value asks of the scanner.
enum ByteClass : unsigned char { Plain, Less, Amp, Return, Bracket, Quote, High, Control };

// Built at compile time, so the scanning loops decide on each byte with one table lookup. Tab and
// line feed count as Plain and the carriage return has its own class, because text must turn it
// into "\n"; the other bytes below 0x20 are no XML characters and become Control.
constexpr std::array<unsigned char, 256> byteClasses()
{
    std::array<unsigned char, 256> t {};
    for (int c = 0; c < 256; ++c) {
        if (c >= 0x80)
            t[c] = High;
        else if (c < 0x20)
            t[c] = c == '\t' || c == '\n' ? Plain : c == '\r' ? Return : Control;
        else
            t[c] = Plain;
    }
    t['<'] = Less;
    t['&'] = Amp;
    t[']'] = Bracket;
    t['"'] = Quote;
    t['\''] = Quote;
    return t;
}

constexpr std::array<unsigned char, 256> kByteClass = byteClasses();

// Names of the subset: ASCII letters, digits and "._-" (a letter or "_" first).
constexpr bool isNameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// The colon is no name character here: readName() handles it itself, so that it can split the
// prefix from the local name.
constexpr bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

constexpr bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The length of the well-formed UTF-8 sequence of an XML character at p; 0 for a malformed
// one, a surrogate, and the characters below.
int utf8Length(const char *p, const char *end)
{
    // A byte past the end reads as 0, which is no continuation byte, so a sequence cut off by the
    // end of the input comes out as malformed without reading beyond it.
    const auto byte = [&](int i) { return p + i < end ? static_cast<unsigned char>(p[i]) : 0u; };
    const auto continues = [&](int i) { return (byte(i) & 0xC0) == 0x80; };
    const unsigned c = byte(0);
    // C0 and C1 could only begin overlong forms of ASCII, so the two-byte range starts at C2.
    // Those two, a stray continuation byte and F5 to FF match no range and reach the final return
    // 0.
    if (c >= 0xC2 && c <= 0xDF)
        return continues(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        // E0 followed by less than A0 would be an overlong form of a character below U+0800; ED
        // followed by A0 or more would be a surrogate, U+D800 to U+DFFF.
        if (!continues(1) || !continues(2) || (c == 0xE0 && byte(1) < 0xA0) || (c == 0xED && byte(1) >= 0xA0))
            return 0;
        if (c == 0xEF && byte(1) == 0xBF && byte(2) >= 0xBE)
            return 0; // U+FFFE, U+FFFF
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        // F0 followed by less than 90 is overlong for a character below U+10000, and F4 followed
        // by 90 or more lies above U+10FFFF.
        if (!continues(1) || !continues(2) || !continues(3) || (c == 0xF0 && byte(1) < 0x90)
            || (c == 0xF4 && byte(1) >= 0x90))
            return 0;
        return 4;
    }
    return 0;
}

// Does not check u: resolveReference() passes only what isXmlChar() accepts, so surrogates and
// values above U+10FFFF don't get here. U+4E2D takes the three-byte branch: 0xE0 | 4, 0x80 | 0x38
// and 0x80 | 0x2D give E4 B8 AD.
void appendUtf8(std::string *out, char32_t u)
{
    char bytes[4];
    size_t n = 0;
    if (u < 0x80) {
        bytes[n++] = char(u);
    } else if (u < 0x800) {
        bytes[n++] = char(0xC0 | (u >> 6));
        bytes[n++] = char(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        bytes[n++] = char(0xE0 | (u >> 12));
        bytes[n++] = char(0x80 | ((u >> 6) & 0x3F));
        bytes[n++] = char(0x80 | (u & 0x3F));
    } else {
        bytes[n++] = char(0xF0 | (u >> 18));
        bytes[n++] = char(0x80 | ((u >> 12) & 0x3F));
        bytes[n++] = char(0x80 | ((u >> 6) & 0x3F));
        bytes[n++] = char(0x80 | (u & 0x3F));
    }
    out->append(bytes, n);
}

bool isXmlChar(char32_t u)
{
    return u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD)
        || (u >= 0x10000 && u <= 0x10FFFF);
}

// A reference at p ("&amp;", "&#20013;", "&#x4E2D;") resolved onto out; false for any other.
bool resolveReference(const char *&p, const char *end, std::string *out)
{
    // p stays on the "&" until the reference is fully resolved, and nothing is appended before
    // that, so a refusal leaves both the cursor and out as they were.
    const char *q = p + 1;
    if (q < end && *q == '#') {
        ++q;
        const bool hex = q < end && *q == 'x';
        if (hex)
            ++q;
        char32_t u = 0;
        const char *digits = q;
        // Decimal, as most writers give characters outside ASCII ("&#20013;").
        for (; !hex && q < end && *q != ';'; ++q) {
            const unsigned d = unsigned(uchar(*q)) - '0';
            if (d > 9)
                return false;
            u = u * 10 + d;
            // Tested after every digit, so a long run of digits cannot overflow u: at most
            // 0x10FFFF * 10 + 9 is ever computed, which fits 32 bits easily.
            if (u > 0x10FFFF)
                return false;
        }
        // Only hexadecimal digits are still to be read here; the loop above has left a decimal
        // reference at its ";" or at the end, where this one stops at once.
        for (; q < end && *q != ';'; ++q) {
            const char c = *q;
            int d = -1;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            if (d < 0)
                return false;
            u = u * (hex ? 16 : 10) + char32_t(d);
            if (u > 0x10FFFF)
                return false;
        }
        // Refuses a reference without digits ("&#;"), one that the input cuts off before ";", and
        // a number that is no XML character, such as 0 or a surrogate.
        if (q == digits || q == end || !isXmlChar(u))
            return false;
        // A carriage return written as "&#13;" is appended as it is: only one that stands
        // literally in the text is turned into a line feed.
        appendUtf8(out, u);
        p = q + 1;
        return true;
    }
    static constexpr struct
    {
        QByteArrayView name;
        char c;
    } predefined[] = {{"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
    // The table's names include the ";", so "&amp" without it, or a longer name such as
    // "&ampere;", matches nothing and is refused.
    const QByteArrayView rest(q, end);
    for (const auto &e : predefined) {
        if (rest.startsWith(e.name)) {
            *out += e.c;
            p = q + e.name.size();
            return true;
        }
    }
    return false;
}

// Characters of comments and instructions are checked as those of text are.
bool skipTo(const char *&p, const char *end, QByteArrayView stop, bool comment)
{
    while (p < end) {
        const char c = *p;
        // Must come before the "--" test, or the "-->" that closes a comment would itself be
        // refused. In "--->" the first "-" does not begin "-->", so the "--" test refuses it.
        if (c == stop[0] && QByteArrayView(p, end).startsWith(stop))
            return true;
        if (comment && c == '-' && p + 1 < end && p[1] == '-')
            return false; // "--" only closes a comment
        const unsigned char cls = kByteClass[static_cast<unsigned char>(c)];
        if (cls == Control)
            return false;
        if (cls == High) {
            const int n = utf8Length(p, end);
            if (n == 0)
                return false;
            p += n;
        } else {
            ++p;
        }
    }
    return false;
}

// The names reserved for the prefixes "xml" and "xmlns". declareNamespaces() refuses an attribute
// value equal to either one, so neither can be bound to another prefix.
const QByteArrayView kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
const QByteArrayView kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

} // namespace

XmlScanner::XmlScanner(QByteArrayView document)
    : m_p(document.data())
    , m_end(document.data() + document.size())
{
    const QByteArrayView head(m_p, m_end);
    // The byte after "<?xml" decides: "<?xml-stylesheet" has a "-" there and is left to next() as
    // an ordinary instruction. The size test comes first because head[5] must exist. Without a
    // declaration the cursor stays at the start.
    if (head.startsWith("<?xml") && head.size() > 5 && (isSpace(head[5]) || head[5] == '?'))
        m_unsure = !readDeclaration();
    else if (head.startsWith("\xEF\xBB\xBF"))
        m_unsure = true;
}

// <?xml version="1.0" encoding="UTF-8" standalone="yes"?>, each part as the grammar orders it.
bool XmlScanner::readDeclaration()
{
    m_p += 5;
    static constexpr QByteArrayView names[] = {"version", "encoding", "standalone"};
    // The index of the first part that may still come. The search for a name starts here, so a
    // part may be left out but neither repeated nor put back in order: after "standalone" it is 3,
    // and a following "encoding" finds nothing.
    int next = 0;
    for (;;) {
        const char *before = m_p;
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
        if (QByteArrayView(m_p, m_end).startsWith("?>")) {
            m_p += 2;
            // "<?xml?>" arrives here with next still 0 and is refused, as the version is required.
            return next > 0;
        }
        // No white space was passed, so this part is glued to the one before it, as in
        // version="1.0"encoding="UTF-8".
        if (m_p == before)
            return false;
        const char *nameStart = m_p;
        while (m_p < m_end && isNameStart(*m_p))
            ++m_p;
        const QByteArrayView name(nameStart, m_p);
        int which = next;
        while (which < 3 && name != names[which])
            ++which;
        // The second half keeps the version first: with next at 0, finding "encoding" or
        // "standalone" means it was left out.
        if (which == 3 || (next == 0 && which != 0))
            return false;
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
        if (m_p == m_end || *m_p != '=')
            return false;
        ++m_p;
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
        if (m_p == m_end || (*m_p != '"' && *m_p != '\''))
            return false;
        const char quote = *m_p++;
        const char *valueStart = m_p;
        while (m_p < m_end && *m_p != quote)
            ++m_p;
        if (m_p == m_end)
            return false;
        const QByteArrayView value(valueStart, m_p++);
        if ((which == 0 && value != "1.0") || (which == 1 && value.compare("utf-8", Qt::CaseInsensitive) != 0)
            || (which == 2 && value != "yes" && value != "no"))
            return false;
        next = which + 1;
    }
}

XmlScanner::Token XmlScanner::next()
{
    // The start tag of an empty element such as <a/> has given StartElement, and its end is given
    // now without reading anything. m_name still holds the element's name, so name() answers for
    // this token too.
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_open.pop_back();
        // A scope carries the depth of the element that declared it. When an element at depth 2
        // closes, m_open shrinks to 1 and the scopes of depth 2 go, while those of the root, depth
        // 1, stay.
        while (!m_scopes.empty() && m_scopes.back().depth > m_open.size())
            m_scopes.pop_back();
        return Token::EndElement;
    }
    while (!m_unsure) {
        // The end of the input is good only after a root that has been closed. Nothing changes
        // here, so further calls give EndDocument again.
        if (m_p == m_end) {
            if (m_open.empty() && m_rootSeen)
                return Token::EndDocument;
            break;
        }
        if (*m_p != '<') {
            if (!m_open.empty()) {
                if (!readCharacters())
                    break;
                return Token::Characters;
            }
            // Between the prolog, the root and the end only white space stands.
            while (m_p < m_end && isSpace(*m_p))
                ++m_p;
            if (m_p < m_end && *m_p != '<')
                break;
            // Goes round again because the white space may have run up to the end of the input,
            // which the test at the top of the loop must judge.
            continue;
        }
        const QByteArrayView rest(m_p, m_end);
        // A "<" that is the last byte gives '\0', which fits no branch below and ends in Unsure.
        const char second = rest.size() >= 2 ? rest[1] : '\0';
        if (isNameStart(second)) {
            const Token token = readStartTag();
            if (token == Token::Unsure)
                break;
            return token;
        }
        if (second == '/') {
            const Token token = readEndTag();
            if (token == Token::Unsure)
                break;
            return token;
        }
        if (rest.startsWith("<!--")) {
            if (!skipComment())
                break;
            continue;
        }
        if (second == '?') {
            if (!skipProcessingInstruction())
                break;
            continue;
        }
        break; // a document type, CDATA, or not XML
    }
    // Sticky: a helper may have stopped in the middle of a construct, so m_p is no longer at the
    // start of a token and scanning cannot resume from it.
    m_unsure = true;
    return Token::Unsure;
}

// Takes "name" or "prefix:name" and leaves m_p on the first byte after it. For "r:id" the prefix
// is "r" and the local name "id"; without a colon the prefix is null and the local name is the
// whole. The views point into the document, which lets m_open and m_scopes keep them.
bool XmlScanner::readName(QByteArrayView *qualified, QByteArrayView *prefix, QByteArrayView *local)
{
    const char *start = m_p;
    const char *colon = nullptr;
    if (m_p == m_end || !isNameStart(*m_p))
        return false;
    ++m_p;
    while (m_p < m_end) {
        const char c = *m_p;
        if (isNameChar(c)) {
            ++m_p;
        } else if (c == ':') {
            // Refuses a second colon, and a colon at the end or before something that cannot start
            // a name. The first byte after the colon is thereby checked, so the cursor may step
            // over both.
            if (colon || m_p + 1 == m_end || !isNameStart(m_p[1]))
                return false;
            colon = m_p;
            m_p += 2;
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            return false; // names beyond ASCII are left to the full reader
        } else {
            break;
        }
    }
    *qualified = QByteArrayView(start, m_p);
    *prefix = colon ? QByteArrayView(start, colon) : QByteArrayView();
    *local = colon ? QByteArrayView(colon + 1, m_p) : *qualified;
    return true;
}

XmlScanner::Token XmlScanner::readStartTag()
{
    if (m_rootSeen && m_open.empty())
        return Token::Unsure; // a second root
    ++m_p;
    QByteArrayView qualified, prefix, local;
    if (!readName(&qualified, &prefix, &local))
        return Token::Unsure;
    // Attribute values last until the next start tag: both stores are emptied here and not at an
    // end tag.
    m_attributes.clear();
    m_decoded.clear();
    bool empty = false;
    for (;;) {
        const char *before = m_p;
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
        if (m_p == m_end)
            return Token::Unsure;
        if (*m_p == '>') {
            ++m_p;
            break;
        }
        if (*m_p == '/') {
            if (m_p + 1 == m_end || m_p[1] != '>')
                return Token::Unsure;
            m_p += 2;
            empty = true;
            break;
        }
        // The cursor has not moved, so no white space separates this attribute from the element
        // name or from the previous value, as in a="1"b="2".
        if (m_p == before)
            return Token::Unsure; // attributes stand apart
        Attribute a;
        QByteArrayView attributePrefix, attributeLocal;
        if (!readName(&a.qualifiedName, &attributePrefix, &attributeLocal))
            return Token::Unsure;
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
        if (m_p == m_end || *m_p != '=')
            return Token::Unsure;
        ++m_p;
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
        if (!readAttributeValue(&a))
            return Token::Unsure;
        m_attributes.push_back(a);
    }
    // Comes before the check of the element's own prefix, since an element may use a prefix that
    // it declares itself, as in <x:a xmlns:x="..">.
    if (!declareNamespaces())
        return Token::Unsure;
    if (!prefix.isEmpty() && (prefix == "xml" || prefix == "xmlns" || !prefixDeclared(prefix)))
        return Token::Unsure;
    // The qualified name is kept, not the local one, because an end tag must repeat the prefix as
    // well. The push comes after declareNamespaces(), which counts on this element not being in
    // m_open yet.
    m_open.push_back(qualified);
    m_rootSeen = true;
    m_name = local;
    m_pendingEnd = empty;
    return Token::StartElement;
}

bool XmlScanner::readAttributeValue(Attribute *attribute)
{
    if (m_p == m_end || (*m_p != '"' && *m_p != '\''))
        return false;
    const char quote = *m_p++;
    // Start of the bytes not yet copied. While no reference turns up nothing is copied, and the
    // value is a view of the document.
    const char *run = m_p;
    bool decoded = false;
    for (;;) {
        if (m_p == m_end)
            return false;
        const char c = *m_p;
        if (c == quote)
            break;
        switch (kByteClass[static_cast<unsigned char>(c)]) {
        case Less:
        case Control:
            return false;
        case Amp:
            if (!decoded) {
                // An offset and not a pointer, because m_decoded is shared by all values of the
                // tag and may move as later ones are appended. For a="x&amp;y" b="&lt;", a gets
                // offset 0 and size 3, b offset 3 and size 1.
                attribute->decodedFrom = qsizetype(m_decoded.size());
                decoded = true;
            }
            m_decoded.append(run, m_p);
            if (!resolveReference(m_p, m_end, &m_decoded))
                return false;
            run = m_p;
            // Continues the outer loop, as the switch is no loop; resolveReference() has already
            // moved m_p past the ";".
            continue;
        case High: {
            const int n = utf8Length(m_p, m_end);
            if (n == 0)
                return false;
            m_p += n;
            continue;
        }
        default:
            ++m_p;
            continue;
        }
    }
    if (decoded) {
        m_decoded.append(run, m_p);
        attribute->decodedSize = qsizetype(m_decoded.size()) - attribute->decodedFrom;
    } else {
        attribute->raw = QByteArrayView(run, m_p);
    }
    ++m_p;
    return true;
}

bool XmlScanner::attribute(QByteArrayView qualifiedName, QByteArrayView *value) const
{
    for (const Attribute &a : m_attributes) {
        if (same(a.qualifiedName, qualifiedName)) {
            *value = a.decodedFrom < 0 ? a.raw : QByteArrayView(m_decoded.data() + a.decodedFrom, a.decodedSize);
            return true;
        }
    }
    return false;
}

// The namespaces the element declares, and its attributes each named once: a
// namespace-aware reader refuses a redefined attribute and an undeclared prefix.
bool XmlScanner::declareNamespaces()
{
    // The element is pushed only after this returns, so its depth is one more than the number now
    // open.
    const size_t depth = m_open.size() + 1;
    for (size_t i = 0; i < m_attributes.size(); ++i) {
        const QByteArrayView name = m_attributes[i].qualifiedName;
        const void *colonAt = std::memchr(name.data(), ':', size_t(name.size()));
        const qsizetype colon = colonAt ? static_cast<const char *>(colonAt) - name.data() : -1;
        const QByteArrayView local = colon < 0 ? name : name.sliced(colon + 1);
        for (size_t j = 0; j < i; ++j) {
            const QByteArrayView other = m_attributes[j].qualifiedName;
            // Two prefixed attributes with the same local name are refused even when their
            // prefixes differ: a:id and b:id would be the same attribute if both prefixes stood
            // for one namespace, and the scanner does not compare namespaces. An unprefixed id
            // beside a:id is accepted.
            if (same(other, name)
                || (colon >= 0 && other.size() > local.size() && other[other.size() - local.size() - 1] == ':'
                    && same(other.last(local.size()), local)))
                return false;
        }
        if (colon < 0 && !same(name, "xmlns"))
            continue;
        QByteArrayView value;
        // Finds this very attribute, since an earlier one of the same name has just been ruled
        // out.
        attribute(name, &value);
        if (value == kXmlNamespace || value == kXmlnsNamespace)
            return false;
        // Empty for a plain "xmlns". A default namespace passes both branches below and is not
        // recorded, because only prefixes are ever looked up.
        const QByteArrayView prefix = name.first(colon < 0 ? 0 : colon);
        if (prefix == "xmlns") {
            if (local == "xml" || local == "xmlns" || value.isEmpty())
                return false;
            m_scopes.push_back({local, depth});
        } else if (prefix != "xml" && !prefix.isEmpty() && !prefixDeclared(prefix)) {
            // Declarations come first: a prefix an attribute uses may be declared after it.
            bool later = false;
            // Only later attributes need a look: a declaration before this one is already in
            // m_scopes, where prefixDeclared() would have found it.
            for (size_t j = i + 1; j < m_attributes.size() && !later; ++j) {
                const QByteArrayView d = m_attributes[j].qualifiedName;
                later = d.startsWith("xmlns:") && d.sliced(6) == prefix;
            }
            if (!later)
                return false;
        }
    }
    return true;
}

bool XmlScanner::prefixDeclared(QByteArrayView prefix) const
{
    for (auto it = m_scopes.rbegin(); it != m_scopes.rend(); ++it) {
        if (it->prefix == prefix)
            return true;
    }
    return false;
}

XmlScanner::Token XmlScanner::readEndTag()
{
    m_p += 2;
    QByteArrayView qualified, prefix, local;
    if (!readName(&qualified, &prefix, &local))
        return Token::Unsure;
    while (m_p < m_end && isSpace(*m_p))
        ++m_p;
    // The empty test must stand before back(). The comparison takes the whole qualified name, so
    // </b:x> does not close <a:x>.
    if (m_p == m_end || *m_p != '>' || m_open.empty() || !same(m_open.back(), qualified))
        return Token::Unsure;
    ++m_p;
    m_open.pop_back();
    while (!m_scopes.empty() && m_scopes.back().depth > m_open.size())
        m_scopes.pop_back();
    m_name = local;
    return Token::EndElement;
}

bool XmlScanner::readCharacters()
{
    const char *start = m_p;
    const char *run = m_p;
    bool copied = false;
    // Appends the bytes since run to m_textBytes, emptying it the first time. Text without
    // references or carriage returns thus never touches the buffer. The caller must set run anew
    // once it has passed what it replaces.
    const auto copyRun = [&] {
        if (!copied) {
            m_textBytes.clear();
            copied = true;
        }
        m_textBytes.append(run, m_p);
    };
    while (m_p < m_end) {
        switch (kByteClass[static_cast<unsigned char>(*m_p)]) {
        case Plain:
        case Quote:
            ++m_p;
            continue;
        case Less:
            // Leaves the switch only, and the break after the switch then leaves the loop. The "<"
            // stays unread for the next token.
            break;
        case Amp:
            copyRun();
            if (!resolveReference(m_p, m_end, &m_textBytes))
                return false;
            run = m_p;
            continue;
        case Return: // "\r\n" and a lone "\r" are line ends, read as "\n"
            copyRun();
            m_textBytes += '\n';
            ++m_p;
            if (m_p < m_end && *m_p == '\n')
                ++m_p;
            run = m_p;
            continue;
        case Bracket:
            // "]]>" may not stand in character data, while a "]" in any other place is ordinary
            // text.
            if (QByteArrayView(m_p, m_end).startsWith("]]>"))
                return false;
            ++m_p;
            continue;
        case High: {
            const int n = utf8Length(m_p, m_end);
            if (n == 0)
                return false;
            m_p += n;
            continue;
        }
        default:
            return false;
        }
        break;
    }
    // Also reached when the input ends without a "<". The text is still given out, and the
    // following next() finds the element unclosed and turns to Unsure.
    if (copied) {
        copyRun();
        m_text = QByteArrayView(m_textBytes.data(), qsizetype(m_textBytes.size()));
    } else {
        m_text = QByteArrayView(start, m_p);
    }
    return true;
}

namespace {

// The bytes of a literal at p, passed over; its length is known where it is used.
template <qsizetype N> bool take(const char *&p, const char *end, const char (&expected)[N])
{
    constexpr qsizetype n = N - 1;
    if (end - p < n || std::memcmp(p, expected, size_t(n)) != 0)
        return false;
    p += n;
    return true;
}

// Character data up to the next "<" without line ends or "]"; its references are resolved
// into *resolved, and the text is then there.
bool plainText(const char *&p, const char *end, std::string *resolved, QByteArrayView *text)
{
    const char *start = p;
    const char *run = p;
    bool copied = false;
    while (p < end) {
        switch (kByteClass[static_cast<unsigned char>(*p)]) {
        case Plain:
        case Quote:
            ++p;
            continue;
        case Less:
            if (copied) {
                resolved->append(run, p);
                *text = QByteArrayView(resolved->data(), qsizetype(resolved->size()));
            } else {
                *text = QByteArrayView(start, p);
            }
            return true;
        case Amp:
            if (!copied) {
                resolved->clear();
                copied = true;
            }
            resolved->append(run, p);
            if (!resolveReference(p, end, resolved))
                return false;
            run = p;
            continue;
        case High: {
            const int n = utf8Length(p, end);
            if (n == 0)
                return false;
            p += n;
            continue;
        }
        default:
            return false;
        }
    }
    return false;
}

// A quoted attribute value that needs nothing resolved.
bool plainValue(const char *&p, const char *end, QByteArrayView *value)
{
    if (p == end || (*p != '"' && *p != '\''))
        return false;
    const char quote = *p++;
    const char *start = p;
    while (p < end) {
        const char c = *p;
        if (c == quote) {
            *value = QByteArrayView(start, p);
            ++p;
            return true;
        }
        switch (kByteClass[static_cast<unsigned char>(c)]) {
        case Plain:
        case Quote:
        case Bracket:
            ++p;
            continue;
        case High: {
            const int n = utf8Length(p, end);
            if (n == 0)
                return false;
            p += n;
            continue;
        }
        default:
            return false;
        }
    }
    return false;
}

// <t> or <t xml:space="preserve">, its text and </t>.
bool plainTextElement(const char *&p, const char *end, std::string *resolved, QByteArrayView *text)
{
    return (take(p, end, "<t>") || take(p, end, "<t xml:space=\"preserve\">")) && plainText(p, end, resolved, text)
        && take(p, end, "</t>");
}

} // namespace

bool XmlScanner::matchCell(Cell *cell)
{
    // An empty element's end still has to be given by next(), and outside the root neither shape
    // can stand; m_p is then left alone.
    if (m_pendingEnd || m_unsure || m_open.empty())
        return false;
    const char *p = m_p;
    while (p < m_end && isSpace(*p))
        ++p;
    // Takes also the beginning of longer names such as "<col"; the loop below refuses them, as the
    // byte after "<c" must be ">", "/" or a space.
    if (!take(p, m_end, "<c"))
        return false;
    Cell found;
    bool seen[3] = {false, false, false};
    for (;;) {
        if (p == m_end)
            return false;
        if (*p == '>') {
            ++p;
            break;
        }
        if (*p == '/') {
            if (!take(p, m_end, "/>"))
                return false;
            m_p = p;
            *cell = found;
            return true;
        }
        // Exactly one space, one letter and "=" are expected. In "<c />" the third byte is ">" and
        // not "=", so that form is left to next().
        if (*p != ' ' || m_end - p < 3 || p[2] != '=')
            return false;
        const char name = p[1];
        const int which = name == 'r' ? 0 : name == 's' ? 1 : name == 't' ? 2 : -1;
        if (which < 0 || seen[which])
            return false;
        seen[which] = true;
        p += 3;
        QByteArrayView *value = which == 0 ? &found.r : which == 1 ? &found.s : &found.t;
        if (!plainValue(p, m_end, value))
            return false;
    }
    if (take(p, m_end, "<v>")) {
        if (!plainText(p, m_end, &m_textBytes, &found.text) || !take(p, m_end, "</v>"))
            return false;
        found.content = Cell::Content::Value;
    } else if (take(p, m_end, "<is>")) {
        if (!plainTextElement(p, m_end, &m_textBytes, &found.text) || !take(p, m_end, "</is>"))
            return false;
        found.content = Cell::Content::InlineText;
    }
    if (!take(p, m_end, "</c>"))
        return false;
    // The cursor and *cell change only on a match. m_open needs no change, since the element was
    // opened and closed within it. m_textBytes may have been overwritten even by a failed try.
    m_p = p;
    *cell = found;
    return true;
}

bool XmlScanner::matchStringItem(QByteArrayView *text)
{
    if (m_pendingEnd || m_unsure || m_open.empty())
        return false;
    const char *p = m_p;
    while (p < m_end && isSpace(*p))
        ++p;
    QByteArrayView found;
    if (!take(p, m_end, "<si>") || !plainTextElement(p, m_end, &m_textBytes, &found) || !take(p, m_end, "</si>"))
        return false;
    m_p = p;
    *text = found;
    return true;
}

bool XmlScanner::skipComment()
{
    m_p += 4;
    if (!skipTo(m_p, m_end, "-->", true))
        return false;
    m_p += 3;
    return true;
}

bool XmlScanner::skipProcessingInstruction()
{
    m_p += 2;
    QByteArrayView target, prefix, local;
    // Refusing the target "xml" in any case means that a declaration is accepted only as the very
    // first bytes, where the constructor reads it.
    if (!readName(&target, &prefix, &local) || !prefix.isEmpty() || target.compare("xml", Qt::CaseInsensitive) == 0)
        return false;
    // The target ends the instruction or stands apart from its data.
    if (m_p == m_end || (!isSpace(*m_p) && !QByteArrayView(m_p, m_end).startsWith("?>")))
        return false;
    if (!skipTo(m_p, m_end, "?>", false))
        return false;
    m_p += 2;
    return true;
}

} // namespace platform
