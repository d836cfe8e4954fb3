// Platform differences behind plain functions: the ODBC driver choice, the
// raw command line, options against hand-offs, the settings store's place,
// message values, and the password on the process list.
#include "ScriptedMessageBoxes.h"
#include "SessionValues.h"
#include "TestChecks.h"
#include "TestSettings.h"
#include "db/platform/OdbcDriverChoice.h"
#include "session/CommandLineMode.h"
#include "session/DatabaseConnector.h"
#include "session/DbSettings.h"
#include "session/MessageText.h"
#include "session/platform/RawCommandLine.h"
#include "session/platform/SettingsLocation.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

using namespace Qt::StringLiterals;

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows that its
// partner reads by column name with QFETCH. Q_OBJECT is needed so moc, whose output is included at
// the end of the file, can find the slots.
class TestPlatform : public QObject
{
    Q_OBJECT

public:
    // What stands where the settings file should be.
    enum class SettingsKind { Fifo, Directory, LinkToFifo, Device };
    // Registers SettingsKind with the meta-object system so that it can serve as a QTest column
    // type in settingsNotARegularFile_data.
    Q_ENUM(SettingsKind)

private slots:
    // Runs once before any test. It points user settings at m_config and machine-wide settings at
    // m_system, so that no test reads or writes the real settings. It also unsets
    // PARQUELL_CONNECTION, so every test starts without it.
    void initTestCase();
    // Runs before each test row. It clears whatever the previous row left at the settings path,
    // which may be a directory, a FIFO, a symlink or a file.
    void init();

    void windowsDriver_data();
    void windowsDriver();
    void linuxDriver();
    void afterProgramName_data();
    void afterProgramName();
    void commandLineTask_data();
    void commandLineTask();
    void elided_data();
    void elided();
    void longErrorCutInMessage();
    void systemSettingsIgnored();
    void settingsNotARegularFile_data();
    void settingsNotARegularFile();
    void passwordLeavesProcessList_data();
    void passwordLeavesProcessList();

private:
    // This is the file QSettings uses for organization Tarnvale2011 with no application name,
    // under the XDG_CONFIG_HOME that initTestCase sets. systemSettingsIgnored writes its user file
    // here, and settingsNotARegularFile puts non-regular files here.
    QString settingsFile() const { return m_config.filePath(u"Tarnvale2011.conf"_s); }
    // Both folders are deleted with their contents when the test object is destroyed.
    QTemporaryDir m_config;
    QTemporaryDir m_system;
};

void TestPlatform::initTestCase()
{
    // If either folder failed to be created, every later path would point nowhere, so the whole
    // run stops here.
    QVERIFY(m_config.isValid() && m_system.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    isolateUserRegistry(); // Windows: settings of this process's own
    qunsetenv("PARQUELL_CONNECTION");
    // Machine-wide settings of this test live here instead of /etc/xdg.
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, m_system.path());
}

void TestPlatform::init()
{
    // Handles the case where the path is a directory, as the Directory row leaves it. If the path
    // is not a directory, this has no effect and the next line removes the file, FIFO or link.
    QDir(settingsFile()).removeRecursively();
    QFile::remove(settingsFile());
}

// The rows give the preference order: driver 18, then 17, then Native Client 11.0, then plain "SQL
// Server". Only driver 18 gets trustServerCertificate. Names match without regard to case, and the
// canonical spelling is returned. An empty "chosen" means no driver is expected.
void TestPlatform::windowsDriver_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("chosen"); // empty: none
    QTest::addColumn<bool>("trust");

    const QString d18 = u"ODBC Driver 18 for SQL Server"_s, d17 = u"ODBC Driver 17 for SQL Server"_s,
                  snac = u"SQL Server Native Client 11.0"_s, old = u"SQL Server"_s;
    QTest::newRow("all four") << QStringList{old, snac, d17, d18} << d18 << true;
    QTest::newRow("17 and older") << QStringList{old, d17, snac} << d17 << false;
    QTest::newRow("native client") << QStringList{u"Microsoft Access Driver (*.mdb)"_s, snac, old} << snac << false;
    QTest::newRow("only the old one") << QStringList{old} << old << false;
    QTest::newRow("names in other case") << QStringList{u"odbc driver 17 for sql server"_s} << d17 << false;
    QTest::newRow("none of them") << QStringList{u"MySQL ODBC 8.0 Unicode Driver"_s} << QString() << false;
    QTest::newRow("nothing installed") << QStringList() << QString() << false;
}

