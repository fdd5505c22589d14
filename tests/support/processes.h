#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>

namespace zaz {

struct ProcessRun {
    int exitCode = -1; // -1 when the program crashed, could not start or was stopped
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end in the given environment; one still running after `timeout`
// is killed.
ProcessRun runProcess(const QString &program, const QStringList &arguments,
    const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
    std::chrono::milliseconds timeout = std::chrono::minutes(1));

} // namespace zaz
