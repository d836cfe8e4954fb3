// The credential check behind the sign-in dialog: user name and password
// against the employee records, and the posts the employee currently holds.
#include "ScriptedMessageBoxes.h"
#include "SessionValues.h"
#include "TestChecks.h"
#include "TestDatabase.h"
#include "TestSettings.h"
#include "session/Session.h"
#include "signin/CredentialCheck.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using Kind = CredentialOutcome::Kind;

namespace {

// Departments, posts and employees. Post assignments are inserted in the
// order the lookup meets them: E02's secondary post comes before his main
// post, so the list shows them in that order.
const QString fixture = uR"(
INSERT INTO 职能部门类别 VALUES ('C1', '管理处类');
INSERT INTO 职能部门类别 VALUES ('C2', '职能类');
INSERT INTO 职能部门new VALUES ('D01', '一管理处', 'C1', NULL);
INSERT INTO 职能部门new VALUES ('D02', '二管理处', 'C1', NULL);
INSERT INTO 职能部门new VALUES ('D03', '财务部', 'C2', NULL);
INSERT INTO 岗位类别 VALUES ('K1', '收费岗');
INSERT INTO 岗位类别 VALUES ('K2', '管理岗');
INSERT INTO 岗位类别 VALUES ('K3', NULL);
INSERT INTO 岗位信息new VALUES ('P01', '收费员', 'D01', 'K1');
INSERT INTO 岗位信息new VALUES ('P02', '收费员', 'D02', 'K2');
INSERT INTO 岗位信息new VALUES ('P03', '会计', 'D03', 'K2');
INSERT INTO 岗位信息new VALUES ('P04', '主管', 'D01', 'K2');
INSERT INTO 岗位信息new VALUES ('P05', '出纳', 'D03', 'K3');
INSERT INTO 员工档案 VALUES ('E01', '张一', 'pw1', NULL);
INSERT INTO 员工档案 VALUES ('E02', '李二', 'pw2', NULL);
INSERT INTO 员工档案 VALUES ('E03', '王三', 'pw3', '2020-01-01 00:00:00');
INSERT INTO 员工档案 VALUES ('E04', '赵四', 'pw4', NULL);
INSERT INTO 员工档案 VALUES ('E05', '钱五', 'pw5', NULL);
INSERT INTO 员工档案 VALUES ('E06', '孙六', 'pw6', NULL);
INSERT INTO 员工档案 VALUES ('E08', '周八', '', NULL);
INSERT INTO 员工档案 VALUES ('O''Neil', '欧尼', 'it''s', NULL);
INSERT INTO 员工档案 VALUES ('zq', '张强', 'x1', NULL);
INSERT INTO 岗位员工new (员工代号, 岗位代号, 主要岗位, 离岗日期) VALUES ('E01', 'P03', 1, NULL);
INSERT INTO 岗位员工new (员工代号, 岗位代号, 主要岗位, 离岗日期) VALUES ('E02', 'P04', 1, '2023-01-01 00:00:00');
INSERT INTO 岗位员工new (员工代号, 岗位代号, 主要岗位, 离岗日期) VALUES ('E02', 'P02', 0, NULL);
INSERT INTO 岗位员工new (员工代号, 岗位代号, 主要岗位, 离岗日期) VALUES ('E02', 'P01', 1, NULL);
INSERT INTO 岗位员工new (员工代号, 岗位代号, 主要岗位, 离岗日期) VALUES ('E03', 'P01', 1, NULL);
INSERT INTO 岗位员工new (员工代号, 岗位代号, 主要岗位, 离岗日期) VALUES ('E04', 'P01', 1, '2022-05-01 00:00:00');
INSERT INTO 岗位员工new (员工代号, 岗位代号, 主要岗位, 离岗日期) VALUES ('E05', 'P01', 1, NULL);
INSERT INTO 岗位员工new (员工代号, 岗位代号, 主要岗位, 离岗日期) VALUES ('E05', 'P02', NULL, NULL);
INSERT INTO 岗位员工new (员工代号, 岗位代号, 主要岗位, 离岗日期) VALUES ('E06', 'P01', 0, NULL);
INSERT INTO 岗位员工new (员工代号, 岗位代号, 主要岗位, 离岗日期) VALUES ('E06', 'P05', 1, NULL);
INSERT INTO 岗位员工new (员工代号, 岗位代号, 主要岗位, 离岗日期) VALUES ('E08', 'P03', 1, NULL);
INSERT INTO 岗位员工new (员工代号, 岗位代号, 主要岗位, 离岗日期) VALUES ('O''Neil', 'P03', 1, NULL);
INSERT INTO 岗位员工new (员工代号, 岗位代号, 主要岗位, 离岗日期) VALUES ('zq', 'P01', 1, NULL);
)"_s;

