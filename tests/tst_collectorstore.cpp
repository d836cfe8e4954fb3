/*
 * Tests CollectorQueries and CollectorStore against throwaway databases that TestDatabase builds
 * from SQL scripts, each opened as the shared Database. Each test calls one read or write and then
 * compares rows, or a whole-database snapshot taken before and after, so a stray write anywhere
 * shows up. Writes are given a Collector read back through the store's own queries, the way the
 * grid holds it, which lets the tests change the stored row in between. Adds are checked for
 * four-digit accounts that no row in the table holds, including when two processes add at once.
 * init and cleanup rebuild the common fixture and its store around every test.
 */
#include "TestChecks.h"
#include "TestDatabase.h"
#include "collectors/CollectorQueries.h"
#include "collectors/CollectorStore.h"
#include "db/AccountNumbers.h"
#include "db/Database.h"

#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

// Registers CollectorInput with the meta-type system so that QTest::addColumn can take it as a
// data column in the add and edit tests.
Q_DECLARE_METATYPE(CollectorInput)

namespace {

// Column order of every expected row string: TestDatabase::rows joins the columns with '|', shows
// NULL as "<null>" and an empty text as nothing between two bars, as the expected strings below
// show.
const QString collectorColumns = u"管理处, 登录账号, 姓名, 身份证, 性别, 登录口令, 终止日期, 终止人"_s;

// Office 010201 holds three collectors whose IDs are not in account order;
// office 010202 holds one more. Rows of one office come back from the index
// on (管理处, 登录账号), so the database's own order differs from ID order.
const QString collectorFixture = uR"(
DROP INDEX 临停收费员_管理处;
CREATE INDEX 临停收费员_管理处_账号 ON 临停收费员 (管理处, 登录账号);
INSERT INTO 临停收费员 (ID, 管理处, 登录账号, 姓名, 身份证, 性别, 登录口令, 终止日期, 终止人)
    VALUES (30, '010201', '0427', '张三', '11010519491231002X', 'M', 'pw1', NULL, NULL);
INSERT INTO 临停收费员 (ID, 管理处, 登录账号, 姓名, 身份证, 性别, 登录口令, 终止日期, 终止人)
    VALUES (10, '010201', '0815', '李四', NULL, 'F', NULL, '2023-05-06T07:08:09', '王五');
INSERT INTO 临停收费员 (ID, 管理处, 登录账号, 姓名, 身份证, 性别, 登录口令, 终止日期, 终止人)
    VALUES (20, '010201', '1234', ' 赵六 ', '', NULL, ' pw ', NULL, NULL);
INSERT INTO 临停收费员 (ID, 管理处, 登录账号, 姓名, 身份证, 性别, 登录口令, 终止日期, 终止人)
    VALUES (25, '010201', '5555', '孙七', NULL, 'm', '', NULL, '');
INSERT INTO 临停收费员 (ID, 管理处, 登录账号, 姓名, 身份证, 性别, 登录口令, 终止日期, 终止人)
    VALUES (40, '010202', '0001', '周八', NULL, 'M', 'x', NULL, NULL);
)"_s;

// Every account from 0001 to 9999 except the listed ones, in office 9.
QString accountsTakenExcept(const QStringList &free)
{
    // Each free account is quoted so the NOT IN list holds text literals that compare with the
    // printf output as text.
    QStringList quoted;
    for (const QString &account : free)
        quoted << u'\'' + account + u'\'';
    // The recursive CTE counts 1 to 9999 and printf pads each to four digits, 7 giving "0007". An
    // empty list becomes NOT IN (''), which no padded account equals, so office 9 then holds all
    // 9999 accounts.
    return u"WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 9999)\n"
           u"INSERT INTO 临停收费员 (管理处, 登录账号, 姓名) SELECT '9', printf('%04d', x), 'taken' FROM n"
           u" WHERE printf('%04d', x) NOT IN ("_s
           + (quoted.isEmpty() ? u"''"_s : quoted.join(u',')) + u");\n"_s;
}

// Gives the first row of the query, or an empty string through QList::value when no row has that
// ID.
QString rowOf(const TestDatabase &db, qint64 id)
{
    // The ID goes in through arg as a number, so only trusted test values reach the SQL text.
    return db.rows(u"SELECT %1 FROM 临停收费员 WHERE ID = %2"_s.arg(collectorColumns).arg(id)).value(0);
}

// The snapshot without the given collector's row.
QStringList withoutCollector(const QStringList &snapshot, qint64 id)
{
    // Snapshot lines of this table begin with the table name, a colon, the ID and a bar; the
    // trailing bar keeps ID 3 from also dropping the line of ID 30.
    const QString prefix = u"临停收费员:%1|"_s.arg(id);
    QStringList out;
    for (const QString &line : snapshot) {
        if (!line.startsWith(prefix))
            out << line;
    }
    return out;
}

// Formats the moment in local time to whole seconds, the form the terminate tests expect in 终止日期;
// it lets a UTC moment be checked on any machine time zone.
QString localText(const QDateTime &when)
{
    // A UTC moment such as 23:30:05 on 29 February shifts by the machine's offset here, possibly
    // into the next day.
    const QDateTime local = when.toLocalTime();
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d", local.date().year(), local.date().month(),
                             local.date().day(), local.time().hour(), local.time().minute(), local.time().second());
}

// The row as the grid reads it; a missing ID gives a row with that ID and
// account alone.
Collector rowById(qint64 id, const QString &accountIfMissing = QString())
{
    // Only id and account are set here; when no stored row has this ID the callback never runs and
    // the caller gets these two and default fields.
    Collector row;
    row.id = id;
    row.account = accountIfMissing;
    // First reads the office of the ID, then loads that office's collectors in ID order through
    // CollectorQueries and keeps the one whose ID matches, so the Collector has exactly the fields
    // a grid would show.
    Database::shared().read(
        u"Select 管理处 From 临停收费员 Where ID = ?"_s, {id},
        [&](const SqlRow &stored) {
            CollectorStore store(Database::shared());
            QList<Collector> rows;
            DbError error;
            CollectorQueries(store.database()).loadCollectors(stored.text(0), true, &rows, &error);
            for (const Collector &candidate : std::as_const(rows)) {
                if (candidate.id == id)
                    row = candidate;
            }
            return false;
        },
        nullptr);
    // Returns the Collector as read; a load error inside the callback is not reported and leaves
    // the fallback row.
    return row;
}

// The row as read, as if its account had been the given one.
Collector rowWithAccount(qint64 id, const QString &account)
{
    // The account is overwritten even when the row was found, which lets a test present a grid row
    // whose account no longer matches the stored one, as ID 30 with "0815".
    Collector row = rowById(id, account);
    row.account = account;
    return row;
}

// The captions the lists show for departments or offices.
QStringList captions(const QList<CodeAndName> &entries)
{
    // Joins code and name with one space, so a NULL name gives "0110 " and an empty code gives "
    // 无代号", as the department and office expectations show.
    QStringList out;
    for (const CodeAndName &entry : entries)
        out << entry.code + u' ' + entry.name;
    return out;
}

// Builds the form input for add and edit; male true is stored as 'M', false as 'F', as the add and
// edit expectations show.
CollectorInput input(const QString &office, const QString &name, const QString &idNumber, bool male,
                     const QString &password)
{
    CollectorInput in;
    in.officeCode = office;
    in.name = name;
    in.idNumber = idNumber;
    in.male = male;
    in.password = password;
    return in;
}

} // namespace

// Data-driven QTest suite for collector reads and writes; each _data slot feeds rows to the slot
// of the same name without the suffix.
class TestCollectorStore : public QObject
{
    Q_OBJECT

public:
    // The write a test makes through the store; Q_ENUM lets it be a QTest data column and shows
    // its name in failure output.
    enum class Action { Terminate, Restore, Reset, Edit };
    Q_ENUM(Action)
    // The store call made after a table is dropped.
    enum class Call {
        // Each value names the store or query call to make after its table has been dropped,
        // paired with a table in failedStatementReportsError_data.
        SpecialRight,
        Departments,
        Offices,
        Collectors,
        Terminate,
        Restore,
        Reset,
        Add,
        Edit,
        PickAccount
    };
    Q_ENUM(Call)

private slots:
    // Runs before every test slot; cleanup runs after it, even when the test failed.
    void init();
    void cleanup();

