#include "db/OdbcEngine.h"

#include "db/BusyScope.h"
#include "db/OdbcStatement.h"
#include "db/TextLimits.h"
#include "db/platform/CodePage.h"
#include "db/platform/OdbcDiagnostics.h"
#include "db/platform/OdbcDriverChoice.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int defaultCommandTimeout = 30;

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

// One round trip sets the session up:
// - every text the server sends back, whatever its length (FreeTDS asks for
//   64 KB at most unless told otherwise);
// - row counts, whatever the server's default ('user options' may start
//   sessions with NOCOUNT ON, and a write must know whether it hit a row);
// - the code page of the database's default collation, and of each column
//   the program writes: what those char and varchar columns can hold (0 for
//   the Unicode types).
// - whether the server started the session with NOCOUNT ON, for the check.
const QString sessionSetup
    = u"SET TEXTSIZE 2147483647; SELECT @@OPTIONS & 512 AS nocount_at_login; SET NOCOUNT OFF;"
      u" SELECT CONVERT(int, COLLATIONPROPERTY(CONVERT(nvarchar(128), DATABASEPROPERTYEX(DB_NAME(), 'Collation')),"
      u" 'CodePage')) AS database_code_page;"
      u" SELECT COLUMN_NAME, DATA_TYPE, CONVERT(int, COLLATIONPROPERTY(COLLATION_NAME, 'CodePage'))"
      u" FROM INFORMATION_SCHEMA.COLUMNS"
      u" WHERE TABLE_NAME = N'临停收费员' AND COLUMN_NAME IN (N'姓名', N'身份证', N'登录口令', N'终止人')"_s;

SQLHDBC handleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || handle.metaType().sizeOf() != sizeof(SQLHANDLE))
        return nullptr;
    return *static_cast<const SQLHANDLE *>(handle.constData());
}

DbError connectionDiagnostic(const QSqlDatabase &db)
{
    return firstOdbcDiagnostic(handleOf(db), SQL_HANDLE_DBC);
}

} // namespace

OdbcEngine::OdbcEngine(const QString &connectionName)
    : m_baseName(connectionName)
{
}

OdbcEngine::~OdbcEngine()
{
    close();
}

QSqlDatabase OdbcEngine::connection() const
{
    return QSqlDatabase::database(m_name, false);
}

int OdbcEngine::commandTimeoutSeconds() const
{
    return m_target.commandTimeoutSeconds > 0 ? m_target.commandTimeoutSeconds : defaultCommandTimeout;
}

bool OdbcEngine::open(const ConnectionTarget &target, DbError *error)
{
    m_target = target;
    m_targetKnown = true;
    return connect(error);
}

bool OdbcEngine::connect(DbError *error)
{
    const BusyScope busy(BusyReason::Connecting);
    close();
    m_name = m_baseName + u'-' + QString::number(++m_generation);
    const OdbcDriver driver = platformOdbcDriver(m_target.provider);
    m_driver = driver.name;
    const OdbcConnectParts parts = odbcConnectParts(m_target, driver);
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_s, m_name);
    if (!parts.problem.isEmpty()) {
        if (error)
            *error = DbError::make(-1, parts.problem);
        return false;
    }
    // Qt's driver joins these with ";UID=" (see odbcConnectParts()).
    db.setDatabaseName(parts.driverPart);
    db.setUserName(parts.valuePart);
    // Without a login time-out, a server that accepts and never answers
    // would block the open for minutes.
    db.setConnectOptions(
        u"SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=0"_s.arg(loginTimeoutSeconds(m_target)));
    if (!db.open()) {
        if (error)
            *error = DbError::fromSql(db.lastError());
        return false;
    }
    if (!prepareSession(error)) {
        if (error)
            *error = explained(*error);
        db.close();
        return false;
    }
    m_suspect = false;
    return true;
}

bool OdbcEngine::prepareSession(DbError *error)
{
    m_defaultCodePage = 0;
    m_nocountAtLogin = false;
    m_columnCodePage.clear();
    return OdbcStatement::run(
        connection().driver()->handle(), sessionSetup, {},
        [this](const QVariantList &values, const QStringList &names) {
            if (names.value(0) == u"nocount_at_login"_s) {
                m_nocountAtLogin = values.value(0).toInt() != 0;
                return;
            }
            if (names.value(0) == u"database_code_page"_s) {
                m_defaultCodePage = values.value(0).toInt();
                return;
            }
            const QString type = values.value(1).toString().toLower();
            const bool unicode = type.startsWith(u'n');
            m_columnCodePage.insert(values.value(0).toString(), unicode ? 0 : values.value(2).toInt());
        },
        nullptr, nullptr, error, commandTimeoutSeconds());
}

bool OdbcEngine::isOpen() const
{
    return !m_name.isEmpty() && connection().isOpen();
}

