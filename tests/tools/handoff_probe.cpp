// Takes the hand-off the way the program does at start-up, says "ready" with
// the text it kept, then waits for a line on its input: meanwhile a test reads
// this process's arguments from /proc.
#include "session/HandOffIntake.h"

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString kept = takeCommandLine(argc, argv);
    std::printf("ready\n%s\n", kept.toUtf8().constData());
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    return 0;
}
