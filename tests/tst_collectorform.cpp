/*
 * Drives the collector form the way a clerk would, with mouse clicks, key presses and scripted
 * answers to its message boxes, against a fresh SQLite test database for each test, then checks
 * the grid, the panels, the status bar and the stored rows. init signs in a clerk and installs
 * ScriptedMessageBoxes, openForm builds the database from baseFixture plus the test's own script
 * and shows a standalone CollectorForm, and cleanup removes the form, the boxes and the database
 * in the reverse order. m_current points at the form under test, whether it stands alone or sits
 * inside a MainWindow, and every widget accessor finds its widget by object name under it. Grid
 * rows and database rows are both compared as '|'-joined strings, and message boxes as the lines
 * that shown() returns.
 */
#include "DatabaseTestAccess.h"
#include "MessageLines.h"
#include "ScriptedMessageBoxes.h"
#include "SessionValues.h"
#include "TestChecks.h"
#include "TestDatabase.h"
#include "TestSettings.h"
#include "collectors/CollectorForm.h"
#include "collectors/CollectorGrid.h"
#include "collectors/CollectorGridModel.h"
#include "collectors/SearchWindow.h"
#include "db/BusyScope.h"
#include "db/Database.h"
#include "mainwindow/MainWindow.h"
#include "session/ProgramSettings.h"
#include "session/Session.h"
#include "ui/BusyFeedback.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QSqlDriver>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <memory>
#include <sqlite3.h>
#include <thread>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// Three active departments (ordered 01, 02, 10 by length, then code) and a
// terminated one; offices 0101 (four collectors) and 0102 (none) in the
// user's department 01, office 0201 in department 02. Two special rights
// that do not belong to the user's department and post.
const QString baseFixture = uR"(
INSERT INTO 职能部门new (职能部门编号, 职能部门名称) VALUES ('10', '管理十部');
INSERT INTO 职能部门new (职能部门编号, 职能部门名称) VALUES ('02', '管理二部');
INSERT INTO 职能部门new (职能部门编号, 职能部门名称) VALUES ('01', '管理一部');
INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 终止日期) VALUES ('03', '已撤部门', '2020-01-01T00:00:00');
INSERT INTO 上级部门new (职能部门编号, 上级部门编号) VALUES ('01', '00');
INSERT INTO 上级部门new (职能部门编号, 上级部门编号) VALUES ('02', '00');
INSERT INTO 专项审核权限表 (类型, 部门代号, 岗位代号) VALUES ('Parquell', '01', 'P02');
INSERT INTO 专项审核权限表 (类型, 部门代号, 岗位代号) VALUES ('Parquell', '02', 'P01');
INSERT INTO 设置管理处 (GYD_DH, Gyd_name, 对应部门代号) VALUES ('0102', '西区管理处', '01');
INSERT INTO 设置管理处 (GYD_DH, Gyd_name, 对应部门代号) VALUES ('0101', '东区管理处', '01');
INSERT INTO 设置管理处 (GYD_DH, Gyd_name, 对应部门代号) VALUES ('0201', '南区管理处', '02');
INSERT INTO 临停收费员 (ID, 管理处, 登录账号, 姓名, 身份证, 性别, 登录口令, 终止日期, 终止人)
  VALUES (1, '0101', '0001', '张三', '11010519491231002X', 'M', 'pw1', NULL, NULL);
INSERT INTO 临停收费员 (ID, 管理处, 登录账号, 姓名, 身份证, 性别, 登录口令, 终止日期, 终止人)
  VALUES (2, '0101', '0002', '李四', NULL, 'F', NULL, '2024-01-02T03:04:05', '王五');
INSERT INTO 临停收费员 (ID, 管理处, 登录账号, 姓名, 身份证, 性别, 登录口令, 终止日期, 终止人)
  VALUES (3, '0101', '0003', '赵六', NULL, NULL, 'abc', NULL, NULL);
INSERT INTO 临停收费员 (ID, 管理处, 登录账号, 姓名, 身份证, 性别, 登录口令, 终止日期, 终止人)
  VALUES (4, '0101', '0004', '钱七', NULL, 'm', NULL, NULL, NULL);
INSERT INTO 临停收费员 (ID, 管理处, 登录账号, 姓名, 身份证, 性别, 登录口令, 终止日期, 终止人)
  VALUES (5, '0201', '0005', '孙八', NULL, 'M', 'x', NULL, NULL);
)"_s;

// Grants the special right to department 01 and post P01, the pair that the two rights in
// baseFixture avoid; with it the department box lists every active department instead of only the
// clerk's own.
const QString specialRight
    = u"INSERT INTO 专项审核权限表 (类型, 部门代号, 岗位代号) VALUES ('Parquell', '01', 'P01');"_s;

// The message expected whenever a terminate, restore or reset finds that its row was already
// changed or deleted by someone else, so its conditional write touched nothing.
const QString notApplied = u"操作未生效：该收费员已被其他用户修改或删除，请刷新后重试！"_s;

// Item texts in list order, for comparing a whole office list in one QCOMPARE.
QStringList listTexts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Item texts of a combo box in index order, for comparing the department list in one QCOMPARE.
QStringList comboTexts(const QComboBox *combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// Stops the whole run with qFatal when no child of that type and name exists, so a renamed widget
// fails at once rather than through a null pointer inside a later check.
template <class T> T *find(const QObject *parent, const QString &name)
{
    T *child = parent->findChild<T *>(name);
    if (!child)
        qFatal("no child named %s", qPrintable(name));
    return child;
}

// Rows 1..4 of the fixture, as the office list click shows them.
const QStringList office0101Rows = {
    u"1|0001|张三|11010519491231002X|男|pw1|终止|重置口令|1"_s,
    u"2|0002|李四||女||恢复|重置口令|2"_s,
    u"3|0003|赵六|||abc|终止|重置口令|3"_s,
    u"4|0004|钱七||女||终止|重置口令|4"_s,
};

} // namespace

// Qt Test runs each private slot as one test in declaration order, calling init before it and
// cleanup after it; a slot with a matching _data slot runs once for each row that slot adds.
class TestCollectorForm : public QObject
{
    Q_OBJECT

public:
    // The write actions that failedWriteReportsErrorAndChangesNothing puts through a table that
    // refuses every write; Q_ENUM registers the type so it can be a data column and be fetched
    // with QFETCH.
    enum class Action { Terminate, Restore, Reset, Edit, Add };
    Q_ENUM(Action)
    enum class Panel { None, Add, Edit, Reset };
    // Panel selects what openPanel opens on the first listed collector; None opens nothing, for
    // tests that also need the plain Idle state.
    Q_ENUM(Panel)

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loadShowsSessionAndEmptyForm_data();
    void loadShowsSessionAndEmptyForm();
    void failedLoadReportsErrorAndStaysUsable();
    void departmentChoiceListsOffices();
    void departmentChoiceForgetsTheListedOffice();
    void officeClickListsCollectors();
    void officeWithoutCollectorsOpensAddEditor();
    void officeCodeWithBlankIsKeptWhole();
    void ctrlClickKeepsTheListedOffice();
    void officeListReactsOncePerClickAndToKeys();

    void statusCellClick_data();
    void statusCellClick();
    void clickHighlightsRowFromIndexToPassword_data();
    void clickHighlightsRowFromIndexToPassword();
    void resetOfTerminatedCollectorIsRefused();
    void resetCellOpensResetPanel();
    void resetPassword_data();
    void resetPassword();

    void doubleClickOpensEditor_data();
    void doubleClickOpensEditor();
    void editSaveChangesOnlyThatRow();
    void editKeepsLongerStoredValues();
    void addModeClearsFieldsButKeepsSex();
    void saveValidation_data();
    void saveValidation();
    void addSavesNewCollectorAsLastRow();
    void cancelAddReturnsToIdle();
    void failedWriteReportsErrorAndChangesNothing_data();
    void failedWriteReportsErrorAndChangesNothing();

    void panelCloseActions_data();
    void panelCloseActions();
    void menuOpensOneFormAndBringsItToFront();
    void exitClosesFormAtOnce_data();
    void exitClosesFormAtOnce();

    void tabLeavesTheGrid();
    void panelsAnswerEnterAndEsc_data();
    void panelsAnswerEnterAndEsc();
    void editedCollectorStaysCurrent();
    void rowIsCurrentBeforeItsQuestion_data();
    void rowIsCurrentBeforeItsQuestion();
    void lowerCaseXBecomesUpperCase();
    void waitShowsCursorAndText();

    void sortedGridActsOnTheRightCollector();
    void terminatedRowSaysWhyInStatusBar();
    void ctrlCCopiesTheHighlightedRow();
    void exportWritesTheListedRoster_data();
    void exportWritesTheListedRoster();
    void duplicateIdNumberAsks_data();
    void duplicateIdNumberAsks();
    void searchResultOpensTheForm();

    // A clerk's day: the right row, honest data, the grid's own tools.
    void highlightedRowIsTheCurrentRow_data();
    void highlightedRowIsTheCurrentRow();
    void sortKeepsTheCurrentCollector();
    void blankSexStaysBlank_data();
    void blankSexStaysBlank();
    void sexAndIdNumberAgree_data();
    void sexAndIdNumberAgree();
    void statusBarFollowsEveryAction();
    void disabledGridDimsEveryRowAlike();
    void rememberedEmptyOfficeOpensNoPanel();
    void addPanelStaysWithItsOffice_data();
    void addPanelStaysWithItsOffice();
    void searchResultAsksBeforeDroppingTypedInput_data();
    void searchResultAsksBeforeDroppingTypedInput();
    void failedOfficeReadKeepsTheForm();
    void failedDuplicateCheckAsks_data();
    void failedDuplicateCheckAsks();
    void duplicateQuestionOnlyForANewNumber_data();
    void duplicateQuestionOnlyForANewNumber();
    void settingsThatAreNoFileAreNotRead();
    void lockedDatabaseSaysSo();
    void failedExportSaysWhy();
    void exportWritesExcelByDefault();
    void gridFilters_data();
    void gridFilters();
    void enterPressesTheFocusedButton();
    void tabStaysInThePanel_data();
    void tabStaysInThePanel();
    void printPreviewIsMaximisedAndNamesThePdf();

private:
    // Returns false when the database cannot be opened as the shared connection or the form never
    // becomes the active window; every caller wraps it in QVERIFY, so the test stops there.
    bool openForm(const QString &extraFixture = {});
    // Becomes XDG_CONFIG_HOME in initTestCase and lives as long as the test object, so settings
    // saved by one test, such as the office listed last, are still there for the tests that
    // follow.
    QTemporaryDir m_config;

    // Every accessor below goes through this, so m_current must point at a live form before any of
    // them is called.
    template <class T> T *w(const QString &name) const { return find<T>(m_current, name); }
    // The object names are the form's own; these accessors are the only way the tests reach its
    // widgets.
    QComboBox *combo() const { return w<QComboBox>(u"Combo1"_s); }
    QListWidget *offices() const { return w<QListWidget>(u"List1"_s); }
    CollectorGrid *grid() const { return w<CollectorGrid>(u"MSFlexGrid1"_s); }
    QPushButton *addButton() const { return w<QPushButton>(u"Command1"_s); }
    QWidget *editorPanel() const { return w<QWidget>(u"Picture1"_s); }
    QWidget *resetPanel() const { return w<QWidget>(u"Picture2"_s); }
    // The editor panel's fields by index: 0 account, 1 name, 2 identity number, 3 password, as
    // doubleClickOpensEditor checks them.
    QLineEdit *text1(int i) const { return w<QLineEdit>(u"Text1(%1)"_s.arg(i)); }
    // The reset panel's fields by index: 0 account, 1 name and 2 stored password, all read-only,
    // and 3 the new password, the one field that takes input.
    QLineEdit *text2(int i) const { return w<QLineEdit>(u"Text2(%1)"_s.arg(i)); }

    // The message boxes shown since init, one line each, such as "tell/information [系统提示]
    // POS机收费员已保存！" for a plain notice.
    QStringList shown() const;
    void chooseDepartment(int index);
    void clickOffice(int row);
    // Opens a panel as a user would, on the first listed collector.
    void openPanel(Panel panel);
    QPoint cellCentre(int row, int column) const;
    void clickCell(int row, int column);
    void doubleClickCell(int row, int column);
    QString cell(int row, int column) const;
    QStringList gridRows() const;
    // Current values of one collector row in the database.
    QString dbRow(int id, const QString &columns) const;
    // The Idle enablement: no panel, grid and choices usable, "新增" enabled.
    void verifyIdleWithAddEnabled() const;
    // 新增's caption and whether it, the grid, and the department box with the
    // office list (the choices) are enabled.
    void expectControls(const QString &addCaption, bool add, bool gridEnabled, bool choices) const;

    // Owns the fixture database; openShared makes it the connection that Database::shared() hands
    // to the form.
    std::unique_ptr<TestDatabase> m_db;
    // Stands in for every message box the program shows, records each one, and gives the answers a
    // test scripts in advance.
    std::unique_ptr<ScriptedMessageBoxes> m_boxes;
    // Set only by openForm; tests that open the form through MainWindow leave it empty and point
    // m_current at that window's form.
    std::unique_ptr<CollectorForm> m_form;
    CollectorForm *m_current = nullptr; // the form under test, alone or in the main window
};

// XDG_CONFIG_HOME is set once for the whole run, before any test opens a window that could read
// the settings.
void TestCollectorForm::initTestCase()
{
    // The program's own settings (the place listed last) stay in the test.
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    isolateUserRegistry(); // Windows: settings of this process's own
}

// Each test starts signed in as the clerk with an empty message record; a test that needs the
// super user changes currentSession after this.
void TestCollectorForm::init()
{
    SessionValues::signInClerk();
    m_boxes = std::make_unique<ScriptedMessageBoxes>();
}

// m_current is cleared first because it may point into the form that is destroyed next; the form
// then goes before the message boxes and the database that it was opened on.
void TestCollectorForm::cleanup()
{
    m_current = nullptr;
    m_form.reset();
    m_boxes.reset();
    m_db.reset();
}

// Base fixture and extra script run as one script, so an extra line may update, drop or trigger on
// tables that the base fixture has just filled.
bool TestCollectorForm::openForm(const QString &extraFixture)
{
    m_db = std::make_unique<TestDatabase>(baseFixture + extraFixture);
    if (!m_db->openShared())
        return false;
    m_form = std::make_unique<CollectorForm>();
    m_current = m_form.get();
    // load runs before show, so any error box from the load is already recorded when openForm
    // returns, as failedLoadReportsErrorAndStaysUsable expects.
    m_form->load();
    m_form->show();
    m_form->activateWindow();
    // The form has to be the active window, or key clicks and focus checks in later steps would
    // not reach its widgets.
    return QTest::qWaitForWindowActive(m_form.get());
}

// Reads the record of the current test only, because init creates a new ScriptedMessageBoxes for
// each test.
QStringList TestCollectorForm::shown() const
{
    return lines(*m_boxes);
}

// For index 2 it sets 1, then the Down key moves the box to 2, so the form gets a change made by
// user input; for index 0 it starts from -1, which means no department. A failed QCOMPARE here
// returns from this helper only, while the calling test goes on and is still marked failed.
void TestCollectorForm::chooseDepartment(int index)
{
    // The arrow key makes the drop-down list choose the next entry, as a user would.
    combo()->setCurrentIndex(index - 1);
    QTest::keyClick(combo(), Qt::Key_Down);
    QCOMPARE(combo()->currentIndex(), index);
}

