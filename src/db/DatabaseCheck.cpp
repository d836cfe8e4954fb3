#include "db/DatabaseCheck.h"

#include "db/AccountNumbers.h"
#include "db/ConnectionString.h"
#include "db/Database.h"
#include "db/SchemaUse.h"
#include "db/platform/FileWritable.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

using Level = DatabaseCheck::Level;

// A column as the database describes it: name and type with width.
struct ColumnInfo
{
    QString name;
    // On SQL Server this is the data type with its width appended, such as varchar(20) or
    // nvarchar(max). On SQLite it is the declared type, or 无类型 when none was declared.
    QString type;
};

// One table as found: its schema (SQL Server) and columns; absent when missing.
struct TableInfo
{
    // This stays empty on SQLite. On SQL Server it holds the first schema seen for the name, which
    // rights() uses to quote the object.
    QString schema;
    QList<ColumnInfo> columns;
};

// The columns of 临停收费员 the program writes.
const QStringList writtenColumns{u"姓名"_s, u"身份证"_s, u"登录口令"_s, u"终止人"_s};

class Checker
{
public:
    DatabaseCheck::Report report;

    // Lines keep the order of the calls that add them, and that is the order run() reports them
    // in.
    void add(Level level, const QString &text) { report.lines.append({level, text}); }

    bool open(const QString &connectionString);
    void engine();
    void textSettings();
    void language();
    void sessionSettings();
    QHash<QString, TableInfo> tables();
    void columns(const QHash<QString, TableInfo> &found);
    void rosterTable(const QHash<QString, TableInfo> &found);
    void rights(const QHash<QString, TableInfo> &found);
    void accounts(const QHash<QString, TableInfo> &found);

    bool isSqlServer() const { return m_db.isSqlServer(); }

private:
    // Runs a read with bound values, every row to `onRow`; false (and a
    // Problem line) when it did not complete.
    bool select(const QString &sql, const QVariantList &values, const QString &what,
                const std::function<void(const SqlRow &)> &onRow);

    // Read-only: the check never writes, not even a journal.
    Database m_db;
    // Set in open() and read again by rights() for the SQLite file path.
    ConnectionTarget m_target;
};

// The wrapped callback always asks for more rows, so a Partial outcome can only come from a
// failure. Any outcome other than Complete adds one Problem line naming `what`, even when some
// rows already reached onRow.
bool Checker::select(const QString &sql, const QVariantList &values, const QString &what,
                     const std::function<void(const SqlRow &)> &onRow)
{
    DbError error;
    const ReadOutcome outcome = m_db.read(
        sql, values,
        [&](const SqlRow &row) {
            onRow(row);
            return true;
        },
        &error);
    if (outcome == ReadOutcome::Complete)
        return true;
    add(Level::Problem, u"%1：无法读取（%2）"_s.arg(what, error.description));
    return false;
}

bool Checker::open(const QString &connectionString)
{
    // Each early return below adds exactly one Problem line, and run() then skips every other
    // probe.
    m_target = ConnectionTarget::parse(connectionString);
    if (m_target.kind == ConnectionTarget::Kind::Unsupported) {
        add(Level::Problem, u"连接：无法使用此连接字符串（%1）"_s.arg(m_target.problem));
        return false;
    }
    if (m_target.kind == ConnectionTarget::Kind::SQLite) {
        const QFileInfo info(m_target.file);
        // The file must already exist as a regular file; a directory at that path is reported as
        // not found.
        if (!info.exists() || !info.isFile()) {
            add(Level::Problem, u"连接：找不到数据库文件 %1"_s.arg(m_target.file));
            return false;
        }
    } else if (m_target.server.trimmed().isEmpty()) {
        // Typically no PARQUELL_CONNECTION and no settings store at all.
        add(Level::Problem, u"连接：未指定数据库服务器 (Data Source)；请设置 PARQUELL_CONNECTION 或设置存储"
                            u" Tarnvale2011/DBConfig，或在 --check-database 后给出连接字符串"_s);
        return false;
    }
    Database::Options options;
    options.readOnly = true;
    DbError error;
    // The read-only option is what keeps the check from writing; it applies to SQLite only.
    if (!m_db.open(connectionString, &error, options)) {
        if (m_target.kind == ConnectionTarget::Kind::SQLite)
            add(Level::Problem, u"连接：%1 不是可读的 SQLite 数据库（%2）"_s.arg(m_target.file, error.description));
        else
            add(Level::Problem, u"连接：失败（%1）"_s.arg(error.description));
        return false;
    }
    if (!isSqlServer()) {
        add(Level::Ok, u"连接：已打开 SQLite 数据库文件 %1"_s.arg(QFileInfo(m_target.file).absoluteFilePath()));
        return true;
    }
    // With integrated security, a note takes the place of the user name.
    add(Level::Ok, u"连接：已登录 SQL Server %1，数据库 %2，登录名 %3"_s.arg(
                       m_target.server, m_target.database,
                       m_target.integratedSecurity ? u"（Windows 身份验证）"_s : m_target.user));
    add(Level::Ok, u"ODBC 驱动程序：%1"_s.arg(m_db.sessionFacts().driver));
    return true;
}

