// The Windows platform layer on Windows itself: the hand-off from the
// process's wide command line, the suite's settings from raw registry values,
// the ODBC driver choice from HKLM, code pages through WideCharToMultiByte,
// and QODBC through the system's ODBC to FreeTDS and the TDS wire model.
#include "CollectorRows.h"
#include "ScriptedMessageBoxes.h"
#include "SessionValues.h"
#include "TestChecks.h"
#include "TestDatabase.h"
#include "TestSettings.h"
#include "WireModel.h"
#include "collectors/CollectorStore.h"
#include "db/ConnectionString.h"
#include "db/Database.h"
#include "db/DatabaseCheck.h"
#include "db/platform/CodePage.h"
#include "db/platform/OdbcDriverChoice.h"
#include "session/DbSettings.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <qt_windows.h>

using namespace Qt::StringLiterals;

namespace {

// Registry key under HKEY_CURRENT_USER that the settings rows write into; cleanup deletes the
// whole tree after every row, so each row starts without it.
const wchar_t suiteKey[] = L"Software\\VB and VBA Program Settings\\Tarnvale2011\\DBConfig";
// Relative path, opened under whatever root is passed; the driver test opens it under its scratch
// key, which is then mapped over HKEY_LOCAL_MACHINE.
const wchar_t driversKey[] = L"SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Drivers";

// A REG_SZ value as the suite's SaveSetting writes it: the text, then NUL.
bool setRegistryText(HKEY root, const wchar_t *key, const QString &name, const QString &text)
{
    HKEY handle = nullptr;
    // Creates the key if it is missing, with only the right to set values.
    if (RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return false;
    // The wide copy lives until the call returns, so the pointer handed to RegSetValueExW stays
    // valid.
    const std::wstring value = text.toStdWString();
    // The byte count includes the terminating NUL: "ab" gives (2 + 1) * 2 = 6 bytes, and empty
    // text gives 2 bytes, an empty REG_SZ rather than no value.
    const LSTATUS status
        = RegSetValueExW(handle, name.toStdWString().c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()),
                         DWORD((value.size() + 1) * sizeof(wchar_t)));
    // Closed whatever the write returned; only the write's status is reported.
    RegCloseKey(handle);
    return status == ERROR_SUCCESS;
}

// Does nothing if the key cannot be opened; the result of the delete is not checked.
void removeRegistryValue(HKEY root, const wchar_t *key, const QString &name)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_SET_VALUE, &handle) == ERROR_SUCCESS) {
        RegDeleteValueW(handle, name.toStdWString().c_str());
        RegCloseKey(handle);
    }
}

// The probe, copied into a folder whose name has blanks and Chinese in it.
QString probeIn(const QTemporaryDir &dir)
{
    // The folder holds blanks and non-ASCII characters, so the unquoted-path rows must cope with a
    // path that splits at its blanks.
    const QString folder = dir.filePath(u"Program Files 收费/Parquell"_s);
    const QString probe = QDir::toNativeSeparators(folder + u"/parquell_handoff_probe.exe"_s);
    // The copy is made once per run and later rows reuse it; if the folder or the copy cannot be
    // made, an empty path comes back and the caller's QVERIFY fails.
    if (!QFile::exists(probe)
        && (!QDir().mkpath(folder) || !QFile::copy(QStringLiteral(PARQUELL_HANDOFF_PROBE), probe)))
        return {};
    return probe;
}

} // namespace

class TestWindows : public QObject
{
    Q_OBJECT

public:
    // With Quoted, QProcess writes the program path itself; with Unquoted, a modifier puts the
    // bare path in front of the arguments.
    enum class ProgramPath { Quoted, Unquoted };
    Q_ENUM(ProgramPath)

private slots:
    void initTestCase();
    void cleanup();

    void handOffFromWideCommandLine_data();
    void handOffFromWideCommandLine();
    void settingsFromRawRegistryValues_data();
    void settingsFromRawRegistryValues();
    void odbcDriverFromHklm_data();
    void odbcDriverFromHklm();
    void codePages_data();
    void codePages();
    void qodbcThroughFreeTds();
    void databaseIsANamedPipe();

private:
    // One temporary folder for the whole run, holding the probe copy.
    QTemporaryDir m_dir;
};

