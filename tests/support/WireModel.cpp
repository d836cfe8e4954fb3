#include "WireModel.h"

#include "TestDatabase.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QThread>

#ifdef Q_OS_WIN
#include <QDir>
#include <qt_windows.h>
#endif

using namespace Qt::StringLiterals;

namespace {
#ifdef Q_OS_WIN
using ToUnix = char *(CDECL *)(const wchar_t *);
// Wine's own kernel32 export: present under Wine only.
ToUnix wineToUnix()
{
    static const auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    return toUnix;
}
#endif

// A Windows suite under Wine starts the host's Python, a process that Wine
// can neither watch nor end.
bool modelIsAHostProcess()
{
#ifdef Q_OS_WIN
    return wineToUnix() != nullptr;
#else
    return false;
#endif
}

// There the model watches for a stop file, and ends as well once the file's
// folder is gone (the suite let go of it) or its parent ends: Wine hands such
// a process no pipe on its input.
const QString endsOnRequest = QStringLiteral(
    "import os, runpy, sys, threading, time\n"
    "stop, parent = sys.argv[1], os.getppid()\n"
    "def watch():\n"
    "    while os.getppid() == parent and os.path.isdir(os.path.dirname(stop)) and not os.path.exists(stop):\n"
    "        time.sleep(0.05)\n"
    "    os._exit(0)\n"
    "threading.Thread(target=watch, daemon=True).start()\n"
    "sys.argv = sys.argv[2:]\n"
    "runpy.run_path(sys.argv[0], run_name='__main__')\n");

// The model reads and writes files by the names its own system gives them:
// the host's Python knows nothing of C:\ (Wine's kernel32 translates).
QString modelPath(const QString &path)
{
#ifdef Q_OS_WIN
    const ToUnix toUnix = wineToUnix();
    if (!toUnix)
        return path;
    const QString native = QDir::toNativeSeparators(path);
    char *unixName = toUnix(reinterpret_cast<const wchar_t *>(native.utf16()));
    if (!unixName)
        return path;
    const QString translated = QString::fromUtf8(unixName);
    HeapFree(GetProcessHeap(), 0, unixName);
    return translated;
#else
    return path;
#endif
}
} // namespace

WireModel::WireModel(const QString &sqliteFile, const QStringList &options)
{
    m_arguments = QStringList{modelPath(sourcePath(u"tests/tdsmodel/tds_model.py"_s)),
                              u"--db"_s,
                              modelPath(sqliteFile),
                              u"--types"_s,
                              modelPath(sourcePath(u"db/schema-sqlserver.sql"_s)),
                              u"--port-file"_s,
                              modelPath(m_dir.filePath(u"port"_s)),
                              u"--log"_s,
                              modelPath(m_dir.filePath(u"requests.jsonl"_s)),
                              u"--login"_s,
                              user + u':' + password}
                  + options;
    if (modelIsAHostProcess())
        m_arguments = QStringList{u"-c"_s, endsOnRequest, modelPath(m_dir.filePath(u"stop"_s))} + m_arguments;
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
    QFile::remove(m_dir.filePath(u"stop"_s));
    // PARQUELL_PYTHON names the interpreter where "python3" is not on the
    // path (a Windows test under Wine starts the host's).
    m_process.setProgram(qEnvironmentVariable("PARQUELL_PYTHON", u"python3"_s));
    m_process.setArguments(m_arguments);
    const bool detached = modelIsAHostProcess();
    if (detached) {
        // Wine never learns that a host process ended: a handle to it would
        // stay "running" and refuse the next start.
        if (!m_process.startDetached()) {
            m_problem = u"python3 did not start"_s;
            return false;
        }
    } else {
        m_process.start();
        if (!m_process.waitForStarted(10000)) {
            m_problem = u"python3 did not start: "_s + m_process.errorString();
            return false;
        }
    }
    // The host's Python starts slower through Wine on a busy machine.
    const QDeadlineTimer deadline(detached ? 60000 : 20000);
    while (!deadline.hasExpired() && (detached || m_process.state() == QProcess::Running)) {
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
    if (modelIsAHostProcess()) {
        // Asked to stop; gone once its port refuses connections.
        QFile stopFile(m_dir.filePath(u"stop"_s));
        stopFile.open(QIODevice::WriteOnly);
        stopFile.close();
        const QDeadlineTimer deadline(10000);
        while (m_port > 0 && !deadline.hasExpired()) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, quint16(m_port));
            if (!probe.waitForConnected(1000) && probe.error() == QAbstractSocket::ConnectionRefusedError)
                break;
            QThread::msleep(20);
        }
        return;
    }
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