    void takenAccountsText_data();
    void takenAccountsText();
    void specialRight_data();
    void specialRight();
    void departments_data();
    void departments();
    void offices_data();
    void offices();
    void collectorsInDatabaseOrderOrById();
    void collectorFieldsMapped();

    void terminateWritesMomentAndName_data();
    void terminateWritesMomentAndName();
    void terminateLeavesTerminatedCollectorAlone();
    void restoreClearsTermination();
    void restoreLeavesActiveCollectorAlone();
    void resetPassword_data();
    void resetPassword();
    void writeToMissingRowIsNotWritten_data();
    void writeToMissingRowIsNotWritten();

    void addStoresRow_data();
    void addStoresRow();
    void addTakesOnlyAccountsFreeInWholeTable();
    void addFindsLastFreeAccountInFewStatements();
    void addWithAllAccountsTakenWritesNothing();
    void everyFreeAccountComesOut();
    void pickNeverReturnsTakenAccount();
    void twoProcessesNeverShareAnAccount();

    void writesOnlyTheRowAsItWasRead_data();
    void writesOnlyTheRowAsItWasRead();
    void accountsWithTrailingBlanksAreTaken();
    void officeCodeWithBlankIsKeptWhole();
    void editChangesOnlyEditableColumns_data();
    void editChangesOnlyEditableColumns();

    void failedStatementReportsError_data();
    void failedStatementReportsError();

private:
    // The common fixture and a store on it, opened afresh for every test;
    // tests that need other rows open a database of their own instead.
    std::unique_ptr<TestDatabase> m_db;
    // Built on Database::shared() once m_db has opened the fixture; tests that open their own
    // database build a local store instead.
    std::unique_ptr<CollectorStore> m_store;
    void accountDrawCoversTheRange();
};

// Builds the common fixture, opens it as the shared database and puts a new store on it, so each
// test starts from the same five collectors.
void TestCollectorStore::init()
{
    // The fixture swaps the office index for one on (管理处, 登录账号), which makes the database's
    // natural order of office 010201 differ from ID order.
    m_db = std::make_unique<TestDatabase>(collectorFixture);
    QVERIFY(m_db->openShared());
    m_store = std::make_unique<CollectorStore>(Database::shared());
}

// Releases the store before the database it was built on.
void TestCollectorStore::cleanup()
{
    m_store.reset();
    m_db.reset();
}

// ---- special right -------------------------------------------------------

void TestCollectorStore::specialRight_data()
{
    QTest::addColumn<QString>("rights"); // extra rows of 专项审核权限表
    QTest::addColumn<QString>("deptCode");
    QTest::addColumn<QString>("postCode");
    QTest::addColumn<bool>("expected");

    // Only the 'Parquell' rows with both codes matching grant the right; the 'Other' row and the
    // row with NULL codes never match a caller's codes.
    const QString common = uR"(
INSERT INTO 专项审核权限表 (类型, 部门代号, 岗位代号) VALUES ('Parquell', '0102', '0305');
INSERT INTO 专项审核权限表 (类型, 部门代号, 岗位代号) VALUES ('Parquell', '0200', '0306');
INSERT INTO 专项审核权限表 (类型, 部门代号, 岗位代号) VALUES ('Other', '0400', '0308');
INSERT INTO 专项审核权限表 (类型, 部门代号, 岗位代号) VALUES ('Parquell', NULL, NULL);
)"_s;
    // 0102 with 0305 is the one common row that matches both codes.
    QTest::newRow("own department and post") << common << u"0102"_s << u"0305"_s << true;
    QTest::newRow("same post, other department") << common << u"0200"_s << u"0305"_s << false;
    QTest::newRow("other post, same department") << common << u"0102"_s << u"0306"_s << false;
    QTest::newRow("other type") << common << u"0400"_s << u"0308"_s << false;
    // An empty script leaves the rights table without any row, so nobody gets the right.
    QTest::newRow("no row at all") << QString() << u"0102"_s << u"0305"_s << false;
    // The built-in super user's codes are empty (never set): they look for
    // empty texts, and a row with NULL codes does not count.
    QTest::newRow("empty codes, NULL row only") << common << QString() << QString() << false;
    QTest::newRow("empty codes find empty-code row")
        << common + u"INSERT INTO 专项审核权限表 (类型, 部门代号, 岗位代号) VALUES ('Parquell', '', '');"_s << QString()
        << QString() << true;
    QTest::newRow("empty department code, own post")
        << common + u"INSERT INTO 专项审核权限表 (类型, 部门代号, 岗位代号) VALUES ('Parquell', '', '0310');"_s
        << QString() << u"0310"_s << true;
    QTest::newRow("empty-code row, other post")
        << common + u"INSERT INTO 专项审核权限表 (类型, 部门代号, 岗位代号) VALUES ('Parquell', '', '0310');"_s
        << QString() << QString() << false;
}

// Opens a database holding only the row's rights and asks whether the given department and post
// grant them, which sets the allDepartments flag.
void TestCollectorStore::specialRight()
{
    QFETCH(QString, rights);
    QFETCH(QString, deptCode);
    QFETCH(QString, postCode);
    QFETCH(bool, expected);

    TestDatabase db(rights);
    QVERIFY(db.openShared());
    CollectorStore store(Database::shared());

    // Starts the flag at the opposite of the expected value, so a call that never sets it fails
    // the compare.
    bool allDepartments = !expected;
    DbError error;
    QVERIFY_STORE(CollectorQueries(store.database()).checkSpecialRight(deptCode, postCode, &allDepartments, &error)
                      == ReadOutcome::Complete,
                  error);
    QCOMPARE(allDepartments, expected);
    QVERIFY(!error.isSet);
}

// ---- departments and offices ---------------------------------------------

void TestCollectorStore::departments_data()
{
    QTest::addColumn<bool>("allDepartments");
    QTest::addColumn<QString>("deptCode");
    QTest::addColumn<QStringList>("expected");

    // With allDepartments true the own code is ignored; active departments come out by code
    // length, then code, each once per active parent link, so 0102 appears twice, 2 without any
    // link once, and 0300 and 0400 not at all.
    QTest::newRow("every active department")
        << true << u"0300"_s
        << QStringList{u" 无代号"_s, u"2 二部"_s, u"10 十部"_s, u"0102 东区"_s, u"0102 东区"_s, u"0110 "_s};
    QTest::newRow("own department") << false << u"10"_s << QStringList{u"10 十部"_s};
    // Department 2 has no row in 上级部门new yet is listed, so a missing parent link does not hide a
    // department.
    QTest::newRow("own department without parent link") << false << u"2"_s << QStringList{u"2 二部"_s};
    QTest::newRow("own department with two active parent links")
        << false << u"0102"_s << QStringList{u"0102 东区"_s, u"0102 东区"_s};
    QTest::newRow("own department with NULL name") << false << u"0110"_s << QStringList{u"0110 "_s};
    QTest::newRow("own department terminated") << false << u"0300"_s << QStringList{};
    // 0400 is active itself but its only parent link is terminated, which hides it.
    QTest::newRow("own department, parent link terminated") << false << u"0400"_s << QStringList{};
    QTest::newRow("own department unknown") << false << u"0999"_s << QStringList{};
    // A never-set own code finds the department whose code is the empty text.
    QTest::newRow("empty own code finds the empty-code department") << false << QString() << QStringList{u" 无代号"_s};
}

