// parquell --check-database: what it reports on real SQLite databases built
// from the suite's schema, that it writes nothing, and the program's exit codes.
#include "ProgramRun.h"
#include "TestChecks.h"
#include "TestDatabase.h"
#include "db/DatabaseCheck.h"
#include "db/SchemaUse.h"
#include "parquell_version.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

using Level = DatabaseCheck::Level;

const QString collectors = uR"(
INSERT INTO 临停收费员 (管理处, 登录账号, 姓名) VALUES ('01', '0001', '甲');
INSERT INTO 临停收费员 (管理处, 登录账号, 姓名) VALUES ('02', '0001', '乙');
INSERT INTO 临停收费员 (管理处, 登录账号, 姓名, 终止日期) VALUES ('01', '0002', '丙', '2020-01-01T00:00:00');
INSERT INTO 临停收费员 (管理处, 登录账号, 姓名) VALUES ('01', '9999', '丁');
INSERT INTO 临停收费员 (管理处, 登录账号, 姓名) VALUES ('01', '0000', '戊');
INSERT INTO 临停收费员 (管理处, 登录账号, 姓名) VALUES ('01', '12345', '己');
INSERT INTO 临停收费员 (管理处, 登录账号, 姓名) VALUES ('01', 'abcd', '庚');
INSERT INTO 临停收费员 (管理处, 登录账号, 姓名) VALUES ('01', NULL, '辛')
)"_s;

// Runs the rest of a test as an ordinary user when the tests run as root
// (root may write any file, so "read-only" would mean nothing). Windows has
// no root: the test runs as the user it is.
#ifdef Q_OS_WIN
class OrdinaryUser
{
};
#else
// Scope guard: constructing it drops the effective user id only, so the real and saved ids stay
// root and the destructor can take root back with seteuid(0).
class OrdinaryUser
{
public:
    // m_wasRoot records whether the effective id was 0 on entry. The destructor then restores root
    // only when this object took it away, and a non-root run is left untouched.
    OrdinaryUser()
        : m_wasRoot(::geteuid() == 0)
    {
        // Carrying on as root would let the check write to the "read-only" file and make the
        // result meaningless, so failing to switch ends the test run.
        if (m_wasRoot && ::seteuid(65534) != 0)
            qFatal("cannot act as an ordinary user");
    }
    ~OrdinaryUser()
    {
        // Root has to be back before readOnly resets permissions on files that root created. An
        // ordinary user may not chmod them.
        if (m_wasRoot && ::seteuid(0) != 0)
            qFatal("cannot return to root");
    }

private:
    bool m_wasRoot;
};
#endif

} // namespace

// Each slot builds its own TestDatabase, so no state carries from one test to the next.
class TestDatabaseCheck : public QObject
{
    Q_OBJECT

private slots:
    void goodDatabase();
    void writesNothing();
    void cannotWork_data();
    void cannotWork();
    void readOnly_data();
    void readOnly();
    void accountsAllTaken();
    void program_data();
    void program();
    void handOffIsNeverAnOption();
};

