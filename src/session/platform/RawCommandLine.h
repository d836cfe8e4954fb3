#pragma once

#include <QString>
#include <QStringList>

// The launcher's hand-off is the text after the program name, exactly as it
// was passed: blanks, tabs and quotes inside it must survive.
//
// Windows: the process's own command line (GetCommandLineW) after the program
// name. Elsewhere: the arguments after the program name joined by one blank
// (the launcher passes one argument; a shell that split it at blanks gets its
// text back as typed).
QString rawCommandLine(const QStringList &arguments);

// A Windows command line without its program name, by the rules Windows uses
// for that first item: in double quotes up to the next quote (no escapes),
// otherwise up to the first blank or tab; then blanks and tabs are skipped.
// A launcher may write the program's path unquoted, blanks and all: when the
// line starts with `programPath` (the running program's own path, compared
// without regard to case) followed by a blank, a tab or the end, exactly that
// path is skipped.
QString argumentsAfterProgramName(const QString &commandLine, const QString &programPath = {});

// The program's arguments, read before any application object exists and
// without the ANSI code page: on Windows from the wide command line (its
// program path skipped as above), elsewhere from argv.
QStringList programArguments(int argc, char **argv);