// Outcome kinds are turned into names, so data rows can give the expected kind as text and
// failures print a name. "?" is returned only for a value not listed in the switch.
QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::EmptyUserName:
        return u"EmptyUserName"_s;
    case Kind::EmptyPassword:
        return u"EmptyPassword"_s;
    case Kind::ConnectionFailed:
        return u"ConnectionFailed"_s;
    case Kind::SuperUser:
        return u"SuperUser"_s;
    case Kind::WrongCredentials:
        return u"WrongCredentials"_s;
    case Kind::NoPost:
        return u"NoPost"_s;
    case Kind::Posts:
        return u"Posts"_s;
    case Kind::Error:
        return u"Error"_s;
    }
    return u"?"_s;
}

// Only the text each post shows in the list is kept, in order, so a row also checks the order of
// posts.
QStringList listTexts(const QList<PostEntry> &posts)
{
    QStringList out;
    for (const PostEntry &post : posts)
        out << post.listText;
    return out;
}

} // namespace

// One temporary config directory and one database, built once from the fixture, serve every test
// in this class.
class TestCredentials : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void outcomes_data();
    void outcomes();
    void entriesCarryTheTenSessionValues();
    void failedConnection();

private:
    QTemporaryDir m_config;
    std::unique_ptr<TestDatabase> m_db;
};

void TestCredentials::initTestCase()
{
    QVERIFY(m_config.isValid());
    // Settings that follow XDG_CONFIG_HOME land in the temporary directory, which the
    // QTemporaryDir removes when the test ends.
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    isolateUserRegistry(); // Windows: settings of this process's own
    m_db = std::make_unique<TestDatabase>(fixture);
}

void TestCredentials::init()
{
    // Before each test the connection variable is pointed back at the test database, which undoes
    // the missing-file string set by failedConnection.
    qputenv("PARQUELL_CONNECTION", m_db->connectionString().toUtf8());
}

