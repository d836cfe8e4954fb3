// The SQL Server client stack on servers as production has them, each
// condition set up on the TDS wire model (a model of the wire, not SQL
// Server): logins whose values hold the characters connection strings use,
// sessions that start with NOCOUNT ON, statements that never get an answer,
// answers lost after the write ran, a server that restarts, and texts that
// differ only in case under a case-insensitive collation.
#include "CollectorRows.h"
#include "EngineDatabase.h"
#include "TestDatabase.h"
#include "WireModel.h"
#include "collectors/CollectorQueries.h"
#include "collectors/CollectorStore.h"
#include "db/ConnectionString.h"
#include "db/Database.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Rows the tests count on: office 010201 has two collectors, 0427 still active with password pw1,
// and 0815 terminated with no password. A successful add therefore brings the table to 3 rows. A
// read of 010201 that includes terminated collectors returns 2.
const QString fixture = uR"(
INSERT INTO 设置管理处 (GYD_DH, Gyd_name, 对应部门代号) VALUES ('010201', '东区一处', '0102');
INSERT INTO 临停收费员 (管理处, 登录账号, 姓名, 身份证, 性别, 登录口令) VALUES ('010201', '0427', '张三', NULL, 'M', 'pw1');
INSERT INTO 临停收费员 (管理处, 登录账号, 姓名, 身份证, 性别, 登录口令, 终止日期, 终止人)
    VALUES ('010201', '0815', '李四', NULL, 'F', NULL, '2024-03-01T09:00:00', '王强');
)"_s;

// A statement's time-out for these tests, in seconds: short, so a stall ends soon.
constexpr int timeout = 2;

// The write a row of a table names, and how it is set up.
enum class Write { Add, Edit, Terminate, Restore, Reset };

// Flattens the store's two outcome enums into one shape. Both flags come from a single outcome, so
// they are never true together. Both false means the write failed or was refused, and `error` then
// says why.
struct WriteResult
{
    bool written = false; // Written, or Added
    // Set when the store cannot tell whether the row was stored.
    // lostAnswerThatCannotBeReadBackSaysSo expects this together with the "可能已保存" message.
    bool uncertain = false;
    DbError error;
};

// Runs one write on collector 0427 (active) or 0815 (terminated), with the
// values of `seen` as the form read them.
WriteResult runWrite(Write write, const Collector &seen, const QString &account = {})
{
    // Works on the shared connection, so each test opens Database::shared() before calling this.
    // cleanup() closes it again after each test.
    CollectorStore store(Database::shared());
    WriteResult result;
    // Each case below either assigns this or returns early, so Failed only stands if a value
    // outside the enum reaches the switch.
    WriteOutcome outcome = WriteOutcome::Failed;
    switch (write) {
    // add() answers with its own AddOutcome, so this branch maps and returns on its own. The
    // account it drew into `drawn` is dropped.
    case Write::Add: {
        QString drawn;
        const CollectorStore::AddOutcome added = store.add(newCollectorInput(u"新人"_s, true), &drawn, &result.error);
        result.written = added == CollectorStore::AddOutcome::Added;
        result.uncertain = added == CollectorStore::AddOutcome::Uncertain;
        Q_UNUSED(account);
        return result;
    }
    case Write::Edit: {
        CollectorInput in = newCollectorInput(u"张三丰"_s, true);
        // Keeps the password the form read, so the name change to 张三丰 is what
        // effectQuery(Write::Edit) counts.
        in.password = seen.password;
        outcome = store.edit(seen, in, &result.error);
        break;
    }
    case Write::Terminate:
        outcome = store.terminate(seen, u"管理员"_s, QDateTime::currentDateTime(), &result.error);
        break;
    case Write::Restore:
        outcome = store.restore(seen, &result.error);
        break;
    case Write::Reset:
        outcome = store.resetPassword(seen, u"new1"_s, nullptr, &result.error);
        break;
    }
    // NotWritten and Failed both end here as written == false and uncertain == false; only `error`
    // tells them apart.
    result.written = outcome == WriteOutcome::Written;
    result.uncertain = outcome == WriteOutcome::Uncertain;
    return result;
}

