// The sign-in dialog: its controls, the keyboard, the messages of the
// credential check, the choice of a post and the switch-user mode.
#include "ScriptedMessageBoxes.h"
#include "SessionValues.h"
#include "TestChecks.h"
#include "TestDatabase.h"
#include "TestSettings.h"
#include "mainwindow/MainWindow.h"
#include "session/Session.h"
#include "signin/LoginDialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using Mode = LoginDialog::Mode;
using Icon = MessageBoxes::Icon;

namespace {

// E07's number and every value of his one post are stored with blanks around
// them, as fixed-width columns give them. E02 holds a main and a secondary
// post; E05's second post has no main-post flag.
const QString fixture = uR"(
INSERT INTO 职能部门类别 VALUES ('C1', '管理处类');
INSERT INTO 职能部门类别 VALUES ('C2  ', '职能类  ');
INSERT INTO 职能部门new VALUES ('D01', '一管理处', 'C1', NULL);
INSERT INTO 职能部门new VALUES ('D02', '二管理处', 'C1', NULL);
INSERT INTO 职能部门new VALUES ('D03  ', '财务部  ', 'C2  ', NULL);
INSERT INTO 岗位类别 VALUES ('K1', '收费岗');
INSERT INTO 岗位类别 VALUES ('K2', '管理岗');
INSERT INTO 岗位类别 VALUES ('K3  ', ' 核算岗  ');
INSERT INTO 岗位信息new VALUES ('P01', '收费员', 'D01', 'K1');
INSERT INTO 岗位信息new VALUES ('P02', '收费员', 'D02', 'K2');
INSERT INTO 岗位信息new VALUES ('P03  ', '会计  ', 'D03  ', 'K3  ');
INSERT INTO 员工档案 VALUES ('E07 ', ' 张七  ', 'pw7', NULL);
INSERT INTO 员工档案 VALUES ('E11', ' 张八 ', 'pw8', NULL);
INSERT INTO 岗位信息new VALUES ('P11', '出纳 	', 'D01', 'K1');
INSERT INTO 岗位员工new (员工代号, 岗位代号, 主要岗位, 离岗日期) VALUES ('E11', 'P11', 1, NULL);
INSERT INTO 员工档案 VALUES ('E01', '张一', 'pw1', NULL);
INSERT INTO 员工档案 VALUES ('E02', '李二', 'pw2', NULL);
INSERT INTO 员工档案 VALUES ('E03', '王三', 'pw3', '2020-01-01 00:00:00');
INSERT INTO 员工档案 VALUES ('E05', '钱五', 'pw5', NULL);
INSERT INTO 岗位员工new (员工代号, 岗位代号, 主要岗位, 离岗日期) VALUES ('E07 ', 'P03  ', 1, NULL);
INSERT INTO 岗位员工new (员工代号, 岗位代号, 主要岗位, 离岗日期) VALUES ('E01', 'P01', 1, NULL);
INSERT INTO 岗位员工new (员工代号, 岗位代号, 主要岗位, 离岗日期) VALUES ('E02', 'P01', 1, NULL);
INSERT INTO 岗位员工new (员工代号, 岗位代号, 主要岗位, 离岗日期) VALUES ('E02', 'P02', 0, NULL);
INSERT INTO 岗位员工new (员工代号, 岗位代号, 主要岗位, 离岗日期) VALUES ('E03', 'P01', 1, NULL);
INSERT INTO 岗位员工new (员工代号, 岗位代号, 主要岗位, 离岗日期) VALUES ('E05', 'P01', 1, NULL);
INSERT INTO 岗位员工new (员工代号, 岗位代号, 主要岗位, 离岗日期) VALUES ('E05', 'P02', NULL, NULL);
INSERT INTO 员工档案 VALUES ('E08', '赵八', 'pw8', NULL);
INSERT INTO 岗位员工new (员工代号, 岗位代号, 主要岗位, 离岗日期) VALUES ('E08', 'P01', 0, NULL);
INSERT INTO 岗位员工new (员工代号, 岗位代号, 主要岗位, 离岗日期) VALUES ('E08', 'P02', 1, NULL);
)"_s;