void TestDatabaseCheck::goodDatabase()
{
    // The collectors fixture gives a database that passes every check. Its account count depends
    // on the duplicate, terminated and malformed rows it holds.
    TestDatabase db(collectors);
    const DatabaseCheck::Report report = DatabaseCheck::run(db.connectionString());
    QVERIFY2(report.canWork, qPrintable(report.problems().join(u'\n')));
    QCOMPARE(reportTexts(report, Level::Problem), QStringList());

    const QStringList ok = reportTexts(report, Level::Ok);
    // The first Ok line has to name the database by its absolute path, even though the connection
    // string may hold whatever path TestDatabase uses.
    QVERIFY2(ok.first().contains(QFileInfo(db.path()).absoluteFilePath()), qPrintable(ok.first()));
    QVERIFY(ok.filter(QRegularExpression(u"^数据库引擎：SQLite 3\\.\\d+"_s)).size() == 1);
    QCOMPARE(ok.filter(u"字符集：UTF-8"_s).size(), 1);
    QCOMPARE(ok.filter(u"登录语言："_s).size(), 1);
    // Every table and column the statements use, one line each, with its type.
    for (const TableUse &use : schemaUse()) {
        QVERIFY2(ok.contains(u"表 %1：存在"_s.arg(use.table)), qPrintable(use.table));
        for (const QString &column : use.columns) {
            const QStringList line = ok.filter(u"列 %1.%2：存在，"_s.arg(use.table, column));
            QCOMPARE(line.size(), 1);
            // Each used column is reported once and ends in its declared type. On this schema that
            // type is only TEXT or INTEGER.
            QVERIFY2(line.first().endsWith(u"TEXT"_s) || line.first().endsWith(u"INTEGER"_s), qPrintable(line.first()));
        }
    }
    QCOMPARE(ok.filter(u"写入权限：可以新增和修改临停收费员"_s).size(), 1);
    // 0001 (twice), 0002 (terminated) and 9999: three of the 9,999; 0000,
    // 12345, abcd and NULL are not accounts.
    QCOMPARE(ok.filter(QRegularExpression(u"^登录账号："_s)),
             QStringList{u"登录账号：共 9999 个（0001–9999），已占用 3 个，剩余 9996 个"_s});
}

void TestDatabaseCheck::writesNothing()
{
    TestDatabase db(collectors);
    const QStringList before = db.snapshot();
    const QFileInfo file(db.path());
    const QDateTime modified = file.lastModified();
    const qint64 size = file.size();
    // The directory listing is taken before the run, so a journal or other side file that the
    // check creates and leaves behind shows up as an extra entry.
    const QStringList filesBefore = QDir(file.absolutePath()).entryList(QDir::Files);

    QVERIFY(DatabaseCheck::run(db.connectionString()).canWork);

    QCOMPARE(db.snapshot(), before);
    const QFileInfo after(db.path());
    QCOMPARE(after.lastModified(), modified);
    QCOMPARE(after.size(), size);
    QCOMPARE(QDir(file.absolutePath()).entryList(QDir::Files), filesBefore); // no journal left or made
}

void TestDatabaseCheck::cannotWork_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("connection"); // <db> is the test database
    QTest::addColumn<QStringList>("problems");
    QTest::addColumn<bool>("connected");

    // "<db>" stands in the row data because the database path exists only inside cannotWork, where
    // it is replaced.
    const QString good = u"Provider=SQLite;Data Source=<db>"_s;
    QTest::newRow("missing column") << u"ALTER TABLE 临停收费员 DROP COLUMN 终止人"_s << good
                                    << QStringList{u"列 临停收费员.终止人：缺少"_s} << true;
    // Problems are compared by index, so this row also fixes the order in which two missing
    // columns of different tables are reported.
    QTest::newRow("two missing columns of two tables")
        << u"ALTER TABLE 员工档案 DROP COLUMN 离职日期;\nALTER TABLE 设置管理处 DROP COLUMN Gyd_name"_s << good
        << QStringList{u"列 员工档案.离职日期：缺少"_s, u"列 设置管理处.Gyd_name：缺少"_s} << true;
    QTest::newRow("missing table") << u"DROP TABLE 专项审核权限表"_s << good
                                   << QStringList{u"表 专项审核权限表：缺少"_s} << true;
    QTest::newRow("collector table missing")
        << u"DROP TABLE 临停收费员"_s << good << QStringList{u"表 临停收费员：缺少"_s} << true;
    // Appending ".gone" to the real database path names a file that is sure not to exist.
    QTest::newRow("missing file") << QString() << u"Provider=SQLite;Data Source=<db>.gone"_s
                                  << QStringList{u"连接：找不到数据库文件 "_s} << false;
    // "<text>" becomes a 4096-byte file of 'x' characters, which has no SQLite header.
    QTest::newRow("not a database") << QString() << u"Provider=SQLite;Data Source=<text>"_s
                                    << QStringList{u"不是可读的 SQLite 数据库"_s} << false;
    QTest::newRow("unknown provider") << QString() << u"Provider=Jet;Data Source=<db>"_s
                                      << QStringList{u"不支持的数据库提供程序: Jet"_s} << false;
