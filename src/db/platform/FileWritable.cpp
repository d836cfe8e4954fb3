#include "db/platform/FileWritable.h"

#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif

bool mayWriteFile(const QString &path)
{
#ifdef Q_OS_WIN
    return QFileInfo(path).isWritable(); // untested: no Windows build here
#else
    // The effective user decides (access() would ask about the real one).
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
#endif
}
