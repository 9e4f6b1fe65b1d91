#pragma once

// The columns of a select read through ODBC: how each is read (its C type and the bytes of
// one value in the bound block) and how a bound block's values go into the data set's
// column store. Only the ODBC fetch includes this (the ODBC headers define names of their own).
#include "platform/ColumnStore.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <vector>

namespace platform::odbc {

// How a column's values are read and what they become.
enum class Read { Int32, Int64, Double, Money, Date, Time, Time2, Timestamp, Text, Bytes };

// How a bound block's values of a column go into the column store: straight from the bound
// buffer in the column's own form, or (a pairing the server does not send) through a Value.
enum class Fill { Bool, Int16, Int32, Int64, Double, Money, Date, Time2, Timestamp, Text, Bytes, Values };

struct Column
{
    FieldDef def;
    Read read = Read::Bytes;
    Fill fill = Fill::Values;
    SQLSMALLINT cType = SQL_C_BINARY;
    SQLLEN width = 0; // bytes of one value in the block; 0 = read in chunks
    bool bound = false;
    std::vector<char> values; // the block's values, width bytes each
    std::vector<SQLLEN> lengths;
};

// The field type as the plug-in's query reported it, from the column's ODBC description.
FieldType fieldTypeOf(SQLSMALLINT type, SQLULEN size, SQLSMALLINT scale);
// The read of a column and, for one that fits the block, the bytes of one value; money is
// read as the server's decimal text.
void chooseRead(Column *c, SQLSMALLINT type, SQLULEN size, bool money);
QString fromWide(const SQLWCHAR *text, qsizetype units);
// A value in its C form; `length` is what the driver gave for it.
Value decode(const Column &c, const char *p, SQLLEN length);
// False, with "<field>: 值超出了列的长度", for a bound value longer than its buffer holds.
bool fitsColumn(const Column &c, SQLLEN length, QString *error);
// The first `rows` rows of a bound block onto the end of the store, column by column:
// fixed-width values converted from the bound buffer (NULL from the length), texts encoded
// from the bound UTF-16 onto the column's heap; no Value is made. False with the text of the
// first value that does not fit its field.
bool fillBlock(const std::vector<Column> &columns, std::size_t rows, ColumnStore *store, QString *error);

} // namespace platform::odbc
