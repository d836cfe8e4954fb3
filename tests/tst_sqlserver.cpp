// The program's statements on each engine it meets: an SQLite file, and the
// SQL Server client stack (QODBC, unixODBC, FreeTDS) against the TDS wire
// model on 127.0.0.1 (a model of the wire, not SQL Server: it proves binding,
// decoding, row counts, transactions and errors on the client side). One test
// body, one data row per engine. With PARQUELL_TEST_SQLSERVER set to a
// connection string of a scratch database, the bodies that need no injected
// fault also run against that real server.
#include "CollectorRows.h"
#include "EngineDatabase.h"
#include "ScriptedMessageBoxes.h"
#include "TestChecks.h"
#include "TestDatabase.h"
#include "WireModel.h"
#include "collectors/CollectorQueries.h"
#include "collectors/CollectorStore.h"
#include "db/ConnectionString.h"
#include "db/Database.h"
#include "signin/CredentialCheck.h"

#include <QFile>
#include <QJsonArray>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Office 010201 under department 0102, with collector 0427 (password pw1) and collector 0815 (no
// password). Later tests look up these two accounts and the pw1 value.
const QString officeFixture = uR"(
INSERT INTO 设置管理处 (GYD_DH, Gyd_name, 对应部门代号) VALUES ('010201', '东区一处', '0102');
INSERT INTO 临停收费员 (管理处, 登录账号, 姓名, 身份证, 性别, 登录口令) VALUES ('010201', '0427', '张三', NULL, 'M', 'pw1');
INSERT INTO 临停收费员 (管理处, 登录账号, 姓名, 身份证, 性别, 登录口令) VALUES ('010201', '0815', '李四', NULL, 'F', NULL);
)"_s;

// Employee 1001 with password 123456, holding main post 0305 in department 0102, together with the
// department and post categories those rows point to.
const QString signInFixture = uR"(
INSERT INTO 员工档案 (工号, 姓名, 帐号密码) VALUES ('1001', '欧阳娜娜', '123456');
INSERT INTO 职能部门类别 (部门类别代号, 部门类别名称) VALUES ('01', '物业管理类');
INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 职能部门类别代号) VALUES ('0102', '物业一部东区管理中心', '01');
INSERT INTO 岗位类别 (岗位类别编号, 岗位类别名称) VALUES ('05', '经理');
INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 岗位类别代号) VALUES ('0305', '物业经理助理', '0102', '05');
INSERT INTO 岗位员工new (员工代号, 岗位代号, 主要岗位) VALUES ('1001', '0305', 1);
)"_s;

} // namespace

class TestSqlServer : public QObject
{
    Q_OBJECT

public:
    // The store call whose round trips are counted.
    enum class StoreAction { SpecialRight, Office, OfficeAgain, Terminate, Reset, Edit, Add };
    // Registers the enum with the meta-object system, so it can serve as a QTest data column type.
    Q_ENUM(StoreAction)

private slots:
    void initTestCase();

    void textsArriveExactly_data();
    void textsArriveExactly();
    void signInReadsNamesExactly_data();
    void signInReadsNamesExactly();
    void charactersTheDatabaseCannotHoldAreRefused_data();
    void charactersTheDatabaseCannotHoldAreRefused();
    void nearlyFullTableStillGivesOnlyFreeAccounts_data();
    void nearlyFullTableStillGivesOnlyFreeAccounts();

    void failedCommitRollsBackAndReturnsToAutocommit();
    void deadlockVictimIsRetriedOnce_data();
    void deadlockVictimIsRetriedOnce();
    void droppedConnectionIsOpenedAgain();
    void firstOfTwoErrorsIsShown();
    void everyValueTravelsBound();
    void addLocksTheAccountItProbes();
    void roundTripsPerAction_data();
    void roundTripsPerAction();
    void serverSpeaksTheLoginsLanguage();
};

void TestSqlServer::initTestCase()
{
    // A library path on Linux; a registered name (PARQUELL_ODBC_DRIVER=FreeTDS
    // under Wine) is checked by the connection itself.
    const QString driver = Database::odbcDriver();
    // Only a path (one containing '/') can be checked for existence here. A registered driver name
    // is only found when a connection uses it.
    if (driver.contains(u'/') && !QFile::exists(driver))
        QFAIL("the FreeTDS ODBC driver is not installed (tdsodbc)");
    // Ten-second login time-out for the whole run; it is never unset.
    qputenv("PARQUELL_LOGIN_TIMEOUT", "10");
}