// Clicks the centre of the entry's rectangle in viewport coordinates; the row must exist, since
// item(row) is used without a check.
void TestCollectorForm::clickOffice(int row)
{
    QListWidget *list = offices();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

// Edit double-clicks the name cell of row 0 and Reset clicks its 重置口令 cell; row 0 is 张三, who is
// active in the fixture, so the reset panel opens instead of the refusal shown for a terminated
// collector.
void TestCollectorForm::openPanel(Panel panel)
{
    switch (panel) {
    case Panel::None:
        break;
    case Panel::Add:
        QTest::mouseClick(addButton(), Qt::LeftButton);
        break;
    case Panel::Edit:
        doubleClickCell(0, 2);
        break;
    case Panel::Reset:
        clickCell(0, 7);
        break;
    }
}

// Scrolls the cell into view before measuring, since visualRect is in viewport coordinates and a
// cell off-screen would give a point outside the viewport.
QPoint TestCollectorForm::cellCentre(int row, int column) const
{
    const QModelIndex index = grid()->model()->index(row, column);
    grid()->scrollTo(index);
    return grid()->visualRect(index).center();
}

void TestCollectorForm::clickCell(int row, int column)
{
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cellCentre(row, column));
}

// The centre is measured once, before the first press, so all four events land on the same point
// even after the grid has scrolled; the scrolled row of doubleClickOpensEditor relies on that.
void TestCollectorForm::doubleClickCell(int row, int column)
{
    // A real double click: press and release, then the double-click press and its release.
    const QPoint at = cellCentre(row, column);
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(grid()->viewport(), Qt::LeftButton, {}, at);
}

// Reads through the grid's own model, so rows come in view order after sorting and filtering, not
// in database order.
QString TestCollectorForm::cell(int row, int column) const
{
    return grid()->model()->index(row, column).data().toString();
}

// Joins every column, the hidden ID included, so one row reads like office0101Rows, such as
// "1|0001|张三|…|终止|重置口令|1".
QStringList TestCollectorForm::gridRows() const
{
    QStringList out;
    const QAbstractItemModel *model = grid()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << cell(row, column);
        out << cells.join(u'|');
    }
    return out;
}

// As the expectations in this file show, rows joins the columns with '|' and writes <null> for
// NULL, so the active 张三 gives "<null>|<null>" for 终止日期, 终止人; value(0) returns an empty string
// when the row is gone.
QString TestCollectorForm::dbRow(int id, const QString &columns) const
{
    return m_db->rows(u"SELECT "_s + columns + u" FROM 临停收费员 WHERE ID = "_s + QString::number(id)).value(0);
}

// Both panels hidden and the controls in their resting state: caption 新增, with the add button,
// grid, department box and office list all enabled.
void TestCollectorForm::verifyIdleWithAddEnabled() const
{
    QVERIFY(editorPanel()->isHidden());
    QVERIFY(resetPanel()->isHidden());
    expectControls(u"新增"_s, true, true, true);
}

// The department box and the office list are always expected to be enabled or disabled together,
// so one flag checks both.
void TestCollectorForm::expectControls(const QString &addCaption, bool add, bool gridEnabled, bool choices) const
{
    QCOMPARE(addButton()->text(), addCaption);
    QCOMPARE(addButton()->isEnabled(), add);
    QCOMPARE(grid()->isEnabled(), gridEnabled);
    QCOMPARE(combo()->isEnabled(), choices);
    QCOMPARE(offices()->isEnabled(), choices);
}

// ---------------------------------------------------------------- load

void TestCollectorForm::loadShowsSessionAndEmptyForm_data()
{
    QTest::addColumn<bool>("superUser");
    QTest::addColumn<QString>("extraFixture");
    QTest::addColumn<QStringList>("departments");
    QTest::addColumn<QStringList>("panels");

    // The first seven status-bar panels for the clerk: labels 操作员, 部门 and 岗位 each followed by its
    // value, and panel 7 empty until something is noted there.
    const QStringList userPanels = {u"操作员"_s, u"周操作"_s, u"部门"_s, u"管理一部"_s, u"岗位"_s, u"收费主管"_s, {}};
    // The super user's session has been cleared, so every value panel after a label is empty.
    const QStringList superPanels = {u"操作员"_s, {}, u"部门"_s, {}, u"岗位"_s, {}, {}};

    // Rights of another post of the department, or of the post in another
    // department, do not count.
    QTest::newRow("own department only") << false << QString() << QStringList{u"01 管理一部"_s} << userPanels;
    // Ordered 01, 02, 10 although they were inserted as 10, 02, 01, and the terminated department
    // 03 is left out.
    QTest::newRow("special right: every active department")
        << false << specialRight << QStringList{u"01 管理一部"_s, u"02 管理二部"_s, u"10 管理十部"_s} << userPanels;
    // The super user's empty codes look for a right with empty codes.
    QTest::newRow("super user with empty-code right")
        << true << u"INSERT INTO 专项审核权限表 (类型, 部门代号, 岗位代号) VALUES ('Parquell', '', '');"_s
        << QStringList{u"01 管理一部"_s, u"02 管理二部"_s, u"10 管理十部"_s} << superPanels;
    // With no matching right even the super user gets an empty department box.
    QTest::newRow("super user without right") << true << QString() << QStringList{} << superPanels;
}

void TestCollectorForm::loadShowsSessionAndEmptyForm()
{
    QFETCH(bool, superUser);
    QFETCH(QString, extraFixture);
    QFETCH(QStringList, departments);
    QFETCH(QStringList, panels);

    // clear() also empties the clerk's department, post and name, which is why this row expects
    // superPanels and why an empty-code right matches.
    if (superUser) {
        currentSession().clear();
        currentSession().EmployeeNo = u"超级用户"_s;
    }
    QVERIFY(openForm(extraFixture));
    // No row of this data may show any message while loading.
    QCOMPARE(shown(), QStringList());

    const QStatusBar *bar = w<QStatusBar>(u"StatusBar1"_s);
    // Panels are named StatusBar1.Panel1 and onward, so index i is checked against panel i + 1.
    for (int i = 0; i < panels.size(); ++i)
        QCOMPARE(find<QLabel>(bar, u"StatusBar1.Panel%1"_s.arg(i + 1))->text(), panels.at(i));
    // Panels 8 and 9 keep the date and the time.
    const QString date = find<QLabel>(bar, u"StatusBar1.Panel8"_s)->text();
    const QString time = find<QLabel>(bar, u"StatusBar1.Panel9"_s)->text();
    // Only the formats are checked, because the date and time change from run to run.
    QVERIFY2(QDate::fromString(date, u"yyyy-MM-dd"_s).isValid(), qPrintable(date));
    QVERIFY2(QTime::fromString(time, u"HH:mm:ss"_s).isValid(), qPrintable(time));

    QCOMPARE(comboTexts(combo()), departments);
    // No department is chosen at first, which leaves the office list empty and the add button
    // disabled.
    QCOMPARE(combo()->currentIndex(), -1);
    QCOMPARE(offices()->count(), 0);
    QCOMPARE(w<QLabel>(u"Label1(3)"_s)->text(), u"管理处"_s);
    QCOMPARE(addButton()->text(), u"新增"_s);
    QVERIFY(!addButton()->isEnabled());
    QVERIFY(editorPanel()->isHidden());
    QVERIFY(resetPanel()->isHidden());
    QVERIFY(w<QRadioButton>(u"Option1"_s)->isChecked());

    // The heading row only, and the ID column never shows.
    QCOMPARE(grid()->model()->rowCount(), 0);
    // gridRowCount counts the heading as a row: 1 with no collectors, and 5 for office 0101's
    // four.
    QCOMPARE(grid()->gridRowCount(), 1);
    QCOMPARE(grid()->model()->columnCount(), 9);
    QStringList headings;
    for (int column = 0; column < 9; ++column)
        headings << grid()->model()->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(headings, (QStringList{u"序"_s, u"账号"_s, u"姓名"_s, u"身份证"_s, u"性别"_s, u"口令"_s, u"操作"_s,
                                    u"操作"_s, QString()}));
    // Column 8 holds the ID, the last field of each office0101Rows entry; it is hidden and has
    // zero width.
    QVERIFY(grid()->isColumnHidden(8));
    QCOMPARE(grid()->columnWidth(8), 0);
    for (int column = 0; column < 8; ++column)
        QVERIFY(!grid()->isColumnHidden(column));
}

// Dropping the rights table makes the department query fail during load; the form must report it
// once and stay usable with an empty department box.
void TestCollectorForm::failedLoadReportsErrorAndStaysUsable()
{
    QVERIFY(openForm(u"DROP TABLE 专项审核权限表;"_s));
    QCOMPARE(m_boxes->shown.size(), 1);
    const ScriptedMessageBoxes::Shown &message = m_boxes->shown.first();
    QCOMPARE(message.title, u"系统提示"_s);
    QCOMPARE(message.icon, MessageBoxes::Icon::Information);
    QVERIFY(!message.question);
    // The optional minus allows negative error numbers, and the description must name the missing
    // table.
    QVERIFY2(QRegularExpression(u"^错误号: -?\\d+ 错误描述: .*专项审核权限表"_s).match(message.text).hasMatch(),
             qPrintable(message.text));

    QCOMPARE(combo()->count(), 0);
    QVERIFY(combo()->isEnabled());
    QVERIFY(offices()->isEnabled());
    // Command5 is the exit button (see exitClosesFormAtOnce), so the user can still leave the
    // form.
    QVERIFY(w<QPushButton>(u"Command5"_s)->isEnabled());
    QVERIFY(editorPanel()->isHidden());
    QVERIFY(!addButton()->isEnabled());
}

// ---------------------------------------------------- department and office

void TestCollectorForm::departmentChoiceListsOffices()
{
    // With specialRight the box holds 01, 02 and 10 in that order, so index 1 is department 02 and
    // index 2 is department 10, which has no offices.
    QVERIFY(openForm(specialRight));
    chooseDepartment(1);
    QCOMPARE(listTexts(offices()), QStringList{u"0201 南区管理处"_s});
    chooseDepartment(0);
    // 0101 comes before 0102 although 0102 was inserted first, and no entry is selected until one
    // is clicked.
    QCOMPARE(listTexts(offices()), (QStringList{u"0101 东区管理处"_s, u"0102 西区管理处"_s}));
    QCOMPARE(offices()->selectedItems().size(), 0);
    chooseDepartment(2); // a department without offices
    QCOMPARE(offices()->count(), 0);
    QCOMPARE(shown(), QStringList());
}

// An open add panel is the worst case for a department change: the form must drop the office it
// was adding to, not carry it into the new department.
void TestCollectorForm::departmentChoiceForgetsTheListedOffice()
{
    QVERIFY(openForm(specialRight));
    chooseDepartment(0);
    clickOffice(0);
    QCOMPARE(grid()->model()->rowCount(), 4);
    // The add panel is opened on purpose so that the department change has to close it.
    QTest::mouseClick(addButton(), Qt::LeftButton);
    QVERIFY(editorPanel()->isVisible());

    chooseDepartment(1);
    QCOMPARE(listTexts(offices()), QStringList{u"0201 南区管理处"_s});
    QCOMPARE(offices()->selectedItems().size(), 0);
    // Back to "no office chosen": no heading, no rows, nothing to add to, so
    // a save can never meet a missing office.
    QCOMPARE(grid()->model()->rowCount(), 0);
    QCOMPARE(w<QLabel>(u"Label1(3)"_s)->text(), u"管理处"_s);
    QVERIFY(editorPanel()->isHidden());
    QCOMPARE(addButton()->text(), u"新增"_s);
    QVERIFY(!addButton()->isEnabled());
    QCOMPARE(shown(), QStringList());

    // Listing an office of the new department works as ever.
    clickOffice(0);
    QCOMPARE(w<QLabel>(u"Label1(3)"_s)->text(), u"南区管理处"_s);
    QVERIFY(addButton()->isEnabled());
}

// Checks both the content of the grid and the colour roles of every visible cell of office 0101.
void TestCollectorForm::officeClickListsCollectors()
{
    QVERIFY(openForm());
    chooseDepartment(0);
    clickOffice(0);

    QCOMPARE(shown(), QStringList());
    QCOMPARE(w<QLabel>(u"Label1(3)"_s)->text(), u"东区管理处"_s);
    QCOMPARE(grid()->gridRowCount(), 5);
    QCOMPARE(gridRows(), office0101Rows);
    QVERIFY(grid()->isColumnHidden(8));

    const QAbstractItemModel *model = grid()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        // The loop stops before the last column, the hidden ID, which has no colour rule to check.
        for (int column = 0; column < model->columnCount() - 1; ++column) {
            const QVariant foreground = model->index(row, column).data(Qt::ForegroundRole);
            // A row counts as terminated when its 操作 cell offers 恢复; in the fixture that is row 1,
            // 李四.
            const bool terminated = gridRows().at(row).contains(u"|恢复|"_s);
            // The two action columns are blue in every row; the other cells are grey for a
            // terminated row and carry no ForegroundRole for an active one, so the style's own
            // colour applies there.
            if (column == 6 || column == 7)
                QCOMPARE(foreground.value<QBrush>().color(), QColor(0, 0, 255));
            else if (terminated) // grey, apart from its blue action cells
                QCOMPARE(foreground.value<QBrush>().color(), QColor(128, 128, 128));
            else
                QVERIFY2(!foreground.isValid(), qPrintable(u"row %1 column %2"_s.arg(row).arg(column)));
        }
    }
    QCOMPARE(addButton()->text(), u"新增"_s);
    QVERIFY(addButton()->isEnabled());
    QVERIFY(grid()->isEnabled());
    QVERIFY(editorPanel()->isHidden());
}

// Office codes may contain a blank; both the listing and the add must use the full code.
void TestCollectorForm::officeCodeWithBlankIsKeptWhole()
{
    // "0101 B" must never be cut back to office 0101 at its blank.
    QVERIFY(openForm(uR"(
INSERT INTO 设置管理处 (GYD_DH, Gyd_name, 对应部门代号) VALUES ('0101 B', '东区B座', '01');
INSERT INTO 临停收费员 (管理处, 登录账号, 姓名, 性别) VALUES ('0101 B', '7001', 'B座一号', 'M');
)"_s));
    chooseDepartment(0);
    // Listed third because "0101 B" sorts after 0101 and 0102.
    QCOMPARE(offices()->item(2)->text(), u"0101 B 东区B座"_s);
    clickOffice(2);
    QCOMPARE(w<QLabel>(u"Label1(3)"_s)->text(), u"东区B座"_s);
    QCOMPARE(grid()->gridRowCount(), 2); // the heading and one collector
    QCOMPARE(cell(0, 2), u"B座一号"_s);

    // An add stores the whole code.
    QTest::mouseClick(addButton(), Qt::LeftButton);
    text1(1)->setText(u"B座二号"_s);
    m_boxes->answers = {true};
    QTest::mouseClick(w<QPushButton>(u"Command2"_s), Qt::LeftButton);
    QCOMPARE(m_db->scalar(u"SELECT 管理处 FROM 临停收费员 WHERE 姓名 = 'B座二号'"_s).toString(), u"0101 B"_s);
    // Office 0101 still holds exactly the four fixture rows, so the add did not go to the code cut
    // at its blank.
    QCOMPARE(m_db->scalar(u"SELECT count(*) FROM 临停收费员 WHERE 管理处 = '0101'"_s).toInt(),
             int(office0101Rows.size()));
}

// A Control-click on the selected entry is what could clear a single-choice list; the office must
// stay selected and listed afterwards.
void TestCollectorForm::ctrlClickKeepsTheListedOffice()
{
    QVERIFY(openForm());
    chooseDepartment(0);
    clickOffice(0);
    QCOMPARE(gridRows(), office0101Rows);

    // A single-choice list cannot be emptied by a click.
    QListWidget *list = offices();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualItemRect(list->item(0)).center());
    QVERIFY(list->item(0)->isSelected());
    QCOMPARE(shown(), QStringList());
    QCOMPARE(gridRows(), office0101Rows);

    // So a save afterwards is a save, not a run-time error.
    QTest::mouseClick(addButton(), Qt::LeftButton);
    text1(1)->setText(u"新来的"_s);
    // No answers are scripted because a name alone, without an identity number, raises no
    // question.
    QTest::mouseClick(w<QPushButton>(u"Command2"_s), Qt::LeftButton);
    // The line is spelled out in full here; it is the same format that tell() produces elsewhere.
    QCOMPARE(shown(), QStringList{u"tell/information [系统提示] POS机收费员已保存！"_s});
}