void Checker::engine()
{
    if (!isSqlServer()) {
        select(u"SELECT sqlite_version()"_s, {}, u"数据库引擎"_s,
               [&](const SqlRow &row) { add(Level::Ok, u"数据库引擎：SQLite %1"_s.arg(row.text(0))); });
        return;
    }
    // SERVERPROPERTY returns sql_variant, so each value is converted to nvarchar before it is read
    // as text.
    select(u"SELECT CONVERT(nvarchar(128), SERVERPROPERTY('ProductVersion')),"
           u" CONVERT(nvarchar(128), SERVERPROPERTY('Edition')),"
           u" CONVERT(nvarchar(128), SERVERPROPERTY('ProductLevel'))"_s,
           {}, u"数据库引擎"_s, [&](const SqlRow &row) {
               add(Level::Ok, u"数据库引擎：SQL Server %1（%2，%3）"_s.arg(row.text(0), row.text(1), row.text(2)));
           });
}

void Checker::textSettings()
{
    if (!isSqlServer()) {
        select(u"PRAGMA encoding"_s, {}, u"字符集"_s, [&](const SqlRow &row) {
            add(Level::Ok, u"字符集：%1（SQLite 不使用排序规则和代码页）"_s.arg(row.text(0)));
        });
        return;
    }
    select(u"SELECT CONVERT(nvarchar(128), DATABASEPROPERTYEX(DB_NAME(), 'Collation')),"
           u" CONVERT(int, COLLATIONPROPERTY(CONVERT(nvarchar(128), DATABASEPROPERTYEX(DB_NAME(), 'Collation')),"
           u" 'CodePage'))"_s,
           {}, u"排序规则"_s, [&](const SqlRow &row) {
               const QString collation = row.text(0);
               // A code page other than 936 only adds a Note, so it never makes canWork false.
               const int codePage = row.value(1).toInt();
               // Texts travel as VARCHAR in the database's code page: Chinese needs 936.
               if (codePage == 936)
                   add(Level::Ok, u"排序规则：%1，代码页 %2"_s.arg(collation).arg(codePage));
               else
                   add(Level::Note,
                       u"排序规则：%1，代码页 %2（不是 936：中文姓名可能无法正确保存）"_s.arg(collation).arg(codePage));
           });
}

void Checker::language()
{
    if (!isSqlServer()) {
        // SQLite always gets an Ok line here, so the report's layout is the same on both engines.
        add(Level::Ok, u"登录语言：不适用（SQLite 没有登录）"_s);
        return;
    }
    select(u"SELECT CONVERT(nvarchar(128), @@LANGUAGE)"_s, {}, u"登录语言"_s,
           [&](const SqlRow &row) { add(Level::Ok, u"登录语言：%1"_s.arg(row.text(0))); });
}

