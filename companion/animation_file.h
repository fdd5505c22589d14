#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace zaz {

// One picture of a motion: a resource path and its display time in milliseconds.
struct AnimationFrame {
    QString file;
    double duration = 0;

    friend bool operator==(const AnimationFrame &, const AnimationFrame &) = default;
};

struct AnimationMotion {
    QList<AnimationFrame> frames; // in playing order; may be empty

    friend bool operator==(const AnimationMotion &, const AnimationMotion &) = default;
};

// Motion name → motion.
using AnimationTable = QHash<QString, AnimationMotion>;

// Decodes an animation file: a JSON object of motions {"name": {"frames": [{"file": "…",
// "duration": ms}, …]}, …}. A leading UTF-8 byte-order mark is dropped. Any defect (JSON
// outside the strict grammar of RFC 8259, a missing key, a value of the wrong type)
// rejects the whole file: the result is then empty. Unknown keys are ignored.
AnimationTable parseAnimationFile(QByteArray bytes);

// Reads and decodes the file at `path`; empty when there is no path or it cannot be read
// (only a regular file is read, never a FIFO or a device).
AnimationTable readAnimationFile(const std::optional<QString> &path);

// The program's own animation file, read on first use and kept for the whole run.
const AnimationTable &bundledAnimations();

} // namespace zaz
