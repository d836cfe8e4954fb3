#pragma once

// The launcher's hand-off carries the connection string, password included,
// and any user can read a process's arguments (ps, /proc/PID/cmdline). Once
// the program holds the hand-off in its own string, this blanks everything
// after the first "【】" in its argument memory, in place.
//
// Linux only; elsewhere it does nothing (Windows keeps the command line in
// the process block, which other users cannot read).
void hideCommandLineSecret(int argc, char **argv);

// `parquell --check-database CONNECTION` carries a password too: once the
// program holds its arguments, this blanks every argument after the option.
void hideCheckDatabaseSecret(int argc, char **argv);
