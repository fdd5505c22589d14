#pragma once

#include "companion/flip_book.h"
#include "tests/support/manual_time.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

#include <sys/stat.h>

namespace zaz {

// A resource folder of small art files made for the test: 28 × 40 frames of one colour
// each under frames/, and the still mascot image in grey.
class ArtFixture {
public:
    static constexpr QSize artSize{28, 40};

    ArtFixture()
    {
        QDir(m_dir.path()).mkpath("frames");
        QDir(m_dir.path()).mkpath("assets");
        writeSolid("frames/red.png", Qt::red);
        writeSolid("frames/green.png", Qt::green);
        writeSolid("frames/blue.png", Qt::blue);
        writeSolid(FlipBook::stillImagePath, Qt::gray);
        // A FIFO where a frame should be: skipped like a missing file, without waiting.
        ::mkfifo(QFile::encodeName(m_dir.filePath("frames/pipe.png")).constData(), 0600);
    }

    void write(const QString &relativePath, const QImage &image) const
    {
        image.save(m_dir.filePath(relativePath), "PNG");
    }

    void writeSolid(const QString &relativePath, QColor colour) const
    {
        QImage image(artSize, QImage::Format_ARGB32);
        image.fill(colour);
        write(relativePath, image);
    }

    ResourceLocator locator() const
    {
        const QString root = m_dir.path();
        return [root](const QString &relativePath) { return std::optional<QString>(root + '/' + relativePath); };
    }

    // A flip-book over `motions` whose timer runs on `time`.
    std::unique_ptr<FlipBook> flipBook(const AnimationTable &motions, ManualTime &time) const
    {
        return std::make_unique<FlipBook>(motions, locator(), time.oneShotTimer());
    }

private:
    QTemporaryDir m_dir;
};

// The colour of the picture on show, or an invalid colour when there is none.
inline QColor shownColour(const FlipBook &book)
{
    return book.currentImage().isNull() ? QColor() : book.currentImage().pixelColor(0, 0);
}

} // namespace zaz
