#include "tests/support/processes.h"

#include <QProcess>

namespace zaz {

ProcessRun runProcess(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
    std::chrono::milliseconds timeout)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(int(timeout.count()))) {
        process.kill();
        process.waitForFinished();
    }
    const bool finished = process.exitStatus() == QProcess::NormalExit && process.error() != QProcess::FailedToStart;
    return {finished ? process.exitCode() : -1, process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace zaz
