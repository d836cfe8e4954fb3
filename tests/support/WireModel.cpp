#include "WireModel.h"


#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {
QString sourceFile(const QString &relative)
{
    return QStringLiteral(PARQUELL_SOURCE_DIR) + u'/' + relative;
}
} // namespace

WireModel::WireModel(const QString &sqliteFile, const QStringList &options)
{
    const QString portFile = m_dir.filePath(u"port"_s);
    QStringList arguments{sourceFile(u"tests/tdsmodel/tds_model.py"_s),
                          u"--db"_s,
                          sqliteFile,
                          u"--types"_s,
                          sourceFile(u"db/schema-sqlserver.sql"_s),
                          u"--port-file"_s,
                          portFile,
                          u"--log"_s,
                          m_dir.filePath(u"requests.jsonl"_s)};
    arguments += options;
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // PARQUELL_PYTHON names the interpreter where "python3" is not on the
    // path (a Windows test under Wine starts the host's).
    m_process.start(qEnvironmentVariable("PARQUELL_PYTHON", u"python3"_s), arguments);
    if (!m_process.waitForStarted(10000)) {
        m_problem = u"python3 did not start: "_s + m_process.errorString();
        return;
    }
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        QFile file(portFile);
        if (file.open(QIODevice::ReadOnly)) {
            m_port = file.readAll().trimmed().toInt();
            if (m_port > 0)
                return;
        }
        QThread::msleep(20);
    }
    m_problem = u"the wire model did not start listening"_s;
}

WireModel::~WireModel()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

QString WireModel::connectionString() const
{
    return u"Provider=SQLOLEDB.1;Password=wire;Persist Security Info=False;User ID=parquell;"
           u"Initial Catalog='parquell';Data Source='127.0.0.1,%1'"_s.arg(m_port);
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