// An office without collectors opens the add editor at once, because there is nothing to click in
// the grid.
void TestCollectorForm::officeWithoutCollectorsOpensAddEditor()
{
    QVERIFY(openForm());
    chooseDepartment(0);
    clickOffice(1);

    QCOMPARE(shown(), QStringList());
    QCOMPARE(w<QLabel>(u"Label1(3)"_s)->text(), u"西区管理处"_s);
    QCOMPARE(grid()->gridRowCount(), 1);
    QVERIFY(editorPanel()->isVisible());
    QCOMPARE(w<QLabel>(u"Label2(0)"_s)->text(), u"新增POS机收费员"_s);
    QCOMPARE(text1(0)->text(), u"<保存时自动生成>"_s);
    // The grid is disabled while the panel is open, but the department box and office list stay
    // usable so the user can move on.
    expectControls(u"取消新增"_s, true, false, true);
    // The panel sits in the middle of the form.
    QVERIFY(qAbs(editorPanel()->geometry().center().x() - m_current->rect().center().x()) <= 1);
    QVERIFY(qAbs(editorPanel()->geometry().center().y() - m_current->rect().center().y()) <= 1);

    // The panel says which office it adds to.
    QCOMPARE(w<QLabel>(u"LabelOffice"_s)->text(), u"新增到：西区管理处"_s);

    // "取消新增" closes the panel for good, also over an empty grid.
    text1(1)->setText(u"半途"_s);
    // In add mode the 新增 button reads 取消新增 and closes the panel, even with unsaved input and no
    // rows behind it.
    QTest::mouseClick(addButton(), Qt::LeftButton);
    QVERIFY(editorPanel()->isHidden());
    QCOMPARE(addButton()->text(), u"新增"_s);
    QVERIFY(addButton()->isEnabled());
    // Pending events are processed before checking again: the panel must still be hidden then, not
    // reopened by the empty grid.
    QTest::qWait(50);
    QVERIFY(editorPanel()->isHidden());
    QCOMPARE(shown(), QStringList());
}

// Checks that a click lists an office once, that a second click re-reads it, and that keyboard
// moves list the next office.
void TestCollectorForm::officeListReactsOncePerClickAndToKeys()
{
    QVERIFY(openForm());
    chooseDepartment(0);
    // A click on an entry that is not selected lists it once.
    clickOffice(0);
    QCOMPARE(grid()->model()->rowCount(), 4);
    QCOMPARE(shown(), QStringList());

    // A click on the selected entry lists it again, with what changed meanwhile.
    m_db->run(u"INSERT INTO 临停收费员 (管理处, 登录账号, 姓名, 性别) VALUES ('0101', '0777', '后来者', 'M');"_s);
    clickOffice(0);
    QCOMPARE(grid()->model()->rowCount(), 5);
    QCOMPARE(cell(4, 2), u"后来者"_s);

    // Moving the selection with the keyboard lists the next office.
    offices()->setFocus();
    // Down moves to 0102, which has no collectors, so the form lists it and opens the add editor
    // as for a click.
    QTest::keyClick(offices(), Qt::Key_Down);
    QCOMPARE(offices()->currentRow(), 1);
    QCOMPARE(w<QLabel>(u"Label1(3)"_s)->text(), u"西区管理处"_s);
    QCOMPARE(grid()->model()->rowCount(), 0);
    QVERIFY(editorPanel()->isVisible());
    QCOMPARE(shown(), QStringList());
}

// ------------------------------------------------ terminate, restore, reset

void TestCollectorForm::statusCellClick_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("employeeName");
    QTest::addColumn<QString>("behindTheGrid");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("cellAfter");
    // <kept> compares the whole database with the snapshot, <null> expects both termination
    // columns NULL after a restore, and any other value is the expected 终止人, with a fresh 终止日期.
    QTest::addColumn<QString>("terminatedBy"); // 终止人 afterwards; "<kept>" when the row must be unchanged

    // Build the expected lines in the same format that shown() returns.
    const QString askTerminate = ask(u"您确定要终止【张三】的POS机收费资格吗？"_s);
    const QString askRestore = ask(u"您确定要恢复【李四】的POS机收费资格吗？"_s);

    // Row 0 is 张三, who is active, and row 1 is 李四, who is terminated; the cell after the change
    // offers the opposite action.
    QTest::newRow("terminate, yes") << 0 << true << u"周操作"_s << QString()
                                    << QStringList{askTerminate, tell(u"终止收费人员成功！"_s)} << u"恢复"_s
                                    << u"周操作"_s;
    QTest::newRow("terminate, no") << 0 << false << u"周操作"_s << QString() << QStringList{askTerminate} << u"终止"_s
                                   << u"<kept>"_s;
    // The super user has no name: an empty text is written, not NULL.
    QTest::newRow("terminate by the super user")
        << 0 << true << QString() << QString() << QStringList{askTerminate, tell(u"终止收费人员成功！"_s)} << u"恢复"_s
        << QString();
    QTest::newRow("restore, yes") << 1 << true << u"周操作"_s << QString()
                                  << QStringList{askRestore, tell(u"恢复收费人员成功！"_s)} << u"终止"_s << u"<null>"_s;
    QTest::newRow("restore, no") << 1 << false << u"周操作"_s << QString() << QStringList{askRestore} << u"恢复"_s
                                 << u"<kept>"_s;
    // Another workstation got there first: nothing is overwritten.
    QTest::newRow("terminated behind the grid")
        << 0 << true << u"周操作"_s
        << u"UPDATE 临停收费员 SET 终止日期 = '2024-05-06T07:08:09', 终止人 = '别人' WHERE ID = 1;"_s
        << QStringList{askTerminate, tell(notApplied)} << u"终止"_s << u"<kept>"_s;
    QTest::newRow("restored behind the grid")
        << 1 << true << u"周操作"_s << u"UPDATE 临停收费员 SET 终止日期 = NULL, 终止人 = NULL WHERE ID = 2;"_s
        << QStringList{askRestore, tell(notApplied)} << u"恢复"_s << u"<kept>"_s;
    QTest::newRow("deleted behind the grid") << 0 << true << u"周操作"_s << u"DELETE FROM 临停收费员 WHERE ID = 1;"_s
                                             << QStringList{askTerminate, tell(notApplied)} << u"终止"_s << u"<kept>"_s;
}

void TestCollectorForm::statusCellClick()
{
    QFETCH(int, row);
    QFETCH(bool, answer);
    QFETCH(QString, employeeName);
    QFETCH(QString, behindTheGrid);
    QFETCH(QStringList, messages);
    QFETCH(QString, cellAfter);
    QFETCH(QString, terminatedBy);

    // Overrides the name set by signInClerk before the form loads; it becomes 终止人 when a
    // termination succeeds.
    currentSession().EmployeeName = employeeName;
    QVERIFY(openForm());
    chooseDepartment(0);
    clickOffice(0);
    if (!behindTheGrid.isEmpty())
        m_db->run(behindTheGrid);
    // Taken after the change made behind the grid, so <kept> means that the form itself wrote
    // nothing.
    const QStringList before = m_db->snapshot();
    // Row i of the fixture listing holds ID i + 1, for example row 0 is 张三 with ID 1.
    const int id = row + 1;

    m_boxes->answers = {answer};
    // The window is widened by a second on each side because the stored time may have whole
    // seconds only: a click at 10:00:00.700 stored as 10:00:00 still lies after start, which is
    // 09:59:59.7 or earlier.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
    clickCell(row, 6);
    const QDateTime end = QDateTime::currentDateTime().addSecs(1);

    QCOMPARE(shown(), messages);
    QCOMPARE(cell(row, 6), cellAfter);
    if (terminatedBy == u"<kept>") {
        QCOMPARE(m_db->snapshot(), before);
    } else if (terminatedBy == u"<null>") {
        QCOMPARE(dbRow(id, u"终止日期, 终止人"_s), u"<null>|<null>"_s);
    } else {
        QCOMPARE(dbRow(id, u"终止人"_s), terminatedBy);
        const QString stamp = dbRow(id, u"终止日期"_s);
        const QDateTime at = QDateTime::fromString(stamp, Qt::ISODate);
        QVERIFY2(at.isValid() && at >= start && at <= end, qPrintable(stamp));
    }
    // Only the clicked row changes.
    for (int other = 0; other < 4; ++other) {
        if (other != row)
            QCOMPARE(cell(other, 6), office0101Rows.at(other).section(u'|', 6, 6));
    }
}

// Whichever column is clicked, the row is selected from 序 to 口令 and its first cell becomes
// current; the last two rows show that this also holds for an action that was refused or answered
// no.
void TestCollectorForm::clickHighlightsRowFromIndexToPassword_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("index") << 2 << 0 << QStringList();
    QTest::newRow("account") << 2 << 1 << QStringList();
    QTest::newRow("name") << 0 << 2 << QStringList();
    QTest::newRow("identity number") << 0 << 3 << QStringList();
    QTest::newRow("sex") << 3 << 4 << QStringList();
    QTest::newRow("password") << 2 << 5 << QStringList();
    QTest::newRow("terminate, answered no") << 2 << 6 << QStringList{ask(u"您确定要终止【赵六】的POS机收费资格吗？"_s)};
    QTest::newRow("reset of a terminated collector")
        << 1 << 7 << QStringList{tell(u"账号【0002 李四】已被终止，无需重置口令！"_s)};
}

void TestCollectorForm::clickHighlightsRowFromIndexToPassword()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QStringList, messages);

    QVERIFY(openForm());
    chooseDepartment(0);
    clickOffice(0);
    const QStringList before = m_db->snapshot();
    // Any question is answered no, so no click can write anything to the database.
    m_boxes->defaultAnswer = false;
    clickCell(row, column);

    QCOMPARE(shown(), messages);
    QCOMPARE(m_db->snapshot(), before);
    QCOMPARE(gridRows(), office0101Rows);
    QCOMPARE(grid()->currentIndex().row(), row);
    QCOMPARE(grid()->currentIndex().column(), 0);
    // QModelIndex sorts by row, then by column, so after sorting the selection lines up with
    // expected, which is built as columns 0 to 5 of the row.
    QModelIndexList selected = grid()->selectionModel()->selectedIndexes();
    std::sort(selected.begin(), selected.end());
    QModelIndexList expected;
    for (int c = 0; c <= 5; ++c)
        expected << grid()->model()->index(row, c);
    QCOMPARE(selected, expected);
}

// Row 1 is 李四, who is terminated, so the reset is refused with a notice and no panel opens.
void TestCollectorForm::resetOfTerminatedCollectorIsRefused()
{
    QVERIFY(openForm());
    chooseDepartment(0);
    clickOffice(0);
    clickCell(1, 7);
    QCOMPARE(shown(), QStringList{tell(u"账号【0002 李四】已被终止，无需重置口令！"_s)});
    QVERIFY(resetPanel()->isHidden());
    verifyIdleWithAddEnabled();
}

// Row 0 is 张三: the panel shows his account, name and stored password read-only and takes the new
// password in Text2(3), up to 30 characters.
void TestCollectorForm::resetCellOpensResetPanel()
{
    QVERIFY(openForm());
    chooseDepartment(0);
    clickOffice(0);
    clickCell(0, 7);

    QCOMPARE(shown(), QStringList());
    QVERIFY(resetPanel()->isVisible());
    QVERIFY(editorPanel()->isHidden());
    QCOMPARE(text2(0)->text(), u"0001"_s);
    QCOMPARE(text2(1)->text(), u"张三"_s);
    QCOMPARE(text2(2)->text(), u"pw1"_s);
    QCOMPARE(text2(3)->text(), QString());
    QVERIFY(text2(0)->isReadOnly());
    QVERIFY(text2(1)->isReadOnly());
    QVERIFY(text2(2)->isReadOnly());
    QVERIFY(!text2(3)->isReadOnly());
    QCOMPARE(text2(3)->maxLength(), 30);
    // While the reset panel is open everything else is disabled, the department box and office
    // list included, unlike in add mode.
    expectControls(u"新增"_s, false, false, false);
    QVERIFY(qAbs(resetPanel()->geometry().center().x() - m_current->rect().center().x()) <= 1);
    QVERIFY(qAbs(resetPanel()->geometry().center().y() - m_current->rect().center().y()) <= 1);
}

void TestCollectorForm::resetPassword_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("behindTheGrid");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("stored"); // 登录口令 afterwards
    QTest::addColumn<QString>("cellAfter");
    QTest::addColumn<bool>("panelOpen");

    const QString question = ask(u"您确定要重置口令吗？"_s);
    const QString done = tell(u"口令重置成功！"_s);
    // Blanks are trimmed from the new password before it is stored; an empty result, whether
    // nothing or only blanks were typed, stores NULL and leaves the cell empty.
    QTest::newRow("surrounding blanks are trimmed")
        << u"  ab  "_s << true << QString() << QStringList{question, done} << u"ab"_s << u"ab"_s << false;
    QTest::newRow("blank stores NULL") << QString() << true << QString() << QStringList{question, done} << u"<null>"_s
                                       << QString() << false;
    QTest::newRow("blanks only store NULL")
        << u"   "_s << true << QString() << QStringList{question, done} << u"<null>"_s << QString() << false;
    // Answering no writes nothing, keeps the panel open and keeps what was typed.
    QTest::newRow("no keeps the panel") << u"new"_s << false << QString() << QStringList{question} << u"pw1"_s
                                        << u"pw1"_s << true;
    // The deleted row reads back as an empty string from dbRow, while the grid still shows pw1 and
    // the panel stays open after the notApplied notice.
    QTest::newRow("deleted behind the grid")
        << u"new"_s << true << u"DELETE FROM 临停收费员 WHERE ID = 1;"_s << QStringList{question, tell(notApplied)}
        << QString() << u"pw1"_s << true;
}

void TestCollectorForm::resetPassword()
{
    QFETCH(QString, typed);
    QFETCH(bool, answer);
    QFETCH(QString, behindTheGrid);
    QFETCH(QStringList, messages);
    QFETCH(QString, stored);
    QFETCH(QString, cellAfter);
    QFETCH(bool, panelOpen);

    QVERIFY(openForm());
    chooseDepartment(0);
    clickOffice(0);
    clickCell(0, 7);
    QVERIFY(resetPanel()->isVisible());
    if (!behindTheGrid.isEmpty())
        m_db->run(behindTheGrid);

    // Typed key by key into the focused field, so the field's input limits apply as they would for
    // a user.
    text2(3)->setFocus();
    QTest::keyClicks(text2(3), typed);
    QCOMPARE(text2(3)->text(), typed);
    m_boxes->answers = {answer};
    QTest::mouseClick(w<QPushButton>(u"Command4"_s), Qt::LeftButton);

    QCOMPARE(shown(), messages);
    QCOMPARE(dbRow(1, u"登录口令"_s), stored);
    QCOMPARE(cell(0, 5), cellAfter);
    QCOMPARE(resetPanel()->isVisible(), panelOpen);
    if (panelOpen) {
        QCOMPARE(text2(3)->text(), typed);
        QVERIFY(!grid()->isEnabled());
    } else {
        verifyIdleWithAddEnabled();
    }
    // The other rows keep their passwords.
    QCOMPARE(dbRow(3, u"登录口令"_s), u"abc"_s);
}

