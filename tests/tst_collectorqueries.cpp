/*
 * Tests CollectorQueries against the roster fixture: searching by account prefix, name or identity
 * number, with the department filter, result ordering, row limit and LIKE escaping, then the
 * lookup of an active collector who already holds an identity number, and loading an office's
 * roster. It also checks the free helpers that phrase the duplicate-number question, format
 * termination text and parse stored moments. Each test builds its own TestDatabase and opens it as
 * the shared connection. Several tests read Database::shared().statementCount() before and after a
 * call to prove a query runs exactly one statement, and none for blank input.
 */
#include "RosterFixture.h"
#include "TestDatabase.h"
#include "collectors/CollectorQueries.h"
#include "collectors/CollectorStore.h"
#include "db/Database.h"

#include <QTest>

using namespace Qt::StringLiterals;

using IdList = QList<qint64>;

namespace {

// Keeps hit order, so comparing against an IdList checks both which rows matched and how they were
// ordered.
IdList idsOf(const QList<CollectorHit> &hits)
{
    IdList out;
    for (const CollectorHit &hit : hits)
        out << hit.collector.id;
    return out;
}

// `count` active collectors named 批量N at office 010201, accounts B0001...
QString bulkCollectors(int count)
{
    // The recursive CTE yields i = 1..count, and printf('B%04d') zero-pads, so i = 7 gives B0007.
    // Text order of these accounts therefore matches i up to 9999 rows.
    return u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)\n"
           u"INSERT INTO 临停收费员 (管理处, 登录账号, 姓名, 性别) SELECT '010201', printf('B%04d', i), '批量' || i, "
           u"'M'"
           u" FROM n;"_s.arg(count);
}

} // namespace

class TestCollectorQueries : public QObject
{
    Q_OBJECT

private slots:
    void search_data();
    void search();
    void searchFieldsAndStatus();
    void searchStopsAtLimit_data();
    void searchStopsAtLimit();
    void hostileTextIsOnlyAValue();
    void escapeLike_data();
    void escapeLike();

    void activeCollectorHit_data();
    void activeCollectorHit();
    void blankIdNumberRunsNoStatement();
    void duplicateQuestion();

    void terminationTextReads_data();
    void terminationTextReads();
    void momentsFromEitherEngine_data();
    void momentsFromEitherEngine();

    void rosterCarriesTheTermination_data();
    void rosterCarriesTheTermination();
    void failedSearchReportsError();
};

// ---- search --------------------------------------------------------------

void TestCollectorQueries::search_data()
{
    // text is the typed search, ownDept is the department every hit must carry when allDepartments
    // is false, and expected lists the hit IDs in result order.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("allDepartments");
    QTest::addColumn<QString>("ownDept");
    QTest::addColumn<IdList>("expected");

    // Order: active first; departments by code length then code ('10' and
    // '99' before '0102' and '0110'); offices likewise; then account.
    QTest::newRow("account start or identity number, every department")
        << u"042"_s << true << QString() << IdList{9, 4, 1, 5, 6, 3};
    QTest::newRow("account start, own department only") << u"042"_s << false << u"0102"_s << IdList{4, 1, 3};
    // Account 0427 contains 27 but does not start with it, so the account match is a prefix match
    // only.
    QTest::newRow("account must start with the text") << u"27"_s << true << QString() << IdList{};
    QTest::newRow("name contains, every department") << u"陈"_s << true << QString() << IdList{8, 4, 1, 5};
    QTest::newRow("name contains, other department") << u"陈"_s << false << u"0110"_s << IdList{5};
    QTest::newRow("name contains, department without matches") << u"陈"_s << false << u"10"_s << IdList{};
    QTest::newRow("identity number contains") << u"19491231"_s << true << QString() << IdList{1, 5};
    // Stored numbers end in upper-case X, so the match must ignore the case of that letter.
    QTest::newRow("identity number letter in either case") << u"002x"_s << true << QString() << IdList{1};
    QTest::newRow("blanks around the text") << u"  刘洋 "_s << true << QString() << IdList{2};
    // These four cases show that _, %, [ and ! match only themselves; for example ID 6, named
    // 50%折扣, is found by %.
    QTest::newRow("underscore is no wildcard") << u"_"_s << true << QString() << IdList{9};
    QTest::newRow("percent is no wildcard") << u"%"_s << true << QString() << IdList{12, 6};
    QTest::newRow("bracket is no character set") << u"[1]"_s << true << QString() << IdList{10};
    QTest::newRow("escape character itself") << u"a!b"_s << true << QString() << IdList{11};
    // ID 7's office 555555 has no office row, and search drops such collectors even though
    // findActiveWithIdNumber still finds them.
    QTest::newRow("office without row is never found") << u"陈孤"_s << true << QString() << IdList{};
    // 043 is also the start of ID 7's account 0430, which is skipped for its missing office. ID 8,
    // whose department 99 has no row, is kept.
    QTest::newRow("office without row skipped, department without row kept")
        << u"043"_s << true << QString() << IdList{8};
    // Only terminated collectors hold this number, so the department order alone puts 13 before 3.
    QTest::newRow("terminated only, by department") << u"320102198001010011"_s << true << QString() << IdList{13, 3};
    QTest::newRow("department without row") << u"0431"_s << true << QString() << IdList{8};
    QTest::newRow("no department right, no rows") << u"0427"_s << false << u"0110"_s << IdList{};
}

