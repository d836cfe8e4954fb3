// Hostile texts through every input the program takes: the sign-in name and
// password, the editor fields and the new password of the collector form, the
// session values of the launcher hand-off and the four settings values. Each
// text must reach the database as a literal, change no row but the intended
// one, and be stored exactly as the rules of its field say.
#include "IdCardOracle.h"
#include "MessageLines.h"
#include "ScriptedMessageBoxes.h"
#include "SessionValues.h"
#include "TestChecks.h"
#include "TestDatabase.h"
#include "TestSettings.h"
#include "collectors/CollectorForm.h"
#include "collectors/CollectorGridModel.h"
#include "db/ConnectionString.h"
#include "db/Database.h"
#include "mainwindow/MainWindow.h"
#include "session/DatabaseConnector.h"
#include "session/DbSettings.h"
#include "session/LaunchHandOff.h"
#include "session/Session.h"
#include "session/StartUp.h"
#include "signin/CredentialCheck.h"
#include "signin/LoginDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <memory>

using namespace Qt::StringLiterals;
using Kind = CredentialOutcome::Kind;

namespace {

struct Hostile
{
    const char *name;
    QString text;
};

QString tenThousandCharacters()
{
    QString text;
    while (text.size() < 10000)
        text += u"长'"_s;
    return text;
}

// The corpus. "emoji at the cut" puts a surrogate pair across the 18th/19th
// and the 30th/31st UTF-16 units, where the identity-number and password
// boxes cut over-long texts.
const QList<Hostile> &corpus()
{
    static const QList<Hostile> texts = {
        {"apostrophe", u"O'Brien"_s},
        {"lone apostrophe", u"'"_s},
        {"or 1=1", u"' or '1'='1"_s},
        {"comment", u"--"_s},
        {"semicolon", u";"_s},
        {"drop table", u"'; DROP TABLE 临停收费员; --"_s},
        {"backslashes", u"\\'\\\\x\\"_s},
        {"braces", u"{}"_s},
        {"lenticular brackets", u"【】"_s},
        {"chinese", u"临停收费员张三丰"_s},
        {"arabic", u"مرحبا بالعالم"_s},
        {"cyrillic with comma", u"Привет, мир"_s},
        {"emoji", u"😀👍🏽🇨🇳"_s},
        {"right-to-left marks", u"\u200Fabc\u202Edef"_s},
        {"surrounding blanks", u"  padded  "_s},
        {"blanks only", u"   "_s},
        {"empty", QString()},
        {"10000 characters", tenThousandCharacters()},
        {"embedded NUL", u"ab"_s + QChar(0) + u"cd"_s},
        {"markup", u"<b>粗体</b>"_s},
        {"emoji at the cut", QString(17, u'a') + u"😀"_s + QString(10, u'b') + u"😀c"_s},
    };
    return texts;
}

// The text as an SQLite expression, whatever it holds (quotes, NUL ...).
QString sqlText(const QString &text)
{
    return u"CAST(X'"_s + QString::fromLatin1(text.toUtf8().toHex()) + u"' AS TEXT)"_s;
}

bool hasLoneSurrogate(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

// A box with a maximum length cuts in UTF-16 units; a character outside the
// Basic Multilingual Plane that straddles the limit is dropped whole.
QString wholeCharacters(const QString &cut)
{
    return !cut.isEmpty() && cut.back().isHighSurrogate() ? cut.chopped(1) : cut;
}

QString collectorRowPrefix(qint64 id)
{
    return u"临停收费员:%1|"_s.arg(id);
}

// Compares two snapshots of the whole database, leaving out the rows of
// 临停收费员 with the given IDs (the intended change). Returns what differs.
QString differenceExcept(const QStringList &before, const QStringList &after, const QList<qint64> &changed = {})
{
    auto keep = [&changed](const QStringList &rows) {
        QStringList kept;
        for (const QString &row : rows) {
            bool excluded = false;
            for (qint64 id : changed)
                excluded = excluded || row.startsWith(collectorRowPrefix(id));
            if (!excluded)
                kept << row;
        }
        return kept;
    };
    const QStringList a = keep(before);
    const QStringList b = keep(after);
    if (a == b)
        return {};
    for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i) {
        const QString x = i < a.size() ? a.at(i) : u"<none>"_s;
        const QString y = i < b.size() ? b.at(i) : u"<none>"_s;
        if (x != y)
            return u"first difference at row %1: before %2, after %3"_s.arg(i).arg(x.left(200), y.left(200));
    }
    return u"rows differ"_s;
}

const QString nameRequired = u"收费员姓名是必填项！"_s;
const QString idLength = u"二代身份证号码长度必须是18位！"_s;
const QString saved = u"POS机收费员已保存！"_s;

// ------------------------------------------------------------ fixtures

// One department, post and category; a bystander E01, and for every
// non-empty hostile text an employee whose number is the text and whose
// password is the text as the check compares it (trimmed), with one post.
QString signInFixture()
{
    QString sql = SessionValues::e01Fixture();
    for (qsizetype i = 0; i < corpus().size(); ++i) {
        const QString &text = corpus().at(i).text;
        if (text.isEmpty())
            continue;
        sql += u"INSERT INTO 员工档案 VALUES (%1, '员工%2', %3, NULL);\n"_s.arg(sqlText(text))
                   .arg(i)
                   .arg(sqlText(text.trimmed()));
        sql += u"INSERT INTO 岗位员工new (员工代号, 岗位代号, 主要岗位, 离岗日期) VALUES (%1, 'P01', 1, NULL);\n"_s.arg(
            sqlText(text));
    }
    return sql;
}

QStringList postValues(const QString &userName, int index)
{
    return {userName, u"员工%1"_s.arg(index), u"D01"_s, u"一管理处"_s, u"P01"_s, u"收费员"_s,
            u"C1"_s,  u"管理处类"_s,          u"K1"_s,  u"收费岗"_s};
}

// Office 0101 of department 01 with five collectors (IDs 1 to 3 carry a valid
// identity number), and a collector of another office.
const QString formFixture = uR"(
INSERT INTO 职能部门new (职能部门编号, 职能部门名称) VALUES ('01', '管理一部');
INSERT INTO 设置管理处 (GYD_DH, Gyd_name, 对应部门代号) VALUES ('0101', '东区管理处', '01');
INSERT INTO 设置管理处 (GYD_DH, Gyd_name, 对应部门代号) VALUES ('0201', '南区管理处', '02');
INSERT INTO 临停收费员 (ID, 管理处, 登录账号, 姓名, 身份证, 性别, 登录口令)
  VALUES (1, '0101', '0001', '张三', '11010519491231002X', 'M', 'pw1');
INSERT INTO 临停收费员 (ID, 管理处, 登录账号, 姓名, 身份证, 性别, 登录口令)
  VALUES (2, '0101', '0002', '李四', '110105194912310038', 'F', 'pw2');
INSERT INTO 临停收费员 (ID, 管理处, 登录账号, 姓名, 身份证, 性别, 登录口令)
  VALUES (3, '0101', '0003', '王五', '110105194912310046', 'M', 'pw3');
INSERT INTO 临停收费员 (ID, 管理处, 登录账号, 姓名, 身份证, 性别, 登录口令)
  VALUES (4, '0101', '0004', '赵六', NULL, 'M', 'pw4');
INSERT INTO 临停收费员 (ID, 管理处, 登录账号, 姓名, 身份证, 性别, 登录口令)
  VALUES (5, '0101', '0005', '孙八', NULL, 'M', 'pw5');
INSERT INTO 临停收费员 (ID, 管理处, 登录账号, 姓名, 身份证, 性别, 登录口令)
  VALUES (6, '0201', '0006', '周九', NULL, 'F', 'pw6');
)"_s;

