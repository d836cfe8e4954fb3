// Start-up: the launcher hand-off, the connection settings and the shared
// database connection.
#include "ScriptedMessageBoxes.h"
#include "SessionValues.h"
#include "TestChecks.h"
#include "TestDatabase.h"
#include "TestSettings.h"
#include "db/ConnectionString.h"
#include "db/Database.h"
#include "session/DatabaseConnector.h"
#include "session/DbSettings.h"
#include "session/LaunchHandOff.h"
#include "session/Session.h"
#include "session/StartUp.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Builds a launcher hand-off by joining the values with "{}" and separating the values, the
// connection and the rest with "【】". For example, handOff({"a","b"}, "c") gives "a{}b【】c【】x". The
// default rest "x" supplies the third part, without which parse refuses the text (see the "two
// parts only" row).
QString handOff(const QStringList &values, const QString &connection, const QString &rest = u"x"_s)
{
    return values.join(u"{}"_s) + u"【】"_s + connection + u"【】"_s + rest;
}

// A SQL Server address where nothing listens: FreeTDS refuses at once.
const QString deadServer = u"Provider=SQLOLEDB.1;Password=x;Persist Security Info=False;User ID=app;"
                           u"Initial Catalog='data01';Data Source='127.0.0.1,1'"_s;
} // namespace

class TestSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void handOffParsing_data();
    void handOffParsing();
    void startUp_data();
    void startUp();
    void suiteConnectionString_data();
    void suiteConnectionString();
    void handWrittenSettingsFile();
    void settingsStartingWithAt_data();
    void settingsStartingWithAt();
    void connectionTargets_data();
    void connectionTargets();
    void failedOpenThroughFreeTds();
    void silentServerTimesOut();
    void secondOpenReplacesConnection();
    void sqliteLenIgnoresTrailingBlanks();
    void versionCaption();

private:
    // Temporary directory used as the configuration home, so every settings file the tests write
    // lands here and is removed with the directory.
    QTemporaryDir m_config;
};

// Runs once before every test, so that settings reads and writes never reach the user's real
// configuration.
void TestSession::initTestCase()
{
    QVERIFY(m_config.isValid());
    // On Unix, QSettings resolves its user files under XDG_CONFIG_HOME. This has to be set before
    // anything reads settings.
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    isolateUserRegistry(); // Windows: settings of this process's own
}

// Runs before each test. It drops the environment override, the hand-written file, the stored
// settings, the current session and the stored connect string, so no row sees what an earlier row
// left behind.
void TestSession::init()
{
    qunsetenv("PARQUELL_CONNECTION");
    // Same file name that handWrittenSettingsFile writes by hand.
    QFile::remove(m_config.filePath(u"Tarnvale2011.conf"_s));
    clearSettings();
    currentSession().clear();
    DbConnectString().clear();
}

void TestSession::handOffParsing_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("connection");

    // The ten values SessionValues supplies for a valid session, used as the known-good value
    // list.
    const QStringList ten = SessionValues::handOff();
    QTest::newRow("empty") << QString() << false << QStringList() << QString();
    QTest::newRow("plain text") << u"hello"_s << false << QStringList() << QString();
    // Values and connection with no third part are refused.
    QTest::newRow("two parts only") << ten.join(u"{}"_s) + u"【】conn"_s << false << QStringList() << QString();
    // Nine values are refused. The "eleventh value" row below shows that surplus values are
    // dropped rather than refused.
    QTest::newRow("nine values") << handOff(ten.mid(0, 9), u"conn"_s) << false << QStringList() << QString();
    QTest::newRow("complete") << handOff(ten, u"conn"_s) << true << ten << u"conn"_s;
    // Ten empty strings still count as ten values and are accepted.
    QTest::newRow("all empty values") << handOff(QStringList(10, QString()), u"conn"_s) << true
                                      << QStringList(10, QString()) << u"conn"_s;
    QStringList spaced = ten;
    spaced[1] = u"  张伟 "_s;
    // Neither the values nor the connection are trimmed: blanks inside and around them survive
    // parsing.
    QTest::newRow("spaces kept") << handOff(spaced, u" conn "_s) << true << spaced << u" conn "_s;
    // Only the first ten values and the second part are used. Text after a further "【】" separator
    // is ignored.
    QTest::newRow("eleventh value and fourth part ignored")
        << handOff(ten + QStringList{u"extra"_s}, u"conn"_s, u"third【】fourth"_s) << true << ten << u"conn"_s;
    QTest::newRow("empty connection") << handOff(ten, QString()) << true << ten << QString();
    // Only the complete "【】" pair splits, so single brackets stay inside the connection text.
    QTest::newRow("lone bracket is no separator") << handOff(ten, u"a【b】c"_s) << true << ten << u"a【b】c"_s;
}

