#pragma once

#include "db/DbError.h"
#include "db/SqlDialect.h"
#include "db/SqlRow.h"

#include <QString>
#include <QVariantList>

#include <functional>

struct ConnectionTarget;

// One backend behind Database: it opens its connection, runs statements with
// their values bound, and says what its dialect spells differently.
class DbEngine
{
public:
    using RowCallback = std::function<bool(const SqlRow &row)>;
    static constexpr qint64 rowsUnknown = -2;

    virtual ~DbEngine() = default;

    virtual SqlDialect dialect() const = 0;
    virtual bool open(const ConnectionTarget &target, DbError *error) = 0;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;

    // A callback that returns false wants no further rows; the rest is still
    // read to its end.
    virtual ReadOutcome read(const QString &sql, const QVariantList &values, const RowCallback &onRow, DbError *error)
        = 0;
    // The rows affected, -1 with `error` set, or rowsUnknown.
    virtual qint64 execute(const QString &sql, const QVariantList &values, DbError *error) = 0;

    virtual bool begin(DbError *error) = 0;
    // A commit that fails rolls back and leaves the connection as it was
    // before begin().
    virtual bool commit(DbError *error) = 0;
    virtual void rollback() = 0;

    // Whether `text` fits a non-Unicode column `column` of 临停收费员 (the
    // database's default when the column is not known).
    virtual bool canStore(const QString &column, const QString &text, QString *firstMissing) const = 0;

    // Bytes `text` takes in non-Unicode column `column` of 临停收费员, in
    // that column's code page; UTF-8 bytes when the column has none.
    virtual int storedBytes(const QString &column, const QString &text) const;

    // A statement's time-out in seconds; 0 when statements have none.
    virtual int commandTimeoutSeconds() const { return 0; }

    // What the session was set up with, for the database check.
    struct SessionFacts
    {
        QString driver;              // the ODBC driver; empty on SQLite
        bool nocountAtLogin = false; // the server started the session with NOCOUNT ON
    };
    virtual SessionFacts sessionFacts() const { return {}; }
};
