#pragma once

#include <QString>

// Whether the program was started for one of its command-line tasks
// (--help, --version, --check-database) rather than as a window. The
// launcher's hand-off is a single argument that always holds "【】": it is
// never read as options, whatever it begins with.
bool isCommandLineTask(const QString &firstArgument);
