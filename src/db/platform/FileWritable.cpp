#include "db/platform/FileWritable.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
// Qt's switch for QFileInfo to ask the file's access list (NTFS permissions)
// rather than the read-only attribute alone.
Q_CORE_EXPORT extern int qt_ntfs_permission_lookup;
#else
#include <fcntl.h>
#include <unistd.h>
#endif

bool mayWriteFile(const QString &path)
{
#ifdef Q_OS_WIN
    ++qt_ntfs_permission_lookup;
    const bool writable = QFileInfo(path).isWritable();
    --qt_ntfs_permission_lookup;
    return writable;
#else
    // The effective user decides (access() would ask about the real one).
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
#endif
}