// hits and more are pre-filled so the test proves search replaces the list and resets the flag,
// not appends to them.
void TestCollectorQueries::search()
{
    QFETCH(QString, text);
    QFETCH(bool, allDepartments);
    QFETCH(QString, ownDept);
    QFETCH(IdList, expected);

    TestDatabase db(rosterFixture());
    QVERIFY(db.openShared());
    CollectorQueries queries(Database::shared());

    QList<CollectorHit> hits{CollectorHit{}};
    bool more = true;
    DbError error;
    const qint64 before = Database::shared().statementCount();
    QCOMPARE(queries.search(text, allDepartments, ownDept, CollectorQueries::shownResults, &hits, &more, &error),
             ReadOutcome::Complete);
    // Exactly one statement per search, whatever the filters.
    QCOMPARE(Database::shared().statementCount() - before, 1);
    QCOMPARE(idsOf(hits), expected);
    QVERIFY(!more);
    for (const CollectorHit &hit : std::as_const(hits)) {
        if (!allDepartments)
            QCOMPARE(hit.deptCode, ownDept);
    }
}

// One terminated hit, account 0420, checked field by field, including the department and office
// names taken from their tables and the status text that carries the termination date.
void TestCollectorQueries::searchFieldsAndStatus()
{
    TestDatabase db(rosterFixture());
    QVERIFY(db.openShared());
    CollectorQueries queries(Database::shared());

    QList<CollectorHit> hits;
    bool more = false;
    DbError error;
    QCOMPARE(queries.search(u"0420"_s, true, QString(), 200, &hits, &more, &error), ReadOutcome::Complete);
    QCOMPARE(hits.size(), 1);
    const CollectorHit terminated = hits.first();
    QCOMPARE(terminated.deptCode, u"0102"_s);
    QCOMPARE(terminated.deptName, u"物业一部"_s);
    QCOMPARE(terminated.collector.office, u"010201"_s);
    QCOMPARE(terminated.officeName, u"一管理处"_s);
    QCOMPARE(terminated.collector.account, u"0420"_s);
    QCOMPARE(terminated.collector.name, u"赵敏"_s);
    QCOMPARE(terminated.collector.idNumber, u"320102198001010011"_s);
    QCOMPARE(terminated.collector.sexText(), u"女"_s);
    QVERIFY(terminated.collector.terminated);
    QCOMPARE(terminated.collector.terminatedAt, QDateTime(QDate(2025, 5, 6), QTime(9, 30)));
    QCOMPARE(terminated.collector.terminatedBy, u"张伟"_s);
    QCOMPARE(terminated.statusText(), u"已终止 2025-05-06"_s);

    // A department without a row still names its code; sex NULL is empty.
    QCOMPARE(queries.search(u"陈"_s, true, QString(), 200, &hits, &more, &error), ReadOutcome::Complete);
    // The same hits list is reused and the second search replaces the first result. Department 99
    // has no row, so deptName is empty while deptCode keeps the code.
    QCOMPARE(hits.first().collector.id, 8);
    QCOMPARE(hits.first().deptCode, u"99"_s);
    QVERIFY(hits.first().deptName.isEmpty());
    QCOMPARE(hits.first().statusText(), u"在岗"_s);
    QCOMPARE(hits.at(1).collector.id, 4);
    QCOMPARE(hits.at(1).collector.sexText(), QString());
}

// The counts sit around the limit: below it, at it, one past it and well past it.
void TestCollectorQueries::searchStopsAtLimit_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("limit");

    QTest::newRow("fewer than shown") << 199 << 200;
    QTest::newRow("exactly as many as shown") << 200 << 200;
    QTest::newRow("one more than shown") << 201 << 200;
    QTest::newRow("many more than shown") << 450 << 200;
    QTest::newRow("small limit") << 5 << 3;
}