// The ten session values expected once E02 signs in with his main post, in the order the session
// holds them: employee number and name, department code and name, post code and name, department
// category code and name, post category code and name, all from the fixture rows for D01, P01, C1
// and K1.
const QStringList e02MainSession{u"E02"_s,    u"李二"_s, u"D01"_s,      u"一管理处"_s, u"P01"_s,
                                 u"收费员"_s, u"C1"_s,   u"管理处类"_s, u"K1"_s,       u"收费岗"_s};
// The same ten values for E02's second post, P02 in D02 with post category K2; only the
// department, post and post category parts differ from the main-post session.
const QStringList e02SecondSession{u"E02"_s,    u"李二"_s, u"D02"_s,      u"二管理处"_s, u"P02"_s,
                                   u"收费员"_s, u"C1"_s,   u"管理处类"_s, u"K2"_s,       u"管理岗"_s};
// Each list row reads department name, a blank, post name, then 主要 when the main-post flag is 1 or
// 兼职 when it is 0. E02's P01 row has flag 1 and his P02 row flag 0, giving these two texts in this
// order.
const QStringList e02Lists{u"一管理处 收费员(主要)"_s, u"二管理处 收费员(兼职)"_s};

// Collects the text of every row from the top, so one QCOMPARE checks a whole list; an empty list
// gives an empty QStringList.
QStringList itemTexts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// What the window system delivers for a double click: press and release,
// then the double click and its release.
void doubleClick(QListWidget *list, QPoint at)
{
    // The first click makes the item under the point the current one before the double click
    // arrives, as a real double click would.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

// Every test slot opens its own dialog through openDialog. init points the connection at the
// shared fixture database and clears the session; cleanup destroys the dialog and any main window,
// so each test starts with none. The widget pointers are children found by object name and belong
// to the dialog: they are only usable while m_dialog holds that dialog.
class TestLoginDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // QtTest runs initTestCase once, then init and cleanup around every function below, and around
    // each row of the data-driven ones.
    void controls();
    void enterMovesOnLikeTab();
    void checkMessages_data();
    void checkMessages();
    void onePostSignsInTrimmed_data();
    void onePostSignsInTrimmed();
    void twoPostsShowTheList();
    void doubleClickChoosesThatPost();
    void listStartsOnTheMainPost();
    void doubleClickOnNoItemDoesNothing();
    void enterChoosesTheSelectedItem();
    void backToUserNameHidesTheList_data();
    void backToUserNameHidesTheList();
    void cancelEndsTheProgram_data();
    void cancelEndsTheProgram();
    void runTimeErrorMessage();
    void failedConnectionEndsTheProgram();

private:
    // A dialog shown, active and with the focus in the user-name box.
    LoginDialog *openDialog(Mode mode = Mode::StartUp);
    // Fills both boxes and clicks the sign-in button; the check runs inside the click, so callers
    // assert straight after it returns.
    void signIn(const QString &user, const QString &password);

    // Temporary directory used as the configuration home, so whatever the dialog or main window
    // stores goes there and not into the user's own settings; QTemporaryDir removes it when the
    // test object is destroyed.
    QTemporaryDir m_config;
    // Built once in initTestCase from the fixture and shared by every test in this file.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<LoginDialog> m_dialog;
    // Set by openDialog from the dialog's children; null until the first dialog is opened.
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QPushButton *m_ok = nullptr;
    QListWidget *m_list = nullptr;
    QLabel *m_prompt = nullptr;
};

void TestLoginDialog::initTestCase()
{
    // The directory must exist before its path is handed out as the configuration home.
    QVERIFY(m_config.isValid());
    // QSettings on Unix-like systems reads this variable, so settings land in the temporary
    // directory.
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    isolateUserRegistry(); // Windows: settings of this process's own
    m_db = std::make_unique<TestDatabase>(fixture);
}