// Loads departments from a fixture inserted out of code order, so the compare also checks the
// sort.
void TestCollectorStore::departments()
{
    QFETCH(bool, allDepartments);
    QFETCH(QString, deptCode);
    QFETCH(QStringList, expected);

    // Inserted out of order; '0500' has one terminated and one active link.
    TestDatabase db(uR"(
INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 终止日期) VALUES ('0110', NULL, NULL);
INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 终止日期) VALUES ('0300', '已撤', '2020-01-01T00:00:00');
INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 终止日期) VALUES ('0102', '东区', NULL);
INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 终止日期) VALUES ('10', '十部', NULL);
INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 终止日期) VALUES ('0400', '链断', NULL);
INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 终止日期) VALUES ('2', '二部', NULL);
INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 终止日期) VALUES ('', '无代号', NULL);
INSERT INTO 上级部门new (职能部门编号, 上级部门编号, 终止日期) VALUES ('0110', '01', NULL);
INSERT INTO 上级部门new (职能部门编号, 上级部门编号, 终止日期) VALUES ('0102', '01', NULL);
INSERT INTO 上级部门new (职能部门编号, 上级部门编号, 终止日期) VALUES ('0102', '00', NULL);
INSERT INTO 上级部门new (职能部门编号, 上级部门编号, 终止日期) VALUES ('10', '1', NULL);
INSERT INTO 上级部门new (职能部门编号, 上级部门编号, 终止日期) VALUES ('0300', '03', NULL);
INSERT INTO 上级部门new (职能部门编号, 上级部门编号, 终止日期) VALUES ('0400', '04', '2021-01-01T00:00:00');
)"_s);
    QVERIFY(db.openShared());
    CollectorStore store(Database::shared());

    // Starts with a left-over entry; the compare shows the call replaces the list instead of
    // appending to it.
    QList<CodeAndName> entries{{u"left"_s, u"over"_s}};
    DbError error;
    QVERIFY_STORE(CollectorQueries(store.database()).loadDepartments(allDepartments, deptCode, &entries, &error)
                      == ReadOutcome::Complete,
                  error);
    QCOMPARE(captions(entries), expected);
}

void TestCollectorStore::offices_data()
{
    QTest::addColumn<QString>("deptCode");
    QTest::addColumn<QStringList>("expected");

    // Offices of a department sort by code length, then code: 2, 10, 010201, 010210; the NULL name
    // of 010201 shows as "010201 ".
    QTest::newRow("by code length, then code")
        << u"0102"_s << QStringList{u"2 二号"_s, u"10 十号"_s, u"010201 "_s, u"010210 十号处"_s};
    QTest::newRow("other department") << u"0110"_s << QStringList{u"1 别处"_s};
    QTest::newRow("department without offices") << u"0999"_s << QStringList{};
}

// Loads the offices of one department from 设置管理处 and compares their captions.
void TestCollectorStore::offices()
{
    QFETCH(QString, deptCode);
    QFETCH(QStringList, expected);

    TestDatabase db(uR"(
INSERT INTO 设置管理处 (GYD_DH, Gyd_name, 对应部门代号) VALUES ('010210', '十号处', '0102');
INSERT INTO 设置管理处 (GYD_DH, Gyd_name, 对应部门代号) VALUES ('1', '别处', '0110');
INSERT INTO 设置管理处 (GYD_DH, Gyd_name, 对应部门代号) VALUES ('10', '十号', '0102');
INSERT INTO 设置管理处 (GYD_DH, Gyd_name, 对应部门代号) VALUES ('010201', NULL, '0102');
INSERT INTO 设置管理处 (GYD_DH, Gyd_name, 对应部门代号) VALUES ('2', '二号', '0102');
)"_s);
    QVERIFY(db.openShared());
    CollectorStore store(Database::shared());

    // The left-over entry must be gone after the load, as with the departments.
    QList<CodeAndName> entries{{u"left"_s, u"over"_s}};
    DbError error;
    QVERIFY_STORE(CollectorQueries(store.database()).loadOffices(deptCode, &entries, &error) == ReadOutcome::Complete,
                  error);
    QCOMPARE(captions(entries), expected);
}

// ---- collectors ----------------------------------------------------------

void TestCollectorStore::collectorsInDatabaseOrderOrById()
{
    // Index order of office 010201 by account: 0427 (ID 30), 0815 (ID 10), 1234 (ID 20), 5555 (ID
    // 25).
    const QStringList databaseOrder = m_db->rows(u"SELECT ID FROM 临停收费员 WHERE 管理处 = '010201'"_s);
    QCOMPARE(databaseOrder, (QStringList{u"30"_s, u"10"_s, u"20"_s, u"25"_s})); // the fixture's premise

    // Turns loaded collectors into their IDs as text, to compare with rows read straight from the
    // table.
    const auto ids = [](const QList<Collector> &rows) {
        QStringList out;
        for (const Collector &row : rows)
            out << QString::number(row.id);
        return out;
    };
    QList<Collector> rows;
    DbError error;
    QVERIFY_STORE(CollectorQueries(m_store->database()).loadCollectors(u"010201"_s, false, &rows, &error)
                      == ReadOutcome::Complete,
                  error);
    QCOMPARE(ids(rows), databaseOrder);
    // Ordered by ID, the same office gives 10, 20, 25, 30, unlike the index order above.
    QVERIFY_STORE(CollectorQueries(m_store->database()).loadCollectors(u"010201"_s, true, &rows, &error)
                      == ReadOutcome::Complete,
                  error);
    QCOMPARE(ids(rows), (QStringList{u"10"_s, u"20"_s, u"25"_s, u"30"_s}));
    QVERIFY_STORE(CollectorQueries(m_store->database()).loadCollectors(u"010202"_s, true, &rows, &error)
                      == ReadOutcome::Complete,
                  error);
    QCOMPARE(ids(rows), QStringList{u"40"_s});
    // The office code must match whole: "0102" starts every fixture office code yet finds no
    // collector, and the list loaded before is emptied.
    QVERIFY_STORE(CollectorQueries(m_store->database()).loadCollectors(u"0102"_s, false, &rows, &error)
                      == ReadOutcome::Complete,
                  error);
    QVERIFY(rows.isEmpty());
}

// Checks how each stored column comes out in a Collector, reading office 010201 in ID order: 10,
// 20, 25, 30.
void TestCollectorStore::collectorFieldsMapped()
{
    QList<Collector> rows;
    DbError error;
    QVERIFY_STORE(CollectorQueries(m_store->database()).loadCollectors(u"010201"_s, true, &rows, &error)
                      == ReadOutcome::Complete,
                  error);
    // The four collectors of office 010201; the one of 010202 is left out.
    QCOMPARE(rows.size(), 4);

    const Collector &terminated = rows.at(0);
    QCOMPARE(terminated.id, qint64(10));
    QCOMPARE(terminated.office, u"010201"_s);
    QCOMPARE(terminated.account, u"0815"_s);
    QCOMPARE(terminated.name, u"李四"_s);
    QCOMPARE(terminated.idNumber, QString());
    QCOMPARE(terminated.sex, u"F"_s);
    QVERIFY(!terminated.sexIsNull);
    // 'F' shows as 女.
    QCOMPARE(terminated.sexText(), u"女"_s);
    QCOMPARE(terminated.password, QString());
    QVERIFY(terminated.terminated);

    const Collector &noSex = rows.at(1);
    QCOMPARE(noSex.id, qint64(20));
    QCOMPARE(noSex.account, u"1234"_s);
    QCOMPARE(noSex.name, u" 赵六 "_s);
    QCOMPARE(noSex.idNumber, QString());
    QVERIFY(noSex.sexIsNull);
    QCOMPARE(noSex.sexText(), QString());
    QCOMPARE(noSex.password, u" pw "_s);
    QVERIFY(!noSex.terminated);

    // Row 20 above shows that an empty 身份证 and a NULL 性别 both read as empty, with sexIsNull
    // telling the NULL apart.
    const Collector &lowerCase = rows.at(2);
    QCOMPARE(lowerCase.id, qint64(25));
    QCOMPARE(lowerCase.sex, u"m"_s);
    QVERIFY(!lowerCase.sexIsNull);
    // Only an upper-case 'M' shows as 男; the lower-case 'm' of row 25 shows as 女.
    QCOMPARE(lowerCase.sexText(), u"女"_s);
    QVERIFY(!lowerCase.terminated); // 终止人 '' alone does not terminate

    // Row 30 has every column set and no termination.
    const Collector &active = rows.at(3);
    QCOMPARE(active.id, qint64(30));
    QCOMPARE(active.account, u"0427"_s);
    QCOMPARE(active.name, u"张三"_s);
    QCOMPARE(active.idNumber, u"11010519491231002X"_s);
    QCOMPARE(active.sex, u"M"_s);
    QCOMPARE(active.sexText(), u"男"_s);
    QCOMPARE(active.password, u"pw1"_s);
    QVERIFY(!active.terminated);
}

// ---- terminate, restore, reset -------------------------------------------

