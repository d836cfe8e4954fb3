// The collector form on the SQL Server client stack against the TDS wire
// model (a model of the wire, not SQL Server), driven as a user drives it:
// what a mouse click on an office costs on the wire, and what the user sees
// when the roster read gets no answer.
#include "EngineDatabase.h"
#include "MessageLines.h"
#include "ScriptedMessageBoxes.h"
#include "SessionValues.h"
#include "collectors/CollectorForm.h"
#include "collectors/OfficeList.h"
#include "db/Database.h"
#include "session/Session.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString fixture = uR"(
INSERT INTO 职能部门new (职能部门编号, 职能部门名称) VALUES ('01', '管理一部');
INSERT INTO 上级部门new (职能部门编号, 上级部门编号) VALUES ('01', '00');
INSERT INTO 设置管理处 (GYD_DH, Gyd_name, 对应部门代号) VALUES ('0101', '东区管理处', '01');
INSERT INTO 设置管理处 (GYD_DH, Gyd_name, 对应部门代号) VALUES ('0102', '西区管理处', '01');
INSERT INTO 临停收费员 (管理处, 登录账号, 姓名, 性别) VALUES ('0101', '0001', '张三', 'M');
INSERT INTO 临停收费员 (管理处, 登录账号, 姓名, 性别) VALUES ('0102', '0002', '李四', 'F');
)"_s;

// The roster read of one office, as it goes on the wire.
const QString rosterRead = u"^Select \\* From 临停收费员 Where 管理处 = @"_s;

qsizetype countMatching(const QList<QJsonObject> &requests, const QString &pattern)
{
    const QRegularExpression re(pattern);
    qsizetype n = 0;
    for (const QJsonObject &request : requests) {
        if (re.match(request.value(u"sql"_s).toString()).hasMatch())
            ++n;
    }
    return n;
}

} // namespace

class TestFormOnServer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void officeClickCostsOneRead_data();
    void officeClickCostsOneRead();
    void stalledRosterReadTellsTheUserAndListsAgain();

private:
    bool openForm(const QStringList &modelOptions, const QString &connectionTail = {});
    void pressAndRelease(int row);

    std::unique_ptr<EngineDatabase> m_db;
    std::unique_ptr<ScriptedMessageBoxes> m_boxes;
    std::unique_ptr<CollectorForm> m_form;
};

void TestFormOnServer::init()
{
    qputenv("PARQUELL_LOGIN_TIMEOUT", "10");
    SessionValues::signInClerk(u"9001"_s);
    m_boxes = std::make_unique<ScriptedMessageBoxes>();
}

void TestFormOnServer::cleanup()
{
    m_form.reset();
    m_boxes.reset();
    Database::shared().close();
    m_db.reset();
}

bool TestFormOnServer::openForm(const QStringList &modelOptions, const QString &connectionTail)
{
    m_db = std::make_unique<EngineDatabase>(Engine::WireModel, fixture, modelOptions);
    if (!m_db->problem().isEmpty())
        return false;
    DbError error;
    if (!Database::shared().open(m_db->connectionString() + connectionTail, &error))
        return false;
    m_form = std::make_unique<CollectorForm>();
    m_form->load();
    m_form->show();
    m_form->activateWindow();
    if (!QTest::qWaitForWindowExposed(m_form.get()))
        return false;
    auto *departments = m_form->findChild<QComboBox *>(u"Combo1"_s);
    departments->setCurrentIndex(-1);
    QTest::keyClick(departments, Qt::Key_Down);
    return departments->currentIndex() == 0;
}

// A mouse press and a release on the office's row, as a real click arrives.
void TestFormOnServer::pressAndRelease(int row)
{
    auto *list = m_form->findChild<QListWidget *>(u"List1"_s);
    const QPoint at = list->visualItemRect(list->item(row)).center();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
}

void TestFormOnServer::officeClickCostsOneRead_data()
{
    QTest::addColumn<bool>("keyboard");
    QTest::newRow("mouse press and release") << false;
    QTest::newRow("arrow key") << true;
}

void TestFormOnServer::officeClickCostsOneRead()
{
    QFETCH(bool, keyboard);
    QVERIFY(openForm({}));
    auto *list = m_form->findChild<OfficeList *>(u"List1"_s);
    QSignalSpy chosen(list, &OfficeList::officeChosen);
    const qsizetype before = m_db->model()->requestCount();
    if (keyboard) {
        pressAndRelease(0);
        chosen.clear();
        QTest::keyClick(list, Qt::Key_Down);
    } else {
        pressAndRelease(1);
    }
    QCOMPARE(chosen.size(), 1);
    const QList<QJsonObject> sent = m_db->model()->requestsSince(before);
    QCOMPARE(countMatching(sent, rosterRead), keyboard ? 2 : 1);
    // A second click on the chosen office lists it again, once.
    const qsizetype again = m_db->model()->requestCount();
    pressAndRelease(1);
    QCOMPARE(countMatching(m_db->model()->requestsSince(again), rosterRead), 1);
    QCOMPARE(lines(*m_boxes), QStringList());
}

void TestFormOnServer::stalledRosterReadTellsTheUserAndListsAgain()
{
    // The first roster read gets no answer; a statement waits 2 seconds.
    QVERIFY(openForm({u"--stall"_s, rosterRead + u":1"_s}, u";Command Timeout=2"_s));
    QElapsedTimer waited;
    waited.start();
    pressAndRelease(0);
    QVERIFY2(waited.elapsed() < 16000, qPrintable(QString::number(waited.elapsed())));
    QCOMPARE(lines(*m_boxes), QStringList{tell(u"数据库在2秒内没有响应，本次操作未完成，请稍后重试。"_s)});

    // The form is usable: the same office lists when clicked again.
    pressAndRelease(0);
    auto *grid = m_form->findChild<QTableView *>(u"MSFlexGrid1"_s);
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(grid->model()->index(0, 2).data().toString(), u"张三"_s);
    QCOMPARE(lines(*m_boxes).size(), 1);
}

QTEST_MAIN(TestFormOnServer)
#include "tst_formonserver.moc"