void TestLoginDialog::init()
{
    // Set again before every test because failedConnectionEndsTheProgram points the variable at a
    // file that cannot be opened; without this, a test after it would fail to connect.
    qputenv("PARQUELL_CONNECTION", m_db->connectionString().toUtf8());
    // Every test starts from an empty session, which several checks compare against
    // SessionValues::empty().
    currentSession().clear();
}

void TestLoginDialog::cleanup()
{
    // Both windows go here, so the next test's existingMainWindow() check starts from null.
    m_dialog.reset();
    delete existingMainWindow();
}

LoginDialog *TestLoginDialog::openDialog(Mode mode)
{
    // Replacing the pointer destroys any dialog a test opened before.
    m_dialog = std::make_unique<LoginDialog>(mode);
    // Hooks the dialog so that a completed sign-in can open the main window, which
    // existingMainWindow() then returns.
    openMainWindowOnSignIn(m_dialog.get());
    m_dialog->show();
    // Only a warning: the keyboard checks need an active window, but a platform that will not
    // activate it still runs the rest.
    if (!QTest::qWaitForWindowActive(m_dialog.get()))
        qWarning("the sign-in dialog did not become active");
    // findChild returns null when no child has this exact name; controls() checks all five
    // pointers.
    m_user = m_dialog->findChild<QLineEdit *>(u"TxtUser"_s);
    m_password = m_dialog->findChild<QLineEdit *>(u"txtPassword"_s);
    m_ok = m_dialog->findChild<QPushButton *>(u"cmdOK"_s);
    m_list = m_dialog->findChild<QListWidget *>(u"List1"_s);
    m_prompt = m_dialog->findChild<QLabel *>(u"Label2"_s);
    // enterMovesOnLikeTab expects the focus to start in the user-name box.
    m_user->setFocus();
    return m_dialog.get();
}

void TestLoginDialog::signIn(const QString &user, const QString &password)
{
    m_user->setText(user);
    m_password->setText(password);
    QTest::mouseClick(m_ok, Qt::LeftButton);
}

void TestLoginDialog::controls()
{
    LoginDialog *dialog = openDialog();
    QCOMPARE(dialog->windowTitle(), u"财务处理"_s);
    QVERIFY(dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
    // An empty tag marks the start-up mode; onePostSignsInTrimmed shows the switch mode's tag.
    QCOMPARE(dialog->tag(), QString());

    QVERIFY(m_user && m_password && m_ok && m_list && m_prompt);
    QVERIFY(m_user->isVisible());
    QCOMPARE(m_user->text(), QString());
    QCOMPARE(m_password->text(), QString());
    m_password->setText(u"abc"_s);
    // Password echo shows one asterisk per typed character: "abc" gives "***" while text() keeps
    // "abc".
    QCOMPARE(m_password->displayText(), u"***"_s);

    auto *cancel = dialog->findChild<QPushButton *>(u"cmdCancel"_s);
    QVERIFY(cancel && cancel->isVisible() && m_ok->isVisible());
    QCOMPARE(m_ok->accessibleName(), u"登录"_s);
    QCOMPARE(cancel->accessibleName(), u"取消"_s);

    auto *version = dialog->findChild<QLabel *>(u"Label1"_s);
    QVERIFY(version);
    QCOMPARE(version->text(), u"V1.0版"_s);

    // List and prompt stay hidden until someone with more than one post signs in, though the
    // prompt's text is set already.
    QVERIFY(m_list->isHidden());
    QVERIFY(m_prompt->isHidden());
    QCOMPARE(m_prompt->text(), u"请您选择要登录的岗位"_s);
    QCOMPARE(m_list->count(), 0);
}

void TestLoginDialog::enterMovesOnLikeTab()
{
    // Records each message the dialog would show instead of showing it, so an empty texts() proves
    // none was raised.
    ScriptedMessageBoxes boxes;
    openDialog();
    QCOMPARE(QApplication::focusWidget(), m_user);

    // Empty user name: Enter checks nothing, it only moves on.
    m_password->setText(u"pw1"_s);
    // With no user name, Return only moves the focus on like Tab, and no empty-name message
    // appears.
    QTest::keyClick(m_user, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), m_password);
    QCOMPARE(m_user->text(), QString());
    // The box the focus moves to gets its whole text selected, as Tab would; QTRY_COMPARE waits in
    // case that selection arrives through the event loop.
    QTRY_COMPARE(m_password->selectedText(), u"pw1"_s);

    // Valid credentials: Enter in the password box moves to the sign-in
    // button and still signs nobody in.
    m_user->setText(u"E01"_s);
    // Key_Enter, the keypad key, behaves like Return here.
    QTest::keyClick(m_password, Qt::Key_Enter);
    QCOMPARE(QApplication::focusWidget(), m_ok);
    QCOMPARE(m_password->text(), u"pw1"_s);

    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(currentSession().values(), SessionValues::empty());
    QVERIFY(!existingMainWindow());
    QVERIFY(m_dialog->isVisible());

    // Enter on the focused sign-in button presses it.
    QTest::keyClick(m_ok, Qt::Key_Return);
    // Return on the focused sign-in button presses it: E01 has one post, so the dialog hides and
    // the main window appears.
    QVERIFY(existingMainWindow());
    QVERIFY(!m_dialog->isVisible());
}

