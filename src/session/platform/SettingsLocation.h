#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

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

// The DBConfig values among `keys`, each as the suite wrote it; a key that is
// not there is left out. QSettings would decode a text that starts with "@"
// ("@@x" reads as "@x", "@Invalid()" as nothing), so those are read raw:
// Windows: the REG_SZ value itself. Linux: the INI text after "=", trimmed;
// other values keep the INI escapes the README describes.
QMap<QString, QString> readSuiteDbConfig(const QStringList &keys);

// The text after "=" of `key` in `section` of an INI file's text, trimmed;
// nothing when the file has no such line.
std::optional<QString> iniLineText(const QByteArray &fileText, const QString &section, const QString &key);

// The program's own settings (where the user left off): on Linux the INI
// file ${XDG_CONFIG_HOME:-~/.config}/Parquell/Parquell.conf, on Windows the
// user's registry area. nullptr when the file exists but is not a regular
// file (reading a FIFO would hang start-up).
std::unique_ptr<QSettings> openProgramSettings();
