// The batched add of an imported list, on SQLite and on the SQL Server
// client path (the TDS wire model): every row gets its own fresh account,
// few round trips, a race lost to another workstation draws again, and a
// failure partway says which rows were added.
#include "collectors/CollectorStore.h"
#include "db/AccountNumbers.h"
#include "db/Database.h"

#include "TestDatabase.h"
#include "WireModel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Every account but the first `free` taken, at another office.
QString accountsTakenBut(int free)
{
    return uR"(
WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 9999)
INSERT INTO 临停收费员 (管理处, 登录账号, 姓名) SELECT '9', printf('%04d', x), '占用' FROM n WHERE x > %1;
)"_s.arg(free);
}

// An insert of the name 坏人 fails, as a trigger or a constraint would.
const QString refusesBadName = uR"(
CREATE TRIGGER refuse_bad_name BEFORE INSERT ON 临停收费员 WHEN NEW.姓名 = '坏人'
BEGIN SELECT RAISE(ABORT, 'refused'); END;
)"_s;

struct Engine
{
    std::unique_ptr<TestDatabase> file;
    std::unique_ptr<WireModel> model;
    QString problem;

    Engine(bool wire, const QString &fixture, const QStringList &modelOptions = {})
    {
        file = std::make_unique<TestDatabase>(fixture,
                                              wire ? TestDatabase::Texts::BlanksIgnored : TestDatabase::Texts::Exact);
        if (wire) {
            model = std::make_unique<WireModel>(file->path(), modelOptions);
            if (!model->isListening())
                problem = model->problem();
        }
    }
    QString connectionString() const { return model ? model->connectionString() : file->connectionString(); }
    bool open() const
    {
        DbError error;
        return Database::shared().open(connectionString(), &error);
    }
    qsizetype roundTrips() const { return model ? model->requestCount() : 0; }
};

QList<NewCollector> someCollectors(int count, const QString &prefix = u"员"_s)
{
    QList<NewCollector> rows;
    for (int i = 0; i < count; ++i)
        rows.append({prefix + QString::number(i), QString(), i % 3 == 0 ? QString() : u"F"_s, QString()});
    return rows;
}

int parameterCount(const QJsonObject &request)
{
    return int(request.value(u"params"_s).toArray().size());
}

} // namespace

class TestImportStore : public QObject
{
    Q_OBJECT

private slots:
    void addsEveryRow_data();
    void addsEveryRow();
    void failurePartway_data();
    void failurePartway();
    void lostRaceDrawsAgain();
    void lostAnswerIsSettled_data();
    void lostAnswerIsSettled();
    void tooFewFreeAccounts_data();
    void tooFewFreeAccounts();
    void twoWorkstationsAtOnce_data();
    void twoWorkstationsAtOnce();
};

void TestImportStore::addsEveryRow_data()
{
    QTest::addColumn<bool>("wire");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("roundTrips"); // on the wire: one read, one insert per 250 rows

    for (const bool wire : {false, true}) {
        const char *engine = wire ? "wire model" : "sqlite";
        QTest::addRow("%s: 200 rows", engine) << wire << 200 << 2;
        QTest::addRow("%s: 600 rows", engine) << wire << 600 << 4;
        QTest::addRow("%s: 1 row", engine) << wire << 1 << 2;
    }
}

void TestImportStore::addsEveryRow()
{
    QFETCH(bool, wire);
    QFETCH(int, count);
    QFETCH(int, roundTrips);

    // Accounts 0001-0005 are taken already, one with trailing blanks.
    const Engine engine(wire, uR"(
INSERT INTO 临停收费员 (管理处, 登录账号, 姓名) VALUES ('9', '0001', '甲'), ('9', '0002', '乙'), ('9', '0003', '丙'),
    ('9', '0004', '丁'), ('9', '0005  ', '戊');
)"_s);
    if (!engine.problem.isEmpty())
        QSKIP(qPrintable(u"the wire model did not start: "_s + engine.problem));
    QVERIFY(engine.open());

    QList<NewCollector> rows = someCollectors(count);
    rows[0] = {u" 张三 "_s, u" 110105199003071239 "_s, u"M"_s, u" pw "_s};
    CollectorStore store(Database::shared());
    store.setRandomSeed(20);
    const qsizetype before = engine.roundTrips();
    const BatchAddResult result = store.addMany(u"0101"_s, rows);
    QCOMPARE(result.outcome, BatchAddResult::Outcome::Added);
    QCOMPARE(result.addedCount(), count);
    if (wire) {
        const QList<QJsonObject> requests = engine.model->requestsSince(before);
        QCOMPARE(requests.size(), roundTrips);
        for (const QJsonObject &request : requests)
            QVERIFY2(parameterCount(request) <= 2100, qPrintable(QString::number(parameterCount(request))));
        // Every insert guards its accounts with the key-range locks.
        QVERIFY(requests.last().value(u"sql"_s).toString().contains(u"WITH (UPDLOCK, HOLDLOCK)"_s));
    }

    QSet<QString> accounts;
    for (const QString &account : result.accounts) {
        QCOMPARE(account.size(), 4);
        QVERIFY(account.toInt() >= 6 && account.toInt() <= AccountNumbers::last);
        accounts.insert(account);
    }
    QCOMPARE(accounts.size(), count);
    const TestDatabase &db = *engine.file;
    QCOMPARE(db.scalar(u"SELECT count(*) FROM 临停收费员 WHERE 管理处 = '0101'"_s).toInt(), count);
    QCOMPARE(db.scalar(u"SELECT count(DISTINCT RTRIM(登录账号)) FROM 临停收费员"_s).toInt(), count + 5);
    // Stored as the editor stores them: the name as typed, the rest trimmed,
    // a blank sex as NULL.
    QCOMPARE(db.rows(u"SELECT 姓名, 身份证, 性别, 登录口令 FROM 临停收费员 WHERE 登录账号 = '%1'"_s.arg(
                 result.accounts.at(0))),
             QStringList{u" 张三 |110105199003071239|M|pw"_s});
    if (count > 3)
        QCOMPARE(db.rows(u"SELECT 性别, 身份证 FROM 临停收费员 WHERE 登录账号 = '%1'"_s.arg(result.accounts.at(3))),
                 QStringList{u"<null>|<null>"_s});
}

