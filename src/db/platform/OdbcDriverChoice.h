#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The ODBC driver that opens SQL Server, and what its connection string needs.
struct OdbcDriver
{
    enum class Family { FreeTds, Microsoft };

    QString name; // the DRIVER= value: a registered name or a library path
    Family family = Family::FreeTds;
    // Driver 18 encrypts and verifies the server certificate by default; the
    // suite's servers use self-signed certificates, which the old provider
    // never checked either.
    bool trustServerCertificate = false;
    // Windows drivers reach "(local)" and "." themselves (shared memory);
    // elsewhere those names must become a TCP address.
    bool localNamesNative = false;

    // Reads what a driver name or library path stands for.
    static OdbcDriver fromName(const QString &name);
};

// Microsoft's driver names in order of preference for the suite's OLE DB
// provider, the driver of the same line first, then the others:
// - SQLOLEDB (and an unknown or empty provider's first choice):
//   "SQL Server", then the native clients, then Driver 17 and 18;
// - SQLNCLI11 / SQLNCLI10 / SQLNCLI: that native client, the other one,
//   then Driver 17, 18 and "SQL Server";
// - MSOLEDBSQL: Driver 17, then 18 (MSOLEDBSQL19: 18, then 17), then the
//   native clients and "SQL Server".
// Without a provider: the newest first, as before the suite named one.
QStringList preferredWindowsDrivers(const QString &provider = {});

// Windows: the first preferred driver among the installed ones, if any.
std::optional<OdbcDriver> chooseWindowsDriver(const QStringList &installed, const QString &provider = {});

// Linux: Microsoft's driver when one of its libraries is there (the newest
// name wins), otherwise FreeTDS (`freeTdsLibrary`, or the name "FreeTDS").
OdbcDriver chooseLinuxDriver(const QStringList &microsoftLibraries, const QString &freeTdsLibrary);

// The driver this machine uses for `provider`: PARQUELL_ODBC_DRIVER when
// set, otherwise the choice above from what is installed.
OdbcDriver platformOdbcDriver(const QString &provider = {});

// Whether a connection string may ask for Windows sign-in (Integrated
// Security): only Windows drivers can do it; FreeTDS here has no Kerberos.
constexpr bool windowsSignInSupported()
{
#ifdef Q_OS_WIN
    return true; // untested: no Windows build here
#else
    return false;
#endif
}
