#pragma once

#include "platform/SQLConn.h"

#include <QString>

namespace platform {

class MemDataSet;

// Runs a statement on an open ODBC connection (a SQLHDBC, such as Qt's ODBC plug-in holds)
// and reads the first result set into the data set, through the ODBC API itself: the
// columns are described once and bound in a block of rows, texts converted once per value,
// and columns too long for the block (the (n)varchar(max), text, image kinds) read in chunks
// after the bound ones. Row counts and empty results before the rows are passed over; the
// results after the rows are read to the end, so an error they carry fails the select.
//
// The fields, values and failure texts are those the plug-in's own query gives for the
// same statement. A failure answers false with the text in *error; once the fields were
// set, the set is left with them and no rows.
//
// queryTimeoutSeconds is the statement's SQL_ATTR_QUERY_TIMEOUT (0: none); below 0 the
// statement keeps the connection's own. *failure (when given) tells how a failed call ended.
bool odbcSelect(void *connection, const QString &sql, MemDataSet *into, QString *error, int queryTimeoutSeconds = -1,
    CallFailure *failure = nullptr);

// How a failed ODBC call ended, from the diagnostic records of its statement (null when it
// had none) and of the connection: SQLSTATE HYT00 (S1T00) in any record is a time-out, else a state
// of class 08 or a connection the driver has given up (SQL_ATTR_CONNECTION_DEAD) is a broken
// link, else the server refused the call. Read before anything else runs on the statement.
CallFailure odbcCallFailure(void *connection, void *statement);

} // namespace platform