// ------------------------------------------------------------ add and edit

void TestCollectorForm::doubleClickOpensEditor_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    // Expected texts of Text1(0) to Text1(3); an empty string means an empty field.
    QTest::addColumn<QStringList>("fields"); // Text1(0..3)
    QTest::addColumn<QString>("sex");        // the option shown, empty for neither
    QTest::addColumn<bool>("scrolled");      // the grid too narrow, scrolled to the cell

    // The column clicked does not matter: the index, name, password and account cells all open the
    // same editor.
    QTest::newRow("man, on the name") << 0 << 2 << QStringList{u"0001"_s, u"张三"_s, u"11010519491231002X"_s, u"pw1"_s}
                                      << u"男"_s << false;
    QTest::newRow("woman, on the index") << 1 << 0 << QStringList{u"0002"_s, u"李四"_s, QString(), QString()} << u"女"_s
                                         << false;
    QTest::newRow("no sex shows neither")
        << 2 << 5 << QStringList{u"0003"_s, u"赵六"_s, QString(), u"abc"_s} << QString() << false;
    // A stored lower-case m is shown as 女 here, as it is in the grid's 性别 column.
    QTest::newRow("lower-case m shows 女")
        << 3 << 1 << QStringList{u"0004"_s, u"钱七"_s, QString(), QString()} << u"女"_s << false;
    QTest::newRow("grid scrolled sideways")
        << 2 << 5 << QStringList{u"0003"_s, u"赵六"_s, QString(), u"abc"_s} << QString() << true;
}

void TestCollectorForm::doubleClickOpensEditor()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QStringList, fields);
    QFETCH(QString, sex);
    QFETCH(bool, scrolled);

    QVERIFY(openForm());
    chooseDepartment(0);
    clickOffice(0);
    // Start from the opposite option, so that the double click must set it.
    w<QRadioButton>(sex == u"男"_s ? u"Option2"_s : u"Option1"_s)->setChecked(true);
    // The grid is left only wide enough for columns 0 and 1 plus 40 pixels, so column 5 needs
    // scrolling; the two checks prove that scrolling happened and that the cell centre is inside
    // the viewport.
    if (scrolled) {
        // Room for the first two columns only: the cell is scrolled to, and
        // the first click must not scroll the grid back under the pointer.
        grid()->resize(grid()->columnWidth(0) + grid()->columnWidth(1) + 40, grid()->height());
        QVERIFY(cellCentre(row, column).x() < grid()->viewport()->width());
        QVERIFY(grid()->horizontalScrollBar()->value() > 0);
    }
    doubleClickCell(row, column);

    QCOMPARE(shown(), QStringList());
    QVERIFY(editorPanel()->isVisible());
    QCOMPARE(w<QLabel>(u"Label2(0)"_s)->text(), u"修改POS机收费人员信息"_s);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(text1(i)->text(), fields.at(i));
    QCOMPARE(w<QRadioButton>(u"Option1"_s)->isChecked(), sex == u"男"_s);
    QCOMPARE(w<QRadioButton>(u"Option2"_s)->isChecked(), sex == u"女"_s);
    // Edit mode differs from add mode: the add button is disabled with its plain caption, and the
    // department box and office list are disabled too.
    expectControls(u"新增"_s, false, false, false);
}

// Row 2 is 赵六 with ID 3; the whole of every other row must stay exactly as it was.
void TestCollectorForm::editSaveChangesOnlyThatRow()
{
    QVERIFY(openForm());
    chooseDepartment(0);
    clickOffice(0);
    doubleClickCell(2, 2);
    QVERIFY(editorPanel()->isVisible());
    const QStringList othersBefore = m_db->rows(u"SELECT * FROM 临停收费员 WHERE ID <> 3 ORDER BY ID"_s);

    text1(1)->setText(u" 赵六六 "_s);
    text1(2)->setText(u"440304199001011233"_s);
    // Option1 is 男 and is stored as M.
    w<QRadioButton>(u"Option1"_s)->setChecked(true);
    text1(3)->setText(u"  new  "_s);
    QTest::mouseClick(w<QPushButton>(u"Command2"_s), Qt::LeftButton);

    QCOMPARE(shown(), QStringList{tell(u"POS机收费员已保存！"_s)});
    // Name as typed, identity number and password trimmed; account, office
    // and termination untouched.
    QCOMPARE(dbRow(3, u"管理处, 登录账号, 姓名, 身份证, 性别, 登录口令, 终止日期, 终止人"_s),
             u"0101|0003| 赵六六 |440304199001011233|M|new|<null>|<null>"_s);
    QCOMPARE(m_db->rows(u"SELECT * FROM 临停收费员 WHERE ID <> 3 ORDER BY ID"_s), othersBefore);

    // The grid is reloaded in ID order.
    QStringList expected = office0101Rows;
    // Only the third row changes, and the grid keeps the ID order after the reload.
    expected[2] = u"3|0003| 赵六六 |440304199001011233|男|new|终止|重置口令|3"_s;
    QCOMPARE(gridRows(), expected);
    verifyIdleWithAddEnabled();
}

// QLineEdit::setText cuts text to maxLength, so getting all 35 characters back in Text1(3) shows
// that the edit field accepts the stored length, while the add panel afterwards cuts at 30.
void TestCollectorForm::editKeepsLongerStoredValues()
{
    // Another program stored a longer password than can be typed here.
    const QString longPassword = u"p"_s.repeated(35);
    QVERIFY(openForm(u"UPDATE 临停收费员 SET 登录口令 = '%1' WHERE ID = 1;"_s.arg(longPassword)));
    chooseDepartment(0);
    clickOffice(0);
    doubleClickCell(0, 2);
    QCOMPARE(text1(3)->text(), longPassword);
    text1(1)->setText(u"张三丰"_s);
    QTest::mouseClick(w<QPushButton>(u"Command2"_s), Qt::LeftButton);
    QCOMPARE(dbRow(1, u"姓名, 登录口令"_s), u"张三丰|"_s + longPassword);

    // A new collector's password is again limited to what can be typed.
    QTest::mouseClick(addButton(), Qt::LeftButton);
    text1(3)->setText(longPassword);
    QCOMPARE(text1(3)->text(), longPassword.left(30));
}

// Row 1 is 李四, stored with F, so Option2 is checked when the editor opens.
void TestCollectorForm::addModeClearsFieldsButKeepsSex()
{
    QVERIFY(openForm());
    chooseDepartment(0);
    clickOffice(0);
    doubleClickCell(1, 2); // 李四, 女
    QVERIFY(w<QRadioButton>(u"Option2"_s)->isChecked());
    text1(3)->setText(u"typed"_s);
    // Command3 is the panel's 关闭 button.
    QTest::mouseClick(w<QPushButton>(u"Command3"_s), Qt::LeftButton);
    QVERIFY(editorPanel()->isHidden());
    // Closing keeps what was typed.
    QCOMPARE(text1(1)->text(), u"李四"_s);
    QCOMPARE(text1(3)->text(), u"typed"_s);

    QTest::mouseClick(addButton(), Qt::LeftButton);
    QVERIFY(editorPanel()->isVisible());
    QCOMPARE(w<QLabel>(u"Label2(0)"_s)->text(), u"新增POS机收费员"_s);
    QCOMPARE(text1(0)->text(), u"<保存时自动生成>"_s);
    QCOMPARE(text1(1)->text(), QString());
    QCOMPARE(text1(2)->text(), QString());
    QCOMPARE(text1(3)->text(), QString());
    // Every text field is cleared for the new collector, but the sex chosen for the last collector
    // stays selected.
    QVERIFY(w<QRadioButton>(u"Option2"_s)->isChecked());
    expectControls(u"取消新增"_s, true, false, true);
}

void TestCollectorForm::saveValidation_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("idNumber");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");

    // The identity number 12345 is invalid too, yet only the name message appears and the focus
    // goes to the name, so the name is checked before the number.
    QTest::newRow("blank name") << u"   "_s << u"12345"_s << u"收费员姓名是必填项！"_s << u"Text1(1)"_s;
    QTest::newRow("17-character identity number")
        << u"新人"_s << u"11010519491231002"_s << u"二代身份证号码长度必须是18位！"_s << u"Text1(2)"_s;
    // Eighteen characters long, but its last character does not agree with the check character
    // computed from the first 17.
    QTest::newRow("wrong check character")
        << u"新人"_s << u"110105194912310021"_s << u"身份证号码输入有误！尾数检验码不正确！"_s << u"Text1(2)"_s;
    // Without an office there is no save: see departmentChoiceForgetsTheListedOffice.
}

void TestCollectorForm::saveValidation()
{
    QFETCH(QString, name);
    QFETCH(QString, idNumber);
    QFETCH(QString, message);
    QFETCH(QString, focus);

    QVERIFY(openForm());
    chooseDepartment(0);
    clickOffice(0);
    QTest::mouseClick(addButton(), Qt::LeftButton);
    QVERIFY(editorPanel()->isVisible());
    text1(1)->setText(name);
    text1(2)->setText(idNumber);
    text1(3)->setText(u"pw"_s);
    const QStringList before = m_db->snapshot();

    QTest::mouseClick(w<QPushButton>(u"Command2"_s), Qt::LeftButton);

    QCOMPARE(m_boxes->shown.size(), 1);
    const ScriptedMessageBoxes::Shown &shownBox = m_boxes->shown.first();
    QCOMPARE(shownBox.title, u"系统提示"_s);
    QCOMPARE(shownBox.icon, MessageBoxes::Icon::Information);
    QVERIFY(!shownBox.question);
    QCOMPARE(shownBox.text, message);
    if (!focus.isEmpty())
        QCOMPARE(QApplication::focusWidget(), text1(focus.mid(6, 1).toInt()));

    // Nothing written; the panel stays open in add mode with what was typed.
    QCOMPARE(m_db->snapshot(), before);
    QVERIFY(editorPanel()->isVisible());
    QCOMPARE(addButton()->text(), u"取消新增"_s);
    QCOMPARE(text1(1)->text(), name);
    QCOMPARE(text1(2)->text(), idNumber);
    QCOMPARE(text1(0)->text(), u"<保存时自动生成>"_s);
}

// Adds a collector whose identity number points to 男 while 女 is chosen, answers yes, and checks
// both the stored row and the place of the new row in the grid.
void TestCollectorForm::addSavesNewCollectorAsLastRow()
{
    QVERIFY(openForm());
    chooseDepartment(0);
    clickOffice(0);
    QTest::mouseClick(addButton(), Qt::LeftButton);
    text1(1)->setText(u" 新人 "_s);
    text1(2)->setText(u"32010619851115201X"_s);
    QTest::mouseClick(w<QRadioButton>(u"Option2"_s), Qt::LeftButton);
    QVERIFY(w<QRadioButton>(u"Option2"_s)->isChecked());
    text1(3)->setFocus();
    // Typed with blanks around it; they are trimmed, so pw9 is stored.
    QTest::keyClicks(text1(3), u"  pw9  "_s);
    // The number gives 男 (17th digit odd): the save asks first.
    m_boxes->answers = {true};
    QTest::mouseClick(w<QPushButton>(u"Command2"_s), Qt::LeftButton);

    QCOMPARE(
        shown(),
        (QStringList{ask(u"身份证号码【32010619851115201X】对应的性别是【男】，与选择的【女】不一致，仍要保存吗？"_s),
                     tell(u"POS机收费员已保存！"_s)}));
    // The fixture's highest ID is 5, so ID > 5 finds only the new row.
    const QStringList added = m_db->rows(u"SELECT ID, 管理处, 登录账号, 姓名, 身份证, 性别, 登录口令, 终止日期, 终止人"
                                         u" FROM 临停收费员 WHERE ID > 5"_s);
    QCOMPARE(added.size(), 1);
    const QStringList columns = added.first().split(u'|');
    const QString account = columns.at(2);
    // The account is generated: four digits, never 0000, and not used by any other row.
    QVERIFY2(QRegularExpression(u"^\\d{4}$"_s).match(account).hasMatch() && account != u"0000"_s, qPrintable(account));
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM 临停收费员 WHERE 登录账号 = '"_s + account + u'\'').toInt(), 1);
    // Office from field 1, then the fields from the name on; the ID and the account are checked
    // apart because they are generated.
    QCOMPARE(columns.mid(1, 1) + columns.mid(3), (QStringList{u"0101"_s, u" 新人 "_s, u"32010619851115201X"_s, u"F"_s,
                                                              u"pw9"_s, u"<null>"_s, u"<null>"_s}));

    // The new collector is the last row, current and highlighted.
    QStringList expected = office0101Rows;
    // 序 is 5 for the fifth row, and the hidden last column is the new ID.
    expected << u"5|%1| 新人 |32010619851115201X|女|pw9|终止|重置口令|%2"_s.arg(account, columns.at(0));
    QCOMPARE(gridRows(), expected);
    QCOMPARE(grid()->currentIndex().row(), 4);
    const QModelIndexList selected = grid()->selectionModel()->selectedIndexes();
    QVERIFY(!selected.isEmpty());
    for (const QModelIndex &index : selected)
        QCOMPARE(index.row(), 4);
    verifyIdleWithAddEnabled();
}

// Cancelling an add must leave the database and the message record untouched.
void TestCollectorForm::cancelAddReturnsToIdle()
{
    QVERIFY(openForm());
    chooseDepartment(0);
    clickOffice(0);
    QTest::mouseClick(addButton(), Qt::LeftButton);
    QCOMPARE(addButton()->text(), u"取消新增"_s);
    const QStringList before = m_db->snapshot();
    QTest::mouseClick(addButton(), Qt::LeftButton);
    verifyIdleWithAddEnabled();
    QCOMPARE(m_db->snapshot(), before);
    QCOMPARE(shown(), QStringList());
}

void TestCollectorForm::failedWriteReportsErrorAndChangesNothing_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("questions");
    // Terminate, restore and reset each ask a question before writing; edit and add only need a
    // name here, so they raise no question before the error.
    QTest::newRow("terminate") << Action::Terminate << 1;
    QTest::newRow("restore") << Action::Restore << 1;
    QTest::newRow("reset") << Action::Reset << 1;
    QTest::newRow("edit") << Action::Edit << 0;
    QTest::newRow("add") << Action::Add << 0;
}