// Each row gives a user, a password, the expected kind name, the expected list texts and the
// session values expected afterwards. The session holds the earlier values before each check.
void TestCredentials::outcomes_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("lists");
    QTest::addColumn<QStringList>("session");

    const QStringList none;
    const QStringList earlier = SessionValues::earlier();
    const QStringList cleared = SessionValues::empty();

    // The emptiness checks come before the session is cleared.
    QTest::newRow("empty name and password") << u""_s << u""_s << u"EmptyUserName"_s << none << earlier;
    QTest::newRow("empty name") << u""_s << u"pw1"_s << u"EmptyUserName"_s << none << earlier;
    QTest::newRow("empty password") << u"E01"_s << u""_s << u"EmptyPassword"_s << none << earlier;
    // A single blank counts as a name, so it passes the emptiness check, finds no match and clears
    // the session.
    QTest::newRow("blank name is not empty") << u" "_s << u"pw1"_s << u"WrongCredentials"_s << none << cleared;
    // Blanks pass the emptiness check; trimmed they match an empty stored password.
    QTest::newRow("blank password passes the emptiness check")
        << u"E08"_s << u"   "_s << u"Posts"_s << QStringList{u"财务部 会计(主要)"_s} << cleared;

    QTest::newRow("wrong password") << u"E01"_s << u"pw9"_s << u"WrongCredentials"_s << none << cleared;
    QTest::newRow("unknown number") << u"E99"_s << u"pw1"_s << u"WrongCredentials"_s << none << cleared;
    // Employee passwords are compared with case: PW1 fails. Blanks around the password are
    // trimmed, as the next row shows, but the user name is not trimmed.
    QTest::newRow("password in another case") << u"E01"_s << u"PW1"_s << u"WrongCredentials"_s << none << cleared;
    QTest::newRow("password with surrounding blanks")
        << u"E01"_s << u"  pw1  "_s << u"Posts"_s << QStringList{u"财务部 会计(主要)"_s} << cleared;
    QTest::newRow("user name with a leading blank")
        << u" E01"_s << u"pw1"_s << u"WrongCredentials"_s << none << cleared;

    // E03's only post has no leave date. The date in his employee record alone is enough to give
    // NoPost.
    QTest::newRow("employee who has left") << u"E03"_s << u"pw3"_s << u"NoPost"_s << none << cleared;
    // E04's only assignment has a leave date, so no post is left to list.
    QTest::newRow("only posts that were left") << u"E04"_s << u"pw4"_s << u"NoPost"_s << none << cleared;
    QTest::newRow("one post") << u"E01"_s << u"pw1"_s << u"Posts"_s << QStringList{u"财务部 会计(主要)"_s} << cleared;
    // E02's P04 assignment has a leave date and is not listed. P02 (flag 0, listed as 兼职) is
    // inserted before P01 (flag 1, listed as 主要), and the list keeps that order. Each text is the
    // department name, a blank, the post name and the marker in parentheses.
    QTest::newRow("two posts, the left one not listed")
        << u"E02"_s << u"pw2"_s << u"Posts"_s << QStringList{u"二管理处 收费员(兼职)"_s, u"一管理处 收费员(主要)"_s}
        << cleared;

    // The super-user name and password must match exactly. A trailing blank or an upper-case name
    // falls through to the employee check and fails, even though blanks around employee passwords
    // are trimmed.
    QTest::newRow("super user") << u"zq"_s << u"morpleandivu3916"_s << u"SuperUser"_s << none
                                << SessionValues::superUser();
    QTest::newRow("super user password with a blank")
        << u"zq"_s << u"morpleandivu3916 "_s << u"WrongCredentials"_s << none << cleared;
    QTest::newRow("super user name in another case")
        << u"ZQ"_s << u"morpleandivu3916"_s << u"WrongCredentials"_s << none << cleared;
    // "zq" is also an employee number: its own password reaches the employee check.
    QTest::newRow("super user name with the employee's password")
        << u"zq"_s << u"x1"_s << u"Posts"_s << QStringList{u"一管理处 收费员(主要)"_s} << cleared;
    // With a password that is neither the super user's nor the employee's, "zq" fails like any
    // wrong pair.
    QTest::newRow("super user name with a wrong password")
        << u"zq"_s << u"x2"_s << u"WrongCredentials"_s << none << cleared;

    // Apostrophes in both values must match stored text that contains them.
    QTest::newRow("apostrophes in name and password")
        << u"O'Neil"_s << u"it's"_s << u"Posts"_s << QStringList{u"财务部 会计(主要)"_s} << cleared;
    // Names and passwords built from quotes match no record and give WrongCredentials like any
    // other wrong pair.
    QTest::newRow("quote trick as name and password")
        << u"' or '1'='1"_s << u"' or '1'='1"_s << u"WrongCredentials"_s << none << cleared;
    QTest::newRow("quote trick as password")
        << u"E01"_s << u"' or '1'='1"_s << u"WrongCredentials"_s << none << cleared;
    QTest::newRow("quote trick closing the name") << u"E01' --"_s << u"x"_s << u"WrongCredentials"_s << none << cleared;

    // A NULL that cannot become text stops the lookup; what was listed stays.
    // The main-post flag is needed for the item's text, so that post is not
    // listed; a NULL among the copied values stops after its item is listed.
    QTest::newRow("NULL main-post flag") << u"E05"_s << u"pw5"_s << u"Error"_s
                                         << QStringList{u"一管理处 收费员(主要)"_s} << cleared;
    // For E06, P01 (flag 0) is listed first. P05 is listed next, and its post category K3 has a
    // NULL name. The lookup stops there with Error, keeping both items. For E05, by contrast,
    // P02's NULL flag stops the lookup before that item is listed.
    QTest::newRow("NULL copied column") << u"E06"_s << u"pw6"_s << u"Error"_s
                                        << QStringList{u"一管理处 收费员(兼职)"_s, u"财务部 出纳(主要)"_s} << cleared;
}

