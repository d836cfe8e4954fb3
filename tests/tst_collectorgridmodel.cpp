// The collector grid's model under QAbstractItemModelTester: filled from a
// real database, cleared, a row terminated and restored, a password set.
// Every change must keep the model consistent for any view, a reload must
// reset it exactly once and a cell change must name just that cell.
#include "TestChecks.h"
#include "TestDatabase.h"
#include "collectors/CollectorGridModel.h"
#include "collectors/CollectorQueries.h"
#include "collectors/CollectorStore.h"
#include "db/Database.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Office 0101 holds three collectors, one of them terminated; office 0102
// holds one; office 0103 none.
const QString fixture = uR"(
INSERT INTO 临停收费员 (ID, 管理处, 登录账号, 姓名, 身份证, 性别, 登录口令, 终止日期, 终止人)
    VALUES (1, '0101', '0001', '张三', '11010519491231002X', 'M', 'pw1', NULL, NULL);
INSERT INTO 临停收费员 (ID, 管理处, 登录账号, 姓名, 身份证, 性别, 登录口令, 终止日期, 终止人)
    VALUES (2, '0101', '0002', '李四', NULL, 'F', NULL, '2023-05-06T07:08:09', '王五');
INSERT INTO 临停收费员 (ID, 管理处, 登录账号, 姓名, 身份证, 性别, 登录口令, 终止日期, 终止人)
    VALUES (3, '0101', '0003', '赵六', NULL, NULL, 'pw3', NULL, NULL);
INSERT INTO 临停收费员 (ID, 管理处, 登录账号, 姓名, 身份证, 性别, 登录口令, 终止日期, 终止人)
    VALUES (4, '0102', '0004', '孙七', NULL, 'M', 'pw4', NULL, NULL);
)"_s;

} // namespace

// Each slot runs between init and cleanup, so every test function, and every data row of a
// data-driven one, gets a freshly seeded database, an empty model and a new tester.
class TestCollectorGridModel : public QObject
{
    Q_OBJECT

private slots:
    // Seeds the fixture and makes it the shared connection before the model exists, so every later
    // loadOffice reads these four rows; a failed QVERIFY here fails the test function before it
    // starts.
    void init();
    void cleanup();

    void everyReloadResetsOnce();
    void terminateAndRestoreChangeTheRow();
    void terminatedRowIsGreyAndSaysWhy();
    void sortByHeading_data();
    void sortByHeading();
    void passwordChangesItsCell_data();
    void passwordChangesItsCell();

private:
    // Fills the model with the office's collectors as the form reads them.
    bool loadOffice(const QString &office);

