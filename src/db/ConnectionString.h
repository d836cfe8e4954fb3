#pragma once

#include "db/platform/OdbcDriverChoice.h"

#include <QString>

// What a connection string asks for, read from its `key=value;` pairs.
struct ConnectionTarget
{
    enum class Kind { SqlServer, SQLite, Unsupported };

    Kind kind = Kind::Unsupported;
    QString server;   // SQL Server: the address as given (Data Source, Server, Address…)
    QString host;     // SQL Server: the host part of `server`, without "tcp:", instance or port
    QString instance; // SQL Server: the named instance of `host\instance`, if any
    QString port;     // SQL Server: the port of `host,port`, if any (as given)
    QString database; // SQL Server: database name
    QString user;
    QString password;
    bool integratedSecurity = false; // Windows sign-in instead of user and password
    int connectTimeoutSeconds = 0;   // Connect Timeout; 0 when not given
    QString file;     // SQLite: database file
    QString problem;  // why the string cannot be used (Unsupported only)

    // Windows sign-in is refused (a problem, never a login with an empty
    // name) unless `windowsSignInAvailable`.
    static ConnectionTarget parse(const QString &connectionString,
                                  bool windowsSignInAvailable = windowsSignInSupported());
};

// The suite's connection string made from the four settings values, exactly
// as the other programs of the suite build it: nothing added or escaped.
QString buildSuiteConnectionString(const QString &server, const QString &user, const QString &password,
                                   const QString &database);

// The ODBC connection string that opens a SQL Server target with `driver`,
// using that driver's own keys.
QString odbcConnectionString(const ConnectionTarget &target, const OdbcDriver &driver);
// The same for a driver given by name or library path (OdbcDriver::fromName).
QString odbcConnectionString(const ConnectionTarget &target, const QString &driver);
