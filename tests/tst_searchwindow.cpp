/*
 * Drives SearchWindow over CollectorQueries and the roster fixture, and tells when a search ran by
 * the shared database's statement count. Typing searches once the text reaches three characters,
 * Enter searches shorter text, and the same text twice runs no second statement. Choosing a row by
 * mouse or keys emits collectorChosen with department, office and id. Further tests check the
 * department scope, the 200-row cap and its message, very long input, and Esc closing the MDI
 * subwindow. Every test builds its own database and window, so no state carries between them.
 */
#include "RosterFixture.h"
#include "TestDatabase.h"
#include "collectors/CollectorQueries.h"
#include "collectors/SearchResultModel.h"
#include "collectors/SearchWindow.h"
#include "db/Database.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;

using IdList = QList<qint64>;

namespace {

// Result ids in the model's row order, which the tests compare as exact lists.
IdList shownIds(const SearchWindow &window)
{
    IdList out;
    for (const CollectorHit &hit : window.results()->hits())
        out << hit.collector.id;
    return out;
}

// Statements run so far on the shared connection; the tests compare differences, never absolute
// values.
qint64 statements()
{
    return Database::shared().statementCount();
}

} // namespace

class TestSearchWindow : public QObject
{
    Q_OBJECT

private slots:
    void layoutAndNames();
    void typingSearchesFromThreeCharacters();
    void enterSearchesShortText();
    void choosingEmitsTheCollector_data();
    void choosingEmitsTheCollector();
    void onlyVisibleDepartments_data();
    void onlyVisibleDepartments();
    void moreThanShownIsSaid();
    void newScopeSearchesAgain();
    void shorterTextClearsTheStatusLine();
    void hugeTextFindsNothing();
    void escCloses();
};

void TestSearchWindow::layoutAndNames()
{
    TestDatabase db(rosterFixture());
    QVERIFY(db.openShared());
    CollectorQueries queries(Database::shared());
    // The second argument lets the window search every department, and the empty code is the own
    // department.
    SearchWindow window(&queries, true, QString());

    QCOMPARE(window.windowTitle(), u"查找收费员"_s);
    QCOMPARE(window.searchEdit()->objectName(), u"查找"_s);
    QCOMPARE(window.searchEdit()->accessibleName(), u"查找"_s);
    QCOMPARE(window.resultView()->accessibleName(), u"查找结果"_s);
    QStringList headings;
    for (int column = 0; column < window.resultView()->model()->columnCount(); ++column)
        headings << window.resultView()->model()->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(headings, (QStringList{u"部门"_s, u"管理处"_s, u"账号"_s, u"姓名"_s, u"身份证"_s, u"性别"_s, u"状态"_s}));
}

