#pragma once

#include "platform/settings_store.h"

#include <QSettings>

#include <memory>
#include <optional>

namespace zaz {

// The settings in an INI file through QSettings, by default the application's own. The
// file and the folders made for it are the user's alone (0600 and 0700, whatever the
// umask); a link in the file's place is written through, and what it leads to kept 0600. QSettings reads its file as
// soon as it is made and would wait on a FIFO or a device in the file's place: then, as without a file, the values live
// in memory only.
class SystemSettingsStore final : public SettingsStore {
public:
    explicit SystemSettingsStore(const std::optional<QString> &file = applicationFile());

    // ~/.config/<organisation>/<application>.conf ($XDG_CONFIG_HOME if set), named by the
    // application object's names, which must be set first; nothing without a home folder.
    static std::optional<QString> applicationFile();

    QVariant value(const QString &key) const override;
    // Written through at once, so that a second instance started right after reads it.
    void setValue(const QString &key, const QVariant &value) override;
    bool keepsValues() const override;

private:
    std::unique_ptr<QSettings> m_settings; // none when the values live in memory
    QVariantMap m_unsaved;
    // A value did not reach the file: the file no longer holds what this store does.
    bool m_writeFailed = false;
};

} // namespace zaz
