#include "db/platform/FileWritable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <qt_windows.h>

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
    // Asked for the access list, Qt no longer looks at the read-only
    // attribute, which still stops every write to a file (a folder's is
    // ignored by Windows).
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)
        && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    ++qt_ntfs_permission_lookup;
    const bool writable = QFileInfo(path).isWritable();
    --qt_ntfs_permission_lookup;
    return writable;
#else
    // The effective user decides (access() would ask about the real one).
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
#endif
}
