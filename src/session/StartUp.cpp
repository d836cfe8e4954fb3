/*
 * Decides how start-up ends from the command-line text: a parsed hand-off fills the session and
 * opens its database, and anything else goes to sign-in.
 */
#include "session/StartUp.h"

#include "parquell_version.h"
#include "session/DatabaseConnector.h"
#include "session/LaunchHandOff.h"
#include "session/Session.h"

using namespace Qt::StringLiterals;

StartUpOutcome runStartUp(const QString &commandLine)
{
    const std::optional<LaunchHandOff> handOff = LaunchHandOff::parse(commandLine);
    if (!handOff)
        return StartUpOutcome::SignIn;
    // The session is filled before the connection is tried, so it keeps the hand-off values even
    // when sign-in follows.
    currentSession().assign(handOff->sessionValues);
    return LoadDbSettingsAndConnect(handOff->connectionString) ? StartUpOutcome::MainWindow : StartUpOutcome::SignIn;
}

QString versionCaption(int major, int minor)
{
    return u"V%1.%2版"_s.arg(major).arg(minor);
}

QString programVersionCaption()
{
    return versionCaption(PARQUELL_VERSION_MAJOR, PARQUELL_VERSION_MINOR);
}
