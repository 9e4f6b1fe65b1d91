#include "foundation/SqlText.h"

#include "foundation/LogFile.h"

#include <QRegularExpression>

#include <algorithm>

QString QuotedStr(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString MaskSqlLiterals(const QString &sql)
{
    const QChar quote = QLatin1Char('\'');
    QString masked;
    masked.reserve(sql.size());
    for (qsizetype at = 0; at < sql.size(); ++at) {
        if (sql.at(at) != quote) {
            masked += sql.at(at);
            continue;
        }
        ++at;
        while (at < sql.size() && (sql.at(at) != quote || (at + 1 < sql.size() && sql.at(at + 1) == quote)))
            at += sql.at(at) == quote ? 2 : 1;
        masked += QLatin1String("'***'");
    }
    return masked;
}

namespace {

// Where the value the server quotes back opens: the quote after "Truncated value: " or
// "... value '" (the truncation and conversion messages), or after "值" in the Chinese ones;
// -1 when the message quotes no value. A name that merely ends in "value" ("column
// 'VALUE'") has no blank or colon before its quote.
qsizetype quotedValueStart(const QString &message)
{
    static const QRegularExpression marker(QStringLiteral("(?:\\bvalue(?::\\s*|\\s+)|值\\s*[:：]?\\s*)(['‘“「])"));
    const QRegularExpressionMatch m = marker.match(message);
    return m.hasMatch() ? m.capturedStart(1) : -1;
}

QString maskPairedQuotes(const QString &message)
{
    // Paired from the end: a value quoted back comes last ("Truncated value: '...'."), so a
    // quote inside it is taken as part of it, not as the end of an earlier text.
    const QChar quote = QLatin1Char('\'');
    QString reversed = message;
    std::reverse(reversed.begin(), reversed.end());
    qsizetype left = reversed.count(quote);
    QString masked;
    masked.reserve(reversed.size());
    for (qsizetype at = 0; at < reversed.size(); ++at) {
        if (reversed.at(at) != quote) {
            masked += reversed.at(at);
            continue;
        }
        --left; // the quote that ends the text
        qsizetype start = at + 1;
        for (; start < reversed.size(); ++start) {
            if (reversed.at(start) != quote)
                continue;
            --left;
            const bool boundary = start + 1 >= reversed.size() || !reversed.at(start + 1).isLetterOrNumber();
            if (boundary && left % 2 == 0)
                break;
        }
        masked += QLatin1String("'***'");
        at = start;
    }
    std::reverse(masked.begin(), masked.end());
    return masked;
}

} // namespace

QString MaskQuotedTexts(const QString &message)
{
    // The value may hold quotes, blanks and stops in any number: nothing after its opening
    // quote can be told apart from it, so all of it goes.
    const qsizetype value = quotedValueStart(message);
    if (value < 0)
        return maskPairedQuotes(message);
    return maskPairedQuotes(message.left(value)) + QLatin1String("'***'");
}

bool IsSqlName(const QString &name)
{
    if (name.isEmpty())
        return false;
    bool partStart = true;
    for (const QChar c : name) {
        if (c == QLatin1Char('.')) {
            if (partStart)
                return false;
            partStart = true;
        } else if (c.isLetterOrNumber() || c == QLatin1Char('_')) {
            partStart = false;
        } else {
            return false;
        }
    }
    return !partStart;
}

bool CheckSqlName(const QString &name)
{
    if (IsSqlName(name))
        return true;
    AddLogLine(ErrorLogFile, QStringLiteral("名称不合法，语句未发送：") + name);
    return false;
}
