// Connection strings in every form the suite's launcher and settings hand
// over, and the ODBC strings made from them for each driver.
#include "db/ConnectionString.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
using Kind = ConnectionTarget::Kind;

// The fields a test compares, as "name=value" lines for readable failures.
QStringList fieldsOf(const ConnectionTarget &t)
{
    // Each field becomes one "name=value" line, so when two lists differ QCOMPARE shows which
    // field is wrong. The kind is printed as its int value. The problem text is left out here and
    // is checked on its own where it matters.
    return {u"kind=%1"_s.arg(int(t.kind)),
            u"host="_s + t.host,
            u"instance="_s + t.instance,
            u"port="_s + t.port,
            u"database="_s + t.database,
            u"user="_s + t.user,
            u"password="_s + t.password,
            u"windows=%1"_s.arg(t.integratedSecurity),
            u"timeout=%1"_s.arg(t.connectTimeoutSeconds),
            u"file="_s + t.file};
}

// Builds a ConnectionTarget from the given values and passes it through fieldsOf, so expected and
// parsed targets are compared in the same form. The defaults cover most rows: no Windows sign-in,
// a time-out of 0 (none given) and no file.
QStringList expect(Kind kind, const QString &host, const QString &instance, const QString &port,
                   const QString &database, const QString &user, const QString &password, bool windows = false,
                   int timeout = 0, const QString &file = {})
{
    ConnectionTarget t;
    t.kind = kind;
    t.host = host;
    t.instance = instance;
    t.port = port;
    t.database = database;
    t.user = user;
    t.password = password;
    t.integratedSecurity = windows;
    t.connectTimeoutSeconds = timeout;
    t.file = file;
    return fieldsOf(t);
}

OdbcDriver driver(const QString &name, OdbcDriver::Family family, bool trust, bool localNative)
{
    OdbcDriver d;
    d.name = name;
    d.family = family;
    d.trustServerCertificate = trust;
    d.localNamesNative = localNative;
    return d;
}
} // namespace

class TestConnectionString : public QObject
{
    Q_OBJECT

private slots:
    void forms_data();
    void forms();
    void providers_data();
    void providers();
    void windowsSignIn();
    void odbcStrings_data();
    void odbcStrings();
    void megabyteString();
    void manyPiecesWithoutValues();
};

