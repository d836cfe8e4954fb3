#pragma once

#include <QString>

// The four database values of the suite's per-user settings (application
// "Tarnvale2011", section "DBConfig"). The program only reads them.
struct DbSettings
{
    QString server;   // "Svr"
    QString user;     // "UID"
    QString password; // "PWD"
    QString database; // "DBname"

    static DbSettings read();
    QString connectionString() const;
};

// The connection string a sign-in uses: PARQUELL_CONNECTION when it is set,
// otherwise the one built from the settings store.
QString signInConnectionString();
