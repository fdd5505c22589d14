/*
 * Points HOME and the five XDG folder variables at folders inside its own temporary directory.
 * Each folder is created before its variable is exported, and each variable's earlier value, or
 * the fact that it was unset, is kept in m_previous so the destructor can put it back.
 */
#include "tests/support/temporary_home.h"

#include <QDir>
#include <QFile>

namespace zaz {

TemporaryHome::TemporaryHome()
{
    const QString home = m_dir.path();
    const QList<std::pair<QByteArray, QString>> variables{
        {"HOME", home},
        {"XDG_CONFIG_HOME", home + QStringLiteral("/.config")},
        {"XDG_DATA_HOME", home + QStringLiteral("/.local/share")},
        {"XDG_CACHE_HOME", home + QStringLiteral("/.cache")},
        {"XDG_STATE_HOME", home + QStringLiteral("/.local/state")},
        {"XDG_RUNTIME_DIR", home + QStringLiteral("/.runtime")},
    };
    for (const auto &[name, folder] : variables) {
        // An unset variable is kept as nullopt rather than as an empty value, so the destructor
        // can unset it again instead of leaving it set to nothing.
        m_previous.insert(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        QDir().mkpath(folder);
        qputenv(name, QFile::encodeName(folder));
    }
    // Qt refuses a runtime folder others can enter.
    QFile::setPermissions(home + QStringLiteral("/.runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TemporaryHome::~TemporaryHome()
{
    if (qgetenv("HOME") != QFile::encodeName(m_dir.path()))
        return;
    for (auto it = m_previous.cbegin(); it != m_previous.cend(); ++it) {
        // Variables that had a value get their old bytes back; those that were unset before are
        // removed.
        if (it.value())
            qputenv(it.key(), *it.value());
        else
            qunsetenv(it.key());
    }
}

} // namespace zaz
