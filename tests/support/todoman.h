#pragma once

// todoman, a to-do program we did not write, run on a scratch home against a store folder.

#include "tests/support/reminders_testing.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>

#include <optional>

namespace zaz::testing {

using namespace Qt::StringLiterals;

// todoman on a scratch home, reading every list of the store folder.
class Todoman {
public:
    Todoman(const QString &program, const QString &scratch, const QString &storeFolder)
        : m_program(program), m_config(scratch + u"/todoman.py"_s)
    {
        writeAll(m_config,
            u"path = \"%1/*\"\ncache_path = \"%2/todoman-cache.sqlite3\"\n"
            "date_format = \"%Y-%m-%d\"\ntime_format = \"%H:%M\"\n"_s.arg(storeFolder, scratch)
                .toUtf8());
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(u"HOME"_s, scratch);
        m_environment.insert(u"XDG_CONFIG_HOME"_s, scratch + u"/config"_s);
        m_environment.insert(u"XDG_CACHE_HOME"_s, scratch + u"/cache"_s);
        m_environment.insert(u"XDG_DATA_HOME"_s, scratch + u"/data"_s);
        m_environment.insert(u"LANG"_s, u"C.UTF-8"_s);
    }

    // Runs todoman with `arguments`; its output, or none when it failed.
    std::optional<QByteArray> run(const QStringList &arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(m_environment);
        process.start(m_program, QStringList{u"--config"_s, m_config, u"--color"_s, u"never"_s} + arguments);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            qWarning() << "todoman" << arguments << "failed:" << process.readAllStandardError();
            return std::nullopt;
        }
        return process.readAllStandardOutput();
    }

    // The to-dos todoman lists, as its stable JSON output gives them.
    QJsonArray list(const QStringList &options = {}) const
    {
        const std::optional<QByteArray> output = run(QStringList{u"--porcelain"_s, u"list"_s} + options);
        return output ? QJsonDocument::fromJson(*output).array() : QJsonArray();
    }

    QJsonObject find(const QString &summary, const QStringList &options = {}) const
    {
        for (const QJsonValue &todo : list(options)) {
            if (todo[u"summary"_s].toString() == summary)
                return todo.toObject();
        }
        return {};
    }

private:
    QString m_program;
    QString m_config;
    QProcessEnvironment m_environment;
};

inline QString todomanTime(const QDateTime &when)
{
    return when.toLocalTime().toString(u"yyyy-MM-dd HH:mm"_s);
}

// The installed todoman program (Debian names its command "todoman"); empty when none.
inline QString todomanProgram()
{
    const QString program = QStandardPaths::findExecutable(u"todoman"_s);
    return program.isEmpty() ? QStandardPaths::findExecutable(u"todo"_s) : program;
}

} // namespace zaz::testing
