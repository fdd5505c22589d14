#include "app/status_face.h"

#include "base/accent.h"
#include "base/resource_path.h"
#include "companion/picture_file.h"
#include "pixel/pixel_art_icon.h"
#include "platform/status_item.h"

#include <QPainter>
#include <QPainterPath>

namespace zaz {

namespace {

const QString toolTipTitle = QStringLiteral("zaz");
// The widest countdown shown, so panels keep the label's width steady.
const QString countdownGuide = QStringLiteral(" 00:00");

// How many reminder titles the tooltip lists; the rest are counted.
constexpr qsizetype listedTitles = 3;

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
    return image;
}

// The 18 px face at `size`: enlarged by whole pixels where that fills the square well,
// else scaled smoothly from the art twice its size.
QImage faceAt(int size, const QImage &art)
{
    if (std::optional<QImage> crisp = crispIcon(size, art))
        return *crisp;
    const QImage large = art.scaled(art.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return centredOnSquare(size, large.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Whole minutes, rounded up: what the ring shows of `seconds`.
qint64 wholeMinutes(qint64 seconds)
{
    return seconds / 60 + (seconds % 60 > 0 ? 1 : 0);
}

} // namespace

QList<int> statusPictureSizes()
{
    return {16, 22, 24, 32, 44, 48, 64, 96};
}

QList<QImage> statusFaceImages(const QString &folder, const QString &name)
{
    const QString base = folder + QStringLiteral("/face-") + name;
    QImage art = readPictureFile(base + QStringLiteral(".png"));
    if (art.isNull()) {
        // The twin holds every pixel of the art twice over.
        const QImage twin = readPictureFile(base + QStringLiteral("@2x.png"));
        if (twin.isNull())
            return {};
        art = twin.scaled(twin.size() / 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    art.setDevicePixelRatio(1);
    QList<QImage> images;
    for (int size : statusPictureSizes())
        images.append(faceAt(size, art));
    return images;
}

QList<QImage> sparklesSymbol()
{
    QList<QImage> images;
    for (int size : statusPictureSizes())
        images.append(sparkles(size));
    return images;
}

QList<QImage> withTimeRing(QList<QImage> pictures, double fractionLeft)
{
    const double left = std::clamp(fractionLeft, 0.0, 1.0);
    for (QImage &picture : pictures) {
        picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const qreal size = std::min(picture.width(), picture.height());
        // Two pixels at 16 px, thicker on larger pictures.
        const qreal width = std::max<qreal>(2, std::round(size / 8));
        const QRectF ring = QRectF(0, 0, size, size).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        // Clear under the ring, so the face's own outline cannot be mistaken for it.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setPen(QPen(Qt::black, width + 1, Qt::SolidLine, Qt::FlatCap));
        painter.drawEllipse(ring);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setPen(QPen(QColor(128, 128, 128, 150), width, Qt::SolidLine, Qt::FlatCap));
        painter.drawEllipse(ring);
        // Qt's angles are sixteenths of a degree, counter-clockwise from three o'clock.
        painter.setPen(QPen(accent, width, Qt::SolidLine, Qt::FlatCap));
        painter.drawArc(ring, 90 * 16, -qRound(left * 360 * 16));
    }
    return pictures;
}

QList<QImage> withAttentionDot(QList<QImage> pictures)
{
    for (QImage &picture : pictures) {
        picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const qreal size = std::min(picture.width(), picture.height());
        // A third of the picture across, with a clear edge so it stands apart from the face.
        const qreal diameter = std::round(size / 3);
        const QRectF dot(size - diameter, 0, diameter, diameter);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawEllipse(dot.adjusted(-1, -1, 1, 1));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setBrush(accent);
        painter.drawEllipse(dot);
    }
    return pictures;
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

QString countdownText(qint64 seconds)
{
    const qint64 left = std::max<qint64>(seconds, 0);
    return QString::asprintf(" %02lld:%02lld", static_cast<long long>(left / 60), static_cast<long long>(left % 60));
}

StatusFace::StatusFace(StatusItem *item) : m_item(item)
{
    if (!m_item)
        return;
    m_item->onShowsLabelChanged = [this](bool) { update(); };
    update();
}

StatusFace::~StatusFace()
{
    if (m_item)
        m_item->onShowsLabelChanged = nullptr;
}

void StatusFace::showFace(const QString &name)
{
    m_face = name;
    update();
}

void StatusFace::showRemaining(std::optional<qint64> seconds, qint64 length)
{
    m_seconds = seconds;
    m_length = length;
    update();
}

void StatusFace::showUnseenReminders(const QStringList &titles)
{
    if (titles == m_unseen)
        return;
    m_unseen = titles;
    // Drawn again, with or without the dot.
    m_drawn.reset();
    update();
}

QString StatusFace::toolTipText() const
{
    QStringList lines;
    if (m_seconds)
        lines << QStringLiteral("残り ") + countdownText(*m_seconds).trimmed();
    // Hosts may read the text as markup: a title is text, whatever it holds.
    for (const QString &title : m_unseen.mid(0, listedTitles))
        lines << QStringLiteral("リマインダー：") + title.toHtmlEscaped();
    if (m_unseen.size() > listedTitles)
        lines << QStringLiteral("ほか%1件").arg(m_unseen.size() - listedTitles);
    return lines.join(QLatin1Char('\n'));
}

void StatusFace::update()
{
    if (!m_item)
        return;
    // The label goes out whatever the panel: one that draws it without being known to
    // shows the time twice rather than not at all.
    const bool labelShown = m_item->showsLabel();
    m_item->setLabel(m_seconds ? countdownText(*m_seconds) : QString(), m_seconds ? countdownGuide : QString());
    m_item->setToolTip(toolTipTitle, toolTipText());

    // The ring's minutes: left, and of the whole countdown.
    std::optional<std::pair<qint64, qint64>> ring;
    if (m_seconds && !labelShown)
        ring = std::pair(wholeMinutes(std::max<qint64>(*m_seconds, 0)), std::max<qint64>(wholeMinutes(m_length), 1));
    const auto drawn = std::pair(m_face, ring);
    if (m_drawn == drawn)
        return;
    m_drawn = drawn;
    const std::optional<QString> folder = resource(QStringLiteral("assets/menubar"));
    QList<QImage> pictures = folder ? statusFaceImages(*folder, m_face) : QList<QImage>();
    if (pictures.isEmpty())
        pictures = sparklesSymbol();
    if (ring)
        pictures = withTimeRing(std::move(pictures), double(ring->first) / double(ring->second));
    m_item->setAttention(m_unseen.isEmpty() ? QList<QImage>() : withAttentionDot(pictures));
    m_item->setIcon(pictures);
}

} // namespace zaz
