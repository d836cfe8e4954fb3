#pragma once

// The program is a window program on Windows: started from cmd.exe it has no
// standard output, and --help, --version and --check-database would print
// nothing. This attaches to the console of the process that started it when
// there is one and the output is not redirected already, and points stdout
// and stderr at it. Returns whether it did (then the console's code page, not
// UTF-8, is what the text must be written in). Does nothing elsewhere.
bool attachParentConsole();