const QString obrien = u"O'Brien"_s;
const QString dropTable = u"'; DROP TABLE 临停收费员; --"_s;

// Two ordinary departments (01 holds the special right for post P01, which no
// hand-off here uses), a department coded O'Brien with an office, and one
// coded with the DROP text whose department and post hold the special right.
QString handOffFixture()
{
    return uR"(
INSERT INTO 职能部门new (职能部门编号, 职能部门名称) VALUES ('01', '管理一部');
INSERT INTO 职能部门new (职能部门编号, 职能部门名称) VALUES ('02', '管理二部');
INSERT INTO 专项审核权限表 (类型, 部门代号, 岗位代号) VALUES ('Parquell', '01', 'P01');
INSERT INTO 设置管理处 (GYD_DH, Gyd_name, 对应部门代号) VALUES ('0101', '东区管理处', '01');
)"_s + u"INSERT INTO 职能部门new (职能部门编号, 职能部门名称) VALUES (%1, '奥部');\n"_s.arg(sqlText(obrien))
           + u"INSERT INTO 设置管理处 (GYD_DH, Gyd_name, 对应部门代号) VALUES ('0901', '奥办', %1);\n"_s.arg(
               sqlText(obrien))
           + u"INSERT INTO 职能部门new (职能部门编号, 职能部门名称) VALUES (%1, '特权部');\n"_s.arg(sqlText(dropTable))
           + u"INSERT INTO 专项审核权限表 (类型, 部门代号, 岗位代号) VALUES ('Parquell', %1, %1);\n"_s.arg(
               sqlText(dropTable));
}

} // namespace