// ---- texts ---------------------------------------------------------------

void TestSqlServer::textsArriveExactly_data()
{
    // addEngineRows adds rows under the given label, and the callback appends this test's own
    // columns to each of them.
    QTest::addColumn<int>("engineValue");
    QTest::addColumn<QString>("columnType");
    QTest::addColumn<QString>("name");

    // Four column types and three names give twelve combinations. In code page 936 each of these
    // characters takes two bytes, so the four-character name fills varchar(8) exactly.
    const QStringList types{u"varchar(8)"_s, u"char(10)"_s, u"nvarchar(10)"_s, u"nvarchar(max)"_s};
    const QStringList names{u"李四"_s, u"王小明"_s, u"欧阳娜娜"_s};
    for (const QString &type : types) {
        for (const QString &name : names) {
            addEngineRows(type + u", "_s + name, [&](QTestData &row) { row << type << name; });
        }
    }
}

void TestSqlServer::textsArriveExactly()
{
    FETCH_ENGINE();
    QFETCH(QString, columnType);
    QFETCH(QString, name);

    // The account column is as narrow as the name column in the same way.
    const EngineDatabase db(engine,
                            officeFixture
                                + u"INSERT INTO 临停收费员 (管理处, 登录账号, 姓名, 性别) VALUES ('010201', '0001', '"_s
                                + name + u"', 'M');"_s,
                            {u"--column"_s, u"临停收费员.姓名="_s + columnType, u"--column"_s,
                             u"设置管理处.Gyd_name="_s + columnType, u"--plp-chunk"_s, u"3"_s});
    // A non-empty problem() means the engine could not be prepared; its text becomes the failure
    // message.
    QVERIFY2(db.problem().isEmpty(), qPrintable(db.problem()));
    DbError error;
    QVERIFY_STORE(db.openShared(&error), error);
    CollectorStore store(Database::shared());

    const Collector row = collectorWithAccount(store.database(), u"010201"_s, u"0001"_s);
    // A char(n) column gives its blanks back; nothing else may differ.
    const QString padding = row.name.mid(name.size());
    QVERIFY2(row.name.startsWith(name) && padding.count(u' ') == padding.size(), qPrintable(row.name));
    // Only char columns may pad, so every other type must give the name back exactly.
    if (!columnType.startsWith(u"char"_s))
        QCOMPARE(row.name, name);

    QList<CodeAndName> offices;
    QVERIFY_STORE(CollectorQueries(store.database()).loadOffices(u"0102"_s, &offices, &error) == ReadOutcome::Complete,
                  error);
    QCOMPARE(offices.size(), 1);
    QCOMPARE(offices.at(0).code, u"010201"_s);
    // Trimmed because this column has the row's type and may be a padded char column.
    QCOMPARE(offices.at(0).name.trimmed(), u"东区一处"_s);

    // What is read is written back unchanged, and what is typed arrives.
    CollectorInput input = newCollectorInput(row.name);
    QVERIFY_STORE(store.edit(row, input, &error) == WriteOutcome::Written, error);
    QString account;
    QVERIFY_STORE(store.add(newCollectorInput(name), &account, &error) == CollectorStore::AddOutcome::Added, error);
    const Collector added = collectorWithAccount(store.database(), u"010201"_s, account);
    // Trimmed for the same char padding; the text itself must match.
    QCOMPARE(added.name.trimmed(), name);
    // Only when the engine exposes its data as a file the test can query directly.
    if (db.file()) {
        // The edited row is compared after rtrim, while the added row below is compared as stored.
        // The new name must be stored exactly, without padding.
        QCOMPARE(db.file()->scalar(u"SELECT rtrim(姓名) FROM 临停收费员 WHERE 登录账号 = '0001'"_s).toString(), name);
        QCOMPARE(db.file()->scalar(u"SELECT 姓名 FROM 临停收费员 WHERE 登录账号 = '%1'"_s.arg(account)).toString(),
                 name);
    }
}

void TestSqlServer::signInReadsNamesExactly_data()
{
    QTest::addColumn<int>("engineValue");
    addEngineRows(u"names of 4 to 10 characters"_s, [](QTestData &) {});
}

