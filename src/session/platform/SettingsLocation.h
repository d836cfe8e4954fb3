#pragma once

#include <QString>
#include <memory>

class QSettings;

// Where the suite's per-user database settings live. The program only reads
// them, and only from the user's own store: never from machine-wide settings.
//
// Windows: HKEY_CURRENT_USER\Software\VB and VBA Program Settings\Tarnvale2011\DBConfig.
// Linux: the INI file ${XDG_CONFIG_HOME:-~/.config}/Tarnvale2011.conf, section [DBConfig].
QString suiteSettingsFile(); // the INI file; empty where the settings are not a file

// The DBConfig section, ready for value(key); nullptr when there is nothing to
// read: no store, or a settings path that is not a regular file (a FIFO, a
// directory or a device would block or fail the read).
std::unique_ptr<QSettings> openSuiteDbConfig();
