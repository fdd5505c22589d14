#pragma once

#include "platform/settings_store.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

namespace zaz {

// Where the user put the companion, remembered for each arrangement of screens: a laptop
// on its own and the same laptop at a desk with a second monitor each keep their own
// place, and an arrangement never seen before starts in the corner.
class CompanionPlaces {
public:
    explicit CompanionPlaces(SettingsStore &settings) : m_settings(settings) { }

    // One name for the screens' geometries, whatever order the system lists them in.
    static QString arrangementOf(QList<QRect> screens);

    // The window's origin put down in that arrangement; nothing for the corner, or for a
    // value that is not two whole numbers (the file is edited by hand at times).
    std::optional<QPoint> recall(const QString &arrangement) const;
    // Nothing puts it back in the corner.
    void remember(const QString &arrangement, std::optional<QPoint> origin);

private:
    static QString keyFor(const QString &arrangement);

    SettingsStore &m_settings;
};

} // namespace zaz