void TestSqlServer::signInReadsNamesExactly()
{
    FETCH_ENGINE();
    const EngineDatabase db(engine, signInFixture);
    QVERIFY2(db.problem().isEmpty(), qPrintable(db.problem()));
    ScriptedMessageBoxes boxes;
    // checkCredentials is pointed at this database through the environment. The variable is unset
    // right after the call, so later tests do not inherit it.
    qputenv("PARQUELL_CONNECTION", db.connectionString().toUtf8());
    const CredentialOutcome outcome = checkCredentials(u"1001"_s, u"123456"_s);
    qunsetenv("PARQUELL_CONNECTION");
    QVERIFY2(outcome.kind == CredentialOutcome::Kind::Posts,
             qPrintable(u"%1 %2 %3"_s.arg(int(outcome.kind)).arg(outcome.error.number).arg(outcome.error.description)));
    QCOMPARE(outcome.posts.size(), 1);
    // The list text is the department name, then the post name with the main-post marker, because
    // 主要岗位 is 1 in the fixture.
    QCOMPARE(outcome.posts.at(0).listText, u"物业一部东区管理中心 物业经理助理(主要)"_s);
    // The ten values, traced from the fixture: employee code and name, department code and name,
    // post code and name, department category code and name, and post category code and name.
    QCOMPARE(outcome.posts.at(0).sessionValues,
             (QStringList{u"1001"_s, u"欧阳娜娜"_s, u"0102"_s, u"物业一部东区管理中心"_s, u"0305"_s, u"物业经理助理"_s,
                          u"01"_s, u"物业管理类"_s, u"05"_s, u"经理"_s}));
}

void TestSqlServer::charactersTheDatabaseCannotHoldAreRefused_data()
{
    QTest::addColumn<int>("engineValue");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("refusedOnCodePage936");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("character");

    using Field = CollectorStore::Unstorable::Field;
    // Adds this label's rows through addEngineRows, appending name, password, the refusal flag,
    // the field as an int, and the first character that cannot be stored.
    const auto rows = [](const QString &label, const QString &name, const QString &password, bool refused, Field field,
                         const QString &character) {
        addEngineRows(label, [&](QTestData &row) { row << name << password << refused << int(field) << character; });
    };
    rows(u"common Chinese"_s, u"欧阳娜娜"_s, u"口令"_s, false, Field::Name, QString());
    rows(u"emoji in the name"_s, u"王😀"_s, u"pw"_s, true, Field::Name, u"😀"_s);
    rows(u"rare character outside GBK"_s, u"𠮷野"_s, u"pw"_s, true, Field::Name, u"𠮷"_s);
    // The name fits and the password does not, so the password field is reported.
    rows(u"emoji in the password"_s, u"王五"_s, u"p😀"_s, true, Field::Password, u"😀"_s);
}

void TestSqlServer::charactersTheDatabaseCannotHoldAreRefused()
{
    FETCH_ENGINE();
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, refusedOnCodePage936);
    QFETCH(int, field);
    QFETCH(QString, character);

    const EngineDatabase db(engine, officeFixture);
    QVERIFY2(db.problem().isEmpty(), qPrintable(db.problem()));
    DbError error;
    QVERIFY_STORE(db.openShared(&error), error);
    CollectorStore store(Database::shared());

    CollectorInput input = newCollectorInput(name);
    input.password = password;
    // Returns nothing when every character of the input can be stored.
    const auto unstorable = store.findUnstorable(input);
    // SQLite holds every character; the model's database has code page 936.
    const bool refused = engine != Engine::SQLite && refusedOnCodePage936;
    QCOMPARE(unstorable.has_value(), refused);
    if (refused) {
        QCOMPARE(int(unstorable->field), field);
        QCOMPARE(unstorable->character, character);
    }
}

void TestSqlServer::nearlyFullTableStillGivesOnlyFreeAccounts_data()
{
    QTest::addColumn<int>("engineValue");
    addEngineRows(
        u"three accounts free"_s, [](QTestData &) {}, true);
}

