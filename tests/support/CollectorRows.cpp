/*
 * Test helpers: one finds a collector by account among the rows the program's own collector query
 * loads for an office, the other builds the editor input a test passes when adding a collector.
 */
#include "CollectorRows.h"

#include "collectors/CollectorQueries.h"
#include "db/Database.h"

using namespace Qt::StringLiterals;

Collector collectorWithAccount(Database &database, const QString &office, const QString &account)
{
    QList<Collector> rows;
    DbError error;
    // The load's success is not checked; when no loaded row holds the account, the caller gets the
    // default Collector.
    CollectorQueries(database).loadCollectors(office, true, &rows, &error);
    for (const Collector &row : std::as_const(rows)) {
        if (row.account == account)
            return row;
    }
    return {};
}

CollectorInput newCollectorInput(const QString &name, bool male)
{
    CollectorInput input;
    input.officeCode = u"010201"_s;
    input.name = name;
    input.male = male;
    input.password = u"pos"_s;
    return input;
}
