#pragma once

#include <QString>

// A text as a SQL string literal: in single quotes, every single quote inside doubled.
// Every value that goes into composed SQL text passes through here.
QString QuotedStr(const QString &text);