void TestSqlServer::nearlyFullTableStillGivesOnlyFreeAccounts()
{
    FETCH_ENGINE();
    // Every account but 0007, 4321 and 9999 is taken, some of them padded
    // with blanks as a char column holds them.
    const EngineDatabase db(engine, uR"(
WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 9999)
INSERT INTO 临停收费员 (管理处, 登录账号, 姓名) SELECT '9', printf('%04d', x) || CASE WHEN x % 7 = 0 THEN ' ' ELSE '' END, 'taken'
    FROM n WHERE x NOT IN (7, 4321, 9999);
)"_s,
                            {u"--plp-chunk"_s, u"512"_s});
    // Building 9,996 of the 9,999 accounts 0001–9999 makes a free account hard to find at random.
    // Every seventh account is padded, e.g. "0014 ".
    QVERIFY2(db.problem().isEmpty(), qPrintable(db.problem()));
    DbError error;
    QVERIFY_STORE(db.openShared(&error), error);
    CollectorStore store(Database::shared());
    // A fixed seed makes the order in which free accounts are tried the same on every run.
    store.setRandomSeed(7);

    QStringList accounts;
    for (int i = 0; i < 3; ++i) {
        QString account;
        // Round trips can only be counted on the wire model; on other engines model() is null and
        // the bound is skipped.
        const qsizetype before = db.model() ? db.model()->requestCount() : 0;
        QVERIFY_STORE(store.add(newCollectorInput(u"新人"_s), &account, &error) == CollectorStore::AddOutcome::Added,
                      error);
        accounts << account;
        if (db.model())
            QVERIFY(db.model()->requestCount() - before <= 3);
    }
    // Sorted, because the seed decides the order in which the three accounts are handed out.
    accounts.sort();
    QCOMPARE(accounts, (QStringList{u"0007"_s, u"4321"_s, u"9999"_s}));
    QString account;
    // With all three taken, a fourth add reports that no account is left instead of failing or
    // looping.
    QCOMPARE(store.add(newCollectorInput(u"再来"_s), &account, &error), CollectorStore::AddOutcome::AccountsExhausted);
    // Trimmed duplicates must be zero. A new "0014" next to the padded "0014 " would make count(*)
    // exceed the distinct trimmed count.
    QCOMPARE(db.file()->scalar(u"SELECT count(*) - count(DISTINCT rtrim(登录账号)) FROM 临停收费员"_s).toInt(), 0);
}

// ---- faults on the wire --------------------------------------------------

void TestSqlServer::failedCommitRollsBackAndReturnsToAutocommit()
{
    // The model is started with a commit failure injected.
    const EngineDatabase db(Engine::WireModel, officeFixture, {u"--fail-commit"_s, u"1"_s});
    QVERIFY2(db.problem().isEmpty(), qPrintable(db.problem()));
    DbError error;
    QVERIFY_STORE(db.openShared(&error), error);
    Database &shared = Database::shared();

    QVERIFY_STORE(shared.begin(&error), error);
    // The update reports one changed row inside the open transaction.
    QCOMPARE(shared.execute(u"Update 临停收费员 Set 登录口令 = ? Where 登录账号 = ?"_s, {u"held"_s, u"0427"_s}, &error),
             1);
    QVERIFY(!shared.commit(&error));
    QVERIFY(error.isSet);
    QVERIFY(error.number != 0);
    // The file still holds pw1, so nothing from the failed transaction reached the data.
    QCOMPARE(db.file()->scalar(u"SELECT 登录口令 FROM 临停收费员 WHERE 登录账号 = '0427'"_s).toString(), u"pw1"_s);

    // The next write is committed on its own: the connection is back in
    // autocommit, holding no transaction.
    error = {};
    QCOMPARE(shared.execute(u"Update 临停收费员 Set 登录口令 = ? Where 登录账号 = ?"_s, {u"next"_s, u"0815"_s}, &error),
             1);
    QCOMPARE(db.file()->scalar(u"SELECT 登录口令 FROM 临停收费员 WHERE 登录账号 = '0815'"_s).toString(), u"next"_s);
    QCOMPARE(db.file()->scalar(u"SELECT 登录口令 FROM 临停收费员 WHERE 登录账号 = '0427'"_s).toString(), u"pw1"_s);
}

void TestSqlServer::deadlockVictimIsRetriedOnce_data()
{
    QTest::addColumn<int>("victimTimes");
    QTest::addColumn<bool>("added");
    QTest::newRow("victim once: retried and added") << 1 << true;
    QTest::newRow("victim twice: error, nothing written") << 2 << false;
}