// The kinds of the editor rows: what is done with a hostile text, and into
// which field of the editor panel it is typed.
namespace HostileEdit {
Q_NAMESPACE
enum class Operation { Add, Edit, Reset, Terminate };
Q_ENUM_NS(Operation)
enum class Field { Name, IdNumber, Password };
Q_ENUM_NS(Field)
} // namespace HostileEdit

using HostileEdit::Field;
using HostileEdit::Operation;

namespace {

// What a save or reset must do with a typed text.
struct Verdict
{
    QString refusal;        // the message shown instead of writing, if any
    bool byIdCheck = false; // refused by the identity-number check itself
    QVariant stored;        // the column value written (null: NULL)
};

Verdict verdictFor(Field field, const QString &typed)
{
    Verdict v;
    const QString trimmed = typed.trimmed();
    switch (field) {
    case Field::Name:
        if (trimmed.isEmpty())
            v.refusal = nameRequired;
        else
            v.stored = typed; // exactly as typed
        break;
    case Field::IdNumber:
        if (trimmed.isEmpty())
            v.stored = QVariant();
        else if (trimmed.size() != 18)
            v.refusal = idLength;
        else
            v.byIdCheck = true;
        break;
    case Field::Password:
        v.stored = trimmed.isEmpty() ? QVariant() : QVariant(trimmed);
        break;
    }
    return v;
}

const char *fieldName(Field field)
{
    switch (field) {
    case Field::Name:
        return "name";
    case Field::IdNumber:
        return "identity number";
    case Field::Password:
        return "password";
    }
    return "?";
}

QString columnOf(Field field)
{
    switch (field) {
    case Field::Name:
        return u"姓名"_s;
    case Field::IdNumber:
        return u"身份证"_s;
    case Field::Password:
        return u"登录口令"_s;
    }
    return {};
}

const QStringList collectorColumns
    = {u"管理处"_s, u"登录账号"_s, u"姓名"_s, u"身份证"_s, u"性别"_s, u"登录口令"_s, u"终止日期"_s, u"终止人"_s};

// The row's columns other than `except`, for "nothing else changed".
QStringList otherColumns(const TestDatabase &db, qint64 id, const QString &except)
{
    QStringList columns = collectorColumns;
    columns.removeAll(except);
    return db.rows(u"SELECT %1 FROM 临停收费员 WHERE ID = %2"_s.arg(columns.join(u','), QString::number(id)));
}

QVariant columnValue(const TestDatabase &db, qint64 id, const QString &column)
{
    return db.scalar(u"SELECT %1 FROM 临停收费员 WHERE ID = %2"_s.arg(column, QString::number(id)));
}

QString describe(const QVariant &value)
{
    return value.isNull() ? u"NULL"_s : u"'"_s + value.toString().left(60) + u"'"_s;
}

bool sameValue(const QVariant &actual, const QVariant &expected)
{
    if (expected.isNull() || actual.isNull())
        return expected.isNull() == actual.isNull();
    return actual.toString() == expected.toString();
}

// Reads an ODBC connection string as FreeTDS does: KEY=VALUE pairs
// separated by ';', a value in braces ending at the first "};" (or at a
// closing brace at the very end), kept as it is inside. False, with the
// reason, when a brace is left open, a bare value holds a brace or a key
// comes twice.
bool readOdbc(const QString &odbc, QMap<QString, QString> *attributes, QString *problem)
{
    qsizetype i = 0;
    const qsizetype n = odbc.size();
    while (i < n) {
        const qsizetype eq = odbc.indexOf(u'=', i);
        if (eq < 0) {
            *problem = u"no '=' after position %1"_s.arg(i);
            return false;
        }
        const QString key = odbc.mid(i, eq - i);
        i = eq + 1;
        QString value;
        if (i < n && odbc.at(i) == u'{') {
            ++i;
            qsizetype close = odbc.indexOf(u"};"_s, i);
            if (close < 0 && odbc.endsWith(u'}') && n - 1 >= i)
                close = n - 1;
            if (close < 0) {
                *problem = u"the brace of %1 is left open"_s.arg(key);
                return false;
            }
            value = odbc.mid(i, close - i);
            i = close + 2;
        } else {
            const qsizetype end = odbc.indexOf(u';', i);
            value = odbc.mid(i, end < 0 ? -1 : end - i);
            if (value.contains(u'{') || value.contains(u'}')) {
                *problem = u"a bare value of %1 holds a brace"_s.arg(key);
                return false;
            }
            i = end < 0 ? n : end + 1;
        }
        if (attributes->contains(key)) {
            *problem = u"%1 comes twice"_s.arg(key);
            return false;
        }
        attributes->insert(key, value);
    }
    return true;
}

const QString deadServer = u"127.0.0.1,1"_s; // nothing listens: FreeTDS is refused at once

} // namespace

class TestHostileInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void signInCheck_data();
    void signInCheck();
    void signInDialog_data();
    void signInDialog();
    void editorFields_data();
    void editorFields();
    void handOff_data();
    void handOff();
    void settingsValues_data();
    void settingsValues();

private:
    QTemporaryDir m_config;
    std::unique_ptr<TestDatabase> m_signInDb;
    std::unique_ptr<TestDatabase> m_handOffDb;
};

void TestHostileInput::initTestCase()
{
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    isolateUserRegistry(); // Windows: settings of this process's own
    m_signInDb = std::make_unique<TestDatabase>(signInFixture());
    m_handOffDb = std::make_unique<TestDatabase>(handOffFixture());
}

void TestHostileInput::init()
{
    currentSession().clear();
    qunsetenv("PARQUELL_CONNECTION");
}

void TestHostileInput::cleanup()
{
    delete existingMainWindow();
}

// ------------------------------------------------------------ sign-in

void TestHostileInput::signInCheck_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    for (qsizetype i = 0; i < corpus().size(); ++i)
        QTest::newRow(corpus().at(i).name) << corpus().at(i).text << int(i);
}

void TestHostileInput::signInCheck()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    qputenv("PARQUELL_CONNECTION", m_signInDb->connectionString().toUtf8());
    ScriptedMessageBoxes boxes;
    const QStringList before = m_signInDb->snapshot();

    // The employee whose number and password are the text signs in with them.
    const CredentialOutcome own = checkCredentials(text, text);
    if (text.isEmpty()) {
        QCOMPARE(int(own.kind), int(Kind::EmptyUserName));
    } else {
        QCOMPARE(int(own.kind), int(Kind::Posts));
        QCOMPARE(own.posts.size(), 1);
        QCOMPARE(own.posts.at(0).sessionValues, postValues(text, index));
        QCOMPARE(own.posts.at(0).listText, u"一管理处 收费员(主要)"_s);
    }
    // As a user name with a wrong password, and as the password of another
    // employee, the text opens nothing.
    const CredentialOutcome asName = checkCredentials(text, u"not-the-password"_s);
    QCOMPARE(int(asName.kind), int(text.isEmpty() ? Kind::EmptyUserName : Kind::WrongCredentials));
    const CredentialOutcome asPassword = checkCredentials(u"E01"_s, text);
    QCOMPARE(int(asPassword.kind), int(text.isEmpty() ? Kind::EmptyPassword : Kind::WrongCredentials));

    QCOMPARE(lines(boxes), QStringList());
    const QString difference = differenceExcept(before, m_signInDb->snapshot());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestHostileInput::signInDialog_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    const QList<QByteArray> chosen
        = {"apostrophe",         "or 1=1",      "drop table", "backslashes", "emoji", "right-to-left marks",
           "surrounding blanks", "embedded NUL"};
    for (qsizetype i = 0; i < corpus().size(); ++i) {
        if (chosen.contains(corpus().at(i).name))
            QTest::newRow(corpus().at(i).name) << corpus().at(i).text << int(i);
    }
}

void TestHostileInput::signInDialog()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    qputenv("PARQUELL_CONNECTION", m_signInDb->connectionString().toUtf8());
    ScriptedMessageBoxes boxes;
    const QStringList before = m_signInDb->snapshot();

    LoginDialog dialog(LoginDialog::Mode::StartUp);
    openMainWindowOnSignIn(&dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *user = dialog.findChild<QLineEdit *>(u"TxtUser"_s);
    auto *password = dialog.findChild<QLineEdit *>(u"txtPassword"_s);
    auto *ok = dialog.findChild<QPushButton *>(u"cmdOK"_s);
    QVERIFY(user && password && ok);
    user->setText(text);
    password->setText(text);
    QCOMPARE(user->text(), text);
    QCOMPARE(password->text(), text);
    QTest::mouseClick(ok, Qt::LeftButton);

    // One post: signed in at once, the session holding the chosen post's
    // values trimmed.
    QCOMPARE(lines(boxes), QStringList());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QStringList expected;
    for (const QString &value : postValues(text, index))
        expected << value.trimmed();
    QCOMPARE(currentSession().values(), expected);
    QVERIFY(existingMainWindow());
    const QString difference = differenceExcept(before, m_signInDb->snapshot());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// ------------------------------------------------------------ collector form

void TestHostileInput::editorFields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<Field>("field"); // the field the text is typed into

    for (const Hostile &h : corpus()) {
        for (Field f : {Field::Name, Field::IdNumber, Field::Password}) {
            QTest::addRow("%s: add, %s", h.name, fieldName(f)) << h.text << Operation::Add << f;
            QTest::addRow("%s: edit, %s", h.name, fieldName(f)) << h.text << Operation::Edit << f;
        }
        QTest::addRow("%s: reset password", h.name) << h.text << Operation::Reset << Field::Password;
        // The text is the session's employee name, written as the terminating user.
        QTest::addRow("%s: terminate", h.name) << h.text << Operation::Terminate << Field::Name;
    }
}

