#pragma once

#include "session/DbError.h"

#include <QVariant>

// The first diagnostic record of an ODBC statement handle (as QSqlResult
// hands it out), as the server sent it: when SQL Server answers a statement
// with two errors ("String or binary data would be truncated." and then
// "The statement has been terminated."), the first one names the cause, while
// the driver's error keeps only the last number. Not set when the handle holds
// no record.
DbError firstOdbcDiagnostic(const QVariant &statementHandle);
// The same for a raw ODBC handle of the given type (SQL_HANDLE_STMT, …).
DbError firstOdbcDiagnostic(void *handle, short handleType);
