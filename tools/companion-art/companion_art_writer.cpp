#include "tools/companion-art/companion_art_writer.h"

#include "tools/companion-art/companion_frames.h"
#include "tools/companion-art/companion_motions.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

namespace {

std::optional<QString> writeFile(const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("cannot create the folder of %1").arg(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return std::nullopt;
}

// The canvas enlarged `scale` times as PNG bytes. The resolution written into the file is
// fixed (96 dpi): left to Qt it follows the environment, and the committed files must
// come out the same wherever the generator runs.
std::optional<QString> writePng(const QString &path, const PixelCanvas &canvas, int scale)
{
    PixelCanvas enlarged(canvas.width() * scale, canvas.height() * scale);
    for (std::int64_t y = 0; y < enlarged.height(); ++y)
        for (std::int64_t x = 0; x < enlarged.width(); ++x)
            if (const auto colour = canvas.get(x / scale, y / scale))
                enlarged.set(x, y, *colour);
    QImage image = enlarged.image();
    constexpr int dotsPerMeterAt96Dpi = 3780;
    image.setDotsPerMeterX(dotsPerMeterAt96Dpi);
    image.setDotsPerMeterY(dotsPerMeterAt96Dpi);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return QStringLiteral("cannot encode %1").arg(path);
    return writeFile(path, bytes);
}

} // namespace

std::optional<QString> writeCompanionArt(const QString &root)
{
    const QDir dir(root);
    for (const auto &frame : CompanionFrames::frames()) {
        const QString name = QString::fromUtf8(frame.name);
        if (auto error = writePng(dir.filePath("frames/" + name + ".png"), frame.canvas, 1))
            return error;
        if (name == QLatin1String("idle"))
            if (auto error = writePng(dir.filePath("assets/ruvove-mascot.png"), frame.canvas, 1))
                return error;
    }
    for (const auto &face : CompanionFrames::menuFaces()) {
        const QString base = dir.filePath("assets/menubar/face-" + QString::fromUtf8(face.name));
        if (auto error = writePng(base + ".png", face.canvas, 1))
            return error;
        if (auto error = writePng(base + "@2x.png", face.canvas, 2))
            return error;
    }
    return writeFile(dir.filePath("data/animations-v1.9.json"), CompanionMotions::json());
}
