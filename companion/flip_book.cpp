#include "companion/flip_book.h"

#include "companion/picture_file.h"

#include <QHash>
#include <QtGlobal>

#include <cmath>
#include <limits>

namespace zaz {

namespace {

// Milliseconds from the file, raised to the shortest frame and kept within what a timer
// accepts (a huge value in the file must not overflow).
std::chrono::milliseconds displayTimeOf(double durationMs)
{
    const double bounded =
        qBound(double(FlipBook::shortestFrame.count()), durationMs, double(std::numeric_limits<int>::max()));
    return std::chrono::milliseconds(std::llround(bounded));
}

} // namespace

FlipBook::FlipBook(AnimationTable motions, ResourceLocator locate, std::unique_ptr<Timer> timer)
    : m_motions(std::move(motions)), m_locate(std::move(locate)), m_timer(std::move(timer))
{
}

void FlipBook::play(const QString &motion)
{
    const QString fallback = QString::fromLatin1(fallbackMotion);
    const bool known = m_motions.contains(motion);
    const AnimationMotion chosen = m_motions.value(known ? motion : fallback);
    m_currentMotion = known ? motion : fallback;
    m_timer->cancel();

    // A file used by several frames of the motion is decoded once and shared.
    QHash<QString, QImage> decoded;
    QList<Frame> frames;
    for (const AnimationFrame &frame : chosen.frames) {
        auto it = decoded.find(frame.file);
        if (it == decoded.end())
            it = decoded.insert(frame.file, loadImage(frame.file));
        if (!it->isNull())
            frames.append({*it, displayTimeOf(frame.duration)});
    }
    m_frames = std::move(frames);
    m_index = 0;

    if (m_frames.isEmpty())
        show(loadImage(QString::fromLatin1(stillImagePath)));
    else
        showNext();
}

void FlipBook::stop()
{
    m_timer->cancel();
}

void FlipBook::resume()
{
    if (!m_timer->isActive() && !m_frames.isEmpty())
        showNext();
}

void FlipBook::showNext()
{
    if (m_frames.isEmpty())
        return;
    const Frame frame = m_frames.at(m_index); // shares the image, copies no pixels
    m_index = (m_index + 1) % m_frames.size();
    // The timer belongs to this flip-book and dies with it, so `this` cannot dangle.
    m_timer->start(frame.displayTime, [this] { showNext(); });
    show(frame.image);
}

void FlipBook::show(const QImage &image)
{
    // A single-frame motion shows the same image again on every tick: nothing to redraw.
    if (image.cacheKey() == m_currentImage.cacheKey())
        return;
    m_currentImage = image;
    if (onImageChanged)
        onImageChanged();
}

QImage FlipBook::loadImage(const QString &relativePath) const
{
    const auto path = m_locate(relativePath);
    if (!path)
        return QImage();
    // Decoded here, once per motion, in the format the painter draws fastest.
    return readPictureFile(*path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace zaz