// The earlier values are set first, so each row shows whether the check kept, cleared or replaced
// the session.
void TestCredentials::outcomes()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, kind);
    QFETCH(QStringList, lists);
    QFETCH(QStringList, session);

    ScriptedMessageBoxes boxes;
    currentSession().assign(SessionValues::earlier());

    const CredentialOutcome outcome = checkCredentials(user, password);

    QCOMPARE(kindName(outcome.kind), kind);
    QCOMPARE(listTexts(outcome.posts), lists);
    QCOMPARE(currentSession().values(), session);
    // An Error outcome must carry the fixed error number and description. Every other outcome must
    // carry no error at all.
    if (outcome.kind == Kind::Error) {
        QCOMPARE(outcome.error.number, 94);
        QCOMPARE(outcome.error.description, u"无效使用 Null"_s);
    } else {
        QVERIFY(!outcome.error.isSet);
    }
    // The check itself shows nothing while the database opens.
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(boxes.programEnds, 0);
}

// Each post entry carries ten values in this order: the user name as typed, the employee name, the
// department code and name, the post code and name, the department category code and name, and the
// post category code and name.
void TestCredentials::entriesCarryTheTenSessionValues()
{
    ScriptedMessageBoxes boxes;
    const CredentialOutcome outcome = checkCredentials(u"E02"_s, u"pw2"_s);
    QCOMPARE(kindName(outcome.kind), u"Posts"_s);
    QCOMPARE(outcome.posts.size(), 2);
    // The first entry is P02 under D02 and C1, with post category K2. The second is P01 under D01
    // and C1, with category K1. That is the order in which they were inserted.
    QCOMPARE(outcome.posts.at(0).sessionValues,
             (QStringList{u"E02"_s, u"李二"_s, u"D02"_s, u"二管理处"_s, u"P02"_s, u"收费员"_s, u"C1"_s, u"管理处类"_s,
                          u"K2"_s, u"管理岗"_s}));
    QCOMPARE(outcome.posts.at(1).sessionValues,
             (QStringList{u"E02"_s, u"李二"_s, u"D01"_s, u"一管理处"_s, u"P01"_s, u"收费员"_s, u"C1"_s, u"管理处类"_s,
                          u"K1"_s, u"收费岗"_s}));

    // The first value is the user name exactly as typed.
    const CredentialOutcome apostrophe = checkCredentials(u"O'Neil"_s, u" it's"_s);
    // The password " it's" passes after trimming. The first session value still keeps the
    // apostrophe in O'Neil.
    QCOMPARE(apostrophe.posts.size(), 1);
    QCOMPARE(apostrophe.posts.at(0).sessionValues,
             (QStringList{u"O'Neil"_s, u"欧尼"_s, u"D03"_s, u"财务部"_s, u"P03"_s, u"会计"_s, u"C2"_s, u"职能类"_s,
                          u"K2"_s, u"管理岗"_s}));
}

// The SQLite file lies in a directory that does not exist, so opening the database fails.
void TestCredentials::failedConnection()
{
    const QString missing = m_config.filePath(u"missing/suite.db"_s);
    qputenv("PARQUELL_CONNECTION", (u"Provider=SQLite;Data Source="_s + missing).toUtf8());
    ScriptedMessageBoxes boxes;
    currentSession().assign(SessionValues::earlier());

    const CredentialOutcome outcome = checkCredentials(u"E01"_s, u"pw1"_s);

    QCOMPARE(kindName(outcome.kind), u"ConnectionFailed"_s);
    QVERIFY(outcome.posts.isEmpty());
    // Even on a failed connection the earlier session values are cleared, and exactly the
    // connection-failure box is shown with the missing path in its text.
    QCOMPARE(currentSession().values(), SessionValues::empty());
    QVERIFY_CONNECTION_FAILURE(boxes);
    QVERIFY2(boxes.shown.at(0).text.contains(missing), qPrintable(boxes.shown.at(0).text));
    // Ending the program is the dialog's part.
    QCOMPARE(boxes.programEnds, 0);

    // The super user's name does not get past a failed connection either.
    boxes.clear();
    const CredentialOutcome superUser = checkCredentials(u"zq"_s, u"morpleandivu3916"_s);
    QCOMPARE(kindName(superUser.kind), u"ConnectionFailed"_s);
    QCOMPARE(currentSession().values(), SessionValues::empty());
    QVERIFY_CONNECTION_FAILURE(boxes);
}

// The test runs without a GUI application object. The moc include is needed because a Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCredentials)
#include "tst_credentials.moc"