void TestSearchWindow::typingSearchesFromThreeCharacters()
{
    TestDatabase db(rosterFixture());
    QVERIFY(db.openShared());
    CollectorQueries queries(Database::shared());
    SearchWindow window(&queries, true, QString());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const qint64 before = statements();
    QTest::keyClicks(window.searchEdit(), u"04"_s);
    QCOMPARE(statements(), before);
    // Two characters run no statement and show no rows.
    QCOMPARE(window.results()->rowCount(), 0);

    QTest::keyClicks(window.searchEdit(), u"2"_s);
    // The third character runs exactly one statement.
    QCOMPARE(statements(), before + 1);
    QCOMPARE(shownIds(window), (IdList{9, 4, 1, 5, 6, 3}));
    QCOMPARE(window.statusLine()->text(), u"找到 6 名收费员"_s);

    // The cells as the grid shows them; a terminated collector is grey.
    const SearchResultModel *model = window.results();
    // The last row for "042" is id 3, the terminated collector.
    const int last = model->rowCount() - 1;
    QCOMPARE(model->cellText(last, SearchResultModel::Department), u"物业一部"_s);
    QCOMPARE(model->cellText(last, SearchResultModel::Office), u"一管理处"_s);
    QCOMPARE(model->cellText(last, SearchResultModel::Account), u"0420"_s);
    QCOMPARE(model->cellText(last, SearchResultModel::Name), u"赵敏"_s);
    QCOMPARE(model->cellText(last, SearchResultModel::Sex), u"女"_s);
    QCOMPARE(model->cellText(last, SearchResultModel::Status), u"已终止 2025-05-06"_s);
    // Only terminated rows set a foreground colour; active rows leave the role empty.
    QVERIFY(model->data(model->index(last, 0), Qt::ForegroundRole).isValid());
    QVERIFY(!model->data(model->index(0, 0), Qt::ForegroundRole).isValid());
    // An office without a name shows its code.
    QCOMPARE(model->cellText(4, SearchResultModel::Office), u"011002"_s);

    // Enter on the same text, or the same text typed again: no new statement.
    QTest::keyClick(window.searchEdit(), Qt::Key_Return);
    QTest::keyClick(window.searchEdit(), Qt::Key_Backspace);
    QTest::keyClicks(window.searchEdit(), u"2"_s);
    // After Return and retyping back to "042", the count is still before + 1, so a text that was
    // already searched is not searched again.
    QCOMPARE(statements(), before + 1);

    QTest::keyClicks(window.searchEdit(), u"7"_s);
    // "0427" is new text and runs a second statement, which matches only id 1.
    QCOMPARE(statements(), before + 2);
    QCOMPARE(shownIds(window), IdList{1});

    // Clearing the box clears the results.
    window.searchEdit()->clear();
    QCOMPARE(window.results()->rowCount(), 0);
    QVERIFY(window.statusLine()->text().isEmpty());
}

void TestSearchWindow::enterSearchesShortText()
{
    TestDatabase db(rosterFixture());
    QVERIFY(db.openShared());
    CollectorQueries queries(Database::shared());
    SearchWindow window(&queries, true, QString());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const qint64 before = statements();
    // Chinese is set directly: keyClicks cannot type it.
    window.searchEdit()->setText(u"陈静"_s);
    QCOMPARE(statements(), before);
    QTest::keyClick(window.searchEdit(), Qt::Key_Return);
    QCOMPARE(statements(), before + 1);
    QCOMPARE(shownIds(window), (IdList{4, 1}));
    // The keypad Enter on the text already searched runs nothing new.
    QTest::keyClick(window.searchEdit(), Qt::Key_Enter);
    QCOMPARE(statements(), before + 1);

    window.searchEdit()->setText(u"无此人"_s);
    // Three characters search at once, and an empty result shows the not-found status.
    QCOMPARE(statements(), before + 2);
    QCOMPARE(window.results()->rowCount(), 0);
    QCOMPARE(window.statusLine()->text(), u"没有找到收费员"_s);
}

void TestSearchWindow::choosingEmitsTheCollector_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("deptCode");
    QTest::addColumn<QString>("officeCode");
    QTest::addColumn<qint64>("id");

    // Rows of the search for "042": 9, 4, 1, 5, 6, 3.
    QTest::newRow("double click, first row") << 0 << u"double click"_s << u"10"_s << u"1001"_s << qint64(9);
    QTest::newRow("double click, terminated row") << 5 << u"double click"_s << u"0102"_s << u"010201"_s << qint64(3);
    QTest::newRow("enter, second row") << 1 << u"enter"_s << u"0102"_s << u"01021"_s << qint64(4);
    QTest::newRow("enter, office without name") << 4 << u"enter"_s << u"0110"_s << u"011002"_s << qint64(6);
    // From the box: the first Down enters the results on the chosen row.
    QTest::newRow("keys only, first row") << 0 << u"keys"_s << u"10"_s << u"1001"_s << qint64(9);
    // Rows 0 to 5 hold ids 9, 4, 1, 5, 6, 3, with the department and office codes each emits.
    QTest::newRow("keys only, third row") << 2 << u"keys"_s << u"0102"_s << u"010201"_s << qint64(1);
}

