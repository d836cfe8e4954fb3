#pragma once

#include "TestDatabase.h"
#include "WireModel.h"
#include "db/DbError.h"

#include <QTest>

#include <functional>
#include <memory>

// The engines a test body runs on: an SQLite file, the SQL Server client
// stack against the TDS wire model, and a real server when
// PARQUELL_TEST_SQLSERVER names a scratch database.
enum class Engine { SQLite, WireModel, SqlServer };
QString engineName(Engine engine);

// A database of one engine, built from the suite's schema and a fixture of
// plain INSERT statements that every engine takes.
class EngineDatabase
{
public:
    EngineDatabase(Engine engine, const QString &fixture, const QStringList &modelOptions = {});

    QString problem() const { return m_problem; }
    WireModel *model() const { return m_model.get(); }
    TestDatabase *file() const { return m_file.get(); }
    QString connectionString() const;
    bool openShared(DbError *error) const;
    // Requests the model has logged so far; 0 on the other engines.
    qsizetype roundTrips() const { return m_model ? m_model->requestCount() : 0; }

private:
    void prepareRealServer(const QString &fixture);

    Engine m_engine;
    std::unique_ptr<TestDatabase> m_file;
    std::unique_ptr<WireModel> m_model;
    QString m_problem;
};

// One data row per engine that can run here, named "<engine>: <label>",
// starting with the int column "engineValue". Rows that need a fault only
// the model can inject leave the real server out.
void addEngineRows(const QString &label, const std::function<void(QTestData &)> &values, bool faultsNeeded = false);

#define FETCH_ENGINE()                                                                         \
    QFETCH(int, engineValue);                                                                  \
    const Engine engine = Engine(engineValue);                                                 \
    if (engine == Engine::SqlServer && qEnvironmentVariableIsEmpty("PARQUELL_TEST_SQLSERVER")) \
        QSKIP("PARQUELL_TEST_SQLSERVER is not set: no real server to run against");