#ifndef Q_OS_WIN
    // Linux's FreeTDS cannot sign in as a Windows user; on Windows the driver does.
    QTest::newRow("Windows sign-in through FreeTDS")
        << QString() << u"Provider=SQLOLEDB.1;Integrated Security=SSPI;Initial Catalog=x;Data Source=127.0.0.1,1"_s
        << QStringList{u"Windows 身份验证"_s} << false;
#endif
    // FreeTDS itself: nothing listens on this port.
    QTest::newRow("SQL Server not reachable")
        << QString() << u"Provider=SQLOLEDB.1;Password=x;User ID=app;Initial Catalog=x;Data Source=127.0.0.1,1"_s
        << QStringList{u"连接：失败（"_s} << false;
}

void TestDatabaseCheck::cannotWork()
{
    QFETCH(QString, fixture);
    QFETCH(QString, connection);
    QFETCH(QStringList, problems);
    QFETCH(bool, connected);

    // Rows with a null fixture still build a database. Their connection strings either never use
    // it or point past it.
    TestDatabase db(fixture);
    QTemporaryDir dir;
    QFile text(dir.filePath(u"notes.txt"_s));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(4096, 'x'));
    text.close();
    // Each row holds at most one of the placeholders. The replace for the other one leaves the
    // string unchanged.
    connection.replace(u"<db>"_s, db.path()).replace(u"<text>"_s, text.fileName());

    const DatabaseCheck::Report report = DatabaseCheck::run(connection);
    QVERIFY(!report.canWork);
    const QStringList found = report.problems();
    // The counts must match first, so an extra unexpected problem fails the row even when every
    // expected text is found.
    QCOMPARE(found.size(), problems.size());
    for (int i = 0; i < problems.size(); ++i)
        QVERIFY2(found.at(i).contains(problems.at(i)), qPrintable(found.at(i)));
    // Connected: everything else was still looked at and is fine.
    QCOMPARE(reportTexts(report, Level::Ok).filter(u"数据库引擎："_s).size(), connected ? 1 : 0);
    // The schema rows connected, so the many table and column Ok lines (more than 40) must all be
    // there. A failed connection leaves a report of exactly one line, the problem itself.
    if (connected)
        QVERIFY(reportTexts(report, Level::Ok).size() > 40);
    else
        QCOMPARE(report.lines.size(), 1);
}

