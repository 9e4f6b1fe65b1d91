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

} // namespace

// Any bytes: whatever the scanner reads to the end of the document, QXmlStreamReader reads
// without an error, element for element, with the same names, attribute values and texts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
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