void TestSearchWindow::choosingEmitsTheCollector()
{
    QFETCH(int, row);
    QFETCH(QString, how);
    QFETCH(QString, deptCode);
    QFETCH(QString, officeCode);
    QFETCH(qint64, id);

    TestDatabase db(rosterFixture());
    QVERIFY(db.openShared());
    CollectorQueries queries(Database::shared());
    SearchWindow window(&queries, true, QString());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy chosen(&window, &SearchWindow::collectorChosen);

    QTest::keyClicks(window.searchEdit(), u"042"_s);
    QTableView *view = window.resultView();
    QCOMPARE(view->model()->rowCount(), 6);
    const QModelIndex cell = view->model()->index(row, SearchResultModel::Name);
    if (how == u"double click"_s) {
        const QPoint centre = view->visualRect(cell).center();
        // The first click selects the cell, and the double click then chooses it.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
    } else if (how == u"keys"_s) {
        for (int i = 0; i <= row; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        // The keys must have moved focus into the result grid.
        QCOMPARE(QApplication::focusWidget(), view);
        QTest::keyClick(view, Qt::Key_Return);
    } else {
        view->setFocus();
        view->setCurrentIndex(cell);
        QTest::keyClick(view, Qt::Key_Return);
    }
    // Exactly one emission, whose arguments are department code, office code and id.
    QCOMPARE(chosen.size(), 1);
    const QList<QVariant> arguments = chosen.takeFirst();
    QCOMPARE(arguments.at(0).toString(), deptCode);
    QCOMPARE(arguments.at(1).toString(), officeCode);
    QCOMPARE(arguments.at(2).toLongLong(), id);
}

void TestSearchWindow::onlyVisibleDepartments_data()
{
    QTest::addColumn<bool>("allDepartments");
    QTest::addColumn<QString>("deptCode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<IdList>("expected");

    // With the special right every department is searched; without it only the given department's
    // rows come back.
    QTest::newRow("special right sees every department") << true << u"0110"_s << u"陈"_s << IdList{8, 4, 1, 5};
    QTest::newRow("own department 0110") << false << u"0110"_s << u"陈"_s << IdList{5};
    QTest::newRow("own department 0102") << false << u"0102"_s << u"陈"_s << IdList{4, 1};
    // Account 0427 belongs to id 1 in department 0102, so it stays hidden from department 10.
    QTest::newRow("another department's account") << false << u"10"_s << u"0427"_s << IdList{};
    QTest::newRow("another department's identity number") << false << u"10"_s << u"19491231"_s << IdList{};
}

void TestSearchWindow::onlyVisibleDepartments()
{
    QFETCH(bool, allDepartments);
    QFETCH(QString, deptCode);
    QFETCH(QString, text);
    QFETCH(IdList, expected);

    TestDatabase db(rosterFixture());
    QVERIFY(db.openShared());
    CollectorQueries queries(Database::shared());
    SearchWindow window(&queries, allDepartments, deptCode);
    window.searchEdit()->setText(text);
    window.search();
    QCOMPARE(shownIds(window), expected);
    for (const CollectorHit &hit : window.results()->hits())
        QVERIFY(allDepartments || hit.deptCode == deptCode);
}

void TestSearchWindow::moreThanShownIsSaid()
{
    // Adds 230 collectors in office 011001 with accounts Z0001 to Z0230 on top of the fixture.
    TestDatabase db(
        rosterFixture()
        + u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 230)\n"
          u"INSERT INTO 临停收费员 (管理处, 登录账号, 姓名, 性别) SELECT '011001', printf('Z%04d', i), 'x', 'M'"
          u" FROM n;"_s);
    QVERIFY(db.openShared());
    CollectorQueries queries(Database::shared());
    SearchWindow window(&queries, false, u"0110"_s);

    const qint64 before = statements();
    // "Z0" is under three characters, so the explicit search() below runs the one statement.
    window.searchEdit()->setText(u"Z0"_s);
    window.search();
    QCOMPARE(statements(), before + 1);
    QCOMPARE(window.results()->rowCount(), 200);
    // The result is cut at 200 rows and the status asks for more characters.
    QCOMPARE(window.statusLine()->text(), u"仅显示前200条，请输入更多字符缩小范围"_s);

    // Three characters search on setText alone, and Z0200 to Z0230 fit under the cap.
    window.searchEdit()->setText(u"Z02"_s);
    QCOMPARE(window.results()->rowCount(), 31); // Z0200 to Z0230
    QCOMPARE(window.statusLine()->text(), u"找到 31 名收费员"_s);
}

void TestSearchWindow::newScopeSearchesAgain()
{
    TestDatabase db(rosterFixture());
    QVERIFY(db.openShared());
    CollectorQueries queries(Database::shared());
    SearchWindow window(&queries, false, u"0110"_s);
    window.searchEdit()->setText(u"042"_s);
    QCOMPARE(shownIds(window), (IdList{5, 6}));

    // A new scope clears the results without running a statement; the next search() runs one with
    // the new department.
    window.setScope(false, u"0102"_s);
    QCOMPARE(window.results()->rowCount(), 0);
    const qint64 before = statements();
    window.search();
    QCOMPARE(statements(), before + 1);
    QCOMPARE(shownIds(window), (IdList{4, 1, 3}));
}

void TestSearchWindow::shorterTextClearsTheStatusLine()
{
    TestDatabase db(rosterFixture());
    QVERIFY(db.openShared());
    CollectorQueries queries(Database::shared());
    SearchWindow window(&queries, true, QString());
    window.show();
    window.searchEdit()->setFocus();
    QTest::keyClicks(window.searchEdit(), u"042"_s);
    QVERIFY(!window.statusLine()->text().isEmpty());
    QTest::keyClick(window.searchEdit(), Qt::Key_Backspace);
    // Going under three characters empties the status line.
    QCOMPARE(window.statusLine()->text(), QString());
    // The same text again says again what was found, without a new statement.
    const qint64 before = statements();
    // Back to "042", which was already searched, the status shows again without a statement.
    QTest::keyClicks(window.searchEdit(), u"2"_s);
    QCOMPARE(statements(), before);
    QVERIFY(!window.statusLine()->text().isEmpty());
}

void TestSearchWindow::hugeTextFindsNothing()
{
    TestDatabase db(rosterFixture());
    QVERIFY(db.openShared());
    CollectorQueries queries(Database::shared());
    SearchWindow window(&queries, true, QString());
    window.searchEdit()->setText(QString(25001, u'a')); // 50,004 bytes as a pattern
    // Text this long shows the not-found status instead of an error.
    QCOMPARE(window.statusLine()->text(), u"没有找到收费员"_s);
    window.searchEdit()->setText(QString(20000, u'张')); // 60,000 bytes in UTF-8
    QCOMPARE(window.statusLine()->text(), u"没有找到收费员"_s);
    QCOMPARE(window.results()->rowCount(), 0);
}

void TestSearchWindow::escCloses()
{
    TestDatabase db(rosterFixture());
    QVERIFY(db.openShared());
    CollectorQueries queries(Database::shared());
    QMdiArea area;
    auto *window = new SearchWindow(&queries, true, QString());
    QPointer<QMdiSubWindow> frame = area.addSubWindow(window);
    // Closing the frame deletes it, and the QPointer becomes null.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    window->searchEdit()->setFocus();
    QTest::keyClick(window->searchEdit(), Qt::Key_Escape);
    // Deletion happens after close returns, so the test polls until the frame is gone.
    QTRY_VERIFY(!frame);
}

QTEST_MAIN(TestSearchWindow)
#include "tst_searchwindow.moc"
