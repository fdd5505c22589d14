/*
 * Runs a child process synchronously with a one-minute limit and collects its exit code and both
 * output streams.
 */
#include "tests/support/processes.h"

#include <QProcess>

namespace zaz {

ProcessRun runProcess(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
    const QString &standardOutputFile)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!standardOutputFile.isEmpty())
        process.setStandardOutputFile(standardOutputFile);
    process.start(program, arguments);
    if (!process.waitForFinished(60'000)) {
        process.kill();
        process.waitForFinished();
    }
    // A kill, crash or failure to start gives -1 rather than whatever exitCode() holds.
    const bool finished = process.exitStatus() == QProcess::NormalExit && process.error() != QProcess::FailedToStart;
    return {finished ? process.exitCode() : -1, process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace zaz