void TestCollectorStore::terminateWritesMomentAndName_data()
{
    QTest::addColumn<QString>("byWhom");
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("storedName"); // as TestDatabase::rows shows it
    QTest::addColumn<QString>("storedMoment");

    // Three moments: an ordinary local one, a local midnight, and a UTC one whose local text
    // depends on the machine's time zone.
    const QDateTime local(QDate(2024, 1, 2), QTime(3, 4, 5));
    const QDateTime midnight(QDate(2024, 3, 1), QTime(0, 0, 0));
    const QDateTime utc(QDate(2024, 2, 29), QTime(23, 30, 5), QTimeZone::utc());

    QTest::newRow("name and local time") << u"王经理"_s << local << u"王经理"_s << u"2024-01-02T03:04:05"_s;
    QTest::newRow("midnight keeps its time") << u"王经理"_s << midnight << u"王经理"_s << u"2024-03-01T00:00:00"_s;
    // The expected text comes from localText, since the stored moment is the UTC one converted to
    // local time.
    QTest::newRow("UTC moment stored as local time") << u"王经理"_s << utc << u"王经理"_s << localText(utc);
    // A never-set name and an empty name are both written as the empty text, not NULL, as the IS
    // NULL check in the test confirms.
    QTest::newRow("never-set name stores empty text") << QString() << local << QString() << u"2024-01-02T03:04:05"_s;
    QTest::newRow("empty name stores empty text") << u""_s << local << QString() << u"2024-01-02T03:04:05"_s;
    // The quote and the SQL-like text must come back byte for byte, which holds only while the
    // name is bound as a value and not pasted into the statement.
    QTest::newRow("quote in name") << u"' or '1'='1"_s << local << u"' or '1'='1"_s << u"2024-01-02T03:04:05"_s;
    QTest::newRow("comment and semicolon in name") << u"x'; DROP TABLE 临停收费员; --"_s << local
                                                   << u"x'; DROP TABLE 临停收费员; --"_s << u"2024-01-02T03:04:05"_s;
}

// Terminates active row 30 with each name and moment and checks the two termination columns and
// that no other row changed.
void TestCollectorStore::terminateWritesMomentAndName()
{
    QFETCH(QString, byWhom);
    QFETCH(QDateTime, when);
    QFETCH(QString, storedName);
    QFETCH(QString, storedMoment);

    // Snapshot of every table, taken before the write to compare what else changed.
    const QStringList before = m_db->snapshot();

    DbError error;
    QVERIFY_STORE(m_store->terminate(rowById(30), byWhom, when, &error) == WriteOutcome::Written, error);
    QVERIFY(!error.isSet);
    // All other columns of row 30 stay as in the fixture; only 终止日期 and 终止人 are filled.
    QCOMPARE(rowOf(*m_db, 30), u"010201|0427|张三|11010519491231002X|M|pw1|"_s + storedMoment + u'|' + storedName);
    // Row-string output cannot tell NULL from the empty text in every case, so the NULL test is
    // asked of the database itself.
    QCOMPARE(m_db->scalar(u"SELECT 终止人 IS NULL FROM 临停收费员 WHERE ID = 30"_s).toInt(), 0);
    // Apart from row 30 the whole database is unchanged.
    QCOMPARE(withoutCollector(m_db->snapshot(), 30), withoutCollector(before, 30));
}

// Terminating a collector that is already terminated must write nothing and report no error.
void TestCollectorStore::terminateLeavesTerminatedCollectorAlone()
{
    const QStringList before = m_db->snapshot();

    DbError error;
    // Row 10 was terminated in the fixture, so the store returns NotWritten rather than Failed.
    QCOMPARE(m_store->terminate(rowById(10), u"新人"_s, QDateTime::currentDateTime(), &error),
             WriteOutcome::NotWritten);
    QVERIFY(!error.isSet);
    // The old moment and 王五 stay; the new name 新人 is not written.
    QCOMPARE(rowOf(*m_db, 10), u"010201|0815|李四|<null>|F|<null>|2023-05-06T07:08:09|王五"_s);
    QCOMPARE(m_db->snapshot(), before);
}

// Restoring terminated row 10 sets both termination columns back to NULL, after which a terminate
// works again.
void TestCollectorStore::restoreClearsTermination()
{
    const QStringList before = m_db->snapshot();

    DbError error;
    // rowById reads row 10 as terminated, the state restore needs.
    QVERIFY_STORE(m_store->restore(rowById(10), &error) == WriteOutcome::Written, error);
    QCOMPARE(rowOf(*m_db, 10), u"010201|0815|李四|<null>|F|<null>|<null>|<null>"_s);
    QCOMPARE(withoutCollector(m_db->snapshot(), 10), withoutCollector(before, 10));

    // Restored, it can be terminated again.
    QVERIFY_STORE(m_store->terminate(rowById(10), u"王经理"_s, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)), &error)
                      == WriteOutcome::Written,
                  error);
    // The row is read anew before terminating, because a write only goes to the row as it was
    // read, and the earlier read still showed it terminated.
    QCOMPARE(rowOf(*m_db, 10), u"010201|0815|李四|<null>|F|<null>|2024-05-06T07:08:09|王经理"_s);
}

// Restore of collectors without a termination moment must leave the database untouched.
void TestCollectorStore::restoreLeavesActiveCollectorAlone()
{
    // Row 25 is active but has an empty 终止人: restore must not touch it.
    const QStringList before = m_db->snapshot();

    DbError error;
    // Row 30 has no termination at all.
    QCOMPARE(m_store->restore(rowById(30), &error), WriteOutcome::NotWritten);
    // Row 25 has 终止人 '' but no 终止日期, and restore still writes nothing.
    QCOMPARE(m_store->restore(rowById(25), &error), WriteOutcome::NotWritten);
    QVERIFY(!error.isSet);
    QCOMPARE(m_db->snapshot(), before);
}

void TestCollectorStore::resetPassword_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("column"); // as TestDatabase::rows shows it
    QTest::addColumn<QString>("stored");

    // column is the 登录口令 cell as rows shows it; stored is what the store hands back through its
    // out parameter.
    QTest::newRow("plain") << u"abc123"_s << u"abc123"_s << u"abc123"_s;
    // Blanks on both sides go; the blank inside stays.
    QTest::newRow("surrounding blanks trimmed") << u"  new pw  "_s << u"new pw"_s << u"new pw"_s;
    // Only blanks are trimmed: a tab or an ideographic space is part of it.
    QTest::newRow("other spaces kept") << u"\tpw\u3000"_s << u"\tpw\u3000"_s << u"\tpw\u3000"_s;
    // A never-set password is stored as NULL and handed back as a null string.
    QTest::newRow("empty stores NULL") << QString() << u"<null>"_s << QString();
    // Blanks alone trim to empty and so store NULL too.
    QTest::newRow("blanks store NULL") << u"    "_s << u"<null>"_s << QString();
    QTest::newRow("quote") << u"' or '1'='1"_s << u"' or '1'='1"_s << u"' or '1'='1"_s;
    QTest::newRow("comment") << u"--"_s << u"--"_s << u"--"_s;
    QTest::newRow("semicolon") << u";"_s << u";"_s << u";"_s;
    // Thirty Chinese characters are stored and read back whole.
    QTest::newRow("Chinese, 30 characters") << u"口令口令口令口令口令口令口令口令口令口令口令口令口令口令口令"_s
                                            << u"口令口令口令口令口令口令口令口令口令口令口令口令口令口令口令"_s
                                            << u"口令口令口令口令口令口令口令口令口令口令口令口令口令口令口令"_s;
}

// Resets the password of row 20 and checks the stored cell, the text handed back and that nothing
// else changed.
void TestCollectorStore::resetPassword()
{
    QFETCH(QString, typed);
    QFETCH(QString, column);
    QFETCH(QString, stored);

    const QStringList before = m_db->snapshot();

    // Starts with text so the compare proves the store overwrote it, also with a null string.
    QString out = u"left over"_s;
    DbError error;
    QVERIFY_STORE(m_store->resetPassword(rowById(20), typed, &out, &error) == WriteOutcome::Written, error);
    QVERIFY(!error.isSet);
    QCOMPARE(out, stored);
    // Row 20 keeps its name with blanks, its empty 身份证 and NULL 性别; only the password column takes
    // the expected value.
    QCOMPARE(rowOf(*m_db, 20), u"010201|1234| 赵六 ||<null>|"_s + column + u"|<null>|<null>"_s);
    QCOMPARE(withoutCollector(m_db->snapshot(), 20), withoutCollector(before, 20));
}

