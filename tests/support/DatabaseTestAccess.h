#pragma once

#include "db/Database.h"

#include <QSqlDatabase>

// What tests and benchmarks see of a Database beyond its statements: the
// QSqlDatabase under an SQLite connection, to measure the bare driver or to
// hook the file's busy handler.
class DatabaseTestAccess
{
public:
    static QSqlDatabase sqliteConnection(const Database &database);
};
