/*
 * Builds benchmark SQLite files by running SQL text through a short-lived named connection.
 * create() deletes the file, runs the schema read from the source tree, then seeds one department,
 * post, employee and three offices, and can also fill office 0102 with 10,000 rows from a
 * recursive CTE. takeAccounts() and clearCollectors() add and remove filler rows under office code
 * 9999 on an existing file. Each call opens and closes its own connection, apart from any other
 * connection on the file.
 */
#include "BenchDatabase.h"

#include "SqlScript.h"
#include "TestDatabase.h"

#include <QFile>
#include <QSqlDatabase>

using namespace Qt::StringLiterals;

namespace {
// Opens a connection named bench-setup on `path`, runs every statement of `script` and closes it;
// failing to open ends the whole program through qFatal.
void runAll(const QString &path, const QString &script)
{
    const QString name = u"bench-setup"_s;
    {
        // The inner scope destroys this handle before removeDatabase, which Qt otherwise warns
        // about as a connection still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(path));
        runSqlScript(db, script);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}
} // namespace

void BenchDatabase::create(const QString &path, bool largeOffice)
{
    // Starts from an empty file so a rerun never sees earlier rows; a missing file is simply
    // nothing to remove.
    QFile::remove(path);
    QFile schema(sourcePath(u"db/schema.sql"_s));
    if (!schema.open(QIODevice::ReadOnly))
        qFatal("cannot read db/schema.sql");
    // The schema runs first because every seed insert below targets its tables.
    runAll(path, QString::fromUtf8(schema.readAll()));
    // Office 0101 gets no collectors and 0103 gets three, whose accounts A001..A003 are not
    // four-digit numbers.
    runAll(path, u"INSERT INTO 职能部门类别 VALUES ('02', '物业部门');\n"
                 u"INSERT INTO 职能部门new VALUES ('01', '物业一部', '02', NULL);\n"
                 u"INSERT INTO 上级部门new (职能部门编号, 上级部门编号) VALUES ('01', '');\n"
                 u"INSERT INTO 岗位类别 VALUES ('02', '操作岗');\n"
                 u"INSERT INTO 岗位信息new VALUES ('0201', '物业经理', '01', '02');\n"
                 u"INSERT INTO 员工档案 VALUES ('1001', '张伟', '123456', NULL);\n"
                 u"INSERT INTO 岗位员工new (员工代号, 岗位代号, 主要岗位) VALUES ('1001', '0201', 1);\n"
                 u"INSERT INTO 专项审核权限表 (类型, 部门代号, 岗位代号) VALUES ('Parquell', '01', '0201');\n"
                 u"INSERT INTO 设置管理处 (GYD_DH, Gyd_name, 对应部门代号) VALUES\n"
                 u"  ('0101', '空管理处', '01'), ('0102', '大管理处', '01'), ('0103', '小管理处', '01');\n"
                 u"INSERT INTO 临停收费员 (管理处, 登录账号, 姓名, 性别) VALUES\n"
                 u"  ('0103', 'A001', '甲', 'M'), ('0103', 'A002', '乙', 'F'), ('0103', 'A003', '丙', 'M');\n"_s);
    // printf('%05d', i) makes accounts 00001..10000, five digits; sex alternates with i (odd rows
    // F), and every seventh row gets a termination date and terminator.
    if (largeOffice) {
        runAll(
            path,
            u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000)\n"
            u"INSERT INTO 临停收费员 (管理处, 登录账号, 姓名, 身份证, 性别, 登录口令, 终止日期, 终止人)\n"
            u"SELECT '0102', printf('%05d', i), '收费员' || i, '11010519491231002X',\n"
            u"  CASE WHEN i % 2 = 0 THEN 'M' ELSE 'F' END, printf('%06d', i),\n"
            u"  CASE WHEN i % 7 = 0 THEN '2025-01-01T08:00:00' END, CASE WHEN i % 7 = 0 THEN '张伟' END FROM n;\n"_s);
    }
}

// Inserts 9999 - keepFree rows under office 9999 with accounts counting up from 0001; for example
// keepFree 1 gives 0001..9998 and leaves 9999 free, and keepFree 0 takes every four-digit account.
void BenchDatabase::takeAccounts(const QString &path, int keepFree)
{
    runAll(
        path,
        u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)\n"
        u"INSERT INTO 临停收费员 (管理处, 登录账号, 姓名, 性别) SELECT '9999', printf('%04d', i), 'x', 'M' FROM n;\n"_s
            .arg(9999 - keepFree));
}

// Deletes only the office 9999 filler that takeAccounts adds; the seeded collectors and the large
// office stay.
void BenchDatabase::clearCollectors(const QString &path)
{
    runAll(path, u"DELETE FROM 临停收费员 WHERE 管理处 = '9999';\n"_s);
}