void TestWindows::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Removed from this process's environment, so it is not in the systemEnvironment copy passed
    // to the probe either.
    qunsetenv("PARQUELL_CONNECTION");
    isolateUserRegistry();
}

void TestWindows::cleanup()
{
    // Runs after each data row, not only after each test function; deleting a tree that is not
    // there is harmless here.
    RegDeleteTreeW(HKEY_CURRENT_USER, suiteKey);
}

// ------------------------------------------------------------ command line

void TestWindows::handOffFromWideCommandLine_data()
{
    QTest::addColumn<ProgramPath>("path");
    QTest::addColumn<QString>("commandLine"); // after the program's path and one blank
    QTest::addColumn<bool>("task");
    QTest::addColumn<QStringList>("arguments"); // as the options parser gets them

    // One hand-off text used by both the quoted and the unquoted row, so the two path styles are
    // checked against the same input.
    const QString handOff
        = SessionValues::handOffText() + u"【】Provider=SQLOLEDB.1;Password=x;Data Source='srv'【】x"_s;
    const auto quoted = ProgramPath::Quoted;
    // The blank in "Data Source" splits the options parser's view; the
    // hand-off itself is the whole text.
    const QStringList handOffSplit{handOff.section(u' ', 0, 0), handOff.section(u' ', 1)};
    QTest::newRow("chinese") << quoted << handOff << false << handOffSplit;
    // A tab separates arguments as a blank does, yet the raw hand-off keeps it.
    QTest::newRow("tabs") << quoted << u"a\tb{}c【】Password=\t1【】x"_s << false
                          << QStringList{u"a"_s, u"b{}c【】Password="_s, u"1【】x"_s};
    // Quotes group blanks into one argument and are dropped from it, but stay in the raw hand-off.
    QTest::newRow("quotes") << quoted << u"\"1001{}张 伟\"【】Password=\"p w\"【】x"_s << false
                            << QStringList{u"1001{}张 伟【】Password=p w【】x"_s};
    // Trailing blanks vanish from the arguments but must still be in the raw text compared below.
    QTest::newRow("trailing blanks") << quoted << u"a【】b【】c   "_s << false << QStringList{u"a【】b【】c"_s};
    // Windows argument rules: \" is a literal quote, and \\" is one backslash followed by a quote
    // that opens a quoted part, so " d【】x" runs on to the end inside one argument.
    QTest::newRow("backslash before a quote")
        << quoted << u"a\\\"b【】c\\\\\" d【】x"_s << false << QStringList{u"a\"b【】c\\ d【】x"_s};
    // A leading "--" alone does not make a task; the text is still a single hand-off argument.
    QTest::newRow("starts with --, holds 【】") << quoted << u"--{}{}{}{}{}{}{}{}{}【】Provider=SQLite【】x"_s << false
                                                << QStringList{u"--{}{}{}{}{}{}{}{}{}【】Provider=SQLite【】x"_s};
    QTest::newRow("option") << quoted << u"--check-database \"Provider=SQLite;Data Source=C:\\库 1.db\""_s << true
                            << QStringList{u"--check-database"_s, u"Provider=SQLite;Data Source=C:\\库 1.db"_s};
    QTest::newRow("unquoted path, hand-off") << ProgramPath::Unquoted << handOff << false << handOffSplit;
    // The path is not quoted here, yet the expected arguments hold no piece of it; only the blanks
    // inside the hand-off split it.
    QTest::newRow("unquoted path, blanks in the hand-off")
        << ProgramPath::Unquoted << u"1001{}张 伟【】Password=a b【】x "_s << false
        << QStringList{u"1001{}张"_s, u"伟【】Password=a"_s, u"b【】x"_s};
    QTest::newRow("unquoted path, option")
        << ProgramPath::Unquoted << u"--version"_s << true << QStringList{u"--version"_s};
}