// Each row gives the typed name and password, the one message expected, its icon, and the session
// the check leaves. The two empty-field rows expect the earlier session untouched, so those checks
// stop before the session; the other three expect an empty session, so it is cleared before the
// name and password are looked up.
void TestLoginDialog::checkMessages_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::addColumn<Icon>("icon");
    QTest::addColumn<QStringList>("session");

    QTest::newRow("empty name and password")
        << u""_s << u""_s << u"用户名不能为空!"_s << Icon::Information << SessionValues::earlier();
    QTest::newRow("empty password") << u"E01"_s << u""_s << u"密码不能为空!"_s << Icon::Information
                                    << SessionValues::earlier();
    QTest::newRow("wrong password") << u"E01"_s << u"pw9"_s << u"用户名或密码不正确,请重新输入!"_s << Icon::Information
                                    << SessionValues::empty();
    QTest::newRow("unknown number") << u"E99"_s << u"pw1"_s << u"用户名或密码不正确,请重新输入!"_s << Icon::Information
                                    << SessionValues::empty();
    // E03's record carries a leave date, so he has no post: a message with no icon, not the
    // wrong-password one.
    QTest::newRow("employee who has left")
        << u"E03"_s << u"pw3"_s << u"对不起，您没有岗位，请选择系统管理员"_s << Icon::None << SessionValues::empty();
}

void TestLoginDialog::checkMessages()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(Icon, icon);
    QFETCH(QStringList, session);

    ScriptedMessageBoxes boxes;
    openDialog();
    // Assigned after the dialog opens so each row can tell a check that leaves the session from
    // one that clears it.
    currentSession().assign(SessionValues::earlier());
    signIn(user, password);

    // Exactly one box per failed try: a second one would mean two checks fired.
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown.at(0).title, u"Parquell"_s);
    QCOMPARE(boxes.shown.at(0).text, message);
    QCOMPARE(boxes.shown.at(0).icon, icon);
    QVERIFY(!boxes.shown.at(0).question);
    QCOMPARE(currentSession().values(), session);

    // The dialog waits with the typed texts for another try.
    QVERIFY(m_dialog->isVisible());
    // The typed texts stay so the user can correct them.
    QCOMPARE(m_user->text(), user);
    QCOMPARE(m_password->text(), password);
    QVERIFY(m_list->isHidden());
    QVERIFY(!existingMainWindow());
    // A failed check never asks to end the program.
    QCOMPARE(boxes.programEnds, 0);
}

