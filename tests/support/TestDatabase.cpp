/*
 * Builds a throwaway SQLite database file in a temporary folder and serves it to tests through a
 * Qt SQL connection of its own. The constructor opens that uniquely named connection, runs
 * db/schema.sql from the source tree, optionally makes text columns ignore trailing blanks, then
 * runs the fixture. run, scalar, rows and snapshot all work on that same named connection.
 * openShared instead points the program's shared Database at the same file through
 * connectionString. The destructor closes and unregisters the connection.
 */
#include "TestDatabase.h"

#include "SqlScript.h"
#include "db/Database.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QUuid>

using namespace Qt::StringLiterals;

QString sourcePath(const QString &relative)
{
    // PARQUELL_SOURCE_DIR is a build-time macro, so "db/schema.sql" resolves against the source
    // tree rather than the working directory.
    return QStringLiteral(PARQUELL_SOURCE_DIR) + u'/' + relative;
}

void runScript(const QString &connectionName, const QString &script)
{
    // database() with its default argument opens the named connection if it is not already open.
    QSqlDatabase db = QSqlDatabase::database(connectionName);
    runSqlScript(db, script);
}

// m_path is built from m_dir, so m_dir must stay declared before m_path in the class. The UUID
// name lets several instances live in one process.
TestDatabase::TestDatabase(const QString &fixture, Texts texts)
    : m_path(m_dir.filePath(u"suite.db"_s))
    , m_connectionName(u"test-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_connectionName);
    db.setDatabaseName(m_path);
    // SQLite waits up to 5000 ms on a locked file instead of failing at once when the shared
    // connection holds a lock.
    db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=5000"_s);
    if (!db.open())
        qFatal("cannot create the test database");
    // Building the schema statement by statement waits on the disk after
    // each one otherwise; a test database need not survive a power cut.
    // Only this connection is affected: the program's own keeps its setting.
    QSqlQuery(db).exec(u"PRAGMA synchronous = OFF"_s);
    QFile schema(sourcePath(u"db/schema.sql"_s));
    if (!schema.open(QIODevice::ReadOnly))
        qFatal("cannot read db/schema.sql");
    QString script = QString::fromUtf8(schema.readAll());
    if (texts == Texts::BlanksIgnored)
        script.replace(u" TEXT"_s, u" TEXT COLLATE RTRIM"_s);
    runScript(m_connectionName, script);
    if (!fixture.isEmpty())
        runScript(m_connectionName, fixture);
}

TestDatabase::~TestDatabase()
{
    {
        // The inner scope destroys this handle before removeDatabase, which Qt otherwise reports
        // as a connection still in use. Passing false avoids reopening it.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QString TestDatabase::connectionString() const
{
    return u"Provider=SQLite;Data Source="_s + m_path;
}

bool TestDatabase::openShared() const
{
    DbError error;
    return Database::shared().open(connectionString(), &error);
}

void TestDatabase::run(const QString &sql) const
{
    runScript(m_connectionName, sql);
}

QVariant TestDatabase::scalar(const QString &sql) const
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName));
    // A failed query and an empty result both give an invalid QVariant.
    if (!query.exec(sql) || !query.next())
        return {};
    return query.value(0);
}

QStringList TestDatabase::rows(const QString &sql) const
{
    QStringList out;
    QSqlQuery query(QSqlDatabase::database(m_connectionName));
    // Unlike scalar, a bad query ends the test process.
    if (!query.exec(sql))
        qFatal("query failed: %s", qPrintable(query.lastError().text()));
    while (query.next()) {
        QStringList columns;
        for (int i = 0; i < query.record().count(); ++i)
            columns << (query.isNull(i) ? u"<null>"_s : query.value(i).toString());
        out << columns.join(u'|');
    }
    return out;
}

QStringList TestDatabase::snapshot() const
{
    QStringList out;
    const QStringList tables = QSqlDatabase::database(m_connectionName).tables();
    for (const QString &table : tables) {
        // Skips SQLite's internal tables such as sqlite_sequence.
        if (table.startsWith(u"sqlite_"_s))
            continue;
        // Ordering by rowid keeps snapshots comparable. Each line carries its table, as in
        // "orders:1|x".
        for (const QString &row : rows(u"SELECT * FROM \"%1\" ORDER BY rowid"_s.arg(table)))
            out << table + u':' + row;
    }
    return out;
}
