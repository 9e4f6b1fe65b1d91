#pragma once

#include <QString>

// A text as a SQL string literal: in single quotes, every single quote inside doubled.
// Every value that goes into composed SQL text passes through here.
QString QuotedStr(const QString &text);

// The statement with every quoted text literal written as '***' (N'...' as N'***'; a doubled
// quote belongs to its literal, an unclosed one runs to the end), for logs that must not keep
// the values a statement carried; names, numbers and keywords stay as they are.
QString MaskSqlLiterals(const QString &sql);

// A server's message with every quoted text written as '***', for the log of a statement
// that carried a secret. The server quotes values as they are, without doubling a quote
// inside, so a quoted value (after "Truncated value: " or "value " in the truncation and
// conversion messages, after "值" in their Chinese texts) is masked from its opening quote
// to the message's end. The names before it are paired from the end, and a quote starts
// one only when no letter or digit comes before it and an even number of quotes stands
// before it; a quote left over masks everything before it.
QString MaskQuotedTexts(const QString &message);

// True when the name may go into composed SQL as a table, view, procedure, module or
// column name: letters (of any script), digits and underscores, with dots only between
// name parts ("dbo.T_L_CLIENT"). Names from the dictionary, menu rows, templates and
// Params pass here before they are sent.
bool IsSqlName(const QString &name);

// IsSqlName, and when it fails a line in ErrorLog.txt naming the refused name.
bool CheckSqlName(const QString &name);
