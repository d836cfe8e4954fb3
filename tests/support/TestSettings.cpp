#include "TestSettings.h"

#include <QDateTime>
#include <QFile>
#include <QSettings>

using namespace Qt::StringLiterals;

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
    // The file is written by other programs of the suite: give it another
    // time stamp, so that the program's read parses it afresh rather than
    // reusing what this process has just written.
    static int writes = 0;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadWrite)
        || !file.setFileTime(QDateTime::currentDateTime().addSecs(-3600 - ++writes),
                             QFileDevice::FileModificationTime)) {
        qWarning("cannot set the time of %s: %s", qPrintable(fileName), qPrintable(file.errorString()));
        return false;
    }
    return true;
}
