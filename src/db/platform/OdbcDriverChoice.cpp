/*
 * Picks the ODBC driver for SQL Server and works out from its name what the connection string
 * needs. platformOdbcDriver uses PARQUELL_ODBC_DRIVER first. Otherwise, on Windows, it walks a
 * provider-dependent preference list against the registered driver names; on Linux, it prefers the
 * newest Microsoft library it finds over FreeTDS. fromName sets the family, certificate trust and
 * local-name handling from substrings of the name.
 */
#include "db/platform/OdbcDriverChoice.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

using namespace Qt::StringLiterals;

OdbcDriver OdbcDriver::fromName(const QString &name)
{
    OdbcDriver driver;
    driver.name = name;
    const QString lower = name.toLower();
    // Any name that mentions neither FreeTDS nor its library counts as Microsoft's.
    const bool freeTds = lower.contains(u"tdsodbc"_s) || lower.contains(u"freetds"_s);
    driver.family = freeTds ? Family::FreeTds : Family::Microsoft;
    // Only Microsoft names marked as version 18 trust the server certificate; "ODBC Driver 17 for
    // SQL Server" does not.
    driver.trustServerCertificate
        = !freeTds
          && (lower.contains(u"driver 18"_s) || lower.contains(u"msodbcsql18"_s) || lower.contains(u"msodbcsql-18"_s));
#ifdef Q_OS_WIN
    // Off Windows, localNamesNative keeps its default of false.
    driver.localNamesNative = !freeTds;
#endif
    return driver;
}

QStringList preferredWindowsDrivers(const QString &provider)
{
    const QString d18 = u"ODBC Driver 18 for SQL Server"_s;
    const QString d17 = u"ODBC Driver 17 for SQL Server"_s;
    const QString snac11 = u"SQL Server Native Client 11.0"_s;
    const QString snac10 = u"SQL Server Native Client 10.0"_s;
    const QString old = u"SQL Server"_s;
    // "SQLNCLI11.1" and "sqlncli11" name the same provider.
    const QString name = provider.section(u'.', 0, 0).trimmed().toLower();
    // Comparisons use the lower-cased part before the first dot, so "SQLOLEDB.1" matches here.
    if (name == u"sqloledb"_s)
        return {old, snac11, snac10, d17, d18};
    if (name == u"sqlncli11"_s)
        return {snac11, snac10, d17, d18, old};
    if (name == u"sqlncli10"_s || name == u"sqlncli"_s)
        return {snac10, snac11, d17, d18, old};
    if (name == u"msoledbsql19"_s)
        return {d18, d17, snac11, snac10, old};
    // Any other msoledbsql name, msoledbsql itself included, puts Driver 17 first.
    if (name.startsWith(u"msoledbsql"_s))
        return {d17, d18, snac11, snac10, old};
    // An unknown or empty provider leaves Native Client 10.0 out of the list.
    return {d18, d17, snac11, old};
}

std::optional<OdbcDriver> chooseWindowsDriver(const QStringList &installed, const QString &provider)
{
    for (const QString &preferred : preferredWindowsDrivers(provider)) {
        // Registered names compare without regard to case, as ODBC does.
        if (installed.contains(preferred, Qt::CaseInsensitive)) {
            OdbcDriver driver = OdbcDriver::fromName(preferred);
            // Every listed name is Microsoft's, so this holds even where fromName would leave it
            // false.
            driver.localNamesNative = true;
            return driver;
        }
    }
    return std::nullopt;
}

OdbcDriver chooseLinuxDriver(const QStringList &microsoftLibraries, const QString &freeTdsLibrary)
{
    if (!microsoftLibraries.isEmpty()) {
        QStringList sorted = microsoftLibraries;
        sorted.sort(); // libmsodbcsql-18.3… after libmsodbcsql-18.1…
        return OdbcDriver::fromName(sorted.constLast());
    }
    // With no library found, the bare name "FreeTDS" is still classed FreeTDS by fromName.
    return OdbcDriver::fromName(freeTdsLibrary.isEmpty() ? u"FreeTDS"_s : freeTdsLibrary);
}

namespace {

#ifdef Q_OS_WIN
// untested: no Windows build here. The list SQLGetInstalledDrivers reads.
QStringList installedWindowsDrivers()
{
    QSettings list(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Drivers"_s, QSettings::NativeFormat);
    // Each value name under this key is taken as an installed driver name.
    return list.childKeys();
}
#else
QStringList installedMicrosoftLibraries()
{
    QStringList found;
    const QDir dir(u"/opt/microsoft/msodbcsql18/lib64"_s);
    for (const QFileInfo &library : dir.entryInfoList({u"libmsodbcsql-18*.so*"_s}, QDir::Files))
        found << library.absoluteFilePath();
    return found;
}

QString installedFreeTdsLibrary()
{
    // The first of these paths that exists wins; if none exists, the result is an empty string.
    for (const char *path : {"/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so",
                             "/usr/lib/aarch64-linux-gnu/odbc/libtdsodbc.so", "/usr/lib/odbc/libtdsodbc.so"}) {
        if (QFileInfo::exists(QString::fromLatin1(path)))
            return QString::fromLatin1(path);
    }
    return {};
}
#endif

} // namespace

OdbcDriver platformOdbcDriver([[maybe_unused]] const QString &provider)
{
    const QString fromEnvironment = qEnvironmentVariable("PARQUELL_ODBC_DRIVER");
    if (!fromEnvironment.isEmpty())
        return OdbcDriver::fromName(fromEnvironment);
#ifdef Q_OS_WIN
    // untested: no Windows build here. The oldest driver ships with Windows.
    return chooseWindowsDriver(installedWindowsDrivers(), provider).value_or(OdbcDriver::fromName(u"SQL Server"_s));
#else
    // The provider plays no part on Linux.
    return chooseLinuxDriver(installedMicrosoftLibraries(), installedFreeTdsLibrary());
#endif
}