void TestDatabaseCheck::readOnly_data()
{
    QTest::addColumn<int>("filePermissions");
    QTest::addColumn<int>("folderPermissions");
    QTest::addColumn<QString>("problem");
    const int readable = int(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const int folder = readable | int(QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    // In both rows the folder is read and execute only. In this row the file is read-only too, and
    // the test still expects a single problem, so only the file message may appear.
    QTest::newRow("read-only file") << readable << folder << u"写入权限：数据库文件是只读的"_s;
    QTest::newRow("writable file, read-only folder")
        << (readable | int(QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther)) << folder
        << u"写入权限：数据库文件所在的目录不可写"_s;
}

void TestDatabaseCheck::readOnly()
{
    QFETCH(int, filePermissions);
    QFETCH(int, folderPermissions);
    QFETCH(QString, problem);
#ifdef Q_OS_WIN
    if (filePermissions & QFile::WriteOwner) // the folder alone is read-only
        QSKIP("Windows: only a folder's access list keeps files out of it (its read-only attribute does not), and"
              " Wine keeps no access lists");
#endif

    TestDatabase db(collectors);
    const QString folder = QFileInfo(db.path()).absolutePath();
    // Permissions are set while still running as the owner, before OrdinaryUser drops privileges.
    QVERIFY(QFile::setPermissions(db.path(), QFile::Permissions(filePermissions)));
    QVERIFY(QFile::setPermissions(folder, QFile::Permissions(folderPermissions)));
    DatabaseCheck::Report report;
    {
        // Only the constructor and destructor matter here. The inner block ends impersonation
        // right after the run.
        [[maybe_unused]] OrdinaryUser user;
        report = DatabaseCheck::run(db.connectionString());
    }
    // Owner write access comes back before any check that could fail. A failing QVERIFY returns at
    // once and would otherwise leave the folder locked.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(QFile::setPermissions(db.path(), QFile::ReadOwner | QFile::WriteOwner));

    QVERIFY(!report.canWork);
    QCOMPARE(report.problems().size(), 1);
    QVERIFY2(report.problems().first().startsWith(problem), qPrintable(report.problems().first()));
    // Reading still works: every column and the accounts were reported.
    QCOMPARE(reportTexts(report, Level::Ok).filter(u"已占用 3 个"_s).size(), 1);
}

void TestDatabaseCheck::accountsAllTaken()
{
    // The recursive CTE yields i from 1 to 9999, and printf('%04d') turns them into 0001 through
    // 9999 in office 01. Every account is taken, and 0 remain.
    TestDatabase db(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9999)"
                    u" INSERT INTO 临停收费员 (管理处, 登录账号) SELECT '01', printf('%04d', i) FROM n"_s);
    const DatabaseCheck::Report report = DatabaseCheck::run(db.connectionString());
    // The form still lists, edits and terminates: a note, not a reason to stop.
    QVERIFY(report.canWork);
    // Exactly one Note line, and no Problem, since canWork stays true.
    QCOMPARE(reportTexts(report, Level::Note),
             QStringList{u"登录账号：共 9999 个（0001–9999），已占用 9999 个，剩余 0 个（无法再新增收费员）"_s});
}

void TestDatabaseCheck::program_data()
{
    QTest::addColumn<QStringList>("arguments"); // <good>, <bad> are connection strings
    QTest::addColumn<bool>("environment");      // PARQUELL_CONNECTION names the good database
    QTest::addColumn<int>("exitCode");
    // An empty lastLine means that output is not compared. It is used for the unknown-option row,
    // which checks stderr instead.
    QTest::addColumn<QString>("lastLine");

    QTest::newRow("--version") << QStringList{u"--version"_s} << false << 0
                               << u"parquell "_s + QStringLiteral(PARQUELL_VERSION_STRING);
    QTest::newRow("--check-database good")
        << QStringList{u"--check-database"_s, u"<good>"_s} << false << 0 << u"结论：本程序可以使用这个数据库。"_s;
    QTest::newRow("--check-database missing column")
        << QStringList{u"--check-database"_s, u"<bad>"_s} << false << 1
        << u"结论：本程序不能使用这个数据库，原因：列 临停收费员.登录口令：缺少"_s;
    QTest::newRow("--check-database from the environment")
        << QStringList{u"--check-database"_s} << true << 0 << u"结论：本程序可以使用这个数据库。"_s;
    // This row has no argument, no PARQUELL_CONNECTION and an empty config home. The connection
    // ends up with no Data Source, and the message lists all three ways to give one.
    QTest::newRow("--check-database with no connection at all")
        << QStringList{u"--check-database"_s} << false << 1
        << u"结论：本程序不能使用这个数据库，原因：连接：未指定数据库服务器 (Data Source)；请设置 PARQUELL_CONNECTION"
           u" 或设置存储 Tarnvale2011/DBConfig，或在 --check-database 后给出连接字符串"_s;
    // Exit code 2 separates a command-line error from a failed check, which exits with 1.
    QTest::newRow("unknown option") << QStringList{u"--frobnicate"_s} << false << 2 << QString();
}

void TestDatabaseCheck::program()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, environment);
    QFETCH(int, exitCode);
    QFETCH(QString, lastLine);

    TestDatabase good;
    // Both databases are built for every row, because the placeholders are replaced in whatever
    // arguments the row holds.
    TestDatabase bad(u"ALTER TABLE 临停收费员 DROP COLUMN 登录口令"_s);
    for (QString &argument : arguments)
        argument.replace(u"<good>"_s, good.connectionString()).replace(u"<bad>"_s, bad.connectionString());
    QTemporaryDir config; // no settings store: the settings give an empty server
    // Set in this process so the child program reads its settings from the empty temporary
    // directory and not from the user's real configuration.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    const ProgramRun run = ProgramRun::of(QStringLiteral(PARQUELL_PROGRAM), arguments,
                                          environment ? good.connectionString() : QString());
    QCOMPARE(run.exitCode, exitCode);
    if (!lastLine.isEmpty())
        QCOMPARE(run.out.trimmed().section(u'\n', -1), lastLine);
    if (exitCode == 2)
        QVERIFY2(run.err.contains(u"frobnicate"_s), qPrintable(run.err));
}

