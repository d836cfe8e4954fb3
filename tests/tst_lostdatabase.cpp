// The database goes away while the collector form is open: removed, made
// unreadable (its header overwritten), or locked by another process beyond
// the busy time-out. Every action then shows one clear message, writes
// nothing, and the program keeps running; signing in again recovers once the
// database is back.
#include "ScriptedMessageBoxes.h"
#include "TestDatabase.h"
#include "collectors/CollectorForm.h"
#include "collectors/CollectorGridModel.h"
#include "collectors/EditorPanel.h"
#include "collectors/ResetPanel.h"
#include "db/Database.h"
#include "session/Session.h"
#include "signin/CredentialCheck.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QTest>

#ifdef Q_OS_WIN
#include <sqlite3.h>
#endif

using namespace Qt::StringLiterals;

namespace {
// One department 01 with one post 0201, employee 1001 holding it as main post, office 0101 tied to
// department 01, and two collectors under that office, 0001 with a password and 0002 without.
const QString fixture = uR"(
INSERT INTO 职能部门类别 VALUES ('02', '物业部门');
INSERT INTO 职能部门new VALUES ('01', '物业一部', '02', NULL);
INSERT INTO 岗位类别 VALUES ('02', '操作岗');
INSERT INTO 岗位信息new VALUES ('0201', '收费主管', '01', '02');
INSERT INTO 员工档案 VALUES ('1001', '张伟', '123456', NULL);
INSERT INTO 岗位员工new (员工代号, 岗位代号, 主要岗位) VALUES ('1001', '0201', 1);
INSERT INTO 设置管理处 (GYD_DH, Gyd_name, 对应部门代号) VALUES ('0101', '东区管理处', '01');
INSERT INTO 临停收费员 (管理处, 登录账号, 姓名, 性别, 登录口令) VALUES ('0101', '0001', '张三', 'M', 'pw');
INSERT INTO 临停收费员 (管理处, 登录账号, 姓名, 性别) VALUES ('0101', '0002', '李四', 'F');
)"_s;

// The three ways the database is broken; rows pass it as int and the test casts it back.
enum class Fault { Removed, Unreadable, Locked };
} // namespace

// Only one test, run once per Fault, each row on a fresh database.
class TestLostDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyActionFailsCleanly_data();
    void everyActionFailsCleanly();

private:
    // Returns the texts of the boxes shown from index from on that are not questions, so the
    // yes/no confirmations some actions ask first are not counted.
    QStringList noticesSince(const ScriptedMessageBoxes &boxes, qsizetype from) const;
};

void TestLostDatabase::initTestCase()
{
    // A short busy time-out makes the locked case fail after 200 ms instead of waiting long on the
    // held lock.
    qputenv("PARQUELL_BUSY_TIMEOUT_MS", "200");
#ifndef Q_OS_WIN
    // Outside Windows the lock is held by the sqlite3 command-line program running as a separate
    // process, so it must be installed.
    QVERIFY2(QProcess::execute(u"sqlite3"_s, {u"-version"_s}) == 0, "the sqlite3 command is needed to hold a lock");
#endif
}

QStringList TestLostDatabase::noticesSince(const ScriptedMessageBoxes &boxes, qsizetype from) const
{
    QStringList notices;
    for (qsizetype i = from; i < boxes.shown.size(); ++i) {
        if (!boxes.shown.at(i).question)
            notices << boxes.shown.at(i).text;
    }
    return notices;
}

void TestLostDatabase::everyActionFailsCleanly_data()
{
    QTest::addColumn<int>("fault");
    QTest::newRow("file removed") << int(Fault::Removed);
    QTest::newRow("file unreadable") << int(Fault::Unreadable);
    QTest::newRow("file locked by another process") << int(Fault::Locked);
}

