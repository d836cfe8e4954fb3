#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// A real SQLite database built from the suite's schema in a temporary folder.
class TestDatabase
{
public:
    enum class Texts { Exact, BlanksIgnored };
    // Creates the tables, then runs `fixture` (statements separated by ';').
    // With BlanksIgnored every text column compares without its trailing
    // blanks, as SQL Server compares texts (the wire model's backing file).
    explicit TestDatabase(const QString &fixture = {}, Texts texts = Texts::Exact);
    ~TestDatabase();

    QString path() const { return m_path; }
    QString connectionString() const;

    // Opens the program's shared connection on this database.
    bool openShared() const;

    // Runs statements on a connection of the test's own (not the shared one).
    void run(const QString &sql) const;
    // First column of the first row of a query, or an invalid value.
    QVariant scalar(const QString &sql) const;
    // Every row of a query, columns joined by '|', NULL written as <null>.
    QStringList rows(const QString &sql) const;
    // Every row of every table, for before/after comparisons.
    QStringList snapshot() const;

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_connectionName;
};

// Splits a script into statements and runs them on the named connection.
void runScript(const QString &connectionName, const QString &script);
QString sourcePath(const QString &relative);
