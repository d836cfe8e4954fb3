#pragma once

#include "collectors/Collector.h"

#include <QString>

class Database;

// The collector of `office` holding `account`, read as the form lists the
// office; an empty Collector (ID 0) when there is none.
Collector collectorWithAccount(Database &database, const QString &office, const QString &account);

// What the editor holds for a new collector of office 010201, with password
// "pos".
CollectorInput newCollectorInput(const QString &name, bool male = false);
