#pragma once

#include "db/platform/OdbcDriverChoice.h"

#include <QString>

// What a connection string asks for, read from its `key=value;` pairs.
struct ConnectionTarget
{
    enum class Kind { SqlServer, SQLite, Unsupported };

    Kind kind = Kind::Unsupported;
    QString provider; // as given (SQLOLEDB.1, SQLNCLI11, MSOLEDBSQL, SQLite…)
    QString server;   // SQL Server: the address as given (Data Source, Server, Address…)
    QString host;     // SQL Server: the host part of `server`, without "tcp:", instance or port
    QString instance; // SQL Server: the named instance of `host\instance`, if any
    QString port;     // SQL Server: the port of `host,port`, if any (as given)
    QString database; // SQL Server: database name
    QString user;
    QString password;
    bool integratedSecurity = false; // Windows sign-in instead of user and password
    int connectTimeoutSeconds = 0;   // Connect Timeout; 0 when not given
    int commandTimeoutSeconds = 0;   // Command Timeout; 0 when not given
    QString file;                    // SQLite: database file
    QString problem;                 // why the string cannot be used (Unsupported only)

    // Windows sign-in is refused (a problem, never a login with an empty
    // name) unless `windowsSignInAvailable`.
    static ConnectionTarget parse(const QString &connectionString,
                                  bool windowsSignInAvailable = windowsSignInSupported());
};

// The suite's connection string made from the four settings values, in the
// shape the other programs of the suite build it. A value that the plain
// shape would cut or change (a ';', a quote, blanks at its ends) is quoted,
// so that it is read back exactly as it was stored.
QString buildSuiteConnectionString(const QString &server, const QString &user, const QString &password,
                                   const QString &database);

// The ODBC connection string that opens a SQL Server target with `driver`,
// using that driver's own keys, each value quoted the way that driver reads
// it. `problem` gets why a value cannot be passed to this driver at all
// (empty when it can); the string is then not to be used.
QString odbcConnectionString(const ConnectionTarget &target, const OdbcDriver &driver, QString *problem = nullptr);
// The same for a driver given by name or library path (OdbcDriver::fromName).
QString odbcConnectionString(const ConnectionTarget &target, const QString &driver, QString *problem = nullptr);

// The same string cut in two for Qt's ODBC driver, which reads a database
// name that mentions ".dsn" anywhere as a file DSN, and appends ";UID=" and
// the user name as they are: `driverPart` names the driver and its options
// (no value of the user's), `valuePart` starts with the quoted user name and
// carries every value. Joined with ";UID=" they are odbcConnectionString().
struct OdbcConnectParts
{
    QString driverPart;
    QString valuePart;
    QString problem;
};
OdbcConnectParts odbcConnectParts(const ConnectionTarget &target, const OdbcDriver &driver);
