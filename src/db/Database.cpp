/*
 * Wraps one DbEngine chosen from the connection string: open() parses the target, builds a
 * SqliteEngine or OdbcEngine under this object's own name and copies that engine's dialect. read,
 * execute, begin, commit and rollback then pass straight to the engine inside a BusyScope. A
 * missing engine is reported as error -1 and is never dereferenced. The shared instance is a
 * function-local static that is also closed from a Qt post routine.
 */
#include "db/Database.h"

#include "db/BusyScope.h"
#include "db/ConnectionString.h"
#include "db/OdbcEngine.h"
#include "db/SqliteEngine.h"
#include "db/platform/OdbcDriverChoice.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

Database::Database()
{
    // The counter spans all instances, so each Database hands its engine a different name: the
    // first built is parquell-1, the second parquell-2. The shared connection and the check's
    // read-only one therefore never collide.
    static int serial = 0;
    m_name = u"parquell-%1"_s.arg(++serial);
}

Database::~Database()
{
    close();
}

Database &Database::shared()
{
    static Database database;
    // Prepared statements must go before Qt's SQL drivers do at exit.
    static const bool closesAtExit = [] {
        // The static initializer runs this once, on the first call to shared(). qAddPostRoutine
        // runs it while the QCoreApplication is being destroyed, which is before the static's own
        // destructor.
        qAddPostRoutine([] { Database::shared().close(); });
        return true;
    }();
    Q_UNUSED(closesAtExit);
    return database;
}

QString Database::odbcDriver(const QString &provider)
{
    // The choice lives with the other platform differences.
    return platformOdbcDriver(provider).name;
}

void Database::close()
{
    // Destroying the engine ends its connection. The dialect goes back to its default, so no
    // engine's spelling outlives the connection.
    m_engine.reset();
    m_dialect = SqlDialect();
}

bool Database::open(const QString &connectionString, DbError *error, Options options)
{
    // Closing first means that a failed parse or a failed open never leaves the previous
    // connection behind.
    close();
    const ConnectionTarget target = ConnectionTarget::parse(connectionString);
    switch (target.kind) {
    case ConnectionTarget::Kind::Unsupported:
        if (error)
            *error = DbError::make(-1, target.problem);
        return false;
    case ConnectionTarget::Kind::SQLite:
        // Only SQLite receives the read-only option; the ODBC engine is built without options.
        m_engine = std::make_unique<SqliteEngine>(m_name, options.readOnly);
        break;
    case ConnectionTarget::Kind::SqlServer:
        m_engine = std::make_unique<OdbcEngine>(m_name);
        break;
    }
    // The dialect is taken before opening, so a SQL Server engine kept after a failed open still
    // spells its statements correctly.
    m_dialect = m_engine->dialect();
    const BusyScope busy(BusyReason::Connecting);
    if (m_engine->open(target, error))
        return true;
    // A SQL Server target stays known: the next statement tries again, as
    // after a lost link. A file that is not there is not waited for.
    if (target.kind == ConnectionTarget::Kind::SQLite) {
        m_engine.reset();
        m_dialect = SqlDialect();
    }
    return false;
}

bool Database::isOpen() const
{
    // This is false both with no engine and with a kept SQL Server engine whose connection failed.
    return m_engine && m_engine->isOpen();
}

int Database::commandTimeoutSeconds() const
{
    return m_engine ? m_engine->commandTimeoutSeconds() : 0;
}

ReadOutcome Database::read(const QString &sql, const QVariantList &values, const RowCallback &onRow, DbError *error)
{
    const BusyScope busy;
    // The count is raised before the engine check, so an attempt made without a connection still
    // counts.
    ++m_statements;
    if (!m_engine) {
        if (error)
            *error = DbError::make(-1, u"数据库连接未打开"_s);
        return ReadOutcome::Failed;
    }
    return m_engine->read(sql, values, onRow, error);
}

qint64 Database::execute(const QString &sql, const QVariantList &values, DbError *error)
{
    const BusyScope busy;
    ++m_statements;
    if (!m_engine) {
        if (error)
            *error = DbError::make(-1, u"数据库连接未打开"_s);
        return -1;
    }
    return m_engine->execute(sql, values, error);
}

bool Database::begin(DbError *error)
{
    if (!m_engine) {
        if (error)
            *error = DbError::make(-1, u"数据库连接未打开"_s);
        return false;
    }
    // Transaction control is not added to m_statements.
    const BusyScope busy;
    return m_engine->begin(error);
}

bool Database::commit(DbError *error)
{
    if (!m_engine) {
        if (error)
            *error = DbError::make(-1, u"数据库连接未打开"_s);
        return false;
    }
    const BusyScope busy;
    return m_engine->commit(error);
}

void Database::rollback()
{
    if (m_engine)
        m_engine->rollback();
}

int DbEngine::storedBytes(const QString &, const QString &text) const
{
    // This is the default byte count in UTF-8: "张三" gives 6.
    return int(text.toUtf8().size());
}

int Database::storedBytes(const QString &column, const QString &text) const
{
    return m_engine ? m_engine->storedBytes(column, text) : int(text.toUtf8().size());
}

bool Database::canStore(const QString &column, const QString &text, QString *firstMissing) const
{
    // With no engine every text is accepted and firstMissing is left untouched.
    return !m_engine || m_engine->canStore(column, text, firstMissing);
}