    // Owned here so that cleanup can destroy the three objects in a chosen order rather than the
    // order of declaration.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<CollectorGridModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void TestCollectorGridModel::init()
{
    m_db = std::make_unique<TestDatabase>(fixture);
    QVERIFY(m_db->openShared());
    m_model = std::make_unique<CollectorGridModel>();
    // Attached before the first change, it checks every one that follows.
    m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(),
                                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
}

// The tester goes first because it is attached to the model and watches its signals; the model and
// then the database follow, the reverse of init.
void TestCollectorGridModel::cleanup()
{
    m_tester.reset();
    m_model.reset();
    m_db.reset();
}

// Reads through CollectorQueries::loadCollectors with true, the ordering flag that
// tst_collectorqueries names orderById, so rows arrive in ID order and fixture ID n lands on row
// n-1. Any outcome other than Complete logs the store error and returns false for the caller's
// QVERIFY, leaving the model as it was.
bool TestCollectorGridModel::loadOffice(const QString &office)
{
    CollectorStore store(Database::shared());
    QList<Collector> rows;
    DbError error;
    if (CollectorQueries(store.database()).loadCollectors(office, true, &rows, &error) != ReadOutcome::Complete) {
        qWarning("%s", qPrintable(describeStoreError(error)));
        return false;
    }
    // One call replaces all the rows; everyReloadResetsOnce expects exactly one modelReset from
    // it.
    m_model->setCollectors(rows);
    return true;
}

// The spies exist before the first load, so its reset counts too. Every setCollectors and every
// clear adds one reset, even when an empty grid is cleared or the same office is loaded twice, so
// the six operations yield counts 1 through 6.
void TestCollectorGridModel::everyReloadResetsOnce()
{
    QSignalSpy resets(m_model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(m_model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy inserts(m_model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removals(m_model.get(), &QAbstractItemModel::rowsRemoved);

    QVERIFY(loadOffice(u"0101"_s));
    QCOMPARE(resets.size(), 1);
    QCOMPARE(m_model->rowCount(), 3);
    QCOMPARE(m_model->columnCount(), int(CollectorGridModel::ColumnCount));
    // Row 1 is fixture ID 2, the terminated collector, so its action cell offers 恢复 instead of 终止.
    QCOMPARE(m_model->cellText(1, CollectorGridModel::Name), u"李四"_s);
    QCOMPARE(m_model->cellText(1, CollectorGridModel::StatusAction), u"恢复"_s);
    // The Index column numbers rows from 1, so the third row shows 3.
    QCOMPARE(m_model->cellText(2, CollectorGridModel::Index), u"3"_s);

    // Another office: one reset, the old rows gone.
    QVERIFY(loadOffice(u"0102"_s));
    QCOMPARE(resets.size(), 2);
    QCOMPARE(m_model->rowCount(), 1);
    QCOMPARE(m_model->cellText(0, CollectorGridModel::Id), u"4"_s);

    // The same office again still resets: the rows may have changed.
    QVERIFY(loadOffice(u"0102"_s));
    QCOMPARE(resets.size(), 3);
    QCOMPARE(m_model->rowCount(), 1);

    m_model->clear();
    QCOMPARE(resets.size(), 4);
    QCOMPARE(m_model->rowCount(), 0);

    // An office without collectors, and clearing an empty grid.
    QVERIFY(loadOffice(u"0103"_s));
    QCOMPARE(resets.size(), 5);
    QCOMPARE(m_model->rowCount(), 0);
    m_model->clear();
    QCOMPARE(resets.size(), 6);

    // A reload is a reset and nothing else.
    QCOMPARE(changes.size(), 0);
    QCOMPARE(inserts.size(), 0);
    QCOMPARE(removals.size(), 0);
}

// Loaded before the spies are attached, so the load's own reset is not counted and the final
// resets.size() of 0 covers only the two setTerminated calls.
void TestCollectorGridModel::terminateAndRestoreChangeTheRow()
{
    QVERIFY(loadOffice(u"0101"_s));
    QSignalSpy resets(m_model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(m_model.get(), &QAbstractItemModel::dataChanged);
    const QModelIndex status = m_model->index(0, CollectorGridModel::StatusAction);
    // The whole row changes colour, so the whole row is reported.
    const QModelIndex first = m_model->index(0, 0);
    // Assumes ColumnCount is one past the last column, so this index is the rightmost cell of row
    // 0.
    const QModelIndex last = m_model->index(0, CollectorGridModel::ColumnCount - 1);

    // The note keeps only minutes of the moment and appends the operator, in the form the expected
    // text two lines down shows.
    m_model->setTerminated(0, true, QDateTime(QDate(2024, 5, 6), QTime(7, 8)), u"王经理"_s);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.at(0).at(0).toModelIndex(), first);
    QCOMPARE(changes.at(0).at(1).toModelIndex(), last);
    QCOMPARE(m_model->data(status).toString(), u"恢复"_s);
    QVERIFY(m_model->collector(0).terminated);
    QCOMPARE(m_model->terminationNote(0), u"已终止：2024-05-06 07:08，操作员 王经理"_s);

    // Called without a moment or operator, the restore leaves terminationNote as a null QString.
    m_model->setTerminated(0, false);
    QCOMPARE(changes.size(), 2);
    QCOMPARE(changes.at(1).at(0).toModelIndex(), first);
    QCOMPARE(changes.at(1).at(1).toModelIndex(), last);
    QCOMPARE(m_model->terminationNote(0), QString());
    QCOMPARE(m_model->data(status).toString(), u"终止"_s);
    QVERIFY(!m_model->collector(0).terminated);

    // The other rows are untouched, and no reset was needed.
    QCOMPARE(m_model->cellText(1, CollectorGridModel::StatusAction), u"恢复"_s);
    QCOMPARE(m_model->cellText(2, CollectorGridModel::StatusAction), u"终止"_s);
    QCOMPARE(resets.size(), 0);
    QCOMPARE(m_model->rowCount(), 3);
}

// The scan keeps the last terminated row it sees; with fixture 0101 that is row 1, ID 2.
void TestCollectorGridModel::terminatedRowIsGreyAndSaysWhy()
{
    QVERIFY(loadOffice(u"0101"_s));
    int terminatedRow = -1;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->collector(row).terminated)
            terminatedRow = row;
    }
    QVERIFY(terminatedRow >= 0);
    const Collector &c = m_model->collector(terminatedRow);
    // The fixture stores a moment for ID 2, so a terminated row must come back with a valid
    // terminatedAt.
    QVERIFY(c.terminatedAt.isValid()); // read from the table as it stands
    const QString note = u"已终止：%1，操作员 %2"_s.arg(c.terminatedAt.toString(u"yyyy-MM-dd HH:mm"_s), c.terminatedBy);
    // Only columns placed before Id in the enum are checked. The two action columns must be pure
    // blue (0, 0, 255) and all others grey (128, 128, 128), and every tooltip must end with the
    // note rebuilt from the collector's own fields.
    for (int column = 0; column < CollectorGridModel::Id; ++column) {
        const QModelIndex cell = m_model->index(terminatedRow, column);
        const QColor colour = cell.data(Qt::ForegroundRole).value<QBrush>().color();
        const bool action = column == CollectorGridModel::StatusAction || column == CollectorGridModel::ResetAction;
        QCOMPARE(colour, action ? QColor(0, 0, 255) : QColor(128, 128, 128));
        QVERIFY2(cell.data(Qt::ToolTipRole).toString().endsWith(note),
                 qPrintable(cell.data(Qt::ToolTipRole).toString()));
    }
    // A long name shows whole in its tooltip; an active row has no note.
    const int active = terminatedRow == 0 ? 1 : 0;
    QCOMPARE(m_model->index(active, CollectorGridModel::Name).data(Qt::ToolTipRole).toString(),
             m_model->collector(active).name);
}

// Zero clicks keeps the load order, which is ID order: accounts 0003, 0001, 0002 as sortByHeading
// inserts them. One click sorts ascending, a second click reverses the order, and a click on the
// Index column leaves the order alone.
void TestCollectorGridModel::sortByHeading_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QStringList>("accounts"); // top to bottom

    QTest::newRow("not sorted") << int(CollectorGridModel::Account) << 0
                                << QStringList{u"0003"_s, u"0001"_s, u"0002"_s};
    QTest::newRow("account") << int(CollectorGridModel::Account) << 1 << QStringList{u"0001"_s, u"0002"_s, u"0003"_s};
    QTest::newRow("account, reversed") << int(CollectorGridModel::Account) << 2
                                       << QStringList{u"0003"_s, u"0002"_s, u"0001"_s};
    // Pinyin order: 李 (li) before 王 (wang) before 张 (zhang).
    QTest::newRow("name") << int(CollectorGridModel::Name) << 1 << QStringList{u"0002"_s, u"0003"_s, u"0001"_s};
    QTest::newRow("the index column does not sort")
        << int(CollectorGridModel::Index) << 1 << QStringList{u"0003"_s, u"0001"_s, u"0002"_s};
}

// Replaces the fixture with three rows whose ID, account and name orders all differ, so each
// expected ordering can only come from the sort.
void TestCollectorGridModel::sortByHeading()
{
    QFETCH(int, column);
    QFETCH(int, clicks);
    QFETCH(QStringList, accounts);

    m_db->run(u"DELETE FROM 临停收费员"_s);
    m_db->run(u"INSERT INTO 临停收费员 (ID, 管理处, 登录账号, 姓名) VALUES (1, '0101', '0003', '王五')"_s);
    m_db->run(u"INSERT INTO 临停收费员 (ID, 管理处, 登录账号, 姓名) VALUES (2, '0101', '0001', '张三')"_s);
    m_db->run(u"INSERT INTO 临停收费员 (ID, 管理处, 登录账号, 姓名) VALUES (3, '0101', '0002', '李四')"_s);
    QVERIFY(loadOffice(u"0101"_s));
    for (int i = 0; i < clicks; ++i)
        m_model->sortBy(column);
    // 序 keeps numbering rows top to bottom.
    const auto shown = [this] {
        QStringList out;
        for (int row = 0; row < m_model->rowCount(); ++row)
            out << m_model->cellText(row, CollectorGridModel::Index) + u':'
                       + m_model->cellText(row, CollectorGridModel::Account);
        return out;
    };
    // Turns the expected accounts into "position:account", e.g. {0002, 0003, 0001} becomes
    // {1:0002, 2:0003, 3:0001}, so the check also proves Index renumbers rows after the sort.
    for (qsizetype i = 0; i < accounts.size(); ++i)
        accounts[i] = QString::number(i + 1) + u':' + accounts.at(i);
    QCOMPARE(shown(), accounts);
    // A reload keeps the order.
    QVERIFY(loadOffice(u"0101"_s));
    QCOMPARE(shown(), accounts);
}

void TestCollectorGridModel::passwordChangesItsCell_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("null");

