#include "db/SqliteEngine.h"

#include "db/ConnectionString.h"

#include <QFileInfo>
#include <QSqlError>

using namespace Qt::StringLiterals;

namespace {

// How long a statement waits for another workstation's lock on the file;
// PARQUELL_BUSY_TIMEOUT_MS may change it (the tests shorten it).
int busyTimeoutMs()
{
    const int fromEnvironment = qEnvironmentVariableIntValue("PARQUELL_BUSY_TIMEOUT_MS");
    return fromEnvironment > 0 ? fromEnvironment : 5000;
}

} // namespace

SqliteEngine::SqliteEngine(const QString &connectionName, bool readOnly)
    : m_name(connectionName)
    , m_readOnly(readOnly)
{
}

SqliteEngine::~SqliteEngine()
{
    close();
}

QSqlDatabase SqliteEngine::connection() const
{
    return QSqlDatabase::database(m_name, false);
}

bool SqliteEngine::open(const ConnectionTarget &target, DbError *error)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_name);
    // The suite's database is shared: never create a file that is not there.
    if (!QFileInfo(target.file).isFile()) {
        if (error)
            *error = DbError::make(-1, u"找不到数据库文件: "_s + target.file);
        return false;
    }
    db.setDatabaseName(target.file);
    QString options = u"QSQLITE_BUSY_TIMEOUT=%1"_s.arg(busyTimeoutMs());
    if (m_readOnly)
        options += u";QSQLITE_OPEN_READONLY"_s;
    db.setConnectOptions(options);
    if (!db.open()) {
        if (error)
            *error = DbError::fromSql(db.lastError());
        return false;
    }
    // Reading the file proves it is a database.
    QSqlQuery probe(db);
    if (!probe.exec(u"SELECT count(*) FROM sqlite_master"_s)) {
        if (error)
            *error = DbError::fromSql(probe.lastError());
        probe.finish();
        db.close();
        return false;
    }
    m_file = QFileInfo(target.file).absoluteFilePath();
    return true;
}

bool SqliteEngine::isOpen() const
{
    return connection().isOpen();
}

void SqliteEngine::close()
{
    m_prepared.clear();
    m_inTransaction = false;
    m_file.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

bool SqliteEngine::fileStillThere(DbError *error) const
{
    // A file removed while open would silently take writes into a file
    // nobody sees again: refuse instead.
    if (m_file.isEmpty() || QFileInfo::exists(m_file))
        return true;
    if (error)
        *error = DbError::make(-1, u"找不到数据库文件: "_s + m_file);
    return false;
}

QSqlQuery *SqliteEngine::start(const QString &sql, const QVariantList &values, DbError *error)
{
    if (!isOpen()) {
        if (error)
            *error = DbError::make(-1, u"数据库连接未打开"_s);
        return nullptr;
    }
    if (!fileStillThere(error))
        return nullptr;
    auto cached = m_prepared.find(sql);
    if (cached == m_prepared.end()) {
        // A handful of statement texts exist; a bound keeps a runaway caller
        // from holding handles without end.
        if (m_prepared.size() >= 64)
            m_prepared.clear();
        auto query = std::make_unique<QSqlQuery>(connection());
        query->setForwardOnly(true);
        // Statements with nothing to bind run as they are, each time.
        if (!values.isEmpty() && !query->prepare(sql)) {
            if (error)
                *error = DbError::fromSql(query->lastError());
            return nullptr;
        }
        cached = m_prepared.emplace(sql, std::move(query)).first;
    }
    QSqlQuery *query = cached->second.get();
    bool ok;
    if (values.isEmpty()) {
        ok = query->exec(sql);
    } else {
        for (int i = 0; i < values.size(); ++i) {
            const QVariant &value = values.at(i);
            // The driver binds a null QString (an unset session field, say)
            // as NULL; an empty text must stay a text. Explicit NULLs are
            // passed as null variants.
            if (value.typeId() == QMetaType::QString && !value.isNull() && value.toString().isNull())
                query->bindValue(i, QString(u""_s));
            else
                query->bindValue(i, value);
        }
        ok = query->exec();
    }
    if (ok)
        return query;
    if (error)
        *error = DbError::fromSql(query->lastError());
    release(*query, sql, true);
    return nullptr;
}

void SqliteEngine::release(QSqlQuery &query, const QString &sql, bool failed)
{
    // SQLite keeps a read lock while a statement is open.
    query.finish();
    // A statement that failed is prepared afresh next time.
    if (failed)
        m_prepared.erase(sql);
}

ReadOutcome SqliteEngine::read(const QString &sql, const QVariantList &values, const RowCallback &onRow, DbError *error)
{
    QSqlQuery *query = start(sql, values, error);
    if (!query)
        return ReadOutcome::Failed;
    const SqlRow row(*query);
    bool wanted = true;
    while (query->next()) {
        if (wanted && onRow)
            wanted = onRow(row);
    }
    if (query->lastError().isValid()) {
        if (error)
            *error = DbError::fromSql(query->lastError());
        release(*query, sql, true);
        return ReadOutcome::Partial;
    }
    release(*query, sql, false);
    return ReadOutcome::Complete;
}

qint64 SqliteEngine::execute(const QString &sql, const QVariantList &values, DbError *error)
{
    // A write takes the write lock first, waiting for another workstation's
    // lock to go: a statement that starts as a reader and then wants to write
    // would be refused at once where two such meet.
    const bool ownTransaction = !m_inTransaction;
    if (ownTransaction && !begin(error))
        return -1;
    QSqlQuery *query = start(sql, values, error);
    if (!query) {
        if (ownTransaction)
            rollback();
        return -1;
    }
    const qint64 affected = query->numRowsAffected();
    release(*query, sql, false);
    if (ownTransaction && !commit(error))
        return -1;
    return affected < 0 ? rowsUnknown : affected;
}

bool SqliteEngine::begin(DbError *error)
{
    if (!isOpen()) {
        if (error)
            *error = DbError::make(-1, u"数据库连接未打开"_s);
        return false;
    }
    if (!fileStillThere(error))
        return false;
    QSqlQuery begin(connection());
    if (!begin.exec(u"BEGIN IMMEDIATE"_s)) {
        if (error)
            *error = DbError::fromSql(begin.lastError());
        return false;
    }
    m_inTransaction = true;
    return true;
}

bool SqliteEngine::commit(DbError *error)
{
    m_inTransaction = false;
    QSqlQuery commit(connection());
    if (commit.exec(u"COMMIT"_s))
        return true;
    if (error)
        *error = DbError::fromSql(commit.lastError());
    // A commit that failed leaves the transaction open: end it, so that later
    // writes are not held in a transaction nobody commits.
    rollback();
    return false;
}

void SqliteEngine::rollback()
{
    m_inTransaction = false;
    if (!isOpen())
        return;
    QSqlQuery rollback(connection());
    rollback.exec(u"ROLLBACK"_s);
}