// The account each write acts on.
QString accountOf(Write write)
{
    // Restore needs a terminated collector, so only it uses 0815; every other write acts on the
    // active 0427. Add draws its own account.
    return write == Write::Restore ? u"0815"_s : u"0427"_s;
}

// The statement text each write starts with on the wire.
QString statementOf(Write write)
{
    // These are anchored patterns handed to the wire model's --stall and --drop-after-run options.
    // The casing must match the text the store sends. Terminate and Restore differ only in whether
    // 终止日期 is set to a parameter or to Null.
    switch (write) {
    case Write::Add:
        return u"^Insert Into 临停收费员"_s;
    case Write::Edit:
        return u"^Update 临停收费员 Set 姓名"_s;
    case Write::Terminate:
        return u"^Update 临停收费员 Set 终止日期 = @"_s;
    case Write::Restore:
        return u"^Update 临停收费员 Set 终止日期 = Null"_s;
    case Write::Reset:
        return u"^Update 临停收费员 Set 登录口令"_s;
    }
    return {};
}

// What the write leaves in the file when it happened.
QString effectQuery(Write write)
{
    // Each count is 0 on the fixture and 1 once the write took effect. For example, 0427 has no
    // 终止日期 before a terminate. No row holds 'new1' before a reset, since the only passwords are
    // pw1 and NULL.
    switch (write) {
    case Write::Add:
        return u"SELECT count(*) FROM 临停收费员 WHERE 姓名 = '新人'"_s;
    case Write::Edit:
        return u"SELECT count(*) FROM 临停收费员 WHERE 姓名 = '张三丰'"_s;
    case Write::Terminate:
        return u"SELECT count(*) FROM 临停收费员 WHERE 登录账号 = '0427' AND 终止日期 IS NOT NULL"_s;
    case Write::Restore:
        return u"SELECT count(*) FROM 临停收费员 WHERE 登录账号 = '0815' AND 终止日期 IS NULL"_s;
    case Write::Reset:
        return u"SELECT count(*) FROM 临停收费员 WHERE 登录口令 = 'new1'"_s;
    }
    return {};
}

// Adds one data row per write, named add, edit, terminate, restore and reset plus `suffix`. The
// caller must declare the "write" column first.
void addWriteRows(const char *suffix = "")
{
    const std::pair<const char *, Write> writes[] = {{"add", Write::Add},
                                                     {"edit", Write::Edit},
                                                     {"terminate", Write::Terminate},
                                                     {"restore", Write::Restore},
                                                     {"reset", Write::Reset}};
    for (const auto &[name, write] : writes)
        QTest::addRow("%s%s", name, suffix) << write;
}

} // namespace

class TestServerConditions : public QObject
{
    Q_OBJECT

public:
    Q_ENUM(Write)

private slots:
    void initTestCase();
    void cleanup();

    void credentialsReachTheServerAsTyped_data();
    void credentialsReachTheServerAsTyped();
    void valueFreeTdsCannotTakeIsRefusedBeforeLogin();
    void countsAreKnownWhereSessionsStartWithNocount_data();
    void countsAreKnownWhereSessionsStartWithNocount();
    void stalledStatementIsCancelledInTime_data();
    void stalledStatementIsCancelledInTime();
    void writeWhoseAnswerWasLostIsSettled_data();
    void writeWhoseAnswerWasLostIsSettled();
    void lostAnswerThatCannotBeReadBackSaysSo();
    void serverComesBackAfterFailedReopens();
    void caseOnlyChangeIsNotOverwritten_data();
    void caseOnlyChangeIsNotOverwritten();
    void addDrawsAgainWhileAccountsAreFree_data();
    void addDrawsAgainWhileAccountsAreFree();
    void duplicateKeyOnAddDrawsAgain();
    void eachWrittenColumnHoldsWhatItsCodePageHolds();
    void textsAreDeclaredOneWayWhateverTheirLength();
};

void TestServerConditions::initTestCase()
{
    // Set once for the whole run, before any test opens a connection, so every login below sees
    // the same value.
    qputenv("PARQUELL_LOGIN_TIMEOUT", "10");
}

void TestServerConditions::cleanup()
{
    // Closing after each test means the next test's open starts a fresh session against its own
    // model. Each model ends with its test's EngineDatabase.
    Database::shared().close();
}