void TestLoginDialog::onePostSignsInTrimmed_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("session");

    // The padded fixture values trimmed of their blanks: 'D03  ' becomes D03, ' 核算岗  ' becomes
    // 核算岗, 'C2  ' becomes C2.
    const QStringList e07{u"E07"_s,  u"张七"_s, u"D03"_s,    u"财务部"_s, u"P03"_s,
                          u"会计"_s, u"C2"_s,   u"职能类"_s, u"K3"_s,     u"核算岗"_s};
    // The name is typed with the same trailing blank the stored number has.
    QTest::newRow("start-up, stored values with blanks") << Mode::StartUp << u"E07 "_s << u"pw7"_s << e07;
    // The super user gets the fixed SessionValues::superUser() values instead of ones read from
    // the post tables.
    QTest::newRow("start-up, super user")
        << Mode::StartUp << u"zq"_s << u"morpleandivu3916"_s << SessionValues::superUser();
    // Only the blank (U+0020) is trimmed: a tab or a no-break space is part of the value.
    QTest::newRow("start-up, other spaces kept")
        << Mode::StartUp << u"E11"_s << u"pw8"_s
        << QStringList{u"E11"_s,     u"张八\u00a0"_s, u"D01"_s,      u"一管理处"_s, u"P11"_s,
                       u"出纳 \t"_s, u"C1"_s,         u"管理处类"_s, u"K1"_s,       u"收费岗"_s};
    // The switch-user rows repeat the one-post and super-user cases, to show the mode changes only
    // what happens after acceptance.
    QTest::newRow("switch, one post") << Mode::SwitchUser << u"E07 "_s << u"pw7"_s << e07;
    QTest::newRow("switch, super user") << Mode::SwitchUser << u"zq"_s << u"morpleandivu3916"_s
                                        << SessionValues::superUser();
}

void TestLoginDialog::onePostSignsInTrimmed()
{
    QFETCH(Mode, mode);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QStringList, session);

    ScriptedMessageBoxes boxes;
    LoginDialog *dialog = openDialog(mode);
    // The tag is 切换 in switch mode and empty at start-up.
    QCOMPARE(dialog->tag(), mode == Mode::SwitchUser ? u"切换"_s : QString());
    signIn(user, password);

    QCOMPARE(currentSession().values(), session);
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(boxes.programEnds, 0);
    QVERIFY(!dialog->isVisible());
    // A one-post sign-in accepts the dialog without ever showing the list.
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(m_list->isHidden());
    // Only the start-up mode opens a main window; the switch mode leaves that to its caller.
    if (mode == Mode::StartUp) {
        QVERIFY(existingMainWindow());
        QVERIFY(existingMainWindow()->isVisible());
    } else {
        // Switching user only closes the dialog over the open main window.
        QVERIFY(!existingMainWindow());
    }
}

// E02 has two posts without a leave date, so the sign-in stops at the list and fills nothing into
// the session yet.
void TestLoginDialog::twoPostsShowTheList()
{
    ScriptedMessageBoxes boxes;
    openDialog();
    signIn(u"E02"_s, u"pw2"_s);

    QVERIFY(m_list->isVisible());
    QVERIFY(m_prompt->isVisible());
    QCOMPARE(itemTexts(m_list), e02Lists);
    // One stored choice per list row, matching the two texts.
    QCOMPARE(m_dialog->postChoices().size(), 2);
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(currentSession().values(), SessionValues::empty());
    QVERIFY(m_dialog->isVisible());
    QVERIFY(!existingMainWindow());
}

void TestLoginDialog::doubleClickChoosesThatPost()
{
    ScriptedMessageBoxes boxes;
    openDialog();
    signIn(u"E02"_s, u"pw2"_s);
    QCOMPARE(m_list->count(), 2);

    // The centre of the item's own rectangle, so the click lands on row 1 whatever font or style
    // sets the row heights.
    const QRect second = m_list->visualItemRect(m_list->item(1));
    doubleClick(m_list, second.center());

    // Row 1 is the part-time post D02/P02, so the session gets its values and not the main post's.
    QCOMPARE(currentSession().values(), e02SecondSession);
    QVERIFY(!m_dialog->isVisible());
    QVERIFY(existingMainWindow() && existingMainWindow()->isVisible());
    QCOMPARE(boxes.texts(), QStringList());
}

