#pragma once

#include "db/DbEngine.h"
#include "db/DbError.h"
#include "db/SqlDialect.h"
#include "db/SqlRow.h"

#include <QVariantList>

#include <functional>
#include <memory>

class DatabaseTestAccess;

// A connection to the suite's database over one engine (SQLite, or SQL
// Server over ODBC). Every statement of the program goes through here,
// always with its values bound. The program shares one (shared()); the
// database check opens its own, read-only.
class Database
{
public:
    struct Options
    {
        // SQLite: open the file without ever writing to it.
        bool readOnly = false;
    };

    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    static Database &shared();

    // Opens a fresh connection from a suite connection string; the previous
    // connection is dropped whether or not this works.
    bool open(const QString &connectionString, DbError *error, Options options);
    bool open(const QString &connectionString, DbError *error) { return open(connectionString, error, Options()); }
    bool isOpen() const;
    // Drops the connection and its prepared statements (also done for the
    // shared one when the application object goes, while Qt's SQL drivers
    // still exist).
    void close();
    bool isSqlServer() const { return m_dialect.engine() == SqlDialect::Engine::SqlServer; }
    const SqlDialect &dialect() const { return m_dialect; }

    // Runs a query and hands each row to `onRow`; a callback that returns
    // false wants no further rows (the rest is still read to its end, so that
    // SQL Server needs no cancel). Reading stops at the first failure.
    using RowCallback = DbEngine::RowCallback;
    ReadOutcome read(const QString &sql, const QVariantList &values, const RowCallback &onRow, DbError *error);

    // Executes a statement; returns the rows affected, or -1 with `error` set,
    // or rowsUnknown when it ran but the server did not count.
    qint64 execute(const QString &sql, const QVariantList &values, DbError *error);
    static constexpr qint64 rowsUnknown = DbEngine::rowsUnknown;

    // A transaction over several statements. On both engines a commit that
    // fails rolls back and leaves the connection as it was before begin().
    bool begin(DbError *error);
    bool commit(DbError *error);
    void rollback();

    // Whether every character of `text` can be stored in column `column` of
    // 临停收费员 (姓名, 身份证, 登录口令, 终止人); `firstMissing` gets the first
    // one that cannot.
    bool canStore(const QString &column, const QString &text, QString *firstMissing = nullptr) const;

    // Bytes `text` takes in non-Unicode column `column` of 临停收费员.
    int storedBytes(const QString &column, const QString &text) const;

    // Statements issued so far (queries and executions, not transaction
    // control); the benchmark reads it.
    qint64 statementCount() const { return m_statements; }

    // The ODBC driver this machine uses for SQL Server, for the provider the
    // connection string names.
    static QString odbcDriver(const QString &provider = {});
    // SQL Server: a statement's time-out in seconds; 0 on SQLite.
    int commandTimeoutSeconds() const;
    // What the session was set up with (the driver, the server's NOCOUNT).
    DbEngine::SessionFacts sessionFacts() const
    {
        return m_engine ? m_engine->sessionFacts() : DbEngine::SessionFacts();
    }

private:
    friend class DatabaseTestAccess;

    std::unique_ptr<DbEngine> m_engine;
    SqlDialect m_dialect;
    QString m_name;
    qint64 m_statements = 0;
};