// Each row pairs a connection string with the fields parse must give when Windows sign-in is off.
// An empty field list marks a string that must be refused.
void TestConnectionString::forms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("fields");

    const Kind sql = Kind::SqlServer;
    // The key order is free: Data Source comes last here, and Persist Security Info has no field
    // of its own.
    QTest::newRow("the suite's string")
        << u"Provider=SQLOLEDB.1;Password=pw;Persist Security Info=False;User ID=app;Initial Catalog='data01';Data Source='srv01'"_s
        << expect(sql, u"srv01"_s, {}, {}, u"data01"_s, u"app"_s, u"pw"_s);
    QTest::newRow("keys in any case") << u"PROVIDER=sqloledb;DATA SOURCE=srv;INITIAL CATALOG=db;USER ID=u;PASSWORD=p"_s
                                      << expect(sql, u"srv"_s, {}, {}, u"db"_s, u"u"_s, u"p"_s);
    QTest::newRow("Server, Database, UID, PWD") << u"Provider=SQLNCLI11;Server=srv;Database=db;UID=u;PWD=p"_s
                                                << expect(sql, u"srv"_s, {}, {}, u"db"_s, u"u"_s, u"p"_s);
    QTest::newRow("Address") << u"Provider=MSOLEDBSQL;Address=srv;Database=db;UID=u;PWD=p"_s
                             << expect(sql, u"srv"_s, {}, {}, u"db"_s, u"u"_s, u"p"_s);
    QTest::newRow("Addr") << u"Provider=MSOLEDBSQL;Addr=srv;Database=db;UID=u;PWD=p"_s
                          << expect(sql, u"srv"_s, {}, {}, u"db"_s, u"u"_s, u"p"_s);
    QTest::newRow("Network Address") << u"Provider=MSOLEDBSQL;Network Address=srv;Database=db;UID=u;PWD=p"_s
                                     << expect(sql, u"srv"_s, {}, {}, u"db"_s, u"u"_s, u"p"_s);
    QTest::newRow("blanks around keys and values")
        << u"  Provider = SQLOLEDB ;  Data Source = srv ; User ID = u ; Password = p ; Initial Catalog = db "_s
        << expect(sql, u"srv"_s, {}, {}, u"db"_s, u"u"_s, u"p"_s);
    // Worked example for 'x;''y': the opening quote starts the value and the ';' inside it is
    // kept. The doubled '' becomes one quote and the last ' ends the value, giving x;'y.
    QTest::newRow("single quotes, doubled inside, ; inside")
        << u"Provider=SQLOLEDB;Data Source=srv;Initial Catalog='a;b';User ID='o''k';Password='x;''y'"_s
        << expect(sql, u"srv"_s, {}, {}, u"a;b"_s, u"o'k"_s, u"x;'y"_s);
    QTest::newRow("double quotes, doubled inside")
        << u"Provider=SQLOLEDB;Data Source=\"srv\";Initial Catalog=\"d\"\"b\";User ID=u;Password=\"p=1;2\""_s
        << expect(sql, u"srv"_s, {}, {}, u"d\"b"_s, u"u"_s, u"p=1;2"_s);
    QTest::newRow("quoted value keeps its blanks") << u"Provider=SQLOLEDB;Data Source=srv;User ID=u;Password=' p '"_s
                                                   << expect(sql, u"srv"_s, {}, {}, {}, u"u"_s, u" p "_s);
    QTest::newRow("(local)") << u"Provider=SQLOLEDB;Data Source=(local);User ID=u;Password=p"_s
                             << expect(sql, u"(local)"_s, {}, {}, {}, u"u"_s, u"p"_s);
    // The backslash splits host from instance, and "." stays as written in the parsed target. Only
    // the ODBC string built for FreeTDS or the Linux driver turns it into 127.0.0.1.
    QTest::newRow(".\\SQLEXPRESS") << u"Provider=SQLOLEDB;Data Source=.\\SQLEXPRESS;User ID=u;Password=p"_s
                                   << expect(sql, u"."_s, u"SQLEXPRESS"_s, {}, {}, u"u"_s, u"p"_s);
    QTest::newRow("tcp:host") << u"Provider=SQLOLEDB;Data Source=tcp:db.example;User ID=u;Password=p"_s
                              << expect(sql, u"db.example"_s, {}, {}, {}, u"u"_s, u"p"_s);
    QTest::newRow("tcp:host,port") << u"Provider=SQLOLEDB;Data Source=TCP:10.0.0.5, 1444;User ID=u;Password=p"_s
                                   << expect(sql, u"10.0.0.5"_s, {}, u"1444"_s, {}, u"u"_s, u"p"_s);
    // The quotes come off before Data Source is split, so the comma inside 'srv,1433' still
    // separates host from port.
    QTest::newRow("host,port") << u"Provider=SQLOLEDB;Data Source='srv,1433';User ID=u;Password=p"_s
                               << expect(sql, u"srv"_s, {}, u"1433"_s, {}, u"u"_s, u"p"_s);
    QTest::newRow("host\\instance") << u"Provider=SQLOLEDB;Data Source=srv\\SQL2008;User ID=u;Password=p"_s
                                    << expect(sql, u"srv"_s, u"SQL2008"_s, {}, {}, u"u"_s, u"p"_s);
    // Windows sign-in with the flag off makes parse refuse the string, so only the Unsupported
    // kind is checked.
    QTest::newRow("Integrated Security=SSPI")
        << u"Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=db;Data Source=srv"_s
        << QStringList(); // refused here: see windowsSignIn
    QTest::newRow("Connect Timeout") << u"Provider=SQLOLEDB;Data Source=srv;User ID=u;Password=p;Connect Timeout=15"_s
                                     << expect(sql, u"srv"_s, {}, {}, {}, u"u"_s, u"p"_s, false, 15);
    QTest::newRow("Connection Timeout")
        << u"Provider=SQLOLEDB;Data Source=srv;User ID=u;Password=p;Connection Timeout=7"_s
        << expect(sql, u"srv"_s, {}, {}, {}, u"u"_s, u"p"_s, false, 7);
    // A time-out that is not a number leaves 0, the same as no time-out. The string is still
    // accepted, because forms also requires an empty problem text.
    QTest::newRow("nonsense time-out is not given")
        << u"Provider=SQLOLEDB;Data Source=srv;User ID=u;Password=p;Connect Timeout=soon"_s
        << expect(sql, u"srv"_s, {}, {}, {}, u"u"_s, u"p"_s, false, 0);
    // None of these keys changes a field, and none of them makes the string fail.
    QTest::newRow("ignored keys")
        << u"Provider=SQLOLEDB.1;Network Library=DBMSSOCN;Persist Security Info=True;Application Name=x;"
           u"Workstation ID=PC01;Packet Size=4096;Use Procedure for Prepare=1;Auto Translate=True;"
           u"Data Source=srv;User ID=u;Password=p;Initial Catalog=db"_s
        << expect(sql, u"srv"_s, {}, {}, u"db"_s, u"u"_s, u"p"_s);
    // When a key appears twice, the later value replaces the earlier one.
    QTest::newRow("later key wins") << u"Provider=SQLOLEDB;Data Source=a;Data Source=b;User ID=u;Password=p"_s
                                    << expect(sql, u"b"_s, {}, {}, {}, u"u"_s, u"p"_s);
    // Pieces with no '=' are skipped. So are the empty pieces left by ";;" and by the trailing
    // ';'.
    QTest::newRow("pieces without = are skipped")
        << u"junk;Provider=SQLOLEDB;;more junk;Data Source=srv;User ID=u;Password=p;"_s
        << expect(sql, u"srv"_s, {}, {}, {}, u"u"_s, u"p"_s);
    // A quote that is never closed takes the rest of the text, including any ';' in it.
    QTest::newRow("unclosed quote takes the rest") << u"Provider=SQLOLEDB;Data Source=srv;User ID=u;Password='p;q"_s
                                                   << expect(sql, u"srv"_s, {}, {}, {}, u"u"_s, u"p;q"_s);
    // Keys and provider are matched here in lower case. For SQLite only the file field is filled,
    // and the quoted path keeps its blank.
    QTest::newRow("sqlite") << u"provider=sqlite;data source='/tmp/a b.db'"_s
                            << expect(Kind::SQLite, {}, {}, {}, {}, {}, {}, false, 0, u"/tmp/a b.db"_s);
}

