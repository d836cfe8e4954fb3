// Two workstations on one database file, each a process of its own going
// through the program's store: adds never share an account, and terminate /
// restore of one collector stay consistent with one applied change each.
#include "TestDatabase.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

class TestWorkstations : public QObject
{
    Q_OBJECT

private slots:
    // What is checked is that the two stay consistent, not how fast: on a
    // loaded machine a write may wait longer than the program's 5 s for the
    // other's lock.
    void initTestCase() { qputenv("PARQUELL_BUSY_TIMEOUT_MS", "60000"); }
    void concurrentAddsTakeDistinctAccounts();
    void terminateAndRestoreFromBothEnds();
};

void TestWorkstations::concurrentAddsTakeDistinctAccounts()
{
    TestDatabase db;
    QProcess first, second;
    first.start(QStringLiteral(PARQUELL_ADD_COLLECTORS), {db.path(), u"010201"_s, u"500"_s});
    second.start(QStringLiteral(PARQUELL_ADD_COLLECTORS), {db.path(), u"010202"_s, u"500"_s});
    QVERIFY(first.waitForFinished(240000));
    QVERIFY(second.waitForFinished(240000));
    QVERIFY2(first.exitCode() == 0, first.readAllStandardError().constData());
    QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());

    QCOMPARE(db.scalar(u"SELECT count(*) FROM 临停收费员"_s).toInt(), 1000);
    QCOMPARE(db.scalar(u"SELECT count(DISTINCT 登录账号) FROM 临停收费员"_s).toInt(), 1000);
    QCOMPARE(db.scalar(u"SELECT count(*) FROM 临停收费员 WHERE 登录账号 NOT GLOB '[0-9][0-9][0-9][0-9]'"
                       u" OR 登录账号 = '0000'"_s)
                 .toInt(),
             0);
    QCOMPARE(db.scalar(u"SELECT count(*) FROM 临停收费员 WHERE 管理处 = '010201'"_s).toInt(), 500);
}

void TestWorkstations::terminateAndRestoreFromBothEnds()
{
    TestDatabase db(u"INSERT INTO 临停收费员 (管理处, 登录账号, 姓名, 性别) VALUES ('010201', '0427', '陈静', 'F');"_s);
    const QString id = db.scalar(u"SELECT ID FROM 临停收费员"_s).toString();
    const QString rounds = u"300"_s;

    QProcess first, second;
    first.start(QStringLiteral(PARQUELL_WORKSTATION), {db.path(), id, rounds});
    second.start(QStringLiteral(PARQUELL_WORKSTATION), {db.path(), id, rounds});
    QVERIFY(first.waitForFinished(240000));
    QVERIFY(second.waitForFinished(240000));
    QVERIFY2(first.exitCode() == 0, first.readAllStandardError().constData());
    QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());

    int terminated = 0, restored = 0, notApplied = 0;
    const QRegularExpression counts(u"terminated=(\\d+) restored=(\\d+) not_applied=(\\d+) failed=0"_s);
    for (QProcess *process : {&first, &second}) {
        const QString output = QString::fromUtf8(process->readAllStandardOutput());
        const QRegularExpressionMatch match = counts.match(output);
        QVERIFY2(match.hasMatch(), qPrintable(output));
        terminated += match.captured(1).toInt();
        restored += match.captured(2).toInt();
        notApplied += match.captured(3).toInt();
    }
    // Every write either changed the row or found it already changed.
    QCOMPARE(terminated + restored + notApplied, 2 * 2 * rounds.toInt());
    // Applied changes alternate, starting from an active collector.
    QVERIFY2(terminated == restored || terminated == restored + 1,
             qPrintable(u"%1 terminated, %2 restored"_s.arg(terminated).arg(restored)));

    const QStringList row = db.rows(u"SELECT 终止日期 IS NULL, 终止人 IS NULL FROM 临停收费员"_s);
    QCOMPARE(row.size(), 1);
    const bool terminatedNow = terminated == restored + 1;
    QCOMPARE(row.first(), terminatedNow ? u"0|0"_s : u"1|1"_s);
}

QTEST_GUILESS_MAIN(TestWorkstations)
#include "tst_workstations.moc"