void TestWindows::handOffFromWideCommandLine()
{
    QFETCH(ProgramPath, path);
    QFETCH(QString, commandLine);
    QFETCH(bool, task);
    QFETCH(QStringList, arguments);

    const QString probe = probeIn(m_dir);
    QVERIFY(!probe.isEmpty());
    QProcess child;
    child.setProgram(probe);
    // Appended as it stands after the program; QProcess adds no quoting to native arguments.
    child.setNativeArguments(commandLine);
    if (path == ProgramPath::Unquoted) {
        // As a launcher may write it: the path with its blanks, no quotes.
        // CreateProcessW may write into the command line: a buffer of its own.
        child.setCreateProcessArgumentsModifier(
            [application = probe.toStdWString(),
             line = (probe + u' ' + commandLine).toStdWString()](QProcess::CreateProcessArguments *created) mutable {
                // Giving the application name means the unquoted path in the command line is never
                // used to find the program.
                created->applicationName = application.c_str();
                created->arguments = line.data();
            });
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"PARQUELL_PROBE_ARGUMENTS"_s, u"1"_s);
    child.setProcessEnvironment(environment);
    child.start();
    QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
    QByteArray said;
    // Reads until three newlines have come, or until 30 s pass with nothing new.
    while (said.count('\n') < 3 && child.waitForReadyRead(30000))
        said += child.readAllStandardOutput();
    // Closes the child's standard input, which it then sees at end of input, before waiting for it
    // to exit.
    child.closeWriteChannel();
    QVERIFY(child.waitForFinished(30000));

    // After the last "\n" the split leaves an empty element, which is why at least three are
    // required, not exactly three.
    const QList<QByteArray> lines = said.replace("\r\n", "\n").split('\n'); // stdout in text mode
    QVERIFY2(lines.size() >= 3 && lines.at(0) == "ready", said.constData());
    // The hand-off is the text after the program's path, exactly.
    QCOMPARE(QString::fromUtf8(lines.at(1)), commandLine);
    // The third line is JSON with "task" and "arguments" as the probe's options parser read them.
    const QJsonObject read = QJsonDocument::fromJson(lines.at(2)).object();
    QCOMPARE(read.value(u"task"_s).toBool(), task);
    QCOMPARE(read.value(u"arguments"_s).toVariant().toStringList(), arguments);
}

// ------------------------------------------------------------ settings

void TestWindows::settingsFromRawRegistryValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("chinese") << u"物业数据库服务器"_s;
    QTest::newRow("comma") << u"dbserver,1433"_s;
    QTest::newRow("quotes") << u"\"se;cr#et\" 'x'"_s;
    QTest::newRow("backslash") << u"dbserver\\SQLEXPRESS"_s;
    QTest::newRow("blanks at both ends") << u"  pw  "_s;
    // Texts starting with @ are forms that Qt's QSettings gives special meaning; each row expects
    // the raw registry text back unchanged.
    QTest::newRow("@@ stays doubled") << u"@@secret"_s;
    QTest::newRow("@Invalid()") << u"@Invalid()"_s;
    QTest::newRow("@ByteArray") << u"@ByteArray(pw)"_s;
    QTest::newRow("@Variant") << u"@Variant(\\0\\0\\0\\x7f)"_s;
    // An empty QString: the prefixed values become "Svr-" and so on, and the whole-value check
    // stores an empty REG_SZ.
    QTest::newRow("empty") << QString();
}

void TestWindows::settingsFromRawRegistryValues()
{
    QFETCH(QString, text);
    // Each value is prefixed with its own key name, so two fields read from the wrong values would
    // show.
    for (const QString &key : {u"Svr"_s, u"UID"_s, u"PWD"_s, u"DBname"_s})
        QVERIFY(setRegistryText(HKEY_CURRENT_USER, suiteKey, key, key + u'-' + text));
    const DbSettings read = DbSettings::read();
    QCOMPARE(read.server, u"Svr-"_s + text);
    QCOMPARE(read.user, u"UID-"_s + text);
    QCOMPARE(read.password, u"PWD-"_s + text);
    QCOMPARE(read.database, u"DBname-"_s + text);

    // Whole values too, and a missing one reads as empty text.
    QVERIFY(setRegistryText(HKEY_CURRENT_USER, suiteKey, u"PWD"_s, text));
    // UID is deleted while PWD is overwritten with the bare text.
    removeRegistryValue(HKEY_CURRENT_USER, suiteKey, u"UID"_s);
    QCOMPARE(DbSettings::read().password, text);
    QCOMPARE(DbSettings::read().user, QString());
}