void TestImportStore::failurePartway_data()
{
    QTest::addColumn<bool>("wire");
    QTest::addColumn<int>("added"); // rows of the inserts before the failing one

    // SQLite: one transaction, nothing stays. SQL Server: the first insert
    // of 250 rows stays, and the result lists them.
    QTest::newRow("sqlite") << false << 0;
    QTest::newRow("wire model") << true << CollectorStore::rowsPerInsert;
}

void TestImportStore::failurePartway()
{
    QFETCH(bool, wire);
    QFETCH(int, added);

    const Engine engine(wire, refusesBadName);
    if (!engine.problem.isEmpty())
        QSKIP(qPrintable(u"the wire model did not start: "_s + engine.problem));
    QVERIFY(engine.open());
    QList<NewCollector> rows = someCollectors(600);
    rows[400].name = u"坏人"_s;
    CollectorStore store(Database::shared());
    const BatchAddResult result = store.addMany(u"0101"_s, rows);
    QCOMPARE(result.outcome, BatchAddResult::Outcome::Failed);
    QVERIFY(result.error.isSet);
    QCOMPARE(result.addedCount(), added);
    for (int i = 0; i < rows.size(); ++i) {
        const bool expected = i < added;
        QCOMPARE(result.rows.at(i) == BatchAddResult::Row::Added, expected);
        QCOMPARE(result.accounts.at(i).isEmpty(), !expected);
    }
    const TestDatabase &db = *engine.file;
    QCOMPARE(db.scalar(u"SELECT count(*) FROM 临停收费员"_s).toInt(), added);
    if (added > 0) {
        QCOMPARE(db.scalar(u"SELECT 姓名 FROM 临停收费员 WHERE 登录账号 = '%1'"_s.arg(result.accounts.at(added - 1)))
                     .toString(),
                 rows.at(added - 1).name);
    }
}

// Another workstation takes one of the drawn accounts between the read and
// the insert: the insert writes none of its rows, and they draw again.
void TestImportStore::lostRaceDrawsAgain()
{
    const Engine engine(true, QString());
    if (!engine.problem.isEmpty())
        QSKIP(qPrintable(u"the wire model did not start: "_s + engine.problem));
    QVERIFY(engine.open());
    CollectorStore store(Database::shared());
    store.setRandomSeed(7);
    QString stolen;
    store.setBeforeBatchInsert([&](const QStringList &accounts) {
        if (!stolen.isEmpty())
            return;
        stolen = accounts.at(1);
        engine.file->run(u"INSERT INTO 临停收费员 (管理处, 登录账号, 姓名) VALUES ('9', '%1', '别人')"_s.arg(stolen));
    });
    const qsizetype before = engine.roundTrips();
    const BatchAddResult result = store.addMany(u"0101"_s, someCollectors(200));
    QCOMPARE(result.outcome, BatchAddResult::Outcome::Added);
    QCOMPARE(result.addedCount(), 200);
    QVERIFY(!result.accounts.contains(stolen));
    QCOMPARE(engine.roundTrips() - before, 4); // read, lost insert, read again, insert
    QCOMPARE(engine.file->scalar(u"SELECT count(*) FROM 临停收费员"_s).toInt(), 201);
    QCOMPARE(engine.file->scalar(u"SELECT count(DISTINCT 登录账号) FROM 临停收费员"_s).toInt(), 201);
}

void TestImportStore::lostAnswerIsSettled_data()
{
    QTest::addColumn<QStringList>("conditions");
    QTest::addColumn<bool>("readBackLost");

    QTest::newRow("the insert's answer lost")
        << QStringList{u"--drop-after-run"_s, u"^Insert Into 临停收费员:1"_s} << false;
    QTest::newRow("the read-back lost too")
        << QStringList{u"--drop-after-run"_s, u"^Insert Into 临停收费员:1"_s, u"--drop-after"_s,
                       u"^Select 登录账号, 姓名 From 临停收费员 Where 管理处"_s}
        << true;
}

