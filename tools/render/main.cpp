// zaz-render: draws the mascot's room into a PNG file and prints where the mascot's
// places are on the canvas, as JSON on standard output.
#include "base/command_line.h"
#include "room/iso_room.h"

#include <QByteArray>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

using namespace zaz;

namespace {

// Shown by --help through the parser in main. The defaults it lists match the initial values in
// Options.
constexpr const char *description =
    "Draws the room into FILE.png and prints the mascot's places on the canvas as JSON.\n"
    "  --palette day|evening|night --density N --pose none|idle|desk|sofa|bed\n"
    "  --blink --scale N --out FILE.png\n"
    "Defaults: --palette day --density 1 --pose idle --scale 1; density times scale at most 16.";

// The canvas is 414 × 321 pixels per density step and the PNG is enlarged `scale` times,
// so the picture grows with the square of their product. Bounding the product keeps the
// whole picture (at most 6624 × 5136 pixels) within a few hundred megabytes.
constexpr qint64 maxMagnification = 16;

// Starts at the documented defaults; parse overwrites only the fields whose options appear. The
// palette pointer is always set from a reference, so it is never null here.
struct Options {
    const IsoPalette *palette = &IsoPalette::day();
    int density = 1;
    // An empty optional is what --pose none produces. It is passed to the room unchanged.
    std::optional<ActorPose> pose = ActorPose::idle;
    bool blink = false;
    int scale = 1;
    // Empty until --out is given; parse tracks this with haveOut rather than testing for
    // emptiness.
    std::string out;
};

// Thrown by parse and caught in main, which prints the message and exits with status 2.
struct UsageError {
    std::string message;
};

// Yields a value only when the whole text converts to an int. For example, "12" gives 12, while
// "12x" or a number too large for int gives nothing.
std::optional<int> parseInt(std::string_view text)
{
    bool ok = false;
    const int value = QByteArray(text.data(), static_cast<qsizetype>(text.size())).toInt(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

Options parse(int argc, char **argv)
{
    Options options;
    bool haveOut = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--blink") {
            options.blink = true;
            continue;
        }
        // Unknown names are rejected before a value is read, so "--foo" is reported as unknown
        // rather than as missing its value.
        if (arg != "--palette" && arg != "--density" && arg != "--pose" && arg != "--scale" && arg != "--out")
            throw UsageError{"unknown option '" + std::string(arg) + "'"};
        // For example, "--out" as the last argument lands here.
        if (i + 1 >= argc)
            throw UsageError{"option " + std::string(arg) + " needs a value"};
        const std::string_view value = argv[++i];
        auto invalid = [&] { return UsageError{"invalid value '" + std::string(value) + "' for " + std::string(arg)}; };
        if (arg == "--palette") {
            if (value == "day")
                options.palette = &IsoPalette::day();
            else if (value == "evening")
                options.palette = &IsoPalette::evening();
            else if (value == "night")
                options.palette = &IsoPalette::night();
            else
                throw invalid();
        } else if (arg == "--pose") {
            if (value == "none")
                options.pose.reset();
            else if (const auto pose = actorPoseFromRaw(value))
                options.pose = pose;
            else
                throw invalid();
        } else if (arg == "--density") {
            // The room treats densities below 1 as 1.
            const auto density = parseInt(value);
            // Only the upper bound is checked, so 0 or a negative density passes. The product
            // check below counts such a density as 1.
            if (!density || *density > maxMagnification)
                throw invalid();
            options.density = *density;
        } else if (arg == "--scale") {
            const auto scale = parseInt(value);
            // Scale must lie between 1 and 16. With density 4, any scale above 4 later fails the
            // product check (4 × 5 = 20 > 16).
            if (!scale || *scale < 1 || *scale > maxMagnification)
                throw invalid();
            options.scale = *scale;
        } else {
            if (value.empty())
                throw invalid();
            options.out = value;
            // A repeated option simply overwrites the earlier value, so the last one wins.
            haveOut = true;
        }
    }
    if (!haveOut)
        throw UsageError{"missing --out FILE.png"};
    // The room draws densities below 1 at 1.
    if (qint64(std::max(options.density, 1)) * options.scale > maxMagnification)
        throw UsageError{"--density times --scale may be at most " + std::to_string(maxMagnification)};
    return options;
}

// The spots map is ordered by name, and each spot becomes {"x": …, "y": …} under its name.
QJsonObject spotsJson(const std::map<std::string, CanvasPoint> &spots)
{
    QJsonObject out;
    for (const auto &[name, point] : spots)
        out.insert(QString::fromStdString(name), QJsonObject{{"x", point.x}, {"y", point.y}});
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(description));
    // --help and --version are answered before the custom parser runs, so they never reach the
    // unknown-option error.
    if (const std::optional<int> answered = answerHelpOrVersion(parser, argc, argv))
        return *answered;
    Options options;
    try {
        options = parse(argc, argv);
    } catch (const UsageError &error) {
        std::fprintf(stderr, "zaz-render: %s (see --help)\n", error.message.c_str());
        // Status 2 marks a usage error; status 1 marks a failure to render or write.
        return 2;
    }

    // Only a file is replaced: a device or a FIFO given by mistake stays as it is.
    const QString out = QString::fromLocal8Bit(options.out.c_str());
    const QFileInfo existing(out);
    if (existing.exists() && !existing.isFile()) {
        std::fprintf(stderr, "zaz-render: cannot write %s: it exists and is not a regular file\n", options.out.c_str());
        return 1;
    }

    // The room is drawn once, and the spots printed at the end come from this same room.
    IsoRoom room(options.density, *options.palette, options.pose, options.blink);
    const PixelCanvas canvas = room.render();
    const std::optional<QByteArray> png = canvas.png(options.scale);
    if (!png) {
        std::fprintf(stderr, "zaz-render: could not encode the picture as PNG\n");
        return 1;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing file as it was.
    QSaveFile file(out);
    // A short write counts as failure, like a failed open or commit.
    if (!file.open(QIODevice::WriteOnly) || file.write(*png) != png->size() || !file.commit()) {
        std::fprintf(stderr, "zaz-render: cannot write %s: %s\n", options.out.c_str(), qPrintable(file.errorString()));
        return 1;
    }
    // The JSON is printed only after the PNG has been committed, so output on stdout means the
    // file exists.
    std::fputs(QJsonDocument(spotsJson(room.spots())).toJson(QJsonDocument::Indented).constData(), stdout);
    return 0;
}