void TestSqlServer::deadlockVictimIsRetriedOnce()
{
    QFETCH(int, victimTimes);
    QFETCH(bool, added);
    // The model makes the insert into 临停收费员 a deadlock victim victimTimes times.
    const EngineDatabase db(Engine::WireModel, officeFixture,
                            {u"--deadlock"_s, u"Insert Into 临停收费员:%1"_s.arg(victimTimes)});
    QVERIFY2(db.problem().isEmpty(), qPrintable(db.problem()));
    DbError error;
    QVERIFY_STORE(db.openShared(&error), error);
    CollectorStore store(Database::shared());
    // Snapshot of the whole file, compared after a failed add to show that nothing was written.
    const QStringList before = db.file()->snapshot();

    QString account;
    const CollectorStore::AddOutcome outcome = store.add(newCollectorInput(u"王小明"_s), &account, &error);
    if (added) {
        QCOMPARE(outcome, CollectorStore::AddOutcome::Added);
        QCOMPARE(db.file()->scalar(u"SELECT count(*) FROM 临停收费员 WHERE 姓名 = '王小明'"_s).toInt(), 1);
    } else {
        QCOMPARE(outcome, CollectorStore::AddOutcome::Failed);
        // The error number expected once the retry also loses.
        QCOMPARE(error.number, qint64(1205));
        QCOMPARE(db.file()->snapshot(), before);
    }
}

void TestSqlServer::droppedConnectionIsOpenedAgain()
{
    // The model drops the connection at an update of 临停收费员, partway through terminate.
    const EngineDatabase db(Engine::WireModel, officeFixture, {u"--drop-after"_s, u"Update 临停收费员:1"_s});
    QVERIFY2(db.problem().isEmpty(), qPrintable(db.problem()));
    DbError error;
    QVERIFY_STORE(db.openShared(&error), error);
    CollectorStore store(Database::shared());
    const Collector row = collectorWithAccount(store.database(), u"010201"_s, u"0427"_s);
    const QStringList before = db.file()->snapshot();

    // The write fails, and the snapshot compare shows nothing was half-applied.
    QCOMPARE(store.terminate(row, u"王经理"_s, QDateTime::currentDateTime(), &error), WriteOutcome::Failed);
    QVERIFY(error.isSet);
    QCOMPARE(db.file()->snapshot(), before);

    // The next action works without a restart, on a new connection.
    error = {};
    QList<Collector> rows;
    QVERIFY_STORE(CollectorQueries(store.database()).loadCollectors(u"010201"_s, true, &rows, &error)
                      == ReadOutcome::Complete,
                  error);
    // Both fixture collectors of office 010201 come back over the new connection.
    QCOMPARE(rows.size(), 2);
    QVERIFY_STORE(store.terminate(row, u"王经理"_s, QDateTime::currentDateTime(), &error) == WriteOutcome::Written,
                  error);
    // Each logged request carries the id of the connection it came on. Two distinct ids show that
    // the later requests went over a second connection.
    const QList<QJsonObject> requests = db.model()->requests();
    QSet<int> connections;
    for (const QJsonObject &request : requests)
        connections.insert(request.value(u"conn"_s).toInt());
    QCOMPARE(connections.size(), 2);
}

void TestSqlServer::firstOfTwoErrorsIsShown()
{
    // The model answers this update with two errors, 8152 and then 3621.
    const EngineDatabase db(Engine::WireModel, officeFixture, {u"--error"_s, u"Update 临停收费员=8152+3621"_s});
    QVERIFY2(db.problem().isEmpty(), qPrintable(db.problem()));
    DbError error;
    QVERIFY_STORE(db.openShared(&error), error);
    CollectorStore store(Database::shared());
    const Collector row = collectorWithAccount(store.database(), u"010201"_s, u"0427"_s);

    QCOMPARE(store.edit(row, newCollectorInput(u"名字很长很长的人"_s), &error), WriteOutcome::Failed);
    // Only the first error's number and text are kept in error.
    QCOMPARE(error.number, qint64(8152));
    QCOMPARE(error.description, u"String or binary data would be truncated."_s);
}

