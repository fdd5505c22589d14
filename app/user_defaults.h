#pragma once

#include <QSettings>
#include <QString>

// Typed reads of the user-defaults store. A value of the wrong type reads as the default:
// the store is edited by hand at times and must never stop the program.
namespace UserDefaults {

// true and false; the texts "true", "yes" and "1" and "false", "no" and "0" in any case;
// whole numbers (non-zero is true).
bool readBool(const QSettings &settings, const QString &key, bool fallback);
// Text only: numbers, lists and maps give the fallback.
QString readString(const QSettings &settings, const QString &key, const QString &fallback = {});

} // namespace UserDefaults