// ------------------------------------------------------------ ODBC driver

void TestWindows::odbcDriverFromHklm_data()
{
    QTest::addColumn<QStringList>("registered");
    QTest::addColumn<QString>("chosen");
    const QString d18 = u"ODBC Driver 18 for SQL Server"_s, d17 = u"ODBC Driver 17 for SQL Server"_s;
    // 17 is registered first, yet 18 is expected, so the order of registration does not decide.
    QTest::newRow("18 and 17") << QStringList{d17, d18} << d18;
    QTest::newRow("17") << QStringList{d17} << d17;
    QTest::newRow("native client") << QStringList{u"SQL Server Native Client 11.0"_s}
                                   << u"SQL Server Native Client 11.0"_s;
    // Without any of the listed drivers, the plain name "SQL Server" is expected.
    QTest::newRow("none of Microsoft's") << QStringList{u"FreeTDS"_s} << u"SQL Server"_s;
}

void TestWindows::odbcDriverFromHklm()
{
    QFETCH(QStringList, registered);
    QFETCH(QString, chosen);
    // A machine key of this test's own: the drivers registered there only.
    const std::wstring scratch = L"Software\\Parquell tests\\machine " + std::to_wstring(GetCurrentProcessId());
    HKEY machine = nullptr;
    // Removes anything left by an earlier run that stopped before its own cleanup.
    RegDeleteTreeW(HKEY_CURRENT_USER, scratch.c_str());
    QCOMPARE(
        RegCreateKeyExW(HKEY_CURRENT_USER, scratch.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &machine, nullptr),
        LSTATUS(ERROR_SUCCESS));
    for (const QString &name : registered)
        QVERIFY(setRegistryText(machine, driversKey, name, u"Installed"_s));
    // Saved and unset around the call, then set back to the saved value.
    const QByteArray named = qgetenv("PARQUELL_ODBC_DRIVER");
    qunsetenv("PARQUELL_ODBC_DRIVER");
    // For this process only, HKEY_LOCAL_MACHINE now resolves to the scratch key until it is reset
    // with nullptr.
    QCOMPARE(RegOverridePredefKey(HKEY_LOCAL_MACHINE, machine), LSTATUS(ERROR_SUCCESS));
    const OdbcDriver driver = platformOdbcDriver();
    // Reset and cleaned up before any check, so a failing comparison cannot leave
    // HKEY_LOCAL_MACHINE redirected.
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    RegCloseKey(machine);
    RegDeleteTreeW(HKEY_CURRENT_USER, scratch.c_str());
    qputenv("PARQUELL_ODBC_DRIVER", named);
    QCOMPARE(driver.name, chosen);
    // Every row, the fallback included, expects the Microsoft family with native local names.
    QCOMPARE(driver.family, OdbcDriver::Family::Microsoft);
    QVERIFY(driver.localNamesNative);
}

// ------------------------------------------------------------ code pages

void TestWindows::codePages_data()
{
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("firstMissing"); // empty: all held

    QTest::newRow("936 simplified") << 936 << u"张伟 欧阳娜娜"_s << QString();
    // firstMissing is the first character the code page cannot hold: in "张😀伟" under 936 it is "😀".
    QTest::newRow("936 emoji") << 936 << u"张😀伟"_s << u"😀"_s;
    QTest::newRow("936 extension B") << 936 << u"a𠀀"_s << u"𠀀"_s;
    QTest::newRow("950 traditional") << 950 << u"張偉"_s << QString();
    QTest::newRow("950 simplified") << 950 << u"張张"_s << u"张"_s;
    QTest::newRow("1252 latin") << 1252 << u"café €"_s << QString();
    QTest::newRow("1252 chinese") << 1252 << u"é张"_s << u"张"_s;
    // A best-fit mapping to a plain letter must not count as holding the character.
    QTest::newRow("1252 no look-alike") << 1252 << u"ā"_s << u"ā"_s;
    QTest::newRow("54936 everything") << 54936 << u"张張😀𠀀é"_s << QString();
    QTest::newRow("65001 everything") << 65001 << u"张😀"_s << QString();
}