void TestHostileInput::editorFields()
{
    QFETCH(QString, text);
    QFETCH(Operation, operation);
    QFETCH(Field, field);

    TestDatabase db(formFixture);
    QVERIFY(db.openShared());
    ScriptedMessageBoxes boxes;
    Session &session = currentSession();
    session.EmployeeName = operation == Operation::Terminate ? text : u"周操作"_s;
    session.DeptCode = u"01"_s;
    session.DeptName = u"管理一部"_s;
    session.PostCode = u"P01"_s;
    session.PostName = u"收费主管"_s;

    CollectorForm form;
    form.load();
    QCOMPARE(form.findChild<QLabel *>(u"StatusBar1.Panel2"_s)->text(), session.EmployeeName);
    auto *combo = form.findChild<QComboBox *>(u"Combo1"_s);
    QCOMPARE(combo->count(), 1);
    form.departmentChosen(0);
    auto *offices = form.findChild<QListWidget *>(u"List1"_s);
    QCOMPARE(offices->count(), 1);
    offices->setCurrentRow(0); // lists the office's collectors
    QCOMPARE(form.gridModel()->rowCount(), 5);
    QCOMPARE(lines(boxes), QStringList());

    auto *editor = form.findChild<QWidget *>(u"Picture1"_s);
    auto *title = form.findChild<QLabel *>(u"Label2(0)"_s);
    QLineEdit *fields[3] = {form.findChild<QLineEdit *>(u"Text1(1)"_s), form.findChild<QLineEdit *>(u"Text1(2)"_s),
                            form.findChild<QLineEdit *>(u"Text1(3)"_s)};
    auto *male = form.findChild<QRadioButton *>(u"Option1"_s);
    QVERIFY(editor && title && male && fields[0] && fields[1] && fields[2]);
    auto fieldEdit = [&fields](Field f) { return fields[int(f)]; };
    auto gridRowOf = [&form](qint64 id) {
        const QList<Collector> &rows = form.gridModel()->collectors();
        for (qsizetype r = 0; r < rows.size(); ++r) {
            if (rows.at(r).id == id)
                return int(r);
        }
        return -1;
    };
    // The boxes cut an over-long text at their maximum lengths; the name box
    // has Qt's default, far above any name.
    QCOMPARE(fieldEdit(Field::Name)->maxLength(), 32767);
    QCOMPARE(fieldEdit(Field::IdNumber)->maxLength(), 18);
    QCOMPARE(fieldEdit(Field::Password)->maxLength(), 30);
    const QString typed = wholeCharacters(text.left(fieldEdit(field)->maxLength()));
    const Verdict verdict = verdictFor(field, typed);
    const bool refused = !verdict.refusal.isEmpty() || verdict.byIdCheck;
    // A refusal shows one message and writes nothing; the panel stays open.
    auto verifyRefused = [&](const QStringList &before) {
        QCOMPARE(boxes.shown.size(), 1);
        if (verdict.byIdCheck)
            QVERIFY2(IdCardOracle::allMessages().contains(boxes.shown.at(0).text), qPrintable(boxes.shown.at(0).text));
        else
            QCOMPARE(boxes.shown.at(0).text, verdict.refusal);
        QCOMPARE(line(boxes.shown.at(0)), tell(boxes.shown.at(0).text));
        QVERIFY(editor->isVisibleTo(&form));
        const QString difference = differenceExcept(before, db.snapshot());
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    };

    const QStringList before = db.snapshot();
    switch (operation) {
    case Operation::Add: {
        // The text in one field, the others ordinary.
        const qint64 lastId = db.scalar(u"SELECT max(ID) FROM 临停收费员"_s).toLongLong();
        form.addClicked();
        QCOMPARE(title->text(), u"新增POS机收费员"_s);
        fieldEdit(Field::Name)->setText(field == Field::Name ? text : u"测试员"_s);
        fieldEdit(Field::IdNumber)->setText(field == Field::IdNumber ? text : QString());
        fieldEdit(Field::Password)->setText(field == Field::Password ? text : QString());
        male->setChecked(true); // the option keeps the last edited row's sex otherwise
        QCOMPARE(fieldEdit(field)->text(), typed);
        QVERIFY2(!hasLoneSurrogate(fieldEdit(field)->text()), fieldName(field));
        form.saveClicked();

        if (refused) {
            verifyRefused(before);
            break;
        }
        QCOMPARE(lines(boxes), QStringList{tell(saved)});
        const qint64 id = db.scalar(u"SELECT max(ID) FROM 临停收费员"_s).toLongLong();
        QCOMPARE(id, lastId + 1);
        const QStringList after = db.snapshot();
        QCOMPARE(after.size(), before.size() + 1);
        const QString difference = differenceExcept(before, after, {id});
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        const QStringList row
            = db.rows(u"SELECT 管理处, 登录账号 GLOB '[0-9][0-9][0-9][0-9]', 性别, 终止日期, 终止人 FROM 临停收费员"
                      u" WHERE ID = %1"_s.arg(id));
        QCOMPARE(row, QStringList{u"0101|1|M|<null>|<null>"_s}); // a four-digit account
        QCOMPARE(db.scalar(u"SELECT count(*) FROM 临停收费员 WHERE 登录账号 ="
                           u" (SELECT 登录账号 FROM 临停收费员 WHERE ID = %1)"_s.arg(id))
                     .toInt(),
                 1);
        const QVariant expectedName = field == Field::Name ? verdict.stored : QVariant(u"测试员"_s);
        const QVariant expectedId = field == Field::IdNumber ? verdict.stored : QVariant();
        const QVariant expectedPassword = field == Field::Password ? verdict.stored : QVariant();
        for (const auto &[column, expected] : {std::pair{u"姓名"_s, expectedName}, std::pair{u"身份证"_s, expectedId},
                                               std::pair{u"登录口令"_s, expectedPassword}}) {
            const QVariant actual = columnValue(db, id, column);
            QVERIFY2(sameValue(actual, expected),
                     qPrintable(u"%1 on add: %2, expected %3"_s.arg(column, describe(actual), describe(expected))));
        }
        QCOMPARE(form.gridModel()->collectors().last().id, id);
        break;
    }
    case Operation::Edit: {
        // Collector 1, 2 or 3 gets the text in one field.
        const qint64 id = field == Field::Name ? 1 : field == Field::IdNumber ? 2 : 3;
        const QStringList untouched = otherColumns(db, id, columnOf(field));
        const QVariant previous = columnValue(db, id, columnOf(field));
        const int row = gridRowOf(id);
        QVERIFY(row >= 0);
        form.gridClicked(row, CollectorGridModel::Index);
        form.gridDoubleClicked(row, CollectorGridModel::Index);
        QVERIFY(editor->isVisibleTo(&form));
        QCOMPARE(title->text(), u"修改POS机收费人员信息"_s);
        QCOMPARE(fieldEdit(field)->text(), previous.toString());
        fieldEdit(field)->setText(text);
        QCOMPARE(fieldEdit(field)->text(), typed);
        QVERIFY2(!hasLoneSurrogate(fieldEdit(field)->text()), fieldName(field));
        form.saveClicked();

        if (refused) {
            verifyRefused(before);
            QVERIFY(sameValue(columnValue(db, id, columnOf(field)), previous));
            break;
        }
        QCOMPARE(lines(boxes), QStringList{tell(saved)});
        const QString difference = differenceExcept(before, db.snapshot(), {id});
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QCOMPARE(otherColumns(db, id, columnOf(field)), untouched);
        const QVariant actual = columnValue(db, id, columnOf(field));
        QVERIFY2(sameValue(actual, verdict.stored), qPrintable(u"%1 on edit: %2, expected %3"_s.arg(
                                                        columnOf(field), describe(actual), describe(verdict.stored))));
        break;
    }
    case Operation::Reset: {
        // Collector 4 gets the text as its new password.
        const qint64 id = 4;
        const QStringList untouched = otherColumns(db, id, u"登录口令"_s);
        const int row = gridRowOf(id);
        QVERIFY(row >= 0);
        form.gridClicked(row, CollectorGridModel::ResetAction);
        auto *newPassword = form.findChild<QLineEdit *>(u"Text2(3)"_s);
        QVERIFY(form.findChild<QWidget *>(u"Picture2"_s)->isVisibleTo(&form));
        QCOMPARE(newPassword->maxLength(), 30);
        newPassword->setText(text);
        QCOMPARE(newPassword->text(), typed);
        QVERIFY2(!hasLoneSurrogate(newPassword->text()), "new password");
        boxes.answers = {true};
        form.resetClicked();

        QCOMPARE(lines(boxes), (QStringList{ask(u"您确定要重置口令吗？"_s), tell(u"口令重置成功！"_s)}));
        const QString difference = differenceExcept(before, db.snapshot(), {id});
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QCOMPARE(otherColumns(db, id, u"登录口令"_s), untouched);
        const QVariant actual = columnValue(db, id, u"登录口令"_s);
        QVERIFY2(sameValue(actual, verdict.stored),
                 qPrintable(u"登录口令 on reset: %1, expected %2"_s.arg(describe(actual), describe(verdict.stored))));
        QCOMPARE(form.gridModel()->cellText(gridRowOf(id), CollectorGridModel::Password), verdict.stored.toString());
        break;
    }
    case Operation::Terminate: {
        // The session's employee name, whatever it holds, is written as the
        // terminating user (an empty name as empty text, not NULL).
        const qint64 id = 5;
        const int row = gridRowOf(id);
        QVERIFY(row >= 0);
        boxes.answers = {true};
        form.gridClicked(row, CollectorGridModel::StatusAction);
        QCOMPARE(lines(boxes),
                 (QStringList{ask(u"您确定要终止【孙八】的POS机收费资格吗？"_s), tell(u"终止收费人员成功！"_s)}));
        const QString difference = differenceExcept(before, db.snapshot(), {id});
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        const QVariant by = columnValue(db, id, u"终止人"_s);
        QVERIFY(!by.isNull());
        QCOMPARE(by.toString(), text);
        QVERIFY(!columnValue(db, id, u"终止日期"_s).isNull());
        QCOMPARE(db.rows(u"SELECT 管理处, 登录账号, 姓名, 身份证, 性别, 登录口令 FROM 临停收费员 WHERE ID = 5"_s),
                 QStringList{u"0101|0005|孙八|<null>|M|pw5"_s});
        break;
    }
    default:
        QFAIL("no such operation");
    }
}