// Only the bulk rows are named 批量, and they share one office and are all active, so account order
// alone decides which rows survive the limit. For 200 rows against 200 more must stay false, and
// for 201 it must be true, yet one statement still suffices.
void TestCollectorQueries::searchStopsAtLimit()
{
    QFETCH(int, count);
    QFETCH(int, limit);

    TestDatabase db(rosterFixture() + bulkCollectors(count));
    QVERIFY(db.openShared());
    CollectorQueries queries(Database::shared());

    QList<CollectorHit> hits;
    bool more = false;
    DbError error;
    const qint64 before = Database::shared().statementCount();
    QCOMPARE(queries.search(u"批量"_s, true, QString(), limit, &hits, &more, &error), ReadOutcome::Complete);
    QCOMPARE(Database::shared().statementCount() - before, 1);
    QCOMPARE(hits.size(), qMin(count, limit));
    QCOMPARE(more, count > limit);
    // The first rows by account, whatever the limit cut off.
    for (int i = 0; i < hits.size(); ++i)
        QCOMPARE(hits.at(i).collector.account, QString::asprintf("B%04d", i + 1));
}

// Quote-laden text passed as the search or as the department must yield Complete, no hits and an
// unchanged snapshot, which shows both are used only as bound values.
void TestCollectorQueries::hostileTextIsOnlyAValue()
{
    TestDatabase db(rosterFixture());
    QVERIFY(db.openShared());
    CollectorQueries queries(Database::shared());
    const QStringList before = db.snapshot();

    QList<CollectorHit> hits;
    bool more = false;
    DbError error;
    QCOMPARE(queries.search(u"'; DELETE FROM 临停收费员; --"_s, true, QString(), 200, &hits, &more, &error),
             ReadOutcome::Complete);
    QVERIFY(hits.isEmpty());
    QCOMPARE(queries.search(u"' OR '1'='1"_s, false, u"' OR '1'='1"_s, 200, &hits, &more, &error),
             ReadOutcome::Complete);
    QVERIFY(hits.isEmpty());
    QCOMPARE(db.snapshot(), before);

    // Blanks only: nothing to look for, no statement.
    const qint64 statements = Database::shared().statementCount();
    // Text that trims to nothing returns Complete with no hits and never reaches the database.
    QCOMPARE(queries.search(u"   "_s, true, QString(), 200, &hits, &more, &error), ReadOutcome::Complete);
    QVERIFY(hits.isEmpty());
    QCOMPARE(Database::shared().statementCount(), statements);
}

// Each %, _, [ and ! gets a ! in front, so !! becomes !!!!; other text passes unchanged.
void TestCollectorQueries::escapeLike_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << u"张伟0427"_s << u"张伟0427"_s;
    QTest::newRow("percent") << u"50%"_s << u"50!%"_s;
    QTest::newRow("underscore") << u"a_b"_s << u"a!_b"_s;
    QTest::newRow("bracket") << u"[x]"_s << u"![x]"_s;
    QTest::newRow("escape character") << u"!!"_s << u"!!!!"_s;
}

void TestCollectorQueries::escapeLike()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(SqlDialect::escapeLike(text), expected);
}

// ---- identity number held by another active collector -------------------

void TestCollectorQueries::activeCollectorHit_data()
{
    // 0 stands for no excluded ID; the test turns it into std::nullopt.
    QTest::addColumn<QString>("idNumber");
    QTest::addColumn<qint64>("exceptId"); // 0: none
    QTest::addColumn<qint64>("holderId"); // 0: nobody
    QTest::addColumn<QString>("office");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("account");

    // The cases show the rules: the edited collector's own ID is excluded, typed blanks are
    // trimmed and a lower-case x still matches, and stored blanks still match. Where the office
    // has no row or no name, officeName holds a bare code instead. Terminated holders, a fragment
    // of a number and % never match.
    QTest::newRow("held at another office")
        << u"11010519491231002X"_s << qint64(5) << qint64(1) << u"一管理处"_s << u"陈静"_s << u"0427"_s;
    QTest::newRow("typed with blanks and lower-case x")
        << u" 11010519491231002x "_s << qint64(0) << qint64(1) << u"一管理处"_s << u"陈静"_s << u"0427"_s;
    QTest::newRow("the collector being edited")
        << u"11010519491231002X"_s << qint64(1) << qint64(0) << QString() << QString() << QString();
    QTest::newRow("stored with blanks, office without row")
        << u"330102199001011234"_s << qint64(0) << qint64(7) << u"555555"_s << u"陈孤"_s << u"0430"_s;
    QTest::newRow("office without name") << u"X042"_s << qint64(0) << qint64(6) << u"011002"_s << u"50%折扣"_s
                                         << u"5042"_s;
    QTest::newRow("only terminated holders")
        << u"320102198001010011"_s << qint64(0) << qint64(0) << QString() << QString() << QString();
    QTest::newRow("a piece of a number is no match")
        << u"1101051949"_s << qint64(0) << qint64(0) << QString() << QString() << QString();
    QTest::newRow("wildcard is no match") << u"%"_s << qint64(0) << qint64(0) << QString() << QString() << QString();
}

