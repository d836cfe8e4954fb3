/*
 * A first argument starting with a double dash is a task, unless it holds the launcher's marker.
 */
#include "session/CommandLineMode.h"

using namespace Qt::StringLiterals;

bool isCommandLineTask(const QString &firstArgument)
{
    return firstArgument.startsWith(u"--"_s) && !firstArgument.contains(u"【】"_s);
}
