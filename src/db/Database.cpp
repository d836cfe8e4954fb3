#include "db/Database.h"

#include "db/ConnectionString.h"
#include "db/platform/CodePage.h"
#include "db/BusyScope.h"
#include "db/OdbcStatement.h"
#include "db/platform/OdbcDriverChoice.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>
#include <QVariant>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// SQL Server's LEN: characters without the trailing blanks, NULL for NULL.
void sqlServerLen(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *text = static_cast<const char16_t *>(sqlite3_value_text16(argv[0]));
    int units = sqlite3_value_bytes16(argv[0]) / 2;
    while (units > 0 && text[units - 1] == u' ')
        --units;
    sqlite3_result_int(context, units);
}

bool registerSqliteFunctions(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3 *raw = *static_cast<sqlite3 *const *>(handle.constData());
    if (!raw)
        return false;
    return sqlite3_create_function_v2(raw, "len", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlServerLen,
                                      nullptr, nullptr, nullptr)
           == SQLITE_OK;
}

// The connection string's Connect Timeout, else 30 seconds, as the suite's
// other programs wait; PARQUELL_LOGIN_TIMEOUT may shorten it (the tests do,
// to prove the wait ends).
int loginTimeoutSeconds(const ConnectionTarget &target)
{
    const int fromEnvironment = qEnvironmentVariableIntValue("PARQUELL_LOGIN_TIMEOUT");
    if (fromEnvironment > 0)
        return fromEnvironment;
    return target.connectTimeoutSeconds > 0 ? target.connectTimeoutSeconds : 30;
}

// How long a statement waits for another workstation's lock on an SQLite
// file; PARQUELL_BUSY_TIMEOUT_MS may change it (the tests shorten it).
int busyTimeoutMs()
{
    const int fromEnvironment = qEnvironmentVariableIntValue("PARQUELL_BUSY_TIMEOUT_MS");
    return fromEnvironment > 0 ? fromEnvironment : 5000;
}

// Errors the FreeTDS client raises itself (20000 and up: read or write
// failed, server gone, time-out) may mean the link is lost; a server's own
// error means it answered.
bool mayHaveLostLink(const DbError &error)
{
    return error.number <= 0 || (error.number >= 20000 && error.number < 20100);
}

// Every text the server sends back, whatever its length: FreeTDS asks for 64 KB
// at most unless told otherwise.
const QString sqlServerSessionSetup = u"SET TEXTSIZE 2147483647;"_s;

// The code page of the database's default collation: what its char and
// varchar columns can hold (0: a Unicode-only collation). Sent in one batch
// with the setting above.
const QString sqlServerCodePage =
    u" SELECT CONVERT(int, COLLATIONPROPERTY(CONVERT(nvarchar(128), DATABASEPROPERTYEX(DB_NAME(), 'Collation')),"
    u" 'CodePage'))"_s;

} // namespace

QVariant SqlRow::value(int column) const
{
    if (m_query)
        return m_query->value(column);
    return m_values->value(column);
}

QString SqlRow::text(int column) const
{
    const QVariant v = value(column);
    return v.isNull() ? QString() : v.toString();
}

