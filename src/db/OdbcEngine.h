#pragma once

#include "db/ConnectionString.h"
#include "db/DbEngine.h"

#include <QHash>
#include <QSqlDatabase>

// SQL Server through ODBC: Qt's QODBC opens the connection, statements run
// through OdbcStatement on its handle. Every statement carries a time-out;
// after a failure that may have cost the link, the next statement checks the
// link and opens the connection again from the same target, however often
// that failed before.
class OdbcEngine : public DbEngine
{
public:
    explicit OdbcEngine(const QString &connectionName);
    ~OdbcEngine() override;

    SqlDialect dialect() const override { return SqlDialect(SqlDialect::Engine::SqlServer); }
    bool open(const ConnectionTarget &target, DbError *error) override;
    bool isOpen() const override;
    void close() override;
    ReadOutcome read(const QString &sql, const QVariantList &values, const RowCallback &onRow, DbError *error) override;
    qint64 execute(const QString &sql, const QVariantList &values, DbError *error) override;
    bool begin(DbError *error) override;
    bool commit(DbError *error) override;
    void rollback() override;
    bool canStore(const QString &column, const QString &text, QString *firstMissing) const override;
    int storedBytes(const QString &column, const QString &text) const override;

    // A statement's time-out: the connection string's Command Timeout, else 30 s.
    int commandTimeoutSeconds() const override;
    SessionFacts sessionFacts() const override { return {m_driver, m_nocountAtLogin}; }

    QSqlDatabase connection() const;

private:
    bool connect(DbError *error);
    bool prepareSession(DbError *error);
    bool ensureUsable(DbError *error);
    bool run(const QString &sql, const QVariantList &values, const RowCallback &onRow, qint64 *rowsRead,
             qint64 *rowsAffected, DbError *error);
    bool setAutocommit(bool on);
    // The user's words for a failure the server did not phrase itself.
    DbError explained(const DbError &failure) const;

    QString m_baseName;
    QString m_name; // this connection's, new at every open
    int m_generation = 0;
    ConnectionTarget m_target;
    QString m_driver;
    bool m_targetKnown = false;
    bool m_suspect = false; // a statement failed: check the link before the next one
    bool m_inTransaction = false;
    bool m_nocountAtLogin = false;
    int m_defaultCodePage = 0;            // the database's; 0 when not limited
    QHash<QString, int> m_columnCodePage; // written columns of 临停收费员; 0: Unicode
};