// Parses with Windows sign-in off. For a refused row only the Unsupported kind is checked. For any
// other row every field must match and the problem text must be empty.
void TestConnectionString::forms()
{
    QFETCH(QString, text);
    QFETCH(QStringList, fields);
    const ConnectionTarget target = ConnectionTarget::parse(text, false);
    if (fields.isEmpty()) {
        QCOMPARE(target.kind, Kind::Unsupported);
        return;
    }
    QCOMPARE(fieldsOf(target), fields);
    QVERIFY(target.problem.isEmpty());
}

// Accepted names come in any letter case, with or without a ".1" or version suffix. Near misses
// such as SQLOLEDBX and SQLNCLI11x must be rejected, so a name that merely starts with a known
// provider is not enough.
void TestConnectionString::providers_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<bool>("sqlServer");
    for (const char *name : {"SQLOLEDB", "SQLOLEDB.1", "sqloledb.1", "SQLNCLI", "SQLNCLI10", "SQLNCLI11", "SQLNCLI11.1",
                             "MSOLEDBSQL", "msoledbsql", "MSOLEDBSQL19", "MSOLEDBSQL.1"})
        QTest::newRow(name) << QString::fromLatin1(name) << true;
    for (const char *name : {"Microsoft.Jet.OLEDB.4.0", "SQLOLEDBX", "MSDASQL", "SQLNCLI11x", "OraOLEDB.Oracle", "x"})
        QTest::newRow(name) << QString::fromLatin1(name) << false;
}