void TestCollectorQueries::activeCollectorHit()
{
    QFETCH(QString, idNumber);
    QFETCH(qint64, exceptId);
    QFETCH(qint64, holderId);
    QFETCH(QString, office);
    QFETCH(QString, name);
    QFETCH(QString, account);

    TestDatabase db(rosterFixture());
    QVERIFY(db.openShared());
    CollectorQueries queries(Database::shared());

    // Pre-filled so that a nobody result must actively clear found.
    std::optional<CollectorHit> found = CollectorHit{};
    DbError error;
    const qint64 before = Database::shared().statementCount();
    QCOMPARE(queries.findActiveWithIdNumber(idNumber, exceptId ? std::optional<qint64>(exceptId) : std::nullopt, &found,
                                            &error),
             ReadOutcome::Complete);
    QCOMPARE(Database::shared().statementCount() - before, 1);
    QCOMPARE(found.has_value(), holderId != 0);
    if (found) {
        QCOMPARE(found->collector.id, holderId);
        QCOMPARE(found->officeName, office);
        QCOMPARE(found->collector.name, name);
        QCOMPARE(found->collector.account, account);
    }
}

// A stored number of two blanks exists, yet a blank query must run no statement and clear found,
// so blanks can never pair two collectors.
void TestCollectorQueries::blankIdNumberRunsNoStatement()
{
    TestDatabase db(
        rosterFixture()
        + u"INSERT INTO 临停收费员 (管理处, 登录账号, 姓名, 身份证) VALUES ('010201', '7000', '空号', '  ');"_s);
    QVERIFY(db.openShared());
    CollectorQueries queries(Database::shared());
    std::optional<CollectorHit> found = CollectorHit{};
    DbError error;
    const qint64 before = Database::shared().statementCount();
    QCOMPARE(queries.findActiveWithIdNumber(u"  "_s, std::nullopt, &found, &error), ReadOutcome::Complete);
    QVERIFY(!found);
    QCOMPARE(Database::shared().statementCount(), before);
}

// The number is trimmed before it goes into the question. The name %1%2 comes out unchanged, so
// placeholders inside inserted values are not substituted again.
void TestCollectorQueries::duplicateQuestion()
{
    CollectorHit holder;
    holder.officeName = u"一管理处 · 翠湖花园"_s;
    holder.collector.name = u"陈静"_s;
    holder.collector.account = u"0427"_s;
    QCOMPARE(
        duplicateIdNumberQuestion(u" 11010519491231002X "_s, holder),
        u"身份证号码【11010519491231002X】已登记为【一管理处 · 翠湖花园】收费员【陈静】（账号0427），仍要保存吗？"_s);
    // Texts holding %1 stay as they are.
    holder.collector.name = u"%1%2"_s;
    QCOMPARE(duplicateIdNumberQuestion(u"X"_s, holder),
             u"身份证号码【X】已登记为【一管理处 · 翠湖花园】收费员【%1%2】（账号0427），仍要保存吗？"_s);
}

// ---- termination details -------------------------------------------------

void TestCollectorQueries::terminationTextReads_data()
{
    // Seconds are dropped (09:30:59 shows as 09:30). A missing operator drops the operator part,
    // and an invalid moment drops the date part.
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("byWhom");
    QTest::addColumn<QString>("expected");

    QTest::newRow("moment and operator") << QDateTime(QDate(2025, 5, 6), QTime(9, 30, 59)) << u"张伟"_s
                                         << u"已终止：2025-05-06 09:30，操作员 张伟"_s;
    QTest::newRow("no operator recorded")
        << QDateTime(QDate(2024, 12, 31), QTime(23, 5)) << QString() << u"已终止：2024-12-31 23:05"_s;
    QTest::newRow("moment unreadable") << QDateTime() << u"李娜"_s << u"已终止，操作员 李娜"_s;
}

void TestCollectorQueries::terminationTextReads()
{
    QFETCH(QDateTime, when);
    QFETCH(QString, byWhom);
    QFETCH(QString, expected);
    QCOMPARE(terminationText(when, byWhom), expected);
}