void TestCollectorForm::failedWriteReportsErrorAndChangesNothing()
{
    QFETCH(Action, action);
    QFETCH(int, questions);

    // The table refuses every write.
    QVERIFY(
        openForm(u"CREATE TRIGGER 拒绝修改 BEFORE UPDATE ON 临停收费员 BEGIN SELECT RAISE(ABORT, '只读'); END;\n"
                 u"CREATE TRIGGER 拒绝新增 BEFORE INSERT ON 临停收费员 BEGIN SELECT RAISE(ABORT, '只读'); END;\n"_s));
    chooseDepartment(0);
    clickOffice(0);
    const QStringList before = m_db->snapshot();
    // The panel that must still be open after the failure so the input is not lost; it stays null
    // for the two cell actions.
    QWidget *openPanel = nullptr;
    switch (action) {
    case Action::Terminate:
        clickCell(0, 6);
        break;
    case Action::Restore:
        clickCell(1, 6);
        break;
    case Action::Reset:
        clickCell(0, 7);
        text2(3)->setText(u"new"_s);
        QTest::mouseClick(w<QPushButton>(u"Command4"_s), Qt::LeftButton);
        openPanel = resetPanel();
        break;
    case Action::Edit:
    case Action::Add:
        if (action == Action::Edit)
            doubleClickCell(0, 2);
        else
            QTest::mouseClick(addButton(), Qt::LeftButton);
        text1(1)->setText(u"王某"_s);
        QTest::mouseClick(w<QPushButton>(u"Command2"_s), Qt::LeftButton);
        openPanel = editorPanel();
        break;
    }

    // The error box comes after the questions, so it is the last message shown.
    QCOMPARE(m_boxes->shown.size(), questions + 1);
    const ScriptedMessageBoxes::Shown &error = m_boxes->shown.last();
    QCOMPARE(error.title, u"系统提示"_s);
    QCOMPARE(error.icon, MessageBoxes::Icon::Information);
    QVERIFY2(QRegularExpression(u"^错误号: -?\\d+ 错误描述: .*只读"_s).match(error.text).hasMatch(),
             qPrintable(error.text));
    QCOMPARE(m_db->snapshot(), before);
    QCOMPARE(gridRows(), office0101Rows);
    if (openPanel)
        QVERIFY(openPanel->isVisible());
}

// --------------------------------------------------------- closing things

void TestCollectorForm::panelCloseActions_data()
{
    QTest::addColumn<Panel>("open");
    QTest::addColumn<QString>("closer");

    // Image1 and Image2 are the close images of the editor and the reset panel, and Command3 and
    // Command6 are their 关闭 buttons.
    QTest::newRow("add, close image") << Panel::Add << u"Image1"_s;
    QTest::newRow("add, 关闭") << Panel::Add << u"Command3"_s;
    QTest::newRow("edit, close image") << Panel::Edit << u"Image1"_s;
    QTest::newRow("edit, 关闭") << Panel::Edit << u"Command3"_s;
    QTest::newRow("reset, close image") << Panel::Reset << u"Image2"_s;
    QTest::newRow("reset, 关闭") << Panel::Reset << u"Command6"_s;
}

void TestCollectorForm::panelCloseActions()
{
    QFETCH(Panel, open);
    QFETCH(QString, closer);

    QVERIFY(openForm());
    chooseDepartment(0);
    clickOffice(0);
    openPanel(open);
    QWidget *panel = open == Panel::Reset ? resetPanel() : editorPanel();
    QVERIFY(panel->isVisible());
    QLineEdit *typedInto = open == Panel::Reset ? text2(3) : text1(1);
    typedInto->setText(u"kept"_s);
    const QStringList before = m_db->snapshot();

    QWidget *button = w<QWidget>(closer);
    // Clicked at the centre of its own rectangle, which works for an image label as well as for a
    // button.
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());

    verifyIdleWithAddEnabled();
    // Closing hides the panel without clearing it, so the typed text is still there.
    QCOMPARE(typedInto->text(), u"kept"_s);
    QCOMPARE(m_db->snapshot(), before);
    QCOMPARE(shown(), QStringList());
}

void TestCollectorForm::menuOpensOneFormAndBringsItToFront()
{
    m_db = std::make_unique<TestDatabase>(baseFixture);
    QVERIFY(m_db->openShared());
    MainWindow main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // The main window's menu action named Parquell opens the collector form in an MDI sub-window.
    QAction *menuItem = main.findChild<QAction *>(u"Parquell"_s);
    QVERIFY(menuItem);

    menuItem->trigger();
    // The first trigger creates exactly one sub-window, and its widget is a loaded CollectorForm.
    QCOMPARE(main.workspace()->subWindowList().size(), 1);
    QMdiSubWindow *first = main.workspace()->subWindowList().first();
    auto *form = qobject_cast<CollectorForm *>(first->widget());
    QVERIFY(form);
    QCOMPARE(comboTexts(find<QComboBox>(form, u"Combo1"_s)), QStringList{u"01 管理一部"_s});
    QCOMPARE(find<QLabel>(form, u"StatusBar1.Panel2"_s)->text(), u"周操作"_s);
    // Centred in the workspace; where the form is larger than the workspace,
    // its top-left corner stays in view (the scroll bars reach the rest).
    // (The room is measured before scroll bars took their share of it.)
    QRect room = main.workspace()->viewport()->rect();
    // A visible scroll bar takes its thickness from the viewport, so it is added back to get the
    // room the form was placed in.
    if (main.workspace()->horizontalScrollBar()->isVisible())
        room.setHeight(room.height() + main.workspace()->horizontalScrollBar()->height());
    if (main.workspace()->verticalScrollBar()->isVisible())
        room.setWidth(room.width() + main.workspace()->verticalScrollBar()->width());
    const QPoint offCentre = first->geometry().center() - room.center();
    // A form that fits is centred to within a pixel; one that is larger is anchored at 0 on that
    // axis, so its corner stays reachable.
    if (first->width() <= room.width())
        QVERIFY2(qAbs(offCentre.x()) <= 1, qPrintable(QString::number(offCentre.x())));
    else
        QCOMPARE(first->x(), 0);
    if (first->height() <= room.height())
        QVERIFY2(qAbs(offCentre.y()) <= 1, qPrintable(QString::number(offCentre.y())));
    else
        QCOMPARE(first->y(), 0);

    // Another window in front; the menu item brings the same form back.
    QMdiSubWindow *other = main.workspace()->addSubWindow(new QWidget);
    other->show();
    main.workspace()->setActiveSubWindow(other);
    QCOMPARE(main.workspace()->activeSubWindow(), other);
    menuItem->trigger();
    // Still two windows: the second trigger activates the existing form instead of opening
    // another.
    QCOMPARE(main.workspace()->subWindowList().size(), 2);
    QCOMPARE(main.workspace()->activeSubWindow(), first);
    QCOMPARE(main.collectorWindow(), first);
    QCOMPARE(shown(), QStringList());
}

void TestCollectorForm::exitClosesFormAtOnce_data()
{
    QTest::addColumn<Panel>("open");
    QTest::newRow("no panel") << Panel::None;
    QTest::newRow("editor in add mode") << Panel::Add;
    QTest::newRow("editor in edit mode") << Panel::Edit;
    QTest::newRow("reset panel") << Panel::Reset;
}

// Closing with the exit button must remove the sub-window at once whichever panel is open, write
// nothing and ask nothing.
void TestCollectorForm::exitClosesFormAtOnce()
{
    QFETCH(Panel, open);

    m_db = std::make_unique<TestDatabase>(baseFixture);
    QVERIFY(m_db->openShared());
    MainWindow main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QAction *menuItem = main.findChild<QAction *>(u"Parquell"_s);
    menuItem->trigger();
    // QPointer becomes null once the sub-window is deleted, which is what QTRY_VERIFY waits for
    // below.
    QPointer<QMdiSubWindow> window = main.collectorWindow();
    QVERIFY(window);
    // The accessors now find widgets inside the MDI form instead of a standalone one.
    m_current = qobject_cast<CollectorForm *>(window->widget());
    QVERIFY(m_current);

    chooseDepartment(0);
    clickOffice(0);
    QCOMPARE(grid()->model()->rowCount(), 4);
    openPanel(open);
    QCOMPARE(editorPanel()->isVisible(), open == Panel::Add || open == Panel::Edit);
    QCOMPARE(resetPanel()->isVisible(), open == Panel::Reset);
    const QStringList before = m_db->snapshot();

    QTest::mouseClick(w<QPushButton>(u"Command5"_s), Qt::LeftButton);
    // Cleared before the window goes, so no accessor can reach the deleted form, and cleanup finds
    // nothing to reset.
    m_current = nullptr;
    // QTRY_VERIFY keeps processing events until the condition holds or it times out, so a deletion
    // that happens later, not at the click, still passes.
    QTRY_VERIFY(!window);
    QVERIFY(!main.collectorWindow());
    QCOMPARE(main.workspace()->subWindowList().size(), 0);
    QCOMPARE(m_db->snapshot(), before);
    QCOMPARE(shown(), QStringList());

    // The menu item loads a fresh form, on the office listed last; no panel
    // and nothing typed comes back.
    menuItem->trigger();
    QVERIFY(main.collectorWindow());
    auto *fresh = qobject_cast<CollectorForm *>(main.collectorWindow()->widget());
    QVERIFY(fresh);
    // Department 0 and office 0 are the place chosen before the exit, which was saved under
    // m_config.
    QCOMPARE(find<QComboBox>(fresh, u"Combo1"_s)->currentIndex(), 0);
    QCOMPARE(find<QListWidget>(fresh, u"List1"_s)->currentRow(), 0);
    QCOMPARE(fresh->grid()->model()->rowCount(), 4);
    QVERIFY(find<QWidget>(fresh, u"Picture1"_s)->isHidden());
    QVERIFY(find<QWidget>(fresh, u"Picture2"_s)->isHidden());
    QVERIFY(find<QPushButton>(fresh, u"Command1"_s)->isEnabled());
    QCOMPARE(shown(), QStringList());
}

// --------------------------------------------------------- desktop manners

void TestCollectorForm::tabLeavesTheGrid()
{
    QVERIFY(openForm());
    chooseDepartment(0);
    clickOffice(0);
    grid()->setFocus();
    QCOMPARE(QApplication::focusWidget(), grid());
    // The arrow keys move within the grid ...
    clickCell(0, 1);
    QTest::keyClick(grid(), Qt::Key_Down);
    QCOMPARE(grid()->currentIndex().row(), 1);
    // ... Tab leaves it for the next control, Shift+Tab comes back.
    QTest::keyClick(grid(), Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != grid());
    QWidget *next = QApplication::focusWidget();
    // Backtab is Shift+Tab; it must bring the focus from the next control back into the grid.
    QTest::keyClick(next, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), grid());
}

void TestCollectorForm::panelsAnswerEnterAndEsc_data()
{
    QTest::addColumn<Panel>("open");
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("written");

    const QString saved = u"tell/information [系统提示] POS机收费员已保存！"_s;
    // Key_Return is the main Enter key and Key_Enter is the one on the keypad; both must save.
    QTest::newRow("editor, Enter saves") << Panel::Edit << int(Qt::Key_Return) << QStringList{saved} << true;
    QTest::newRow("editor, keypad Enter saves") << Panel::Edit << int(Qt::Key_Enter) << QStringList{saved} << true;
    QTest::newRow("editor, Esc closes") << Panel::Edit << int(Qt::Key_Escape) << QStringList{} << false;
    QTest::newRow("reset, Enter asks and resets")
        << Panel::Reset << int(Qt::Key_Return)
        << QStringList{u"ask/question [系统提示] 您确定要重置口令吗？ -> yes"_s,
                       u"tell/information [系统提示] 口令重置成功！"_s}
        << true;
    QTest::newRow("reset, Esc closes") << Panel::Reset << int(Qt::Key_Escape) << QStringList{} << false;
}

void TestCollectorForm::panelsAnswerEnterAndEsc()
{
    QFETCH(Panel, open);
    QFETCH(int, key);
    QFETCH(QStringList, messages);
    QFETCH(bool, written);

    QVERIFY(openForm());
    chooseDepartment(0);
    clickOffice(0);
    openPanel(open);
    QLineEdit *typed = open == Panel::Reset ? text2(3) : text1(1);
    typed->setText(u"键盘"_s);
    typed->setFocus();
    const QStringList before = m_db->snapshot();
    // Clears the record so that only the messages caused by the key are compared.
    m_boxes->clear();

    // The key code stored as int in the data is cast back to Qt::Key.
    QTest::keyClick(typed, Qt::Key(key));

    QCOMPARE(shown().size(), messages.size());
    for (qsizetype i = 0; i < messages.size(); ++i)
        QVERIFY2(shown().at(i).startsWith(messages.at(i).section(u" -> "_s, 0, 0)), qPrintable(shown().at(i)));
    // A save or reset must change the database, and Esc must leave it exactly as before.
    QCOMPARE(m_db->snapshot() != before, written);
    QVERIFY(editorPanel()->isHidden());
    QVERIFY(resetPanel()->isHidden());
}

void TestCollectorForm::editedCollectorStaysCurrent()
{
    QVERIFY(openForm());
    chooseDepartment(0);
    clickOffice(0);
    doubleClickCell(0, 2); // 张三, the first of four
    text1(1)->setText(u"张三丰"_s);
    QTest::mouseClick(w<QPushButton>(u"Command2"_s), Qt::LeftButton);
    QCOMPARE(cell(0, 2), u"张三丰"_s);
    // The edited collector, not the last row, is current and in view.
    QCOMPARE(grid()->currentIndex().row(), 0);
    // Row 0 must be current and lie inside the viewport, not just exist.
    QVERIFY(grid()->viewport()->rect().intersects(grid()->visualRect(grid()->model()->index(0, 0))));
}

void TestCollectorForm::rowIsCurrentBeforeItsQuestion_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    // Rows 2, 1 and 3 are 赵六 (active), 李四 (terminated) and 钱七 (active), so each action is tried on
    // a row that differs from the current row 0.
    QTest::newRow("terminate") << 2 << 6;
    QTest::newRow("restore") << 1 << 6;
    QTest::newRow("reset password") << 3 << 7;
}

void TestCollectorForm::rowIsCurrentBeforeItsQuestion()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QVERIFY(openForm());
    chooseDepartment(0);
    clickOffice(0);
    int currentAtQuestion = -1;
    QStringList highlightedAtQuestion;
    // Runs while a box is shown; it records the current and selected rows at the first question
    // only and ignores notices and later questions.
    m_boxes->whenShown = [&](const ScriptedMessageBoxes::Shown &box) {
        if (!box.question || currentAtQuestion >= 0)
            return;
        currentAtQuestion = grid()->currentIndex().row();
        for (const QModelIndex &index : grid()->selectionModel()->selectedIndexes())
            highlightedAtQuestion << QString::number(index.row());
        highlightedAtQuestion.removeDuplicates();
    };
    // Row 0 is made current with no selection, so the form itself has to move the current row and
    // the highlight to the clicked row before asking.
    grid()->selectionModel()->clear();
    grid()->selectionModel()->setCurrentIndex(grid()->model()->index(0, 0), QItemSelectionModel::NoUpdate);
    // For a reset the question is asked only after the new password is confirmed with Command4.
    if (column == 7) {
        clickCell(row, column);
        text2(3)->setText(u"n"_s);
        QTest::mouseClick(w<QPushButton>(u"Command4"_s), Qt::LeftButton);
    } else {
        clickCell(row, column);
    }
    QCOMPARE(currentAtQuestion, row);
    QCOMPARE(highlightedAtQuestion, QStringList{QString::number(row)});
}

void TestCollectorForm::lowerCaseXBecomesUpperCase()
{
    QVERIFY(openForm());
    chooseDepartment(0);
    clickOffice(0);
    QTest::mouseClick(addButton(), Qt::LeftButton);
    text1(1)->setText(u"新人"_s);
    text1(2)->setFocus();
    QTest::keyClicks(text1(2), u"11010519491231002x"_s);
    QCOMPARE(text1(2)->text(), u"11010519491231002X"_s);
    // The caret stays at the end, position 18, after the lower-case x is replaced.
    QCOMPARE(text1(2)->cursorPosition(), 18);
    m_boxes->answers = {true}; // the number is 张三's too
    QTest::mouseClick(w<QPushButton>(u"Command2"_s), Qt::LeftButton);
    QCOMPARE(m_db->scalar(u"SELECT 身份证 FROM 临停收费员 WHERE 姓名 = '新人'"_s).toString(), u"11010519491231002X"_s);
}

