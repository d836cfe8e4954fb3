#pragma once

#include <QString>
#include <QStringList>

// The program (or a helper program) run to its end, as a user at a terminal
// would: offscreen, without PARQUELL_CONNECTION unless one is given, and
// quitting as soon as a window would show.
struct ProgramRun
{
    int exitCode = -1; // -1 when it did not end, or crashed
    QString out;
    QString err;

    static ProgramRun of(const QString &program, const QStringList &arguments,
                         const QString &environmentConnection = {});
};