void TestPlatform::windowsDriver()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, chosen);
    QFETCH(bool, trust);
    const std::optional<OdbcDriver> driver = chooseWindowsDriver(installed);
    // Rows with an empty "chosen" expect std::nullopt. The field checks below run only when a
    // driver was chosen.
    QCOMPARE(driver.has_value(), !chosen.isEmpty());
    if (!driver)
        return;
    QCOMPARE(driver->name, chosen);
    QCOMPARE(driver->family, OdbcDriver::Family::Microsoft);
    QCOMPARE(driver->trustServerCertificate, trust);
    QVERIFY(driver->localNamesNative);
}

// chooseLinuxDriver takes a list of Microsoft driver libraries and a FreeTDS path. With an empty
// list it returns FreeTDS under the given path, or under the bare name "FreeTDS" when that path is
// empty too.
void TestPlatform::linuxDriver()
{
    const QString tds = u"/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so"_s;
    const OdbcDriver freeTds = chooseLinuxDriver({}, tds);
    QCOMPARE(freeTds.name, tds);
    QCOMPARE(freeTds.family, OdbcDriver::Family::FreeTds);
    QVERIFY(!freeTds.trustServerCertificate);
    QCOMPARE(chooseLinuxDriver({}, QString()).name, u"FreeTDS"_s);

    const OdbcDriver microsoft = chooseLinuxDriver({u"/opt/microsoft/msodbcsql18/lib64/libmsodbcsql-18.1.so.1.1"_s,
                                                    u"/opt/microsoft/msodbcsql18/lib64/libmsodbcsql-18.3.so.2.1"_s},
                                                   tds);
    // The 18.3 library is chosen even though it is listed second, so the choice is not simply the
    // first entry.
    QCOMPARE(microsoft.name, u"/opt/microsoft/msodbcsql18/lib64/libmsodbcsql-18.3.so.2.1"_s);
    QCOMPARE(microsoft.family, OdbcDriver::Family::Microsoft);
    QVERIFY(microsoft.trustServerCertificate);
    // Microsoft's driver takes UTF-8 names on Linux, wide ones on Windows.
#ifdef Q_OS_WIN
    QVERIFY(microsoft.localNamesNative);
#else
    QVERIFY(!microsoft.localNamesNative);
#endif

    // PARQUELL_ODBC_DRIVER names the driver outright.
    qputenv("PARQUELL_ODBC_DRIVER", "ODBC Driver 17 for SQL Server");
    // The variable is unset right after the call so that it cannot reach later tests. The family
    // comes out as Microsoft for this name.
    const OdbcDriver named = platformOdbcDriver();
    qunsetenv("PARQUELL_ODBC_DRIVER");
    QCOMPARE(named.name, u"ODBC Driver 17 for SQL Server"_s);
    QCOMPARE(named.family, OdbcDriver::Family::Microsoft);
}