// ------------------------------------------------------------ hand-off

void TestHostileInput::handOff_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("sessionValue"); // what every session field holds afterwards
    QTest::addColumn<bool>("allDepartments");
    QTest::addColumn<QStringList>("departments");
    QTest::addColumn<QStringList>("offices"); // of the first department, when checked
    for (const Hostile &h : corpus()) {
        bool accepted = true;
        QString value = h.text;
        QStringList departments;
        QStringList offices;
        bool all = false;
        if (h.text == u"【】"_s) {
            accepted = false; // the part separator inside a value breaks the format
        } else if (h.text == u"{}"_s) {
            value.clear(); // the value separator: twenty empty values, the first ten taken
        } else if (h.text == obrien) {
            departments = {u"O'Brien 奥部"_s};
            offices = {u"0901 奥办"_s};
        } else if (h.text == dropTable) {
            all = true;
            departments = {u"01 管理一部"_s, u"02 管理二部"_s, u"O'Brien 奥部"_s, dropTable + u" 特权部"_s};
        }
        QTest::newRow(h.name) << h.text << accepted << value << all << departments << offices;
    }
}

void TestHostileInput::handOff()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(QString, sessionValue);
    QFETCH(bool, allDepartments);
    QFETCH(QStringList, departments);
    QFETCH(QStringList, offices);

    ScriptedMessageBoxes boxes;
    const QStringList before = m_handOffDb->snapshot();
    const QStringList earlier = SessionValues::earlier();
    currentSession().assign(earlier);

    const QString connection = m_handOffDb->connectionString();
    const QString commandLine
        = QStringList(Session::FieldCount, text).join(u"{}"_s) + u"【】"_s + connection + u"【】unused"_s;
    const std::optional<LaunchHandOff> parsed = LaunchHandOff::parse(commandLine);
    QCOMPARE(parsed.has_value(), accepted);
    const StartUpOutcome outcome = runStartUp(commandLine);

    if (!accepted) {
        QVERIFY(outcome == StartUpOutcome::SignIn);
        QCOMPARE(currentSession().values(), earlier);
    } else {
        QCOMPARE(parsed->sessionValues, QStringList(Session::FieldCount, sessionValue));
        QCOMPARE(parsed->connectionString, connection);
        QVERIFY(outcome == StartUpOutcome::MainWindow);
        QCOMPARE(currentSession().values(), QStringList(Session::FieldCount, sessionValue));

        // The department and post codes reach the special-right and
        // department statements as literals.
        CollectorForm form;
        form.load();
        QCOMPARE(form.allDepartments(), allDepartments);
        auto *combo = form.findChild<QComboBox *>(u"Combo1"_s);
        QStringList listed;
        for (int i = 0; i < combo->count(); ++i)
            listed << combo->itemText(i);
        QCOMPARE(listed, departments);
        for (const QString &name : {u"StatusBar1.Panel2"_s, u"StatusBar1.Panel4"_s, u"StatusBar1.Panel6"_s}) {
            const QLabel *panel = form.findChild<QLabel *>(name);
            QCOMPARE(panel->text(), sessionValue);
            // Shown as typed, not read as markup.
            QVERIFY2(panel->textFormat() == Qt::PlainText || !Qt::mightBeRichText(panel->text()), qPrintable(name));
        }
        if (!offices.isEmpty()) {
            form.departmentChosen(0);
            auto *list = form.findChild<QListWidget *>(u"List1"_s);
            QStringList officeEntries;
            for (int i = 0; i < list->count(); ++i)
                officeEntries << list->item(i)->text();
            QCOMPARE(officeEntries, offices);
        }
    }
    QCOMPARE(lines(boxes), QStringList());
    const QString difference = differenceExcept(before, m_handOffDb->snapshot());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// ------------------------------------------------------------ settings

