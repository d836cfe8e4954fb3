#pragma once

#include <QString>

// Generated SQLite databases for the benchmark, built from the suite's schema.
namespace BenchDatabase {
// Creates `path` with the schema and a small organisation: department 01 with
// offices 0101 (empty), 0102 (10,000 collectors, when `largeOffice`), 0103
// (3 collectors), an employee 1001 / 123456 with one post that holds the
// special right. The large office's accounts have five digits: a real table
// never holds more than 9,999 four-digit accounts, so the account figures
// are measured without it.
void create(const QString &path, bool largeOffice = true);
// Fills accounts 0001..9999 except `keepFree` of them (on other offices).
void takeAccounts(const QString &path, int keepFree);
// Empties the collector table.
void clearCollectors(const QString &path);
} // namespace BenchDatabase