namespace {
// While the form's statement waits for another connection's lock, SQLite
// calls this: it looks at what the user sees, then lets the other
// connection finish.
struct WaitProbe
{
    // Called on the first busy wait, while the form's statement is waiting for the other
    // connection's lock.
    std::function<void()> look;
    // Ends the other connection's transaction, so the form's next retry can get the lock.
    std::function<void()> release;
    // Counts busy calls; the probe looks and releases only on the first.
    int calls = 0;
};
// An SQLite busy handler retries while it returns non-zero and fails the statement with
// SQLITE_BUSY once it returns zero. The first call returns 1 after looking and releasing, and the
// limit makes it give up on the 100th call.
int onBusy(void *context, int)
{
    auto *probe = static_cast<WaitProbe *>(context);
    if (probe->calls++ == 0) {
        probe->look();
        probe->release();
    }
    return probe->calls < 100;
}
} // namespace

void TestCollectorForm::waitShowsCursorAndText()
{
    // Installs the program's wait feedback, which sets the wait cursor and the waiting text that
    // are checked here.
    BusyFeedback::install();
    QVERIFY(openForm());
    chooseDepartment(0);
    clickOffice(0);
    doubleClickCell(0, 2);
    text1(1)->setText(u"等锁的人"_s);

    // Another workstation holds the write lock when the save starts.
    m_db->run(u"BEGIN IMMEDIATE"_s);
    // For the SQLite driver, the driver handle is a QVariant that holds the sqlite3 pointer of the
    // form's connection.
    const QVariant handle = DatabaseTestAccess::sqliteConnection(Database::shared()).driver()->handle();
    sqlite3 *raw = *static_cast<sqlite3 *const *>(handle.constData());
    QString statusWhileWaiting;
    Qt::CursorShape cursorWhileWaiting = Qt::ArrowCursor;
    WaitProbe probe;
    probe.look = [&] {
        statusWhileWaiting = m_current->findChild<QLabel *>(u"StatusBar1.Panel7"_s)->text();
        if (const QCursor *cursor = QGuiApplication::overrideCursor())
            cursorWhileWaiting = cursor->shape();
    };
    probe.release = [&] { m_db->run(u"COMMIT"_s); };
    // Setting a busy handler replaces any busy timeout already on this connection, so the probe
    // decides every retry of the save.
    sqlite3_busy_handler(raw, onBusy, &probe);

    QTest::mouseClick(w<QPushButton>(u"Command2"_s), Qt::LeftButton);
    // Setting a timeout again removes the probe handler, whose captured local variables are about
    // to go out of scope.
    sqlite3_busy_timeout(raw, 5000);

    QVERIFY(probe.calls > 0);
    QCOMPARE(statusWhileWaiting, BusyFeedback::waitingText);
    QCOMPARE(cursorWhileWaiting, Qt::WaitCursor);
    // Afterwards the save went through as ever, and the wait is over.
    QCOMPARE(cell(0, 2), u"等锁的人"_s);
    QVERIFY(!QGuiApplication::overrideCursor());
    // Once the save is done the override cursor is gone and panel 7 no longer shows the waiting
    // text.
    QVERIFY(m_current->findChild<QLabel *>(u"StatusBar1.Panel7"_s)->text() != BusyFeedback::waitingText);
    setBusyHandler({});
}

// --------------------------------------------------------- roster tools

void TestCollectorForm::sortedGridActsOnTheRightCollector()
{
    QVERIFY(openForm());
    chooseDepartment(0);
    clickOffice(0);
    // 姓名 ascending in pinyin: 李四, 钱七, 张三, 赵六.
    QHeaderView *header = grid()->horizontalHeader();
    // Clicks five pixels into the 姓名 heading to sort by name.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
    QCOMPARE(cell(0, 2), u"李四"_s);
    QCOMPARE(cell(2, 2), u"张三"_s);
    QCOMPARE(cell(2, 0), u"3"_s); // 序 numbers rows top to bottom
    // A second click reverses the order.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
    QCOMPARE(cell(0, 2), u"赵六"_s);
    QCOMPARE(cell(1, 2), u"张三"_s);

    // 终止 in 张三's row terminates 张三 (ID 1), whatever the order.
    int zhangSan = 0;
    // Finds 张三's row in the reversed order instead of assuming where it is.
    while (zhangSan < grid()->model()->rowCount() && cell(zhangSan, 2) != u"张三"_s)
        ++zhangSan;
    m_boxes->answers = {true};
    clickCell(zhangSan, 6);
    QCOMPARE(m_boxes->shown.first().text, u"您确定要终止【张三】的POS机收费资格吗？"_s);
    // Only ID 1 is terminated; ID 3, 赵六, keeps its NULL termination date.
    QVERIFY(!m_db->scalar(u"SELECT 终止日期 FROM 临停收费员 WHERE ID = 1"_s).isNull());
    QVERIFY(m_db->scalar(u"SELECT 终止日期 FROM 临停收费员 WHERE ID = 3"_s).isNull());
    // A reload keeps the order.
    const QString first = cell(0, 2);
    // The reload keeps the sort order, and 张三's row now offers 恢复.
    m_current->reloadCollectors();
    QCOMPARE(cell(0, 2), first);
    QCOMPARE(cell(zhangSan, 6), u"恢复"_s);
}

void TestCollectorForm::terminatedRowSaysWhyInStatusBar()
{
    QVERIFY(openForm());
    chooseDepartment(0);
    clickOffice(0);
    auto *note = m_current->findChild<QLabel *>(u"StatusBar1.Panel7"_s);
    clickCell(1, 2); // 李四, terminated by 王五
    // The note gives the termination time to the minute and who made it, taken from the fixture
    // row for 李四.
    QCOMPARE(note->text(), u"已终止：2024-01-02 03:04，操作员 王五"_s);
    QCOMPARE(grid()->model()->index(1, 2).data(Qt::ToolTipRole).toString(),
             u"李四\n已终止：2024-01-02 03:04，操作员 王五"_s);
    // A click on an active row clears the note.
    clickCell(0, 2);
    QCOMPARE(note->text(), QString());
}

void TestCollectorForm::ctrlCCopiesTheHighlightedRow()
{
    QVERIFY(openForm());
    chooseDepartment(0);
    clickOffice(0);
    // Copy takes the six visible cells from 序 to 口令, joined by tabs; the empty 身份证 and 性别 of 赵六
    // stay as empty fields.
    clickCell(2, 2); // highlights 赵六's row, from 序 to 口令
    grid()->setFocus();
    QGuiApplication::clipboard()->clear();
    QTest::keySequence(grid(), QKeySequence::Copy);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"3\t0003\t赵六\t\t\tabc"_s);
}

void TestCollectorForm::exportWritesTheListedRoster_data()
{
    QTest::addColumn<bool>("withPassword");
    QTest::newRow("without passwords (the default)") << false;
    QTest::newRow("with passwords") << true;
}

void TestCollectorForm::exportWritesTheListedRoster()
{
    QFETCH(bool, withPassword);
    QVERIFY(openForm());
    auto *exportButton = w<QPushButton>(u"CommandExport"_s);
    auto *printButton = w<QPushButton>(u"CommandPrint"_s);
    // Export and print are disabled until an office is listed.
    QVERIFY(!exportButton->isEnabled());
    QVERIFY(!printButton->isEnabled());
    chooseDepartment(0);
    clickOffice(0);
    QVERIFY(exportButton->isEnabled());
    QVERIFY(printButton->isEnabled());
    auto *passwords = w<QCheckBox>(u"CheckExportPassword"_s);
    QVERIFY(!passwords->isChecked());
    passwords->setChecked(withPassword);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"roster.csv"_s);
    // Replaces the file dialog, so the export writes straight to path.
    m_current->setExportPathChooser([&] { return path; });
    QTest::mouseClick(exportButton, Qt::LeftButton);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file starts with the three bytes of a UTF-8 byte order mark, which are skipped before
    // decoding.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(u"\r\n"_s, Qt::SkipEmptyParts);
    // Lines end with CRLF: one heading line plus one line for each of the four collectors.
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.at(0).contains(u"口令"_s), withPassword);
    QVERIFY2(lines.at(1).startsWith(u"1,0001,张三,"_s), qPrintable(lines.at(1)));
    QCOMPARE(lines.at(1).contains(u"pw1"_s), withPassword);
    // The line for 李四 includes the name of 王五, who terminated him.
    QVERIFY2(lines.at(2).contains(u"王五"_s), qPrintable(lines.at(2)));
    QCOMPARE(shown(), QStringList{u"tell/information [系统提示] 已导出 4 名收费员："_s + path});
    // The notice offers a button that opens the folder.
    QCOMPARE(m_boxes->shown.first().button, u"打开文件夹"_s);
}

void TestCollectorForm::duplicateIdNumberAsks_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("no keeps the panel open, nothing written") << false;
    QTest::newRow("yes saves") << true;
}

// A second collector with 张三's identity number must be asked about, and answering no must write
// nothing.
void TestCollectorForm::duplicateIdNumberAsks()
{
    QFETCH(bool, answer);
    QVERIFY(openForm());
    chooseDepartment(0);
    clickOffice(0);
    QTest::mouseClick(addButton(), Qt::LeftButton);
    text1(1)->setText(u"重号"_s);
    text1(2)->setText(u"11010519491231002X"_s);
    w<QRadioButton>(u"Option2"_s)->setChecked(true); // as the number says
    const QStringList before = m_db->snapshot();
    m_boxes->answers = {answer};
    QTest::mouseClick(w<QPushButton>(u"Command2"_s), Qt::LeftButton);

    QVERIFY(!m_boxes->shown.isEmpty());
    QCOMPARE(m_boxes->shown.first().text,
             u"身份证号码【11010519491231002X】已登记为【东区管理处】收费员【张三】（账号0001），仍要保存吗？"_s);
    QVERIFY(m_boxes->shown.first().question);
    if (answer) {
        QCOMPARE(m_db->scalar(u"SELECT 身份证 FROM 临停收费员 WHERE 姓名 = '重号'"_s).toString(),
                 u"11010519491231002X"_s);
    } else {
        QCOMPARE(m_boxes->shown.size(), 1);
        QCOMPARE(m_db->snapshot(), before);
        QVERIFY(editorPanel()->isVisible());
    }
}

void TestCollectorForm::searchResultOpensTheForm()
{
    m_db = std::make_unique<TestDatabase>(baseFixture);
    QVERIFY(m_db->openShared());
    MainWindow main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    // Ctrl+F opens the search; a result opens the form on its collector.
    main.findChild<QAction *>(u"查找收费员"_s)->trigger();
    QVERIFY(main.searchWindow());
    auto *search = qobject_cast<SearchWindow *>(main.searchWindow()->widget());
    QVERIFY(search);
    QCOMPARE(search->windowTitle(), u"查找收费员"_s);
    search->searchEdit()->setText(u"钱七"_s);
    QTest::keyClick(search->searchEdit(), Qt::Key_Return);
    QCOMPARE(search->resultView()->model()->rowCount(), 1);
    // Enter on a result, as a keyboard user chooses it.
    search->resultView()->setFocus();
    // Column 3 of the result is chosen, but the whole result row leads to 钱七.
    search->resultView()->setCurrentIndex(search->resultView()->model()->index(0, 3));
    QTest::keyClick(search->resultView(), Qt::Key_Return);

    QVERIFY(main.collectorWindow());
    m_current = qobject_cast<CollectorForm *>(main.collectorWindow()->widget());
    QVERIFY(m_current);
    QCOMPARE(w<QLabel>(u"Label1(3)"_s)->text(), u"东区管理处"_s);
    QCOMPARE(cell(grid()->currentIndex().row(), 2), u"钱七"_s);

    // Open already: the same form is reused for the next result.
    QPointer<QMdiSubWindow> form = main.collectorWindow();
    // Department 01, office 0101 and ID 1 (张三) are passed to the open form, which must be reused
    // and move its current row to him.
    main.showSearchResult(u"01"_s, u"0101"_s, 1);
    QCOMPARE(main.collectorWindow(), form.data());
    QCOMPARE(cell(grid()->currentIndex().row(), 2), u"张三"_s);
    QCOMPARE(shown(), QStringList());
    m_current = nullptr;
}

// ------------------------------------------------------------- a clerk's day

void TestCollectorForm::highlightedRowIsTheCurrentRow_data()
{
    // Each entry is a key code OR'd with its modifiers; Qt::ControlModifier | Qt::Key_End is one
    // entry.
    QTest::addColumn<QList<int>>("keys"); // key and modifiers, as QKeyCombination::toCombined()
    QTest::addColumn<int>("row");         // where the current row ends up
    const int ctrl = int(Qt::ControlModifier);
    QTest::newRow("down twice") << QList<int>{Qt::Key_Down, Qt::Key_Down} << 2;
    // Ctrl+End goes to the last of the four rows, and Ctrl+Home goes back to the first.
    QTest::newRow("ctrl+end") << QList<int>{ctrl | Qt::Key_End} << 3;
    QTest::newRow("ctrl+end, ctrl+home") << QList<int>{ctrl | Qt::Key_End, ctrl | Qt::Key_Home} << 0;
    // End alone stays on the current row.
    QTest::newRow("end stays on the row") << QList<int>{Qt::Key_Down, Qt::Key_End} << 1;
    // Page Down reaches the last row, because all four rows fit on one page.
    QTest::newRow("page down") << QList<int>{Qt::Key_PageDown} << 3;
    QTest::newRow("down, up") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up} << 1;
}

void TestCollectorForm::highlightedRowIsTheCurrentRow()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, row);
    QVERIFY(openForm());
    chooseDepartment(0);
    clickOffice(0);
    clickCell(0, 2);
    grid()->setFocus();
    for (int key : std::as_const(keys)) {
        const QKeyCombination combination = QKeyCombination::fromCombined(key);
        QTest::keyClick(grid(), combination.key(), combination.keyboardModifiers());
    }

    QCOMPARE(grid()->currentIndex().row(), row);
    const QModelIndexList selected = grid()->selectionModel()->selectedIndexes();
    // Six cells, 序 to 口令, all in the current row.
    QCOMPARE(selected.size(), 6); // 序 to 口令
    for (const QModelIndex &index : selected)
        QCOMPARE(index.row(), row);

    // F2 edits the highlighted collector, no other.
    QTest::keyClick(grid(), Qt::Key_F2);
    QVERIFY(editorPanel()->isVisible());
    QCOMPARE(text1(1)->text(), cell(row, 2));
}

void TestCollectorForm::sortKeepsTheCurrentCollector()
{
    QVERIFY(openForm());
    chooseDepartment(0);
    clickOffice(0);
    clickCell(2, 2); // 赵六
    QHeaderView *header = grid()->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
    // 李四, 钱七, 张三, 赵六: 赵六 is still current and highlighted.
    QCOMPARE(grid()->currentIndex().row(), 3);
    QCOMPARE(cell(3, 2), u"赵六"_s);
    QVERIFY(grid()->selectionModel()->isSelected(grid()->model()->index(3, 2)));
    QCOMPARE(grid()->selectionModel()->selectedIndexes().size(), 6);

    // A reload makes its last row current: that row is the highlighted one.
    m_current->reloadCollectors();
    const int current = grid()->currentIndex().row();
    QVERIFY(current >= 0);
    for (const QModelIndex &index : grid()->selectionModel()->selectedIndexes())
        QCOMPARE(index.row(), current);
}

