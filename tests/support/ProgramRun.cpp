/*
 * Runs a program as a child process with a controlled environment and collects its exit code and
 * both output streams as UTF-8 text.
 */
#include "ProgramRun.h"

#include <QProcess>
#include <QProcessEnvironment>

using namespace Qt::StringLiterals;

ProgramRun ProgramRun::of(const QString &program, const QStringList &arguments, const QString &environmentConnection)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"PARQUELL_QUIT_AFTER_SHOW"_s, u"1"_s);
    // Removed first so that a connection set for the test run never reaches the child; only the
    // one passed in is set.
    environment.remove(u"PARQUELL_CONNECTION"_s);
    if (!environmentConnection.isEmpty())
        environment.insert(u"PARQUELL_CONNECTION"_s, environmentConnection);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ProgramRun run;
    // Waits up to two minutes; a run that cannot start, times out or crashes returns with exitCode
    // -1 and empty output.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}