// Every write aimed at a row that is no longer as read: ID 99 is in no fixture row, and ID 30
// holds account 0427, not 0815.
void TestCollectorStore::writeToMissingRowIsNotWritten_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("account");

    QTest::newRow("terminate deleted row") << Action::Terminate << qint64(99) << QString();
    QTest::newRow("restore deleted row") << Action::Restore << qint64(99) << QString();
    QTest::newRow("reset deleted row") << Action::Reset << qint64(99) << QString();
    // Edit needs an account, so the deleted row carries the one of row 30.
    QTest::newRow("edit deleted row") << Action::Edit << qint64(99) << u"0427"_s;
    QTest::newRow("edit row whose account changed") << Action::Edit << qint64(30) << u"0815"_s;
}

// Each write to a missing or changed row must return NotWritten with no error and leave the
// database as it was.
void TestCollectorStore::writeToMissingRowIsNotWritten()
{
    QFETCH(Action, action);
    QFETCH(qint64, id);
    QFETCH(QString, account);

    const QStringList before = m_db->snapshot();

    DbError error;
    // Starts at Failed, so a case that made no call would fail the NotWritten compare.
    WriteOutcome outcome = WriteOutcome::Failed;
    QString stored;
    switch (action) {
    case Action::Terminate:
        outcome = m_store->terminate(rowById(id), u"王经理"_s, QDateTime::currentDateTime(), &error);
        break;
    case Action::Restore:
        outcome = m_store->restore(rowById(id), &error);
        break;
    case Action::Reset:
        outcome = m_store->resetPassword(rowById(id), u"new"_s, &stored, &error);
        break;
    case Action::Edit:
        outcome = m_store->edit(rowWithAccount(id, account), input(u"010201"_s, u"新名"_s, QString(), false, u"p"_s),
                                &error);
        break;
    default:
        QFAIL("no such action");
    }
    QCOMPARE(outcome, WriteOutcome::NotWritten);
    QVERIFY(!error.isSet);
    // Not even the target row may change.
    QCOMPARE(m_db->snapshot(), before);
}

// ---- two workstations: the row as it was read -----------------------------

void TestCollectorStore::writesOnlyTheRowAsItWasRead_data()
{
    QTest::addColumn<qint64>("id");
    // What the other workstation does between reading and writing, on its
    // own connection to the same file (empty: nothing).
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<Action>("action");
    QTest::addColumn<bool>("written");

    // An ID given again to another collector elsewhere: delete, then insert.
    const QString idGivenAgain = u"DELETE FROM 临停收费员 WHERE ID = %1;"
                                 u" INSERT INTO 临停收费员 (ID, 管理处, 登录账号, 姓名, 性别, 终止日期)"
                                 u" VALUES (%1, '0999', '9876', '别处的人', 'M', %2)"_s;
    // ID 30 comes back active in office 0999, so the terminate, reset and edit cases find an
    // active row with the same ID and other columns.
    const QString activeAgain = idGivenAgain.arg(30).arg(u"NULL"_s);
    // ID 10 comes back terminated, so restore finds a row it could restore, and only the changed
    // columns stop the write.
    const QString terminatedAgain = idGivenAgain.arg(10).arg(u"'2024-01-01T00:00:00'"_s);

    // Each row names the ID, what changes meanwhile, the action and whether the write must go
    // through.
    QTest::newRow("edit, unchanged meanwhile") << qint64(30) << QString() << Action::Edit << true;
    QTest::newRow("edit after a password reset elsewhere")
        << qint64(30) << u"UPDATE 临停收费员 SET 登录口令 = 'fromB' WHERE ID = 30"_s << Action::Edit << false;
    QTest::newRow("edit after a rename elsewhere")
        << qint64(30) << u"UPDATE 临停收费员 SET 姓名 = '张三丰' WHERE ID = 30"_s << Action::Edit << false;
    QTest::newRow("edit after an identity number was set elsewhere (NULL before)")
        << qint64(10) << u"UPDATE 临停收费员 SET 身份证 = '11010519491231002X' WHERE ID = 10"_s << Action::Edit
        << false;
    QTest::newRow("edit after the sex was cleared elsewhere")
        << qint64(30) << u"UPDATE 临停收费员 SET 性别 = NULL WHERE ID = 30"_s << Action::Edit << false;
    // Row 10 holds NULL 身份证 and 登录口令; the write must treat the NULL it read as matching the NULL
    // stored, or it would never be written.
    QTest::newRow("edit, NULL identity number and password equal NULL")
        << qint64(10) << QString() << Action::Edit << true;
    // Row 50, added by the test, has a NULL account, which must match the same way.
    QTest::newRow("edit, account NULL equals NULL") << qint64(50) << QString() << Action::Edit << true;
    // Row 20 holds '' in 身份证; the match must take it as the empty text it is, not as NULL, or this
    // edit would not be written.
    QTest::newRow("edit, empty texts are not NULL") << qint64(20) << QString() << Action::Edit << true;
    QTest::newRow("reset, unchanged meanwhile") << qint64(30) << QString() << Action::Reset << true;
    QTest::newRow("reset after a reset elsewhere")
        << qint64(30) << u"UPDATE 临停收费员 SET 登录口令 = 'fromB' WHERE ID = 30"_s << Action::Reset << false;
    // Row 50 also has a NULL password, shown that way on the grid.
    QTest::newRow("reset, NULL password shown") << qint64(50) << QString() << Action::Reset << true;
    // The reinserted ID 30 has other office, account and name, so the reset must not touch it.
    QTest::newRow("reset of an ID given to someone else") << qint64(30) << activeAgain << Action::Reset << false;
    QTest::newRow("terminate of an ID given to someone else")
        << qint64(30) << activeAgain << Action::Terminate << false;
    QTest::newRow("terminate, account NULL") << qint64(50) << QString() << Action::Terminate << true;
    QTest::newRow("restore of an ID given to someone else")
        << qint64(10) << terminatedAgain << Action::Restore << false;
    QTest::newRow("edit of an ID given to someone else") << qint64(30) << activeAgain << Action::Edit << false;
}

// Reads a row as one workstation's grid, lets another connection change the file, then writes from
// the read row and checks whether the write went through.
void TestCollectorStore::writesOnlyTheRowAsItWasRead()
{
    QFETCH(qint64, id);
    QFETCH(QString, meanwhile);
    QFETCH(Action, action);
    QFETCH(bool, written);

    // The fixture plus row 50 in office 010202, with NULL account, identity number and password.
    TestDatabase db(collectorFixture
                    + u"INSERT INTO 临停收费员 (ID, 管理处, 登录账号, 姓名, 身份证, 性别, 登录口令)"
                      u" VALUES (50, '010202', NULL, '无号', NULL, 'F', NULL);"_s);
    QVERIFY(db.openShared());
    CollectorStore store(Database::shared());
    // Read before the other workstation acts; the write below uses this stale copy.
    const Collector row = rowById(id); // as this workstation's grid shows it
    QCOMPARE(row.id, id);
    // The meanwhile script is run statement by statement on the test database's own connection;
    // empty text runs nothing.
    for (const QString &statement : meanwhile.split(u';', Qt::SkipEmptyParts))
        db.run(statement);
    // Taken after the meanwhile changes, so a write that is refused must leave exactly this state.
    const QStringList before = db.snapshot();

    DbError error;
    QString stored;
    WriteOutcome outcome = WriteOutcome::Failed;
    switch (action) {
    case Action::Terminate:
        outcome = store.terminate(row, u"王经理"_s, QDateTime::currentDateTime(), &error);
        break;
    case Action::Restore:
        outcome = store.restore(row, &error);
        break;
    case Action::Reset:
        outcome = store.resetPassword(row, u"fromA"_s, &stored, &error);
        break;
    case Action::Edit: {
        // Keeps the office and appends to the name, so the edit changes the name, sex and
        // password.
        CollectorInput in = input(row.office, row.name + u"改"_s, QString(), true, u"fromA"_s);
        outcome = store.edit(row, in, &error);
        break;
    }
    }
    QVERIFY2(!error.isSet, qPrintable(error.description));
    // Written when the stored row still equals the read one, NotWritten when not, and never
    // Failed.
    QCOMPARE(outcome, written ? WriteOutcome::Written : WriteOutcome::NotWritten);
    // A write that went through may change only the target row.
    if (written)
        QCOMPARE(withoutCollector(db.snapshot(), id), withoutCollector(before, id));
    else
        QCOMPARE(db.snapshot(), before);
}

