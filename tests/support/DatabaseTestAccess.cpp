/*
 * Hands out the QSqlDatabase behind a Database when its engine is SQLite.
 */
#include "DatabaseTestAccess.h"

#include "db/SqliteEngine.h"

QSqlDatabase DatabaseTestAccess::sqliteConnection(const Database &database)
{
    const auto *sqlite = dynamic_cast<const SqliteEngine *>(database.m_engine.get());
    // Any other engine fails the cast and gives a default QSqlDatabase.
    return sqlite ? sqlite->connection() : QSqlDatabase();
}