// The insert ran and committed, and its answer never came back: after the
// link is back, the table tells whether the rows are there, and nothing is
// inserted twice. When that read fails too, the rows are "maybe".
void TestImportStore::lostAnswerIsSettled()
{
    QFETCH(QStringList, conditions);
    QFETCH(bool, readBackLost);

    const Engine engine(true, QString(), conditions);
    if (!engine.problem.isEmpty())
        QSKIP(qPrintable(u"the wire model did not start: "_s + engine.problem));
    QVERIFY(engine.open());
    CollectorStore store(Database::shared());
    const BatchAddResult result = store.addMany(u"0101"_s, someCollectors(30));
    QCOMPARE(engine.file->scalar(u"SELECT count(*) FROM 临停收费员"_s).toInt(), 30);
    if (readBackLost) {
        QCOMPARE(result.outcome, BatchAddResult::Outcome::Failed);
        QCOMPARE(result.rows, QList<BatchAddResult::Row>(30, BatchAddResult::Row::Uncertain));
        return;
    }
    QCOMPARE(result.outcome, BatchAddResult::Outcome::Added);
    QCOMPARE(result.addedCount(), 30);
    for (const QString &account : result.accounts)
        QCOMPARE(engine.file->scalar(u"SELECT count(*) FROM 临停收费员 WHERE 登录账号 = '%1'"_s.arg(account)).toInt(),
                 1);
}

void TestImportStore::tooFewFreeAccounts_data()
{
    QTest::addColumn<bool>("wire");
    QTest::newRow("sqlite") << false;
    QTest::newRow("wire model") << true;
}

void TestImportStore::tooFewFreeAccounts()
{
    QFETCH(bool, wire);
    const Engine engine(wire, accountsTakenBut(5));
    if (!engine.problem.isEmpty())
        QSKIP(qPrintable(u"the wire model did not start: "_s + engine.problem));
    QVERIFY(engine.open());
    CollectorStore store(Database::shared());
    const BatchAddResult result = store.addMany(u"0101"_s, someCollectors(6));
    QCOMPARE(result.outcome, BatchAddResult::Outcome::AccountsExhausted);
    QCOMPARE(result.freeAccounts, 5);
    QCOMPARE(result.addedCount(), 0);
    QCOMPARE(engine.file->scalar(u"SELECT count(*) FROM 临停收费员"_s).toInt(), 9994);

    // Exactly as many as are free: every one of them is used.
    const BatchAddResult fits = store.addMany(u"0101"_s, someCollectors(5));
    QCOMPARE(fits.outcome, BatchAddResult::Outcome::Added);
    QStringList accounts = fits.accounts;
    accounts.sort();
    QCOMPARE(accounts, (QStringList{u"0001"_s, u"0002"_s, u"0003"_s, u"0004"_s, u"0005"_s}));
}

void TestImportStore::twoWorkstationsAtOnce_data()
{
    QTest::addColumn<bool>("wire");
    QTest::newRow("sqlite") << false;
    QTest::newRow("wire model") << true;
}

// Two processes import into the same nearly full account space at once:
// every row is added, and no account is given twice.
void TestImportStore::twoWorkstationsAtOnce()
{
    QFETCH(bool, wire);
    const Engine engine(wire, accountsTakenBut(450));
    if (!engine.problem.isEmpty())
        QSKIP(qPrintable(u"the wire model did not start: "_s + engine.problem));

    const QString rounds = u"8"_s, rowsPerRound = u"25"_s; // 2 × 200 of the 450 free accounts
    QProcess first, second;
    first.start(QStringLiteral(PARQUELL_IMPORT_COLLECTORS),
                {engine.connectionString(), u"0101"_s, rounds, rowsPerRound});
    second.start(QStringLiteral(PARQUELL_IMPORT_COLLECTORS),
                 {engine.connectionString(), u"0102"_s, rounds, rowsPerRound});
    QVERIFY(first.waitForFinished(240000));
    QVERIFY(second.waitForFinished(240000));
    QVERIFY2(first.exitCode() == 0, first.readAllStandardError().constData());
    QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());

    const TestDatabase &db = *engine.file;
    QCOMPARE(db.scalar(u"SELECT count(*) FROM 临停收费员 WHERE 管理处 IN ('0101', '0102')"_s).toInt(), 400);
    QCOMPARE(db.scalar(u"SELECT count(*) FROM 临停收费员 WHERE 管理处 = '0101'"_s).toInt(), 200);
    QCOMPARE(db.scalar(u"SELECT count(DISTINCT 登录账号) FROM 临停收费员"_s).toInt(),
             db.scalar(u"SELECT count(*) FROM 临停收费员"_s).toInt());
}

QTEST_GUILESS_MAIN(TestImportStore)
#include "tst_importstore.moc"
