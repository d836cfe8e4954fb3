#include "db/DatabaseCheck.h"

#include "db/ConnectionString.h"
#include "db/DbError.h"
#include "db/SchemaUse.h"
#include "db/platform/FileWritable.h"
#include "db/platform/OdbcDriverChoice.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

using Level = DatabaseCheck::Level;

constexpr int firstAccount = 1;
constexpr int lastAccount = 9999;

// A column as the database describes it: name and type with width.
struct ColumnInfo
{
    QString name;
    QString type;
};

// One table as found: its schema (SQL Server) and columns; absent when missing.
struct TableInfo
{
    QString schema;
    QList<ColumnInfo> columns;
};

class Checker
{
public:
    explicit Checker(const QString &connectionName) : m_name(connectionName) {}

    DatabaseCheck::Report report;

    void add(Level level, const QString &text) { report.lines.append({level, text}); }

    bool open(const ConnectionTarget &target);
    void engine();
    void textSettings();
    void language();
    QHash<QString, TableInfo> tables();
    void columns(const QHash<QString, TableInfo> &found);
    void rights(const QHash<QString, TableInfo> &found);
    void accounts(const QHash<QString, TableInfo> &found);

private:
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    // Runs a read with bound values; false (and a Problem line) on failure.
    bool select(QSqlQuery &query, const QString &sql, const QVariantList &values, const QString &what);

    QString m_name;
    bool m_sqlServer = false;
    QString m_file;
};

QString describe(const QSqlError &error)
{
    return DbError::fromSql(error).description;
}

bool Checker::select(QSqlQuery &query, const QString &sql, const QVariantList &values, const QString &what)
{
    query.setForwardOnly(true);
    bool ok;
    if (values.isEmpty()) {
        ok = query.exec(sql);
    } else {
        ok = query.prepare(sql);
        for (const QVariant &value : values)
            query.addBindValue(value);
        ok = ok && query.exec();
    }
    if (!ok)
        add(Level::Problem, u"%1：无法读取（%2）"_s.arg(what, describe(query.lastError())));
    return ok;
}

bool Checker::open(const ConnectionTarget &target)
{
    m_sqlServer = target.kind == ConnectionTarget::Kind::SqlServer;
    if (target.kind == ConnectionTarget::Kind::Unsupported) {
        add(Level::Problem, u"连接：无法使用此连接字符串（%1）"_s.arg(target.problem));
        return false;
    }
    QSqlDatabase connection;
    if (!m_sqlServer) {
        m_file = target.file;
        const QFileInfo info(m_file);
        if (!info.exists() || !info.isFile()) {
            add(Level::Problem, u"连接：找不到数据库文件 %1"_s.arg(m_file));
            return false;
        }
        connection = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_name);
        connection.setDatabaseName(m_file);
        // Read-only: the check never writes, not even a journal.
        connection.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
    } else {
        if (target.server.trimmed().isEmpty()) {
            // Typically no PARQUELL_CONNECTION and no settings store at all.
            add(Level::Problem, u"连接：未指定数据库服务器 (Data Source)；请设置 PARQUELL_CONNECTION 或设置存储"
                                u" Tarnvale2011/DBConfig，或在 --check-database 后给出连接字符串"_s);
            return false;
        }
        const OdbcDriver driver = platformOdbcDriver();
        connection = QSqlDatabase::addDatabase(u"QODBC"_s, m_name);
        connection.setDatabaseName(odbcConnectionString(target, driver));
        const int timeout = target.connectTimeoutSeconds > 0 ? target.connectTimeoutSeconds : 30;
        connection.setConnectOptions(u"SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=0"_s.arg(timeout));
    }
    if (!connection.open()) {
        add(Level::Problem, u"连接：失败（%1）"_s.arg(describe(connection.lastError())));
        return false;
    }
    if (!m_sqlServer) {
        QSqlQuery probe(connection);
        if (!probe.exec(u"SELECT count(*) FROM sqlite_master"_s)) {
            add(Level::Problem, u"连接：%1 不是可读的 SQLite 数据库（%2）"_s.arg(m_file, describe(probe.lastError())));
            return false;
        }
        add(Level::Ok, u"连接：已打开 SQLite 数据库文件 %1"_s.arg(QFileInfo(m_file).absoluteFilePath()));
    } else {
        add(Level::Ok, u"连接：已登录 SQL Server %1，数据库 %2，登录名 %3"_s.arg(target.server, target.database,
                                                                               target.integratedSecurity
                                                                                   ? u"（Windows 身份验证）"_s
                                                                                   : target.user));
    }
    return true;
}

