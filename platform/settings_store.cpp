/*
 * Typed reads over value(): each takes the stored QVariant once, accepts only the types it knows
 * and otherwise returns the caller's fallback. A missing key gives an invalid QVariant, which
 * reaches the default case.
 */
#include "platform/settings_store.h"

namespace zaz {

bool SettingsStore::readBool(const QString &key, bool fallback) const
{
    const QVariant stored = value(key);
    switch (stored.typeId()) {
    case QMetaType::Bool:
        return stored.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return stored.toLongLong() != 0;
    case QMetaType::QString: {
        // The text store of Linux keeps every value as text.
        const QString text = stored.toString().trimmed().toLower();
        // The text is trimmed and lowered first, so " Yes " reads as true, while "on" or "2" give
        // the fallback.
        if (text == u"true" || text == u"yes" || text == u"1")
            return true;
        if (text == u"false" || text == u"no" || text == u"0")
            return false;
        return fallback;
    }
    default:
        return fallback;
    }
}

QString SettingsStore::readString(const QString &key, const QString &fallback) const
{
    const QVariant stored = value(key);
    return stored.typeId() == QMetaType::QString ? stored.toString() : fallback;
}

} // namespace zaz
