/*
 * Recovers the text after the program name and the program's argument list. On Windows both come
 * from the wide process command line, with the module path used to skip an unquoted program path.
 * Elsewhere they come from argv, and the hand-off text is those arguments joined by single blanks.
 */
#include "session/platform/RawCommandLine.h"

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <shellapi.h>
#endif

using namespace Qt::StringLiterals;

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

#ifdef Q_OS_WIN
QString modulePath()
{
    // Starts at MAX_PATH and doubles whenever the result fills the buffer, because a full buffer
    // may hold a cut path; 0 means failure and yields an empty path.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return {};
        if (length < path.size())
            return QString::fromWCharArray(path.data(), qsizetype(length));
        path.resize(path.size() * 2);
    }
}

QString commandLineAfterProgram()
{
    return argumentsAfterProgramName(QString::fromWCharArray(GetCommandLineW()), modulePath());
}
#endif

} // namespace

QString argumentsAfterProgramName(const QString &commandLine, const QString &programPath)
{
    const qsizetype n = commandLine.size();
    qsizetype i = 0;
    if (n > 0 && commandLine.at(0) == u'"') {
        const qsizetype close = commandLine.indexOf(u'"', 1);
        // Without a closing quote the whole line counts as the program name, and nothing remains.
        i = close < 0 ? n : close + 1;
    } else if (!programPath.isEmpty() && commandLine.startsWith(programPath, Qt::CaseInsensitive)
               && (n == programPath.size() || isBlank(commandLine.at(programPath.size())))) {
        // For "C:\a b\p.exe x" with that path, i is 12, and the following blank is skipped below.
        i = programPath.size();
    } else {
        while (i < n && !isBlank(commandLine.at(i)))
            ++i;
    }
    while (i < n && isBlank(commandLine.at(i)))
        ++i;
    return commandLine.mid(i);
}

QString rawCommandLine(const QStringList &arguments)
{
#ifdef Q_OS_WIN
    // argv would have lost the quoting.
    Q_UNUSED(arguments);
    return commandLineAfterProgram();
#else
    return arguments.mid(1).join(u' ');
#endif
}

QStringList programArguments(int argc, char **argv)
{
#ifdef Q_OS_WIN
    // Windows splits the arguments by the usual rules once a program name
    // stands first: give it one that holds no blank.
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    // The dummy first word makes CommandLineToArgvW apply its ordinary rules to everything after
    // it; its entry 0 is skipped and modulePath() stands first instead.
    const std::wstring line = (u"p "_s + commandLineAfterProgram()).toStdWString();
    int count = 0;
    LPWSTR *split = CommandLineToArgvW(line.c_str(), &count);
    QStringList arguments{modulePath()};
    for (int i = 1; split && i < count; ++i)
        arguments << QString::fromWCharArray(split[i]);
    LocalFree(split);
    return arguments;
#else
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
#endif
}
