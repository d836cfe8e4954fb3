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
class WireModel
{
public:
    // `options` go to the model as they are (--column, --error, …).
    WireModel(const QString &sqliteFile, const QStringList &options = {});
    ~WireModel();

    bool isListening() const { return m_port > 0; }
    QString problem() const { return m_problem; }
    QString connectionString() const;

    // Every client request logged so far, oldest first: one is one round trip.
    QList<QJsonObject> requests() const;
    qsizetype requestCount() const { return requests().size(); }
    // The requests after the first `from`.
    QList<QJsonObject> requestsSince(qsizetype from) const { return requests().mid(from); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QString m_problem;
};