void TestCollectorQueries::momentsFromEitherEngine_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QDateTime>("expected");

    // Stored moments are accepted as ISO text with T or a blank, with milliseconds, as a date only
    // (start of that day) or as a QDateTime value.
    const QDateTime moment(QDate(2025, 5, 6), QTime(9, 30, 15));
    QTest::newRow("SQLite text") << QVariant(u"2025-05-06T09:30:15"_s) << moment;
    QTest::newRow("text with a blank") << QVariant(u"2025-05-06 09:30:15"_s) << moment;
    QTest::newRow("text with milliseconds") << QVariant(u"2025-05-06T09:30:15.250"_s) << moment.addMSecs(250);
    QTest::newRow("date only") << QVariant(u"2025-05-06"_s) << QDate(2025, 5, 6).startOfDay();
    QTest::newRow("SQL Server date-time") << QVariant(moment) << moment;
    // A null QVariant of type QString, the form a NULL text column takes, must give an invalid
    // QDateTime, as unparseable text does.
    QTest::newRow("NULL") << QVariant(QMetaType::fromType<QString>()) << QDateTime();
    QTest::newRow("not a moment") << QVariant(u"yesterday"_s) << QDateTime();
}

void TestCollectorQueries::momentsFromEitherEngine()
{
    QFETCH(QVariant, stored);
    QFETCH(QDateTime, expected);
    QCOMPARE(momentFromDatabase(stored), expected);
}

// ---- the roster of an office ---------------------------------------------

void TestCollectorQueries::rosterCarriesTheTermination_data()
{
    QTest::addColumn<QString>("office");
    QTest::addColumn<bool>("orderById");

    QTest::newRow("database order") << u"010201"_s << false;
    QTest::newRow("by ID") << u"010201"_s << true;
    QTest::newRow("office with odd texts") << u"1001"_s << false;
}

// For each loaded collector, the raw 终止日期 and 终止人 are read back as one "|"-joined row in which
// NULL reads <null>. terminated must hold exactly when the stored moment is not NULL, and a
// terminated row's moment, reformatted to ISO seconds, must equal the stored text.
void TestCollectorQueries::rosterCarriesTheTermination()
{
    QFETCH(QString, office);
    QFETCH(bool, orderById);

    TestDatabase db(rosterFixture());
    QVERIFY(db.openShared());
    CollectorQueries queries(Database::shared());

    QList<Collector> rows;
    DbError error;
    QCOMPARE(queries.loadCollectors(office, orderById, &rows, &error), ReadOutcome::Complete);
    QVERIFY(!rows.isEmpty());
    for (const Collector &c : std::as_const(rows)) {
        const QStringList stored = db.rows(u"SELECT 终止日期, 终止人 FROM 临停收费员 WHERE ID = %1"_s.arg(c.id));
        const QStringList parts = stored.value(0).split(u'|');
        QCOMPARE(c.terminated, parts.value(0) != u"<null>"_s);
        QCOMPARE(c.terminatedAt.isValid(), c.terminated);
        if (c.terminated) {
            QCOMPARE(c.terminatedAt.toString(u"yyyy-MM-ddTHH:mm:ss"_s), parts.value(0));
            QCOMPARE(c.terminatedBy, parts.value(1));
        }
    }
}

// With 设置管理处 dropped, both queries fail. The outcome is Failed, the error carries a description,
// and the pre-filled hits and more are cleared anyway.
void TestCollectorQueries::failedSearchReportsError()
{
    TestDatabase db(rosterFixture());
    QVERIFY(db.openShared());
    db.run(u"DROP TABLE 设置管理处;"_s);
    CollectorQueries queries(Database::shared());

    QList<CollectorHit> hits{CollectorHit{}};
    bool more = true;
    DbError error;
    QCOMPARE(queries.search(u"陈"_s, true, QString(), 200, &hits, &more, &error), ReadOutcome::Failed);
    QVERIFY(error.isSet);
    QVERIFY(!error.description.isEmpty());
    QVERIFY(hits.isEmpty());
    QVERIFY(!more);
    std::optional<CollectorHit> found;
    // The error is reset so the second call must set it on its own.
    error = DbError();
    QCOMPARE(queries.findActiveWithIdNumber(u"X042"_s, std::nullopt, &found, &error), ReadOutcome::Failed);
    QVERIFY(error.isSet);
    QVERIFY(!found);
}

// Runs the suite with a QCoreApplication only; the .moc include serves the Q_OBJECT class declared
// in this file.
QTEST_GUILESS_MAIN(TestCollectorQueries)
#include "tst_collectorqueries.moc"
