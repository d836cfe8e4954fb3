#pragma once

#include <QString>

// What a connection string asks for, read from its `key=value;` pairs.
struct ConnectionTarget
{
    enum class Kind { SqlServer, SQLite, Unsupported };

    Kind kind = Kind::Unsupported;
    QString server;   // SQL Server: host, host,port or host\instance
    QString database; // SQL Server: database name
    QString user;
    QString password;
    QString file;     // SQLite: database file
    QString problem;  // why the string cannot be used (Unsupported only)

    static ConnectionTarget parse(const QString &connectionString);
};

// The suite's connection string made from the four settings values, exactly
// as the other programs of the suite build it: nothing added or escaped.
QString buildSuiteConnectionString(const QString &server, const QString &user, const QString &password,
                                   const QString &database);

// The ODBC connection string that opens a SQL Server target through FreeTDS.
QString odbcConnectionString(const ConnectionTarget &target, const QString &driver);