void TestSqlServer::everyValueTravelsBound()
{
    const EngineDatabase db(Engine::WireModel, officeFixture + signInFixture);
    QVERIFY2(db.problem().isEmpty(), qPrintable(db.problem()));
    ScriptedMessageBoxes boxes;
    qputenv("PARQUELL_CONNECTION", db.connectionString().toUtf8());
    // Pasted into a statement, the quote would close the literal and the Or clause would make the
    // condition true. Bound as a parameter, it is only a wrong password.
    const QString hostile = u"x' Or '1'='1"_s;
    QCOMPARE(checkCredentials(u"1001"_s, hostile).kind, CredentialOutcome::Kind::WrongCredentials);
    QCOMPARE(checkCredentials(u"1001"_s, u"123456"_s).kind, CredentialOutcome::Kind::Posts);
    qunsetenv("PARQUELL_CONNECTION");

    DbError error;
    CollectorStore store(Database::shared());
    bool all = false;
    QVERIFY_STORE(CollectorQueries(store.database()).checkSpecialRight(hostile, u"0305"_s, &all, &error)
                      == ReadOutcome::Complete,
                  error);
    QList<CodeAndName> entries;
    QVERIFY_STORE(CollectorQueries(store.database()).loadDepartments(false, hostile, &entries, &error)
                      == ReadOutcome::Complete,
                  error);
    QVERIFY_STORE(CollectorQueries(store.database()).loadOffices(hostile, &entries, &error) == ReadOutcome::Complete,
                  error);
    QList<Collector> rows;
    QVERIFY_STORE(CollectorQueries(store.database()).loadCollectors(hostile, true, &rows, &error)
                      == ReadOutcome::Complete,
                  error);
    const Collector row = collectorWithAccount(store.database(), u"010201"_s, u"0427"_s);
    QVERIFY_STORE(store.terminate(row, hostile, QDateTime::currentDateTime(), &error) == WriteOutcome::Written, error);
    QVERIFY_STORE(store.restore(row, &error) == WriteOutcome::Written, error);
    QString stored;
    QVERIFY_STORE(store.resetPassword(row, hostile, &stored, &error) == WriteOutcome::Written, error);
    // A name fits its narrow column only when short.
    const QString hostileName = u"x'--;"_s;
    QString account;
    QVERIFY_STORE(store.add(newCollectorInput(hostileName), &account, &error) == CollectorStore::AddOutcome::Added,
                  error);

    // The hostile text never appears in a statement text; it travels as a
    // parameter with a declared type.
    int boundTexts = 0;
    for (const QJsonObject &request : db.model()->requests()) {
        const QString sql = request.value(u"sql"_s).toString();
        // Checked on every request, including the login and the internal statements.
        QVERIFY2(!sql.contains(u"Or '1'='1"_s) && !sql.contains(hostileName), qPrintable(sql));
        for (const QJsonValue &param : request.value(u"params"_s).toArray()) {
            const QJsonObject p = param.toObject();
            // Every parameter of every request, not only the hostile ones, must carry a declared
            // type.
            QVERIFY2(!p.value(u"type"_s).toString().isEmpty(), "every parameter has a declared type");
            const QString value = p.value(u"value"_s).toString();
            if (value == hostile || value == hostileName)
                ++boundTexts;
        }
    }
    // password check, right, departments, offices, collectors, terminate, reset, insert
    QVERIFY2(boundTexts >= 8, qPrintable(QString::number(boundTexts)));
    // The stored name is exactly the text given, quote and dashes included.
    QCOMPARE(db.file()->scalar(u"SELECT 姓名 FROM 临停收费员 WHERE 登录账号 = '%1'"_s.arg(account)).toString(),
             hostileName);
}

void TestSqlServer::addLocksTheAccountItProbes()
{
    const EngineDatabase db(Engine::WireModel, officeFixture);
    QVERIFY2(db.problem().isEmpty(), qPrintable(db.problem()));
    DbError error;
    QVERIFY_STORE(db.openShared(&error), error);
    CollectorStore store(Database::shared());
    // Taken after setup, so requestsSince only sees what add sends.
    const qsizetype before = db.model()->requestCount();
    QString account;
    QVERIFY_STORE(store.add(newCollectorInput(u"王小明"_s), &account, &error) == CollectorStore::AddOutcome::Added,
                  error);

    // The probe for a free account keeps the key range locked until the
    // insert is done, or two workstations could both find it free.
    QStringList insertHints;
    // Collects the table hints of each insert into 临停收费员 sent during the add; sorting makes their
    // order irrelevant.
    for (const QJsonObject &request : db.model()->requestsSince(before)) {
        if (!request.value(u"sql"_s).toString().contains(u"Insert Into 临停收费员"_s, Qt::CaseInsensitive))
            continue;
        QStringList hints = WireModel::hints(request, u"临停收费员"_s);
        hints.sort();
        insertHints << hints.join(u',');
    }
    // Exactly one insert, carrying both hints.
    QCOMPARE(insertHints, QStringList{u"HOLDLOCK,UPDLOCK"_s});
}