// ---- credentials ----------------------------------------------------------

void TestServerConditions::credentialsReachTheServerAsTyped_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("database");
    // Each row puts characters that connection strings treat specially into one value: ';',
    // braces, doubled braces, '=', quotes, surrounding blanks, non-ASCII text, and a database
    // named like a .DSN file.
    QTest::newRow("plain") << u"parquell"_s << u"wire"_s << u"parquell"_s;
    QTest::newRow("brace and semicolon") << u"parquell"_s << u"p;}x"_s << u"parquell"_s;
    QTest::newRow("doubled braces") << u"parquell"_s << u"a}}b{c"_s << u"parquell"_s;
    QTest::newRow("ends in a brace") << u"parquell"_s << u"end}"_s << u"parquell"_s;
    QTest::newRow("in braces") << u"parquell"_s << u"{all}"_s << u"parquell"_s;
    QTest::newRow("semicolon and hash") << u"parquell"_s << u"se;cr#et"_s << u"parquell"_s;
    QTest::newRow("equals and quotes") << u"parquell"_s << uR"(a=b'c"d)"_s << u"parquell"_s;
    QTest::newRow("blanks around") << u"parquell"_s << u"  pw  "_s << u"parquell"_s;
    QTest::newRow("chinese") << u"parquell"_s << u"密码;口令}"_s << u"parquell"_s;
    QTest::newRow("names a file dsn") << u"parquell"_s << u"my.dsn"_s << u"sales.DSN"_s;
    QTest::newRow("user with brace") << u"u}ser;1"_s << u"pw"_s << u"parquell"_s;
    QTest::newRow("database with brace") << u"parquell"_s << u"pw"_s << u"db}1;x"_s;
}

void TestServerConditions::credentialsReachTheServerAsTyped()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, database);
    const EngineDatabase db(Engine::WireModel, fixture,
                            {u"--login"_s, user + u':' + password, u"--database"_s, database});
    QVERIFY2(db.problem().isEmpty(), qPrintable(db.problem()));
    // As the settings store gives them: the suite's string from four values.
    const QString connection
        = buildSuiteConnectionString(u"127.0.0.1,%1"_s.arg(db.model()->port()), user, password, database);
    DbError error;
    QVERIFY2(Database::shared().open(connection, &error), qPrintable(error.description));
    // The model records each login as it arrived. Exact equality shows that no quoting or escaping
    // from the connection string leaked into the values.
    const QJsonObject login = db.model()->logins().constLast();
    QCOMPARE(login.value(u"user"_s).toString(), user);
    QCOMPARE(login.value(u"password"_s).toString(), password);
    QCOMPARE(login.value(u"database"_s).toString(), database);
    // A row read back proves the session reached the right database, not just that the login was
    // accepted.
    QCOMPARE(collectorWithAccount(Database::shared(), u"010201"_s, u"0427"_s).name, u"张三"_s);
}

void TestServerConditions::valueFreeTdsCannotTakeIsRefusedBeforeLogin()
{
    const EngineDatabase db(Engine::WireModel, fixture);
    QVERIFY2(db.problem().isEmpty(), qPrintable(db.problem()));
    const QString connection = buildSuiteConnectionString(u"127.0.0.1,%1"_s.arg(db.model()->port()), u"parquell"_s,
                                                          u"a};b"_s, u"parquell"_s);
    DbError error;
    // The refusal must come before any connection: the model records no login at all, and the
    // message names the password field.
    QVERIFY(!Database::shared().open(connection, &error));
    QVERIFY2(error.description.contains(u"密码 (Password)"_s), qPrintable(error.description));
    QVERIFY(db.model()->logins().isEmpty());
}

// ---- NOCOUNT ON by default ---------------------------------------------------

void TestServerConditions::countsAreKnownWhereSessionsStartWithNocount_data()
{
    QTest::addColumn<Write>("write");
    QTest::addColumn<bool>("stale");
    const std::pair<const char *, Write> writes[] = {{"add", Write::Add},
                                                     {"edit", Write::Edit},
                                                     {"terminate", Write::Terminate},
                                                     {"restore", Write::Restore},
                                                     {"reset", Write::Reset}};
    for (const auto &[name, write] : writes) {
        QTest::addRow("%s applies", name) << write << false;
        // A stale row makes no sense for an add, which draws a fresh account instead of acting on
        // a row the form read.
        if (write != Write::Add)
            QTest::addRow("%s already done elsewhere", name) << write << true;
    }
}

