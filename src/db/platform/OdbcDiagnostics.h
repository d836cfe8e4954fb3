#pragma once

#include "db/DbError.h"

// The first diagnostic record of an ODBC handle of the given type
// (SQL_HANDLE_STMT, SQL_HANDLE_DBC), as the server sent it: when SQL Server
// answers a statement with two errors ("String or binary data would be
// truncated." and then "The statement has been terminated."), the first one
// names the cause. Not set when the handle holds no record.
DbError firstOdbcDiagnostic(void *handle, short handleType);