void TestSession::handOffParsing()
{
    QFETCH(QString, commandLine);
    QFETCH(bool, accepted);
    QFETCH(QStringList, values);
    QFETCH(QString, connection);

    // Rejected input gives nullopt. Only accepted results are compared field by field.
    const std::optional<LaunchHandOff> parsed = LaunchHandOff::parse(commandLine);
    QCOMPARE(parsed.has_value(), accepted);
    if (parsed) {
        QCOMPARE(parsed->sessionValues, values);
        QCOMPARE(parsed->connectionString, connection);
    }
}

// Each row gives the command line, whether PARQUELL_CONNECTION is set, the expected StartUpOutcome
// as an int, the session values afterwards, and the starting text of each message box shown.
void TestSession::startUp_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<bool>("useEnvironment"); // PARQUELL_CONNECTION names the test database
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QStringList>("session");
    QTest::addColumn<QStringList>("messages");

    // Placeholder that startUp() replaces with the connection string of a fresh test database.
    const QString good = u"<good>"_s;
    const QStringList ten = SessionValues::handOff();
    // Expected starts of the first and second message boxes when the database cannot be opened.
    const QStringList failed{u"错误信息："_s, u"数据库连接失败!"_s};
    const int main = int(StartUpOutcome::MainWindow), signIn = int(StartUpOutcome::SignIn);

    // An empty command line goes to sign-in with ten empty session values and no message.
    QTest::newRow("empty command line") << QString() << false << signIn << QStringList(10, QString()) << QStringList();
    QTest::newRow("all-empty session") << handOff(QStringList(10, QString()), good) << false << main
                                       << QStringList(10, QString()) << QStringList();
    QTest::newRow("hand-off opens its database") << handOff(ten, good) << false << main << ten << QStringList();
    // With an empty connection part, the connection is taken from the settings, which here means
    // the environment variable naming the test database.
    QTest::newRow("empty part 2 uses the settings") << handOff(ten, QString()) << true << main << ten << QStringList();
    QStringList spaced = ten;
    spaced[3] = u" 物业一部  "_s;
    QTest::newRow("spaces kept") << handOff(spaced, good) << false << main << spaced << QStringList();
    QTest::newRow("extra value and part ignored")
        << handOff(ten + QStringList{u"11"_s}, good, u"3【】4"_s) << false << main << ten << QStringList();
    QTest::newRow("wrong connection string")
        << handOff(ten, u"Provider=Nothing;Data Source=x"_s) << false << signIn << ten << failed;
    QTest::newRow("missing database file")
        << handOff(ten, u"Provider=SQLite;Data Source=/nonexistent/suite.db"_s) << false << signIn << ten << failed;
    // A hand-off with only three values and two parts is refused. Start-up goes to sign-in quietly
    // and the session stays empty.
    QTest::newRow("malformed hand-off") << u"1{}2{}3【】<good>"_s << false << signIn << QStringList(10, QString())
                                        << QStringList();
}

void TestSession::startUp()
{
    QFETCH(QString, commandLine);
    QFETCH(bool, useEnvironment);
    QFETCH(int, outcome);
    QFETCH(QStringList, session);
    QFETCH(QStringList, messages);

    // A new database per row; its connection string replaces "<good>" in the command line.
    TestDatabase db;
    commandLine.replace(u"<good>"_s, db.connectionString());
    if (useEnvironment)
        qputenv("PARQUELL_CONNECTION", db.connectionString().toUtf8());
    // Records message boxes in boxes.shown instead of showing them.
    ScriptedMessageBoxes boxes;

    QCOMPARE(int(runStartUp(commandLine)), outcome);
    QCOMPARE(currentSession().values(), session);
    QCOMPARE(boxes.shown.size(), messages.size());
    for (int i = 0; i < messages.size(); ++i)
        QVERIFY2(boxes.shown.at(i).text.startsWith(messages.at(i)), qPrintable(boxes.shown.at(i).text));
    if (!messages.isEmpty())
        QVERIFY_CONNECTION_FAILURE(boxes);
    // The shared database must be open exactly when start-up reaches the main window, and closed
    // after a failure or a sign-in outcome.
    QCOMPARE(Database::shared().isOpen(), outcome == int(StartUpOutcome::MainWindow));
}

