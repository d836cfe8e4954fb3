#include "WireModel.h"

#include "TestDatabase.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

using namespace Qt::StringLiterals;

WireModel::WireModel(const QString &sqliteFile, const QStringList &options)
{
    m_arguments = QStringList{sourcePath(u"tests/tdsmodel/tds_model.py"_s),
                              u"--db"_s,
                              sqliteFile,
                              u"--types"_s,
                              sourcePath(u"db/schema-sqlserver.sql"_s),
                              u"--port-file"_s,
                              m_dir.filePath(u"port"_s),
                              u"--log"_s,
                              m_dir.filePath(u"requests.jsonl"_s),
                              u"--login"_s,
                              user + u':' + password}
                  + options;
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    start();
}

WireModel::~WireModel()
{
    stop();
}

bool WireModel::start()
{
    const QString portFile = m_dir.filePath(u"port"_s);
    QFile::remove(portFile);
    // PARQUELL_PYTHON names the interpreter where "python3" is not on the
    // path (a Windows test under Wine starts the host's).
    m_process.start(qEnvironmentVariable("PARQUELL_PYTHON", u"python3"_s), m_arguments);
    if (!m_process.waitForStarted(10000)) {
        m_problem = u"python3 did not start: "_s + m_process.errorString();
        return false;
    }
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        QFile file(portFile);
        if (file.open(QIODevice::ReadOnly)) {
            m_port = file.readAll().trimmed().toInt();
            if (m_port > 0)
                return true;
        }
        QThread::msleep(20);
    }
    m_problem = u"the wire model did not start listening"_s;
    return false;
}

void WireModel::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool WireModel::restart()
{
    stop();
    if (m_port <= 0)
        return start();
    // The same port, so the client's connection string still points here.
    const int port = m_port;
    if (const qsizetype at = m_arguments.indexOf(u"--port"_s); at >= 0)
        m_arguments.remove(at, 2);
    m_arguments << u"--port"_s << QString::number(port);
    m_port = 0;
    return start() && m_port == port;
}

QString WireModel::connectionString() const
{
    return u"Provider=SQLOLEDB.1;Password=%2;Persist Security Info=False;User ID=%3;"
           u"Initial Catalog='parquell';Data Source='127.0.0.1,%1'"_s.arg(m_port)
               .arg(password, user);
}

QList<QJsonObject> WireModel::requests() const
{
    QList<QJsonObject> out;
    QFile file(m_dir.filePath(u"requests.jsonl"_s));
    if (!file.open(QIODevice::ReadOnly))
        return out;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (!line.trimmed().isEmpty())
            out << QJsonDocument::fromJson(line).object();
    }
    return out;
}

QList<QJsonObject> WireModel::logins() const
{
    QList<QJsonObject> out;
    for (const QJsonObject &request : requests()) {
        if (request.value(u"kind"_s).toString() == u"login"_s)
            out << request;
    }
    return out;
}

QStringList WireModel::hints(const QJsonObject &request, const QString &table)
{
    QStringList out;
    const QJsonArray names = request.value(u"hints"_s).toObject().value(table).toArray();
    for (const QJsonValue &name : names)
        out << name.toString();
    return out;
}
