#include "platform/XmlScanner.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using platform::XmlScanner;
using Token = XmlScanner::Token;

namespace {

[[noreturn]] void disagree(const char *what, const QByteArray &input)
{
    std::fprintf(stderr, "the scanner and QXmlStreamReader disagree: %s\n", what);
    std::fwrite(input.constData(), 1, size_t(input.size()), stderr);
    std::fputc('\n', stderr);
    std::abort();
}

// The text QXmlStreamReader gives up to its next element token, joined.
QXmlStreamReader::TokenType nextElementToken(QXmlStreamReader &xml, QString *text)
{
    text->clear();
    for (;;) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::Characters || token == QXmlStreamReader::EntityReference)
            *text += xml.text();
        else if (token != QXmlStreamReader::Comment && token != QXmlStreamReader::ProcessingInstruction
            && token != QXmlStreamReader::StartDocument)
            return token;
    }
}

// The scanner's UTF-8 as the reader decodes it: a U+FEFF that starts a text is part of it.
QString decoded(QByteArrayView utf8)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(utf8);
}

// The general way's next token other than text; the text passed over is white space only
// (the loop passes it over before a shape).
Token nextAfterSpace(XmlScanner &general, const QByteArray &input)
{
    for (;;) {
        const Token token = general.next();
        if (token != Token::Characters)
            return token;
        for (const char c : general.text()) {
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                disagree("shape after text", input);
        }
    }
}

void expectElement(XmlScanner &general, Token token, QByteArrayView name, const QByteArray &input)
{
    if (nextAfterSpace(general, input) != token || general.name() != name)
        disagree("shape element", input);
}

// The text the general way gives before the element that ends it, joined.
void expectText(XmlScanner &general, QByteArrayView text, QByteArrayView name, const QByteArray &input)
{
    QByteArray joined;
    Token token;
    while ((token = general.next()) == Token::Characters)
        joined += general.text();
    if (token != Token::EndElement || general.name() != name || joined != text)
        disagree("shape text", input);
}

void expectAttribute(XmlScanner &general, const char (&name)[2], QByteArrayView mine, const QByteArray &input)
{
    QByteArrayView value;
    const bool present = general.attribute(name, &value);
    if (present == mine.isNull() || (present && value != mine))
        disagree("shape attribute", input);
}

// The cells and string items the loop matches in place, token for token against the
// general way over the same bytes, which must be sure of them too.
void compareShapes(const QByteArray &input)
{
    XmlScanner quick(input), general(input);
    for (;;) {
        XmlScanner::Cell cell;
        QByteArrayView item;
        if (quick.matchCell(&cell)) {
            expectElement(general, Token::StartElement, "c", input);
            expectAttribute(general, "r", cell.r, input);
            expectAttribute(general, "s", cell.s, input);
            expectAttribute(general, "t", cell.t, input);
            if (cell.content == XmlScanner::Cell::Content::Value) {
                expectElement(general, Token::StartElement, "v", input);
                expectText(general, cell.text, "v", input);
            } else if (cell.content == XmlScanner::Cell::Content::InlineText) {
                expectElement(general, Token::StartElement, "is", input);
                expectElement(general, Token::StartElement, "t", input);
                expectText(general, cell.text, "t", input);
                expectElement(general, Token::EndElement, "is", input);
            }
            expectElement(general, Token::EndElement, "c", input);
            continue;
        }
        if (quick.matchStringItem(&item)) {
            expectElement(general, Token::StartElement, "si", input);
            expectElement(general, Token::StartElement, "t", input);
            expectText(general, item, "t", input);
            expectElement(general, Token::EndElement, "si", input);
            continue;
        }
        const Token mine = quick.next();
        const bool element = mine == Token::StartElement || mine == Token::EndElement;
        if (general.next() != mine || (element && general.name() != quick.name())
            || (mine == Token::Characters && general.text() != quick.text()))
            disagree("shapes left to the general way", input);
        if (mine == Token::EndDocument || mine == Token::Unsure)
            return;
    }
}

} // namespace

// Any bytes: the loop's shapes are the general way's tokens; whatever the scanner reads to the end of the document,
// QXmlStreamReader reads without an error, element for element, with the same names, attribute values and texts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    compareShapes(input);
    struct Step
    {
        Token token;
        QByteArray name;
        QString text; // the text before it
    };
    QList<Step> steps;
    {
        XmlScanner scanner(input);
        QString text;
        for (;;) {
            const Token token = scanner.next();
            if (token == Token::Unsure)
                return 0; // left to QXmlStreamReader: nothing to compare
            if (token == Token::Characters) {
                text += decoded(scanner.text());
                continue;
            }
            Step step {token, scanner.name().toByteArray(), text};
            text.clear();
            steps.append(step);
            if (token == Token::EndDocument)
                break;
        }
    }
    // The scanner is sure: the reader must read the same.
    QXmlStreamReader xml(input);
    XmlScanner scanner(input);
    for (const Step &step : steps) {
        QString text;
        const QXmlStreamReader::TokenType token = nextElementToken(xml, &text);
        if (xml.hasError())
            disagree(qPrintable(xml.errorString()), input);
        if (text != step.text)
            disagree("text", input);
        Token mine;
        do
            mine = scanner.next();
        while (mine == Token::Characters);
        const bool same = (mine == Token::StartElement && token == QXmlStreamReader::StartElement)
            || (mine == Token::EndElement && token == QXmlStreamReader::EndElement)
            || (mine == Token::EndDocument && token == QXmlStreamReader::EndDocument);
        if (!same)
            disagree("token", input);
        if (mine == Token::EndDocument)
            break;
        if (xml.name().toUtf8() != step.name)
            disagree("name", input);
        if (mine == Token::StartElement) {
            for (const QXmlStreamAttribute &a : xml.attributes()) {
                QByteArrayView value;
                if (!scanner.attribute(a.qualifiedName().toUtf8(), &value))
                    disagree("attribute missing", input);
                // White space in a value is left as written (the reader's values hold none).
                if (!value.contains('\t') && !value.contains('\n') && !value.contains('\r')
                    && decoded(value) != a.value())
                    disagree("attribute value", input);
            }
        }
    }
    return 0;
}
