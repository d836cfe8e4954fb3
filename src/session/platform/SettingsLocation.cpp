#include "session/platform/SettingsLocation.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

QString suiteSettingsFile()
{
#ifdef Q_OS_WIN
    return {}; // untested: no Windows build here (the registry holds them)
#else
    // The same file QSettings' user scope names for application "Tarnvale2011".
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/Tarnvale2011.conf"_s;
#endif
}

std::unique_ptr<QSettings> openSuiteDbConfig()
{
#ifdef Q_OS_WIN
    // untested: no Windows build here. The per-user area the suite's other
    // programs write with SaveSetting.
    auto settings = std::make_unique<QSettings>(
        u"HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Tarnvale2011\\DBConfig"_s,
        QSettings::NativeFormat);
    settings->setFallbacksEnabled(false);
    return settings;
#else
    const QString file = suiteSettingsFile();
    // QSettings reads the file as soon as it is made: look first. A missing
    // file is fine (no settings); anything but a regular file is not read.
    const QFileInfo info(file);
    if (!info.exists() || !info.isFile())
        return nullptr;
    // A file path, not an application name: nothing under /etc/xdg is merged in.
    auto settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
    settings->setFallbacksEnabled(false);
    settings->beginGroup(u"DBConfig"_s);
    return settings;
#endif
}

std::unique_ptr<QSettings> openProgramSettings()
{
#ifdef Q_OS_WIN
    // untested: no Windows build here.
    auto settings
        = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, u"Parquell"_s, u"Parquell"_s);
#else
    const QString file
        = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/Parquell/Parquell.conf"_s;
    const QFileInfo info(file);
    if (info.exists() && !info.isFile())
        return nullptr;
    // A file path: nothing machine-wide is merged in.
    auto settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
#endif
    settings->setFallbacksEnabled(false);
    return settings;
}