// argumentsAfterProgramName returns the raw text after the program name, unchanged. A quoted name
// ends at its closing quote, and an unquoted name ends at the first blank. Blanks and tabs after
// the name are skipped, but trailing blanks are kept. An unclosed quote yields nothing. The
// hand-off text carries tabs, quotes and 【】 separators, which must come through byte for byte.
void TestPlatform::afterProgramName_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("rest");

    const QString handOff = u"1001{}张 伟{}\t{}\"q\"【】Provider=SQLOLEDB.1;Password=' a\tb \"c\" '【】x"_s;
    QTest::newRow("quoted program with blanks")
        << u"\"C:\\Program Files\\Parquell\\parquell.exe\" "_s + handOff << handOff;
    QTest::newRow("plain program") << u"parquell.exe "_s + handOff << handOff;
    QTest::newRow("tabs and blanks after the name") << u"parquell.exe \t  "_s + handOff << handOff;
    QTest::newRow("hand-off ends in blanks") << u"parquell.exe a【】b【】c  "_s << u"a【】b【】c  "_s;
    // The closing quote ends the name even with no blank after it, so the rest starts at "x".
    QTest::newRow("quote inside the name ends it") << u"\"C:\\a b\\p.exe\"x y"_s << u"x y"_s;
    QTest::newRow("name only") << u"\"C:\\a b\\p.exe\""_s << QString();
    QTest::newRow("unclosed quote") << u"\"C:\\a b\\p.exe x"_s << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestPlatform::afterProgramName()
{
    QFETCH(QString, commandLine);
    QFETCH(QString, rest);
    QCOMPARE(argumentsAfterProgramName(commandLine), rest);
}

// The rows show that a first argument starting with "--" counts as a task, even when it is
// unknown. A first argument containing 【】 does not count, even when it starts with "--" or is
// "--version". A single dash and an empty argument also do not count.
void TestPlatform::commandLineTask_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<bool>("task");
    QTest::newRow("--version") << u"--version"_s << true;
    QTest::newRow("--check-database") << u"--check-database"_s << true;
    QTest::newRow("--help") << u"--help"_s << true;
    QTest::newRow("unknown option still an option") << u"--nonsense"_s << true;
    QTest::newRow("hand-off") << SessionValues::handOffText() + u"【】conn【】x"_s << false;
    QTest::newRow("hand-off that starts with --") << u"--{}{}{}{}{}{}{}{}{}【】Provider=SQLite【】x"_s << false;
    QTest::newRow("--version with a hand-off in it") << u"--version【】"_s << false;
    QTest::newRow("single dash") << u"-v"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestPlatform::commandLineTask()
{
    QFETCH(QString, first);
    QFETCH(bool, task);
    QCOMPARE(isCommandLineTask(first), task);
}

// elideForMessage keeps up to 200 UTF-16 units. Longer text becomes its first 199 units plus "…",
// which is 200 in all. For example, 201 characters become 199 characters and the ellipsis.
void TestPlatform::elided_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    const QString name200 = QString(200, u'张');
    QTest::newRow("short") << u"张三"_s << u"张三"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("exactly 200") << name200 << name200;
    QTest::newRow("201") << name200 + u"x"_s << QString(199, u'张') + u"…"_s;
    QTest::newRow("10000") << QString(10000, u'a') << QString(199, u'a') + u"…"_s;
    // A character outside the BMP is not cut in half at the limit.
    QTest::newRow("emoji at the cut") << QString(198, u'a') + u"😀"_s + QString(5, u'b') << QString(198, u'a') + u"…"_s;
}

void TestPlatform::elided()
{
    QFETCH(QString, value);
    QFETCH(QString, shown);
    const QString out = elideForMessage(value);
    QCOMPARE(out, shown);
    // The 200-unit bound holds for every row, including the emoji row, which comes out one unit
    // shorter.
    QVERIFY(out.size() <= 200);
    // With an explicit limit of 4, three characters are kept and the ellipsis takes the fourth
    // place.
    QCOMPARE(elideForMessage(u"abcdef"_s, 4), u"abc…"_s);
}