void TestHostileInput::settingsValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    for (const QString &key : {u"Svr"_s, u"UID"_s, u"PWD"_s, u"DBname"_s}) {
        for (const Hostile &h : corpus())
            QTest::addRow("%s: %s", qPrintable(key), h.name) << key << h.text;
    }
}

void TestHostileInput::settingsValues()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QMap<QString, QString> values
        = {{u"Svr"_s, deadServer}, {u"UID"_s, u"app"_s}, {u"PWD"_s, u"x"_s}, {u"DBname"_s, u"data01"_s}};
    values[key] = text;
    QVERIFY(writeSettings(values));

    // Read back exactly, a value with ',' as one text.
    const DbSettings read = DbSettings::read();
    QCOMPARE(read.server, values[u"Svr"_s]);
    QCOMPARE(read.user, values[u"UID"_s]);
    QCOMPARE(read.password, values[u"PWD"_s]);
    QCOMPARE(read.database, values[u"DBname"_s]);

    // Built into the suite's string so that each value reads back exactly.
    const QString built
        = buildSuiteConnectionString(values[u"Svr"_s], values[u"UID"_s], values[u"PWD"_s], values[u"DBname"_s]);
    QCOMPARE(read.connectionString(), built);
    QCOMPARE(signInConnectionString(), built);

    const ConnectionTarget target = ConnectionTarget::parse(built);
    QVERIFY(target.kind == ConnectionTarget::Kind::SqlServer);
    QCOMPARE(target.server, values[u"Svr"_s]);
    QCOMPARE(target.user, values[u"UID"_s]);
    QCOMPARE(target.password, values[u"PWD"_s]);
    QCOMPARE(target.database, values[u"DBname"_s]);

    // A value FreeTDS cannot be given as it is ("};" ends a braced value
    // there) is refused with its field named, before any login.
    QString refusal;
    const QString odbc = odbcConnectionString(target, u"FreeTDS"_s, &refusal);
    if (text.contains(u"};"_s) || text.contains(QChar(u'\0'))) {
        QVERIFY2(!refusal.isEmpty() && odbc.isEmpty(), qPrintable(odbc));
        return;
    }
    QVERIFY2(refusal.isEmpty(), qPrintable(refusal));

    // Whatever the parts hold, the ODBC string handed to the driver keeps each
    // of them inside its own braces: no value can add or end an attribute.
    QMap<QString, QString> attributes;
    QString problem;
    QVERIFY2(readOdbc(odbc, &attributes, &problem), qPrintable(problem));
    const qsizetype comma = target.server.lastIndexOf(u',');
    const bool hasPort = comma > 0;
    QStringList keys = {u"DRIVER"_s, u"SERVER"_s,      u"DATABASE"_s,      u"UID"_s,
                        u"PWD"_s,    u"TDS_Version"_s, u"ClientCharset"_s, u"Language"_s};
    if (hasPort)
        keys << u"PORT"_s;
    keys.sort();
    QCOMPARE(attributes.keys(), keys);
    QCOMPARE(attributes.value(u"DRIVER"_s), u"FreeTDS"_s);
    QCOMPARE(attributes.value(u"SERVER"_s), hasPort ? target.server.left(comma).trimmed() : target.server);
    if (hasPort)
        QCOMPARE(attributes.value(u"PORT"_s), target.server.mid(comma + 1).trimmed());
    QCOMPARE(attributes.value(u"DATABASE"_s), target.database);
    QCOMPARE(attributes.value(u"UID"_s), target.user);
    QCOMPARE(attributes.value(u"PWD"_s), target.password);

    // Connecting goes to FreeTDS; only where the server is still the closed
    // loopback port (a hostile server name would need a name lookup).
    if (target.server == deadServer) {
        ScriptedMessageBoxes boxes;
        QVERIFY(!LoadDbSettingsAndConnect(QString()));
        QCOMPARE(DbConnectString(), built);
        QVERIFY_CONNECTION_FAILURE(boxes);
        QVERIFY(!Database::shared().isOpen());
    }
}

QTEST_MAIN(TestHostileInput)
#include "tst_hostileinput.moc"
