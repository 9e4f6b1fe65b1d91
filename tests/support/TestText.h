#pragma once

#include <QRegularExpression>
#include <QString>

#include <ostream>
#include <string>

// A text as GoogleTest prints it in a failure message.
inline std::string s(const QString &text)
{
    return text.toStdString();
}

// A text in quotes wherever GoogleTest prints a QString value (an expectation's
// operands, a parameter).
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// A statement with its generated ids (quoted GUIDs) read as <ID>, to compare with a
// fixed text.
inline QString withoutIds(QString text)
{
    return text.replace(QRegularExpression("'[0-9A-Fa-f-]{36}'"), "<ID>");
}
