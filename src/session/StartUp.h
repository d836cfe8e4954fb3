#pragma once

#include <QString>

// What start-up ends with: the main window (a hand-off was accepted and its
// database opened) or the sign-in dialog waiting for the user.
enum class StartUpOutcome { MainWindow, SignIn };

// Takes the launcher hand-off from the command-line text: fills the session
// exactly as received and opens its connection. Without a usable hand-off, or
// when its connection fails (after both messages), the sign-in dialog follows.
StartUpOutcome runStartUp(const QString &commandLine);

// The version caption of the sign-in dialog, e.g. "V1.0版".
QString versionCaption(int major, int minor);
QString programVersionCaption();