// What adding and editing rely on beyond the tables: row counts, the
// isolation the server reads with.
void Checker::sessionSettings()
{
    if (!isSqlServer())
        return;
    // Either state is at most a Note, because the session turns NOCOUNT off when it starts.
    if (m_db.sessionFacts().nocountAtLogin)
        add(Level::Note, u"NOCOUNT：服务器的会话默认 NOCOUNT ON（'user options' 含 512）；本程序在会话开始时设为 OFF，"
                         u"写入的行数可知"_s);
    else
        add(Level::Ok, u"NOCOUNT：会话默认 OFF，写入的行数可知"_s);
    // One row is expected for the current database; a value of 0 gives Ok and anything else gives
    // a Note.
    select(u"SELECT is_read_committed_snapshot_on FROM sys.databases WHERE name = DB_NAME()"_s, {}, u"读已提交快照"_s,
           [&](const SqlRow &row) {
               if (row.value(0).toInt() != 0)
                   add(Level::Note, u"读已提交快照 (READ_COMMITTED_SNAPSHOT)：ON；新增时的账号检查另加锁，不受影响"_s);
               else
                   add(Level::Ok, u"读已提交快照 (READ_COMMITTED_SNAPSHOT)：OFF"_s);
           });
}

QHash<QString, TableInfo> Checker::tables()
{
    QHash<QString, TableInfo> found; // by lower-case table name
    if (isSqlServer()) {
        // Every column at once, matched here: names compare without regard
        // to case, as the suite's collation does.
        QSet<QString> wanted;
        // Only the tables that schemaUse() lists are kept, and they are compared in lower case.
        for (const TableUse &use : schemaUse())
            wanted.insert(use.table.toLower());
        // One query covers every column in the database. The ordering delivers each table's
        // columns in their defined order and groups a name's schemas, with schemas in sort order.
        select(u"SELECT TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH"
               u" FROM INFORMATION_SCHEMA.COLUMNS ORDER BY TABLE_SCHEMA, TABLE_NAME, ORDINAL_POSITION"_s,
               {}, u"表结构"_s, [&](const SqlRow &row) {
                   const QString table = row.text(1).toLower();
                   if (!wanted.contains(table))
                       return;
                   TableInfo &info = found[table];
                   // The first schema in sort order wins: with dbo.X and sales.X both present,
                   // only the dbo columns are kept.
                   if (info.schema.isEmpty())
                       info.schema = row.text(0);
                   else if (info.schema != row.text(0))
                       return; // the same name in another schema: the first one counts
                   QString type = row.text(3);
                   const QVariant width = row.value(4);
                   // The length is NULL for non-character types and -1 for the max types. So
                   // varchar with 20 gives varchar(20), nvarchar with -1 gives nvarchar(max), and
                   // int stays int.
                   if (!width.isNull())
                       type += width.toInt() < 0 ? u"(max)"_s : u"(%1)"_s.arg(width.toInt());
                   info.columns.append({row.text(2), type});
               });
        // If the read fails, the map holds only the tables read before the failure. columns() then
        // reports the rest as missing as well.
        return found;
    }
    for (const TableUse &use : schemaUse()) {
        TableInfo info;
        // The table name is bound, not spliced into the SQL. A table that does not exist yields no
        // rows, and a failed read skips the table, so in both cases it is left out of the map.
        if (!select(u"SELECT name, type FROM pragma_table_info(?)"_s, {use.table}, u"表 "_s + use.table,
                    [&](const SqlRow &row) {
                        const QString type = row.text(1);
                        info.columns.append({row.text(0), type.isEmpty() ? u"无类型"_s : type});
                    }))
            continue;
        // The key is lower-cased to match the keys the SQL Server branch uses.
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
            // Names match without regard to case; if several match, the last one is used.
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

// SQL Server: what the add and the edit rely on in 临停收费员 itself.
void Checker::rosterTable(const QHash<QString, TableInfo> &found)
{
    // A literal key works here because lower-casing leaves these characters unchanged.
    const auto table = found.constFind(u"临停收费员"_s);
    // A missing table was already reported by columns(), and SQLite has none of these system
    // views.
    if (!isSqlServer() || table == found.constEnd())
        return;
    for (const ColumnInfo &column : table->columns) {
        if (column.name.compare(u"登录账号"_s, Qt::CaseInsensitive) != 0)
            continue;
        const QString type = column.type.toLower();
        // Any type containing char or text passes, such as varchar(4) or nvarchar(10); int or
        // numeric is a Problem.
        if (!type.contains(u"char"_s) && !type.contains(u"text"_s))
            add(Level::Problem, u"列 临停收费员.登录账号：类型 %1 不是文本，本程序无法分配四位账号"_s.arg(column.type));
    }
    // Type V marks a view. If no row comes back, nothing is added.
    select(u"SELECT o.type FROM sys.objects o WHERE o.object_id = OBJECT_ID(N'临停收费员')"_s, {},
           u"临停收费员 的对象类型"_s, [&](const SqlRow &row) {
               if (row.text(0).trimmed().toUpper() == u"V"_s)
                   add(Level::Problem, u"临停收费员：是视图，不是表；本程序只能写入表"_s);
           });
    // This counts indexes whose first key column is 登录账号. A column that is only second in a
    // composite index does not count.
    select(u"SELECT COUNT(*) FROM sys.indexes i JOIN sys.index_columns ic ON ic.object_id = i.object_id"
           u" AND ic.index_id = i.index_id JOIN sys.columns c ON c.object_id = ic.object_id"
           u" AND c.column_id = ic.column_id WHERE i.object_id = OBJECT_ID(N'临停收费员') AND ic.key_ordinal = 1"
           u" AND c.name = N'登录账号'"_s,
           {}, u"登录账号 的索引"_s, [&](const SqlRow &row) {
               if (row.value(0).toInt() > 0)
                   add(Level::Ok, u"索引：临停收费员.登录账号 有索引"_s);
               else
                   add(Level::Note, u"索引：临停收费员.登录账号 没有索引；每次新增都会锁住整张表，"
                                    u"其他工作站的新增要等待"_s);
           });
    QVariantList names;
    QString placeholders;
    // This builds one placeholder per written column, so four columns give "?, ?, ?, ?". The names
    // are bound in the same order.
    for (const QString &column : writtenColumns) {
        placeholders += placeholders.isEmpty() ? u"?"_s : u", ?"_s;
        names << column;
    }
    select(u"SELECT c.name, c.collation_name, CONVERT(int, COLLATIONPROPERTY(c.collation_name, 'CodePage'))"
           u" FROM sys.columns c WHERE c.object_id = OBJECT_ID(N'临停收费员') AND c.name IN ("_s
               + placeholders + u") ORDER BY c.column_id"_s,
           names, u"写入列的排序规则"_s, [&](const SqlRow &row) {
               const int codePage = row.value(2).toInt();
               const QString text
                   = u"排序规则：临停收费员.%1 为 %2，代码页 %3"_s.arg(row.text(0), row.text(1)).arg(codePage);
               // A NULL code page reads as 0 through toInt() and is accepted along with 936. Any
               // other code page adds a Note and never a Problem.
               if (codePage == 0 || codePage == 936)
                   add(Level::Ok, text);
               else
                   add(Level::Note, text + u"（不是 936：其中放不下的中文会被拒绝保存）"_s);
           });
    // Each trigger gets its own Note line.
    select(u"SELECT t.name FROM sys.triggers t WHERE t.parent_id = OBJECT_ID(N'临停收费员')"_s, {},
           u"临停收费员 的触发器"_s, [&](const SqlRow &row) {
               add(Level::Note, u"触发器：临停收费员 上有触发器 %1；本程序的写入会触发它"_s.arg(row.text(0)));
           });
}

void Checker::rights(const QHash<QString, TableInfo> &found)
{
    if (!isSqlServer()) {
        // The file's own permissions decide; SQLite also writes a journal
        // beside the file while it changes it.
        const QFileInfo info(m_target.file);
        // Reading can be taken as granted because the read-only open has already succeeded.
        add(Level::Ok, u"读取权限：可以读取数据库文件"_s);
        // The file is checked first and its directory second, so only the first obstacle found is
        // reported.
        if (!mayWriteFile(info.absoluteFilePath()))
            add(Level::Problem, u"写入权限：数据库文件是只读的，不能新增或修改临停收费员"_s);
        else if (!mayWriteFile(info.absolutePath()))
            add(Level::Problem, u"写入权限：数据库文件所在的目录不可写（SQLite 写入时要在旁边建日志文件），"
                                u"不能新增或修改临停收费员"_s);
        else
            add(Level::Ok, u"写入权限：可以新增和修改临停收费员（文件可写）"_s);
        return;
    }
    for (const TableUse &use : schemaUse()) {
        const auto table = found.constFind(use.table.toLower());
        if (table == found.constEnd())
            continue; // already reported missing
        // Brackets inside names are doubled before quoting, so schema dbo and table a]b give
        // [dbo].[a]]b].
        QString quotedSchema = table->schema, quotedTable = use.table;
        quotedSchema.replace(u"]"_s, u"]]"_s);
        quotedTable.replace(u"]"_s, u"]]"_s);
        const QString object = u'[' + quotedSchema + u"].["_s + quotedTable + u']';
        // Tables that are only read are checked for SELECT; written tables are also checked for
        // INSERT and UPDATE.
        QStringList permissions{u"SELECT"_s};
        if (use.written)
            permissions << u"INSERT"_s << u"UPDATE"_s;
        for (const QString &permission : permissions) {
            bool granted = false;
            // Any result other than 1, including a NULL read as 0, counts as not granted. A failed
            // read has already added its own Problem line, so no verdict is added.
            if (!select(u"SELECT HAS_PERMS_BY_NAME(?, 'OBJECT', ?)"_s, {object, permission},
                        u"%1 权限 %2"_s.arg(permission, use.table),
                        [&](const SqlRow &row) { granted = row.value(0).toInt() == 1; }))
                continue;
            if (granted)
                add(Level::Ok, u"%1 权限：表 %2 可以"_s.arg(permission, use.table));
            else
                add(Level::Problem, u"%1 权限：此登录名对表 %2 没有该权限"_s.arg(permission, use.table));
        }
    }
}

void Checker::accounts(const QHash<QString, TableInfo> &found)
{
    if (!found.contains(u"临停收费员"_s))
        return;
    // Taken means what adding a collector skips: the account rules' own list.
    QString joined;
    // The dialect's query returns every account joined into one text; if several rows come back,
    // the last one is kept.
    if (!select(m_db.dialect().allAccountsAsText(), {}, u"登录账号"_s,
                [&](const SqlRow &row) { joined = row.text(0); }))
        return;
    const QList<bool> taken = AccountNumbers::takenIn(joined);
    // The count starts at index first, so any entry below it is ignored. With first 1 and last
    // 9999, total is 9999, and 12 taken accounts leave 9987 free.
    const int total = AccountNumbers::last - AccountNumbers::first + 1;
    const int used = int(std::count(taken.begin() + AccountNumbers::first, taken.end(), true));
    const int free = total - used;
    const QString text = u"登录账号：共 %1 个（0001–9999），已占用 %2 个，剩余 %3 个"_s.arg(total).arg(used).arg(free);
    // Running out of accounts is only a Note, so canWork can still be true.
    add(free > 0 ? Level::Ok : Level::Note, free > 0 ? text : text + u"（无法再新增收费员）"_s);
}

} // namespace

QStringList DatabaseCheck::Report::problems() const
{
    QStringList out;
    for (const Line &line : lines) {
        // Text is trimmed because column lines start with two spaces of indentation.
        if (line.level == Level::Problem)
            out << line.text.trimmed();
    }
    return out;
}

DatabaseCheck::Report DatabaseCheck::run(const QString &connectionString)
{
    // The Checker owns its own Database, so the shared connection is never touched.
    Checker checker;
    if (checker.open(connectionString)) {
        checker.engine();
        checker.textSettings();
        checker.language();
        checker.sessionSettings();
        const QHash<QString, TableInfo> found = checker.tables();
        checker.columns(found);
        checker.rosterTable(found);
        checker.rights(found);
        checker.accounts(found);
    }
    DatabaseCheck::Report result = checker.report;
    // A failed open leaves exactly one Problem line, so canWork is false.
    result.canWork = result.problems().isEmpty();
    return result;
}
