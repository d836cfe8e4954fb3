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
QString argumentsAfterProgramName(const QString &commandLine);
