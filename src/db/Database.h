#pragma once

#include "db/DbError.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantList>

#include <functional>
#include <memory>
#include <unordered_map>

// How a read ended: every row was read, some rows were read before reading
// failed, or the statement did not run at all.
enum class ReadOutcome { Complete, Partial, Failed };

// One row of a result, as a read hands it to its row callback.
class SqlRow
{
public:
    explicit SqlRow(const QSqlQuery &query) : m_query(&query) { }
    SqlRow(const QVariantList &values, const QStringList &names) : m_values(&values), m_names(&names) { }

    QVariant value(int column) const;
    bool isNull(int column) const { return value(column).isNull(); }
    // A NULL reads as a null QString.
    QString text(int column) const;
    // The position of a column by its name or alias, -1 when absent.
    int indexOf(const QString &name) const;

private:
    const QSqlQuery *m_query = nullptr;
    const QVariantList *m_values = nullptr;
    const QStringList *m_names = nullptr;
};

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
    // Drops the connection and its prepared statements (also done when the
    // application object goes, while Qt's SQL drivers still exist).
    void close() { dropConnection(); }
    bool isSqlServer() const { return m_sqlServer; }
    QSqlDatabase connection() const;

    // Runs a query and hands each row to `onRow`; a callback that returns
    // false wants no further rows (the rest is still read to its end, so that
    // SQL Server needs no cancel). Reading stops at the first failure.
    using RowCallback = std::function<bool(const SqlRow &row)>;
    ReadOutcome read(const QString &sql, const QVariantList &values, const RowCallback &onRow, DbError *error);

    // Executes a statement; returns the rows affected, or -1 with `error` set,
    // or rowsUnknown when it ran but the server did not count (SET NOCOUNT ON).
    qint64 execute(const QString &sql, const QVariantList &values, DbError *error);
    static constexpr qint64 rowsUnknown = -2;

    // A transaction over several statements. On both engines a commit that
    // fails rolls back and leaves the connection as it was before begin().
    bool begin(DbError *error);
    bool commit(DbError *error);
    void rollback();

    // Whether every character of `text` can be stored in a non-Unicode column
    // of this database; `firstMissing` gets the first one that cannot.
    bool canStore(const QString &text, QString *firstMissing = nullptr) const;
    int codePage() const { return m_codePage; }

    // Statements issued so far (queries and executions, not transaction
    // control); the benchmark reads it.
    qint64 statementCount() const { return m_statements; }

    // The ODBC driver used for SQL Server (platformOdbcDriver()'s name).
    static QString odbcDriver();

private:
    Database() = default;
    bool openConnection(DbError *error);
    bool prepareSqlServerSession(QSqlDatabase &db, DbError *error);
    QSqlQuery *start(const QString &sql, const QVariantList &values, DbError *error);
    bool runOnSqlServer(const QString &sql, const QVariantList &values, const RowCallback &onRow,
                        qint64 *rowsRead, qint64 *rowsAffected, DbError *error);
    void release(QSqlQuery &query, const QString &sql, bool failed);
    bool ensureUsable(DbError *error);
    void noteFailure();
    void dropConnection();
    bool fileStillThere(DbError *error) const;

    QString m_connectionString; // what the connection was opened from, for reopening
    QString m_name;
    QString m_sqliteFile; // the open SQLite file, to notice it vanishing
    int m_generation = 0;
    int m_codePage = 0;   // SQL Server: the database's code page; 0 when not limited
    bool m_sqlServer = false;
    bool m_suspect = false; // a statement failed: check the link before the next one
    bool m_inTransaction = false;
    qint64 m_statements = 0;
    // SQLite statements kept prepared for reuse.
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> m_prepared;
};
