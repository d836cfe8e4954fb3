/*
 * Turns an ODBC handle's first diagnostic record into a DbError: the native code, the SQLSTATE,
 * and the message with its bracketed driver prefixes removed. A null handle, or a handle with no
 * record, gives a default DbError.
 */
#include "db/platform/OdbcDiagnostics.h"

#ifdef Q_OS_WIN
#include <qt_windows.h> // untested: no Windows build here.
#endif
#include <sql.h>
#include <sqlext.h>

using namespace Qt::StringLiterals;

namespace {
// The driver names itself in brackets before a server's text:
// "[FreeTDS][SQL Server]String or binary data…". Users see the text alone.
QString withoutSourcePrefixes(QString text)
{
    while (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close < 0)
            break;
        // E.g. "[FreeTDS][SQL Server]Bad" loses both bracket groups and leaves "Bad".
        text.remove(0, close + 1);
    }
    return text.trimmed();
}
} // namespace

DbError firstOdbcDiagnostic(void *handle, short handleType)
{
    if (!handle)
        return {};
    SQLWCHAR state[SQL_SQLSTATE_SIZE + 1];
    SQLINTEGER nativeCode = 0;
    SQLWCHAR message[SQL_MAX_MESSAGE_LENGTH + 1];
    SQLSMALLINT length = 0;
    const SQLRETURN r
        = SQLGetDiagRecW(handleType, handle, 1, state, &nativeCode, message, SQL_MAX_MESSAGE_LENGTH, &length);
    if (!SQL_SUCCEEDED(r))
        return {};
    // The reported length can exceed the buffer when the message was cut, so it is clamped to what
    // was written.
    const qsizetype units = qBound(qsizetype(0), qsizetype(length), qsizetype(SQL_MAX_MESSAGE_LENGTH));
    static_assert(sizeof(SQLWCHAR) == sizeof(char16_t));
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(message), units);
    DbError error = DbError::make(nativeCode, withoutSourcePrefixes(text));
    // The state buffer holds a fixed SQL_SQLSTATE_SIZE units, which are read without relying on a
    // terminator.
    error.sqlState = QString::fromUtf16(reinterpret_cast<const char16_t *>(state), SQL_SQLSTATE_SIZE);
    return error;
}
