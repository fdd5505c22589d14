/*
 * Stores one window origin per screen arrangement in the settings store, under a key built from
 * the arrangement's name. arrangementOf sorts the screens' geometries and writes them as one text,
 * recall parses an "x,y" value back, and remember writes one or clears it.
 */
#include "companion/companion_places.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace zaz {

QString CompanionPlaces::arrangementOf(QList<QRect> screens)
{
    std::sort(screens.begin(), screens.end(), [](const QRect &a, const QRect &b) {
        return std::tuple(a.x(), a.y(), a.width(), a.height()) < std::tuple(b.x(), b.y(), b.width(), b.height());
    });
    QStringList parts;
    // A 1920x1080 screen at (-1920, 0) becomes "1920x1080-1920+0"; the signs keep negative
    // positions apart from positive ones, and underscores join the screens.
    for (const QRect &screen : std::as_const(screens))
        parts << QStringLiteral("%1x%2%3%4%5%6")
                     .arg(screen.width())
                     .arg(screen.height())
                     .arg(screen.x() < 0 ? u'-' : u'+')
                     .arg(std::abs(screen.x()))
                     .arg(screen.y() < 0 ? u'-' : u'+')
                     .arg(std::abs(screen.y()));
    return parts.join(u'_');
}

QString CompanionPlaces::keyFor(const QString &arrangement)
{
    return QStringLiteral("companionPlace/") + arrangement;
}

std::optional<QPoint> CompanionPlaces::recall(const QString &arrangement) const
{
    // An empty value splits into a single part, so it yields nothing, just as a value with a comma
    // too many does.
    const QStringList parts = m_settings.readString(keyFor(arrangement)).split(u',');
    if (parts.size() != 2)
        return std::nullopt;
    bool xOk = false;
    bool yOk = false;
    const int x = parts[0].trimmed().toInt(&xOk);
    const int y = parts[1].trimmed().toInt(&yOk);
    if (!xOk || !yOk)
        return std::nullopt;
    return QPoint(x, y);
}

void CompanionPlaces::remember(const QString &arrangement, std::optional<QPoint> origin)
{
    m_settings.setValue(
        keyFor(arrangement), origin ? QStringLiteral("%1,%2").arg(origin->x()).arg(origin->y()) : QString());
}

} // namespace zaz
