#include "session/platform/ParentConsole.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <qt_windows.h>

#include <cstdio>
#endif

bool attachParentConsole()
{
#ifdef Q_OS_WIN
    // A pipe or file given by the caller stays where it is.
    const HANDLE given = GetStdHandle(STD_OUTPUT_HANDLE);
    if (given != nullptr && given != INVALID_HANDLE_VALUE)
        return false;
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return false;
    std::FILE *ignored = nullptr;
    freopen_s(&ignored, "CONOUT$", "w", stdout);
    freopen_s(&ignored, "CONOUT$", "w", stderr);
    return true;
#else
    return false;
#endif
}
