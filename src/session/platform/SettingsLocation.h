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

// The program's own settings (where the user left off): on Linux the INI
// file ${XDG_CONFIG_HOME:-~/.config}/Parquell/Parquell.conf, on Windows the
// user's registry area. nullptr when the file exists but is not a regular
// file (reading a FIFO would hang start-up).
std::unique_ptr<QSettings> openProgramSettings();
