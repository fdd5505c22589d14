#pragma once

#include "platform/settings_store.h"

#include <QHash>

namespace zaz {

// Settings kept in memory, as the values were stored.
class MemorySettings final : public SettingsStore {
public:
    QVariant value(const QString &key) const override { return values.value(key); }
    void setValue(const QString &key, const QVariant &value) override { values.insert(key, value); }
    bool keepsValues() const override { return keeps; }

    QHash<QString, QVariant> values;
    // Cleared to act out a settings file that cannot be written.
    bool keeps = true;
};

} // namespace zaz