// Every account but 0012 and 3456 is stored with a trailing blank; two adds must take exactly
// those two, and a third finds none free.
void TestCollectorStore::accountsWithTrailingBlanksAreTaken()
{
    // Stored accounts end in a blank, as a char column leaves them: they are
    // taken all the same (trailing blanks do not count, as on SQL Server).
    TestDatabase db(uR"(
WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 9999)
INSERT INTO 临停收费员 (管理处, 登录账号, 姓名) SELECT '9', printf('%04d ', x), 'taken' FROM n
    WHERE x NOT IN (12, 3456);
)"_s);
    QVERIFY(db.openShared());
    CollectorStore store(Database::shared());
    DbError error;
    QStringList accounts;
    // Each add picks at random, so the two accounts may come in either order.
    for (int i = 0; i < 2; ++i) {
        QString account;
        QVERIFY_STORE(store.add(input(u"010201"_s, u"新"_s, QString(), true, QString()), &account, &error)
                          == CollectorStore::AddOutcome::Added,
                      error);
        accounts << account;
    }
    // Sorted so the compare does not depend on the order of the draws.
    accounts.sort();
    QCOMPARE(accounts, (QStringList{u"0012"_s, u"3456"_s}));
    QString account;
    // Both free accounts are used up, so the third add reports AccountsExhausted.
    QCOMPARE(store.add(input(u"010201"_s, u"新"_s, QString(), true, QString()), &account, &error),
             CollectorStore::AddOutcome::AccountsExhausted);
}

// Office code '010201 B' holds a blank; it must be listed and queried whole, not cut at the blank
// to '010201'.
void TestCollectorStore::officeCodeWithBlankIsKeptWhole()
{
    TestDatabase db(collectorFixture + uR"(
INSERT INTO 设置管理处 (GYD_DH, Gyd_name, 对应部门代号) VALUES ('010201', '东区一处', '0102');
INSERT INTO 设置管理处 (GYD_DH, Gyd_name, 对应部门代号) VALUES ('010201 B', '东区一处B座', '0102');
INSERT INTO 临停收费员 (管理处, 登录账号, 姓名) VALUES ('010201 B', '7001', 'B座一号');
)"_s);
    QVERIFY(db.openShared());
    CollectorStore store(Database::shared());
    DbError error;
    QList<CodeAndName> offices;
    QVERIFY_STORE(CollectorQueries(store.database()).loadOffices(u"0102"_s, &offices, &error) == ReadOutcome::Complete,
                  error);
    // '010201' and '010201 B' in that order, the longer code second by the sort on length.
    QCOMPARE(offices.size(), 2);
    QCOMPARE(offices.at(1).code, u"010201 B"_s);
    QCOMPARE(offices.at(1).name, u"东区一处B座"_s);
    QList<Collector> rows;
    // Queried by the full code, only the B row comes back; cutting at the blank would find the
    // fixture's four collectors of 010201 instead.
    QVERIFY_STORE(CollectorQueries(store.database()).loadCollectors(offices.at(1).code, true, &rows, &error)
                      == ReadOutcome::Complete,
                  error);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).name, u"B座一号"_s);
}

// ---- add -----------------------------------------------------------------

void TestCollectorStore::addStoresRow_data()
{
    // expected holds the columns from 姓名 onward, since the office is the input's and the account
    // is drawn.
    QTest::addColumn<CollectorInput>("in");
    QTest::addColumn<QString>("expected"); // the row after 管理处|登录账号|

    // The name is kept as typed, the identity number and password lose their outer blanks, male
    // becomes 'M', and the termination columns stay NULL.
    QTest::newRow("name untrimmed, others trimmed")
        << input(u"010201"_s, u"  王 小明 "_s, u"  11010519491231002X "_s, true, u" p w  "_s)
        << u"  王 小明 |11010519491231002X|M|p w|<null>|<null>"_s;
    // Blank identity number and password trim to empty and are stored as NULL; male false becomes
    // 'F'.
    QTest::newRow("blank identity number and password store NULL")
        << input(u"010201"_s, u"李红"_s, u"   "_s, false, u"  "_s) << u"李红|<null>|F|<null>|<null>|<null>"_s;
    // Office 010203 has no collectors in the fixture, and the add stores it as given.
    QTest::newRow("empty identity number and password store NULL")
        << input(u"010203"_s, u"李红"_s, QString(), false, QString()) << u"李红|<null>|F|<null>|<null>|<null>"_s;
    QTest::newRow("hostile values stored literally")
        << input(u"010201"_s, u"' or '1'='1"_s, u"--"_s, true, u";"_s) << u"' or '1'='1|--|M|;|<null>|<null>"_s;
}

// Adds one collector to the common fixture and checks its account and row, and that nothing else
// changed.
void TestCollectorStore::addStoresRow()
{
    QFETCH(CollectorInput, in);
    QFETCH(QString, expected);

    const QStringList before = m_db->snapshot();
    // Accounts in use before the add, to check the new one is not among them.
    const QStringList accountsBefore = m_db->rows(u"SELECT 登录账号 FROM 临停收费员"_s);

    QString account;
    DbError error;
    QVERIFY_STORE(m_store->add(in, &account, &error) == CollectorStore::AddOutcome::Added, error);
    QVERIFY(!error.isSet);
    // Four ASCII digits, not 0000 and not any account already stored.
    QVERIFY2(QRegularExpression(u"^[0-9]{4}$"_s).match(account).hasMatch(), qPrintable(account));
    QVERIFY(account != u"0000"_s);
    QVERIFY(!accountsBefore.contains(account));

    // Fixture IDs end at 40, so the one row above that is the new one.
    const QStringList added = m_db->rows(u"SELECT %1 FROM 临停收费员 WHERE ID > 40"_s.arg(collectorColumns));
    QCOMPARE(added, QStringList{in.officeCode + u'|' + account + u'|' + expected});
    // The new row has the highest ID; without it the snapshot must equal the one before.
    const qint64 newId = m_db->scalar(u"SELECT max(ID) FROM 临停收费员"_s).toLongLong();
    QCOMPARE(withoutCollector(m_db->snapshot(), newId), before);
}

// Six accounts are free in office 9, but 0815 and 8123 are taken elsewhere, so exactly 0001, 0427,
// 5000 and 9999 may be drawn.
void TestCollectorStore::addTakesOnlyAccountsFreeInWholeTable()
{
    // Every account is taken by office 9 except four; the first of them is
    // taken in the target office itself, the second in another office.
    const QStringList freeInOffice9{u"0001"_s, u"0427"_s, u"5000"_s, u"8123"_s, u"9999"_s, u"0815"_s};
    // Own database without the common fixture, so 0427 is free here.
    TestDatabase db(accountsTakenExcept(freeInOffice9)
                    + u"INSERT INTO 临停收费员 (管理处, 登录账号, 姓名) VALUES ('010201', '0815', 'a');\n"
                      u"INSERT INTO 临停收费员 (管理处, 登录账号, 姓名) VALUES ('010202', '8123', 'b');\n"_s);
    QVERIFY(db.openShared());
    CollectorStore store(Database::shared());

    QSet<QString> accounts;
    for (int i = 0; i < 4; ++i) {
        QString account;
        DbError error;
        QVERIFY_STORE(store.add(input(u"010201"_s, u"新%1"_s.arg(i), QString(), true, QString()), &account, &error)
                          == CollectorStore::AddOutcome::Added,
                      error);
        accounts.insert(account);
    }
    // Four adds take the four free accounts in some order.
    QCOMPARE(accounts, (QSet<QString>{u"0001"_s, u"0427"_s, u"5000"_s, u"9999"_s}));
    QCOMPARE(db.scalar(u"SELECT count(*) - count(DISTINCT 登录账号) FROM 临停收费员"_s).toInt(), 0);
    // 9993 office-9 rows, the 2 rows taking 0815 and 8123, and the 4 new ones give 9999, every
    // account once.
    QCOMPARE(db.scalar(u"SELECT count(*) FROM 临停收费员"_s).toInt(), 9999);
}

