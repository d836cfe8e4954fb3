#pragma once

#include "db/DbError.h"

#include <QStringList>
#include <QVariantList>

#include <functional>

// One statement on SQL Server through the ODBC connection that QODBC opened,
// for what QODBC does not do right with the FreeTDS driver:
// - texts travel as UTF-16 both ways (QODBC turns Unicode off for FreeTDS,
//   then reads texts as UTF-8 in pieces of the column's declared width, each
//   decoded alone, and reads (max) values as empty);
// - values are bound to a direct execution, which FreeTDS sends as one
//   sp_executesql round trip (a QODBC prepared statement costs a prepare and
//   an unprepare, and two more each time it is executed again); texts are
//   declared with one size whatever their length, so that the server keeps
//   one plan per statement rather than one per combination of lengths;
// - a failure reports the first error the server sent, not the last.
class OdbcStatement
{
public:
    // Row values in column order (NULL as a null QVariant), with the names.
    using RowCallback = std::function<void(const QVariantList &values, const QStringList &names)>;

    // `connection` is the driver's connection handle (QSqlDriver::handle()).
    // Every result is read to its end. `rowsRead` counts rows handed over;
    // `rowsAffected` gets the count of the last write (-1 when none, or when
    // the server did not count). A statement without an answer after
    // `timeoutSeconds` (0: no limit) is cancelled and fails with HYT00.
    static bool run(const QVariant &connection, const QString &sql, const QVariantList &values,
                    const RowCallback &onRow, qint64 *rowsRead, qint64 *rowsAffected, DbError *error,
                    int timeoutSeconds = 0);
};
