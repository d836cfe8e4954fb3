#include "Database.h"

#include "ConnectionString.h"
#include "platform/OdbcDriverChoice.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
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

// 30 seconds, as the suite's other programs wait; PARQUELL_LOGIN_TIMEOUT may
// shorten it (the tests do, to prove the wait ends).
int loginTimeoutSeconds()
{
    const int fromEnvironment = qEnvironmentVariableIntValue("PARQUELL_LOGIN_TIMEOUT");
    return fromEnvironment > 0 ? fromEnvironment : 30;
}

// How long a statement waits for another workstation's lock on an SQLite
// file; PARQUELL_BUSY_TIMEOUT_MS may change it (the tests shorten it).
int busyTimeoutMs()
{
    const int fromEnvironment = qEnvironmentVariableIntValue("PARQUELL_BUSY_TIMEOUT_MS");
    return fromEnvironment > 0 ? fromEnvironment : 5000;
}

} // namespace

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
    if (m_name.isEmpty())
        return;
    {
        QSqlDatabase old = QSqlDatabase::database(m_name, false);
        if (old.isOpen())
            old.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_name.clear();
    m_sqliteFile.clear();
    m_sqlServer = false;
}

bool Database::open(const QString &connectionString, DbError *error)
{
    dropConnection();
    m_name = u"parquell-%1"_s.arg(++m_generation);

    const ConnectionTarget target = ConnectionTarget::parse(connectionString);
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
        db.setConnectOptions(u"SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=0"_s.arg(loginTimeoutSeconds()));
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
    }
    m_sqlServer = target.kind == ConnectionTarget::Kind::SqlServer;
    if (!m_sqlServer)
        m_sqliteFile = QFileInfo(target.file).absoluteFilePath();
    return true;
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

bool Database::prepareAndExec(QSqlQuery &query, const QString &sql, const QVariantList &values, DbError *error)
{
    ++m_statements;
    if (!isOpen()) {
        if (error)
            *error = DbError::make(-1, u"数据库连接未打开"_s);
        return false;
    }
    if (!fileStillThere(error))
        return false;
    bool ok;
    if (values.isEmpty()) {
        ok = query.exec(sql);
    } else {
        ok = query.prepare(sql);
        if (ok) {
            for (const QVariant &value : values) {
                // Drivers bind a null QString (an unset session field, say) as
                // NULL; an empty text must stay a text. Explicit NULLs are
                // passed as null variants.
                if (value.typeId() == QMetaType::QString && !value.isNull() && value.toString().isNull())
                    query.addBindValue(QString(u""_s));
                else
                    query.addBindValue(value);
            }
            ok = query.exec();
        }
    }
    if (!ok && error)
        *error = DbError::fromSql(query.lastError());
    return ok;
}

QSqlQuery Database::select(const QString &sql, const QVariantList &values, DbError *error)
{
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    prepareAndExec(query, sql, values, error);
    return query;
}

bool Database::checkRead(const QSqlQuery &query, DbError *error)
{
    const QSqlError last = query.lastError();
    if (last.type() == QSqlError::NoError)
        return true;
    if (error)
        *error = DbError::fromSql(last);
    return false;
}

qint64 Database::execute(const QString &sql, const QVariantList &values, DbError *error)
{
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!prepareAndExec(query, sql, values, error))
        return -1;
    const qint64 affected = query.numRowsAffected();
    return affected < 0 ? rowsUnknown : affected;
}

bool Database::beginWrite(DbError *error)
{
    QSqlDatabase db = connection();
    if (!db.isOpen()) {
        if (error)
            *error = DbError::make(-1, u"数据库连接未打开"_s);
        return false;
    }
    if (!fileStillThere(error))
        return false;
    if (m_sqlServer) {
        if (!db.transaction()) {
            if (error)
                *error = DbError::fromSql(db.lastError());
            return false;
        }
        return true;
    }
    QSqlQuery begin(db);
    if (!begin.exec(u"BEGIN IMMEDIATE"_s)) {
        if (error)
            *error = DbError::fromSql(begin.lastError());
        return false;
    }
    return true;
}

bool Database::commit(DbError *error)
{
    QSqlDatabase db = connection();
    if (m_sqlServer) {
        if (!db.commit()) {
            if (error)
                *error = DbError::fromSql(db.lastError());
            return false;
        }
        return true;
    }
    QSqlQuery commit(db);
    if (!commit.exec(u"COMMIT"_s)) {
        if (error)
            *error = DbError::fromSql(commit.lastError());
        rollback();
        return false;
    }
    return true;
}

void Database::rollback()
{
    QSqlDatabase db = connection();
    if (!db.isOpen())
        return;
    if (m_sqlServer) {
        db.rollback();
        return;
    }
    QSqlQuery rollback(db);
    rollback.exec(u"ROLLBACK"_s);
}
