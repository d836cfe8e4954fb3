// parquell --check-database against the TDS wire model (a model of the
// wire, not SQL Server): what it reports of the settings the writes rely on,
// that it ends when the server goes silent, and that its password leaves the
// process list. Apart from the SQLite check's suite, which changes the
// process's effective user: the two do not share a process.
#include "ProgramRun.h"
#include "TestChecks.h"
#include "TestDatabase.h"
#include "WireModel.h"
#include "db/DatabaseCheck.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Level = DatabaseCheck::Level;

const QString collectors = uR"(
INSERT INTO 临停收费员 (管理处, 登录账号, 姓名) VALUES ('01', '0001', '甲');
INSERT INTO 临停收费员 (管理处, 登录账号, 姓名) VALUES ('02', '0002', '乙');
INSERT INTO 临停收费员 (管理处, 登录账号, 姓名) VALUES ('01', '9999', '丁');
)"_s;

} // namespace

class TestServerCheck : public QObject
{
    Q_OBJECT

private slots:
    void serverSettingsTheWritesRelyOn_data();
    void serverSettingsTheWritesRelyOn();
    void checkOfASilentServerEnds();
    void checkBlanksItsPassword();
};

void TestServerCheck::serverSettingsTheWritesRelyOn_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<Level>("level");
    QTest::addColumn<QString>("line"); // the start of the line that says it

#ifdef Q_OS_WIN
    // A driver's registered name (the one PARQUELL_ODBC_DRIVER names here).
    QTest::newRow("driver") << QStringList() << Level::Ok
                            << u"ODBC 驱动程序："_s + qEnvironmentVariable("PARQUELL_ODBC_DRIVER");
#else
    // The path of the driver's library.
    QTest::newRow("driver") << QStringList() << Level::Ok << u"ODBC 驱动程序：/"_s;
#endif
    QTest::newRow("nocount off") << QStringList() << Level::Ok << u"NOCOUNT：会话默认 OFF"_s;
    QTest::newRow("nocount on by default")
        << QStringList{u"--nocount-default"_s} << Level::Note << u"NOCOUNT：服务器的会话默认 NOCOUNT ON"_s;
    QTest::newRow("account index") << QStringList() << Level::Ok << u"索引：临停收费员.登录账号 有索引"_s;
    QTest::newRow("no account index") << QStringList{u"--no-account-index"_s} << Level::Note
                                      << u"索引：临停收费员.登录账号 没有索引"_s;
    QTest::newRow("read committed snapshot")
        << QStringList{u"--rcsi"_s} << Level::Note << u"读已提交快照 (READ_COMMITTED_SNAPSHOT)：ON"_s;
    QTest::newRow("trigger") << QStringList{u"--trigger"_s} << Level::Note << u"触发器：临停收费员 上有触发器"_s;
    QTest::newRow("written column collation")
        << QStringList() << Level::Ok << u"排序规则：临停收费员.姓名 为 Chinese_PRC_CI_AS，代码页 936"_s;
    QTest::newRow("written column in another code page")
        << QStringList{u"--collation"_s, u"临停收费员.终止人=Latin1_General_CI_AS"_s} << Level::Note
        << u"排序规则：临停收费员.终止人 为 Latin1_General_CI_AS，代码页 1252"_s;
    QTest::newRow("roster is a view") << QStringList{u"--as-view"_s} << Level::Problem
                                      << u"临停收费员：是视图，不是表"_s;
    QTest::newRow("account is not text") << QStringList{u"--column"_s, u"临停收费员.登录账号=int"_s} << Level::Problem
                                         << u"列 临停收费员.登录账号：类型 int 不是文本"_s;
}

void TestServerCheck::serverSettingsTheWritesRelyOn()
{
    QFETCH(QStringList, options);
    QFETCH(Level, level);
    QFETCH(QString, line);
    TestDatabase db(collectors, TestDatabase::Texts::BlanksIgnored);
    const WireModel model(db.path(), options);
    QVERIFY2(model.isListening(), qPrintable(model.problem()));
    const DatabaseCheck::Report report = DatabaseCheck::run(model.connectionString());
    QVERIFY2(
        !reportTexts(report, level).filter(QRegularExpression(u"^"_s + QRegularExpression::escape(line))).isEmpty(),
        qPrintable(reportTexts(report, level).join(u'\n') + u"\n--\n"_s + report.problems().join(u'\n')));
    QCOMPARE(report.canWork, level != Level::Problem);
    if (level != Level::Problem)
        QCOMPARE(reportTexts(report, Level::Ok).filter(u"已占用 3 个"_s).size(), 1);
}

void TestServerCheck::checkOfASilentServerEnds()
{
    // Every query of the check after the login gets no answer.
    TestDatabase db(collectors, TestDatabase::Texts::BlanksIgnored);
    const WireModel model(db.path(), {u"--stall"_s, u"SERVERPROPERTY|INFORMATION_SCHEMA|sys\\."_s});
    QVERIFY2(model.isListening(), qPrintable(model.problem()));
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    const ProgramRun run = ProgramRun::of(QStringLiteral(PARQUELL_PROGRAM),
                                          {u"--check-database"_s, model.connectionString() + u";Command Timeout=1"_s});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.out.contains(u"数据库在1秒内没有响应"_s), qPrintable(run.out));
}

void TestServerCheck::checkBlanksItsPassword()
{
#ifdef Q_OS_WIN
    QSKIP("Windows: other users cannot read a process's command line; nothing is blanked there");
#else
    // A server that keeps the check waiting long enough to look at the
    // process list meanwhile.
    TestDatabase db(collectors, TestDatabase::Texts::BlanksIgnored);
    const WireModel model(db.path(), {u"--stall"_s, u"SERVERPROPERTY"_s});
    QVERIFY2(model.isListening(), qPrintable(model.problem()));
    QProcess program;
    program.start(QStringLiteral(PARQUELL_PROGRAM),
                  {u"--check-database"_s, model.connectionString() + u";Command Timeout=5"_s});
    QVERIFY(program.waitForStarted());
    QFile cmdline(u"/proc/%1/cmdline"_s.arg(program.processId()));
    QByteArray shown;
    const bool blanked = QTest::qWaitFor(
        [&] {
            if (program.state() != QProcess::Running || !cmdline.open(QIODevice::ReadOnly))
                return true;
            shown = cmdline.readAll();
            cmdline.close();
            return shown.contains("--check-database") && !shown.contains(WireModel::password.toUtf8());
        },
        20000);
    program.kill();
    program.waitForFinished();
    QVERIFY(blanked);
    QVERIFY2(!shown.contains(WireModel::password.toUtf8()) && !shown.contains("Provider="), shown.constData());
#endif
}

QTEST_GUILESS_MAIN(TestServerCheck)
#include "tst_servercheck.moc"
