#include "app/status_face.h"

#include "base/accent.h"
#include "base/resource_path.h"
#include "platform/status_item.h"

#include <QPainter>
#include <QPainterPath>

namespace zaz {

namespace {

const QString toolTip = QStringLiteral("zaz");
// The widest countdown shown, so panels keep the label's width steady.
const QString countdownGuide = QStringLiteral(" 00:00");

// A four-pointed star centred at (x, y) with arms `radius` long, on an 18-unit grid.
QPainterPath star(qreal x, qreal y, qreal radius)
{
    const qreal waist = radius * 0.28;
    QPainterPath path;
    path.moveTo(x, y - radius);
    path.quadTo(x + waist, y - waist, x + radius, y);
    path.quadTo(x + waist, y + waist, x, y + radius);
    path.quadTo(x - waist, y + waist, x - radius, y);
    path.quadTo(x - waist, y - waist, x, y - radius);
    return path;
}

QImage sparkles(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 18.0, size / 18.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawPath(star(7, 10, 6.5));
    painter.drawPath(star(14, 4, 3));
    painter.drawPath(star(14.5, 14.5, 2.2));
    painter.end();
    image.setDevicePixelRatio(size / 18.0);
    return image;
}

} // namespace

QList<QImage> statusFaceImages(const QString &folder, const QString &name)
{
    QList<QImage> images;
    // Both are 18 by 18 points; the second has two pixels per point.
    for (const auto &[suffix, pixelRatio] : {std::pair{".png", 1}, std::pair{"@2x.png", 2}}) {
        QImage image(folder + QStringLiteral("/face-") + name + QLatin1String(suffix));
        if (image.isNull())
            continue;
        image.setDevicePixelRatio(pixelRatio);
        images.append(image);
    }
    return images;
}

QList<QImage> sparklesSymbol()
{
    return {sparkles(18), sparkles(36)};
}

void setStatusFace(StatusItem *item, const QString &name)
{
    if (!item)
        return;
    const std::optional<QString> folder = resource(QStringLiteral("assets/menubar"));
    const QList<QImage> face = folder ? statusFaceImages(*folder, name) : QList<QImage>();
    item->setIcon(face.isEmpty() ? sparklesSymbol() : face);
    item->setToolTip(toolTip);
}

std::optional<QString> statusFaceAfter(const CompanionEvent &event)
{
    switch (event.kind()) {
    case CompanionEvent::Kind::focusMilestone:
    case CompanionEvent::Kind::focusStarted:
    case CompanionEvent::Kind::focusResumed:
        return QStringLiteral("cheerful");
    case CompanionEvent::Kind::focusPaused:
        return QStringLiteral("sleepy");
    case CompanionEvent::Kind::focusCancelled:
    case CompanionEvent::Kind::focusFinished:
        return QStringLiteral("default");
    case CompanionEvent::Kind::greeting:
    case CompanionEvent::Kind::summoned:
    case CompanionEvent::Kind::reminderDue:
        break;
    }
    return std::nullopt;
}

QString countdownText(int seconds)
{
    const int left = std::max(seconds, 0);
    return QString::asprintf(" %02d:%02d", left / 60, left % 60);
}

void showCountdown(StatusItem *item, std::optional<int> seconds)
{
    if (!item)
        return;
    if (seconds)
        item->setLabel(countdownText(*seconds), countdownGuide);
    else
        item->setLabel({}, {});
}

} // namespace zaz