int SqlRow::indexOf(const QString &name) const
{
    if (m_query)
        return m_query->record().indexOf(name);
    for (qsizetype i = 0; i < m_names->size(); ++i) {
        if (m_names->at(i).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

Database &Database::shared()
{
    static Database database;
    return database;
}

QString Database::odbcDriver()
{
    // The choice lives with the other platform differences.
    return platformOdbcDriver().name;
}

void Database::dropConnection()
{
    m_prepared.clear();
    if (m_name.isEmpty())
        return;
    {
        QSqlDatabase old = QSqlDatabase::database(m_name, false);
        if (old.isOpen())
            old.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_name.clear();
    m_inTransaction = false;
    m_sqliteFile.clear();
    m_sqlServer = false;
    m_suspect = false;
    m_codePage = 0;
}

bool Database::open(const QString &connectionString, DbError *error)
{
    const BusyScope busy;
    m_connectionString = connectionString;
    return openConnection(error);
}

bool Database::openConnection(DbError *error)
{
    // Prepared statements must go before Qt's SQL drivers do at exit.
    static const bool closesAtExit = [] {
        qAddPostRoutine([] { Database::shared().close(); });
        return true;
    }();
    Q_UNUSED(closesAtExit);
    dropConnection();
    m_name = u"parquell-%1"_s.arg(++m_generation);

    const ConnectionTarget target = ConnectionTarget::parse(m_connectionString);
    if (target.kind == ConnectionTarget::Kind::Unsupported) {
        QSqlDatabase::addDatabase(u"QSQLITE"_s, m_name); // a closed placeholder
        if (error)
            *error = DbError::make(-1, target.problem);
        return false;
    }

    QSqlDatabase db;
    if (target.kind == ConnectionTarget::Kind::SQLite) {
        db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_name);
        // The suite's database is shared: never create a file that is not there.
        if (!QFileInfo(target.file).isFile()) {
            if (error)
                *error = DbError::make(-1, u"找不到数据库文件: "_s + target.file);
            return false;
        }
        db.setDatabaseName(target.file);
        db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=%1"_s.arg(busyTimeoutMs()));
    } else {
        db = QSqlDatabase::addDatabase(u"QODBC"_s, m_name);
        db.setDatabaseName(odbcConnectionString(target, odbcDriver()));
        // Without a login time-out, a server that accepts and never answers
        // would block the open for minutes.
        db.setConnectOptions(u"SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=0"_s.arg(loginTimeoutSeconds(target)));
    }

    if (!db.open()) {
        if (error)
            *error = DbError::fromSql(db.lastError());
        return false;
    }
    if (target.kind == ConnectionTarget::Kind::SQLite) {
        // Reading the file proves it is a database; register LEN so that the
        // statements read the same on both servers.
        QSqlQuery probe(db);
        if (!probe.exec(u"SELECT count(*) FROM sqlite_master"_s) || !registerSqliteFunctions(db)) {
            if (error)
                *error = probe.lastError().isValid() ? DbError::fromSql(probe.lastError())
                                                     : DbError::make(-1, u"无法初始化数据库连接"_s);
            db.close();
            return false;
        }
        m_sqliteFile = QFileInfo(target.file).absoluteFilePath();
        return true;
    }
    m_sqlServer = true;
    if (!prepareSqlServerSession(db, error)) {
        db.close();
        m_sqlServer = false;
        return false;
    }
    return true;
}

bool Database::prepareSqlServerSession(QSqlDatabase &db, DbError *error)
{
    m_codePage = 0;
    return OdbcStatement::run(db.driver()->handle(), sqlServerSessionSetup + sqlServerCodePage, {},
                              [this](const QVariantList &values, const QStringList &) {
                                  m_codePage = values.value(0).toInt();
                              },
                              nullptr, nullptr, error);
}

bool Database::isOpen() const
{
    return !m_name.isEmpty() && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Database::connection() const
{
    return QSqlDatabase::database(m_name, false);
}

bool Database::fileStillThere(DbError *error) const
{
    // An SQLite file removed while open would silently take writes into a
    // file nobody sees again: refuse instead.
    if (m_sqliteFile.isEmpty() || QFileInfo::exists(m_sqliteFile))
        return true;
    if (error)
        *error = DbError::make(-1, u"找不到数据库文件: "_s + m_sqliteFile);
    return false;
}

void Database::noteFailure()
{
    m_suspect = m_sqlServer;
}

bool Database::ensureUsable(DbError *error)
{
    if (!isOpen()) {
        if (error)
            *error = DbError::make(-1, u"数据库连接未打开"_s);
        return false;
    }
    if (!fileStillThere(error))
        return false;
    if (!m_suspect)
        return true;
    // The last statement failed in a way that may have cost the link (server
    // restarted, network lost): see whether it still answers, and if not open
    // it again from the same connection string.
    if (OdbcStatement::run(connection().driver()->handle(), u"SELECT 1"_s, {}, nullptr, nullptr, nullptr, nullptr)) {
        m_suspect = false;
        return true;
    }
    return openConnection(error);
}

// SQLite: a prepared statement, kept for the next time.
QSqlQuery *Database::start(const QString &sql, const QVariantList &values, DbError *error)
{
    ++m_statements;
    if (!ensureUsable(error))
        return nullptr;
    auto cached = m_prepared.find(sql);
    if (cached == m_prepared.end()) {
        // A handful of statement texts exist; a bound keeps a runaway caller
        // from holding server handles without end.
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
            // Drivers bind a null QString (an unset session field, say) as
            // NULL; an empty text must stay a text. Explicit NULLs are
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

void Database::release(QSqlQuery &query, const QString &sql, bool failed)
{
    // SQLite keeps a read lock while a statement is open.
    query.finish();
    // A statement that failed is prepared afresh next time.
    if (failed)
        m_prepared.erase(sql);
}

bool Database::runOnSqlServer(const QString &sql, const QVariantList &values, const RowCallback &onRow,
                              qint64 *rowsRead, qint64 *rowsAffected, DbError *error)
{
    ++m_statements;
    if (!ensureUsable(error))
        return false;
    bool wanted = true;
    DbError failure;
    const bool ok = OdbcStatement::run(
        connection().driver()->handle(), sql, values,
        [&](const QVariantList &row, const QStringList &names) {
            if (wanted && onRow)
                wanted = onRow(SqlRow(row, names));
        },
        rowsRead, rowsAffected, &failure);
    if (!ok) {
        if (mayHaveLostLink(failure))
            noteFailure();
        if (error)
            *error = failure;
    }
    return ok;
}

ReadOutcome Database::read(const QString &sql, const QVariantList &values, const RowCallback &onRow, DbError *error)
{
    const BusyScope busy;
    if (m_sqlServer) {
        qint64 rows = 0;
        if (runOnSqlServer(sql, values, onRow, &rows, nullptr, error))
            return ReadOutcome::Complete;
        return rows > 0 ? ReadOutcome::Partial : ReadOutcome::Failed;
    }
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

qint64 Database::execute(const QString &sql, const QVariantList &values, DbError *error)
{
    const BusyScope busy;
    if (m_sqlServer) {
        qint64 affected = -1;
        if (!runOnSqlServer(sql, values, nullptr, nullptr, &affected, error))
            return -1;
        return affected < 0 ? rowsUnknown : affected;
    }
    // A write on SQLite takes the write lock first, waiting for another
    // workstation's lock to go: a statement that starts as a reader and then
    // wants to write would be refused at once where two such meet.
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

bool Database::begin(DbError *error)
{
    if (!ensureUsable(error))
        return false;
    QSqlDatabase db = connection();
    if (m_sqlServer) {
        if (!db.transaction()) {
            if (error)
                *error = DbError::fromSql(db.lastError());
            noteFailure();
            return false;
        }
        m_inTransaction = true;
        return true;
    }
    QSqlQuery begin(db);
    if (!begin.exec(u"BEGIN IMMEDIATE"_s)) {
        if (error)
            *error = DbError::fromSql(begin.lastError());
        return false;
    }
    m_inTransaction = true;
    return true;
}

bool Database::commit(DbError *error)
{
    QSqlDatabase db = connection();
    m_inTransaction = false;
    bool committed;
    if (m_sqlServer) {
        committed = db.commit();
        if (!committed && error)
            *error = DbError::fromSql(db.lastError());
    } else {
        QSqlQuery commit(db);
        committed = commit.exec(u"COMMIT"_s);
        if (!committed && error)
            *error = DbError::fromSql(commit.lastError());
    }
    if (committed)
        return true;
    // A commit that failed leaves the transaction open (and on SQL Server the
    // connection out of autocommit): end it, so later writes are not held in a
    // transaction nobody commits, keeping their locks.
    rollback();
    noteFailure();
    return false;
}

void Database::rollback()
{
    m_inTransaction = false;
    QSqlDatabase db = connection();
    if (!db.isOpen())
        return;
    if (m_sqlServer) {
        if (!db.rollback())
            noteFailure();
        return;
    }
    QSqlQuery rollback(db);
    rollback.exec(u"ROLLBACK"_s);
}

bool Database::canStore(const QString &text, QString *firstMissing) const
{
    if (!m_sqlServer || m_codePage == 0 || m_codePage == 65001)
        return true;
    return codePageHolds(m_codePage, text, firstMissing);
}
