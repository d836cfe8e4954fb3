#pragma once

#include "DbError.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantList>

// The one shared connection to the suite's database. Every statement of the
// program goes through here, always with its values bound.
class Database
{
public:
    static Database &shared();

    // Opens a fresh connection from a suite connection string and makes it the
    // shared one; the previous connection is dropped whether or not this works.
    bool open(const QString &connectionString, DbError *error);
    bool isOpen() const;
    bool isSqlServer() const { return m_sqlServer; }
    QSqlDatabase connection() const;

    // A forward-only query with bound values. On failure the returned query is
    // inactive and `error` is set. Read rows with next(), then call
    // checkRead() to learn whether the rows ended or reading failed.
    QSqlQuery select(const QString &sql, const QVariantList &values, DbError *error);
    static bool checkRead(const QSqlQuery &query, DbError *error);

    // Executes a statement; returns the rows affected, or -1 with `error` set,
    // or rowsUnknown when it ran but the server did not count (SET NOCOUNT ON).
    qint64 execute(const QString &sql, const QVariantList &values, DbError *error);
    static constexpr qint64 rowsUnknown = -2;

    // A write transaction that locks what it reads first (SQLite takes the
    // write lock at once; SQL Server statements add lock hints).
    bool beginWrite(DbError *error);
    bool commit(DbError *error);
    void rollback();

    // Statements issued so far (queries and executions, not transaction
    // control); the benchmark reads it.
    qint64 statementCount() const { return m_statements; }

    // The ODBC driver used for SQL Server (platformOdbcDriver()'s name).
    static QString odbcDriver();

private:
    Database() = default;
    bool prepareAndExec(QSqlQuery &query, const QString &sql, const QVariantList &values, DbError *error);
    void dropConnection();

    bool fileStillThere(DbError *error) const;

    QString m_name;
    QString m_sqliteFile; // the open SQLite file, to notice it vanishing
    int m_generation = 0;
    bool m_sqlServer = false;
    qint64 m_statements = 0;
};