// With a single free account among 9999, the add must still find it in at most three statements.
void TestCollectorStore::addFindsLastFreeAccountInFewStatements()
{
    TestDatabase db(accountsTakenExcept({u"4711"_s}));
    QVERIFY(db.openShared());
    CollectorStore store(Database::shared());
    QCOMPARE(db.scalar(u"SELECT count(*) FROM 临停收费员"_s).toInt(), 9998);

    // The shared Database counts the statements it runs, so the difference measures the add alone.
    const qint64 statementsBefore = Database::shared().statementCount();
    QString account;
    DbError error;
    QVERIFY_STORE(store.add(input(u"010201"_s, u"最后一位"_s, QString(), false, QString()), &account, &error)
                      == CollectorStore::AddOutcome::Added,
                  error);
    const qint64 statements = Database::shared().statementCount() - statementsBefore;
    // Three at most, however few accounts are free, so the add cannot be trying stored accounts
    // one statement at a time.
    QVERIFY2(statements <= 3, qPrintable(QString::number(statements)));
    QCOMPARE(account, u"4711"_s);
    QCOMPARE(db.rows(u"SELECT %1 FROM 临停收费员 WHERE 管理处 = '010201'"_s.arg(collectorColumns)),
             QStringList{u"010201|4711|最后一位|<null>|F|<null>|<null>|<null>"_s});
}

// With all 9999 accounts taken, add reports AccountsExhausted, clears the account, writes nothing
// and leaves the file writable.
void TestCollectorStore::addWithAllAccountsTakenWritesNothing()
{
    TestDatabase db(accountsTakenExcept({}));
    QVERIFY(db.openShared());
    CollectorStore store(Database::shared());
    QCOMPARE(db.scalar(u"SELECT count(*) FROM 临停收费员"_s).toInt(), 9999);
    const QStringList before = db.snapshot();

    // Set beforehand to show the add clears it when no account is free.
    QString account = u"left over"_s;
    DbError error;
    QCOMPARE(store.add(input(u"010201"_s, u"多余"_s, QString(), true, QString()), &account, &error),
             CollectorStore::AddOutcome::AccountsExhausted);
    // Nothing in the database changed either.
    QVERIFY(account.isEmpty());
    QCOMPARE(db.snapshot(), before);
    // The write lock has been given back: another connection can write.
    db.run(u"UPDATE 临停收费员 SET 姓名 = 'still writable' WHERE 登录账号 = '0001'"_s);
    QCOMPARE(db.scalar(u"SELECT 姓名 FROM 临停收费员 WHERE 登录账号 = '0001'"_s).toString(), u"still writable"_s);
}

// With three free accounts, 60 seeded picks must each be one of them and every one must come out
// at least once.
void TestCollectorStore::everyFreeAccountComesOut()
{
    const QStringList free{u"0002"_s, u"5555"_s, u"9998"_s};
    TestDatabase db(accountsTakenExcept(free));
    QVERIFY(db.openShared());
    CollectorStore store(Database::shared());
    // A fixed seed makes the sequence of picks the same on every run.
    store.setRandomSeed(20240229);

    QHash<QString, int> seen;
    // pickFreeAccount stores nothing, so the same account may come out again.
    for (int i = 0; i < 60; ++i) {
        QString account;
        DbError error;
        QVERIFY_STORE(store.pickFreeAccount(&account, &error), error);
        QVERIFY2(free.contains(account), qPrintable(account));
        ++seen[account];
    }
    // Each free account came out at least once.
    for (const QString &account : free)
        QVERIFY2(seen.value(account) > 0, qPrintable(account));
}

void TestCollectorStore::pickNeverReturnsTakenAccount()
{
    // Every odd account is taken: a pick must always be even, also when the
    // first random candidates hit taken ones.
    TestDatabase db(uR"(
WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 2 FROM n WHERE x < 9997)
INSERT INTO 临停收费员 (管理处, 登录账号, 姓名) SELECT '9', printf('%04d', x), 'odd' FROM n;
)"_s);
    QVERIFY(db.openShared());
    CollectorStore store(Database::shared());
    // A fixed seed keeps the run repeatable.
    store.setRandomSeed(7);

    QSet<QString> seen;
    // The free accounts are the 4999 even numbers from 0002 to 9998.
    for (int i = 0; i < 200; ++i) {
        QString account;
        DbError error;
        QVERIFY_STORE(store.pickFreeAccount(&account, &error), error);
        QVERIFY2(QRegularExpression(u"^[0-9]{4}$"_s).match(account).hasMatch(), qPrintable(account));
        const int n = account.toInt();
        // 0000 is no account, so the lowest even pick is 2.
        QVERIFY2(n >= 2 && n <= 9998 && n % 2 == 0, qPrintable(account));
        seen.insert(account);
    }
    // More than 100 distinct accounts out of 200 picks.
    QVERIFY(seen.size() > 100); // spread over the free accounts, not stuck on a few
}

// 9699 accounts from 0301 to 9999 are taken; two processes add 150 each to different offices at
// the same time, and together they must use exactly 0001 to 0300.
void TestCollectorStore::twoProcessesNeverShareAnAccount()
{
    // Only the 300 accounts 0001 to 0300 are free, exactly as many as the two
    // processes add: a check and an insert that interleave with the other
    // process would take an account twice and leave a free one behind.
    TestDatabase db(uR"(
WITH RECURSIVE n(x) AS (SELECT 301 UNION ALL SELECT x + 1 FROM n WHERE x < 9999)
INSERT INTO 临停收费员 (管理处, 登录账号, 姓名) SELECT '9', printf('%04d', x), 'taken' FROM n;
)"_s);
    // Each process gets the database file, its office and a count; both start before either is
    // waited for, so their adds overlap.
    QProcess first;
    QProcess second;
    first.start(QStringLiteral(PARQUELL_ADD_COLLECTORS), {db.path(), u"010201"_s, u"150"_s});
    second.start(QStringLiteral(PARQUELL_ADD_COLLECTORS), {db.path(), u"010202"_s, u"150"_s});
    QVERIFY(first.waitForStarted());
    QVERIFY(second.waitForStarted());
    // Up to four minutes each, for 150 adds under contention.
    QVERIFY(first.waitForFinished(240000));
    QVERIFY(second.waitForFinished(240000));

    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    // A nonzero exit shows the process's standard error as the failure message.
    QVERIFY2(first.exitCode() == 0, first.readAllStandardError().constData());
    QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());

    const QString added = u" FROM 临停收费员 WHERE 管理处 IN ('010201', '010202')"_s;
    // 300 new rows, 150 of them in 010201.
    QCOMPARE(db.scalar(u"SELECT count(*)"_s + added).toInt(), 300);
    QCOMPARE(db.scalar(u"SELECT count(*)"_s + added + u" AND 管理处 = '010201'"_s).toInt(), 150);
    QCOMPARE(db.scalar(u"SELECT count(DISTINCT 登录账号)"_s + added).toInt(), 300);
    QCOMPARE(db.scalar(u"SELECT min(登录账号)"_s + added).toString(), u"0001"_s);
    // The new rows span 0001 to 0300 with 300 distinct accounts, so no free account was skipped
    // and none taken twice.
    QCOMPARE(db.scalar(u"SELECT max(登录账号)"_s + added).toString(), u"0300"_s);
    // The whole table still holds each of the 9999 accounts once.
    QCOMPARE(db.scalar(u"SELECT count(DISTINCT 登录账号) FROM 临停收费员"_s).toInt(), 9999);
}

// ---- edit ----------------------------------------------------------------

void TestCollectorStore::editChangesOnlyEditableColumns_data()
{
    // account is the one the grid row carries, which must match the stored account for the edit to
    // go through.
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("account");
    QTest::addColumn<CollectorInput>("in");
    QTest::addColumn<QString>("expected");

    // Edit ignores the input office: row 10 keeps 010201, its account and its termination, while
    // name, identity number, sex and password change.
    QTest::newRow("terminated collector keeps termination, office and account")
        << qint64(10) << u"0815"_s << input(u"999999"_s, u" 新名 "_s, u" 11010519491231002X  "_s, true, u" p "_s)
        << u"010201|0815| 新名 |11010519491231002X|M|p|2023-05-06T07:08:09|王五"_s;
    // Blank identity number and password trim to empty and clear the columns to NULL; male false
    // writes 'F'.
    QTest::newRow("blank identity number and password clear them")
        << qint64(30) << u"0427"_s << input(u"010201"_s, u"张三丰"_s, u"   "_s, false, u"  "_s)
        << u"010201|0427|张三丰|<null>|F|<null>|<null>|<null>"_s;
    QTest::newRow("hostile values stored literally")
        << qint64(30) << u"0427"_s << input(u"010201"_s, u"' or '1'='1"_s, u"--"_s, true, u";"_s)
        << u"010201|0427|' or '1'='1|--|M|;|<null>|<null>"_s;
}