// Each row stores the four settings keys and gives the exact connection string expected from them.
void TestSession::suiteConnectionString_data()
{
    QTest::addColumn<QStringList>("keys"); // Svr, UID, PWD, DBname; empty list: no section at all
    QTest::addColumn<QString>("expected");

    QTest::newRow("settings") << QStringList{u"srv01"_s, u"app"_s, QString(), u"data01"_s}
                              << u"Provider=SQLOLEDB.1;Password=;Persist Security Info=False;User ID=app;"
                                 u"Initial Catalog='data01';Data Source='srv01'"_s;
    // With no section every field is empty, yet the string keeps its full shape with empty values.
    QTest::newRow("no section") << QStringList()
                                << u"Provider=SQLOLEDB.1;Password=;Persist Security Info=False;User ID=;"
                                   u"Initial Catalog='';Data Source=''"_s;
    // Values the plain shape would cut or change are quoted, and read back
    // exactly as stored.
    QTest::newRow("quoted where needed")
        << QStringList{u"host,1433"_s, u"a;b"_s, u"p'w"_s, u"d'b"_s}
        << u"Provider=SQLOLEDB.1;Password=p'w;Persist Security Info=False;User ID=\"a;b\";"
           u"Initial Catalog='d''b';Data Source='host,1433'"_s;
    // The ";" forces double quotes around the password, and the inner double quote is doubled:
    // se;cr#et" becomes "se;cr#et""".
    QTest::newRow("password with ; # and quotes")
        << QStringList{u"srv"_s, u"u"_s, u"se;cr#et\""_s, u"db"_s}
        << u"Provider=SQLOLEDB.1;Password=\"se;cr#et\"\"\";Persist Security Info=False;User ID=u;"
           u"Initial Catalog='db';Data Source='srv'"_s;
    // Leading and trailing blanks also force double quotes, so parsing keeps them.
    QTest::newRow("blanks around a password") << QStringList{u"srv"_s, u"u"_s, u" pw "_s, u"db"_s}
                                              << u"Provider=SQLOLEDB.1;Password=\" pw \";Persist Security Info=False;"
                                                 u"User ID=u;Initial Catalog='db';Data Source='srv'"_s;
}

void TestSession::suiteConnectionString()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, expected);
    if (!keys.isEmpty())
        QVERIFY(writeSettings(
            {{u"Svr"_s, keys.at(0)}, {u"UID"_s, keys.at(1)}, {u"PWD"_s, keys.at(2)}, {u"DBname"_s, keys.at(3)}}));
    // With no environment override, the sign-in string equals the one built from the settings.
    QCOMPARE(DbSettings::read().connectionString(), expected);
    QCOMPARE(signInConnectionString(), expected);
    if (!keys.isEmpty()) {
        // Every value reads back as it was stored.
        const ConnectionTarget target = ConnectionTarget::parse(expected, false);
        QCOMPARE(target.server, keys.at(0));
        QCOMPARE(target.user, keys.at(1));
        QCOMPARE(target.password, keys.at(2));
        QCOMPARE(target.database, keys.at(3));
    }

    // The environment's connection string takes the place of the settings.
    qputenv("PARQUELL_CONNECTION", "Provider=SQLite;Data Source=/tmp/x.db");
    // The variable's value is returned verbatim in place of the settings string.
    QCOMPARE(signInConnectionString(), u"Provider=SQLite;Data Source=/tmp/x.db"_s);
}