void TestCollectorForm::blankSexStaysBlank_data()
{
    QTest::addColumn<QString>("choose"); // "", "男" or "女" clicked before the save
    QTest::addColumn<QString>("stored");
    QTest::newRow("unchanged save keeps NULL") << QString() << u"<null>"_s;
    QTest::newRow("男 chosen") << u"男"_s << u"M"_s;
    QTest::newRow("女 chosen") << u"女"_s << u"F"_s;
}

void TestCollectorForm::blankSexStaysBlank()
{
    QFETCH(QString, choose);
    QFETCH(QString, stored);
    QVERIFY(openForm());
    chooseDepartment(0);
    clickOffice(0);
    // 赵六's 性别 is NULL, so neither option is checked when the editor opens.
    doubleClickCell(2, 2); // 赵六, 性别 NULL
    auto *male = w<QRadioButton>(u"Option1"_s);
    auto *female = w<QRadioButton>(u"Option2"_s);
    QVERIFY(!male->isChecked());
    QVERIFY(!female->isChecked());
    if (!choose.isEmpty())
        QTest::mouseClick(choose == u"男"_s ? male : female, Qt::LeftButton);
    QTest::mouseClick(w<QPushButton>(u"Command2"_s), Qt::LeftButton);

    QCOMPARE(shown(), QStringList{tell(u"POS机收费员已保存！"_s)});
    QCOMPARE(dbRow(3, u"性别"_s), stored);
    // rowOf finds ID 3's row in the grid; a save without a choice leaves the 性别 cell empty.
    QCOMPARE(cell(m_current->gridModel()->rowOf(3), 4), stored == u"<null>"_s ? QString() : choose);
}

void TestCollectorForm::sexAndIdNumberAgree_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("choose"); // the option clicked after typing
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("question"); // empty: none asked
    QTest::addColumn<QString>("stored");   // 性别 of the new row, empty: no row

    // 女 because the 17th character, 2, is even.
    const QString female = u"11010519491231002X"_s; // 17th digit 2
    // 男 because the 17th character, 1, is odd.
    const QString male = u"32010619851115201X"_s;   // 17th digit 1
    const QString ask = u"身份证号码【%1】对应的性别是【%2】，与选择的【%3】不一致，仍要保存吗？"_s;
    QTest::newRow("agree: no question") << female << u"女"_s << QStringList() << QString() << u"F"_s;
    QTest::newRow("disagree, yes saves") << female << u"男"_s << QStringList{u"yes"_s}
                                         << ask.arg(female, u"女"_s, u"男"_s) << u"M"_s;
    QTest::newRow("disagree, no stores nothing")
        << male << u"女"_s << QStringList{u"no"_s} << ask.arg(male, u"男"_s, u"女"_s) << QString();
}

void TestCollectorForm::sexAndIdNumberAgree()
{
    QFETCH(QString, number);
    QFETCH(QString, choose);
    QFETCH(QStringList, answers);
    QFETCH(QString, question);
    QFETCH(QString, stored);
    // A collector without an identity number, so no duplicate is found.
    QVERIFY(openForm(u"UPDATE 临停收费员 SET 身份证 = NULL WHERE ID = 1;"_s));
    chooseDepartment(0);
    clickOffice(0);
    QTest::mouseClick(addButton(), Qt::LeftButton);
    text1(1)->setText(u"对号"_s);
    text1(2)->setFocus();
    QTest::keyClicks(text1(2), number);
    QTest::mouseClick(w<QRadioButton>(choose == u"男"_s ? u"Option1"_s : u"Option2"_s), Qt::LeftButton);
    // Each "yes" or "no" becomes the answer for one question, in order.
    for (const QString &answer : std::as_const(answers))
        m_boxes->answers << (answer == u"yes"_s);
    const QStringList before = m_db->snapshot();
    QTest::mouseClick(w<QPushButton>(u"Command2"_s), Qt::LeftButton);

    QStringList expected;
    if (!question.isEmpty())
        expected << ask(question);
    if (!stored.isEmpty())
        expected << tell(u"POS机收费员已保存！"_s);
    QCOMPARE(shown(), expected);
    if (stored.isEmpty()) {
        QCOMPARE(m_db->snapshot(), before);
        QVERIFY(editorPanel()->isVisible());
    } else {
        QCOMPARE(m_db->scalar(u"SELECT 性别 FROM 临停收费员 WHERE 姓名 = '对号'"_s).toString(), stored);
    }

    // Typed into a collector without a sex, a number chooses the matching one.
    m_boxes->clear();
    // Closes the add panel that a "no" answer left open, so the next double click opens the editor
    // on 赵六.
    m_current->closeEditor();
    // ID 3 is 赵六; rowOf finds his row even though the first part added a row.
    const int zhao = m_current->gridModel()->rowOf(3);
    clickCell(zhao, 2);
    doubleClickCell(zhao, 2);
    QVERIFY(!w<QRadioButton>(u"Option1"_s)->isChecked() && !w<QRadioButton>(u"Option2"_s)->isChecked());
    text1(2)->setFocus();
    // Typing a number that points to 男 into a collector without a stored sex checks Option1.
    QTest::keyClicks(text1(2), u"32010619851115201X"_s);
    QVERIFY(w<QRadioButton>(u"Option1"_s)->isChecked());
}

void TestCollectorForm::statusBarFollowsEveryAction()
{
    QVERIFY(openForm(specialRight));
    auto *note = m_current->findChild<QLabel *>(u"StatusBar1.Panel7"_s);
    auto *totals = m_current->findChild<QLabel *>(u"StatusBar1.Totals"_s);
    QVERIFY(totals);
    QCOMPARE(totals->text(), QString());
    chooseDepartment(0);
    clickOffice(0);
    // Totals count the whole office: 4 collectors, 3 of them active, because 李四 is terminated.
    QCOMPARE(totals->text(), u"共 4 人，在岗 3 人"_s);

    m_boxes->answers = {true};
    // Row 0 is 张三; the note names the session's 周操作 as the one who terminated him, and one fewer
    // collector is active.
    clickCell(0, 6); // terminate 张三
    QVERIFY2(note->text().startsWith(u"已终止："_s), qPrintable(note->text()));
    QVERIFY(note->text().endsWith(u"操作员 周操作"_s));
    QCOMPARE(totals->text(), u"共 4 人，在岗 2 人"_s);

    m_boxes->answers = {true};
    // Row 0 is still 张三, now terminated, so the same cell restores him.
    clickCell(0, 6); // restore him
    QCOMPARE(note->text(), QString());
    QCOMPARE(totals->text(), u"共 4 人，在岗 3 人"_s);

    // An added collector counts at once.
    QTest::mouseClick(addButton(), Qt::LeftButton);
    text1(1)->setText(u"新来的"_s);
    QTest::mouseClick(w<QPushButton>(u"Command2"_s), Qt::LeftButton);
    // The add counts as one more collector and one more active one.
    QCOMPARE(totals->text(), u"共 5 人，在岗 4 人"_s);

    // Another department: no office listed, no totals.
    chooseDepartment(1);
    QCOMPARE(totals->text(), QString());
}

namespace {
// The darkest colour painted in a cell: its text.
QRgb textColour(const QImage &image, const QRect &cell)
{
    // Starts from white and keeps the pixel with the lowest qGray; the cell's border pixels are
    // skipped so grid lines do not count.
    QRgb darkest = qRgb(255, 255, 255);
    for (int y = cell.top() + 1; y < cell.bottom(); ++y) {
        for (int x = cell.left() + 1; x < cell.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qGray(pixel) < qGray(darkest))
                darkest = pixel;
        }
    }
    return darkest;
}
} // namespace

void TestCollectorForm::disabledGridDimsEveryRowAlike()
{
    QVERIFY(openForm());
    chooseDepartment(0);
    clickOffice(0);
    // Puts the highlight on row 3, so rows 0 and 1 are compared without its colour.
    clickCell(3, 0); // the highlight away from the rows compared
    // The text colour of a cell of 张三 (active) and of 李四 (terminated).
    const auto colours = [this](int column) {
        const QImage image = grid()->viewport()->grab().toImage();
        return std::pair{textColour(image, grid()->visualRect(grid()->model()->index(0, column))),
                         textColour(image, grid()->visualRect(grid()->model()->index(1, column)))};
    };
    // Glyphs differ, so their darkest pixels may differ by a shade.
    const auto alike = [](QRgb a, QRgb b) {
        // Each channel may differ by up to 12 out of 255.
        return qAbs(qRed(a) - qRed(b)) <= 12 && qAbs(qGreen(a) - qGreen(b)) <= 12 && qAbs(qBlue(a) - qBlue(b)) <= 12;
    };
    // Enabled: the terminated row is grey, the active one black.
    const auto [activeName, terminatedName] = colours(2);
    QVERIFY(!alike(activeName, terminatedName));
    // The enabled colour of 张三's blue 终止 cell, for comparing with the dimmed one.
    const QRgb action = colours(6).first;

    // Row 2 is 赵六; opening the editor disables the grid.
    doubleClickCell(2, 0); // a panel is open: the grid is disabled
    QVERIFY(!grid()->isEnabled());
    const auto [dimActive, dimTerminated] = colours(2);
    QVERIFY(alike(dimActive, dimTerminated));
    const auto [dimAction, dimRestore] = colours(6);
    QVERIFY(alike(dimAction, dimRestore));
    // Disabled, the action cells are dimmed to the same colour as the text and no longer show
    // their enabled blue.
    QVERIFY(alike(dimAction, dimActive));
    QVERIFY(!alike(dimAction, action));
}

void TestCollectorForm::rememberedEmptyOfficeOpensNoPanel()
{
    m_db = std::make_unique<TestDatabase>(baseFixture);
    QVERIFY(m_db->openShared());
    // Saved before the form is created, so load finds the empty office 0102 as the place listed
    // last.
    ProgramSettings::setLastPlace({u"01"_s, u"0102"_s}); // 西区管理处, no collectors
    m_form = std::make_unique<CollectorForm>();
    m_current = m_form.get();
    // Must be set before load, or the saved place would not be used.
    m_form->setRemembersPlace(true);
    m_form->load();
    m_form->show();

    QCOMPARE(w<QLabel>(u"Label1(3)"_s)->text(), u"西区管理处"_s);
    QVERIFY(editorPanel()->isHidden());
    QCOMPARE(addButton()->text(), u"新增"_s);
    QVERIFY(addButton()->isEnabled());
    // The totals for an empty office are shown as zeros, not left blank.
    QCOMPARE(w<QLabel>(u"StatusBar1.Totals"_s)->text(), u"共 0 人，在岗 0 人"_s);
    QCOMPARE(shown(), QStringList());
    // The user can still add there.
    QTest::mouseClick(addButton(), Qt::LeftButton);
    QVERIFY(editorPanel()->isVisible());
    QCOMPARE(w<QLabel>(u"LabelOffice"_s)->text(), u"新增到：西区管理处"_s);
}

void TestCollectorForm::addPanelStaysWithItsOffice_data()
{
    QTest::addColumn<bool>("typed");
    QTest::addColumn<bool>("answer");
    QTest::newRow("typed, no: the panel stays") << true << false;
    QTest::newRow("typed, yes: the other office") << true << true;
    QTest::newRow("nothing typed: no question") << false << true;
}

void TestCollectorForm::addPanelStaysWithItsOffice()
{
    QFETCH(bool, typed);
    QFETCH(bool, answer);
    // Adds office 0103, listed third, with one collector, ID 9, so a change of office shows a grid
    // that is not empty.
    QVERIFY(openForm(u"INSERT INTO 设置管理处 (GYD_DH, Gyd_name, 对应部门代号) VALUES ('0103', '北区管理处', '01');\n"
                     u"INSERT INTO 临停收费员 (ID, 管理处, 登录账号, 姓名) VALUES (9, '0103', '0009', '北区人');"_s));
    chooseDepartment(0);
    clickOffice(0); // 0101 东区
    QTest::mouseClick(addButton(), Qt::LeftButton);
    QCOMPARE(w<QLabel>(u"LabelOffice"_s)->text(), u"新增到：东区管理处"_s);
    if (typed)
        text1(1)->setText(u"半途"_s);
    m_boxes->answers = {answer};
    // Clicking another office while the add panel holds unsaved input must ask first.
    clickOffice(2); // 0103 北区

    // The panel stays only when something was typed and the answer was no.
    const bool stays = typed && !answer;
    QCOMPARE(shown(), typed ? QStringList{ask(u"新增面板中输入的内容尚未保存，确定要放弃吗？"_s)} : QStringList());
    QCOMPARE(editorPanel()->isVisible(), stays);
    QCOMPARE(w<QLabel>(u"Label1(3)"_s)->text(), stays ? u"东区管理处"_s : u"北区管理处"_s);
    // The first four characters are the office code of the current entry.
    QCOMPARE(offices()->currentItem()->text().left(4), stays ? u"0101"_s : u"0103"_s);
    if (stays) {
        QCOMPARE(text1(1)->text(), u"半途"_s);
        // Saved where the panel said.
        m_boxes->clear();
        QTest::mouseClick(w<QPushButton>(u"Command2"_s), Qt::LeftButton);
        // Saved to 0101, the office the panel named, even though the list was clicked on another
        // office.
        QCOMPARE(m_db->scalar(u"SELECT 管理处 FROM 临停收费员 WHERE 姓名 = '半途'"_s).toString(), u"0101"_s);
    } else {
        QCOMPARE(cell(0, 2), u"北区人"_s);
        QCOMPARE(addButton()->text(), u"新增"_s);
    }
}

void TestCollectorForm::searchResultAsksBeforeDroppingTypedInput_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("no keeps the panel") << false;
    QTest::newRow("yes shows the collector") << true;
}

void TestCollectorForm::searchResultAsksBeforeDroppingTypedInput()
{
    QFETCH(bool, answer);
    QVERIFY(openForm());
    chooseDepartment(0);
    clickOffice(0);
    QTest::mouseClick(addButton(), Qt::LeftButton);
    text1(3)->setText(u"口令"_s);
    m_boxes->answers = {answer};
    // Returns whether the form went to ID 3 (赵六) or stayed with the typed input.
    QCOMPARE(m_current->showCollector(u"01"_s, u"0101"_s, 3), answer);
    QCOMPARE(shown(), QStringList{ask(u"新增面板中输入的内容尚未保存，确定要放弃吗？"_s)});
    QCOMPARE(editorPanel()->isVisible(), !answer);
    if (answer) {
        QCOMPARE(cell(grid()->currentIndex().row(), 2), u"赵六"_s);
        QVERIFY(grid()->selectionModel()->isSelected(grid()->model()->index(grid()->currentIndex().row(), 2)));
    } else {
        QCOMPARE(text1(3)->text(), u"口令"_s);
    }
}

void TestCollectorForm::failedOfficeReadKeepsTheForm()
{
    QVERIFY(openForm(specialRight));
    chooseDepartment(0);
    clickOffice(0);
    clickCell(1, 2);
    const QStringList officesBefore = listTexts(offices());
    const QStringList rowsBefore = gridRows();
    // Renaming the table makes the next office read fail.
    m_db->run(u"ALTER TABLE 设置管理处 RENAME TO 设置管理处_gone"_s);

    QTest::keyClick(combo(), Qt::Key_Down); // the next department
    QCOMPARE(m_boxes->shown.size(), 1);
    QVERIFY2(m_boxes->shown.first().text.startsWith(u"错误号: "_s), qPrintable(m_boxes->shown.first().text));
    // After the failure the department box goes back to index 0, and the office list, grid and
    // current row are as before.
    QCOMPARE(combo()->currentIndex(), 0);
    QCOMPARE(listTexts(offices()), officesBefore);
    QCOMPARE(w<QLabel>(u"Label1(3)"_s)->text(), u"东区管理处"_s);
    QCOMPARE(gridRows(), rowsBefore);
    QCOMPARE(grid()->currentIndex().row(), 1);
    verifyIdleWithAddEnabled();
}

