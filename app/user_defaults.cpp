/*
 * Reads one settings key and accepts the value only when its stored type makes sense for the type
 * asked for. Anything else returns the caller's fallback.
 */
#include "app/user_defaults.h"

#include <QVariant>

namespace UserDefaults {

bool readBool(const QSettings &settings, const QString &key, bool fallback)
{
    const QVariant value = settings.value(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Any non-zero number is true, for example 2 or -1.
        return value.toLongLong() != 0;
    case QMetaType::QString: {
        // The text store of Linux keeps every value as text.
        const QString text = value.toString().trimmed().toLower();
        if (text == u"true" || text == u"yes" || text == u"1")
            return true;
        if (text == u"false" || text == u"no" || text == u"0")
            return false;
        // Other text, for example "on", gives the fallback.
        return fallback;
    }
    default:
        return fallback;
    }
}

QString readString(const QSettings &settings, const QString &key, const QString &fallback)
{
    const QVariant value = settings.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : fallback;
}

} // namespace UserDefaults