void Checker::engine()
{
    QSqlQuery query(db());
    if (!m_sqlServer) {
        if (select(query, u"SELECT sqlite_version()"_s, {}, u"数据库引擎"_s) && query.next())
            add(Level::Ok, u"数据库引擎：SQLite %1"_s.arg(query.value(0).toString()));
        return;
    }
    if (!select(query,
                u"SELECT CONVERT(nvarchar(128), SERVERPROPERTY('ProductVersion')),"
                u" CONVERT(nvarchar(128), SERVERPROPERTY('Edition')),"
                u" CONVERT(nvarchar(128), SERVERPROPERTY('ProductLevel'))"_s,
                {}, u"数据库引擎"_s))
        return;
    if (query.next())
        add(Level::Ok, u"数据库引擎：SQL Server %1（%2，%3）"_s.arg(query.value(0).toString(), query.value(1).toString(),
                                                                 query.value(2).toString()));
}

void Checker::textSettings()
{
    QSqlQuery query(db());
    if (!m_sqlServer) {
        if (select(query, u"PRAGMA encoding"_s, {}, u"字符集"_s) && query.next())
            add(Level::Ok, u"字符集：%1（SQLite 不使用排序规则和代码页）"_s.arg(query.value(0).toString()));
        return;
    }
    if (!select(query,
                u"SELECT CONVERT(nvarchar(128), DATABASEPROPERTYEX(DB_NAME(), 'Collation')),"
                u" CONVERT(int, COLLATIONPROPERTY(CONVERT(nvarchar(128), DATABASEPROPERTYEX(DB_NAME(), 'Collation')),"
                u" 'CodePage'))"_s,
                {}, u"排序规则"_s)
        || !query.next())
        return;
    const QString collation = query.value(0).toString();
    const int codePage = query.value(1).toInt();
    // Texts travel as VARCHAR in the database's code page: Chinese needs 936.
    if (codePage == 936)
        add(Level::Ok, u"排序规则：%1，代码页 %2"_s.arg(collation).arg(codePage));
    else
        add(Level::Note, u"排序规则：%1，代码页 %2（不是 936：中文姓名可能无法正确保存）"_s.arg(collation).arg(codePage));
}

void Checker::language()
{
    if (!m_sqlServer) {
        add(Level::Ok, u"登录语言：不适用（SQLite 没有登录）"_s);
        return;
    }
    QSqlQuery query(db());
    if (select(query, u"SELECT CONVERT(nvarchar(128), @@LANGUAGE)"_s, {}, u"登录语言"_s) && query.next())
        add(Level::Ok, u"登录语言：%1"_s.arg(query.value(0).toString()));
}

QHash<QString, TableInfo> Checker::tables()
{
    QHash<QString, TableInfo> found; // by lower-case table name
    QSqlQuery query(db());
    if (m_sqlServer) {
        // Every column at once, matched here: names compare without regard
        // to case, as the suite's collation does.
        if (!select(query,
                    u"SELECT TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH"
                    u" FROM INFORMATION_SCHEMA.COLUMNS ORDER BY TABLE_SCHEMA, TABLE_NAME, ORDINAL_POSITION"_s,
                    {}, u"表结构"_s))
            return found;
        QSet<QString> wanted;
        for (const TableUse &use : schemaUse())
            wanted.insert(use.table.toLower());
        while (query.next()) {
            const QString table = query.value(1).toString().toLower();
            if (!wanted.contains(table))
                continue;
            TableInfo &info = found[table];
            if (info.schema.isEmpty())
                info.schema = query.value(0).toString();
            else if (info.schema != query.value(0).toString())
                continue; // the same name in another schema: the first one counts
            QString type = query.value(3).toString();
            const QVariant width = query.value(4);
            if (!width.isNull())
                type += width.toInt() < 0 ? u"(max)"_s : u"(%1)"_s.arg(width.toInt());
            info.columns.append({query.value(2).toString(), type});
        }
        return found;
    }
    for (const TableUse &use : schemaUse()) {
        if (!select(query, u"SELECT name, type FROM pragma_table_info(?)"_s, {use.table}, u"表 "_s + use.table))
            continue;
        TableInfo info;
        while (query.next()) {
            const QString type = query.value(1).toString();
            info.columns.append({query.value(0).toString(), type.isEmpty() ? u"无类型"_s : type});
        }
        if (!info.columns.isEmpty())
            found.insert(use.table.toLower(), info);
    }
    return found;
}

void Checker::columns(const QHash<QString, TableInfo> &found)
{
    for (const TableUse &use : schemaUse()) {
        const auto table = found.constFind(use.table.toLower());
        if (table == found.constEnd()) {
            add(Level::Problem, u"表 %1：缺少"_s.arg(use.table));
            continue;
        }
        add(Level::Ok, u"表 %1：存在"_s.arg(use.table));
        for (const QString &column : use.columns) {
            const ColumnInfo *info = nullptr;
            for (const ColumnInfo &candidate : table->columns) {
                if (candidate.name.compare(column, Qt::CaseInsensitive) == 0)
                    info = &candidate;
            }
            if (info)
                add(Level::Ok, u"  列 %1.%2：存在，%3"_s.arg(use.table, column, info->type));
            else
                add(Level::Problem, u"  列 %1.%2：缺少"_s.arg(use.table, column));
        }
    }
}