// Each provider is placed in a minimal SQL Server string.
void TestConnectionString::providers()
{
    QFETCH(QString, provider);
    QFETCH(bool, sqlServer);
    const ConnectionTarget target
        = ConnectionTarget::parse(u"Provider="_s + provider + u";Data Source=srv;User ID=u;Password=p"_s, false);
    QCOMPARE(target.kind == Kind::SqlServer, sqlServer);
    // A rejected provider gives Unsupported, and its name appears in the problem text exactly as
    // written.
    if (!sqlServer) {
        QCOMPARE(target.kind, Kind::Unsupported);
        // The message names what was asked for.
        QVERIFY2(target.problem.contains(provider), qPrintable(target.problem));
    }
}

// Four spellings of Windows sign-in are each parsed twice: first with the flag off, then with it
// on.
void TestConnectionString::windowsSignIn()
{
    const QStringList texts = {
        u"Provider=SQLOLEDB.1;Integrated Security=SSPI;Initial Catalog=db;Data Source=srv"_s,
        u"Provider=SQLNCLI11;Trusted_Connection=yes;Database=db;Server=srv"_s,
        u"Provider=MSOLEDBSQL;integrated security=true;Database=db;Server=srv;User ID=ignored;Password=ignored"_s,
        u"Provider=SQLOLEDB.1;Trusted_Connection=SSPI;Initial Catalog=db;Data Source=srv"_s,
    };
    for (const QString &text : texts) {
        // Without Windows sign-in (FreeTDS): a clear refusal, no login at all.
        const ConnectionTarget refused = ConnectionTarget::parse(text, false);
        QCOMPARE(refused.kind, Kind::Unsupported);
        // The refusal must contain both fixed phrases of the message, which the dialog shows to
        // the user.
        QVERIFY2(refused.problem.contains(u"Windows 身份验证"_s) && refused.problem.contains(u"不支持"_s),
                 qPrintable(refused.problem));

        // With it (Windows' drivers): signs in as the Windows user, sends no name.
        const ConnectionTarget allowed = ConnectionTarget::parse(text, true);
        QCOMPARE(allowed.kind, Kind::SqlServer);
        QVERIFY(allowed.integratedSecurity);
        // The user stays empty even when User ID and Password are given, as in the third text.
        // That is why the ODBC string below has neither UID nor PWD.
        QVERIFY(allowed.user.isEmpty());
        // A Microsoft driver on Windows gets Trusted_Connection=Yes as the last key of the ODBC
        // string.
        const QString odbc = odbcConnectionString(
            allowed, driver(u"ODBC Driver 17 for SQL Server"_s, OdbcDriver::Family::Microsoft, false, true));
        QVERIFY2(odbc.endsWith(u";Trusted_Connection=Yes"_s), qPrintable(odbc));
        QVERIFY2(!odbc.contains(u"UID="_s) && !odbc.contains(u"PWD="_s), qPrintable(odbc));
    }
    // "Integrated Security=False" or "Trusted_Connection=no" is an ordinary login.
    for (const QString &text : {u"Provider=SQLOLEDB;Trusted_Connection=no;Data Source=s;User ID=u;Password=p"_s,
                                u"Provider=SQLOLEDB;Trusted_Connection=;Data Source=s;User ID=u;Password=p"_s})
        QVERIFY(!ConnectionTarget::parse(text, false).integratedSecurity);
    // An explicit False keeps the ordinary login, with the SqlServer kind and the user name kept.
    const ConnectionTarget plain = ConnectionTarget::parse(
        u"Provider=SQLOLEDB;Integrated Security=False;Data Source=s;User ID=u;Password=p"_s, false);
    QCOMPARE(plain.kind, Kind::SqlServer);
    QVERIFY(!plain.integratedSecurity);
    QCOMPARE(plain.user, u"u"_s);
}

