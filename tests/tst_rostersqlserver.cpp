// The roster statements on the SQL Server client path (the TDS wire model,
// which serves an SQLite file whose texts compare without trailing blanks)
// and on SQLite, with the same expectations.
#include "EngineDatabase.h"
#include "RosterFixture.h"
#include "TestDatabase.h"
#include "WireModel.h"
#include "collectors/CollectorQueries.h"
#include "db/Database.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

using IdList = QList<qint64>;

namespace {

} // namespace

class TestRosterSqlServer : public QObject
{
    Q_OBJECT

private slots:
    void search_data();
    void search();
    void idNumberHolder_data();
    void idNumberHolder();
    void rosterMoments_data();
    void rosterMoments();
};

void TestRosterSqlServer::search_data()
{
    QTest::addColumn<bool>("wire");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("allDepartments");
    QTest::addColumn<QString>("ownDept");
    QTest::addColumn<int>("limit");
    QTest::addColumn<IdList>("expected");
    QTest::addColumn<bool>("more");

    // Each case runs once on SQLite and once over the wire model, with the same expected ids and
    // order.
    for (const bool wire : {false, true}) {
        const char *engine = wire ? "wire model" : "sqlite";
        QTest::addRow("%s: account or identity number", engine)
            << wire << u"042"_s << true << QString() << 200 << IdList{9, 4, 1, 5, 6, 3} << false;
        QTest::addRow("%s: own department", engine)
            << wire << u"陈"_s << false << u"0110"_s << 200 << IdList{5} << false;
        // "%" must match only a literal percent sign, not every row, so the query has to escape
        // LIKE wildcards.
        QTest::addRow("%s: wildcards taken literally", engine)
            << wire << u"%"_s << true << QString() << 200 << IdList{12, 6} << false;
        // SQL Server's LIKE reads [1] as a character class, so only the row holding the literal
        // text "[1]" may match.
        QTest::addRow("%s: bracket taken literally", engine)
            << wire << u"[1]"_s << true << QString() << 200 << IdList{10} << false;
        // With a limit of 2, the first two ids of the full result come back and the more flag is
        // set.
        QTest::addRow("%s: limit cuts, more exist", engine)
            << wire << u"042"_s << true << QString() << 2 << IdList{9, 4} << true;
    }
}

void TestRosterSqlServer::search()
{
    QFETCH(bool, wire);
    QFETCH(QString, text);
    QFETCH(bool, allDepartments);
    QFETCH(QString, ownDept);
    QFETCH(int, limit);
    QFETCH(IdList, expected);
    QFETCH(bool, more);

    const EngineDatabase engine(wire ? Engine::WireModel : Engine::SQLite, rosterFixture());
    // A wire model that fails to start skips the row instead of failing it.
    if (!engine.problem().isEmpty())
        QSKIP(qPrintable(u"the wire model did not start: "_s + engine.problem()));
    DbError openError;
    QVERIFY2(engine.openShared(&openError), qPrintable(openError.description));
    // Confirms that the shared connection took the SQL Server path exactly when the wire model
    // serves it.
    QCOMPARE(Database::shared().isSqlServer(), wire);
    CollectorQueries queries(Database::shared());

    // Round trips are counted before the search, so the difference below covers only this search.
    const qsizetype trips = engine.roundTrips();
    QList<CollectorHit> hits;
    // Starting from the opposite of the expected value proves that search writes the flag,
    // whichever value is expected.
    bool moreExist = !more;
    DbError error;
    QVERIFY2(queries.search(text, allDepartments, ownDept, limit, &hits, &moreExist, &error) == ReadOutcome::Complete,
             qPrintable(error.description));
    IdList ids;
    for (const CollectorHit &hit : std::as_const(hits))
        ids << hit.collector.id;
    QCOMPARE(ids, expected);
    QCOMPARE(moreExist, more);
    if (wire)
        QCOMPARE(engine.roundTrips() - trips, 1);
}

void TestRosterSqlServer::idNumberHolder_data()
{
    QTest::addColumn<bool>("wire");
    QTest::addColumn<QString>("idNumber");
    QTest::addColumn<qint64>("holder"); // 0: nobody

    for (const bool wire : {false, true}) {
        const char *engine = wire ? "wire model" : "sqlite";
        // A leading blank and a lower-case x still find holder 1, so the number is normalised
        // before the lookup.
        QTest::addRow("%s: lower-case x, blanks", engine) << wire << u" 11010519491231002x"_s << qint64(1);
        // The stored value carries blanks, and the plain number typed without them still finds
        // holder 7.
        QTest::addRow("%s: stored with blanks", engine) << wire << u"330102199001011234"_s << qint64(7);
        // Only terminated collectors hold this number, so no active holder is found.
        QTest::addRow("%s: terminated holders only", engine) << wire << u"320102198001010011"_s << qint64(0);
    }
}

void TestRosterSqlServer::idNumberHolder()
{
    QFETCH(bool, wire);
    QFETCH(QString, idNumber);
    QFETCH(qint64, holder);

    const EngineDatabase engine(wire ? Engine::WireModel : Engine::SQLite, rosterFixture());
    if (!engine.problem().isEmpty())
        QSKIP(qPrintable(u"the wire model did not start: "_s + engine.problem()));
    DbError openError;
    QVERIFY2(engine.openShared(&openError), qPrintable(openError.description));
    CollectorQueries queries(Database::shared());
    std::optional<CollectorHit> found;
    DbError error;
    QCOMPARE(queries.findActiveWithIdNumber(idNumber, std::nullopt, &found, &error), ReadOutcome::Complete);
    QCOMPARE(found ? found->collector.id : 0, holder);
}

void TestRosterSqlServer::rosterMoments_data()
{
    QTest::addColumn<bool>("wire");
    QTest::newRow("sqlite") << false;
    QTest::newRow("wire model") << true;
}

void TestRosterSqlServer::rosterMoments()
{
    QFETCH(bool, wire);
    const EngineDatabase engine(wire ? Engine::WireModel : Engine::SQLite, rosterFixture());
    if (!engine.problem().isEmpty())
        QSKIP(qPrintable(u"the wire model did not start: "_s + engine.problem()));
    DbError openError;
    QVERIFY2(engine.openShared(&openError), qPrintable(openError.description));
    CollectorQueries queries(Database::shared());
    QList<Collector> lines;
    DbError error;
    // With true, three rows of office 010201 come back, and the terminated id 3 comes last.
    QCOMPARE(queries.loadCollectors(u"010201"_s, true, &lines, &error), ReadOutcome::Complete);
    QCOMPARE(lines.size(), 3);
    const Collector &terminated = lines.at(2);
    QCOMPARE(terminated.id, 3);
    // The termination moment must come back as the same local date and time from both engines.
    QCOMPARE(terminated.terminatedAt, QDateTime(QDate(2025, 5, 6), QTime(9, 30)));
    QCOMPARE(terminated.terminatedBy, u"张伟"_s);
    // An active collector has an invalid terminatedAt, not a default moment.
    QVERIFY(!lines.at(0).terminatedAt.isValid());
}

// No widget is created, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestRosterSqlServer)
#include "tst_rostersqlserver.moc"
