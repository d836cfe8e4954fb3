#include "session/HandOffIntake.h"

#include "session/platform/CommandLineSecret.h"
#include "session/platform/RawCommandLine.h"

#include <QCoreApplication>

QString takeCommandLine(int argc, char **argv)
{
    // arguments() reads argv afresh on each call: copy before blanking.
    const QString text = rawCommandLine(QCoreApplication::arguments());
    hideCommandLineSecret(argc, argv);
    return text;
}
