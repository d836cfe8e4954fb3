// Takes the hand-off the way the program does at start-up, says "ready" with
// the text it kept, then waits for a line on its input: meanwhile a test reads
// this process's arguments from /proc. With PARQUELL_PROBE_ARGUMENTS set it
// also says, on a third line, whether the program would read its command line
// as options (task) or as a hand-off, and the arguments it reads, as JSON.
#include "session/CommandLineMode.h"
#include "session/HandOffIntake.h"
#include "session/platform/RawCommandLine.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char *argv[])
{
    // Read first, as the program does: before the application object exists.
    const QStringList arguments = programArguments(argc, argv);
    QCoreApplication app(argc, argv);
    const QString kept = takeCommandLine(argc, argv);
    std::printf("ready\n%s\n", kept.toUtf8().constData());
    if (qEnvironmentVariableIsSet("PARQUELL_PROBE_ARGUMENTS")) {
        const QJsonObject read{{QStringLiteral("task"), arguments.size() > 1 && isCommandLineTask(arguments.at(1))},
                               {QStringLiteral("arguments"), QJsonArray::fromStringList(arguments.mid(1))}};
        std::printf("%s\n", QJsonDocument(read).toJson(QJsonDocument::Compact).constData());
    }
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    return 0;
}