// Edits a row read from the fixture and checks its stored columns and that nothing else changed.
void TestCollectorStore::editChangesOnlyEditableColumns()
{
    QFETCH(qint64, id);
    QFETCH(QString, account);
    QFETCH(CollectorInput, in);
    QFETCH(QString, expected);

    const QStringList before = m_db->snapshot();

    DbError error;
    // The grid row carries the stored account, so the edit finds the row as read.
    QVERIFY_STORE(m_store->edit(rowWithAccount(id, account), in, &error) == WriteOutcome::Written, error);
    QVERIFY(!error.isSet);
    // The whole stored row must equal the expected one, including columns the edit must not touch.
    QCOMPARE(rowOf(*m_db, id), expected);
    QCOMPARE(withoutCollector(m_db->snapshot(), id), withoutCollector(before, id));
}

// ---- failures ------------------------------------------------------------

void TestCollectorStore::failedStatementReportsError_data()
{
    // Each call paired with a table its statement reads or writes.
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<Call>("call");

    QTest::newRow("special right") << u"专项审核权限表"_s << Call::SpecialRight;
    // The departments query reads the parent links, so dropping 上级部门new makes it fail.
    QTest::newRow("departments") << u"上级部门new"_s << Call::Departments;
    QTest::newRow("offices") << u"设置管理处"_s << Call::Offices;
    QTest::newRow("collectors") << u"临停收费员"_s << Call::Collectors;
    QTest::newRow("terminate") << u"临停收费员"_s << Call::Terminate;
    QTest::newRow("restore") << u"临停收费员"_s << Call::Restore;
    QTest::newRow("reset") << u"临停收费员"_s << Call::Reset;
    QTest::newRow("add") << u"临停收费员"_s << Call::Add;
    QTest::newRow("edit") << u"临停收费员"_s << Call::Edit;
    QTest::newRow("pick account") << u"临停收费员"_s << Call::PickAccount;
}

// Drops a table the call needs and checks that it reports failure with the database's message,
// then that the file is still writable.
void TestCollectorStore::failedStatementReportsError()
{
    QFETCH(QString, dropped);
    QFETCH(Call, call);

    // Read before the table goes, as the grid had them.
    const Collector active = rowById(30);
    const Collector terminated = rowById(10);
    const Collector edited = rowWithAccount(30, u"0427"_s);
    // Dropped through the test database's connection, after the rows above were read.
    m_db->run(u"DROP TABLE "_s + dropped);

    // Stays false unless the call reports failure; a call that succeeded fails the QVERIFY below.
    DbError error;
    bool failed = false;
    switch (call) {
    case Call::SpecialRight: {
        bool all = false;
        failed = CollectorQueries(m_store->database()).checkSpecialRight(u"0102"_s, u"0305"_s, &all, &error)
                 != ReadOutcome::Complete;
        break;
    }
    case Call::Departments: {
        QList<CodeAndName> entries;
        failed = CollectorQueries(m_store->database()).loadDepartments(true, QString(), &entries, &error)
                 != ReadOutcome::Complete;
        break;
    }
    case Call::Offices: {
        QList<CodeAndName> entries;
        failed
            = CollectorQueries(m_store->database()).loadOffices(u"0102"_s, &entries, &error) != ReadOutcome::Complete;
        break;
    }
    case Call::Collectors: {
        QList<Collector> rows;
        failed = CollectorQueries(m_store->database()).loadCollectors(u"010201"_s, true, &rows, &error)
                 != ReadOutcome::Complete;
        break;
    }
    case Call::Terminate:
        failed = m_store->terminate(active, u"王经理"_s, QDateTime::currentDateTime(), &error) == WriteOutcome::Failed;
        break;
    case Call::Restore:
        failed = m_store->restore(terminated, &error) == WriteOutcome::Failed;
        break;
    case Call::Reset: {
        QString stored;
        failed = m_store->resetPassword(active, u"x"_s, &stored, &error) == WriteOutcome::Failed;
        break;
    }
    case Call::Add: {
        QString account;
        failed = m_store->add(input(u"010201"_s, u"新"_s, QString(), true, QString()), &account, &error)
                 == CollectorStore::AddOutcome::Failed;
        break;
    }
    case Call::Edit:
        failed = m_store->edit(edited, input(u"010201"_s, u"新"_s, QString(), true, QString()), &error)
                 == WriteOutcome::Failed;
        break;
    case Call::PickAccount: {
        QString account;
        failed = !m_store->pickFreeAccount(&account, &error);
        break;
    }
    default:
        QFAIL("no such call");
    }
    // Read calls fail by not returning Complete, writes by returning Failed, and the pick by
    // returning false.
    QVERIFY(failed);
    QVERIFY(error.isSet);
    // The message must carry the database's own text about the missing table.
    QVERIFY2(error.description.contains(u"no such table"_s), qPrintable(error.description));

    // A failed add gives the write lock back: another connection can write.
    m_db->run(u"CREATE TABLE after_failure (a INTEGER)"_s);
    // The new table is readable, so the DDL above was committed.
    QCOMPARE(m_db->scalar(u"SELECT count(*) FROM after_failure"_s).toInt(), 0);
}

// ---- the text of all taken accounts --------------------------------------

void TestCollectorStore::takenAccountsText_data()
{
    // joined is the text of taken accounts, comma-separated; taken lists the numbers that must be
    // flagged.
    QTest::addColumn<QString>("joined");
    QTest::addColumn<QList<int>>("taken");

    // Empty text flags nothing.
    QTest::newRow("empty") << QString() << QList<int>{};
    QTest::newRow("as SQLite joins them") << u"0001,0427,9999"_s << QList<int>{1, 427, 9999};
    // A leading comma gives an empty first entry, which is skipped.
    QTest::newRow("as the XML path joins them, leading comma") << u",0815,1234"_s << QList<int>{815, 1234};
    // Blanks before and after an account are ignored.
    QTest::newRow("blanks around an account do not count") << u",0007 , 0008,  0009  "_s << QList<int>{7, 8, 9};
    // Only four ASCII digits from 0001 to 9999 count: 0000, five digits, a letter, three digits,
    // empty, blank-only, letters and full-width digits are all skipped, leaving 42.
    QTest::newRow("not accounts: ignored") << u"0000,10000,12a4,123,,  ,abcd,０１２３,0042"_s << QList<int>{42};
    // A tab is not trimmed, so "\t0005" is no account and only 6 is flagged.
    QTest::newRow("a tab is no blank") << u"\t0005,0006"_s << QList<int>{6};
}

// Parses the text into one flag per account number and compares the indices of set flags with the
// expected list.
void TestCollectorStore::takenAccountsText()
{
    QFETCH(QString, joined);
    QFETCH(QList<int>, taken);
    // One flag per number from 0 to AccountNumbers::last, true where that account is taken.
    const QList<bool> flags = AccountNumbers::takenIn(joined);
    // Index 0 is included, so the size is last + 1.
    QCOMPARE(flags.size(), AccountNumbers::last + 1);
    QList<int> found;
    for (int n = 0; n < flags.size(); ++n) {
        if (flags.at(n))
            found << n;
    }
    QCOMPARE(found, taken);
}

// Draws 200000 numbers with a fixed seed and checks that the smallest and largest drawn are
// exactly first and last.
void TestCollectorStore::accountDrawCoversTheRange()
{
    // Seeded, so a draw that lost its offset fails every time, not by luck:
    // "0000" must never come, "0001" and "9999" must.
    QRandomGenerator random(20261213);
    // Start at the opposite ends, so each bound must be reached by a draw and not held from the
    // start.
    int lowest = AccountNumbers::last, highest = AccountNumbers::first;
    for (int i = 0; i < 200000; ++i) {
        const int n = AccountNumbers::draw(random);
        lowest = qMin(lowest, n);
        highest = qMax(highest, n);
    }
    QCOMPARE(lowest, AccountNumbers::first);
    QCOMPARE(highest, AccountNumbers::last);
}

// Runs the test slots with a QCoreApplication and no GUI; the moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestCollectorStore)
#include "tst_collectorstore.moc"