void TestDatabaseCheck::handOffIsNeverAnOption()
{
    // A hand-off whose first session value begins with "--" is a hand-off:
    // the program takes it (and blanks its connection part from the process
    // list) instead of printing its version and ending.
    TestDatabase db;
    // The argument starts with "--version" to look like an option. After the 【】 separator comes a
    // connection with a password marker, which the program must hide from the process list.
    const QString handOff = u"--version{}张伟{}0102{}物业一部{}0202{}收费主管{}02{}物业部门{}02{}操作岗【】"_s
                            + db.connectionString() + u";Password=s3cr3t【】x"_s;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the child open its windows without a display.
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(PARQUELL_PROGRAM), {handOff});
    QVERIFY(program.waitForStarted());
#ifdef Q_OS_WIN
    // No process list to read here: the program goes on to its windows (a
    // message about the session may wait there) instead of printing its
    // version and ending at once.
    const bool ended = program.waitForFinished(5000);
    program.kill();
    program.waitForFinished();
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    QVERIFY2(!out.contains(QStringLiteral(PARQUELL_VERSION_STRING)), qPrintable(out));
    // Still running after 5 seconds means the argument was taken as a hand-off, not as --version.
    QVERIFY2(!ended, "the program ended at once, as an option would have it");
#else
    // /proc/<pid>/cmdline shows the child's current argument vector, so it reflects the program
    // rewriting its own arguments.
    QFile cmdline(u"/proc/%1/cmdline"_s.arg(program.processId()));
    QByteArray shown;
    // Polls for up to 60 s. It also returns true if the child stopped or the file cannot be
    // opened, so taken alone proves little. stillRunning and the content checks below settle it.
    const bool taken = QTest::qWaitFor(
        [&] {
            if (program.state() != QProcess::Running || !cmdline.open(QIODevice::ReadOnly))
                return true;
            shown = cmdline.readAll();
            cmdline.close();
            // Once the program runs (not the forked test), until it blanks the part.
            return shown.contains(u"--version{}张伟"_s.toUtf8()) && !shown.contains("s3cr3t");
        },
        60000);
    // The state is read before kill, which would otherwise always end the process.
    const bool stillRunning = program.state() == QProcess::Running;
    program.kill();
    program.waitForFinished();

    QVERIFY(taken);
    QVERIFY2(stillRunning, program.readAllStandardOutput().constData());
    // Both the provider and the password parts must be gone, while the session part before them
    // stays, as the next check shows.
    QVERIFY2(!shown.contains("Password=") && !shown.contains("Provider="), shown.constData());
    QVERIFY2(shown.contains(u"--version{}张伟{}0102"_s.toUtf8()), shown.constData());
    QVERIFY(!program.readAllStandardOutput().contains(PARQUELL_VERSION_STRING));
#endif
}

// The test process itself needs no GUI. The only windows belong to the child program started in
// handOffIsNeverAnOption.
QTEST_GUILESS_MAIN(TestDatabaseCheck)
#include "tst_databasecheck.moc"
