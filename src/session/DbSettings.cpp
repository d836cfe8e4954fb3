/*
 * Reads the four suite settings keys into a DbSettings and builds a connection string from them;
 * signInConnectionString uses the environment variable instead whenever it is non-empty.
 */
#include "session/DbSettings.h"

#include "db/ConnectionString.h"
#include "session/platform/SettingsLocation.h"

using namespace Qt::StringLiterals;

DbSettings DbSettings::read()
{
    // A key the store lacks is absent from the map, so value() gives that field an empty string.
    const QMap<QString, QString> values = readSuiteDbConfig({u"Svr"_s, u"UID"_s, u"PWD"_s, u"DBname"_s});
    DbSettings out;
    out.server = values.value(u"Svr"_s);
    out.user = values.value(u"UID"_s);
    out.password = values.value(u"PWD"_s);
    out.database = values.value(u"DBname"_s);
    return out;
}

QString DbSettings::connectionString() const
{
    return buildSuiteConnectionString(server, user, password, database);
}

QString signInConnectionString()
{
    const QString fromEnvironment = qEnvironmentVariable("PARQUELL_CONNECTION");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return DbSettings::read().connectionString();
}