void TestServerConditions::countsAreKnownWhereSessionsStartWithNocount()
{
    QFETCH(Write, write);
    QFETCH(bool, stale);
    // With --nocount-default, every session on this model starts with NOCOUNT ON, so row counts
    // are only known if the client turns it off.
    const EngineDatabase db(Engine::WireModel, fixture, {u"--nocount-default"_s});
    QVERIFY2(db.problem().isEmpty(), qPrintable(db.problem()));
    DbError error;
    QVERIFY2(db.openShared(&error), qPrintable(error.description));
    const Collector seen = collectorWithAccount(Database::shared(), u"010201"_s, accountOf(write));
    // The first run uses the same `seen` and succeeds. The second run then acts on a row that no
    // longer matches what was read, and must report that nothing was written.
    if (stale) // another workstation did the same first (or changed the row)
        QVERIFY(runWrite(write, seen).written);
    const WriteResult result = runWrite(write, seen);
    // An error text is allowed only alongside a write that did not happen.
    QVERIFY2(result.error.description.isEmpty() || !result.written, qPrintable(result.error.description));
    QCOMPARE(result.written, !stale);
    // Either way the effect is there exactly once: from the single write, or from the first of the
    // two.
    QCOMPARE(db.file()->scalar(effectQuery(write)).toInt(), 1);
    // The session was set up in the login's first batch, counting rows.
    for (const QJsonObject &request : db.model()->requests()) {
        if (request.value(u"kind"_s).toString() == u"batch"_s) {
            QVERIFY(request.value(u"sql"_s).toString().contains(u"SET NOCOUNT OFF"_s));
            break;
        }
    }
}

// ---- statements without an answer -----------------------------------------

void TestServerConditions::stalledStatementIsCancelledInTime_data()
{
    QTest::addColumn<Write>("write");
    addWriteRows();
}

void TestServerConditions::stalledStatementIsCancelledInTime()
{
    QFETCH(Write, write);
    // The ":1" stalls just one matching statement. That is why the repeat further down is answered
    // by the same model.
    const EngineDatabase db(Engine::WireModel, fixture, {u"--stall"_s, statementOf(write) + u":1"_s});
    QVERIFY2(db.problem().isEmpty(), qPrintable(db.problem()));
    DbError error;
    // A 2-second command timeout, so the stall ends well before the 16000 ms bound checked below.
    QVERIFY2(Database::shared().open(db.connectionString() + u";Command Timeout=%1"_s.arg(timeout), &error),
             qPrintable(error.description));
    const Collector seen = collectorWithAccount(Database::shared(), u"010201"_s, accountOf(write));

    QElapsedTimer waited;
    waited.start();
    const WriteResult stalled = runWrite(write, seen);
    // A bound that proves the wait ends, far from the time-out itself.
    QVERIFY2(waited.elapsed() < 8 * timeout * 1000, qPrintable(QString::number(waited.elapsed())));
    // A timed-out statement is neither written nor uncertain. The file confirms it did not run,
    // and the message quotes the 2 seconds set above.
    QVERIFY(!stalled.written && !stalled.uncertain);
    QVERIFY2(stalled.error.isTimeout(),
             qPrintable(stalled.error.sqlState + u' ' + QString::number(stalled.error.number)));
    QCOMPARE(stalled.error.description, u"数据库在2秒内没有响应，本次操作未完成，请稍后重试。"_s);
    QVERIFY(stalled.error.advice);
    QCOMPARE(db.file()->scalar(effectQuery(write)).toInt(), 0);

    // The same action again goes through on the same program.
    const WriteResult again = runWrite(write, seen);
    // `seen` still matches the row, because the stalled attempt changed nothing.
    QVERIFY2(again.written, qPrintable(again.error.description));
    QCOMPARE(db.file()->scalar(effectQuery(write)).toInt(), 1);
}

// ---- answers lost after the write ------------------------------------------

void TestServerConditions::writeWhoseAnswerWasLostIsSettled_data()
{
    QTest::addColumn<Write>("write");
    addWriteRows();
}

