// Fuzz entry over the animation file reader: any bytes, decoded as given and read from a
// file. Besides crashes it checks that reading the file gives what decoding its bytes
// gives, and that one leading byte-order mark changes nothing.

#include "companion/animation_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace zaz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("animations.json"));
    static constexpr char byteOrderMark[] = "\xEF\xBB\xBF";

    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const AnimationTable table = parseAnimationFile(bytes);
    if (!bytes.startsWith(byteOrderMark) && parseAnimationFile(byteOrderMark + bytes) != table)
        std::abort();

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
    file.close();
    if (readAnimationFile(path) != table)
        std::abort();
    return 0;
}