void TestLostDatabase::everyActionFailsCleanly()
{
    QFETCH(int, fault);
    // A fresh database per row, so one row's damage cannot reach the next.
    TestDatabase db(fixture);
    qputenv("PARQUELL_CONNECTION", db.connectionString().toUtf8());
    ScriptedMessageBoxes boxes;
    // The six values of employee 1001 in his post 0201 of department 01.
    currentSession().assign({u"1001"_s, u"张伟"_s, u"01"_s, u"物业一部"_s, u"0201"_s, u"收费主管"_s});
    QVERIFY(db.openShared());

    CollectorForm form;
    form.load();
    form.show();
    // Department 0, then office row 0, gives the grid the two collectors of office 0101.
    form.departmentChosen(0);
    auto *offices = form.findChild<QListWidget *>(u"List1"_s);
    offices->setCurrentRow(0);
    QCOMPARE(form.gridModel()->rowCount(), 2);
    // Taken while the file is intact, to compare with after the database is restored.
    const QStringList before = db.snapshot();

    // Break the database.
    const QString path = db.path();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The original bytes are kept so the unreadable case can put its first 100 bytes back.
    const QByteArray original = file.readAll();
    file.close();
    QProcess locker;
#ifdef Q_OS_WIN
    // Windows locks belong to file handles, not processes: a connection of
    // this process's own holds the lock against the store's. An open file
    // cannot be renamed away there.
    sqlite3 *holder = nullptr;
    if (Fault(fault) == Fault::Removed)
        QSKIP("Windows keeps a database file that is open from being removed or renamed");
#endif
    switch (Fault(fault)) {
    case Fault::Removed:
        QVERIFY(QFile::rename(path, path + u".away"_s));
        break;
    case Fault::Unreadable: {
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Overwrites the first 100 bytes, the size of an SQLite file header.
        file.write(QByteArray(100, '\xA5'));
        file.close();
        break;
    }
    case Fault::Locked:
#ifdef Q_OS_WIN
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &holder), SQLITE_OK);
        // The exclusive transaction stays open until the rollback below, so every action of the
        // form meets the lock.
        QCOMPARE(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
#else
        locker.start(u"sqlite3"_s, {path});
        QVERIFY(locker.waitForStarted());
        // The SELECT prints only after BEGIN EXCLUSIVE has succeeded, so reading "held" proves the
        // lock is in place before any action runs.
        locker.write("BEGIN EXCLUSIVE;\nSELECT 'held';\n");
        QVERIFY(locker.waitForReadyRead(10000));
        QCOMPARE(locker.readAllStandardOutput().trimmed(), QByteArray("held"));
#endif
        break;
    }

    // Each action: exactly one notice, the "错误号" report (a locked file: a
    // notice the clerk can act on), and no change.
    const bool locked = Fault(fault) == Fault::Locked;
    // Each action must give exactly one notice: the busy text when locked, or an error-number
    // report otherwise; the failure message names the action and lists any notices shown.
    auto expectOneError = [&](const char *action, qsizetype from) {
        const QStringList notices = noticesSince(boxes, from);
        QVERIFY2(notices.size() == 1, qPrintable(QString::fromLatin1(action) + u": "_s + notices.join(u" / "_s)));
        if (locked)
            QCOMPARE(notices.first(), u"数据库正忙（其他用户正在修改），本次操作未完成，请稍后重试。"_s);
        else
            QVERIFY2(notices.first().startsWith(u"错误号: "_s) && notices.first().contains(u" 错误描述: "_s),
                     qPrintable(notices.first()));
    };
    // Answers yes to every confirmation, so each action goes on to touch the database.
    boxes.defaultAnswer = true;

    qsizetype from = boxes.shown.size();
    form.gridClicked(0, CollectorGridModel::StatusAction); // terminate
    expectOneError("terminate", from);
    // The action cell still reads 终止, so the collector was not shown as terminated.
    QCOMPARE(form.gridModel()->cellText(0, CollectorGridModel::StatusAction), u"终止"_s);

    from = boxes.shown.size();
    form.gridClicked(0, CollectorGridModel::ResetAction);
    form.findChild<QLineEdit *>(u"Text2(3)"_s)->setText(u"new"_s);
    form.resetClicked();
    expectOneError("reset", from);
    QVERIFY(form.resetPanel()->isVisible());
    // The reset panel stays open and the grid keeps the old password.
    QCOMPARE(form.gridModel()->cellText(0, CollectorGridModel::Password), u"pw"_s);
    form.closeReset();

    from = boxes.shown.size();
    form.gridClicked(1, CollectorGridModel::Index);
    // Row 1 is collector 0002; the single click selects it before the double click opens the
    // editor.
    form.gridDoubleClicked(1, CollectorGridModel::Index);
    form.findChild<QLineEdit *>(u"Text1(1)"_s)->setText(u"改名"_s);
    form.saveClicked();
    expectOneError("edit", from);
    QVERIFY(form.editor()->isVisible());
    form.closeEditor();

    from = boxes.shown.size();
    form.addClicked();
    form.findChild<QLineEdit *>(u"Text1(1)"_s)->setText(u"新人"_s);
    form.saveClicked();
    expectOneError("add", from);
    QVERIFY(form.editor()->isVisible());
    form.closeEditor();

    // The reload after a save: the grid keeps what it showed.
    from = boxes.shown.size();
    // The reload a save would trigger fails too, and the grid keeps its two rows.
    form.reloadCollectors();
    expectOneError("reload", from);
    QCOMPARE(form.gridModel()->rowCount(), 2);

    from = boxes.shown.size();
    form.officeClicked(); // list the office again
    expectOneError("list", from);

    // Bring the database back exactly as it was: nothing was half written.
    switch (Fault(fault)) {
    case Fault::Removed:
        QVERIFY(QFile::rename(path + u".away"_s, path));
        break;
    case Fault::Unreadable:
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Puts back the 100 header bytes overwritten above.
        file.write(original.left(100));
        file.close();
        break;
    case Fault::Locked:
#ifdef Q_OS_WIN
        QCOMPARE(sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_close(holder), SQLITE_OK);
#else
        locker.write("ROLLBACK;\n.quit\n");
        locker.closeWriteChannel();
        QVERIFY(locker.waitForFinished(10000));
#endif
        break;
    }
    // Equal to the snapshot before: no action wrote even part of a change.
    QCOMPARE(db.snapshot(), before);

    // Signing in again opens a fresh connection and everything works.
    const CredentialOutcome outcome = checkCredentials(u"1001"_s, u"123456"_s);
    // A new credential check reaches the restored file and finds employee 1001's post.
    QCOMPARE(int(outcome.kind), int(CredentialOutcome::Kind::Posts));
    currentSession().assign(outcome.posts.first().sessionValues);
    CollectorForm again;
    again.load();
    again.departmentChosen(0);
    again.findChild<QListWidget *>(u"List1"_s)->setCurrentRow(0);
    QCOMPARE(again.gridModel()->rowCount(), 2);
    // Cleared so the only notice counted is the success of the one action below.
    boxes.clear();
    again.gridClicked(0, CollectorGridModel::StatusAction);
    QCOMPARE(noticesSince(boxes, 0), QStringList{u"终止收费人员成功！"_s});
    // The termination date of collector 0001 is now set, so the action wrote to the database.
    QVERIFY(!db.scalar(u"SELECT 终止日期 FROM 临停收费员 WHERE 登录账号 = '0001'"_s).isNull());
}

QTEST_MAIN(TestLostDatabase)
#include "tst_lostdatabase.moc"