void TestServerConditions::writeWhoseAnswerWasLostIsSettled()
{
    QFETCH(Write, write);
    // The model runs the first matching statement and then drops its answer once. The store has to
    // settle the outcome some other way.
    const EngineDatabase db(Engine::WireModel, fixture, {u"--drop-after-run"_s, statementOf(write) + u":1"_s});
    QVERIFY2(db.problem().isEmpty(), qPrintable(db.problem()));
    DbError error;
    QVERIFY2(db.openShared(&error), qPrintable(error.description));
    const Collector seen = collectorWithAccount(Database::shared(), u"010201"_s, accountOf(write));

    // The write ran; its answer was lost; what the user hears is true.
    const WriteResult result = runWrite(write, seen);
    QVERIFY2(result.written, qPrintable(result.error.description));
    QCOMPARE(db.file()->scalar(effectQuery(write)).toInt(), 1);
    // Three rows means two from the fixture plus one; the lost answer did not lead to a second
    // insert under another account.
    if (write == Write::Add) // stored once, under one account
        QCOMPARE(db.file()->scalar(u"SELECT count(*) FROM 临停收费员"_s).toInt(), 3);
}

void TestServerConditions::lostAnswerThatCannotBeReadBackSaysSo()
{
    // The insert runs and its answer is lost; the read-back is lost too.
    const EngineDatabase db(Engine::WireModel, fixture,
                            {u"--drop-after-run"_s, u"^Insert Into 临停收费员:1"_s, u"--drop-after"_s,
                             u"^Select count\\(\\*\\) From 临停收费员 Where"_s});
    QVERIFY2(db.problem().isEmpty(), qPrintable(db.problem()));
    DbError error;
    QVERIFY2(db.openShared(&error), qPrintable(error.description));
    // An empty Collector is enough, because the add branch of runWrite never reads `seen`.
    const WriteResult result = runWrite(Write::Add, {});
    QVERIFY(!result.written);
    QVERIFY(result.uncertain);
    QCOMPARE(result.error.description, u"可能已保存，请刷新后核对"_s);
    // The row is in fact stored, which is why only "may have been saved" is a true answer.
    QCOMPARE(db.file()->scalar(effectQuery(Write::Add)).toInt(), 1);
}

// ---- a server that goes away and comes back --------------------------------

void TestServerConditions::serverComesBackAfterFailedReopens()
{
    EngineDatabase db(Engine::WireModel, fixture);
    QVERIFY2(db.problem().isEmpty(), qPrintable(db.problem()));
    DbError error;
    QVERIFY2(db.openShared(&error), qPrintable(error.description));
    QCOMPARE(collectorWithAccount(Database::shared(), u"010201"_s, u"0427"_s).name, u"张三"_s);

    // With the model stopped, all three reads must fail. The description check demands that a
    // failed reopen never leaves the connection reported as not open for the next try.
    db.model()->stop();
    CollectorStore store(Database::shared());
    QList<Collector> rows;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Cleared before each attempt, so each description checked belongs to that attempt alone.
        error = DbError();
        QCOMPARE(CollectorQueries(store.database()).loadCollectors(u"010201"_s, true, &rows, &error),
                 ReadOutcome::Failed);
        QVERIFY2(error.description != u"数据库连接未打开"_s, qPrintable(error.description));
    }

    // After the restart the same store reads again. Two rows means both 010201 collectors, the
    // terminated 0815 included, as the `true` argument asks.
    QVERIFY(db.model()->restart());
    error = DbError();
    QCOMPARE(CollectorQueries(store.database()).loadCollectors(u"010201"_s, true, &rows, &error),
             ReadOutcome::Complete);
    QCOMPARE(rows.size(), 2);
}

// ---- exact guards ------------------------------------------------------------

void TestServerConditions::caseOnlyChangeIsNotOverwritten_data()
{
    QTest::addColumn<int>("engineValue");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // One row per engine and column. The second value differs from the first only in letter case.
    addEngineRows(u"name"_s, [](QTestData &row) { row << u"姓名"_s << u"abc"_s << u"ABC"_s; });
    addEngineRows(u"password"_s, [](QTestData &row) { row << u"登录口令"_s << u"pw1"_s << u"PW1"_s; });
}

