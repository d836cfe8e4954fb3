#include "session/platform/SettingsLocation.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

using namespace Qt::StringLiterals;

namespace {
#ifdef Q_OS_WIN
// The per-user area the suite's other programs write with SaveSetting.
constexpr wchar_t suiteDbConfigKey[] = L"Software\\VB and VBA Program Settings\\Tarnvale2011\\DBConfig";

std::optional<QString> registryText(const QString &name)
{
    const std::wstring valueName = name.toStdWString();
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD bytes = 0;
        if (RegGetValueW(HKEY_CURRENT_USER, suiteDbConfigKey, valueName.c_str(), RRF_RT_REG_SZ, nullptr, nullptr,
                         &bytes)
            != ERROR_SUCCESS)
            return std::nullopt;
        std::wstring buffer(bytes / sizeof(wchar_t) + 1, L'\0');
        DWORD read = DWORD(buffer.size() * sizeof(wchar_t));
        const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, suiteDbConfigKey, valueName.c_str(), RRF_RT_REG_SZ,
                                            nullptr, buffer.data(), &read);
        if (status == ERROR_MORE_DATA)
            continue; // written in between: ask again
        if (status != ERROR_SUCCESS)
            return std::nullopt;
        // The size counts the closing NUL; one inside the text stays.
        qsizetype length = qsizetype(read / sizeof(wchar_t));
        if (length > 0 && buffer[size_t(length - 1)] == L'\0')
            --length;
        return QString::fromWCharArray(buffer.data(), length);
    }
    return std::nullopt;
}
#else
// The INI format reads "a,b" as a list; a server "host,1433" must stay one text.
QString settingsText(const QSettings &settings, const QString &key)
{
    const QVariant value = settings.value(key);
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(u',');
    return value.toString();
}
#endif
} // namespace

QString suiteSettingsFile()
{
#ifdef Q_OS_WIN
    return {}; // the registry holds them
#else
    // The same file QSettings' user scope names for application "Tarnvale2011".
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/Tarnvale2011.conf"_s;
#endif
}

std::unique_ptr<QSettings> openSuiteDbConfig()
{
#ifdef Q_OS_WIN
    // The per-user area the suite's other programs write with SaveSetting.
    auto settings = std::make_unique<QSettings>(
        u"HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Tarnvale2011\\DBConfig"_s, QSettings::NativeFormat);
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

std::optional<QString> iniLineText(const QByteArray &fileText, const QString &section, const QString &key)
{
    const QString wantedSection = u'[' + section + u']';
    bool inSection = false;
    for (const QByteArray &rawLine : fileText.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(u'[')) {
            inSection = line.compare(wantedSection, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (inSection && equals > 0 && line.first(equals).trimmed() == key)
            return line.mid(equals + 1).trimmed();
    }
    return std::nullopt;
}

QMap<QString, QString> readSuiteDbConfig(const QStringList &keys)
{
    QMap<QString, QString> values;
#ifdef Q_OS_WIN
    for (const QString &key : keys) {
        if (const std::optional<QString> text = registryText(key))
            values.insert(key, *text);
    }
#else
    const std::unique_ptr<QSettings> settings = openSuiteDbConfig();
    if (!settings)
        return values;
    QFile file(suiteSettingsFile());
    const QByteArray fileText = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    for (const QString &key : keys) {
        const std::optional<QString> raw = iniLineText(fileText, u"DBConfig"_s, key);
        if (raw && raw->startsWith(u'@'))
            values.insert(key, *raw);
        else if (settings->contains(key))
            values.insert(key, settingsText(*settings, key));
    }
#endif
    return values;
}

std::unique_ptr<QSettings> openProgramSettings()
{
#ifdef Q_OS_WIN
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
