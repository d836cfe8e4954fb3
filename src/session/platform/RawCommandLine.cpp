#include "session/platform/RawCommandLine.h"

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

using namespace Qt::StringLiterals;

QString argumentsAfterProgramName(const QString &commandLine)
{
    const qsizetype n = commandLine.size();
    qsizetype i = 0;
    if (n > 0 && commandLine.at(0) == u'"') {
        const qsizetype close = commandLine.indexOf(u'"', 1);
        i = close < 0 ? n : close + 1;
    } else {
        while (i < n && commandLine.at(i) != u' ' && commandLine.at(i) != u'\t')
            ++i;
    }
    while (i < n && (commandLine.at(i) == u' ' || commandLine.at(i) == u'\t'))
        ++i;
    return commandLine.mid(i);
}

QString rawCommandLine(const QStringList &arguments)
{
#ifdef Q_OS_WIN
    // untested: no Windows build here. argv would have lost the quoting.
    Q_UNUSED(arguments);
    return argumentsAfterProgramName(QString::fromWCharArray(GetCommandLineW()));
#else
    return arguments.mid(1).join(u' ');
#endif
}