    // Row 0 (ID 1) starts with pw1, row 1 (ID 2) starts with a NULL password, and row 2 (ID 3)
    // starts with pw3. A null QString clears the password and must set passwordIsNull.
    QTest::newRow("new password") << 0 << u"新口令"_s << false;
    QTest::newRow("password for a NULL one") << 1 << u"pw"_s << false;
    QTest::newRow("cleared password is NULL") << 2 << QString() << true;
}

void TestCollectorGridModel::passwordChangesItsCell()
{
    QFETCH(int, row);
    QFETCH(QString, password);
    QFETCH(bool, null);

    QVERIFY(loadOffice(u"0101"_s));
    // The names are captured to prove setPassword neither moves nor rewrites other rows.
    const QStringList namesBefore{m_model->cellText(0, CollectorGridModel::Name),
                                  m_model->cellText(1, CollectorGridModel::Name),
                                  m_model->cellText(2, CollectorGridModel::Name)};
    QSignalSpy resets(m_model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(m_model.get(), &QAbstractItemModel::dataChanged);
    const QModelIndex cell = m_model->index(row, CollectorGridModel::Password);

    // Expects exactly one dataChanged whose top-left and bottom-right are both the Password cell,
    // and no reset.
    m_model->setPassword(row, password);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.at(0).at(0).toModelIndex(), cell);
    QCOMPARE(changes.at(0).at(1).toModelIndex(), cell);
    QCOMPARE(m_model->data(cell).toString(), password);
    QCOMPARE(m_model->collector(row).passwordIsNull, null);
    QCOMPARE(resets.size(), 0);
    QCOMPARE(
        (QStringList{m_model->cellText(0, CollectorGridModel::Name), m_model->cellText(1, CollectorGridModel::Name),
                     m_model->cellText(2, CollectorGridModel::Name)}),
        namesBefore);
}

// Runs with a QCoreApplication only; the .moc include is needed because the Q_OBJECT test class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCollectorGridModel)
#include "tst_collectorgridmodel.moc"
