#include "session/DbSettings.h"

#include "db/ConnectionString.h"
#include "session/platform/SettingsLocation.h"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace {
// The INI format reads "a,b" as a list; a server "host,1433" must stay one text.
QString readText(const QSettings &settings, const QString &key)
{
    const QVariant value = settings.value(key);
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(u',');
    return value.toString();
}
} // namespace

DbSettings DbSettings::read()
{
    DbSettings out;
    const std::unique_ptr<QSettings> settings = openSuiteDbConfig();
    if (!settings)
        return out;
    out.server = readText(*settings, u"Svr"_s);
    out.user = readText(*settings, u"UID"_s);
    out.password = readText(*settings, u"PWD"_s);
    out.database = readText(*settings, u"DBname"_s);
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