void TestWindows::codePages()
{
    QFETCH(int, codePage);
    QFETCH(QString, text);
    QFETCH(QString, firstMissing);
    QString missing;
    const char *noGb18030 = "Wine 8 has no GB18030 code page (IsValidCodePage(54936) is false)";
    // The expected-failure marker is repeated before each of the two checks below, each time for
    // 54936 only.
    if (codePage == 54936)
        PARQUELL_EXPECT_FAIL_UNDER_WINE(noGb18030);
    QCOMPARE(codePageHolds(codePage, text, &missing), firstMissing.isEmpty());
    if (codePage == 54936)
        PARQUELL_EXPECT_FAIL_UNDER_WINE(noGb18030);
    QCOMPARE(missing, firstMissing);
}

// ------------------------------------------------------------ QODBC

void TestWindows::qodbcThroughFreeTds()
{
    // The store's statements through the system's ODBC, FreeTDS and the model.
    TestDatabase file(
        u"INSERT INTO 设置管理处 (GYD_DH, Gyd_name, 对应部门代号) VALUES ('010201', '东区一处', '0102');\n"
        u"INSERT INTO 临停收费员 (管理处, 登录账号, 姓名, 性别) VALUES ('010201', '0427', '张三', 'M');"_s,
        TestDatabase::Texts::BlanksIgnored);
    // The update error setting given here is what makes the later edit fail.
    WireModel model(file.path(), {u"--error"_s, u"Update 临停收费员=8152+3621"_s});
    QVERIFY2(model.isListening(), qPrintable(model.problem()));
    DbError error;
    QVERIFY_STORE(Database::shared().open(model.connectionString(), &error), error);
    CollectorStore store(Database::shared());

    // A Chinese value travels bound, both ways.
    QString account;
    // On success the generated account comes back through the out parameter.
    QVERIFY_STORE(store.add(newCollectorInput(u"欧阳娜娜"_s), &account, &error) == CollectorStore::AddOutcome::Added,
                  error);
    // Read back once through the store and once straight from the file, so the value is checked in
    // both directions.
    QCOMPARE(collectorWithAccount(store.database(), u"010201"_s, account).name.trimmed(), u"欧阳娜娜"_s);
    QCOMPARE(file.scalar(u"SELECT 姓名 FROM 临停收费员 WHERE 登录账号 = '%1'"_s.arg(account)).toString(),
             u"欧阳娜娜"_s);

    // Of two errors the first is the one reported.
    const Collector row = collectorWithAccount(store.database(), u"010201"_s, u"0427"_s);
    // The long name sent to the updated row is what the model turns into the error pair.
    QCOMPARE(store.edit(row, newCollectorInput(u"名字很长很长的人"_s), &error), WriteOutcome::Failed);
    QCOMPARE(error.number, qint64(8152));
    QCOMPARE(error.description, u"String or binary data would be truncated."_s);
    Database::shared().close();
}

// ------------------------------------------------------------ named pipe

void TestWindows::databaseIsANamedPipe()
{
    // A pipe that nobody ever connects to: opening it as a file would wait.
    const QString name = u"\\\\.\\pipe\\parquell-test-%1"_s.arg(GetCurrentProcessId());
    // One instance with 4096-byte buffers, and no connection is ever accepted on it.
    const HANDLE pipe = CreateNamedPipeW(reinterpret_cast<const wchar_t *>(name.utf16()), PIPE_ACCESS_DUPLEX,
                                         PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    QVERIFY(pipe != INVALID_HANDLE_VALUE);
    const QString connection = u"Provider=SQLite;Data Source="_s + name;

    // Both the check and a real open must refuse the pipe, each with the missing-file message.
    const DatabaseCheck::Report report = DatabaseCheck::run(connection);
    QVERIFY(!report.canWork);
    QVERIFY2(report.problems().join(u' ').contains(u"找不到数据库文件"_s), qPrintable(report.problems().join(u' ')));
    DbError error;
    QVERIFY(!Database::shared().open(connection, &error));
    QVERIFY2(error.description.contains(u"找不到数据库文件"_s), qPrintable(error.description));
    CloseHandle(pipe);
}

// Runs under QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestWindows)
#include "tst_windows.moc"
