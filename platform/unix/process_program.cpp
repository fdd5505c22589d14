#include "platform/process_program.h"

#include <QFileInfo>

namespace zaz {

std::optional<QString> programOfProcess(qint64 pid)
{
    if (pid <= 0)
        return std::nullopt;
    // The link names the executable itself, whatever the process wrote into its argv.
    const QString executable = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    if (executable.isEmpty())
        return std::nullopt;
    return QFileInfo(executable).fileName();
}

} // namespace zaz