void TestLoginDialog::listStartsOnTheMainPost()
{
    // The server lists the part-time post first: one Enter still signs in
    // with the main post.
    ScriptedMessageBoxes boxes;
    openDialog();
    signIn(u"E08"_s, u"pw8"_s);
    // E08's fixture rows come with P01 flagged 0 first and P02 flagged 1 second, so the main post
    // sits on row 1.
    QCOMPARE(itemTexts(m_list), (QStringList{u"一管理处 收费员(兼职)"_s, u"二管理处 收费员(主要)"_s}));
    // The dialog makes the main-post row current, not the first row.
    QCOMPARE(m_list->currentRow(), 1);
    QTest::keyClick(m_list, Qt::Key_Return);
    // Index 4 of the session values is the post code.
    QCOMPARE(currentSession().values().value(4), u"P02"_s);
    QVERIFY(existingMainWindow());
}

void TestLoginDialog::doubleClickOnNoItemDoesNothing()
{
    ScriptedMessageBoxes boxes;
    openDialog();
    signIn(u"E02"_s, u"pw2"_s);

    // Three pixels above the viewport's bottom edge, below the two rows.
    const QPoint below(m_list->viewport()->width() / 2, m_list->viewport()->height() - 3);
    // Checked first, so the test cannot pass by hitting an item.
    QVERIFY(!m_list->indexAt(below).isValid());
    doubleClick(m_list, below);

    QCOMPARE(currentSession().values(), SessionValues::empty());
    QVERIFY(m_dialog->isVisible());
    QVERIFY(m_list->isVisible());
    QVERIFY(!existingMainWindow());
    QCOMPARE(boxes.texts(), QStringList());
}

void TestLoginDialog::enterChoosesTheSelectedItem()
{
    ScriptedMessageBoxes boxes;
    openDialog();
    signIn(u"E02"_s, u"pw2"_s);
    m_list->setFocus();

    // No item selected yet: Enter chooses nothing.
    m_list->clearSelection();
    QTest::keyClick(m_list, Qt::Key_Return);
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(currentSession().values(), SessionValues::empty());

    // Row 0 is E02's main post P01, so Enter then signs in with e02MainSession.
    m_list->setCurrentRow(0);
    QTest::keyClick(m_list, Qt::Key_Return);
    QCOMPARE(currentSession().values(), e02MainSession);
    QVERIFY(!m_dialog->isVisible());
    QVERIFY(existingMainWindow());
}

void TestLoginDialog::backToUserNameHidesTheList_data()
{
    // Leaving the list for the user-name box either by Tab or by a mouse click must hide it.
    QTest::addColumn<bool>("byClick");
    QTest::newRow("tab") << false;
    QTest::newRow("click") << true;
}

void TestLoginDialog::backToUserNameHidesTheList()
{
    QFETCH(bool, byClick);

    ScriptedMessageBoxes boxes;
    openDialog();
    signIn(u"E02"_s, u"pw2"_s);
    QVERIFY(m_list->isVisible());
    m_list->setFocus();
    QCOMPARE(QApplication::focusWidget(), m_list);

    if (byClick)
        QTest::mouseClick(m_user, Qt::LeftButton);
    else
        QTest::keyClick(m_list, Qt::Key_Tab);

    QCOMPARE(QApplication::focusWidget(), m_user);
    QVERIFY(m_list->isHidden());
    QVERIFY(m_prompt->isHidden());
    // Only Tab selects the whole user name; a click places the caret instead.
    if (!byClick)
        QTRY_COMPARE(m_user->selectedText(), u"E02"_s);

    // Signing in again repeats the lookup into a cleared list.
    QTest::mouseClick(m_ok, Qt::LeftButton);
    QVERIFY(m_list->isVisible());
    QVERIFY(m_prompt->isVisible());
    QCOMPARE(itemTexts(m_list), e02Lists);
    QCOMPARE(m_dialog->postChoices().size(), 2);

    // Another user after that: the list holds only his posts.
    QTest::mouseClick(m_user, Qt::LeftButton);
    // E01 has one post, so he is signed in at once; the list has nonetheless been refilled with
    // just his row.
    signIn(u"E01"_s, u"pw1"_s);
    QCOMPARE(currentSession().values(), SessionValues::e01());
    QCOMPARE(itemTexts(m_list), QStringList{u"一管理处 收费员(主要)"_s});
    QCOMPARE(boxes.texts(), QStringList());
}

