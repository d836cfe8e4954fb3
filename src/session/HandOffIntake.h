#pragma once

#include <QString>

// Takes the launcher's hand-off at start-up: reads the command line into the
// program's own string, then blanks the connection part (password included)
// from the process's visible arguments. Needs the application object made
// from the same argc/argv.
QString takeCommandLine(int argc, char **argv);