void TestServerConditions::caseOnlyChangeIsNotOverwritten()
{
    FETCH_ENGINE();
    QFETCH(QString, column);
    QFETCH(QString, before);
    QFETCH(QString, after);
    const EngineDatabase db(engine, fixture);
    QVERIFY2(db.problem().isEmpty(), qPrintable(db.problem()));
    DbError error;
    QVERIFY2(db.openShared(&error), qPrintable(error.description));
    // The editor read the row; then another workstation changed only the case.
    QVERIFY(Database::shared().execute(u"Update 临停收费员 Set "_s + column + u" = ? Where 登录账号 = '0427'"_s,
                                       {before}, &error)
            == 1);
    const Collector seen = collectorWithAccount(Database::shared(), u"010201"_s, u"0427"_s);
    QVERIFY(Database::shared().execute(u"Update 临停收费员 Set "_s + column + u" = ? Where 登录账号 = '0427'"_s,
                                       {after}, &error)
            == 1);

    CollectorStore store(Database::shared());
    CollectorInput in = newCollectorInput(seen.name + u"改"_s, true);
    in.password = seen.password;
    // The guard compares exactly. A case-only difference, which a case-insensitive collation would
    // call equal, still blocks the edit.
    QCOMPARE(store.edit(seen, in, &error), WriteOutcome::NotWritten);
    // Only the password column is checked by a reset, so this second check runs only for that row.
    if (column == u"登录口令"_s)
        QCOMPARE(store.resetPassword(seen, u"new1"_s, nullptr, &error), WriteOutcome::NotWritten);
    const Collector now = collectorWithAccount(Database::shared(), u"010201"_s, u"0427"_s);
    QCOMPARE(column == u"姓名"_s ? now.name : now.password, after);
}

// ---- an add while others take the last accounts -------------------------

void TestServerConditions::addDrawsAgainWhileAccountsAreFree_data()
{
    // Fixture rows 0427 and 0815, plus the generated rows, leave 0011, 2222, 5000, 7777 and 9999
    // free.
    QTest::addColumn<int>("stolen");
    QTest::addColumn<bool>("added");
    // Five accounts are free; other workstations take the first `stolen`
    // ones this add tries, each just before its insert.
    QTest::newRow("four lost races") << 4 << true;
    QTest::newRow("every free account lost") << 5 << false;
}

void TestServerConditions::addDrawsAgainWhileAccountsAreFree()
{
    QFETCH(int, stolen);
    QFETCH(bool, added);
    const TestDatabase db(fixture + uR"(
WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 9999)
INSERT INTO 临停收费员 (管理处, 登录账号, 姓名, 性别)
SELECT '010201', printf('%04d', x), '占用', 'M' FROM n
WHERE x NOT IN (427, 815, 11, 2222, 5000, 7777, 9999);
)"_s);
    QVERIFY(db.openShared());
    CollectorStore store(Database::shared());
    // A fixed seed keeps the order of drawn accounts the same on every run.
    store.setRandomSeed(20261213);
    QStringList tried;
    // Called with each drawn account before its insert. For the first `stolen` tries it takes that
    // account under office 010202, so the store's own insert collides.
    store.setBeforeInsert([&](const QString &account) {
        tried << account;
        if (tried.size() <= stolen)
            db.run(u"INSERT INTO 临停收费员 (管理处, 登录账号, 姓名, 性别) VALUES ('010202', '%1', '别处', 'F')"_s.arg(
                account));
    });
    QString account;
    DbError error;
    const CollectorStore::AddOutcome outcome = store.add(newCollectorInput(u"最后一位"_s, true), &account, &error);
    QCOMPARE(outcome, added ? CollectorStore::AddOutcome::Added : CollectorStore::AddOutcome::AccountsExhausted);
    // Never the same account twice, never more tries than free accounts.
    QCOMPARE(QSet<QString>(tried.begin(), tried.end()).size(), tried.size());
    // Five tries in both rows: four losses and a win, or five losses and then AccountsExhausted.
    QCOMPARE(tried.size(), 5);
    if (added)
        QCOMPARE(account, tried.constLast());
    // Evaluates to 1 only when no account appears twice in the whole table, across both offices.
    QCOMPARE(db.scalar(u"SELECT count(DISTINCT 登录账号) = count(*) FROM 临停收费员"_s).toInt(), 1);
}

