#include "db/DbError.h"

#include <QSqlError>

using namespace Qt::StringLiterals;

DbError DbError::fromSql(const QSqlError &error)
{
    DbError out;
    out.isSet = true;
    // A native code may hold several codes joined by ';': the first one counts.
    const QString code = error.nativeErrorCode().section(u';', 0, 0).trimmed();
    bool ok = false;
    const qint64 number = code.toLongLong(&ok);
    out.number = ok ? number : -1;
    out.description = error.databaseText().trimmed();
    if (out.description.isEmpty())
        out.description = error.driverText().trimmed();
    if (out.description.isEmpty())
        out.description = error.text().trimmed();
    return out;
}

DbError DbError::make(qint64 number, const QString &description)
{
    DbError out;
    out.isSet = true;
    out.number = number;
    out.description = description;
    return out;
}

bool DbError::isTimeout() const
{
    // HYT00: the statement's time-out; HYT01: the connection's. S1T00 is the
    // first under the ODBC 2 names, which a driver manager may report.
    return sqlState == u"HYT00"_s || sqlState == u"HYT01"_s || sqlState == u"S1T00"_s;
}

bool DbError::isLinkFailure() const
{
    if (isTimeout() || sqlState.startsWith(u"08"_s))
        return true;
    // FreeTDS's own numbers: read or write failed, server gone, time-out.
    return number >= 20000 && number < 20100;
}

DbError DbError::advise(const DbError &cause, const QString &text)
{
    DbError out = cause;
    out.isSet = true;
    out.description = text;
    out.advice = true;
    return out;
}

namespace RuntimeErrors {
DbError invalidArgument()
{
    return DbError::make(5, u"无效的过程调用或参数"_s);
}
DbError invalidUseOfNull()
{
    return DbError::make(94, u"无效使用 Null"_s);
}
} // namespace RuntimeErrors