void TestPlatform::longErrorCutInMessage()
{
    // A connection error that quotes a very long file name: the box shows
    // the start of it, cut at the limit.
    const QString path = u"/nonexistent/"_s + QString(5000, u'长') + u".db"_s;
    ScriptedMessageBoxes boxes;
    // The SQLite file under /nonexistent cannot exist, so the connection fails and a message box
    // is shown through ScriptedMessageBoxes.
    QVERIFY(!LoadDbSettingsAndConnect(u"Provider=SQLite;Data Source="_s + path));
    QVERIFY_CONNECTION_FAILURE(boxes);
    const QString text = boxes.shown.at(0).text;
    // The prefix "错误信息：" stands outside the limit, so only the error text after it is cut to 200
    // units.
    QCOMPARE(text.size(), qsizetype(u"错误信息："_s.size() + 200));
    QVERIFY2(text.startsWith(u"错误信息：找不到数据库文件: /nonexistent/长长"_s), qPrintable(text.left(40)));
    QVERIFY(text.endsWith(u"长…"_s));
}

// Proves that DbSettings::read ignores the machine-wide file that initTestCase redirected into
// m_system, even though a plain QSettings would fall back to it.
void TestPlatform::systemSettingsIgnored()
{
#ifdef Q_OS_WIN
    QSKIP("Windows: the settings are the registry key alone; no INI fallback exists there");
#else
    // A machine-wide file for the same application, as /etc/xdg would hold.
    {
        QSettings system(QSettings::NativeFormat, QSettings::SystemScope, u"Tarnvale2011"_s);
        system.setValue(u"DBConfig/Svr"_s, u"machine-wide"_s);
        system.setValue(u"DBConfig/UID"_s, u"intruder"_s);
        // Forces the values onto disk before this object goes away, so that the QSettings below
        // sees them.
        system.sync();
        QCOMPARE(system.status(), QSettings::NoError);
    }
    // QSettings' default would read it through its fallback ...
    const QSettings withFallback(QSettings::NativeFormat, QSettings::UserScope, u"Tarnvale2011"_s);
    // A plain QSettings keeps fallbacks on, so a user-scope read returns the machine-wide value.
    QCOMPARE(withFallback.value(u"DBConfig/Svr"_s).toString(), u"machine-wide"_s);

    // ... the program does not: not without a user file, nor with one.
    QCOMPARE(DbSettings::read().server, QString());
    QFile user(settingsFile());
    QVERIFY(user.open(QIODevice::WriteOnly));
    // The user file sets only DBname. Svr and UID exist only in the machine-wide file, so they
    // must still read empty.
    user.write("[DBConfig]\nDBname=own\n");
    user.close();
    const DbSettings read = DbSettings::read();
    QCOMPARE(read.database, u"own"_s);
    QCOMPARE(read.server, QString());
    QCOMPARE(read.user, QString());
    // Removes the machine-wide file so that later tests do not see it.
    QFile::remove(m_system.filePath(u"Tarnvale2011.conf"_s));
#endif
}

void TestPlatform::settingsNotARegularFile_data()
{
    QTest::addColumn<SettingsKind>("kind");
    QTest::newRow("fifo") << SettingsKind::Fifo;
    QTest::newRow("directory") << SettingsKind::Directory;
    QTest::newRow("link to a fifo") << SettingsKind::LinkToFifo;
    QTest::newRow("device") << SettingsKind::Device;
}