void TestSession::handWrittenSettingsFile()
{
#ifdef Q_OS_WIN
    QSKIP("Windows: the settings are registry values, not a file");
#endif
    // The file as the README shows it, written by hand.
    QFile file(m_config.filePath(u"Tarnvale2011.conf"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file holds dbserver\\SQLEXPRESS (the C++ literal doubles each backslash again) and a
    // quoted password. Reading gives one backslash and the password without its quotes.
    file.write("[DBConfig]\nSvr=dbserver\\\\SQLEXPRESS\nUID=parquell\nPWD=\"se;cr#et\"\nDBname=Tarnvale\n");
    file.close();
    const DbSettings settings = DbSettings::read();
    QCOMPARE(settings.server, u"dbserver\\SQLEXPRESS"_s);
    QCOMPARE(settings.user, u"parquell"_s);
    QCOMPARE(settings.password, u"se;cr#et"_s);
    QCOMPARE(settings.database, u"Tarnvale"_s);
}

void TestSession::settingsStartingWithAt_data()
{
    QTest::addColumn<QString>("text");
    // QSettings would read these as its own encodings: "@secret", nothing,
    // a byte array and a variant.
    QTest::newRow("@@") << u"@@secret"_s;
    QTest::newRow("@Invalid()") << u"@Invalid()"_s;
    QTest::newRow("@ByteArray") << u"@ByteArray(pw)"_s;
    QTest::newRow("@Variant") << u"@Variant(\\0\\0\\0\\x7f)"_s;
    // Edge cases: a lone "@", and an "@" followed by a comma.
    QTest::newRow("@ alone") << u"@"_s;
    QTest::newRow("@ with a comma") << u"@a,b"_s;
}

void TestSession::settingsStartingWithAt()
{
    QFETCH(QString, text);
    // Each text goes into three keys, while UID holds a plain value as a control. Every key must
    // read back unchanged.
    QVERIFY(writeSettings({{u"Svr"_s, text}, {u"UID"_s, u"app"_s}, {u"PWD"_s, text}, {u"DBname"_s, text}}));
    const DbSettings read = DbSettings::read();
    QCOMPARE(read.server, text);
    QCOMPARE(read.user, u"app"_s);
    QCOMPARE(read.password, text);
    QCOMPARE(read.database, text);
}

void TestSession::connectionTargets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("fields"); // server, database, user, password, file

    // The kinds are stored as ints because the data column is declared int.
    const int sql = int(ConnectionTarget::Kind::SqlServer), lite = int(ConnectionTarget::Kind::SQLite),
              none = int(ConnectionTarget::Kind::Unsupported);
    QTest::newRow("suite string")
        << u"Provider=SQLOLEDB.1;Password=pw;Persist Security Info=False;User ID=app;Initial Catalog='data01';Data Source='srv01\\inst'"_s
        << sql << QStringList{u"srv01\\inst"_s, u"data01"_s, u"app"_s, u"pw"_s, QString()};
    // Keys match in any letter case. Double or single quotes protect a ";", and a doubled single
    // quote inside single quotes reads as one: 'o''k' gives o'k.
    QTest::newRow("keys any case, quotes with ; inside")
        << u"provider=sqloledb;data source=h,1433;initial catalog=\"a;b\";user id='o''k';PASSWORD='x;y'"_s << sql
        << QStringList{u"h,1433"_s, u"a;b"_s, u"o'k"_s, u"x;y"_s, QString()};
    // A SQLite target fills only file, and the blank in the path is kept.
    QTest::newRow("sqlite") << u"Provider=SQLite;Data Source=/tmp/a b.db"_s << lite
                            << QStringList{QString(), QString(), QString(), QString(), u"/tmp/a b.db"_s};
    // A SQLite provider with no Data Source, an unknown or missing provider, and unparsable text
    // all give Unsupported with all five fields empty.
    QTest::newRow("sqlite without file") << u"Provider=SQLite"_s << none << QStringList(5, QString());
    QTest::newRow("unknown provider") << u"Provider=Jet;Data Source=x"_s << none << QStringList(5, QString());
    QTest::newRow("no provider") << u"Data Source=x"_s << none << QStringList(5, QString());
    QTest::newRow("garbage") << u";;=;'"_s << none << QStringList(5, QString());
}

void TestSession::connectionTargets()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(QStringList, fields);
    const ConnectionTarget target = ConnectionTarget::parse(text);
    QCOMPARE(int(target.kind), kind);
    QCOMPARE((QStringList{target.server, target.database, target.user, target.password, target.file}), fields);
    // Every Unsupported result must explain itself through a non-empty problem text.
    if (target.kind == ConnectionTarget::Kind::Unsupported)
        QVERIFY(!target.problem.isEmpty());
}

void TestSession::failedOpenThroughFreeTds()
{
    ScriptedMessageBoxes boxes;
    QVERIFY(!LoadDbSettingsAndConnect(deadServer));
    // The stored connect string becomes the one that was tried, even though opening failed.
    QCOMPARE(DbConnectString(), deadServer);
    QVERIFY_CONNECTION_FAILURE(boxes);
    // The driver's own words: FreeTDS reports that nothing answered.
    QVERIFY2(boxes.shown.at(0).text.contains(u"Unable to connect"_s, Qt::CaseInsensitive)
                 || boxes.shown.at(0).text.contains(u"unavailable"_s, Qt::CaseInsensitive),
             qPrintable(boxes.shown.at(0).text));
    QVERIFY(!Database::shared().isOpen());

    // With an empty hand-off the settings are read: the same server from there.
    QVERIFY(writeSettings(
        {{u"Svr"_s, u"127.0.0.1,1"_s}, {u"UID"_s, u"app"_s}, {u"PWD"_s, u"x"_s}, {u"DBname"_s, u"data01"_s}}));
    boxes.clear();
    // An empty argument makes the call build its string from the settings. The compare below shows
    // that these settings give exactly deadServer.
    QVERIFY(!LoadDbSettingsAndConnect(QString()));
    QCOMPARE(DbConnectString(), deadServer);
    QVERIFY_CONNECTION_FAILURE(boxes);
}

