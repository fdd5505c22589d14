#include "companion/animation_file.h"

#include "base/strict_json.h"
#include "companion/resource_path.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

namespace {

std::optional<AnimationMotion> decodeMotion(const QJsonValue &value)
{
    const QJsonValue frames = value.toObject().value(QLatin1String("frames"));
    if (!value.isObject() || !frames.isArray())
        return std::nullopt;
    AnimationMotion motion;
    for (const QJsonValue &frameValue : frames.toArray()) {
        const QJsonObject frame = frameValue.toObject();
        const QJsonValue file = frame.value(QLatin1String("file"));
        const QJsonValue duration = frame.value(QLatin1String("duration"));
        if (!frameValue.isObject() || !file.isString() || !duration.isDouble())
            return std::nullopt;
        motion.frames.append({file.toString(), duration.toDouble()});
    }
    return motion;
}

} // namespace

AnimationTable parseAnimationFile(QByteArray bytes)
{
    // One mark is dropped; the strict reader refuses a second one.
    static constexpr char byteOrderMark[] = "\xEF\xBB\xBF";
    if (bytes.startsWith(byteOrderMark))
        bytes.remove(0, 3);
    const std::optional<QJsonValue> document = parseStrictJson(bytes);
    if (!document || !document->isObject())
        return {};
    AnimationTable table;
    const QJsonObject root = document->toObject();
    for (auto it = root.begin(); it != root.end(); ++it) {
        const auto motion = decodeMotion(it.value());
        if (!motion)
            return {};
        table.insert(it.key(), *motion);
    }
    return table;
}

AnimationTable readAnimationFile(const std::optional<QString> &path)
{
    if (!path)
        return {};
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parseAnimationFile(file.readAll());
}

const AnimationTable &bundledAnimations()
{
    // A function-local static: built once, safely even if first reached from two threads.
    static const AnimationTable table = readAnimationFile(resource(QStringLiteral("data/animations-v1.9.json")));
    return table;
}
