/*
 * Maps the system's last error code, from GetLastError on Windows and errno elsewhere, onto the
 * four WriteFailure kinds; any code not listed becomes Other.
 */
#include "collectors/platform/WriteFailure.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#endif

WriteFailure lastWriteFailure()
{
#ifdef Q_OS_WIN
    // untested: no Windows build here. Qt's file calls use the Win32 API.
    switch (GetLastError()) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return WriteFailure::NoSpace;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return WriteFailure::NoPermission;
    case ERROR_PATH_NOT_FOUND:
        return WriteFailure::NoFolder;
    default:
        return WriteFailure::Other;
    }
#else
    switch (errno) {
    case ENOSPC:
    case EDQUOT:
        return WriteFailure::NoSpace;
    case EACCES:
    case EPERM:
    case EROFS:
        return WriteFailure::NoPermission;
    // A missing path and a path part that is not a folder both read as NoFolder.
    case ENOENT:
    case ENOTDIR:
        return WriteFailure::NoFolder;
    default:
        return WriteFailure::Other;
    }
#endif
}
