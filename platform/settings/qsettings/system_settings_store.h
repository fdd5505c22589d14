#pragma once

#include "platform/settings_store.h"

#include <QSettings>

#include <memory>

namespace zaz {

// The settings in QSettings: by default the application's own store (on macOS its
// user-defaults domain, on Linux ~/.config/<organisation>/<application>.conf), named by
// the application object's names, which must be set first.
class SystemSettingsStore final : public SettingsStore {
public:
    explicit SystemSettingsStore(std::unique_ptr<QSettings> settings = std::make_unique<QSettings>());

    QVariant value(const QString &key) const override;
    // Written through at once, so that a second instance started right after reads it.
    void setValue(const QString &key, const QVariant &value) override;

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace zaz