// Each row holds a connection string, a driver and the exact ODBC string expected. The login
// prefix lacks its Data Source value, which each row appends.
void TestConnectionString::odbcStrings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<OdbcDriver>("driver");
    QTest::addColumn<QString>("odbc");

    // FreeTDS and the Linux driver are named by library path, and the Windows drivers by
    // registered name. Only the two version 18 drivers trust the server certificate, and only the
    // Windows ones keep local names.
    const OdbcDriver freeTds
        = driver(u"/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so"_s, OdbcDriver::Family::FreeTds, false, false);
    const OdbcDriver linux18 = driver(u"/opt/microsoft/msodbcsql18/lib64/libmsodbcsql-18.3.so.2.1"_s,
                                      OdbcDriver::Family::Microsoft, true, false);
    const OdbcDriver windows17 = driver(u"ODBC Driver 17 for SQL Server"_s, OdbcDriver::Family::Microsoft, false, true);
    const OdbcDriver windows18 = driver(u"ODBC Driver 18 for SQL Server"_s, OdbcDriver::Family::Microsoft, true, true);
    const QString login = u"Provider=SQLOLEDB.1;User ID=u;Password=p;Initial Catalog=db;Data Source="_s;
    // The FreeTDS tail fixes TDS_Version 7.4 and UTF-8 as the client charset, and sends Language
    // with an empty value. The Microsoft tail has only the database and login. The trust tail
    // follows it for drivers that trust the certificate.
    const QString tds = u";DATABASE={db};UID={u};PWD={p};TDS_Version=7.4;ClientCharset=UTF-8;Language="_s;
    const QString ms = u";DATABASE={db};UID={u};PWD={p}"_s;
    const QString trust = u";Encrypt=yes;TrustServerCertificate=yes"_s;

    // For FreeTDS the port goes into its own PORT key. The Microsoft rows below write it as
    // tcp:host,port inside SERVER.
    QTest::newRow("FreeTDS host") << login + u"srv"_s << freeTds
                                  << u"DRIVER={"_s + freeTds.name + u"};SERVER={srv}"_s + tds;
    QTest::newRow("FreeTDS host,port") << login + u"srv,1444"_s << freeTds
                                       << u"DRIVER={"_s + freeTds.name + u"};SERVER={srv};PORT={1444}"_s + tds;
    QTest::newRow("FreeTDS tcp:host,port")
        << login + u"tcp:srv,1444"_s << freeTds << u"DRIVER={"_s + freeTds.name + u"};SERVER={srv};PORT={1444}"_s + tds;
    QTest::newRow("FreeTDS host\\instance") << login + u"srv\\SQLEXPRESS"_s << freeTds
                                            << u"DRIVER={"_s + freeTds.name + u"};SERVER={srv\\SQLEXPRESS}"_s + tds;
    // For FreeTDS, (local), "." and LocalHost in any letter case all become 127.0.0.1. An instance
    // name stays after the backslash.
    QTest::newRow("FreeTDS (local)") << login + u"(local)"_s << freeTds
                                     << u"DRIVER={"_s + freeTds.name + u"};SERVER={127.0.0.1}"_s + tds;
    QTest::newRow("FreeTDS .\\instance") << login + u".\\SQLEXPRESS"_s << freeTds
                                         << u"DRIVER={"_s + freeTds.name + u"};SERVER={127.0.0.1\\SQLEXPRESS}"_s + tds;
    QTest::newRow("FreeTDS localhost,port")
        << login + u"LocalHost,1433"_s << freeTds
        << u"DRIVER={"_s + freeTds.name + u"};SERVER={127.0.0.1};PORT={1433}"_s + tds;
    // The expected string wraps each value in braces with its text unchanged, including ';' and
    // '}'.
    QTest::newRow("FreeTDS braces in values")
        << u"Provider=SQLOLEDB;User ID=u};Password='p;}x';Initial Catalog=db;Data Source=srv"_s << freeTds
        << u"DRIVER={"_s + freeTds.name
               + u"};SERVER={srv};DATABASE={db};UID={u}};PWD={p;}x};TDS_Version=7.4;ClientCharset=UTF-8;Language="_s;
    // The same host and port that FreeTDS gets as SERVER plus PORT become SERVER={tcp:srv,1444}
    // here.
    QTest::newRow("Linux driver 18 host,port")
        << login + u"srv,1444"_s << linux18 << u"DRIVER={"_s + linux18.name + u"};SERVER={tcp:srv,1444}"_s + ms + trust;
    QTest::newRow("Linux driver 18 (local)")
        << login + u"(local)"_s << linux18 << u"DRIVER={"_s + linux18.name + u"};SERVER={127.0.0.1}"_s + ms + trust;
    QTest::newRow("Linux driver 18 instance")
        << login + u"srv\\INST"_s << linux18 << u"DRIVER={"_s + linux18.name + u"};SERVER={srv\\INST}"_s + ms + trust;
    // The Windows driver keeps (local) with its instance and, with trust off, gets no Encrypt
    // keys.
    QTest::newRow("Windows driver 17 keeps (local)")
        << login + u"(local)\\SQLEXPRESS"_s << windows17
        << u"DRIVER={ODBC Driver 17 for SQL Server};SERVER={(local)\\SQLEXPRESS}"_s + ms;
    QTest::newRow("Windows driver 18 trusts the certificate")
        << login + u"srv,1433"_s << windows18
        << u"DRIVER={ODBC Driver 18 for SQL Server};SERVER={tcp:srv,1433}"_s + ms + trust;
}