void TestLoginDialog::cancelEndsTheProgram_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<bool>("escape");
    // Both the cancel button and Esc, in both modes, end the program.
    QTest::newRow("start-up, cancel button") << Mode::StartUp << false;
    QTest::newRow("start-up, Esc") << Mode::StartUp << true;
    QTest::newRow("switch, cancel button") << Mode::SwitchUser << false;
    QTest::newRow("switch, Esc") << Mode::SwitchUser << true;
}

void TestLoginDialog::cancelEndsTheProgram()
{
    QFETCH(Mode, mode);
    QFETCH(bool, escape);

    ScriptedMessageBoxes boxes;
    openDialog(mode);
    m_user->setText(u"E01"_s);
    m_password->setText(u"pw1"_s);
    // Set last so the check below shows cancelling leaves the session as it was.
    currentSession().assign(SessionValues::earlier());

    if (escape)
        QTest::keyClick(m_user, Qt::Key_Escape);
    else
        QTest::mouseClick(m_dialog->findChild<QPushButton *>(u"cmdCancel"_s), Qt::LeftButton);

    // Exactly one request to end the program, and no message before it.
    QCOMPARE(boxes.programEnds, 1);
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(currentSession().values(), SessionValues::earlier());
    QVERIFY(!existingMainWindow());
}

void TestLoginDialog::runTimeErrorMessage()
{
    ScriptedMessageBoxes boxes;
    openDialog();
    // E05's second post row has no main-post flag; reading that row fails with a run-time error
    // message instead of the list.
    signIn(u"E05"_s, u"pw5"_s);

    QCOMPARE(boxes.shown.size(), 1);
    // The running program's file name without extension.
    QCOMPARE(boxes.shown.at(0).title, u"tst_logindialog"_s);
    // The number and wording as the dialog reports them.
    QCOMPARE(boxes.shown.at(0).text, u"94 无效使用 Null"_s);
    QCOMPARE(boxes.shown.at(0).icon, Icon::Information);
    // The post read before the failing row stays in the list, which is not shown.
    QCOMPARE(itemTexts(m_list), QStringList{u"一管理处 收费员(主要)"_s});
    // The list stays hidden since the lookup did not finish.
    QVERIFY(m_list->isHidden());
    QCOMPARE(currentSession().values(), SessionValues::empty());
    QVERIFY(m_dialog->isVisible());
    QVERIFY(!existingMainWindow());
    QCOMPARE(boxes.programEnds, 0);
}

void TestLoginDialog::failedConnectionEndsTheProgram()
{
    // A file in a directory that does not exist, so opening the connection fails at the first
    // sign-in.
    qputenv("PARQUELL_CONNECTION", "Provider=SQLite;Data Source=/nonexistent/x.db");
    ScriptedMessageBoxes boxes;
    openDialog();
    signIn(u"E01"_s, u"pw1"_s);

    QVERIFY_CONNECTION_FAILURE(boxes);
    // A failed connection ends the program after its message.
    QCOMPARE(boxes.programEnds, 1);
    QVERIFY(!existingMainWindow());
    // The session stays as init left it: empty.
    QCOMPARE(currentSession().values(), SessionValues::empty());
}

// QTEST_MAIN creates the application object and runs the slots; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestLoginDialog)
#include "tst_logindialog.moc"