void TestSession::silentServerTimesOut()
{
    // A listener that accepts the connection and never answers the login.
    QTcpServer silent;
    // Listens on a port the system picks; serverPort() puts it into the connection string. The
    // system completes the TCP handshake, but nothing is ever sent back.
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    // A two-second login time-out, with the 20-second bound below leaving a wide margin.
    qputenv("PARQUELL_LOGIN_TIMEOUT", "2");
    ScriptedMessageBoxes boxes;
    const QString connection = u"Provider=SQLOLEDB.1;Password=x;Persist Security Info=False;User ID=app;"
                               u"Initial Catalog='data01';Data Source='127.0.0.1,%1'"_s.arg(silent.serverPort());
    QElapsedTimer waited;
    waited.start();
    const bool opened = LoadDbSettingsAndConnect(connection);
    // Whole seconds, truncated: 1999 ms counts as 1.
    const qint64 seconds = waited.elapsed() / 1000;
    // Cleared before the checks, because init() does not reset this variable and a failing check
    // would return before reaching this line.
    qunsetenv("PARQUELL_LOGIN_TIMEOUT");

    QVERIFY(!opened);
    // Gave up on the login time-out rather than waiting on the socket.
    QVERIFY2(seconds < 20, qPrintable(QString::number(seconds)));
    QVERIFY_CONNECTION_FAILURE(boxes);
}

void TestSession::secondOpenReplacesConnection()
{
    // Each database holds one employee with a different name, so the name read back shows which
    // database the shared connection is using.
    TestDatabase first(u"INSERT INTO 员工档案 (工号, 姓名) VALUES ('1', '甲');"_s);
    TestDatabase second(u"INSERT INTO 员工档案 (工号, 姓名) VALUES ('2', '乙');"_s);
    ScriptedMessageBoxes boxes;

    // Reads the name from the first row the shared connection returns. Errors are not collected.
    auto nameOnShared = [] {
        QString name;
        Database::shared().read(
            u"Select 姓名 From 员工档案"_s, {},
            [&](const SqlRow &row) {
                name = row.text(0);
                return false;
            },
            nullptr);
        return name;
    };
    QVERIFY(LoadDbSettingsAndConnect(first.connectionString()));
    QCOMPARE(nameOnShared(), u"甲"_s);
    QVERIFY(LoadDbSettingsAndConnect(second.connectionString()));
    QCOMPARE(nameOnShared(), u"乙"_s);
    // Both opens succeed without any message box.
    QVERIFY(boxes.shown.isEmpty());
}

void TestSession::sqliteLenIgnoresTrailingBlanks()
{
    TestDatabase db;
    QVERIFY(db.openShared());
    DbError error;
    QVariantList lengths;
    const SqlDialect &dialect = Database::shared().dialect();
    // The dialect's length expression is applied to three bound parameters and to a NULL literal,
    // all in one statement.
    const QString sql = u"Select "_s + dialect.len(u"?"_s) + u", "_s + dialect.len(u"?"_s) + u", "_s
                        + dialect.len(u"?"_s) + u", "_s + dialect.len(u"NULL"_s);
    const ReadOutcome outcome = Database::shared().read(
        sql, {u"0102"_s, u"ab  "_s, u"管理处"_s},
        [&](const SqlRow &row) {
            for (int i = 0; i < 4; ++i)
                lengths << row.value(i);
            return true;
        },
        &error);
    QVERIFY2(outcome == ReadOutcome::Complete, qPrintable(error.description));
    QCOMPARE(lengths.size(), 4);
    // "0102" is four characters.
    QCOMPARE(lengths.at(0).toInt(), 4);
    QCOMPARE(lengths.at(1).toInt(), 2); // trailing blanks do not count
    // Three Chinese characters count as 3, so the length is in characters, not bytes (that text is
    // 9 bytes in UTF-8).
    QCOMPARE(lengths.at(2).toInt(), 3);
    // The length of NULL stays NULL rather than becoming 0.
    QVERIFY(lengths.at(3).isNull());
}

void TestSession::versionCaption()
{
    // The caption is "V", then major, a dot, minor, then "版".
    QCOMPARE(::versionCaption(1, 0), u"V1.0版"_s);
    QCOMPARE(::versionCaption(12, 3), u"V12.3版"_s);
    // The program's own version is 1.0.
    QCOMPARE(programVersionCaption(), u"V1.0版"_s);
}

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
