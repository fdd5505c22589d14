#include "platform/settings/qsettings/system_settings_store.h"

namespace zaz {

SystemSettingsStore::SystemSettingsStore(std::unique_ptr<QSettings> settings) : m_settings(std::move(settings))
{
}

QVariant SystemSettingsStore::value(const QString &key) const
{
    return m_settings->value(key);
}

void SystemSettingsStore::setValue(const QString &key, const QVariant &value)
{
    m_settings->setValue(key, value);
    m_settings->sync();
}

} // namespace zaz