// The target must parse as SQL Server and produce exactly the expected ODBC string. fromName must
// then give the same family and trust flag from the name or path alone. localNamesNative is not
// compared.
void TestConnectionString::odbcStrings()
{
    QFETCH(QString, text);
    QFETCH(OdbcDriver, driver);
    QFETCH(QString, odbc);
    const ConnectionTarget target = ConnectionTarget::parse(text, false);
    QCOMPARE(target.kind, Kind::SqlServer);
    QCOMPARE(odbcConnectionString(target, driver), odbc);
    // Named alone, the driver is recognised as the same kind.
    const OdbcDriver byName = OdbcDriver::fromName(driver.name);
    QCOMPARE(byName.family, driver.family);
    QCOMPARE(byName.trustServerCertificate, driver.trustServerCertificate);
}

// Ignored pairs are appended until the text reaches 1 << 20 = 1,048,576 characters. Each pair has
// its own numbered key, and each holds a quoted value with ';' and a doubled quote.
void TestConnectionString::megabyteString()
{
    // About 1 MB of ignored pairs around the ones that count, some quoted
    // with doubled quotes: one pass, so this parses at once.
    QString text = u"Provider=SQLOLEDB.1;"_s;
    int pairs = 0;
    while (text.size() < (1 << 20)) {
        text += u"Application Name%1='it''s;x';Workstation ID=PC%1;"_s.arg(pairs);
        ++pairs;
    }
    // The pairs that count come after the filler. 'p''w' must come out as p'w, and "srv,1444" must
    // split into host and port.
    text += u"Data Source=srv,1444;User ID=u;Password='p''w';Initial Catalog=db"_s;
    QVERIFY(text.size() >= (1 << 20));
    const ConnectionTarget target = ConnectionTarget::parse(text, false);
    QCOMPARE(fieldsOf(target), expect(Kind::SqlServer, u"srv"_s, {}, u"1444"_s, u"db"_s, u"u"_s, u"p'w"_s));

    // One megabyte-long quoted value with doubled quotes all through.
    const QString longValue = QString(1 << 19, u'\'');
    const ConnectionTarget quoted = ConnectionTarget::parse(
        u"Provider=SQLOLEDB;Data Source=srv;User ID=u;Password='"_s + longValue + longValue + u"'"_s, false);
    QCOMPARE(quoted.password, longValue);
}

// 2^19 'a' followed by ";b" repeated 2^18 times gives one 524,288-character piece and 262,144
// one-letter pieces, none with '='. The SQLite pair at the very end must still be found.
void TestConnectionString::manyPiecesWithoutValues()
{
    // A megabyte of ';'-separated pieces with no '=' at all, then the pairs:
    // every piece is skipped without looking ahead for an '='.
    const QString text
        = QString(1 << 19, u'a') + QStringLiteral(";b").repeated(1 << 18) + u";Provider=SQLite;Data Source=/tmp/x.db"_s;
    const ConnectionTarget target = ConnectionTarget::parse(text, false);
    QCOMPARE(target.kind, Kind::SQLite);
    QCOMPARE(target.file, u"/tmp/x.db"_s);
}

// The test runs without a GUI application object. The moc include is needed because a Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestConnectionString)
#include "tst_connectionstring.moc"