void TestCollectorForm::failedDuplicateCheckAsks_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("no: nothing written") << false;
    QTest::newRow("yes: saved") << true;
}

void TestCollectorForm::failedDuplicateCheckAsks()
{
    QFETCH(bool, answer);
    QVERIFY(openForm());
    chooseDepartment(0);
    clickOffice(0);
    QTest::mouseClick(addButton(), Qt::LeftButton);
    text1(1)->setText(u"查不了"_s);
    text1(2)->setText(u"11010519491231002X"_s);
    w<QRadioButton>(u"Option2"_s)->setChecked(true);
    // The check reads the office's name: that table is gone now.
    m_db->run(u"ALTER TABLE 设置管理处 RENAME TO 设置管理处_gone"_s);
    m_boxes->answers = {answer};
    QTest::mouseClick(w<QPushButton>(u"Command2"_s), Qt::LeftButton);

    QVERIFY(!m_boxes->shown.isEmpty());
    QCOMPARE(m_boxes->shown.first().text, u"无法检查身份证号码是否重复，仍要保存吗？"_s);
    QVERIFY(m_boxes->shown.first().question);
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM 临停收费员 WHERE 姓名 = '查不了'"_s).toInt(), answer ? 1 : 0);
    QCOMPARE(editorPanel()->isVisible(), !answer);
}

void TestCollectorForm::duplicateQuestionOnlyForANewNumber_data()
{
    QTest::addColumn<QString>("storedNumber"); // 赵六's number before the edit
    QTest::addColumn<bool>("asks");
    QTest::newRow("an old duplicate saved unchanged") << u"11010519491231002X"_s << false;
    QTest::newRow("a number changed to a duplicate") << QString() << true;
}

void TestCollectorForm::duplicateQuestionOnlyForANewNumber()
{
    QFETCH(QString, storedNumber);
    QFETCH(bool, asks);
    // A name of 300 characters for 张三, to check how the duplicate question cuts a long name.
    const QString longName = QString(300, u'长');
    QString fixture = u"UPDATE 临停收费员 SET 姓名 = '%1' WHERE ID = 1;\n"_s.arg(longName);
    if (!storedNumber.isEmpty())
        fixture += u"UPDATE 临停收费员 SET 身份证 = '%1' WHERE ID = 3;"_s.arg(storedNumber);
    QVERIFY(openForm(fixture));
    chooseDepartment(0);
    clickOffice(0);
    doubleClickCell(2, 0); // 赵六, no sex stored
    text1(2)->setText(u"11010519491231002X"_s);
    m_boxes->answers = {true};
    QTest::mouseClick(w<QPushButton>(u"Command2"_s), Qt::LeftButton);

    QStringList expected;
    if (asks)
        expected << ask(u"身份证号码【11010519491231002X】已登记为【东区管理处】收费员【"_s + longName.left(199)
                        + u"…】（账号0001），仍要保存吗？"_s);
    expected << tell(u"POS机收费员已保存！"_s);
    QCOMPARE(shown(), expected);
}

#ifndef Q_OS_WIN
namespace {
// Opens a FIFO for writing once its reader has waited `patience`: a reader
// blocked on it is set free, and the test knows it had to.
class FifoWatchdog
{
public:
    // Waits for patience, then keeps opening the write end without blocking until stopped. On a
    // FIFO such an open fails when no reader is waiting and succeeds when one is blocked, which
    // frees that reader and records in m_freed that it had to.
    FifoWatchdog(const QByteArray &path, std::chrono::milliseconds patience)
        : m_thread([this, path, patience] {
            const auto until = std::chrono::steady_clock::now() + patience;
            while (!m_done && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            while (!m_done) {
                const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    m_freed = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        })
    {
    }
    // Stops and joins the thread, so it never outlives the path it opens.
    ~FifoWatchdog() { stop(); }
    // Returns whether any reader had to be freed; after join the thread has made its last write to
    // m_freed.
    bool stop()
    {
        m_done = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_freed;
    }

private:
    // Shared with the watch thread, so both flags are atomic; they are declared before m_thread so
    // they exist before the thread starts.
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_freed{false};
    std::thread m_thread;
};
} // namespace
#endif

void TestCollectorForm::settingsThatAreNoFileAreNotRead()
{
#ifdef Q_OS_WIN
    QSKIP("Windows: the program's settings are registry values, not a file");
#else
    // The program's settings file under XDG_CONFIG_HOME; a FIFO with that name is something a
    // plain read would wait on forever.
    const QString folder = m_config.filePath(u"Parquell"_s);
    QVERIFY(QDir().mkpath(folder));
    const QString conf = folder + u"/Parquell.conf"_s;
    QFile::remove(conf);
    QVERIFY(::mkfifo(QFile::encodeName(conf).constData(), 0600) == 0);
    // 1.5 seconds of patience, long enough for the start-up steps below when they leave the FIFO
    // alone.
    FifoWatchdog watchdog(QFile::encodeName(conf), std::chrono::milliseconds(1500));

    // The main window and the form both read where the user left off.
    m_db = std::make_unique<TestDatabase>(baseFixture);
    QVERIFY(m_db->openShared());
    {
        MainWindow main;
        main.show();
        main.openCollectorForm();
        QVERIFY(main.collectorWindow());
        ProgramSettings::setLastPlace({u"01"_s, u"0101"_s});
    }
    // True when something opened the FIFO for reading and waited for a writer.
    const bool hung = watchdog.stop();
    QFile::remove(conf);
    QVERIFY2(!hung, "start-up read the FIFO and waited for a writer");
    QCOMPARE(shown(), QStringList());
#endif
}

void TestCollectorForm::lockedDatabaseSaysSo()
{
    QVERIFY(openForm());
    chooseDepartment(0);
    clickOffice(0);
    const QVariant handle = DatabaseTestAccess::sqliteConnection(Database::shared()).driver()->handle();
    sqlite3 *raw = *static_cast<sqlite3 *const *>(handle.constData());
    // With only 50 ms to wait for the lock held below, the form's write gives up quickly instead
    // of waiting.
    sqlite3_busy_timeout(raw, 50);
    // BEGIN IMMEDIATE takes the write lock, which blocks any other connection's write until
    // COMMIT.
    m_db->run(u"BEGIN IMMEDIATE"_s); // another workstation is writing
    m_boxes->answers = {true};
    clickCell(0, 6);
    m_db->run(u"COMMIT"_s);
    // The default wait is set again after the test, so later statements on this connection do not
    // fail after 50 ms.
    sqlite3_busy_timeout(raw, 5000);

    // The first box is the terminate question; the second is the busy warning.
    QCOMPARE(m_boxes->shown.size(), 2);
    QCOMPARE(m_boxes->shown.at(1).text, u"数据库正忙（其他用户正在修改），本次操作未完成，请稍后重试。"_s);
    QCOMPARE(m_boxes->shown.at(1).icon, MessageBoxes::Icon::Warning);
    QCOMPARE(cell(0, 6), u"终止"_s);
    QVERIFY(m_db->scalar(u"SELECT 终止日期 FROM 临停收费员 WHERE ID = 1"_s).isNull());
}

void TestCollectorForm::failedExportSaysWhy()
{
    QVERIFY(openForm());
    chooseDepartment(0);
    clickOffice(0);
    QTemporaryDir dir;
    // The folder does not exist, so the export cannot write the file.
    const QString path = dir.filePath(u"没有这个文件夹/名单.xlsx"_s);
    m_current->setExportPathChooser([&] { return path; });
    QTest::mouseClick(w<QPushButton>(u"CommandExport"_s), Qt::LeftButton);
    QCOMPARE(shown(), QStringList{tell(u"导出失败：无法写入文件 "_s + path + u"：文件夹不存在"_s)});
}

void TestCollectorForm::exportWritesExcelByDefault()
{
    QVERIFY(openForm());
    chooseDepartment(0);
    clickOffice(0);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"名单.xlsx"_s);
    m_current->setExportPathChooser([&] { return path; });
    QString opened;
    m_current->setFolderOpener([&](const QString &folder) { opened = folder; });
    // Presses the notice's extra button, so the folder opener is called with the folder of the
    // file.
    m_boxes->pressButton = true;
    QTest::mouseClick(w<QPushButton>(u"CommandExport"_s), Qt::LeftButton);

    QCOMPARE(shown(), QStringList{tell(u"已导出 4 名收费员："_s + path)});
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // An .xlsx file is a zip package, which starts with the bytes PK.
    QCOMPARE(file.read(2), QByteArray("PK")); // a zip package, not text
    QCOMPARE(opened, dir.path());
}

void TestCollectorForm::gridFilters_data()
{
    QTest::addColumn<bool>("onlyActive");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("all") << false << QString() << QStringList{u"张三"_s, u"李四"_s, u"赵六"_s, u"钱七"_s};
    QTest::newRow("只看在岗") << true << QString() << QStringList{u"张三"_s, u"赵六"_s, u"钱七"_s};
    QTest::newRow("by account") << false << u"0002"_s << QStringList{u"李四"_s};
    QTest::newRow("by name") << false << u"六"_s << QStringList{u"赵六"_s};
    // A lower-case x also matches the stored upper-case X.
    QTest::newRow("by identity number, lower-case x") << false << u"002x"_s << QStringList{u"张三"_s};
    // 000 matches all four accounts, so only 只看在岗 removes 李四.
    QTest::newRow("只看在岗 and text") << true << u"000"_s << QStringList{u"张三"_s, u"赵六"_s, u"钱七"_s};
    QTest::newRow("nothing matches") << false << u"无此人"_s << QStringList();
}

void TestCollectorForm::gridFilters()
{
    QFETCH(bool, onlyActive);
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QVERIFY(openForm());
    chooseDepartment(0);
    clickOffice(0);
    auto *filter = w<QLineEdit>(u"TextFilter"_s);
    QCOMPARE(filter->accessibleName(), u"筛选"_s);
    if (onlyActive)
        QTest::mouseClick(w<QCheckBox>(u"CheckOnlyActive"_s), Qt::LeftButton);
    filter->setFocus();
    filter->insert(text); // as typed: the grid follows every change

    QStringList shownNames;
    for (int row = 0; row < grid()->model()->rowCount(); ++row) {
        shownNames << cell(row, 2);
        // 序 counts the rows that are shown from 1, not the collector's place in the office.
        QCOMPARE(cell(row, 0), QString::number(row + 1)); // 序 numbers from the top
    }
    QCOMPARE(shownNames, names);
    // The totals are the office's, whatever is hidden.
    QCOMPARE(w<QLabel>(u"StatusBar1.Totals"_s)->text(), u"共 4 人，在岗 3 人"_s);
    // With fewer than two rows shown, the action check below is skipped.
    if (names.size() < 2)
        return;
    // The action cell of the last row shown acts on that collector.
    const int last = int(names.size()) - 1;
    m_boxes->answers = {true};
    clickCell(last, 6);
    // The question is the second-to-last message and the success notice is the last.
    QCOMPARE(m_boxes->shown.at(m_boxes->shown.size() - 2).text,
             u"您确定要终止【"_s + names.last() + u"】的POS机收费资格吗？"_s);
    QCOMPARE(shown().last(), tell(u"终止收费人员成功！"_s));
    // 只看在岗 hides the terminated collector at once; the status bar speaks
    // of the row that is current now.
    if (onlyActive) {
        // Under 只看在岗 the newly terminated collector is hidden at once, and a remaining row becomes
        // current.
        QCOMPARE(grid()->model()->rowCount(), last);
        QVERIFY(grid()->currentIndex().isValid());
        QCOMPARE(w<QLabel>(u"StatusBar1.Panel7"_s)->text(), QString());
    } else {
        QCOMPARE(cell(last, 6), u"恢复"_s);
    }
    QCOMPARE(w<QLabel>(u"StatusBar1.Totals"_s)->text(), u"共 4 人，在岗 2 人"_s);
}

void TestCollectorForm::enterPressesTheFocusedButton()
{
    QVERIFY(openForm());
    chooseDepartment(0);
    clickOffice(0);
    addButton()->setFocus();
    // Return on the focused 新增 button opens the add panel.
    QTest::keyClick(addButton(), Qt::Key_Return);
    QVERIFY(editorPanel()->isVisible());
    // In the panel, Enter on 关闭 closes rather than saves.
    w<QPushButton>(u"Command3"_s)->setFocus();
    QTest::keyClick(w<QPushButton>(u"Command3"_s), Qt::Key_Return);
    QVERIFY(editorPanel()->isHidden());
    QCOMPARE(shown(), QStringList());
}

void TestCollectorForm::tabStaysInThePanel_data()
{
    QTest::addColumn<QString>("sex"); // the option chosen before tabbing
    QTest::newRow("男") << u"男"_s;
    QTest::newRow("女") << u"女"_s;
    QTest::newRow("neither") << QString();
}

void TestCollectorForm::tabStaysInThePanel()
{
    QFETCH(QString, sex);
    QVERIFY(openForm());
    chooseDepartment(0);
    clickOffice(0);
    // Row 1 is 李四 (女), row 2 is 赵六 (no sex) and row 0 is 张三 (男).
    doubleClickCell(sex == u"女"_s ? 1 : sex.isEmpty() ? 2 : 0, 0);
    QVERIFY(editorPanel()->isVisible());
    // When neither option is checked, Tab reaches the first option, Option1.
    const QString chosen = sex == u"女"_s ? u"Option2"_s : u"Option1"_s;
    for (bool forward : {true, false}) {
        QStringList visited;
        text1(1)->setFocus();
        // Twelve steps, twice the six focus stops, so the focus wraps around the panel at least
        // once.
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus);
            QVERIFY2(editorPanel()->isAncestorOf(focus), qPrintable(focus->objectName()));
            visited << focus->objectName();
        }
        // Name, number, the chosen option, password, 保存, 关闭, round again.
        QCOMPARE(QSet<QString>(visited.cbegin(), visited.cend()),
                 (QSet<QString>{u"Text1(1)"_s, u"Text1(2)"_s, chosen, u"Text1(3)"_s, u"Command2"_s, u"Command3"_s}));
    }
}

void TestCollectorForm::printPreviewIsMaximisedAndNamesThePdf()
{
    QVERIFY(openForm());
    chooseDepartment(0);
    clickOffice(0);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"名单.pdf"_s);
    bool maximised = false;
    // A zero timer runs once the modal preview's event loop is running, so the dialog can be
    // reached through activeModalWidget.
    QTimer::singleShot(0, [&] {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        // Without a preview dialog nothing is set, and the check on maximised fails.
        if (!preview)
            return;
        maximised = preview->windowState().testFlag(Qt::WindowMaximized);
        // As the preview's print button does when printing to a file.
        preview->printer()->setOutputFileName(pdf);
        // Accepting after setting a file name prints to that file, as printing from the preview to
        // a file does.
        preview->accept();
    });
    QTest::mouseClick(w<QPushButton>(u"CommandPrint"_s), Qt::LeftButton);
    QVERIFY(maximised);
    QCOMPARE(shown(), QStringList{tell(u"已打印到 PDF 文件："_s + pdf)});
}

// Creates the application object, runs every test slot and returns the number of failures as the
// exit code.
QTEST_MAIN(TestCollectorForm)
#include "tst_collectorform.moc"
