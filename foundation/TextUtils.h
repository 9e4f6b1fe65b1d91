#pragma once

#include <QString>

// False when the text contains one of the filter words ("select", "--", "1=1", "''",
// ...) with exact letter case; true otherwise. Typed sign-in input passes it first.
bool CheckSqlWords(const QString &text);

// The text without leading and trailing blanks and control characters, with its
// ASCII letters upper-cased (module, class and field names are compared so).
QString TrimUpper(const QString &text);

// The text without leading and trailing characters at or below the blank.
QString TrimBlanks(const QString &text);

// MD5 of the UTF-8 bytes of the text as 32 upper-case hexadecimal digits.
QString MD5Upper(const QString &text);

// The computer's name; empty when the system gives none.
QString GetComputerNameStr();

// The dotted first IPv4 address of the computer's host name; empty on failure.
QString GetLocalIP();