// Each row puts something other than a regular file at the settings path. openSuiteDbConfig must
// then return false, every field must read empty, and the sign-in connection string must equal
// that of a default DbSettings.
void TestPlatform::settingsNotARegularFile()
{
#ifdef Q_OS_WIN
    QSKIP("Windows: the settings live in the registry, not in a file");
#else
    QFETCH(SettingsKind, kind);
    const QByteArray path = QFile::encodeName(settingsFile());
    switch (kind) {
    case SettingsKind::Fifo:
        // mkfifo returns 0 on success; 0600 gives read and write access to the owner only.
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        break;
    case SettingsKind::Directory:
        QVERIFY(QDir().mkpath(settingsFile()));
        break;
    case SettingsKind::LinkToFifo: {
        const QString fifo = m_config.filePath(u"elsewhere.fifo"_s);
        // init does not clear this name, so a FIFO left by a row that failed before its cleanup
        // would make mkfifo fail.
        QFile::remove(fifo);
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(QFile::link(fifo, settingsFile()));
        break;
    }
    case SettingsKind::Device:
        // /dev/zero is a character device that yields zeros without end, so reading through the
        // link would never reach end of file.
        QVERIFY(QFile::link(u"/dev/zero"_s, settingsFile()));
        break;
    default:
        QFAIL("no such kind of file");
    }
    // Nothing to read, and no hang: a FIFO with no writer would block an open.
    QVERIFY(!openSuiteDbConfig());
    const DbSettings read = DbSettings::read();
    // The four fields are compared as one list, so a failure shows them all at once.
    QCOMPARE((QStringList{read.server, read.user, read.password, read.database}), QStringList(4, QString()));
    QCOMPARE(signInConnectionString(), DbSettings().connectionString());
    QFile::remove(m_config.filePath(u"elsewhere.fifo"_s));
#endif
}

// The password "s3cr3t pass" contains a blank. The second row gives the same text as a shell would
// pass it after splitting at that blank and at the blank in "User ID".
void TestPlatform::passwordLeavesProcessList_data()
{
    QTest::addColumn<QStringList>("arguments");
    const QString session = SessionValues::handOffText();
    const QString connection = u"Provider=SQLOLEDB.1;Password=s3cr3t pass;User ID=app;Data Source='srv'"_s;
    QTest::newRow("one argument") << QStringList{session + u"【】"_s + connection + u"【】x"_s};
    // A shell split the hand-off at its blanks: every later piece goes too.
    QTest::newRow("split by a shell") << QStringList{session + u"【】Provider=SQLOLEDB.1;Password=s3cr3t"_s,
                                                     u"pass;User"_s, u"ID=app;Data Source='srv'【】x"_s};
}

// Starts the probe and waits for two lines on its output, "ready" and then the hand-off it kept.
// It reads /proc/<pid>/cmdline while the probe still runs, then closes the probe's stdin and waits
// for it to finish.
void TestPlatform::passwordLeavesProcessList()
{
#ifdef Q_OS_WIN
    QSKIP("Windows: other users cannot read a process's command line; nothing is blanked there");
#else
    QFETCH(QStringList, arguments);
    QProcess probe;
    probe.start(QStringLiteral(PARQUELL_HANDOFF_PROBE), arguments);
    QVERIFY(probe.waitForStarted());
    QByteArray said;
    // Output may arrive in several pieces. The loop stops once two newlines have come, or after 30
    // seconds with no output.
    while (said.count('\n') < 2 && probe.waitForReadyRead(30000))
        said += probe.readAllStandardOutput();
    QVERIFY2(said.startsWith("ready\n"), said.constData());

    QFile cmdline(u"/proc/%1/cmdline"_s.arg(probe.processId()));
    QVERIFY(cmdline.open(QIODevice::ReadOnly));
    const QByteArray shown = cmdline.readAll();
    probe.closeWriteChannel();
    QVERIFY(probe.waitForFinished(30000));
    QCOMPARE(probe.exitCode(), 0);

    // The program kept the whole hand-off ...
    const QString kept = QString::fromUtf8(said.mid(6)).chopped(1);
    // For the split row, joining the pieces with single blanks restores the original text, because
    // the split was made at single blanks.
    QCOMPARE(kept, arguments.join(u' '));
    // ... the process list keeps the session part only.
    QVERIFY2(!shown.contains("Password") && !shown.contains("s3cr3t") && !shown.contains("pass"), shown.constData());
    // The part before the first 【】, with that separator, must still appear in the process list.
    const QByteArray sessionPart = arguments.first().section(u"【】"_s, 0, 0).toUtf8() + u"【】"_s.toUtf8();
    QVERIFY2(shown.contains(sessionPart), shown.constData());
#endif
}

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