void TestServerConditions::duplicateKeyOnAddDrawsAgain()
{
    // The first insert meets a unique key the probe did not see.
    const EngineDatabase db(Engine::WireModel, fixture,
                            {u"--error"_s, u"^Insert Into 临停收费员=2627:Violation of UNIQUE KEY constraint:1"_s});
    QVERIFY2(db.problem().isEmpty(), qPrintable(db.problem()));
    DbError error;
    QVERIFY2(db.openShared(&error), qPrintable(error.description));
    const WriteResult result = runWrite(Write::Add, {});
    QVERIFY2(result.written, qPrintable(result.error.description));
    QCOMPARE(db.file()->scalar(effectQuery(Write::Add)).toInt(), 1);
    qsizetype inserts = 0;
    for (const QJsonObject &request : db.model()->requests())
        inserts += request.value(u"sql"_s).toString().startsWith(u"Insert Into 临停收费员"_s);
    // Two inserts on the wire: the refused one and the redraw that stored the row.
    QCOMPARE(inserts, 2);
}

void TestServerConditions::eachWrittenColumnHoldsWhatItsCodePageHolds()
{
    // The database is Chinese; one written column is not.
    const EngineDatabase db(Engine::WireModel, fixture,
                            {u"--collation"_s, u"临停收费员.登录口令=Latin1_General_CI_AS"_s});
    QVERIFY2(db.problem().isEmpty(), qPrintable(db.problem()));
    DbError error;
    QVERIFY2(db.openShared(&error), qPrintable(error.description));
    CollectorStore store(Database::shared());
    CollectorInput in = newCollectorInput(u"王小明"_s, true);
    // The default input still fits the Latin1 column. '口' is reported because it is the first
    // character of 口令1 outside code page 1252.
    QVERIFY(!store.findUnstorable(in));
    in.password = u"口令1"_s;
    const auto unstorable = store.findUnstorable(in);
    QVERIFY(unstorable);
    QCOMPARE(unstorable->field, CollectorStore::Unstorable::Field::Password);
    QCOMPARE(unstorable->character, u"口"_s);
    QString missing;
    QVERIFY(!store.canStorePassword(u"口令"_s, &missing));
    // ä and ö are in code page 1252, so this password fits the column.
    QVERIFY(store.canStorePassword(u"pässwörd"_s, &missing));
}

void TestServerConditions::textsAreDeclaredOneWayWhateverTheirLength()
{
    const EngineDatabase db(Engine::WireModel, fixture);
    QVERIFY2(db.problem().isEmpty(), qPrintable(db.problem()));
    DbError error;
    QVERIFY2(db.openShared(&error), qPrintable(error.description));
    CollectorStore store(Database::shared());
    QString account;
    CollectorInput shortName = newCollectorInput(u"王"_s, true);
    shortName.idNumber.clear();
    CollectorInput longName = newCollectorInput(u"欧阳娜娜"_s, true);
    longName.idNumber = u"11010519491231002X"_s;
    // Only requests made from here on are counted, so the login and the reads before it are left
    // out.
    const qsizetype before = db.model()->requestCount();
    QCOMPARE(store.add(shortName, &account, &error), CollectorStore::AddOutcome::Added);
    QCOMPARE(store.add(longName, &account, &error), CollectorStore::AddOutcome::Added);
    QStringList declared;
    for (const QJsonObject &request : db.model()->requestsSince(before)) {
        if (request.value(u"sql"_s).toString().startsWith(u"Insert Into 临停收费员"_s))
            declared << request.value(u"declared"_s).toString();
    }
    QCOMPARE(declared.size(), 2);
    // A one-character name with no ID number and a four-character name with an 18-character ID
    // must get identical parameter declarations.
    QCOMPARE(declared.at(0), declared.at(1));
    QVERIFY2(declared.at(0).contains(u"NVARCHAR(4000)"_s, Qt::CaseInsensitive), qPrintable(declared.at(0)));
}

QTEST_GUILESS_MAIN(TestServerConditions)
#include "tst_serverconditions.moc"
