#include "dashboard/room/room_picture_cache.h"

#include "room/iso_room.h"

namespace zaz {

namespace {

const IsoPalette &paletteNamed(const QString &name)
{
    if (name == QLatin1String("night"))
        return IsoPalette::night();
    if (name == QLatin1String("evening"))
        return IsoPalette::evening();
    return IsoPalette::day();
}

} // namespace

QString RoomPictureKey::text() const
{
    const std::string_view poseName = rawValue(pose);
    return QStringLiteral("%1-%2-%3-%4")
        .arg(paletteName, QLatin1String(poseName.data(), static_cast<qsizetype>(poseName.size())),
            blink ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(density);
}

RoomPictureCache::RoomPictureCache(Renderer render) : m_render(std::move(render))
{
}

const QImage &RoomPictureCache::picture(const RoomPictureKey &key)
{
    const QString text = key.text();
    if (const auto found = m_pictures.find(text); found != m_pictures.end())
        return found->second;
    QImage image = m_render(key);
    if (size() >= maxPictures)
        m_pictures.clear();
    return m_pictures.emplace(text, std::move(image)).first->second;
}

QImage RoomPictureCache::renderRoom(const RoomPictureKey &key)
{
    IsoRoom room(key.density, paletteNamed(key.paletteName), key.pose, key.blink);
    const PixelCanvas canvas = room.render();
    // Converted straight from the canvas's bytes (RGBA rows without padding) into the
    // format that is drawn without conversion: one copy instead of two, which at density 2
    // saves a few milliseconds of the first frame. Every pixel is either unpainted or
    // opaque, so premultiplying changes no colour.
    const QImage bytes(canvas.data().data(), static_cast<int>(canvas.width()), static_cast<int>(canvas.height()),
        static_cast<qsizetype>(canvas.width() * 4), QImage::Format_RGBA8888);
    return bytes.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace zaz
