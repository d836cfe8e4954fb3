#include "TestSettings.h"

#include <QDateTime>
#include <QFile>
#include <QSettings>

#include <cstdlib>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

using namespace Qt::StringLiterals;

#ifdef Q_OS_WIN

namespace {
std::wstring scratchKey()
{
    return L"Software\\Parquell tests\\" + std::to_wstring(GetCurrentProcessId());
}

void dropScratchKey()
{
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    RegDeleteTreeW(HKEY_CURRENT_USER, scratchKey().c_str());
}
} // namespace

void isolateUserRegistry()
{
    static bool done = false;
    if (done)
        return;
    // Not volatile: the keys the tests make below it could not be kept
    // otherwise. It goes when the process ends.
    const std::wstring scratch = scratchKey();
    HKEY key = nullptr;
    RegDeleteTreeW(HKEY_CURRENT_USER, scratch.c_str()); // left by an earlier process of this id
    if (RegCreateKeyExW(HKEY_CURRENT_USER, scratch.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
            != ERROR_SUCCESS
        || RegOverridePredefKey(HKEY_CURRENT_USER, key) != ERROR_SUCCESS)
        qFatal("cannot give the test a registry of its own");
    RegCloseKey(key);
    std::atexit(dropScratchKey);
    done = true;
}

void clearSettings()
{
    isolateUserRegistry();
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\VB and VBA Program Settings\\Tarnvale2011");
}

bool writeSettings(const QMap<QString, QString> &values)
{
    isolateUserRegistry();
    // REG_SZ values in the key the suite's SaveSetting writes.
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\VB and VBA Program Settings\\Tarnvale2011\\DBConfig", 0,
                        nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr)
        != ERROR_SUCCESS) {
        qWarning("cannot open the suite's settings key");
        return false;
    }
    bool written = true;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const std::wstring text = it.value().toStdWString();
        written = written
            && RegSetValueExW(key, it.key().toStdWString().c_str(), 0, REG_SZ,
                              reinterpret_cast<const BYTE *>(text.c_str()), DWORD((text.size() + 1) * sizeof(wchar_t)))
                == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    if (!written)
        qWarning("cannot write the suite's settings");
    return written;
}

#else

void isolateUserRegistry() {}

void clearSettings()
{
    QFile::remove(QSettings(QSettings::NativeFormat, QSettings::UserScope, u"Tarnvale2011"_s).fileName());
}

bool writeSettings(const QMap<QString, QString> &values)
{
    QString fileName;
    {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, u"Tarnvale2011"_s);
        settings.beginGroup(u"DBConfig"_s);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            settings.setValue(it.key(), it.value());
        settings.endGroup();
        settings.sync();
        if (settings.status() != QSettings::NoError) {
            qWarning("cannot write the settings file %s", qPrintable(settings.fileName()));
            return false;
        }
        fileName = settings.fileName();
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadWrite)) {
        qWarning("cannot open %s: %s", qPrintable(fileName), qPrintable(file.errorString()));
        return false;
    }
    // A text that starts with "@" or holds a NUL stands in the file as
    // written, not in QSettings' encoded form ("@@…", "@String(…)"): the way
    // a person or another program writes it.
    QByteArrayList lines = file.readAll().split('\n');
    bool changed = false;
    for (QByteArray &line : lines) {
        const qsizetype equals = line.indexOf('=');
        const QString key = QString::fromUtf8(line.first(qMax<qsizetype>(equals, 0)));
        const QString value = values.value(key);
        if (equals > 0 && (value.startsWith(u'@') || value.contains(QChar(0)))) {
            line = key.toUtf8() + '=' + value.toUtf8();
            changed = true;
        }
    }
    if (changed && (!file.resize(0) || !file.seek(0) || file.write(lines.join('\n')) < 0)) {
        qWarning("cannot rewrite %s", qPrintable(fileName));
        return false;
    }
    // The file is written by other programs of the suite: give it another
    // time stamp, so that the program's read parses it afresh rather than
    // reusing what this process has just written.
    static int writes = 0;
    if (!file.setFileTime(QDateTime::currentDateTime().addSecs(-3600 - ++writes), QFileDevice::FileModificationTime)) {
        qWarning("cannot set the time of %s: %s", qPrintable(fileName), qPrintable(file.errorString()));
        return false;
    }
    return true;
}

#endif
