#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The TDS wire model (tests/tdsmodel) serving an SQLite test database on
// 127.0.0.1: a model of the wire for the client stack (QODBC, unixODBC,
// FreeTDS), not a database server. The program connects to it with a SQL
// Server connection string; the test reads what the client sent from its log.
// By default it behaves as a 2008 R2 server: TDS 7.3, no 2012 functions, a
// TLS-encrypted login, and only the login below (plus any --login given).
class WireModel
{
public:
    // `options` go to the model as they are (--column, --error, --stall,
    // --nocount-default, --login USER:PASSWORD, …; see tests/tdsmodel/README.md).
    WireModel(const QString &sqliteFile, const QStringList &options = {});
    ~WireModel();

    static inline const QString user = QStringLiteral("parquell");
    static inline const QString password = QStringLiteral("wire");

    bool isListening() const { return m_port > 0; }
    QString problem() const { return m_problem; }
    int port() const { return m_port; }
    QString connectionString() const;

    // The server goes away (connections break) and comes back on the same
    // port with the same file, options and log.
    void stop();
    bool restart();

    // Every client request logged so far, oldest first: one is one round trip.
    QList<QJsonObject> requests() const;
    qsizetype requestCount() const { return requests().size(); }
    // The requests after the first `from`.
    QList<QJsonObject> requestsSince(qsizetype from) const { return requests().mid(from); }
    // What the server received at each login: user, password, database, …
    QList<QJsonObject> logins() const;
    // The lock hints a request carried on `table`, e.g. {"UPDLOCK", "HOLDLOCK"}.
    static QStringList hints(const QJsonObject &request, const QString &table);

private:
    bool start();

    QTemporaryDir m_dir;
    QProcess m_process;
    QStringList m_arguments;
    int m_port = 0;
    QString m_problem;
};
