/*
 * Builds a test database on one of three engines: an SQLite file loaded with the fixture, that
 * same file served by the wire model, or a real SQL Server scratch database rebuilt from the
 * schema script. The constructor chooses the setup by engine and leaves m_problem empty on
 * success, or holds the reason, so a test checks problem() before opening. connectionString()
 * picks the matching source for openShared, and addEngineRows spreads a test's data rows over the
 * engines.
 */
#include "EngineDatabase.h"

#include "db/Database.h"
#include "db/SchemaUse.h"

#include <QFile>

using namespace Qt::StringLiterals;

QString engineName(Engine engine)
{
    switch (engine) {
    case Engine::SQLite:
        return u"sqlite"_s;
    case Engine::WireModel:
        return u"wire model"_s;
    case Engine::SqlServer:
        return u"sql server"_s;
    }
    return {};
}

EngineDatabase::EngineDatabase(Engine engine, const QString &fixture, const QStringList &modelOptions)
    : m_engine(engine)
{
    if (engine == Engine::SqlServer) {
        prepareRealServer(fixture);
        return;
    }
    // The wire model's file is built with Texts::BlanksIgnored, the plain SQLite file with
    // Texts::Exact; the model then serves the file at m_file->path().
    m_file = std::make_unique<TestDatabase>(fixture, engine == Engine::WireModel ? TestDatabase::Texts::BlanksIgnored
                                                                                 : TestDatabase::Texts::Exact);
    if (engine == Engine::WireModel) {
        m_model = std::make_unique<WireModel>(m_file->path(), modelOptions);
        // A model that is not listening keeps its reason in m_problem; model() still returns it.
        if (!m_model->isListening())
            m_problem = m_model->problem();
    }
}

QString EngineDatabase::connectionString() const
{
    switch (m_engine) {
    case Engine::SQLite:
        return m_file->connectionString();
    case Engine::WireModel:
        return m_model->connectionString();
    case Engine::SqlServer:
        // Read on each call; when the variable is unset this is empty, and FETCH_ENGINE skips such
        // rows before any connection is tried.
        return qEnvironmentVariable("PARQUELL_TEST_SQLSERVER");
    }
    return {};
}

bool EngineDatabase::openShared(DbError *error) const
{
    return Database::shared().open(connectionString(), error);
}

void EngineDatabase::prepareRealServer(const QString &fixture)
{
    // The scratch database gets the tables afresh, then the fixture, through
    // the program's own database path.
    Database setup;
    DbError error;
    // A failed open stops here with the driver's description, before any table is touched.
    if (!setup.open(connectionString(), &error)) {
        m_problem = error.description;
        return;
    }
    QFile schema(sourcePath(u"db/schema-sqlserver.sql"_s));
    if (!schema.open(QIODevice::ReadOnly)) {
        m_problem = schema.errorString();
        return;
    }
    // The program's tables are dropped first so that the schema script's CREATE statements meet
    // none; a failed drop is not checked.
    for (const TableUse &use : schemaUse()) {
        // A table name of the program's own, never a value.
        setup.execute(u"IF OBJECT_ID(N'"_s + use.table + u"') IS NOT NULL DROP TABLE "_s + use.table, {}, &error);
    }
    // The schema runs before the fixture, and an empty fixture is skipped; the first statement
    // batch returning -1 leaves its description in m_problem.
    if (setup.execute(QString::fromUtf8(schema.readAll()), {}, &error) == -1
        || (!fixture.isEmpty() && setup.execute(fixture, {}, &error) == -1))
        m_problem = error.description;
}

void addEngineRows(const QString &label, const std::function<void(QTestData &)> &values, bool faultsNeeded)
{
    QList<Engine> engines{Engine::SQLite, Engine::WireModel};
    // The real server is left out when the row needs a fault only the model can inject; otherwise
    // its row is added even without PARQUELL_TEST_SQLSERVER, to be skipped at fetch time.
    if (!faultsNeeded)
        engines << Engine::SqlServer;
    for (Engine engine : engines) {
        // The engine goes in as its int before `values` adds the rest, e.g. label "save" on SQLite
        // gives row "sqlite: save" with engineValue 0.
        QTestData &row = QTest::newRow(qPrintable(engineName(engine) + u": "_s + label)) << int(engine);
        values(row);
    }
}
