#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace zaz {

// A scratch home for a test: while it lives, HOME and the XDG folders (configuration,
// data, cache, state, runtime) of this process and of the processes it starts point into
// a temporary folder, laid out as the defaults are (~/.config, ~/.local/share, …).
class TemporaryHome {
public:
    TemporaryHome();
    // Puts the variables back, unless a newer home has replaced them meanwhile.
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome &) = delete;
    TemporaryHome &operator=(const TemporaryHome &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QHash<QByteArray, std::optional<QByteArray>> m_previous;
};

} // namespace zaz
