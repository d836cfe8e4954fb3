#pragma once

#include "db/DbEngine.h"

#include <QSqlQuery>

#include <memory>
#include <unordered_map>

// SQLite through Qt's QSQLITE: the embedded database of the demo and the
// tests. Statements stay prepared for reuse; a write takes the write lock
// first; a file that went away is never silently recreated.
class SqliteEngine : public DbEngine
{
public:
    // `connectionName` is the QSqlDatabase connection this engine owns;
    // `readOnly` opens the file without ever writing to it.
    SqliteEngine(const QString &connectionName, bool readOnly);
    ~SqliteEngine() override;

    SqlDialect dialect() const override { return SqlDialect(SqlDialect::Engine::SQLite); }
    bool open(const ConnectionTarget &target, DbError *error) override;
    bool isOpen() const override;
    void close() override;
    ReadOutcome read(const QString &sql, const QVariantList &values, const RowCallback &onRow, DbError *error) override;
    qint64 execute(const QString &sql, const QVariantList &values, DbError *error) override;
    bool begin(DbError *error) override;
    bool commit(DbError *error) override;
    void rollback() override;
    bool canStore(const QString &, const QString &, QString *) const override { return true; }

    QSqlDatabase connection() const;

private:
    QSqlQuery *start(const QString &sql, const QVariantList &values, DbError *error);
    void release(QSqlQuery &query, const QString &sql, bool failed);
    bool fileStillThere(DbError *error) const;

    QString m_name;
    bool m_readOnly = false;
    QString m_file; // the open file, to notice it vanishing
    bool m_inTransaction = false;
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> m_prepared;
};
