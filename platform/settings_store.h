#pragma once

#include <QString>
#include <QVariant>

namespace zaz {

// The user's small settings, the platform's user-defaults store: values under keys. The
// store is edited by hand at times and must never stop the program, so the typed reads
// give the fallback for a value of the wrong type.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // The stored value, or an invalid QVariant when there is none.
    virtual QVariant value(const QString &key) const = 0;
    // Stores the value; it is on disk when this returns, unless the disk refused it.
    virtual void setValue(const QString &key, const QVariant &value) = 0;
    // Whether every value set so far is kept for the next start: false once the file
    // could not be written, and where the values live in memory only.
    virtual bool keepsValues() const = 0;

    // true and false; the texts "true", "yes" and "1" and "false", "no" and "0" in any
    // case; whole numbers (non-zero is true).
    bool readBool(const QString &key, bool fallback) const;
    // Text only: numbers, lists and maps give the fallback.
    QString readString(const QString &key, const QString &fallback = {}) const;
};

} // namespace zaz