// Each row gives an action and the most requests it may send. An add may send three.
void TestSqlServer::roundTripsPerAction_data()
{
    QTest::addColumn<StoreAction>("action");
    QTest::addColumn<int>("goal");
    QTest::newRow("special right") << StoreAction::SpecialRight << 1;
    QTest::newRow("choose an office") << StoreAction::Office << 1;
    QTest::newRow("choose it again") << StoreAction::OfficeAgain << 1;
    QTest::newRow("terminate") << StoreAction::Terminate << 1;
    QTest::newRow("reset password") << StoreAction::Reset << 1;
    QTest::newRow("edit") << StoreAction::Edit << 1;
    QTest::newRow("add") << StoreAction::Add << 3;
}

void TestSqlServer::roundTripsPerAction()
{
    QFETCH(StoreAction, action);
    QFETCH(int, goal);
    const EngineDatabase db(Engine::WireModel, officeFixture);
    QVERIFY2(db.problem().isEmpty(), qPrintable(db.problem()));
    DbError error;
    QVERIFY_STORE(db.openShared(&error), error);
    CollectorStore store(Database::shared());
    QList<Collector> rows;
    // For OfficeAgain the office is loaded once before counting, so the count covers only the
    // repeated load.
    if (action == StoreAction::OfficeAgain)
        QVERIFY_STORE(CollectorQueries(store.database()).loadCollectors(u"010201"_s, true, &rows, &error)
                          == ReadOutcome::Complete,
                      error);
    // Read before the counter starts, so these requests are not counted against the action.
    const Collector row = collectorWithAccount(store.database(), u"010201"_s, u"0427"_s);

    const qsizetype before = db.model()->requestCount();
    bool done = false;
    switch (action) {
    case StoreAction::SpecialRight: {
        bool all = false;
        done = CollectorQueries(store.database()).checkSpecialRight(u"0102"_s, u"0305"_s, &all, &error)
               == ReadOutcome::Complete;
        break;
    }
    case StoreAction::Office:
    case StoreAction::OfficeAgain:
        done = CollectorQueries(store.database()).loadCollectors(u"010201"_s, true, &rows, &error)
               == ReadOutcome::Complete;
        break;
    case StoreAction::Terminate:
        done = store.terminate(row, u"王经理"_s, QDateTime::currentDateTime(), &error) == WriteOutcome::Written;
        break;
    case StoreAction::Reset: {
        QString stored;
        done = store.resetPassword(row, u"new"_s, &stored, &error) == WriteOutcome::Written;
        break;
    }
    case StoreAction::Edit:
        done = store.edit(row, newCollectorInput(u"王小明"_s), &error) == WriteOutcome::Written;
        break;
    case StoreAction::Add: {
        QString account;
        done = store.add(newCollectorInput(u"王小明"_s), &account, &error) == CollectorStore::AddOutcome::Added;
        break;
    }
    default:
        QFAIL("no such action");
    }
    QVERIFY_STORE(done, error);
    const QList<QJsonObject> sent = db.model()->requestsSince(before);
    QStringList kinds;
    // Kind and procedure of each request, printed when the count goes over the goal.
    for (const QJsonObject &request : sent)
        kinds << request.value(u"kind"_s).toString() + u' ' + request.value(u"proc"_s).toString();
    // An upper bound: sending fewer requests than the goal also passes.
    QVERIFY2(sent.size() <= goal, qPrintable(kinds.join(u", "_s)));
}

void TestSqlServer::serverSpeaksTheLoginsLanguage()
{
    // The model is started with this login language.
    const EngineDatabase db(Engine::WireModel, officeFixture, {u"--login-language"_s, u"简体中文"_s});
    QVERIFY2(db.problem().isEmpty(), qPrintable(db.problem()));
    DbError error;
    QVERIFY_STORE(db.openShared(&error), error);
    QString language;
    QCOMPARE(Database::shared().read(
                 u"SELECT @@LANGUAGE"_s, {},
                 [&](const SqlRow &row) {
                     language = row.text(0);
                     return true;
                 },
                 &error),
             ReadOutcome::Complete);
    // The non-ASCII language name comes back unchanged through the driver.
    QCOMPARE(language, u"简体中文"_s);
}

QTEST_GUILESS_MAIN(TestSqlServer)
#include "tst_sqlserver.moc"
