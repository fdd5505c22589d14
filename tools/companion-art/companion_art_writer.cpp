/*
 * Renders the companion frames, the menu faces and the motion JSON into files under a root folder,
 * stopping at the first failure and returning its message. Every file goes through writeFile,
 * which creates the folder and writes through QSaveFile. A failed write therefore leaves any
 * earlier file at that path in place.
 */
#include "tools/companion-art/companion_art_writer.h"

#include "tools/companion-art/companion_frames.h"
#include "tools/companion-art/companion_motions.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace zaz {

namespace {

std::optional<QString> writeFile(const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("cannot create the folder of %1").arg(path);
    QSaveFile file(path);
    // A short write and a failed commit both report the file's error text. Without a commit,
    // nothing replaces the target file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return std::nullopt;
}

std::optional<QString> writePng(const QString &path, const PixelCanvas &canvas, int scale)
{
    // An encoding failure is reported before any file is touched.
    const std::optional<QByteArray> bytes = canvas.png(scale);
    if (!bytes)
        return QStringLiteral("cannot encode %1").arg(path);
    return writeFile(path, *bytes);
}

} // namespace

std::optional<QString> writeCompanionArt(const QString &root)
{
    const QDir dir(root);
    for (const auto &frame : CompanionFrames::frames()) {
        const QString name = QString::fromUtf8(frame.name);
        if (auto error = writePng(dir.filePath("frames/" + name + ".png"), frame.canvas, 1))
            return error;
        // The idle frame is written a second time as the still mascot, so the two files stay
        // identical.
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

} // namespace zaz