void Checker::rights(const QHash<QString, TableInfo> &found)
{
    if (!m_sqlServer) {
        // The file's own permissions decide; SQLite also writes a journal
        // beside the file while it changes it.
        const QFileInfo info(m_file);
        add(Level::Ok, u"读取权限：可以读取数据库文件"_s);
        if (!mayWriteFile(info.absoluteFilePath()))
            add(Level::Problem, u"写入权限：数据库文件是只读的，不能新增或修改临停收费员"_s);
        else if (!mayWriteFile(info.absolutePath()))
            add(Level::Problem, u"写入权限：数据库文件所在的目录不可写（SQLite 写入时要在旁边建日志文件），"
                                u"不能新增或修改临停收费员"_s);
        else
            add(Level::Ok, u"写入权限：可以新增和修改临停收费员（文件可写）"_s);
        return;
    }
    QSqlQuery query(db());
    for (const TableUse &use : schemaUse()) {
        const auto table = found.constFind(use.table.toLower());
        if (table == found.constEnd())
            continue; // already reported missing
        QString quotedSchema = table->schema, quotedTable = use.table;
        quotedSchema.replace(u"]"_s, u"]]"_s);
        quotedTable.replace(u"]"_s, u"]]"_s);
        const QString object = u'[' + quotedSchema + u"].["_s + quotedTable + u']';
        QStringList permissions{u"SELECT"_s};
        if (use.written)
            permissions << u"INSERT"_s << u"UPDATE"_s;
        for (const QString &permission : permissions) {
            const QString what = u"%1 权限 %2"_s.arg(permission, use.table);
            if (!select(query, u"SELECT HAS_PERMS_BY_NAME(?, 'OBJECT', ?)"_s, {object, permission}, what))
                continue;
            const bool granted = query.next() && query.value(0).toInt() == 1;
            if (granted)
                add(Level::Ok, u"%1 权限：表 %2 可以"_s.arg(permission, use.table));
            else
                add(Level::Problem, u"%1 权限：此登录名对表 %2 没有该权限"_s.arg(permission, use.table));
        }
    }
}

void Checker::accounts(const QHash<QString, TableInfo> &found)
{
    const auto table = found.constFind(u"临停收费员"_s);
    if (table == found.constEnd())
        return;
    QSqlQuery query(db());
    if (!select(query, u"SELECT DISTINCT 登录账号 FROM 临停收费员 WHERE 登录账号 BETWEEN ? AND ?"_s,
                {u"0001"_s, u"9999"_s}, u"登录账号"_s))
        return;
    // Taken means what adding a collector skips: four digits, 0001 to 9999.
    QSet<int> taken;
    while (query.next()) {
        const QString account = query.value(0).toString().trimmed();
        bool digits = account.size() == 4;
        for (QChar c : account)
            digits = digits && c >= u'0' && c <= u'9';
        const int n = digits ? account.toInt() : 0;
        if (n >= firstAccount && n <= lastAccount)
            taken.insert(n);
    }
    if (query.lastError().isValid()) {
        add(Level::Problem, u"登录账号：无法读取（%1）"_s.arg(describe(query.lastError())));
        return;
    }
    const int total = lastAccount - firstAccount + 1;
    const int free = total - int(taken.size());
    const QString text = u"登录账号：共 %1 个（0001–9999），已占用 %2 个，剩余 %3 个"_s.arg(total).arg(taken.size()).arg(free);
    add(free > 0 ? Level::Ok : Level::Note, free > 0 ? text : text + u"（无法再新增收费员）"_s);
}

} // namespace

QStringList DatabaseCheck::Report::problems() const
{
    QStringList out;
    for (const Line &line : lines) {
        if (line.level == Level::Problem)
            out << line.text.trimmed();
    }
    return out;
}

DatabaseCheck::Report DatabaseCheck::run(const QString &connectionString)
{
    static int serial = 0;
    const QString name = u"parquell-check-%1"_s.arg(++serial);
    Report result;
    {
        Checker checker(name);
        const ConnectionTarget target = ConnectionTarget::parse(connectionString);
        if (checker.open(target)) {
            checker.engine();
            checker.textSettings();
            checker.language();
            const QHash<QString, TableInfo> found = checker.tables();
            checker.columns(found);
            checker.rights(found);
            checker.accounts(found);
        }
        result = checker.report;
        QSqlDatabase::database(name, false).close();
    }
    QSqlDatabase::removeDatabase(name);
    result.canWork = result.problems().isEmpty();
    return result;
}
