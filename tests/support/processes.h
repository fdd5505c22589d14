#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace zaz {

struct ProcessRun {
    int exitCode = -1; // -1 when the program crashed, could not start or was stopped
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end in the given environment, its standard output into a file
// when one is named; one still running after a minute is killed.
ProcessRun runProcess(const QString &program, const QStringList &arguments,
    const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
    const QString &standardOutputFile = {});

} // namespace zaz