void OdbcEngine::close()
{
    m_inTransaction = false;
    if (m_name.isEmpty())
        return;
    {
        QSqlDatabase old = QSqlDatabase::database(m_name, false);
        if (old.isOpen())
            old.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_name.clear();
}

bool OdbcEngine::ensureUsable(DbError *error)
{
    if (!m_targetKnown) {
        if (error)
            *error = DbError::make(-1, u"数据库连接未打开"_s);
        return false;
    }
    // A connection that could not be opened again last time is tried once
    // more for this statement: the server may be back.
    if (!isOpen())
        return connect(error);
    if (!m_suspect)
        return true;
    // The last statement failed in a way that may have cost the link (server
    // restarted, network lost): see whether it still answers, and if not open
    // it again from the same target.
    if (OdbcStatement::run(connection().driver()->handle(), u"SELECT 1"_s, {}, nullptr, nullptr, nullptr, nullptr,
                           commandTimeoutSeconds())) {
        m_suspect = false;
        return true;
    }
    return connect(error);
}

DbError OdbcEngine::explained(const DbError &failure) const
{
    if (failure.isTimeout())
        return DbError::advise(failure,
                               u"数据库在%1秒内没有响应，本次操作未完成，请稍后重试。"_s.arg(commandTimeoutSeconds()));
    if (failure.isLinkFailure())
        return DbError::advise(failure, u"与数据库的连接中断，本次操作未完成，请稍后重试。"_s);
    return failure;
}

bool OdbcEngine::run(const QString &sql, const QVariantList &values, const RowCallback &onRow, qint64 *rowsRead,
                     qint64 *rowsAffected, DbError *error)
{
    DbError failure;
    if (!ensureUsable(&failure)) {
        if (error)
            *error = explained(failure);
        return false;
    }
    bool wanted = true;
    const bool ok = OdbcStatement::run(
        connection().driver()->handle(), sql, values,
        [&](const QVariantList &row, const QStringList &names) {
            if (wanted && onRow)
                wanted = onRow(SqlRow(row, names));
        },
        rowsRead, rowsAffected, &failure, commandTimeoutSeconds());
    if (!ok) {
        if (failure.isLinkFailure())
            m_suspect = true;
        if (error)
            *error = explained(failure);
    }
    return ok;
}

ReadOutcome OdbcEngine::read(const QString &sql, const QVariantList &values, const RowCallback &onRow, DbError *error)
{
    qint64 rows = 0;
    if (run(sql, values, onRow, &rows, nullptr, error))
        return ReadOutcome::Complete;
    return rows > 0 ? ReadOutcome::Partial : ReadOutcome::Failed;
}

qint64 OdbcEngine::execute(const QString &sql, const QVariantList &values, DbError *error)
{
    qint64 affected = -1;
    if (!run(sql, values, nullptr, nullptr, &affected, error))
        return -1;
    return affected < 0 ? rowsUnknown : affected;
}

bool OdbcEngine::setAutocommit(bool on)
{
    SQLHDBC dbc = handleOf(connection());
    if (!dbc)
        return false;
    const SQLULEN value = on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
    return SQL_SUCCEEDED(SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(value), 0));
}

bool OdbcEngine::begin(DbError *error)
{
    if (!ensureUsable(error))
        return false;
    if (!setAutocommit(false)) {
        if (error) {
            const DbError first = connectionDiagnostic(connection());
            *error = explained(first.isSet ? first : DbError::make(-1, u"无法开始事务"_s));
        }
        m_suspect = true;
        return false;
    }
    m_inTransaction = true;
    return true;
}

bool OdbcEngine::commit(DbError *error)
{
    m_inTransaction = false;
    SQLHDBC dbc = handleOf(connection());
    const bool committed = dbc && SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT));
    if (committed && setAutocommit(true))
        return true;
    if (error) {
        const DbError first = connectionDiagnostic(connection());
        *error = explained(first.isSet ? first : DbError::make(-1, u"提交事务失败"_s));
    }
    // A commit that failed leaves the transaction open: end it, so that later
    // writes are not held in a transaction nobody commits, keeping its locks.
    rollback();
    m_suspect = true;
    return false;
}

void OdbcEngine::rollback()
{
    m_inTransaction = false;
    if (!isOpen())
        return;
    SQLHDBC dbc = handleOf(connection());
    const bool rolledBack = dbc && SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK));
    // Autocommit must be on again whatever happened; where even that fails,
    // the connection is opened afresh before the next statement.
    if (!setAutocommit(true)) {
        close();
        return;
    }
    if (!rolledBack)
        m_suspect = true;
}

int OdbcEngine::storedBytes(const QString &column, const QString &text) const
{
    return bytesInCodePage(m_columnCodePage.value(column, m_defaultCodePage), text);
}

bool OdbcEngine::canStore(const QString &column, const QString &text, QString *firstMissing) const
{
    const int codePage = m_columnCodePage.value(column, m_defaultCodePage);
    if (codePage == 0 || codePage == 65001)
        return true;
    return codePageHolds(codePage, text, firstMissing);
}
