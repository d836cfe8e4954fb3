#pragma once

#include <QMap>
#include <QString>

// Writes the suite's settings (group DBConfig of Tarnvale2011) as other
// programs of the suite would: the INI file of the test's XDG_CONFIG_HOME, or
// REG_SZ values under HKEY_CURRENT_USER on Windows. False, with a warning,
// when they cannot be written.
bool writeSettings(const QMap<QString, QString> &values);

// Removes what writeSettings wrote: no suite settings at all.
void clearSettings();

// Windows: points this process's HKEY_CURRENT_USER at a scratch key of its own
// (removed when the process ends), so that tests never touch the user's real
// settings and suites running side by side do not see each other's. Programs
// the test starts read the real key. Does nothing elsewhere (the tests set
// XDG_CONFIG_HOME instead). Safe to call more than once.
void isolateUserRegistry();
